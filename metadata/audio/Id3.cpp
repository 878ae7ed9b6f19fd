#include "metadata/audio/Id3.h"

#include "metadata/audio/Id3FrameNames.h"
#include "metadata/toolkit/StreamText.h"

#include <algorithm>

namespace qorv::audio {

// Tag header (10 bytes): "ID3", major version, revision, flags, tag size (4 bytes of 7 bits each, big-endian)
// counting the bytes after the header. Extended header (versions 3 and 4, flag 0x40): a 4-byte size, sync-safe
// and counting itself in version 4, plain and not counting itself in version 3.
// Frame header: version 2 id (3) and size (3, big-endian); versions 3 and 4 id (4), size (4; sync-safe in
// version 4), status flags (1), format flags (1). A text frame body: encoding byte (0 ISO-8859-1, 1 UTF-16
// with byte-order mark, 2 UTF-16 big-endian, 3 UTF-8), then the text. Comment and lyrics bodies put a language
// code (3) and a terminated descriptor before the text; URL bodies are the bare URL.

namespace {

constexpr std::int64_t kHeaderSize = 10;
constexpr std::uint8_t kFlagExtendedHeader = 0x40;
// A tag holding cover art can run to megabytes; beyond this its frames are not read, but the stream still
// moves past the whole tag.
constexpr std::int64_t kMaxTagRead = 32 * 1024 * 1024;
// The longest frame body read as text; the value ends up in a file name.
constexpr std::int64_t kMaxFrameText = 1024 * 1024;

std::uint32_t DecodeSyncSafe(std::uint32_t raw) {
    return (raw & 0x7Fu) | ((raw >> 8 & 0x7Fu) << 7) | ((raw >> 16 & 0x7Fu) << 14) | ((raw >> 24 & 0x7Fu) << 21);
}

// What the format flags of a frame ask for.
struct TFrameFormat {
    bool Unreadable = false;      // compressed or encrypted
    std::int64_t PrefixBytes = 0; // grouping identity and data length indicator before the body
};

TFrameFormat ReadFormatFlags(std::uint8_t version, std::uint8_t flags) {
    TFrameFormat format;
    if (version == 3) {
        format.Unreadable = (flags & 0xC0) != 0;
        if (flags & 0x20) format.PrefixBytes += 1;
    } else if (version == 4) {
        format.Unreadable = (flags & 0x0C) != 0;
        if (flags & 0x40) format.PrefixBytes += 1;
        if (flags & 0x01) format.PrefixBytes += 4;
        // Unsynchronisation (0x02) is not undone: text frames hardly ever hold the bytes it escapes.
    }
    return format;
}

bool IsUtf16(std::uint8_t encoding) {
    return encoding == 1 || encoding == 2;
}

std::string DecodeId3Text(std::string_view bytes, std::uint8_t encoding) {
    switch (encoding) {
    case 0:
        return DecodeText(bytes, TTextEncoding::Ansi);
    case 1:
        if (bytes.starts_with("\xFE\xFF")) return DecodeText(bytes.substr(2), TTextEncoding::Utf16BE);
        if (bytes.starts_with("\xFF\xFE")) return DecodeText(bytes.substr(2), TTextEncoding::Utf16LE);
        return DecodeText(bytes, TTextEncoding::Utf16LE);
    case 2:
        return DecodeText(bytes, TTextEncoding::Utf16BE);
    default:
        return std::string(bytes);
    }
}

// Where the descriptor of a comment body ends: the first zero byte, or in UTF-16 the first zero unit.
std::size_t FindTerminator(std::string_view bytes, std::uint8_t encoding) {
    if (!IsUtf16(encoding)) return bytes.find('\0');
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        if (bytes[i] == '\0' && bytes[i + 1] == '\0') return i;
    return std::string_view::npos;
}

bool IsCommentFrame(std::string_view id) {
    return id == "COMM" || id == "USLT" || id == "COM" || id == "ULT";
}

// The text of a comment or lyrics body after its language code and descriptor. Only the comment without a
// descriptor is the one a player shows; described ones carry player data (normalisation, gapless info).
std::string CommentText(std::string_view bytes, std::uint8_t encoding) {
    constexpr std::size_t kLanguageLength = 3;
    if (bytes.size() < kLanguageLength) return {};
    bytes.remove_prefix(kLanguageLength);
    const std::size_t end = FindTerminator(bytes, encoding);
    if (end == std::string_view::npos || !DecodeId3Text(bytes.substr(0, end), encoding).empty()) return {};
    return DecodeId3Text(bytes.substr(end + (IsUtf16(encoding) ? 2 : 1)), encoding);
}

std::string FrameText(std::string_view id, std::string_view body) {
    if (body.empty()) return {};
    if (id.front() == 'W') return DecodeText(body, TTextEncoding::Ansi);
    const auto encoding = static_cast<std::uint8_t>(body.front());
    body.remove_prefix(1);
    if (encoding > 3) return {};
    return IsCommentFrame(id) ? CommentText(body, encoding) : DecodeId3Text(body, encoding);
}

// "(17)" and "(17)Rock" name genre 17; any other text ("Rock", the bare "17", "(0)", "(255)") is kept.
std::string ResolveGenre(std::string_view text) {
    const std::size_t close = text.find(')');
    if (close == std::string_view::npos || close < 2 || text.front() != '(') return std::string(text);
    const std::int32_t number = MetaTextToInteger(text.substr(1, close - 1));
    if (number <= 0) return std::string(text);
    const std::string_view name = FindId3Genre(number);
    return std::string(name.empty() ? text : name);
}

} // namespace

void TID3::LoadFromStream(TReaderStream& stream) {
    if (stream.Remaining() < kHeaderSize) return;
    if (stream.ReadBytes(3) != "ID3") return;
    const std::uint8_t major = stream.ReadByte();
    if (major < 1 || major > 4) return;
    MajorVersion = major;
    Revision = stream.ReadByte();
    const std::uint8_t flags = stream.ReadByte();
    const std::uint32_t tagSize = DecodeSyncSafe(stream.ReadU32BE());
    const std::int64_t tagEnd = stream.Position() + tagSize;

    if (major >= 3 && (flags & kFlagExtendedHeader) != 0) {
        const std::uint32_t size = stream.ReadU32BE();
        const std::int64_t rest = major == 4 ? std::int64_t{DecodeSyncSafe(size)} - 4 : std::int64_t{size};
        SkipBytes(stream, std::max<std::int64_t>(rest, 0));
    }

    // A tag that announces more than the file holds is read to the end of the file.
    const std::int64_t bodySize = std::min(tagEnd - stream.Position(), stream.Remaining());
    if (bodySize <= 0) return;
    const std::int64_t bodyStart = stream.Position();
    // The frames are walked where they lie rather than copied first: cover art, often most of a tag, is stepped
    // over unread. The stream is left after the whole tag, also when a frame turns out damaged.
    struct TAfterTag {
        TReaderStream& Stream;
        std::int64_t End;
        ~TAfterTag() { Stream.Seek(End); }
    } afterTag{stream, bodyStart + bodySize};
    TStreamPart frames(stream, bodyStart, std::min(bodySize, kMaxTagRead));
    while (!frames.AtEnd() && ReadFrame(frames)) {
    }
}

bool TID3::ReadFrame(TReaderStream& frames) {
    const bool shortHeader = MajorVersion <= 2;
    char idBytes[4];
    const std::size_t idLength = shortHeader ? 3 : 4;
    frames.ReadBuffer(idBytes, idLength);
    const std::string_view id(idBytes, idLength);
    if (id.front() == '\0') return false; // padding
    std::int64_t size = 0;
    TFrameFormat format;
    if (shortHeader) {
        size = frames.ReadU24BE();
    } else {
        const std::uint32_t raw = frames.ReadU32BE();
        size = MajorVersion == 4 ? DecodeSyncSafe(raw) : raw;
        frames.ReadByte(); // status flags
        format = ReadFormatFlags(MajorVersion, frames.ReadByte());
    }
    if (size < format.PrefixBytes) return false;
    SkipBytes(frames, format.PrefixBytes);
    size -= format.PrefixBytes;

    const std::int64_t bodyStart = frames.Position();
    const std::string_view fieldName = FindId3FieldName(id);
    // Version 2.4 has no year frame: its year is the start of the recording time ("2019-05-04T10:00").
    const bool yearFromTime = id == "TDRC" && WantsField("Year");
    const bool wanted = !fieldName.empty() && WantsField(fieldName);
    if (!fieldName.empty() && !format.Unreadable && (wanted || yearFromTime)) {
        // A frame that runs past the tag gives the text that is there.
        std::string text = FrameText(id, frames.ReadAtMost(std::min(size, kMaxFrameText)));
        if (id == "TCON") text = ResolveGenre(text);
        if (yearFromTime) AddValue("Year", MetaYearText(text));
        if (wanted) AddValue(fieldName, text);
    }
    frames.Seek(bodyStart + size);
    return true;
}

} // namespace qorv::audio
