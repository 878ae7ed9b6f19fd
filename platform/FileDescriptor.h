// An owned file descriptor, closed when its owner goes, and the write loops every writer of raw descriptors
// needs (a write may take only part of its bytes, or be interrupted by a signal).
#pragma once

#include <cerrno>

#include <string>
#include <string_view>
#include <sys/types.h>

namespace qorv {

class TFileDescriptor {
public:
    TFileDescriptor() = default;
    // Takes fd over; a negative fd is an empty handle (what a failed open returns).
    explicit TFileDescriptor(int fd) : fd_(fd) {}
    ~TFileDescriptor();
    TFileDescriptor(TFileDescriptor&& other) noexcept : fd_(other.Release()) {}
    TFileDescriptor& operator=(TFileDescriptor&& other) noexcept;
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Hands the descriptor to the caller, who closes it from then on.
    int Release();
    // Closes now, so that a failing close (a write the disk refused late) can be reported: false with errno
    // set when it failed. The handle is empty afterwards either way; closing an empty one succeeds.
    bool Close();

private:
    int fd_ = -1;
};

// Opens a regular file for reading; an empty handle for anything else (a folder, a pipe, a device), which could
// block or never end, and when it cannot be opened.
TFileDescriptor OpenRegularFileForReading(const std::string& path);

// open() that also reaches paths longer than PATH_MAX, which the kernel refuses in one call: such a path is
// walked in pieces below that limit, each opened relative to the one before. A deep tree made by other
// programs can be listed and renamed in this way.
TFileDescriptor OpenLongPath(const std::string& path, int flags);

// Writes all of bytes at the file's position; false (errno set) on the first failing write.
bool WriteAllBytes(int fd, std::string_view bytes);
// The same at offset, leaving the file's position alone.
bool WriteAllBytesAt(int fd, std::string_view bytes, off_t offset);

// Flushes the folder that holds path, so that an entry created or renamed in it survives a power failure.
// A folder that cannot be opened is left alone: what is written is safe in its file either way.
void SyncFolderOf(const std::string& path);

// Restores errno when it goes out of scope: clean-up after a failed call must not hide why that call failed.
class TErrnoKept {
public:
    TErrnoKept() : saved_(errno) {}
    ~TErrnoKept() { errno = saved_; }
    TErrnoKept(const TErrnoKept&) = delete;
    TErrnoKept& operator=(const TErrnoKept&) = delete;

private:
    int saved_;
};

} // namespace qorv
