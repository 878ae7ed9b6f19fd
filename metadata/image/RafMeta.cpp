#include "metadata/image/RafMeta.h"

#include "metadata/blocks/Exif.h"
#include "metadata/image/JpegMeta.h"
#include "metadata/toolkit/StreamText.h"

#include <algorithm>

namespace qorv::image {

// Header (big-endian): "FUJIFILMCCD-RAW " (16), format version (4), camera id (8), camera name (32), directory
// version and unknown bytes (8) up to position 84, then the JPEG preview's offset (4) and length (4) in the file,
// followed by the locations of the CFA header and the raw data.

namespace {

constexpr std::string_view kRafSignature = "FUJIFILMCCD-RAW ";
constexpr std::int64_t kMinFileSize = 95;
constexpr std::int64_t kPreviewLocationPosition = 84;
// Previews are full-size JPEGs of a few MiB; the copy handed to the JPEG reader never exceeds this.
constexpr std::int64_t kMaxPreviewSize = kMaxStreamCopy;

} // namespace

void TRafMeta::LoadFromStream(TReaderStream& stream) {
    if (stream.Size() < kMinFileSize ||
        ReadAnsiText(stream, static_cast<std::uint32_t>(kRafSignature.size())) != kRafSignature)
        return;
    stream.Seek(kPreviewLocationPosition);
    const std::uint32_t offset = stream.ReadU32BE();
    const std::uint32_t length = stream.ReadU32BE();
    ThumbnailOffset = offset;
    ThumbnailLength = length;
    if (offset == 0 || length == 0) return;

    // Only the preview is read, never the raw data: a preview that claims to reach past the file gives the bytes
    // that are there.
    stream.Seek(offset);
    const std::int64_t available = std::min<std::int64_t>(length, stream.Remaining());
    const std::unique_ptr<TMemoryReaderStream> preview = stream.CopyToMemory(available, kMaxPreviewSize);
    TJpegMeta jpeg;
    jpeg.SetCategory(Category);
    jpeg.LoadFromStream(*preview);
    if (const blocks::TExif* exif = jpeg.Children.FindReader<blocks::TExif>())
        Children.AddReader(jpeg.Children.TakeReader(*exif));
}

} // namespace qorv::image
