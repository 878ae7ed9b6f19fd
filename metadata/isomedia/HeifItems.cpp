// The HEIF item boxes of TQtffMeta: item information, item locations, image sizes, and the Exif and XMP items
// read from the locations.
//   "iinf": version, flags, entry count (16-bit for version 0, else 32-bit), "infe" boxes.
//   "infe" v0/v1: version, flags, item id 16, protection index 16, name, content type, encoding (zero-terminated).
//   "infe" v2/v3: version, flags, item id (16 for v2, 32 for v3), protection index 16, item type 4, name; for
//           "mime" content type and encoding.
//   "iloc": version, flags, offset size 4 bits, length size 4, base-offset size 4, index size 4 (v1/v2), item
//           count (16, v2 32); per item: id (16, v2 32), v1/v2 construction method word, data reference index 16,
//           base offset, extent count 16; per extent: index (v1/v2), offset, length.
//   "iprp" > "ipco" > "ispe": version, flags, width 32, height 32.
//   An Exif item: 4-byte offset to the TIFF header (counted from the end of those 4 bytes), then either
//   "Exif", zero bytes and the TIFF block, or whatever bytes the offset steps over and the TIFF block.

#include "metadata/blocks/Exif.h"
#include "metadata/blocks/Xmp.h"
#include "metadata/isomedia/BoxShared.h"
#include "metadata/isomedia/QtffMeta.h"
#include "metadata/toolkit/StreamText.h"

#include <limits>

namespace qorv::isomedia {

namespace {

constexpr std::size_t kMaxItems = 65536;
constexpr std::size_t kMaxExtents = 4096;
constexpr std::int64_t kImageSpatialExtentsSize = 12;
constexpr std::string_view kXmpContentType = "application/rdf+xml";

bool IsFieldSize(unsigned size) {
    return size == 0 || size == 4 || size == 8;
}

// The bytes ReadSized takes for a field of that size.
unsigned SizedBytes(unsigned size) {
    return size == 4 || size == 8 ? size : 0;
}

std::uint64_t ReadSized(TReaderStream& stream, unsigned size) {
    if (size == 4) return stream.ReadU32BE();
    if (size == 8) return stream.ReadU64BE();
    return 0;
}

// Writers leave out trailing empty texts of an entry, so its end reads as an empty text.
std::string ReadOptionalText(TReaderStream& stream) {
    return stream.AtEnd() ? std::string() : ReadZeroTerminatedUtf8(stream);
}

TItemInformation ReadInformationEntry(TReaderStream& stream) {
    TItemInformation info;
    info.InfoVersion = stream.ReadByte();
    SkipBytes(stream, 3);
    // Entries of versions 0 and 1 have no item type, so they never describe an Exif or XMP item.
    if (info.InfoVersion <= 1) return info;
    if (info.InfoVersion == 2)
        info.ItemID = stream.ReadU16BE();
    else if (info.InfoVersion == 3)
        info.ItemID = stream.ReadU32BE();
    info.ProtectionIndex = stream.ReadU16BE();
    info.ItemType = TrimTrailingBlanks(stream.ReadBytes(4));
    if (info.ItemType != "Exif" && info.ItemType != "mime") return info;
    info.ItemName = ReadOptionalText(stream);
    if (info.ItemType == "mime") {
        info.ContentType = ReadOptionalText(stream);
        info.ContentEncoding = ReadOptionalText(stream);
    }
    return info;
}

} // namespace

void TQtffMeta::ReadItemInfo(TReaderStream& stream, const TBoxHeader& box, std::vector<TItemInformation>& infos) {
    if (box.PayloadSize < 4) return;
    const std::uint32_t versionAndFlags = stream.ReadU32BE();
    SkipBytes(stream, versionAndFlags == 0 ? 2 : 4);
    TBoxHeader entry;
    while (infos.size() < kMaxItems && ReadBoxHeader(stream, box.End(), entry)) {
        if (entry.Type == "infe" && entry.PayloadSize >= 4) {
            // The entry's own bytes only, so that its texts cannot run into the next entry.
            const auto bytes = stream.CopyToMemory(entry.PayloadSize);
            TItemInformation info = ReadInformationEntry(*bytes);
            if (info.ItemType == "Exif" || info.ItemType == "mime") infos.push_back(std::move(info));
        }
        stream.Seek(entry.End());
    }
}

void TQtffMeta::ReadItemLocations(TReaderStream& stream, const TBoxHeader& box, std::vector<TItemLocation>& locations) {
    if (box.PayloadSize < 6) return;
    const std::uint8_t version = stream.ReadByte();
    SkipBytes(stream, 1);
    const std::uint32_t word = stream.ReadU32BE();
    const unsigned offsetSize = (word >> 12) & 0xF;
    const unsigned lengthSize = (word >> 8) & 0xF;
    const unsigned baseOffsetSize = (word >> 4) & 0xF;
    const unsigned indexSize = version == 1 || version == 2 ? word & 0xF : 0;
    if (version > 2 || !IsFieldSize(offsetSize) || !IsFieldSize(lengthSize) || !IsFieldSize(baseOffsetSize)) return;
    const auto readShortOrLong = [&] { return version < 2 ? stream.ReadU16BE() : stream.ReadU32BE(); };
    const std::uint32_t count = readShortOrLong();
    for (std::uint32_t i = 0; i < count && i < kMaxItems && stream.Position() < box.End(); ++i) {
        TItemLocation location;
        location.LocationVersion = version;
        location.ItemID = readShortOrLong();
        if (version >= 1) location.ConstructionMethod = static_cast<std::uint8_t>(stream.ReadU16BE() & 0xF);
        location.DataReferenceIndex = stream.ReadU16BE();
        location.BaseOffset = ReadSized(stream, baseOffsetSize);
        const std::uint16_t extents = stream.ReadU16BE();
        std::uint16_t e = 0;
        for (; e < extents && e < kMaxExtents && stream.Position() < box.End(); ++e) {
            TItemLocationExtent extent;
            extent.ExtentIndex = ReadSized(stream, indexSize);
            extent.ExtentOffset = ReadSized(stream, offsetSize);
            extent.ExtentLength = ReadSized(stream, lengthSize);
            location.Extents.push_back(extent);
        }
        locations.push_back(std::move(location));
        // Extents beyond the limit are passed over unread, so that the next item's location is read from its
        // own first byte.
        if (e < extents)
            SkipBytes(stream, static_cast<std::int64_t>(extents - e) *
                                  (SizedBytes(indexSize) + SizedBytes(offsetSize) + SizedBytes(lengthSize)));
    }
}

void TQtffMeta::ReadItemProperties(TReaderStream& stream, const TBoxHeader& box) {
    TBoxHeader child;
    while (ReadBoxHeader(stream, box.End(), child)) {
        if (child.Type == "ipco") {
            TBoxHeader property;
            while (ReadBoxHeader(stream, child.End(), property)) {
                if (property.Type == "ispe" && property.PayloadSize == kImageSpatialExtentsSize) {
                    SkipBytes(stream, 4);
                    const std::uint32_t width = stream.ReadU32BE();
                    SetImageSize(width, stream.ReadU32BE());
                }
                stream.Seek(property.End());
            }
        }
        stream.Seek(child.End());
    }
}

void TQtffMeta::ReadItems(TReaderStream& stream, const std::vector<TItemInformation>& infos,
                          const std::vector<TItemLocation>& locations) {
    const std::int64_t resume = stream.Position();
    for (const TItemInformation& info : infos) {
        const bool isExif = info.ItemType == "Exif";
        if (!isExif && !(info.ItemType == "mime" && info.ContentType == kXmpContentType)) continue;
        const TItemLocation* location = nullptr;
        for (const TItemLocation& candidate : locations)
            if (candidate.ItemID == info.ItemID) {
                location = &candidate;
                break;
            }
        if (location == nullptr || location->Extents.empty()) continue;
        std::string bytes;
        for (const TItemLocationExtent& extent : location->Extents) {
            const std::uint64_t offset = location->BaseOffset + extent.ExtentOffset;
            if (offset < extent.ExtentOffset || offset > static_cast<std::uint64_t>(stream.Size()) ||
                extent.ExtentLength > static_cast<std::uint64_t>(kMaxStreamCopy) - bytes.size())
                throw TMetaReadError("item extent outside the file");
            stream.Seek(static_cast<std::int64_t>(offset));
            bytes += stream.ReadBytes(static_cast<std::int64_t>(extent.ExtentLength));
        }
        if (bytes.empty()) continue;
        TMemoryReaderStream block(std::move(bytes));
        if (isExif)
            ReadExifItem(block);
        else
            Children.GetOrAddReader<blocks::TXmp>(kXmpReaderPriority).LoadFromStream(block);
    }
    stream.Seek(resume);
}

void TQtffMeta::ReadExifItem(TReaderStream& block) {
    constexpr std::int64_t kOffsetFieldSize = 4;
    if (block.Size() < kOffsetFieldSize) return;
    const std::uint32_t tiffOffset = block.ReadU32BE();
    if (block.ReadAtMost(4) == "Exif") {
        while (block.ReadByte() == 0) {
        }
        block.SeekRelative(-1);
    } else {
        // Most phones write no marker an item reader could rely on: the offset field alone says where the
        // TIFF header starts, counted from the end of the field.
        if (tiffOffset > block.Size() - kOffsetFieldSize) return;
        block.Seek(kOffsetFieldSize + tiffOffset);
        const std::string mark = block.ReadAtMost(2);
        if (mark != "II" && mark != "MM") return;
        block.SeekRelative(-2);
    }
    Children.GetOrAddReader<blocks::TExif>(kExifReaderPriority).LoadFromStream(block);
}

} // namespace qorv::isomedia
