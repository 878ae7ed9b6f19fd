#include "platform/AppendedFile.h"

#include <fcntl.h>

namespace qorv {

namespace {

// Lines are short and many: one write per this many bytes instead of one per line.
constexpr std::size_t kBufferBytes = 64 * 1024;

} // namespace

TAppendedFile::~TAppendedFile() {
    Close();
}

bool TAppendedFile::Open(const std::string& path) {
    Close();
    fd_ = TFileDescriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    return fd_.Valid();
}

bool TAppendedFile::Append(std::string_view bytes) {
    buffer_.append(bytes);
    return buffer_.size() < kBufferBytes || Flush();
}

bool TAppendedFile::Flush() {
    // What failed is dropped: writing it again later would put the lines after others, or twice.
    const bool written = WriteAllBytes(fd_.Get(), buffer_);
    buffer_.clear();
    return written;
}

bool TAppendedFile::Close() {
    if (!fd_.Valid()) return true;
    const bool flushed = buffer_.empty() || Flush();
    if (!flushed) {
        TErrnoKept kept;
        fd_.Close();
        return false;
    }
    return fd_.Close();
}

} // namespace qorv
