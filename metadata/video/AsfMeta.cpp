#include "metadata/video/AsfMeta.h"

#include "base/Numbers.h"
#include "metadata/toolkit/StreamText.h"
#include "metadata/video/MediaFacts.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

// Layout (all numbers little-endian). Every object: GUID (16), size (64-bit, these 24 bytes included), data.
// The header object: GUID, size, object count (32-bit), two reserved bytes, then its child objects; the data
// object and the index that follow it are never read.
//   file properties: file id (16), file size (8), creation time (8, 100 ns since 1601-01-01), data packet count
//     (8), play duration (8, 100 ns), send duration (8), preroll (8), flags (4), min and max packet size (4 + 4),
//     max bit rate (4)
//   extended content description: descriptor count (16-bit); per descriptor: name length (16-bit, bytes), name
//     (UTF-16LE), value type (16-bit), value length (16-bit), value
//   stream properties: stream type (GUID), error correction type (GUID), time offset (8), type-specific data
//     length (32-bit), error correction data length (32-bit), flags (16-bit), reserved (4), type-specific data
//     (video: encoded image width and height, 32-bit each, first), error correction data

namespace qorv::video {

namespace {

// Headers carry cover pictures in their descriptors, so a few megabytes are normal; more is not a header.
constexpr std::int64_t kMaxHeaderSize = 32 * 1024 * 1024;
constexpr std::uint64_t kObjectHeaderSize = 24;
constexpr std::int64_t kHeaderObjectFixedSize = 30; // GUID, size, object count, reserved

using TGuid = std::array<std::uint8_t, 16>;

// The standard binary layout of a GUID: the first three groups little-endian, the last two as written.
constexpr TGuid MakeGuid(std::uint32_t first, std::uint16_t second, std::uint16_t third, std::uint64_t rest) {
    TGuid guid{};
    for (int i = 0; i < 4; ++i)
        guid[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(first >> (8 * i));
    for (int i = 0; i < 2; ++i) {
        guid[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(second >> (8 * i));
        guid[static_cast<std::size_t>(6 + i)] = static_cast<std::uint8_t>(third >> (8 * i));
    }
    for (int i = 0; i < 8; ++i)
        guid[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(rest >> (8 * (7 - i)));
    return guid;
}

constexpr TGuid kHeaderObject = MakeGuid(0x75B22630, 0x668E, 0x11CF, 0xA6D900AA0062CE6C);
constexpr TGuid kFilePropertiesObject = MakeGuid(0x8CABDCA1, 0xA947, 0x11CF, 0x8EE400C00C205365);
constexpr TGuid kStreamPropertiesObject = MakeGuid(0xB7DC0791, 0xA9B7, 0x11CF, 0x8EE600C00C205365);
constexpr TGuid kExtendedContentObject = MakeGuid(0xD2D0A440, 0xE307, 0x11D2, 0x97F000A0C95EA850);
constexpr TGuid kAudioMedia = MakeGuid(0xF8699E40, 0x5B4D, 0x11CF, 0xA8FD00805F5C442B);
constexpr TGuid kVideoMedia = MakeGuid(0xBC19EFC0, 0x5B4D, 0x11CF, 0xA8FD00805F5C442B);

constexpr std::uint64_t kTicksPerSecond = 10'000'000; // times count 100-nanosecond ticks
constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;

TGuid ReadGuid(TReaderStream& stream) {
    TGuid guid{};
    stream.ReadBuffer(guid.data(), guid.size());
    return guid;
}

// The descriptor of older players that counts tracks from 0.
constexpr std::string_view kZeroBasedTrackName = "WM/Track";

// Descriptor value types.
enum : std::uint16_t { kUnicode = 0, kByteArray = 1, kBoolean = 2, kDword = 3, kQword = 4, kWord = 5 };

std::string Trimmed(std::string text) {
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    const auto first = std::find_if_not(text.begin(), text.end(), isBlank);
    const auto last = std::find_if_not(text.rbegin(), std::make_reverse_iterator(first), isBlank).base();
    return std::string(first, last);
}

std::string ReadDescriptorValue(TReaderStream& object, std::uint16_t type, std::uint16_t length) {
    switch (type) {
    case kUnicode:
        return Trimmed(ReadUtf16LeText(object, length));
    case kBoolean:
    case kDword:
        return std::to_string(object.ReadU32LE());
    case kQword:
        return std::to_string(object.ReadU64LE());
    case kWord:
        return std::to_string(object.ReadU16LE());
    default: // byte arrays (cover pictures) and unknown types give no text
        SkipBytes(object, length);
        return {};
    }
}

} // namespace

bool TAsfMeta::IsAsfHeader(TReaderStream& stream) {
    TGuid guid{};
    return stream.Read(guid.data(), guid.size()) == guid.size() && guid == kHeaderObject;
}

void TAsfMeta::LoadFromStream(TReaderStream& stream) {
    if (!IsAsfHeader(stream)) return;
    const std::uint64_t headerSize = stream.ReadU64LE();
    SkipBytes(stream, 6); // object count, reserved
    if (headerSize <= static_cast<std::uint64_t>(kHeaderObjectFixedSize)) return;
    if (headerSize - static_cast<std::uint64_t>(kHeaderObjectFixedSize) > static_cast<std::uint64_t>(kMaxHeaderSize))
        throw TMetaReadError("ASF header object too large");
    const auto header =
        stream.CopyToMemory(static_cast<std::int64_t>(headerSize) - kHeaderObjectFixedSize, kMaxHeaderSize);

    while (header->Remaining() >= static_cast<std::int64_t>(kObjectHeaderSize)) {
        const TGuid guid = ReadGuid(*header);
        const std::uint64_t size = header->ReadU64LE();
        if (size < kObjectHeaderSize) break;
        // Each object is read from a view of its own bytes, so a damaged count inside it cannot run on into the
        // next object. An object that claims more than the header holds gets what is there.
        const std::int64_t dataSize = static_cast<std::int64_t>(
            std::min<std::uint64_t>(size - kObjectHeaderSize, static_cast<std::uint64_t>(header->Remaining())));
        const auto object = TMemoryReaderStream::View(
            header->Bytes().substr(static_cast<std::size_t>(header->Position()), static_cast<std::size_t>(dataSize)));
        header->SeekRelative(dataSize);
        if (guid == kFilePropertiesObject)
            ReadFileProperties(*object);
        else if (guid == kExtendedContentObject)
            ReadExtendedContent(*object);
        else if (guid == kStreamPropertiesObject)
            ReadStreamProperties(*object);
    }
}

void TAsfMeta::ReadFileProperties(TReaderStream& object) {
    SkipBytes(object, 24); // file id, file size
    const std::uint64_t creationTime = object.ReadU64LE();
    SkipBytes(object, 8); // data packet count
    const std::uint64_t playDuration = object.ReadU64LE();
    SkipBytes(object, 8); // send duration
    const std::uint64_t prerollMs = object.ReadU64LE();
    SkipBytes(object, 16);

    // The play duration counts the preroll (milliseconds of buffering before the first sample) as well: what a
    // player shows is the difference.
    constexpr std::uint64_t kTicksPerMillisecond = kTicksPerSecond / 1000;
    const std::uint64_t prerollTicks =
        prerollMs > playDuration / kTicksPerMillisecond ? playDuration : prerollMs * kTicksPerMillisecond;
    AddValue("Duration", std::to_string(DivideHalfEven(playDuration - prerollTicks, kTicksPerSecond)));
    // Writers that know no date leave zero, or the start of Unix time (ffmpeg does): no date, not 1601 or 1970.
    if (creationTime == 0) return;
    const auto seconds = static_cast<std::int64_t>(DivideHalfEven(creationTime, kTicksPerSecond));
    if (seconds == kSecondsFrom1601To1970) return;
    AddValue("CreationDate", FormatEpochSeconds(seconds - kSecondsFrom1601To1970));
}

void TAsfMeta::ReadExtendedContent(TReaderStream& object) {
    const std::uint16_t count = object.ReadU16LE();
    std::string zeroBasedTrack;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::string name = Trimmed(ReadUtf16LeText(object, object.ReadU16LE()));
        const std::uint16_t type = object.ReadU16LE();
        const std::uint16_t length = object.ReadU16LE();
        std::string value = ReadDescriptorValue(object, type, length);
        if (name == kZeroBasedTrackName) {
            zeroBasedTrack = std::move(value);
            continue;
        }
        if (name.starts_with("WM/")) name.erase(0, 3);
        AddValue(name, value);
    }
    // "WM/Track" counts from 0 where "WM/TrackNumber" counts from 1, as every other track field does. Players
    // write both; the first is only the file's track when the second is missing.
    if (zeroBasedTrack.empty() || !GetValue("TrackNumber").empty()) return;
    const std::string_view number = std::string_view(zeroBasedTrack).substr(0, zeroBasedTrack.find('/'));
    if (const std::optional<std::int32_t> track = ParseInteger32(number, {.Signs = TSignRule::None});
        track && *track < std::numeric_limits<std::int32_t>::max())
        AddValue("Track", std::to_string(*track + 1));
}

void TAsfMeta::ReadStreamProperties(TReaderStream& object) {
    const TGuid streamType = ReadGuid(object);
    SkipBytes(object, 24); // error correction type, time offset
    const std::uint32_t typeDataLength = object.ReadU32LE();
    const std::uint32_t errorDataLength = object.ReadU32LE();
    SkipBytes(object, 6); // flags, reserved
    if (streamType == kVideoMedia) {
        const std::uint32_t width = object.ReadU32LE();
        const std::uint32_t height = object.ReadU32LE();
        SkipBytes(object, std::max<std::int64_t>(std::int64_t{typeDataLength} - 8, 0));
        AddValue("HasVideo", "1");
        AddUnsigned(*this, "ImageWidth", width);
        AddUnsigned(*this, "ImageHeight", height);
    } else {
        if (streamType == kAudioMedia) AddValue("HasAudio", "1");
        SkipBytes(object, typeDataLength);
    }
    SkipBytes(object, errorDataLength);
}

} // namespace qorv::video
