// A new file written beside an existing one and then renamed over it, so that the path always holds either its
// old or its new content. Failures come back as false with errno set; the caller words them.
#pragma once

#include "platform/FileDescriptor.h"

#include <string>
#include <string_view>

namespace qorv {

class TReplacementFile {
public:
    TReplacementFile() = default;
    // Removes the new file unless Replace succeeded, leaving the path untouched.
    ~TReplacementFile();
    TReplacementFile(const TReplacementFile&) = delete;
    TReplacementFile& operator=(const TReplacementFile&) = delete;

    // Creates the new file under a fresh name beside the file that path names (the target of a symbolic link,
    // so that the link itself survives), with the permission bits of the file it will replace.
    bool Open(const std::string& path);
    bool IsOpen() const { return fd_.Valid(); }
    bool Write(std::string_view bytes);
    // Flushes the new file to the disk and closes it; it cannot be written afterwards.
    bool Flush();
    // Renames the flushed file over the target, then makes that rename durable.
    bool Replace();

private:
    std::string target_;
    std::string temporary_;
    TFileDescriptor fd_;
    bool replaced_ = false;
};

// Removes from folder the new files that a TReplacementFile of a file whose name ends in suffix left when its process
// died before renaming it into place: each is named after the process that wrote it, and only those whose process is
// gone are removed (a process of that number that runs now, perhaps another one, keeps its file).
void RemoveAbandonedReplacementFiles(const std::string& folder, std::string_view suffix);

} // namespace qorv
