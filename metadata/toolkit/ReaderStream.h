// The bounded byte cursor every metadata reader reads through: a read-only stream over a file or over bytes in
// memory, with a position that may be moved anywhere (also past the end), reads that return what is there and
// reads that throw TMetaReadError when fewer bytes are left than asked for. Nothing is allocated from a size
// read out of a file before that size is checked against the bytes left.
#pragma once

#include "platform/FileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

// Every failure of a reader: short or damaged data, a file that cannot be opened. The item that owns the reader
// keeps the values read before it.
class TMetaReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The system refused the file's bytes (it could not be opened or read), which no reader can help: the item's
// content is not known, rather than empty. Error is the system's error number.
class TMetaFileError : public TMetaReadError {
public:
    TMetaFileError(const std::string& message, int error) : TMetaReadError(message), Error(error) {}
    int Error;
};

// The most bytes one read may copy into memory at once (a block handed to a child reader, a text). A reader that
// needs less says so with its own, smaller limit.
inline constexpr std::int64_t kMaxStreamCopy = 64 * 1024 * 1024;

class TMemoryReaderStream;

class TReaderStream {
public:
    virtual ~TReaderStream() = default;
    TReaderStream(const TReaderStream&) = delete;
    TReaderStream& operator=(const TReaderStream&) = delete;

    std::int64_t Size() const { return size_; }
    std::int64_t Position() const { return position_; }
    // Bytes from the position to the end; 0 when the position is at or past the end.
    std::int64_t Remaining() const { return position_ < size_ ? size_ - position_ : 0; }
    bool AtEnd() const { return position_ >= size_; }

    // Any position of 0 or more is allowed, also past the end (later reads then fail or return nothing); a
    // negative one throws.
    void Seek(std::int64_t position);
    void SeekRelative(std::int64_t offset);

    // Up to count bytes into buffer; fewer (0 at the end) when the stream ends first. Never throws for lack of
    // data.
    std::size_t Read(void* buffer, std::size_t count);
    // Exactly count bytes, or TMetaReadError (the position is then unspecified).
    void ReadBuffer(void* buffer, std::size_t count);

    std::uint8_t ReadByte();
    std::uint16_t ReadU16BE();
    std::uint16_t ReadU16LE();
    std::uint32_t ReadU24BE();
    std::uint32_t ReadU32BE();
    std::uint32_t ReadU32LE();
    std::uint64_t ReadU64BE();
    std::uint64_t ReadU64LE();
    std::int16_t ReadI16BE() { return static_cast<std::int16_t>(ReadU16BE()); }
    std::int16_t ReadI16LE() { return static_cast<std::int16_t>(ReadU16LE()); }
    std::int32_t ReadI32BE() { return static_cast<std::int32_t>(ReadU32BE()); }
    std::int32_t ReadI32LE() { return static_cast<std::int32_t>(ReadU32LE()); }

    // Exactly count bytes as a string: TMetaReadError when count is negative, more than the bytes left or more
    // than limit, checked before anything is allocated.
    std::string ReadBytes(std::int64_t count, std::int64_t limit = kMaxStreamCopy);
    // Up to count bytes (fewer at the end, none past it) as a string; throws only when count exceeds limit.
    std::string ReadAtMost(std::int64_t count, std::int64_t limit = kMaxStreamCopy);
    // The next count bytes copied into a memory stream positioned at 0, for a child reader; the checks of
    // ReadBytes apply. The position moves past the bytes.
    std::unique_ptr<TMemoryReaderStream> CopyToMemory(std::int64_t count, std::int64_t limit = kMaxStreamCopy);
    // The bytes up to the next zero byte or the end of the stream; the zero byte is consumed but not returned.
    // TMetaReadError when the stream is already at its end, or when the bytes before the zero exceed limit.
    std::string ReadUntilZero(std::int64_t limit = kMaxStreamCopy);

    // The bytes fetched from the file so far (each byte counted as often as it was fetched); 0 for a memory
    // stream, which fetches nothing. Shows that a reader reads its headers and not the media data.
    std::int64_t BytesRead() const { return bytesRead_; }

protected:
    explicit TReaderStream(std::int64_t size) : size_(size) {}

    // The bytes at [windowStart_, windowStart_ + window_.size()) are at hand without a call; reads inside it
    // are served from it. A file stream keeps its buffer there, a memory stream all of its bytes.
    std::string_view window_;
    std::int64_t windowStart_ = 0;
    // Reads of at least this many bytes that the window cannot serve go to ReadDirect rather than through the
    // window, which would only copy them twice.
    std::size_t directReadSize_ = 0;
    std::int64_t bytesRead_ = 0;

    // Makes the window hold the bytes from position on (as many as the stream keeps at once) and returns
    // whether it holds at least one byte. Called only for a position inside the stream.
    virtual bool FillWindow(std::int64_t position) = 0;
    // Reads count bytes from position straight into buffer, bypassing the window (large reads); returns the
    // bytes read.
    virtual std::size_t ReadDirect(std::int64_t position, void* buffer, std::size_t count) = 0;

private:
    // Whether the window holds the byte at the position; the bytes from there to the window's end then.
    bool WindowHoldsPosition() const;
    std::string_view WindowFromPosition() const;
    // The next count bytes: a view into the window when it holds them all, else read into scratch.
    const unsigned char* Take(std::size_t count, unsigned char* scratch);
    // width (1 to 8) bytes assembled into an integer, so that the host's byte order never matters.
    std::uint64_t ReadUnsigned(std::size_t width, bool bigEndian);
    void CheckCount(std::int64_t count, std::int64_t limit) const;

    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
};

// A stream over bytes in memory: its own copy, or a view of bytes that outlive it.
class TMemoryReaderStream final : public TReaderStream {
public:
    explicit TMemoryReaderStream(std::string bytes);
    static std::unique_ptr<TMemoryReaderStream> View(std::string_view bytes);

    // All bytes of the stream, whatever the position.
    std::string_view Bytes() const { return window_; }

protected:
    bool FillWindow(std::int64_t position) override;
    std::size_t ReadDirect(std::int64_t position, void* buffer, std::size_t count) override;

private:
    struct ViewTag {};
    TMemoryReaderStream(ViewTag, std::string_view bytes);
    std::string owned_;
};

// count bytes of another stream from start on, read through it as they are asked for: a child reader walks a
// block where it lies instead of a copy of all of it, and what it steps over (a tag's cover art) is never read.
// The other stream must hold the bytes; its position moves with the reads, and whoever made the part puts it
// where it belongs afterwards.
class TStreamPart final : public TReaderStream {
public:
    TStreamPart(TReaderStream& whole, std::int64_t start, std::int64_t count);

protected:
    bool FillWindow(std::int64_t position) override;
    std::size_t ReadDirect(std::int64_t position, void* buffer, std::size_t count) override;

private:
    static constexpr std::size_t kWindowBytes = 4096;
    TReaderStream& whole_;
    std::int64_t start_ = 0;
    std::unique_ptr<char[]> buffer_;
};

// A buffered stream over a regular file opened read-only. Anything but a regular file (a folder, a pipe, a
// device) is refused with TMetaReadError, since reading it could block or never end; so is a file that cannot be
// opened. The size is taken when the file is opened.
class TFileReaderStream final : public TReaderStream {
public:
    explicit TFileReaderStream(const std::string& path);
    ~TFileReaderStream() override;

protected:
    bool FillWindow(std::int64_t position) override;
    std::size_t ReadDirect(std::int64_t position, void* buffer, std::size_t count) override;

private:
    struct TOpenedFile {
        TFileDescriptor Fd;
        std::int64_t Size = 0;
    };
    static TOpenedFile Open(const std::string& path);
    explicit TFileReaderStream(TOpenedFile opened);

    TFileDescriptor fd_;
    // The bytes the next fill of the window reads: small after a seek, since most readers want a header there,
    // and doubled by each fill that continues the previous one, up to the buffer's size.
    std::size_t fillSize_ = 0;
    // Left uninitialised: an item list opens one stream per file, and most read a few kilobytes of it.
    std::unique_ptr<char[]> buffer_;
};

} // namespace qorv
