// A file that text is added to at its end through a buffer, as a log is: what the file held before is never
// touched, and a failed write is reported rather than lost. Failures come back as false with errno set; the
// caller words them.
#pragma once

#include "platform/FileDescriptor.h"

#include <string>
#include <string_view>

namespace qorv {

class TAppendedFile {
public:
    TAppendedFile() = default;
    // Writes what is buffered and closes; a failure there can no longer be reported, so callers Close first.
    ~TAppendedFile();
    TAppendedFile(const TAppendedFile&) = delete;
    TAppendedFile& operator=(const TAppendedFile&) = delete;

    // Opens path for adding at its end, creating the file (read and write for all, less the umask) when it is
    // missing.
    bool Open(const std::string& path);
    bool IsOpen() const { return fd_.Valid(); }
    // Adds bytes after the last ones; false when writing out the full buffer failed.
    bool Append(std::string_view bytes);
    // Writes out the buffer and closes the file; false when that failed. Closing a file not open succeeds.
    bool Close();

private:
    bool Flush();

    TFileDescriptor fd_;
    std::string buffer_;
};

} // namespace qorv
