#include "metadata/image/BmpMeta.h"

#include "metadata/toolkit/StreamText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace qorv::image {

// File header (little-endian): "BM", file size (4), reserved (4), pixel data offset (4). Bitmap header: its size
// (4), then width and height. The 12-byte OS/2 1.x core header holds them as unsigned 16-bit numbers; the OS/2 2.x
// header (64 bytes, or its 16-byte short form) and every Windows header as 32-bit numbers, signed in the Windows
// headers, where a negative height marks a top-down bitmap.

namespace {

constexpr std::uint32_t kCoreHeaderSize = 12;

} // namespace

void TBmpMeta::LoadFromStream(TReaderStream& stream) {
    if (stream.ReadAtMost(2) != "BM") return;
    SkipBytes(stream, 12); // file size, reserved, data offset
    const std::uint32_t headerSize = stream.ReadU32LE();
    std::int32_t width = 0;
    std::int64_t height = 0;
    if (headerSize == kCoreHeaderSize) {
        width = stream.ReadU16LE();
        height = stream.ReadU16LE();
    } else {
        width = stream.ReadI32LE();
        // A top-down bitmap is as many rows high as a bottom-up one: the sign gives only the order of the rows.
        height = std::abs(static_cast<std::int64_t>(stream.ReadI32LE()));
    }
    Values.AddValue("ImageWidth", std::to_string(width));
    Values.AddValue("ImageHeight", std::to_string(height));
}

} // namespace qorv::image
