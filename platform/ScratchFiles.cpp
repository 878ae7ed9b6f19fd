/*
 * Thin wrappers over Linux calls that make a file living only in memory, reach it by path, rewrite
 * it, and create uniquely named folders. Each reports failure through an empty result or false;
 * errno comes from the failing call or is copied from the std::error_code that std::filesystem
 * filled.
 */
#include "platform/ScratchFiles.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>

namespace qorv {

TFileDescriptor CreateMemoryFile(const std::string& name) {
    return TFileDescriptor(::memfd_create(name.c_str(), MFD_CLOEXEC));
}

std::string PathOfOpenFile(const TFileDescriptor& fd) {
    return "/proc/self/fd/" + std::to_string(fd.Get());
}

bool ReplaceFileContent(const TFileDescriptor& fd, std::string_view bytes) {
    // Truncating first means bytes shorter than the old content leave no stale tail, and the write
    // is given offset 0, so it does not depend on where the descriptor's position stands.
    return ::ftruncate(fd.Get(), 0) == 0 && WriteAllBytesAt(fd.Get(), bytes, 0);
}

std::string MakeTemporaryFolder(const std::string& prefix) {
    return MakeUniqueFolderIn("/tmp", prefix + ".");
}

std::string MakeUniqueFolderIn(const std::string& folder, const std::string& prefix) {
    std::string pattern = folder;
    // "/tmp" becomes "/tmp/" while "/tmp/" gets no second slash; an empty folder yields "/" and so
    // a folder in the root.
    if (pattern.empty() || pattern.back() != '/') pattern += '/';
    pattern += prefix + "XXXXXX";
    // mkdtemp replaces the six X's in place, which is why pattern is a writable string; on failure
    // errno is left as mkdtemp set it.
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

std::string CurrentFolderPath() {
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    // std::filesystem reports through error_code rather than errno, so the value is copied to keep
    // the header's errno promise.
    if (error) errno = error.value();
    return error ? std::string() : folder;
}

std::string TemporaryFilesFolder() {
    std::error_code error;
    std::string folder = std::filesystem::temp_directory_path(error).string();
    if (error) errno = error.value();
    return error ? std::string() : folder;
}

} // namespace qorv
