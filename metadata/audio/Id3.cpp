#include "metadata/audio/Id3.h"

#include "metadata/audio/Id3FrameNames.h"
#include "metadata/audio/Id3Unsync.h"
#include "metadata/toolkit/StreamText.h"

#include <algorithm>
#include <optional>

namespace qorv::audio {

// Tag header (10 bytes): "ID3", major version, revision, flags (0x80 unsynchronisation, 0x40 extended header in
// versions 3 and 4), tag size (4 bytes of 7 bits each, big-endian) counting the bytes after the header. Extended
// header: a 4-byte size, sync-safe and counting itself in version 4, plain and not counting itself in version 3.
// Frame header: version 2 id (3) and size (3, big-endian); versions 3 and 4 id (4), size (4; sync-safe in
// version 4), status flags (1), format flags (1). A text frame body: encoding byte (0 ISO-8859-1, 1 UTF-16
// with byte-order mark, 2 UTF-16 big-endian, 3 UTF-8), then the text. Comment and lyrics bodies put a language
// code (3) and a terminated descriptor before the text; URL bodies are the bare URL.
// Unsynchronisation: in versions 2 and 3 the header flag covers every byte after the header, and frame sizes
// count the bytes as they are once it is undone; in version 4 it is a frame's own (format flag 0x02, or the
// header flag for every frame), applies to the bytes after the frame header, and the size counts them stored.

namespace {

constexpr std::int64_t kHeaderSize = 10;
constexpr std::uint8_t kFlagUnsynchronised = 0x80;
constexpr std::uint8_t kFlagExtendedHeader = 0x40;
constexpr std::size_t kFrameIdLength = 4;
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
    bool Unsynchronised = false;  // version 4: the bytes after the frame header are stored unsynchronised
    bool HasDataLength = false;   // version 4: the last 4 prefix bytes give the data's length once undone
    std::int64_t PrefixBytes = 0; // grouping identity and data length indicator before the body
};

TFrameFormat ReadFormatFlags(std::uint8_t version, std::uint8_t flags) {
    TFrameFormat format;
    if (version == 3) {
        format.Unreadable = (flags & 0xC0) != 0;
        if (flags & 0x20) format.PrefixBytes += 1;
    } else if (version == 4) {
        format.Unreadable = (flags & 0x0C) != 0;
        format.Unsynchronised = (flags & 0x02) != 0;
        format.HasDataLength = (flags & 0x01) != 0;
        if (flags & 0x40) format.PrefixBytes += 1;
        if (format.HasDataLength) format.PrefixBytes += 4;
    }
    return format;
}

bool IsFrameIdCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// What lies where a frame would end: the next frame's id (or the tag's end), the padding, or neither.
enum class TFrameEnd { None, Padding, Frame };

TFrameEnd FrameEndAt(TReaderStream& frames, std::int64_t end) {
    if (end == frames.Size()) return TFrameEnd::Frame;
    if (end > frames.Size()) return TFrameEnd::None;
    const std::int64_t back = frames.Position();
    frames.Seek(end);
    const std::string next = frames.ReadAtMost(kFrameIdLength);
    frames.Seek(back);
    if (std::all_of(next.begin(), next.end(), [](char c) { return c == '\0'; })) return TFrameEnd::Padding;
    const bool isId = next.size() == kFrameIdLength && std::all_of(next.begin(), next.end(), IsFrameIdCharacter);
    return isId ? TFrameEnd::Frame : TFrameEnd::None;
}

// A version 4 frame size: sync-safe as the format says, but one widespread player writes plain sizes there,
// which differ once a frame (cover art) reaches 128 bytes. As common readers do, the plain reading is taken when
// the sync-safe one does not end where a frame may end and the plain one does. A frame id counts before padding:
// zero bytes are common inside pictures.
std::int64_t Version4FrameSize(TReaderStream& frames, std::uint32_t raw, std::int64_t bodyStart) {
    const std::int64_t syncSafe = DecodeSyncSafe(raw);
    if (syncSafe == raw) return syncSafe;
    const TFrameEnd syncSafeEnd = FrameEndAt(frames, bodyStart + syncSafe);
    if (syncSafeEnd == TFrameEnd::Frame) return syncSafe;
    const TFrameEnd plainEnd = FrameEndAt(frames, bodyStart + raw);
    if (plainEnd == TFrameEnd::Frame || (plainEnd == TFrameEnd::Padding && syncSafeEnd == TFrameEnd::None))
        return raw;
    return syncSafe;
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

// The frame's data from the stream's position (after the frame header), size bytes as stored: the prefix bytes
// dropped and, for a version 4 frame stored unsynchronised, undone and cut to the length its data length
// indicator gives.
std::string FrameBody(TReaderStream& frames, std::int64_t size, const TFrameFormat& format) {
    if (!format.Unsynchronised) {
        SkipBytes(frames, format.PrefixBytes);
        return frames.ReadAtMost(std::min(size - format.PrefixBytes, kMaxFrameText));
    }
    std::string body = ResyncId3Bytes(frames.ReadAtMost(std::min(size, kMaxFrameText)));
    if (body.size() < static_cast<std::size_t>(format.PrefixBytes)) return {};
    std::int64_t dataLength = std::int64_t(body.size()) - format.PrefixBytes;
    if (format.HasDataLength) {
        const std::size_t at = static_cast<std::size_t>(format.PrefixBytes) - 4;
        std::uint32_t raw = 0;
        for (std::size_t i = 0; i < 4; ++i)
            raw = raw << 8 | static_cast<unsigned char>(body[at + i]);
        dataLength = std::min<std::int64_t>(dataLength, DecodeSyncSafe(raw));
    }
    return body.substr(static_cast<std::size_t>(format.PrefixBytes), static_cast<std::size_t>(dataLength));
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
    const bool unsynchronised = (flags & kFlagUnsynchronised) != 0;
    everyFrameUnsynchronised_ = major == 4 && unsynchronised;

    // A tag that announces more than the file holds is read to the end of the file.
    const std::int64_t bodySize = std::min<std::int64_t>(tagSize, stream.Remaining());
    if (bodySize <= 0) return;
    const std::int64_t bodyStart = stream.Position();
    // The frames are walked where they lie rather than copied first: cover art, often most of a tag, is stepped
    // over unread. The stream is left after the whole tag, also when a frame turns out damaged.
    struct TAfterTag {
        TReaderStream& Stream;
        std::int64_t End;
        ~TAfterTag() { Stream.Seek(End); }
    } afterTag{stream, bodyStart + bodySize};
    TStreamPart stored(stream, bodyStart, std::min(bodySize, kMaxTagRead));
    // An older tag unsynchronised as a whole is read as it was before: its frame sizes count those bytes.
    std::optional<TResyncedStream> resynced;
    if (unsynchronised && major <= 3) resynced.emplace(stored);
    TReaderStream& frames = resynced ? static_cast<TReaderStream&>(*resynced) : stored;

    if (major >= 3 && (flags & kFlagExtendedHeader) != 0) {
        const std::uint32_t size = frames.ReadU32BE();
        const std::int64_t rest = major == 4 ? std::int64_t{DecodeSyncSafe(size)} - 4 : std::int64_t{size};
        SkipBytes(frames, std::max<std::int64_t>(rest, 0));
    }
    while (!frames.AtEnd() && ReadFrame(frames)) {
    }
}

bool TID3::ReadFrame(TReaderStream& frames) {
    const bool shortHeader = MajorVersion <= 2;
    char idBytes[kFrameIdLength];
    const std::size_t idLength = shortHeader ? 3 : kFrameIdLength;
    frames.ReadBuffer(idBytes, idLength);
    const std::string_view id(idBytes, idLength);
    if (id.front() == '\0') return false; // padding
    std::int64_t size = 0;
    TFrameFormat format;
    if (shortHeader) {
        size = frames.ReadU24BE();
    } else {
        const std::uint32_t raw = frames.ReadU32BE();
        frames.ReadByte(); // status flags
        format = ReadFormatFlags(MajorVersion, frames.ReadByte());
        size = MajorVersion == 4 ? Version4FrameSize(frames, raw, frames.Position()) : raw;
        format.Unsynchronised = format.Unsynchronised || everyFrameUnsynchronised_;
    }
    if (size < format.PrefixBytes) return false;
    const std::int64_t frameStart = frames.Position();
    const std::string_view fieldName = FindId3FieldName(id);
    // Version 2.4 has no year frame: its year is the start of the recording time ("2019-05-04T10:00").
    const bool yearFromTime = id == "TDRC" && WantsField("Year");
    const bool wanted = !fieldName.empty() && WantsField(fieldName);
    if (!fieldName.empty() && !format.Unreadable && (wanted || yearFromTime)) {
        // A frame that runs past the tag gives the text that is there.
        std::string text = FrameText(id, FrameBody(frames, size, format));
        if (id == "TCON") text = ResolveGenre(text);
        if (yearFromTime) AddValue("Year", MetaYearText(text));
        if (wanted) AddValue(fieldName, text);
    }
    frames.Seek(frameStart + size);
    return true;
}

} // namespace qorv::audio
