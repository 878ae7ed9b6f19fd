#include "metadata/image/PngMeta.h"

#include "base/ValueTexts.h"
#include "metadata/blocks/Exif.h"
#include "metadata/blocks/Xmp.h"
#include "metadata/toolkit/ChunkWalk.h"
#include "metadata/toolkit/StreamText.h"
#include "metadata/video/MediaFacts.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>

// Layout (numbers big-endian): the signature 89 "PNG" 0D 0A 1A 0A, then chunks of
//   data length (32 bits), type (4 characters), data, CRC (4 bytes, not checked).
// IHDR: width (32), height (32), bit depth, colour type, compression, filter, interlace (8 bits each).
// iTXt: keyword, 0, compression flag, compression method, language tag, 0, translated keyword, 0, text.
// eXIf: a TIFF header and directories. acTL: frame count (32), plays (32).
// fcTL: sequence number, width, height, x offset, y offset (32 each), delay numerator and denominator (16 each),
//       dispose and blend operations (8 each).

namespace qorv::image {

namespace {

constexpr std::array<unsigned char, 4> kSignatureStart = {0x89, 'P', 'N', 'G'};
constexpr std::int64_t kSignatureSize = 8;
constexpr std::int64_t kCrcSize = 4;
constexpr std::int64_t kChunkHeaderAndCrcSize = 12;
constexpr std::string_view kXmpKeyword = "XML:com.adobe.xmp";
constexpr std::uint32_t kXmpKeywordSize = 17;
constexpr std::int64_t kXmpTextHeaderRest = 5; // separator, compression flag and method, two empty texts
constexpr std::uint32_t kXmpTextOffset = kXmpKeywordSize + kXmpTextHeaderRest;
constexpr std::uint32_t kMinXmpChunkLength = 27;
constexpr std::int64_t kFrameControlSkip = 20;
constexpr std::int64_t kFrameControlTail = 2;
constexpr std::uint64_t kDefaultDelayDenominator = 100;
constexpr std::uint64_t kMinCountedDelayMs = 2;
constexpr double kMillisecondsPerSecond = 1000;

constexpr std::int32_t kPngPriorityXmp = 2;
constexpr std::int32_t kPngPriorityExif = 4;

std::string CodeText(std::uint8_t value, std::initializer_list<std::pair<std::uint8_t, std::string_view>> names) {
    for (const auto& [code, name] : names)
        if (code == value) return std::string(name);
    return std::to_string(value);
}

} // namespace

bool TPngMeta::IsPng(TReaderStream& stream) {
    if (stream.Remaining() < kSignatureSize) return false;
    std::array<unsigned char, kSignatureSize> signature{};
    stream.ReadBuffer(signature.data(), signature.size());
    return std::equal(kSignatureStart.begin(), kSignatureStart.end(), signature.begin());
}

void TPngMeta::LoadFromStream(TReaderStream& stream) {
    DurationMs = 0;
    if (!IsPng(stream)) return;
    // Zeros after a file cut short before IEND are empty "chunks" of 12 bytes each, walked as far as filler goes.
    TChunkWalk walk(stream);
    while (ReadChunk(stream, walk)) {
    }
    if (DurationMs > 0) AddValue("Duration", FormatGeneral(DurationMs / kMillisecondsPerSecond));
}

bool TPngMeta::ReadChunk(TReaderStream& stream, TChunkWalk& walk) {
    const std::uint32_t length = stream.ReadU32BE();
    const std::string type = stream.ReadBytes(4);
    if (type == "IHDR") {
        ReadHeader(stream);
        SkipBytes(stream, kCrcSize);
    } else if (type == "iTXt") {
        ReadTextChunk(stream, length);
    } else if (type == "eXIf") {
        const auto block = stream.CopyToMemory(length);
        Children.GetOrAddReader<blocks::TExif>(kPngPriorityExif).LoadFromStream(*block);
        SkipBytes(stream, kCrcSize);
    } else if (type == "acTL") {
        ReadAnimationControl(stream);
        SkipBytes(stream, kCrcSize);
    } else if (type == "fcTL") {
        ReadFrameControl(stream);
        SkipBytes(stream, kCrcSize);
    } else if (type != "IEND") {
        SkipBytes(stream, std::int64_t{length} + kCrcSize);
    }
    walk.Passed(CouldBeChunkType(type));
    return type != "IEND" && stream.Position() <= stream.Size() - kChunkHeaderAndCrcSize && walk.GoesOn();
}

void TPngMeta::ReadHeader(TReaderStream& stream) {
    const std::uint32_t width = stream.ReadU32BE();
    const std::uint32_t height = stream.ReadU32BE();
    const std::uint8_t bitDepth = stream.ReadByte();
    const std::uint8_t colorType = stream.ReadByte();
    const std::uint8_t compression = stream.ReadByte();
    const std::uint8_t filter = stream.ReadByte();
    const std::uint8_t interlace = stream.ReadByte();
    Values.AddValue("ImageWidth", std::to_string(width));
    Values.AddValue("ImageHeight", std::to_string(height));
    Values.AddValue("BitDepth", std::to_string(bitDepth));
    Values.AddValue(
        "ColorType",
        CodeText(colorType,
                 {{0, "Grayscale"}, {2, "RGB"}, {3, "Palette"}, {4, "Grayscale with Alpha"}, {6, "RGB with Alpha"}}));
    Values.AddValue("Compression", CodeText(compression, {{0, "Deflate/Inflate"}}));
    Values.AddValue("Filter", CodeText(filter, {{0, "Adaptive"}}));
    Values.AddValue("Interlace", CodeText(interlace, {{0, "Noninterlaced"}, {1, "Adam7 Interlace"}}));
}

void TPngMeta::ReadTextChunk(TReaderStream& stream, std::uint32_t length) {
    if (length < kMinXmpChunkLength) {
        SkipBytes(stream, std::int64_t{length} + kCrcSize);
        return;
    }
    if (stream.ReadBytes(kXmpKeywordSize) != kXmpKeyword) {
        SkipBytes(stream, std::int64_t{length} - kXmpKeywordSize + kCrcSize);
        return;
    }
    SkipBytes(stream, kXmpTextHeaderRest);
    const auto block = stream.CopyToMemory(length - kXmpTextOffset);
    Children.GetOrAddReader<blocks::TXmp>(kPngPriorityXmp).LoadFromStream(*block);
    SkipBytes(stream, kCrcSize);
}

void TPngMeta::ReadAnimationControl(TReaderStream& stream) {
    const std::uint32_t frames = stream.ReadU32BE();
    const std::uint32_t plays = stream.ReadU32BE();
    Values.AddValue("FrameCount", std::to_string(frames));
    Values.AddValue("Plays", plays == 0 ? std::string("infinite") : std::to_string(plays));
}

void TPngMeta::ReadFrameControl(TReaderStream& stream) {
    SkipBytes(stream, kFrameControlSkip);
    const std::uint16_t numerator = stream.ReadU16BE();
    const std::uint16_t denominator = stream.ReadU16BE();
    SkipBytes(stream, kFrameControlTail);
    if (numerator == 0) return;
    const std::uint64_t delayMs = video::DivideHalfEven(
        std::uint64_t{numerator} * 1000, denominator == 0 ? kDefaultDelayDenominator : std::uint64_t{denominator});
    if (delayMs < kMinCountedDelayMs) return;
    // Thousands of long frames could pass the field's range: the sum stops at its largest value.
    const std::uint64_t sum = std::uint64_t{DurationMs} + delayMs;
    DurationMs = static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace qorv::image
