// A file that records a long task as it goes, so that the record survives the death of the process: every
// append reaches the page cache before it returns, without a system call per append where the file system
// allows. The file is locked while its writer has it open, which tells a live writer from a dead one. The lock
// is held on a description of the file of its own, never mapped: a mapping holds its description for as long as
// the address space lives, which can be after the process has been reaped, and a lock on that description would
// make a dead writer look alive.
#pragma once

#include "platform/FileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qorv {

class TJournalFile {
public:
    TJournalFile() = default;
    // An open file is closed but kept on disk: a writer that did not finish leaves its record.
    ~TJournalFile();
    TJournalFile(const TJournalFile&) = delete;
    TJournalFile& operator=(const TJournalFile&) = delete;

    // ---- Writing
    // Creates the file at path (never over an existing one), locks it and makes firstBytes and the file's
    // entry in its folder durable. False, and no file left, when any of that fails; Error() then tells why
    // (EEXIST for a name that is taken). A file still open is removed first, as by Remove. Appends never take
    // the file beyond maxBytes through a reservation; past that they go through write(). Until its first bytes
    // are written the file is empty, and a reader may take it for one a dead writer left (RemoveIfEmpty): a
    // file removed so before it was locked here is made again.
    bool Create(const std::string& path, std::string_view firstBytes, std::int64_t maxBytes);
    bool IsOpen() const { return fd_.Valid(); }
    // Open for writing and no append has failed yet.
    bool Writable() const { return writable_ && !failed_; }
    // Appends bytes after the last ones; false when they could not be written, and every later append then
    // fails too, so that the file never holds a gap. Bytes reach the disk in the background.
    bool Append(std::string_view bytes);
    // The errno of the last Create, Append or OpenAbandoned that failed (EWOULDBLOCK there for a file a live
    // writer holds); 0 while none has.
    int Error() const { return error_; }
    const std::string& Path() const { return path_; }
    // Tests only: an append that would take the bytes appended to a journal (after its first bytes) beyond
    // this many fails as on a full disk (ENOSPC), which no test could arrange with a real disk part-way through
    // a run. Below 0 lifts the limit.
    static void LimitBytesForTests(std::int64_t bytes);

    // ---- Reading the file of a writer that died
    // Opens the file at path and locks it, when no live writer holds it and it is still the file of that name (a
    // writer that just finished may have removed it meanwhile: ENOENT). False otherwise, with Error() telling
    // why. A file still open is closed first and kept.
    bool OpenAbandoned(const std::string& path);
    // Removes a file opened with OpenAbandoned that holds no byte at all: its writer died between creating it and
    // writing its first bytes, so it records nothing. True when it was removed.
    bool RemoveIfEmpty();
    // Everything appended to the open file, up to its first 0 byte: the file is reserved ahead of its bytes and
    // is zero where none were written yet. None when the file is larger than maxBytes or cannot be read.
    std::optional<std::string> ReadUpToFirstZero(std::int64_t maxBytes) const;

    // Removes the open file while still holding its lock (so that nobody takes it for a dead writer's), then
    // closes it. Does nothing when no file is open.
    void Remove();

private:
    void Close();
    // Opens and locks the file just created at path as fd; false when it cannot, with error_ set, or (error_ 0)
    // when a reader removed the empty file meanwhile.
    bool LockCreated(const TFileDescriptor& fd, const std::string& path);
    bool MapRegion(std::size_t bytes);
    void PopulateFor(std::size_t bytes);
    void Unmap();

    TFileDescriptor fd_;   // read and written, and mapped
    TFileDescriptor lock_; // holds the writer's lock; never mapped
    std::string path_;
    bool writable_ = false;
    bool failed_ = false;
    int error_ = 0;
    std::int64_t maxBytes_ = 0;
    // Bytes go through a shared mapping of a region reserved ahead of them, and through write() once no region
    // can be had. The bytes after end_ are the reservation's zeros.
    char* map_ = nullptr;
    std::size_t mapBytes_ = 0;
    std::int64_t mapStart_ = 0;    // the region's offset in the file
    std::int64_t populatedTo_ = 0; // the end of the region's pages asked for so far
    std::int64_t pageBytes_ = 4096;
    std::int64_t end_ = 0;       // the end of the last bytes appended
    std::int64_t firstEnd_ = 0;  // the end of the first bytes
    std::int64_t flushedTo_ = 0; // the end of the bytes last handed to the disk
};

} // namespace qorv
