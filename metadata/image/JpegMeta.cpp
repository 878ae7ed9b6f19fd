#include "metadata/image/JpegMeta.h"

#include "metadata/blocks/Exif.h"
#include "metadata/blocks/Iptc.h"
#include "metadata/blocks/Jfif.h"
#include "metadata/blocks/Jps.h"
#include "metadata/blocks/Xmp.h"
#include "metadata/toolkit/StreamText.h"

#include <cstring>
#include <string_view>

// Layout (all numbers big-endian):
//   FF D8                                    start of image
//   FF code, length (16 bits, counting itself), length - 2 data bytes     one segment, repeated
//   FF DA ...                                start of scan: entropy-coded data follows, the walk ends
// An application segment (FF E0 - FF EF) starts with a zero-terminated identifier. A frame header (SOFn):
//   precision (8 bits), lines (16 bits), samples per line (16 bits), components (8 bits), component specs.
// Photoshop image resources (after "Photoshop 3.0"): "8BIM", resource id (16 bits), a Pascal name padded to an
// even length, data size (32 bits), data padded to an even length; IPTC is resource 0x0404.
// Trailer: the last 12 bytes are "AXS!", a 32-bit offset N and 4 more bytes; the trailer block runs from N + 12
// to 12 bytes before the end and starts with "IPTC" and 8 more bytes before the datasets.

namespace qorv::image {

namespace {

constexpr unsigned char kMarkerPrefix = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr std::int64_t kSegmentLengthSize = 2;
constexpr std::int64_t kFrameHeaderSize = 8; // length field and the four fields read
constexpr std::string_view kExifIdentifier = "Exif";
constexpr std::string_view kPhotoshopIdentifier = "Photoshop 3.0";
constexpr std::string_view kJpegResourceSignature = "8BIM";
constexpr std::uint16_t kIptcResourceId = 0x0404;
constexpr int kMaxResources = 1000;
constexpr unsigned char kIptcDatasetMarker = 0x1C;
constexpr std::int64_t kTrailerTailSize = 12;
constexpr std::string_view kTrailerSignature = "AXS!";
constexpr std::string_view kTrailerIptcSignature = "IPTC";
constexpr std::int64_t kTrailerIptcHeaderRest = 8;

// Child priorities: the order in which the children are asked for a value.
constexpr std::int32_t kPriorityJfif = 1;
constexpr std::int32_t kJpegPriorityXmp = 2;
constexpr std::int32_t kJpegPriorityXmpExtended = 3;
constexpr std::int32_t kJpegPriorityExif = 4;
constexpr std::int32_t kPriorityIptc = 5;
constexpr std::int32_t kPriorityJps = 6;

std::string_view EncodingProcessName(unsigned char code) {
    switch (code) {
    case 0xC0:
        return "Baseline DCT, Huffman coding";
    case 0xC1:
        return "Extended sequential DCT, Huffman coding";
    case 0xC2:
        return "Progressive DCT, Huffman coding";
    case 0xC3:
        return "Lossless, Huffman coding";
    case 0xC5:
        return "Sequential DCT, differential Huffman coding";
    case 0xC6:
        return "Progressive DCT, differential Huffman coding";
    case 0xC7:
        return "Lossless, Differential Huffman coding";
    case 0xC9:
        return "Extended sequential DCT, arithmetic coding";
    case 0xCA:
        return "Progressive DCT, arithmetic coding";
    case 0xCB:
        return "Lossless, arithmetic coding";
    case 0xCD:
        return "Sequential DCT, differential arithmetic coding";
    case 0xCE:
        return "Progressive DCT, differential arithmetic coding";
    case 0xCF:
        return "Lossless, differential arithmetic coding";
    default:
        return {};
    }
}

// A short read at the end of the stream keeps the bytes of the previous marker, as the walk expects.
void ReadMarker(TReaderStream& stream, unsigned char (&marker)[2]) {
    unsigned char bytes[2] = {};
    const std::size_t got = stream.Read(bytes, sizeof bytes);
    std::memcpy(marker, bytes, got);
}

} // namespace

bool TJpegMeta::IsJpeg(TReaderStream& stream) {
    unsigned char bytes[2] = {};
    return stream.Read(bytes, sizeof bytes) == sizeof bytes && bytes[0] == kMarkerPrefix && bytes[1] == kStartOfImage;
}

TJpegMarkerKind TJpegMeta::MarkerKind(const unsigned char (&marker)[2]) {
    if (marker[0] != kMarkerPrefix) throw TMetaReadError("Invalid marker");
    const unsigned char code = marker[1];
    if (code == 0xC4 || code == 0xC8 || code == 0xCC || code == 0xDB || code == 0xDD || code == 0xFE)
        return TJpegMarkerKind::Tables;
    if (code >= 0xC0 && code <= 0xCF) return TJpegMarkerKind::FrameHeader;
    if (code >= 0xE0 && code <= 0xEF) return TJpegMarkerKind::Application;
    return TJpegMarkerKind::End;
}

std::string TJpegMeta::ReadIdentifier(TReaderStream& block) {
    if (block.Remaining() <= 0) throw TMetaReadError("Empty application block");
    const std::string bytes = block.ReadAtMost(block.Remaining());
    const std::size_t zero = bytes.find('\0');
    if (zero == std::string::npos) return bytes.substr(0, bytes.size() - 1);
    block.Seek(block.Position() - static_cast<std::int64_t>(bytes.size() - zero - 1));
    return bytes.substr(0, zero);
}

void TJpegMeta::LoadFromStream(TReaderStream& stream) {
    if (!IsJpeg(stream)) return;
    WalkMarkers(stream);
    if (Children.Count() == 0) ReadTrailer(stream);
}

void TJpegMeta::WalkMarkers(TReaderStream& stream) {
    unsigned char marker[2] = {};
    ReadMarker(stream, marker);
    for (TJpegMarkerKind kind = MarkerKind(marker); kind != TJpegMarkerKind::End; kind = MarkerKind(marker)) {
        const std::int64_t length = stream.ReadU16BE();
        // A length below its own two bytes would move the walk backwards.
        if (length < kSegmentLengthSize) throw TMetaReadError("Invalid segment length");
        if (kind == TJpegMarkerKind::Application) {
            ReadApplicationBlock(stream, length - kSegmentLengthSize);
        } else if (kind == TJpegMarkerKind::FrameHeader && length >= kFrameHeaderSize) {
            ReadFrameHeader(stream, marker[1]);
            SkipBytes(stream, length - kFrameHeaderSize);
        } else {
            SkipBytes(stream, length - kSegmentLengthSize);
        }
        ReadMarker(stream, marker);
    }
    if (auto* extended = Children.FindReader<blocks::TXmpExtended>()) extended->Assemble();
}

void TJpegMeta::ReadApplicationBlock(TReaderStream& stream, std::int64_t length) {
    const std::int64_t blockFilePosition = stream.Position();
    const auto block = stream.CopyToMemory(length);
    const std::string identifier = ReadIdentifier(*block);
    if (identifier == blocks::kJfifIdentifier) {
        // The JFIF block names no date: a read for the media date leaves it empty. The child is there all the
        // same, since a file with children has its trailer left alone.
        auto& jfif = Children.GetOrAddReader<blocks::TJFIF>(kPriorityJfif);
        if (Need == TMetaNeed::Everything) jfif.LoadFromStream(*block);
    } else if (identifier == blocks::kXmpIdentifier) {
        Children.GetOrAddReader<blocks::TXmp>(kJpegPriorityXmp).LoadFromStream(*block);
    } else if (identifier == blocks::kXmpExtendedIdentifier) {
        Children.GetOrAddReader<blocks::TXmpExtended>(kJpegPriorityXmpExtended).LoadFromStream(*block);
    } else if (identifier == kExifIdentifier) {
        ReadExifBlock(*block, blockFilePosition);
    } else if (identifier == kPhotoshopIdentifier) {
        ReadPhotoshopBlock(*block);
    } else if (identifier == blocks::kJpsIdentifier) {
        Children.GetOrAddReader<blocks::TJPS>(kPriorityJps).LoadFromStream(*block);
    }
}

void TJpegMeta::ReadExifBlock(TReaderStream& block, std::int64_t blockFilePosition) {
    SkipBytes(block, 1); // the identifier's second zero byte
    auto& exif = Children.GetOrAddReader<blocks::TExif>(kJpegPriorityExif);
    exif.LoadFromStream(block);
    if (exif.ThumbnailOffset != 0 && exif.ThumbnailLength != 0) {
        ThumbnailLength = exif.ThumbnailLength;
        ThumbnailOffset = blockFilePosition + exif.ThumbnailOffset;
    }
}

// Cameras and editors do not agree on the order of the resources, so the IPTC resource is looked for among all
// of them; a block that does not hold resources at all is handed over as it is.
void TJpegMeta::ReadPhotoshopBlock(TReaderStream& block) {
    auto& iptc = Children.GetOrAddReader<blocks::TIptc>(kPriorityIptc);
    const std::int64_t start = block.Position();
    const bool holdsResources =
        block.ReadAtMost(static_cast<std::int64_t>(kJpegResourceSignature.size())) == kJpegResourceSignature;
    block.Seek(start);
    if (!holdsResources) {
        iptc.LoadFromStream(block);
        return;
    }
    for (int count = 0; count < kMaxResources && block.Remaining() > 0; ++count) {
        if (block.ReadBytes(static_cast<std::int64_t>(kJpegResourceSignature.size())) != kJpegResourceSignature) return;
        const std::uint16_t id = block.ReadU16BE();
        const std::uint8_t nameLength = block.ReadByte();
        SkipBytes(block, nameLength + (nameLength % 2 == 0 ? 1 : 0)); // length byte and name padded to even
        const std::int64_t size = block.ReadU32BE();
        if (size > block.Remaining()) throw TMetaReadError("Image resource runs past its block");
        const std::int64_t next = block.Position() + size + size % 2;
        if (id == kIptcResourceId && size > 0) {
            const auto data = block.CopyToMemory(size);
            if (data->Bytes().front() == kIptcDatasetMarker) iptc.LoadFromStream(*data);
        }
        block.Seek(next);
    }
}

void TJpegMeta::ReadFrameHeader(TReaderStream& stream, unsigned char code) {
    const std::uint8_t precision = stream.ReadByte();
    const std::uint16_t lines = stream.ReadU16BE();
    const std::uint16_t samplesPerLine = stream.ReadU16BE();
    const std::uint8_t components = stream.ReadByte();
    if (Need != TMetaNeed::Everything) return; // no date here either
    Values.AddValue("ImageWidth", std::to_string(samplesPerLine));
    Values.AddValue("ImageHeight", std::to_string(lines));
    Values.AddValue("EncodingProcess", EncodingProcessName(code));
    Values.AddValue("BitsPerSample", std::to_string(precision));
    Values.AddValue("ColorComponents", std::to_string(components));
}

void TJpegMeta::ReadTrailer(TReaderStream& stream) {
    const std::int64_t blockEnd = stream.Size() - kTrailerTailSize;
    if (blockEnd < 0) return;
    stream.Seek(blockEnd);
    if (stream.ReadBytes(static_cast<std::int64_t>(kTrailerSignature.size())) != kTrailerSignature) return;
    const std::int64_t blockStart = std::int64_t{stream.ReadU32BE()} + kTrailerTailSize;
    // A trailer that would begin after its own end (or before the file) is not one.
    if (blockStart > blockEnd) return;
    stream.Seek(blockStart);
    const auto block = stream.CopyToMemory(blockEnd - blockStart);
    if (block->ReadAtMost(static_cast<std::int64_t>(kTrailerIptcSignature.size())) != kTrailerIptcSignature) return;
    SkipBytes(*block, kTrailerIptcHeaderRest);
    Children.GetOrAddReader<blocks::TIptc>(kPriorityIptc).LoadFromStream(*block);
}

} // namespace qorv::image
