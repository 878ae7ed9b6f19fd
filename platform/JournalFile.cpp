#include "platform/JournalFile.h"

#include "platform/FileSystemKinds.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qorv {

namespace {

// The file is reserved and mapped this much at a time (a multiple of every page size), so that a journal of a
// 100 000-item run maps a handful of regions.
constexpr std::size_t kRegionBytes = std::size_t(4) << 20;
// Bytes written through the mapping between two hand-overs to the disk.
constexpr std::int64_t kFlushBytes = std::int64_t(256) << 10;
// The region's pages are asked for this much at a time, ahead of the bytes that will fill them.
constexpr std::size_t kPopulateBytes = std::size_t(256) << 10;

// A name taken back from a reader that removed the new file as an empty leftover is tried again this often; each
// time another run may have taken it meanwhile, which the caller is told as EEXIST.
constexpr int kCreateAttempts = 8;

std::atomic<std::int64_t> testByteLimit{-1};

bool SameFile(int a, int b) {
    struct stat first {};
    struct stat second {};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Whether path still names the file open as fd.
bool NamesFile(const std::string& path, int fd) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

} // namespace

TJournalFile::~TJournalFile() {
    Close();
}

void TJournalFile::Close() {
    Unmap();
    fd_.Close();
    lock_.Close();
    path_.clear();
    writable_ = false;
    failed_ = false;
    error_ = 0;
    end_ = 0;
    flushedTo_ = 0;
}

bool TJournalFile::Create(const std::string& path, std::string_view firstBytes, std::int64_t maxBytes) {
    Remove();
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        // Read and write: a shared mapping needs both.
        TFileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (!fd.Valid()) {
            error_ = errno;
            return false;
        }
        if (!LockCreated(fd, path)) {
            // Taken for a dead writer's empty file and removed before it was locked: the name is free again.
            if (error_ == 0) continue;
            return false;
        }
        if (!WriteAllBytes(fd.Get(), firstBytes) || ::fdatasync(fd.Get()) != 0) {
            // A short write of the first bytes on a full disk leaves errno 0: that is still a full disk.
            error_ = errno != 0 ? errno : ENOSPC;
            ::unlink(path.c_str());
            lock_.Close();
            return false;
        }
        SyncFolderOf(path);
        fd_ = std::move(fd);
        path_ = path;
        writable_ = true;
        maxBytes_ = maxBytes;
        end_ = static_cast<std::int64_t>(firstBytes.size());
        firstEnd_ = end_;
        flushedTo_ = end_;
        MapRegion(0);
        return true;
    }
    error_ = EEXIST;
    return false;
}

bool TJournalFile::LockCreated(const TFileDescriptor& fd, const std::string& path) {
    error_ = 0;
    // Through the descriptor, the second description is surely of the same file; through the path (where /proc is
    // missing) it is checked below.
    TFileDescriptor lock(::open(("/proc/self/fd/" + std::to_string(fd.Get())).c_str(), O_RDONLY | O_CLOEXEC));
    if (!lock.Valid()) lock = TFileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!lock.Valid()) {
        if (errno != ENOENT) error_ = errno;
        return false;
    }
    // Waits only while a reader looks at the empty file, which it then removes or leaves at once.
    if (::flock(lock.Get(), LOCK_EX) != 0) {
        error_ = errno;
        if (NamesFile(path, fd.Get())) ::unlink(path.c_str());
        return false;
    }
    // Locked: from now on no reader removes it.
    if (!SameFile(lock.Get(), fd.Get()) || !NamesFile(path, fd.Get())) return false;
    lock_ = std::move(lock);
    return true;
}

// Reserves the file from the page that holds its end on and maps that region, when it has room for bytes
// more. The blocks are allocated before the mapping is written, so a full disk fails here rather than as a
// SIGBUS on a page fault; fallocate rather than posix_fallocate, whose emulation on file systems that cannot
// reserve only writes zeros and promises nothing for later writes through a mapping. Never reserves past
// maxBytes_.
bool TJournalFile::MapRegion(std::size_t bytes) {
    // Only where a reservation really holds for later writes: elsewhere a full disk would kill the process.
    if (!FileSystemKeepsReservations(fd_.Get())) return false;
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    if (pageBytes <= 0) return false;
    pageBytes_ = pageBytes;
    const std::int64_t start = end_ - end_ % pageBytes;
    const std::int64_t end = std::min<std::int64_t>(start + static_cast<std::int64_t>(kRegionBytes), maxBytes_);
    if (end - end_ < static_cast<std::int64_t>(bytes) || end <= end_) return false;
    int reserved;
    do {
        reserved = ::fallocate(fd_.Get(), 0, start, end - start);
    } while (reserved != 0 && errno == EINTR);
    if (reserved != 0) return false;
    void* region =
        ::mmap(nullptr, static_cast<std::size_t>(end - start), PROT_READ | PROT_WRITE, MAP_SHARED, fd_.Get(), start);
    if (region == MAP_FAILED) return false;
    // No read-ahead: a fault on a file mapping otherwise reads the pages after it too (megabytes on some
    // disks), here the reservation's zeros, each page of them made, filled and later thrown away.
    ::madvise(region, static_cast<std::size_t>(end - start), MADV_RANDOM);
    map_ = static_cast<char*>(region);
    mapBytes_ = static_cast<std::size_t>(end - start);
    mapStart_ = start;
    populatedTo_ = start;
    PopulateFor(bytes);
    return true;
}

// A first write to each page of a file mapping is a fault that asks the file system for the page (a few
// microseconds each, in among the caller's work); the pages the next bytes need are asked for a stretch at a
// time instead. Not the whole region at once: each page asked for is made ready and dirty, and later written
// back or thrown away, which for a run of a few thousand items cost more than its renames. Kernels without the
// call leave the pages to the faults.
void TJournalFile::PopulateFor(std::size_t bytes) {
    const std::int64_t mapEnd = mapStart_ + static_cast<std::int64_t>(mapBytes_);
    const std::int64_t needed = end_ + static_cast<std::int64_t>(bytes);
    if (needed <= populatedTo_ || populatedTo_ >= mapEnd) return;
    // From a page boundary on (the region starts at one), in whole pages.
    std::int64_t to = std::max(needed, populatedTo_ + static_cast<std::int64_t>(kPopulateBytes));
    to = std::min(mapEnd, (to + pageBytes_ - 1) / pageBytes_ * pageBytes_);
    ::madvise(map_ + (populatedTo_ - mapStart_), static_cast<std::size_t>(to - populatedTo_), MADV_POPULATE_WRITE);
    populatedTo_ = to;
}

void TJournalFile::Unmap() {
    if (map_ != nullptr) ::munmap(map_, mapBytes_);
    map_ = nullptr;
    mapBytes_ = 0;
}

void TJournalFile::LimitBytesForTests(std::int64_t bytes) {
    testByteLimit.store(bytes);
}

bool TJournalFile::Append(std::string_view bytes) {
    if (!Writable()) return false;
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (const std::int64_t limit = testByteLimit.load(std::memory_order_relaxed);
        limit >= 0 && end_ + size - firstEnd_ > limit) {
        failed_ = true;
        error_ = ENOSPC;
        return false;
    }
    // Bytes reach the page cache at once, through a shared mapping as through write(), which is what a killed
    // process needs. A mapping saves the system call per append that write() would cost.
    if (map_ != nullptr && end_ + size > mapStart_ + static_cast<std::int64_t>(mapBytes_)) {
        Unmap();
        // Without a new region, write() takes these bytes and all later ones, at the end of the last ones and
        // so over the reservation's zeros: no gap of zeros may end the file early.
        MapRegion(bytes.size());
    }
    if (map_ != nullptr) {
        PopulateFor(bytes.size());
        std::memcpy(map_ + (end_ - mapStart_), bytes.data(), bytes.size());
    } else {
        errno = 0;
        if (!WriteAllBytesAt(fd_.Get(), bytes, static_cast<off_t>(end_))) {
            failed_ = true;
            error_ = errno != 0 ? errno : ENOSPC;
            return false;
        }
    }
    end_ += size;
    // Bytes written through the mapping reach the disk only when the system writes dirty pages back, which can
    // be long after whatever they record is on the disk; bytes written with write() went there with it. So
    // every so often the bytes so far are handed to the disk (without waiting), which keeps what a power
    // failure can lose about where the writer was.
    if (map_ != nullptr && end_ - flushedTo_ >= kFlushBytes) {
        ::sync_file_range(fd_.Get(), flushedTo_, end_ - flushedTo_, SYNC_FILE_RANGE_WRITE);
        flushedTo_ = end_;
    }
    return true;
}

bool TJournalFile::OpenAbandoned(const std::string& path) {
    Close();
    // O_NONBLOCK: a pipe in the file's place must not stall the reader; it is refused below.
    TFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat opened {};
    if (!fd.Valid() || ::fstat(fd.Get(), &opened) != 0) {
        error_ = errno;
        return false;
    }
    if (!S_ISREG(opened.st_mode)) {
        error_ = S_ISDIR(opened.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        error_ = errno;
        return false;
    }
    if (!NamesFile(path, fd.Get())) {
        error_ = ENOENT;
        return false;
    }
    fd_ = std::move(fd);
    path_ = path;
    return true;
}

bool TJournalFile::RemoveIfEmpty() {
    struct stat info {};
    if (!fd_.Valid() || writable_ || ::fstat(fd_.Get(), &info) != 0 || info.st_size != 0) return false;
    Remove();
    return true;
}

std::optional<std::string> TJournalFile::ReadUpToFirstZero(std::int64_t maxBytes) const {
    struct stat info {};
    if (::fstat(fd_.Get(), &info) != 0 || info.st_size > maxBytes) return std::nullopt;
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pread(fd_.Get(), text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    text.resize(std::min(done, text.find('\0')));
    return text;
}

void TJournalFile::Remove() {
    if (!fd_.Valid()) return;
    Unmap();
    ::unlink(path_.c_str());
    Close();
}

} // namespace qorv
