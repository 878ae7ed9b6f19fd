/*
 * Implements the shared read path of the reader streams over a window of bytes at hand, with three
 * backings: memory, a file and a part of another stream. Read, Take and ReadUntilZero serve bytes
 * from the window when it holds the position. Otherwise they refill it through FillWindow, or they
 * send long reads straight to ReadDirect once directReadSize_ is set. The integer readers build
 * their values byte by byte through Take. The checked readers compare a count with its limit and
 * with the bytes left before they allocate anything. A file stream that is destroyed hands its
 * window buffer to the next stream on the same thread.
 */
#include "metadata/toolkit/ReaderStream.h"

#include "platform/OpenedFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qorv {

namespace {

// A file stream's window; reads at least this long bypass it.
constexpr std::size_t kFileWindowSize = 64 * 1024;
// The first fill after a seek: a header or a tag rarely needs more.
constexpr std::size_t kFirstFillSize = 4 * 1024;

[[noreturn]] void ThrowShortData(std::int64_t position, std::uint64_t wanted, std::int64_t left) {
    throw TMetaReadError("Unexpected end of data: " + std::to_string(wanted) + " bytes wanted at offset " +
                         std::to_string(position) + ", " + std::to_string(left) + " left");
}

// The smaller of a byte count and the bytes left, compared without converting the count to a signed type.
std::size_t ClampToRemaining(std::size_t count, std::int64_t remaining) {
    // remaining is never negative, because Remaining() gives 0 at or past the end, so the cast
    // keeps its value. Comparing as unsigned leaves a large size_t count unnarrowed. For example,
    // count 100 with 40 remaining gives 40.
    const auto left = static_cast<std::uint64_t>(remaining);
    return count > left ? static_cast<std::size_t>(left) : count;
}

} // namespace

bool TReaderStream::WindowHoldsPosition() const {
    // The subtraction runs only once position_ >= windowStart_ holds, so it is never negative, and
    // an empty window holds no position.
    return position_ >= windowStart_ && static_cast<std::uint64_t>(position_ - windowStart_) < window_.size();
}

std::string_view TReaderStream::WindowFromPosition() const {
    // Precondition: WindowHoldsPosition(). For example, with a 4096-byte window at 0, position
    // 4000 and 50 bytes left in the stream, this returns 50 bytes.
    const std::string_view rest = window_.substr(static_cast<std::size_t>(position_ - windowStart_));
    // A file that grew after it was opened may fill the window beyond the size taken then.
    return rest.substr(0, ClampToRemaining(rest.size(), Remaining()));
}

void TReaderStream::Seek(std::int64_t position) {
    if (position < 0) throw TMetaReadError("Seek to the negative offset " + std::to_string(position));
    // The window is left alone here; the next read checks whether it still holds the new position.
    position_ = position;
}

void TReaderStream::SeekRelative(std::int64_t offset) {
    // Overflow is checked before the addition. A negative offset may bring the position down to 0
    // but no lower, and a positive one up to INT64_MAX. For example, at position 10 an offset of
    // -10 reaches 0 and -11 throws.
    if (offset < 0 ? offset < -position_ : offset > INT64_MAX - position_)
        throw TMetaReadError("Seek by " + std::to_string(offset) + " from offset " + std::to_string(position_) +
                             " leaves the stream");
    position_ += offset;
}

std::size_t TReaderStream::Read(void* buffer, std::size_t count) {
    // Clamping first keeps the loop from asking for bytes past the size taken when the stream was
    // made.
    const std::size_t wanted = ClampToRemaining(count, Remaining());
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    // Each pass either copies from the window, reads directly or refills the window. A pass that
    // can do none of these ends the loop with the bytes copied so far.
    while (done < wanted) {
        const std::size_t left = wanted - done;
        if (WindowHoldsPosition()) {
            const std::string_view at = WindowFromPosition();
            const std::size_t take = std::min(left, at.size());
            std::memcpy(out + done, at.data(), take);
            done += take;
            position_ += static_cast<std::int64_t>(take);
        } else if (directReadSize_ > 0 && left >= directReadSize_) {
            // Reached only when the window misses the position and at least directReadSize_ bytes
            // are wanted. A memory stream keeps directReadSize_ at 0 and never gets here.
            const std::size_t got = ReadDirect(position_, out + done, left);
            if (got == 0) break; // the file shrank since it was opened
            done += got;
            position_ += static_cast<std::int64_t>(got);
        } else if (!FillWindow(position_) || !WindowHoldsPosition()) {
            break;
        }
    }
    return done;
}

void TReaderStream::ReadBuffer(void* buffer, std::size_t count) {
    // The start and the bytes left are captured before Read moves the position, so the error
    // message reports where the read began.
    const std::int64_t start = position_;
    const std::int64_t left = Remaining();
    if (Read(buffer, count) != count) ThrowShortData(start, count, left);
}

// When the window holds all count bytes, this returns a pointer into it without copying, valid
// until the window is next refilled. Otherwise scratch, which must hold count bytes, is filled and
// returned.
const unsigned char* TReaderStream::Take(std::size_t count, unsigned char* scratch) {
    if (WindowHoldsPosition()) {
        const std::string_view at = WindowFromPosition();
        if (at.size() >= count) {
            position_ += static_cast<std::int64_t>(count);
            return reinterpret_cast<const unsigned char*>(at.data());
        }
    }
    ReadBuffer(scratch, count);
    return scratch;
}

std::uint8_t TReaderStream::ReadByte() {
    // A width of 1 makes the byte-order argument irrelevant.
    return static_cast<std::uint8_t>(ReadUnsigned(1, true));
}

std::uint64_t TReaderStream::ReadUnsigned(std::size_t width, bool bigEndian) {
    unsigned char scratch[8];
    // The 8-byte scratch covers the widest value the callers ask for.
    const unsigned char* bytes = Take(width, scratch);
    std::uint64_t value = 0;
    // Each byte is shifted in below the previous ones. For bytes 12 34, big-endian gives 0x1234,
    // while little-endian takes them from the last index down and gives 0x3412.
    for (std::size_t i = 0; i < width; ++i)
        value = value << 8 | bytes[bigEndian ? i : width - 1 - i];
    return value;
}

std::uint16_t TReaderStream::ReadU16BE() {
    return static_cast<std::uint16_t>(ReadUnsigned(2, true));
}
std::uint16_t TReaderStream::ReadU16LE() {
    return static_cast<std::uint16_t>(ReadUnsigned(2, false));
}
std::uint32_t TReaderStream::ReadU24BE() {
    return static_cast<std::uint32_t>(ReadUnsigned(3, true));
}
std::uint32_t TReaderStream::ReadU32BE() {
    return static_cast<std::uint32_t>(ReadUnsigned(4, true));
}
std::uint32_t TReaderStream::ReadU32LE() {
    return static_cast<std::uint32_t>(ReadUnsigned(4, false));
}
std::uint64_t TReaderStream::ReadU64BE() {
    return ReadUnsigned(8, true);
}
std::uint64_t TReaderStream::ReadU64LE() {
    return ReadUnsigned(8, false);
}

void TReaderStream::CheckCount(std::int64_t count, std::int64_t limit) const {
    if (count < 0) throw TMetaReadError("Negative byte count " + std::to_string(count));
    // Both checks run before any allocation, so a size read from damaged data cannot ask for more
    // than limit.
    if (count > limit)
        throw TMetaReadError("Byte count " + std::to_string(count) + " exceeds the limit of " + std::to_string(limit));
}

std::string TReaderStream::ReadBytes(std::int64_t count, std::int64_t limit) {
    CheckCount(count, limit);
    // The bytes left are checked too, before the string is sized, so a count within limit but
    // beyond the stream throws without allocating.
    if (count > Remaining()) ThrowShortData(position_, static_cast<std::uint64_t>(count), Remaining());
    std::string bytes(static_cast<std::size_t>(count), '\0');
    ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

std::string TReaderStream::ReadAtMost(std::int64_t count, std::int64_t limit) {
    CheckCount(count, limit);
    // Sized to the bytes left rather than to count, then shrunk to what Read returned; count 100
    // with 30 left gives 30 bytes.
    std::string bytes(static_cast<std::size_t>(std::min(count, Remaining())), '\0');
    bytes.resize(Read(bytes.data(), bytes.size()));
    return bytes;
}

std::unique_ptr<TMemoryReaderStream> TReaderStream::CopyToMemory(std::int64_t count, std::int64_t limit) {
    // ReadBytes makes its checks first, and the new memory stream owns the copied bytes.
    return std::make_unique<TMemoryReaderStream>(ReadBytes(count, limit));
}

std::string TReaderStream::ReadUntilZero(std::int64_t limit) {
    // Only a start at or past the end throws. Reaching the end later returns the text gathered so
    // far, with no zero consumed.
    if (AtEnd()) throw TMetaReadError("Text expected at offset " + std::to_string(position_) + ", past the end");
    const std::int64_t start = position_;
    std::string text;
    while (!AtEnd()) {
        // Refills only when the window misses the position; a failed refill ends the text with
        // what was gathered.
        if (!WindowHoldsPosition() && (!FillWindow(position_) || !WindowHoldsPosition())) break;
        const std::string_view at = WindowFromPosition();
        // Only the window's bytes from the position are searched, so a text spanning several
        // windows is gathered one piece per pass.
        const void* zero = std::memchr(at.data(), 0, at.size());
        const std::size_t length =
            zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - at.data()) : at.size();
        // The limit is checked on each piece before it is appended. A negative limit counts as 0,
        // so only an empty text passes.
        if (static_cast<std::uint64_t>(text.size()) + length >
            static_cast<std::uint64_t>(std::max<std::int64_t>(limit, 0)))
            throw TMetaReadError("Text at offset " + std::to_string(start) + " is longer than " +
                                 std::to_string(limit) + " bytes");
        text.append(at.data(), length);
        position_ += static_cast<std::int64_t>(length);
        if (zero) {
            // Steps over the zero, which is not appended.
            ++position_;
            break;
        }
    }
    return text;
}

TMemoryReaderStream::TMemoryReaderStream(std::string bytes)
    : TReaderStream(static_cast<std::int64_t>(bytes.size())), owned_(std::move(bytes)) {
    // Set in the body, after owned_ holds the bytes, so the window views the member and not the
    // moved-from argument.
    window_ = owned_;
}

TMemoryReaderStream::TMemoryReaderStream(ViewTag, std::string_view bytes)
    : TReaderStream(static_cast<std::int64_t>(bytes.size())) {
    // No copy is made; the caller's bytes must outlive the stream.
    window_ = bytes;
}

std::unique_ptr<TMemoryReaderStream> TMemoryReaderStream::View(std::string_view bytes) {
    return std::unique_ptr<TMemoryReaderStream>(new TMemoryReaderStream(ViewTag{}, bytes));
}

bool TMemoryReaderStream::FillWindow(std::int64_t position) {
    // All the bytes already form the window, so a fill only reports whether the position lies
    // inside it; windowStart_ stays 0.
    return position >= 0 && static_cast<std::uint64_t>(position) < window_.size();
}

std::size_t TMemoryReaderStream::ReadDirect(std::int64_t position, void* buffer, std::size_t count) {
    if (!FillWindow(position)) return 0;
    // substr stops at the end of the bytes, so fewer bytes than asked may be copied.
    const std::string_view at = window_.substr(static_cast<std::size_t>(position), count);
    std::memcpy(buffer, at.data(), at.size());
    return at.size();
}

namespace {

[[noreturn]] void ThrowCannotRead(const std::string& path, int error) {
    throw TMetaFileError("Cannot read \"" + path + "\": " + std::strerror(error), error);
}

} // namespace

TFileReaderStream::TOpenedFile TFileReaderStream::Open(const std::string& path) {
    // A FIFO must not stall the reading; it is refused below like every non-regular file.
    TOpenedFile opened{OpenForReadingWithoutWaiting(path), 0};
    // errno is read as the argument, right after the failing call.
    if (!opened.Fd.Valid()) ThrowCannotRead(path, errno);
    TOpenedKind kind = TOpenedKind::Other;
    if (!OpenedEntryFacts(opened.Fd, kind, opened.Size)) ThrowCannotRead(path, errno);
    // A folder raises a TMetaFileError carrying EISDIR. Other non-regular kinds raise a plain
    // TMetaReadError with no error number.
    if (kind == TOpenedKind::Folder) ThrowCannotRead(path, EISDIR);
    if (kind != TOpenedKind::RegularFile) throw TMetaReadError("Cannot read \"" + path + "\": not a regular file");
    return opened;
}

// Delegating lets Open run, and throw, before any member is built, and then hands the descriptor
// and the size to the private constructor.
TFileReaderStream::TFileReaderStream(const std::string& path) : TFileReaderStream(Open(path)) {}

namespace {

// One window buffer per thread is kept for the next stream: a list opens one stream per file, one after the
// other, and a fresh 64 KiB block for each cost more than reading the head of a small photo (the memory went
// back to the system at every free and came back a page fault at a time).
thread_local std::unique_ptr<char[]> tSpareBuffer;

std::unique_ptr<char[]> TakeWindowBuffer() {
    // The spare buffer is moved out, so two live streams on one thread never share it.
    if (tSpareBuffer) return std::move(tSpareBuffer);
    return std::unique_ptr<char[]>(new char[kFileWindowSize]);
}

} // namespace

TFileReaderStream::TFileReaderStream(TOpenedFile opened)
    : TReaderStream(opened.Size), fd_(std::move(opened.Fd)), buffer_(TakeWindowBuffer()) {
    directReadSize_ = kFileWindowSize;
}

TFileReaderStream::~TFileReaderStream() {
    // Only one buffer is kept per thread. When the slot is already filled, this buffer is freed
    // along with the stream.
    if (!tSpareBuffer) tSpareBuffer = std::move(buffer_);
}

bool TFileReaderStream::FillWindow(std::int64_t position) {
    // A fill continues the previous one only when it starts exactly where the last window ended,
    // as sequential reads do.
    const bool continues = !window_.empty() && position == windowStart_ + static_cast<std::int64_t>(window_.size());
    // Fill sizes run 4, 8, 16, 32 and 64 KiB, then stay at 64 KiB while reading continues. Any
    // other position starts again at 4 KiB, and so does the first fill, because the window starts
    // empty.
    fillSize_ = continues ? std::min(2 * fillSize_, kFileWindowSize) : kFirstFillSize;
    // The window is cleared before the read, so a throwing ReadDirect leaves no stale bytes
    // labelled with the new start.
    window_ = {};
    windowStart_ = position;
    // min(position, Size()) keeps the bytes left from going negative past the end, so nothing is
    // read there.
    const std::size_t wanted = ClampToRemaining(fillSize_, Size() - std::min(position, Size()));
    window_ = std::string_view(buffer_.get(), ReadDirect(position, buffer_.get(), wanted));
    return !window_.empty();
}

std::size_t TFileReaderStream::ReadDirect(std::int64_t position, void* buffer, std::size_t count) {
    std::size_t done = 0;
    const bool read = ReadOpenedFileAt(fd_, position, static_cast<char*>(buffer), count, done);
    // Counted before the failure check, so bytes that a failing call reported still show in
    // BytesRead.
    bytesRead_ += static_cast<std::int64_t>(done);
    if (!read) {
        // errno is saved before the message is built.
        const int error = errno;
        throw TMetaFileError("Read error at offset " + std::to_string(position) + ": " + std::strerror(error), error);
    }
    return done;
}

// ---- TStreamPart

TStreamPart::TStreamPart(TReaderStream& whole, std::int64_t start, std::int64_t count)
    : TReaderStream(count), whole_(whole), start_(start), buffer_(new char[kWindowBytes]) {
    // Reads of 4096 bytes or more that miss the window go straight to the whole stream.
    directReadSize_ = kWindowBytes;
}

bool TStreamPart::FillWindow(std::int64_t position) {
    // A position outside the part reports a failed fill and leaves the window unchanged.
    if (position < 0 || position >= Size()) return false;
    // Each fill asks for a full window; ReadDirect trims the request to the end of the part.
    const std::size_t got = ReadDirect(position, buffer_.get(), kWindowBytes);
    window_ = std::string_view(buffer_.get(), got);
    windowStart_ = position;
    return got > 0;
}

std::size_t TStreamPart::ReadDirect(std::int64_t position, void* buffer, std::size_t count) {
    if (position < 0 || position >= Size()) return 0;
    // Each read seeks the whole stream, so its position ends up after the last bytes this part
    // read.
    whole_.Seek(start_ + position);
    // The count is cut to what is left of the part, so a read never runs into the bytes after it.
    // For example, a 100-byte part at position 90 with count 4096 reads 10 bytes.
    return whole_.Read(buffer, std::min<std::uint64_t>(count, static_cast<std::uint64_t>(Size() - position)));
}

} // namespace qorv
