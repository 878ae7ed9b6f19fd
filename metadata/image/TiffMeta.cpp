#include "metadata/image/TiffMeta.h"

#include "metadata/blocks/Exif.h"

namespace qorv::image {

// Header: byte-order mark "II" or "MM", magic (2; 42, or a raw format's own), offset of the first image directory
// (4); every offset in the file counts from the header, which is at the file's start.

namespace {

constexpr std::int32_t kTiffExifPriority = 4;
constexpr std::uint16_t kTiffMagic = 42;

} // namespace

void TTiffMeta::LoadFromStream(TReaderStream& stream) {
    blocks::TExif& exif = Children.GetOrAddReader<blocks::TExif>(kTiffExifPriority);
    exif.TiffMagic = GetTiffMagic();
    exif.LoadFromStream(stream);
    // The child read the file itself, so its thumbnail position is already a file position.
    ThumbnailOffset = exif.ThumbnailOffset;
    ThumbnailLength = exif.ThumbnailLength;
}

std::uint16_t TTiffMeta::GetTiffMagic() const {
    return kTiffMagic;
}

} // namespace qorv::image
