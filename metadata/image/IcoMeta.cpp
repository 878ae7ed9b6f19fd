#include "metadata/image/IcoMeta.h"

#include "metadata/toolkit/StreamText.h"

// Layout (little-endian): reserved (2, zero), type (2: 1 icon, 2 cursor), image count (2), then one 16-byte
// directory entry per image: width (1), height (1), colour count, reserved, planes or hotspot, bit count or
// hotspot, data size, data offset. A width or height byte of 0 means 256.

namespace qorv::image {

namespace {

constexpr std::uint16_t kTypeIcon = 1;
constexpr std::uint16_t kTypeCursor = 2;
constexpr std::int64_t kEntrySize = 16;
constexpr std::int32_t kZeroMeansSize = 256;

std::int32_t EntrySize(std::uint8_t stored) {
    return stored == 0 ? kZeroMeansSize : stored;
}

} // namespace

void TIcoMeta::LoadFromStream(TReaderStream& stream) {
    if (ReadHeader(stream)) ReadDirectory(stream);
}

bool TIcoMeta::ReadHeader(TReaderStream& stream) {
    const std::uint16_t reserved = stream.ReadU16LE();
    const std::uint16_t type = stream.ReadU16LE();
    return reserved == 0 && (type == kTypeIcon || type == kTypeCursor);
}

void TIcoMeta::ReadDirectory(TReaderStream& stream) {
    const std::uint16_t count = stream.ReadU16LE();
    if (count * kEntrySize > stream.Remaining())
        throw TMetaReadError("icon directory reaches past the end of the file");
    std::int32_t largestWidth = 0, largestHeight = 0, smallestWidth = 0, smallestHeight = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::int32_t width = EntrySize(stream.ReadByte());
        const std::int32_t height = EntrySize(stream.ReadByte());
        SkipBytes(stream, kEntrySize - 2);
        if (width > largestWidth || height > largestHeight) {
            largestWidth = width;
            largestHeight = height;
        }
        if (i == 0 || width < smallestWidth || height < smallestHeight) {
            smallestWidth = width;
            smallestHeight = height;
        }
    }
    AddInteger("ImageCount", count);
    AddInteger("ImageWidth", largestWidth);
    AddInteger("ImageHeight", largestHeight);
    AddInteger("SmallestImageWidth", smallestWidth);
    AddInteger("SmallestImageHeight", smallestHeight);
}

} // namespace qorv::image
