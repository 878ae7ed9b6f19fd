// What a reader that guards its paths needs to know about a file: the real path behind a name, and, once the
// file is open, the path the kernel actually opened, its size and its bytes. Failures come back as empty
// results with errno set, never as exceptions.
#pragma once

#include "platform/FileDescriptor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qorv {

// The path with every symbolic link and "." or ".." resolved; empty when nothing exists there.
std::string RealPathOf(const std::string& path);
// True when path names a regular file (a link to one counts).
bool IsRegularFile(const std::string& path);

// What an opened entry is, as a reader must know before it reads: a pipe or a device could block or never end.
enum class TOpenedKind { RegularFile, Folder, Other };

// Opens path for reading without waiting for a writer (a FIFO opens at once, to be refused by its kind) and
// without taking it as the controlling terminal; paths past PATH_MAX too. An empty handle, errno set, on
// failure.
TFileDescriptor OpenForReadingWithoutWaiting(const std::string& path);
// The kind and size of the opened entry; false, errno set, when they cannot be read.
bool OpenedEntryFacts(const TFileDescriptor& fd, TOpenedKind& kind, std::int64_t& size);
// Reads count bytes at position without moving the file's position, stopping early at the file's end; done
// counts the bytes read. False, errno set, when a read fails (done then counts those before it).
bool ReadOpenedFileAt(const TFileDescriptor& fd, std::int64_t position, char* out, std::size_t count,
                      std::size_t& done);

// The path the kernel opened for fd, so that a link swapped in after a check of the name is caught as well;
// empty when it cannot be told.
std::string OpenedPathOf(const TFileDescriptor& fd);
// The size of the open file; nothing when it cannot be read.
std::optional<std::int64_t> OpenedFileSize(const TFileDescriptor& fd);
// Appends up to maxBytes bytes from the file's position to out, stopping early at the file's end (a file that
// shrank meanwhile gives what is there). False, errno set, when a read fails; out keeps what came before.
bool ReadOpenedFile(const TFileDescriptor& fd, std::int64_t maxBytes, std::string& out);

// Creates a new file that only this user may read and writes bytes to it; false when something already exists
// at path or the bytes cannot all be written.
bool WriteNewPrivateFile(const std::string& path, std::string_view bytes);

} // namespace qorv
