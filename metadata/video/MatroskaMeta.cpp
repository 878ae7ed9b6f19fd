#include "metadata/video/MatroskaMeta.h"

#include "base/ValueTexts.h"
#include "metadata/video/MediaFacts.h"

#include <bit>

// Layout: a file is a sequence of EBML elements: id, size, data. Id and size are variable-length integers whose
// first byte tells their length by the position of its first 1 bit from the top (1xxxxxxx: 1 byte, 01xxxxxx: 2
// bytes … 00000001: 8 bytes). The id keeps that marker bit, the size drops it; a size with all value bits set
// means "unknown". Data: unsigned integers big-endian in as many bytes as the size, floats of 4 or 8 bytes
// big-endian, texts UTF-8.
//   EBML header (DocType) | Segment: SeekHead, Info, Tracks: TrackEntry*: (TrackType, CodecID, Language, Video:
//   (PixelWidth …), Audio: (Channels …)), Tags: Tag*: (Targets, SimpleTag*: (TagName, TagString)), Cluster* …
//
// The containers are walked flat: their children follow as the next elements, and where a container ends is
// never tracked. So nothing nests in the walk, and only Info and SimpleTag are read as bounded units.

namespace qorv::video {

namespace {

constexpr std::int64_t kMaxIntegerSize = 8;
constexpr std::int64_t kMaxTextSize = 1024 * 1024;

// Element ids, with their length marker.
enum : std::uint64_t {
    kEbmlHeader = 0x1A45DFA3,
    kSegment = 0x18538067,
    kTracks = 0x1654AE6B,
    kTrackEntry = 0xAE,
    kVideo = 0xE0,
    kAudio = 0xE1,
    kTags = 0x1254C367,
    kTag = 0x7373,
    kInfo = 0x1549A966,
    kSimpleTag = 0x67C8,
    kCluster = 0x1F43B675,
    kDocType = 0x4282,
    kTrackType = 0x83,
    kCodecId = 0x86,
    kCodecName = 0x258688,
    kLanguage = 0x22B59C,
    kPixelWidth = 0xB0,
    kPixelHeight = 0xBA,
    kDisplayWidth = 0x54B0,
    kDisplayHeight = 0x54BA,
    kDisplayUnit = 0x54B2,
    kFrameRate = 0x2383E3,
    kDefaultDuration = 0x23E383,
    kChannels = 0x9F,
    kSamplingFrequency = 0xB5,
    kBitDepth = 0x6264,
    kDateUtc = 0x4461,
    kDuration = 0x4489,
    kMuxingApp = 0x4D80,
    kWritingApp = 0x5741,
    kTitle = 0x7BA9,
    kTimestampScale = 0x2AD7B1,
    kTagName = 0x45A3,
    kTagString = 0x4487,
};

constexpr std::uint64_t kDefaultTimestampScale = 1'000'000; // nanoseconds per tick of Duration
constexpr double kNanosecondsPerSecond = 1e9;
constexpr std::int64_t kUnixSecondsAt2001 = 978'307'200; // DateUTC counts from 2001-01-01 00:00:00 UTC

struct TElementHeader {
    std::uint64_t Id = 0;
    std::uint64_t Size = 0;
};

std::uint64_t ReadVarInt(TReaderStream& stream, bool keepMarker) {
    const std::uint8_t first = stream.ReadByte();
    if (first == 0) throw TMetaReadError("EBML variable-length integer too long");
    const int length = std::countl_zero(first) + 1;
    std::uint64_t value = keepMarker ? first : first & (0xFFu >> length);
    for (int i = 1; i < length; ++i)
        value = (value << 8) | stream.ReadByte();
    return value;
}

TElementHeader ReadElementHeader(TReaderStream& stream) {
    TElementHeader header;
    header.Id = ReadVarInt(stream, true);
    header.Size = ReadVarInt(stream, false);
    return header;
}

// The size of an element that is read as a unit, checked against the bytes that hold it (the file's rest or the
// enclosing unit's rest).
std::int64_t CheckedSize(std::uint64_t size, std::int64_t bytesLeft) {
    if (size > static_cast<std::uint64_t>(bytesLeft)) throw TMetaReadError("Matroska element runs past its end");
    return static_cast<std::int64_t>(size);
}

// Unknown and oversized sizes move the position to the end, which ends the walk.
void SkipElement(TReaderStream& stream, std::uint64_t size) {
    if (size >= static_cast<std::uint64_t>(stream.Remaining()))
        stream.Seek(stream.Size());
    else
        stream.SeekRelative(static_cast<std::int64_t>(size));
}

std::uint64_t ReadUnsigned(TReaderStream& stream, std::uint64_t size) {
    if (size > static_cast<std::uint64_t>(kMaxIntegerSize)) throw TMetaReadError("Matroska integer too long");
    std::uint64_t value = 0;
    for (std::uint64_t i = 0; i < size; ++i)
        value = (value << 8) | stream.ReadByte();
    return value;
}

std::int64_t ReadSigned(TReaderStream& stream, std::uint64_t size) {
    const std::uint64_t value = ReadUnsigned(stream, size);
    if (size == 0 || size == 8) return static_cast<std::int64_t>(value);
    const std::uint64_t signBit = std::uint64_t{1} << (8 * size - 1);
    return static_cast<std::int64_t>((value ^ signBit) - signBit);
}

double ReadFloat(TReaderStream& stream, std::uint64_t size) {
    if (size == 4) return static_cast<double>(std::bit_cast<float>(stream.ReadU32BE()));
    if (size == 8) return std::bit_cast<double>(stream.ReadU64BE());
    throw TMetaReadError("Invalid ElementSize: " + std::to_string(size));
}

std::string ReadText(TReaderStream& stream, std::uint64_t size) {
    return stream.ReadBytes(CheckedSize(size, stream.Remaining()), kMaxTextSize);
}

struct TNamedNumber {
    std::uint64_t Number;
    std::string_view Name;
};

constexpr TNamedNumber kTrackTypes[] = {{1, "Video"},     {2, "Audio"},    {3, "Complex"},  {16, "Logo"},
                                        {17, "Subtitle"}, {18, "Buttons"}, {32, "Control"}, {33, "Metadata"}};
constexpr TNamedNumber kDisplayUnits[] = {
    {0, "Pixels"}, {1, "Centimeters"}, {2, "Inches"}, {3, "Display aspect ratio"}, {4, "Unknown"}};

// The name of a coded value; a number the table does not know as its decimal text.
template <std::size_t N> std::string NameOf(const TNamedNumber (&table)[N], std::uint64_t number) {
    for (const TNamedNumber& entry : table)
        if (entry.Number == number) return std::string(entry.Name);
    return std::to_string(number);
}

// ARTIST -> Artist, DATE_RELEASED -> Date_released.
std::string SimpleTagKey(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

// The date with the milliseconds dropped, as the seconds of the text show it.
std::string DateUtcText(std::int64_t nanoseconds) {
    std::int64_t seconds = nanoseconds / 1'000'000'000;
    if (nanoseconds % 1'000'000'000 < 0) --seconds;
    return FormatEpochSeconds(seconds + kUnixSecondsAt2001);
}

} // namespace

void TMatroskaMeta::LoadFromStream(TReaderStream& stream) {
    while (!stream.AtEnd()) {
        const TElementHeader element = ReadElementHeader(stream);
        switch (element.Id) {
        case kEbmlHeader:
        case kSegment:
        case kTracks:
        case kTrackEntry:
        case kVideo:
        case kAudio:
        case kTags:
        case kTag:
            break; // entered: its children come next
        case kInfo:
            ReadInfo(stream, CheckedSize(element.Size, stream.Remaining()));
            break;
        case kSimpleTag:
            ReadSimpleTag(stream, CheckedSize(element.Size, stream.Remaining()));
            break;
        case kCluster:
            // The media data begins; everything after it (tags written at the end included) stays unread.
            stream.Seek(stream.Size());
            return;
        default:
            if (!ReadTrackField(stream, element.Id, element.Size)) SkipElement(stream, element.Size);
        }
    }
}

bool TMatroskaMeta::ReadTrackField(TReaderStream& stream, std::uint64_t id, std::uint64_t size) {
    switch (id) {
    case kDocType:
        AddValue("DocType", ReadText(stream, size));
        return true;
    case kTrackType:
        AddValue("TrackType", NameOf(kTrackTypes, ReadUnsigned(stream, size)));
        return true;
    case kCodecId:
        ReadCodecId(ReadText(stream, size));
        return true;
    case kCodecName:
        AddValue("CodecName", ReadText(stream, size));
        return true;
    case kLanguage:
        AddValue("Language", ReadText(stream, size));
        return true;
    case kPixelWidth:
        AddUnsigned(*this, "ImageWidth", ReadUnsigned(stream, size));
        return true;
    case kPixelHeight:
        AddUnsigned(*this, "ImageHeight", ReadUnsigned(stream, size));
        return true;
    case kDisplayWidth:
        AddUnsigned(*this, "DisplayWidth", ReadUnsigned(stream, size));
        return true;
    case kDisplayHeight:
        AddUnsigned(*this, "DisplayHeight", ReadUnsigned(stream, size));
        return true;
    case kDisplayUnit:
        AddValue("DisplayUnit", NameOf(kDisplayUnits, ReadUnsigned(stream, size)));
        return true;
    case kFrameRate:
        AddValue("FrameRate", FormatGeneral(ReadFloat(stream, size)));
        return true;
    case kDefaultDuration:
        if (const std::uint64_t frameNanoseconds = ReadUnsigned(stream, size); frameNanoseconds != 0)
            AddValue("FrameRate", FormatDecimals(kNanosecondsPerSecond / static_cast<double>(frameNanoseconds), 3));
        return true;
    case kChannels:
        AddUnsigned(*this, "AudioChannels", ReadUnsigned(stream, size));
        return true;
    case kSamplingFrequency:
        AddValue("AudioSampleRate", FormatGeneral(ReadFloat(stream, size)));
        return true;
    case kBitDepth:
        AddUnsigned(*this, "AudioBitDepth", ReadUnsigned(stream, size));
        return true;
    default:
        return false;
    }
}

void TMatroskaMeta::ReadInfo(TReaderStream& stream, std::int64_t size) {
    const std::int64_t end = stream.Position() + size;
    double duration = 0.0;
    std::uint64_t timestampScale = kDefaultTimestampScale;
    while (stream.Position() < end) {
        const TElementHeader child = ReadElementHeader(stream);
        const std::int64_t childSize = CheckedSize(child.Size, end - stream.Position());
        const auto unsignedSize = static_cast<std::uint64_t>(childSize);
        switch (child.Id) {
        case kDateUtc:
            AddValue("DateUTC", DateUtcText(ReadSigned(stream, unsignedSize)));
            break;
        case kDuration:
            duration = ReadFloat(stream, unsignedSize);
            break;
        case kMuxingApp:
            AddValue("MuxingApp", ReadText(stream, unsignedSize));
            break;
        case kWritingApp:
            AddValue("WritingApp", ReadText(stream, unsignedSize));
            break;
        case kTitle:
            AddValue("Title", ReadText(stream, unsignedSize));
            break;
        case kTimestampScale:
            timestampScale = ReadUnsigned(stream, unsignedSize);
            break;
        default:
            stream.SeekRelative(childSize);
        }
    }
    // A NaN duration fails this test; RoundedCount refuses what no 32-bit count holds.
    if (duration > 0.0) {
        const double seconds = duration * static_cast<double>(timestampScale) / kNanosecondsPerSecond;
        if (const auto rounded = RoundedCount(seconds)) AddInteger("Duration", *rounded);
    }
}

void TMatroskaMeta::ReadSimpleTag(TReaderStream& stream, std::int64_t size) {
    const std::int64_t end = stream.Position() + size;
    std::string name;
    std::string value;
    while (stream.Position() < end) {
        const TElementHeader child = ReadElementHeader(stream);
        const std::int64_t childSize = CheckedSize(child.Size, end - stream.Position());
        if (child.Id == kTagName)
            name = ReadText(stream, static_cast<std::uint64_t>(childSize));
        else if (child.Id == kTagString)
            value = ReadText(stream, static_cast<std::uint64_t>(childSize));
        else
            stream.SeekRelative(childSize); // nested simple tags, language, binary values
    }
    if (name.empty()) return;
    // The release or recording date is where a file's year lives ("2019", "2019-05-04").
    if (name == "DATE_RELEASED" || name == "DATE_RECORDED") AddValue("Year", MetaYearText(value));
    AddValue(SimpleTagKey(std::move(name)), value);
}

void TMatroskaMeta::ReadCodecId(std::string_view codecId) {
    if (codecId.size() < 2) return;
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    const char kind = upper(codecId[0]);
    if (codecId[1] != '_' || (kind != 'V' && kind != 'A')) return;
    const std::string prefix = kind == 'V' ? "Video" : "Audio";
    const std::string_view rest = codecId.substr(2);
    const std::size_t slash = rest.find('/');
    AddValue(prefix + "CodecID", codecId);
    AddValue(prefix + "CodecMajor", rest.substr(0, slash));
    if (slash != std::string_view::npos) AddValue(prefix + "CodecSurfix", rest.substr(slash + 1));
}

} // namespace qorv::video
