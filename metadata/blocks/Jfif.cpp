#include "metadata/blocks/Jfif.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The JFIF APP0 segment after its identifier "JFIF" and zero byte:
//   version major, version minor      1 byte each
//   density unit                      1 byte: 0 none (aspect ratio only), 1 dots per inch, 2 dots per cm
//   X density, Y density              16-bit big-endian each
//   thumbnail width, height           1 byte each, then width * height RGB triples (not read)

namespace qorv::blocks {

namespace {

constexpr std::array<std::string_view, 3> kUnitNames = {"None", "inches", "cm"};

// "1.02": the minor version as two digits at least.
std::string VersionText(std::uint8_t major, std::uint8_t minor) {
    return std::to_string(major) + (minor < 10 ? ".0" : ".") + std::to_string(minor);
}

} // namespace

void TJFIF::LoadFromStream(TReaderStream& stream) {
    const std::uint8_t major = stream.ReadByte();
    const std::uint8_t minor = stream.ReadByte();
    const std::uint8_t unit = stream.ReadByte();
    const std::uint16_t xDensity = stream.ReadU16BE();
    const std::uint16_t yDensity = stream.ReadU16BE();
    const std::uint8_t thumbnailWidth = stream.ReadByte();
    const std::uint8_t thumbnailHeight = stream.ReadByte();

    if (major != 0) AddValue("JFIFVersion", VersionText(major, minor));
    if (unit < kUnitNames.size()) AddValue("ResolutionUnit", kUnitNames[unit]);
    AddInteger("XResolution", xDensity);
    AddInteger("YResolution", yDensity);
    AddInteger("ThumbnailWidth", thumbnailWidth);
    AddInteger("ThumbnailHeight", thumbnailHeight);
}

} // namespace qorv::blocks
