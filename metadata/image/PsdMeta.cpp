#include "metadata/image/PsdMeta.h"

#include "metadata/blocks/Exif.h"
#include "metadata/blocks/Iptc.h"
#include "metadata/blocks/Xmp.h"
#include "metadata/toolkit/StreamText.h"
#include "metadata/video/MediaFacts.h"

// Layout (big-endian):
//   "8BPS", version (2; 1 here, 2 is the large-document form), reserved (6), channels (2), height (4), width (4),
//   depth (2), colour mode (2)
//   colour-mode data: length (4), data
//   image resources: section length (4), then resources:
//     "8BIM", id (2), name (a length byte and the characters, padded with a zero byte to an even total),
//     data size (4), data, a pad byte after data of odd size
// Resources read: 0x0404 IPTC-NAA record, 0x0422 and 0x0423 EXIF (a TIFF block), 0x0424 XMP packet.

namespace qorv::image {

namespace {

constexpr std::string_view kPsdSignature = "8BPS";
constexpr std::uint16_t kSupportedVersion = 1;
constexpr std::string_view kPsdResourceSignature = "8BIM";
// Signature, id, an empty name with its pad byte and the data size: the least a resource header takes.
constexpr std::int64_t kMinResourceSize = 11;

constexpr std::uint16_t kResourceIptc = 0x0404;
constexpr std::uint16_t kResourceExif1 = 0x0422;
constexpr std::uint16_t kResourceExif3 = 0x0423;
constexpr std::uint16_t kResourceXmp = 0x0424;

constexpr std::int32_t kPsdXmpPriority = 2;
constexpr std::int32_t kPsdExifPriority = 4;
constexpr std::int32_t kPsdIptcPriority = 5;

// Metadata blocks hold kilobytes; a resource larger than this is damage.
constexpr std::int64_t kMaxResourceCopy = 16 * 1024 * 1024;

std::string_view ColorModeName(std::uint16_t mode) {
    switch (mode) {
    case 0:
        return "Bitmap";
    case 1:
        return "Grayscale";
    case 2:
        return "Indexed";
    case 3:
        return "RGB";
    case 4:
        return "CMYK";
    case 7:
        return "Multichannel";
    case 8:
        return "Duotone";
    case 9:
        return "Lab";
    default:
        return {};
    }
}

} // namespace

void TPsdMeta::LoadFromStream(TReaderStream& stream) {
    if (!ReadHeader(stream)) return;
    SkipBytes(stream, stream.ReadU32BE()); // colour-mode data
    ReadImageResources(stream);
}

bool TPsdMeta::ReadHeader(TReaderStream& stream) {
    if (stream.ReadAtMost(static_cast<std::int64_t>(kPsdSignature.size())) != kPsdSignature) return false;
    if (stream.ReadU16BE() != kSupportedVersion) return false;
    SkipBytes(stream, 8); // reserved, channels
    const std::uint32_t height = stream.ReadU32BE();
    const std::uint32_t width = stream.ReadU32BE();
    SkipBytes(stream, 2); // depth
    const std::uint16_t mode = stream.ReadU16BE();
    video::AddUnsigned(*this, "ImageWidth", width);
    video::AddUnsigned(*this, "ImageHeight", height);
    AddValue("ColorMode", ColorModeName(mode));
    return true;
}

void TPsdMeta::ReadImageResources(TReaderStream& stream) {
    const std::uint32_t length = stream.ReadU32BE();
    if (length == 0) return;
    const std::int64_t start = stream.Position();
    // Every resource moves the position on by at least its header, so the walk ends with the section or stream.
    std::string signature = stream.ReadAtMost(4);
    while (stream.Position() - start < length && stream.Remaining() >= kMinResourceSize &&
           signature == kPsdResourceSignature) {
        const std::uint16_t id = stream.ReadU16BE();
        const std::uint8_t nameLength = stream.ReadByte();
        SkipBytes(stream, nameLength + ((nameLength + 1) % 2));
        const std::uint32_t size = stream.ReadU32BE();
        if (id == kResourceIptc || id == kResourceExif1 || id == kResourceExif3 || id == kResourceXmp) {
            const auto block = stream.CopyToMemory(size, kMaxResourceCopy);
            if (id == kResourceIptc)
                Children.GetOrAddReader<blocks::TIptc>(kPsdIptcPriority).LoadFromStream(*block);
            else if (id == kResourceXmp)
                Children.GetOrAddReader<blocks::TXmp>(kPsdXmpPriority).LoadFromStream(*block);
            else
                Children.GetOrAddReader<blocks::TExif>(kPsdExifPriority).LoadFromStream(*block);
        } else {
            if (size > stream.Remaining()) throw TMetaReadError("PSD image resource reaches past the end of the file");
            SkipBytes(stream, size);
        }
        SkipBytes(stream, size % 2);
        signature = stream.ReadAtMost(4);
    }
}

} // namespace qorv::image
