#include "metadata/riff/RiffMeta.h"

#include "base/TextEdits.h"
#include "metadata/blocks/Exif.h"
#include "metadata/blocks/Xmp.h"
#include "metadata/toolkit/ChunkWalk.h"
#include "metadata/toolkit/StreamText.h"
#include "metadata/video/MediaFacts.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

// Layout (all numbers little-endian): "RIFF", size (4), form type (4: "AVI ", "WAVE", "WEBP"), then chunks: id (4),
// size (4), size bytes of data and a pad byte after data of odd size. A "LIST" chunk's data is a list type (4)
// followed by chunks.
//   avih: 32 bytes (frame period, rates, flags, frame counts, streams, buffer size), width (4), height (4), …
//   strh: type (4), handler (4), flags (4), priority (2), language (2), initial frames (4), scale (4),
//         rate (4), start (4), length in frames (4), 20 bytes more (buffer size, quality, sample size, frame)
//   strf of an audio stream, and fmt : format tag (2), channels (2), sample rate (4), bytes per second (4),
//         block align (2), bits per sample (2, fmt  only), …
//   fact: sample count (4)
//   VP8X: flags (4), canvas width - 1 (3), canvas height - 1 (3)
//   VP8 : frame tag (3), start code 9D 01 2A, width (2, low 14 bits), height (2, low 14 bits)
//   VP8L: signature 2F, then 32 bits: width - 1 (14), height - 1 (14), …
//   EXIF: a TIFF block ("II" or "MM" …), in some files after "Exif" 00 00

namespace qorv::riff {

namespace {

// Lists nest a few levels in real files (hdrl > strl > strh); deeper ones are skipped.
constexpr int kMaxListDepth = 8;
// A header list larger than this is walked in the file instead of being copied into memory.
constexpr std::int64_t kMaxListCopy = 16 * 1024 * 1024;
// An INFO text longer than this is not a title or a name: it is skipped.
constexpr std::uint32_t kMaxInfoText = 64 * 1024;
// XMP and EXIF blocks are copied for their child readers up to this size; larger ones are skipped.
constexpr std::uint32_t kMaxBlock = 16 * 1024 * 1024;

constexpr std::int64_t kChunkHeaderSize = 8;
constexpr std::uint32_t kAviHeaderSize = 40;
constexpr std::uint32_t kVideoStreamHeaderSize = 56;
constexpr std::uint32_t kAudioStreamFormatSize = 12;
constexpr std::uint32_t kWaveFormatSize = 16;
constexpr std::uint32_t kVp8HeaderSize = 10;
constexpr std::uint32_t kVp8LHeaderSize = 5;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint8_t kVp8LSignature = 0x2F;
constexpr std::uint16_t kVp8DimensionMask = 0x3FFF;

constexpr std::string_view kExifHeader{"Exif\0\0", 6};

constexpr std::int32_t kXmpPriority = 2;
constexpr std::int32_t kExifPriority = 4;

constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kInfoFieldNames = {{
    {"IGNR", "Genre"},
    {"IART", "Artist"},
    {"ICOP", "Copyright"},
    {"etim", "TimeCreated"},
    {"ICRD", "DateCreated"},
    {"INAM", "Title"},
    {"IPRD", "Product"},
    {"ISBJ", "Subject"},
    {"ecor", "Make"},
    {"ISFT", "Software"},
    {"ISRC", "Source"},
    {"TITL", "Title"},
    {"emdl", "Model"},
}};

std::string_view InfoFieldName(std::string_view id) {
    for (const auto& [chunk, name] : kInfoFieldNames)
        if (chunk == id) return name;
    return {};
}

// Every writer gives the chunks it writes a size: a run of empty chunks is filler or damage, as an id of other
// than printable characters is.
bool CouldBeChunkRiff(std::string_view id, std::uint32_t size) {
    return size != 0 && CouldBeChunkType(id);
}

bool IsXmpChunk(std::string_view id) {
    return id == "_PMX" || id == "XMP " || id == "XMP_" || id == "aXML" || id == "iXML";
}

std::string ReadFourCc(TReaderStream& stream) {
    return ReadAnsiText(stream, 4);
}

std::uint32_t ReadU24LE(TReaderStream& stream) {
    const std::uint32_t low = stream.ReadU16LE();
    return low | std::uint32_t{stream.ReadByte()} << 16;
}

} // namespace

std::string_view AudioFormatName(std::uint16_t formatTag) {
    switch (formatTag) {
    case 1:
        return "PCM";
    case 3:
        return "IEEE float";
    case 6:
        return "ALAW";
    case 7:
        return "MULAW";
    case 80:
    case 85:
        return "MP3";
    case 352:
    case 8192:
    case 13094:
    case 28781:
        return "AC-3";
    case 353:
    case 354:
    case 355:
        return "WMA";
    case 8193:
        return "DTS";
    case 65534:
        return "Extensible";
    default:
        return {};
    }
}

void TRiffMeta::LoadFromStream(TReaderStream& stream) {
    if (!ReadHeader(stream)) return;
    // Zeros a recorder or a copy left after the file are empty "chunks" of 8 bytes each, walked as far as filler
    // goes.
    TChunkWalk walk(stream);
    while (stream.Position() + kChunkHeaderSize <= stream.Size() && walk.GoesOn())
        walk.Passed(ReadChunk(stream, 0));
}

bool TRiffMeta::ReadHeader(TReaderStream& stream) {
    if (stream.Remaining() < 12 || ReadFourCc(stream) != "RIFF") return false;
    SkipBytes(stream, 4);
    const std::string type = ReadFourCc(stream);
    const std::string_view form = TrimBlanksAndControls(type);
    return form == "AVI" || form == "WAVE" || form == "WEBP";
}

bool TRiffMeta::ReadChunk(TReaderStream& stream, int depth) {
    const std::string id = ReadFourCc(stream);
    const std::uint32_t size = stream.ReadU32LE();
    const std::int64_t dataStart = stream.Position();
    if (const std::string_view field = InfoFieldName(id); !field.empty()) {
        if (size <= kMaxInfoText) AddValue(field, TrimBlanksAndControls(ReadAnsiText(stream, size)));
    } else if (id == "LIST") {
        ReadList(stream, size, depth);
    } else if (id == "avih") {
        ReadAviHeader(stream, size);
    } else if (id == "strh") {
        ReadStreamHeader(stream, size);
    } else if (id == "strf") {
        ReadStreamFormat(stream, size);
    } else if (id == "fmt ") {
        ReadWaveFormat(stream, size);
    } else if (id == "fact") {
        if (size >= 4) FactSampleLength = stream.ReadU32LE();
    } else if (IsXmpChunk(id)) {
        ReadBlock<blocks::TXmp>(stream, size, kXmpPriority);
    } else if (id == "EXIF") {
        ReadBlock<blocks::TExif>(stream, size, kExifPriority);
    } else if (id == "VP8X") {
        ReadVp8X(stream, size);
    } else if (id == "VP8 ") {
        ReadVp8(stream, size);
    } else if (id == "VP8L") {
        ReadVp8L(stream, size);
    } else if (id == "data") {
        ReadWaveData(size);
    }
    // Every handler stays inside the chunk; the end is set here once, so none has to skip its rest. A size
    // beyond the end of the stream moves the position there and the loop around ends.
    stream.Seek(dataStart + size + (size & 1));
    return CouldBeChunkRiff(id, size);
}

void TRiffMeta::ReadList(TReaderStream& stream, std::uint32_t size, int depth) {
    if (size < 4) return;
    const std::string type = ReadFourCc(stream);
    // The frames of a video are never read; too deep a nesting is damage.
    if (size == 4 || type == "movi" || depth >= kMaxListDepth) return;
    const std::int64_t listSize = size - 4;
    // A top-level list is read from memory, copied once (as far as the stream holds it); the lists inside it
    // are walked in that copy, so nothing is copied again at each level.
    if (depth == 0 && listSize <= kMaxListCopy) {
        TMemoryReaderStream list(stream.ReadAtMost(listSize, kMaxListCopy));
        ReadChunks(list, list.Size(), depth + 1);
        return;
    }
    ReadChunks(stream, std::min(stream.Position() + listSize, stream.Size()), depth + 1);
}

void TRiffMeta::ReadChunks(TReaderStream& stream, std::int64_t end, int depth) {
    // A list larger than the copy is walked in the file, where it may be all zeros as well.
    TChunkWalk walk(stream);
    while (stream.Position() < end && walk.GoesOn()) {
        if (stream.Position() + kChunkHeaderSize > end)
            throw TMetaReadError("Chunk header cut short at offset " + std::to_string(stream.Position()));
        walk.Passed(ReadChunk(stream, depth));
    }
}

void TRiffMeta::ReadAviHeader(TReaderStream& stream, std::uint32_t size) {
    if (size < kAviHeaderSize) return;
    SkipBytes(stream, 32);
    const std::uint32_t width = stream.ReadU32LE();
    const std::uint32_t height = stream.ReadU32LE();
    video::AddUnsigned(*this, "ImageWidth", width);
    video::AddUnsigned(*this, "ImageHeight", height);
}

void TRiffMeta::ReadStreamHeader(TReaderStream& stream, std::uint32_t size) {
    if (size < 4) return;
    StreamType = ReadFourCc(stream);
    if (StreamType != "vids" || size < kVideoStreamHeaderSize) return;
    const std::string handler = ReadFourCc(stream);
    SkipBytes(stream, 12); // flags, priority, language, initial frames
    const std::uint32_t scale = stream.ReadU32LE();
    const std::uint32_t rate = stream.ReadU32LE();
    SkipBytes(stream, 4); // start
    const std::uint32_t length = stream.ReadU32LE();
    AddValue("Codec", handler);
    if (scale == 0) return;
    const std::uint64_t frameRate = video::DivideHalfEven(rate, scale);
    if (frameRate == 0) return;
    video::AddUnsigned(*this, "FrameRate", frameRate);
    video::AddUnsigned(*this, "Duration", video::DivideHalfEven(length, frameRate));
}

void TRiffMeta::ReadStreamFormat(TReaderStream& stream, std::uint32_t size) {
    // The format of a video stream is a bitmap header, which holds nothing stored here.
    if (StreamType != "auds" || size < kAudioStreamFormatSize) return;
    FormatTag = stream.ReadU16LE();
    const std::uint16_t channels = stream.ReadU16LE();
    const std::uint32_t rate = stream.ReadU32LE();
    AddAudioFormat();
    AddInteger("AudioChannels", channels);
    video::AddUnsigned(*this, "AudioSampleRate", rate);
}

void TRiffMeta::ReadWaveFormat(TReaderStream& stream, std::uint32_t size) {
    if (size < kWaveFormatSize) return;
    FormatSeen = true;
    FormatTag = stream.ReadU16LE();
    const std::uint16_t channels = stream.ReadU16LE();
    SampleRate = stream.ReadU32LE();
    SkipBytes(stream, 4); // average bytes per second
    BlockAlign = stream.ReadU16LE();
    const std::uint16_t bitsPerSample = stream.ReadU16LE();
    AddAudioFormat();
    AddInteger("AudioChannels", channels);
    video::AddUnsigned(*this, "AudioSampleRate", SampleRate);
    AddInteger("BitsPerSample", bitsPerSample);
}

void TRiffMeta::ReadWaveData(std::uint32_t size) {
    if (!FormatSeen || SampleRate == 0) return;
    if (FormatTag == kFormatPcm) {
        if (BlockAlign != 0)
            video::AddUnsigned(*this, "Duration", video::DivideHalfEven(size / BlockAlign, SampleRate));
    } else if (FactSampleLength != 0) {
        video::AddUnsigned(*this, "Duration", video::DivideHalfEven(FactSampleLength, SampleRate));
    }
}

void TRiffMeta::ReadVp8X(TReaderStream& stream, std::uint32_t size) {
    if (size < kVp8HeaderSize) return;
    SkipBytes(stream, 4); // flags and reserved bytes
    const std::uint32_t widthLess1 = ReadU24LE(stream);
    const std::uint32_t heightLess1 = ReadU24LE(stream);
    video::AddUnsigned(*this, "ImageWidth", widthLess1 + 1);
    video::AddUnsigned(*this, "ImageHeight", heightLess1 + 1);
}

void TRiffMeta::ReadVp8(TReaderStream& stream, std::uint32_t size) {
    if (size < kVp8HeaderSize) return;
    SkipBytes(stream, 3); // frame tag
    std::array<std::uint8_t, 3> startCode{};
    stream.ReadBuffer(startCode.data(), startCode.size());
    if (startCode != std::array<std::uint8_t, 3>{0x9D, 0x01, 0x2A}) return;
    AddInteger("ImageWidth", stream.ReadU16LE() & kVp8DimensionMask);
    AddInteger("ImageHeight", stream.ReadU16LE() & kVp8DimensionMask);
}

void TRiffMeta::ReadVp8L(TReaderStream& stream, std::uint32_t size) {
    if (size < kVp8LHeaderSize || stream.ReadByte() != kVp8LSignature) return;
    const std::uint32_t bits = stream.ReadU32LE();
    AddInteger("ImageWidth", static_cast<std::int32_t>((bits & kVp8DimensionMask) + 1));
    AddInteger("ImageHeight", static_cast<std::int32_t>((bits >> 14 & kVp8DimensionMask) + 1));
}

template <class TChild> void TRiffMeta::ReadBlock(TReaderStream& stream, std::uint32_t size, std::int32_t priority) {
    if (size > kMaxBlock) return;
    TMemoryReaderStream block(stream.ReadAtMost(size, kMaxBlock));
    // The EXIF chunk holds the TIFF block alone, but some converters copy a JPEG's APP1 body into it whole, with
    // its "Exif" and two zero bytes before the byte-order mark: the block starts after them.
    if constexpr (std::is_same_v<TChild, blocks::TExif>)
        if (block.Bytes().starts_with(kExifHeader)) block.Seek(kExifHeader.size());
    Children.GetOrAddReader<TChild>(priority).LoadFromStream(block);
}

void TRiffMeta::AddAudioFormat() {
    AddValue("AudioFormat", AudioFormatName(FormatTag));
}

} // namespace qorv::riff
