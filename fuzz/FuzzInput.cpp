/*
 * Holds the helpers every fuzz target shares. A memory file is created once and rewritten for each
 * input. A scratch folder is made on the first call, reused on later calls and removed at exit.
 * SplitList turns a comma list into its parts.
 */
#include "fuzz/FuzzInput.h"

#include "platform/ScratchFiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace qorv::fuzz {

// Exits with status 2 when the memory file cannot be made, so no target runs without its input
// file; the path is then taken from the open descriptor.
TMemoryFile::TMemoryFile(const char* name) : fd_(CreateMemoryFile(name)) {
    if (!fd_.Valid()) {
        std::perror("memfd_create");
        std::exit(2);
    }
    path_ = PathOfOpenFile(fd_);
}

void TMemoryFile::Write(const std::uint8_t* data, std::size_t size) const {
    if (!ReplaceFileContent(fd_, std::string_view(reinterpret_cast<const char*>(data), size))) std::abort();
}

const std::string& ScratchFolder(const char* name) {
    // Static: the first call makes the folder; later calls return it and ignore their name.
    static std::string folder;
    if (!folder.empty()) return folder;
    folder = MakeTemporaryFolder(name);
    if (folder.empty()) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    // Registered only once, because every later call returns early above.
    std::atexit([] { std::filesystem::remove_all(folder); });
    return folder;
}

std::vector<std::string> SplitList(std::string_view list) {
    std::vector<std::string> parts;
    // A leading or doubled comma gives an empty part, but a trailing one does not. For example,
    // ",a,,b," gives "", "a", "", "b", and an empty list gives no parts.
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        parts.emplace_back(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return parts;
}

} // namespace qorv::fuzz
