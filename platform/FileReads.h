// Reading pieces of files for tags (bounded, never blocking on a pipe or a device) and copying folder trees.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qorv {

// Counts read from tags beyond this are cut to it, so a tag cannot make the program allocate without bound.
inline constexpr std::int64_t kMaxFileBytesCount = 1024 * 1024;

// count bytes (at most kMaxFileBytesCount) from byte offset of the file, as they stand; empty when the file
// ends before, cannot be read or the offset is bad. Never raises. unreadable, when given, gets the system's
// error number of a file that could not be opened or read (EINVAL for one that is not a regular file), else 0:
// a file that ends early is no failure.
std::string ReadFileBytesAsText(const std::string& path, std::int64_t offset, std::int64_t count,
                                int* unreadable = nullptr);
// Line n (from 0) of the file; lines end at LF, CR or CR LF. Empty when the file has fewer lines or cannot be
// read; a line longer than kMaxFileBytesCount is cut to that length. Never raises. unreadable as above.
std::string ReadTextFileLine(const std::string& path, std::int64_t n, int* unreadable = nullptr);

// The whole content of a regular file of at most maxBytes; none when it is larger, is not a regular file or
// cannot be read. The size is checked before anything is allocated.
std::optional<std::string> ReadWholeFile(const std::string& path, std::int64_t maxBytes);

// How ReadWholeFileInto ended: callers word each failure in their own terms.
enum class TWholeFileRead {
    Done,
    CannotOpen, // errno set
    NotAFile,   // a folder (errno EISDIR), a pipe or a device (errno EINVAL): never read, as it could block
    TooLarge,   // more than maxBytes
    ReadFailed, // errno set
};
// The same as ReadWholeFile, telling why it failed; bytes holds the content only on Done.
TWholeFileRead ReadWholeFileInto(const std::string& path, std::int64_t maxBytes, std::string& bytes);

// Copies the files and subfolders of source into target (created when missing), overwriting files there; hidden
// entries (names beginning with a dot, folders such as ".git" with all they hold) stay behind, and so do pipes,
// sockets and devices. Symbolic links are copied as links. With newTimeStamps false the copies keep the source
// files' access and modification times. An entry that cannot be copied does not stop the others: the paths in
// source of those that failed are returned (a subfolder that could not be listed is named whole). Source is
// never changed. Raises std::filesystem::filesystem_error when source is missing or cannot be listed, when target
// cannot be made, and when target lies inside source.
[[nodiscard]] std::vector<std::string> CopyFolderTree(const std::string& source, const std::string& target,
                                                      bool newTimeStamps);

} // namespace qorv
