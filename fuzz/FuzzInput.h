// What the fuzz targets share: a memory file each input is written to, for code that reads files by name, and
// a scratch folder for code that needs one.
#pragma once

#include "platform/FileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qorv::fuzz {

// A file in memory (memfd) reachable by a path under /proc/self/fd; rewritten for every input.
class TMemoryFile {
public:
    explicit TMemoryFile(const char* name);
    const std::string& Path() const { return path_; }
    // Replaces the content; aborts when the kernel refuses, since every later input would be wrong.
    void Write(const std::uint8_t* data, std::size_t size) const;

private:
    TFileDescriptor fd_;
    std::string path_;
};

// The parts of a comma-separated list, such as the extensions a target is built for.
std::vector<std::string> SplitList(std::string_view list);

// A new private folder under /tmp named after the target, removed with its content when the process exits.
const std::string& ScratchFolder(const char* name);

} // namespace qorv::fuzz
