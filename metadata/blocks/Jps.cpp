#include "metadata/blocks/Jps.h"

#include "metadata/toolkit/StreamText.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The APP3 segment of a stereoscopic JPS image after its identifier "_JPSJPS_":
//   descriptor length   16-bit big-endian, normally 4
//   descriptor          separation, flags (bit 0 half height, bit 1 half width), layout, type; 1 byte each
//   comment length      16-bit big-endian
//   comment             8-bit text
// The identifier is read up to its first zero byte, which is the descriptor length's high byte, so the stream
// handed over starts at the length's low byte; the high byte is 0 by that very reading.

namespace qorv::blocks {

namespace {

constexpr std::uint8_t kDescriptorSize = 4;
constexpr std::uint8_t kTypeMono = 0;
constexpr std::uint8_t kTypeStereo = 1;
constexpr std::uint8_t kHalfHeightFlag = 0x01;
constexpr std::uint8_t kHalfWidthFlag = 0x02;

// Layout names by layout byte; an empty name stores nothing.
constexpr std::array<std::string_view, 3> kMonoLayouts = {"Both Eyes", "Left Eye", "Right Eye"};
constexpr std::array<std::string_view, 5> kStereoLayouts = {"", "Interleaved", "Side By Side", "Over Under",
                                                            "Anaglyph"};

template <std::size_t N>
std::string_view LayoutName(const std::array<std::string_view, N>& names, std::uint8_t layout) {
    return layout < names.size() ? names[layout] : std::string_view();
}

} // namespace

void TJPS::LoadFromStream(TReaderStream& stream) {
    const std::uint8_t descriptorSize = stream.ReadByte();
    stream.ReadByte(); // separation: no key of its own
    const std::uint8_t flags = stream.ReadByte();
    const std::uint8_t layout = stream.ReadByte();
    const std::uint8_t type = stream.ReadByte();

    if (type == kTypeMono) {
        AddValue("JPSType", "Mono");
        AddValue("JPSLayout", LayoutName(kMonoLayouts, layout));
    } else if (type == kTypeStereo) {
        AddValue("JPSType", "Stereo");
        AddValue("JPSLayout", LayoutName(kStereoLayouts, layout));
    }
    AddValue("JPSHeightFlag", (flags & kHalfHeightFlag) != 0 ? "Half height" : "Full height");
    AddValue("JPSWidthFlag", (flags & kHalfWidthFlag) != 0 ? "Half width" : "Full width");

    // A longer descriptor carries fields this reader does not know; they are passed over.
    if (descriptorSize > kDescriptorSize) SkipBytes(stream, descriptorSize - kDescriptorSize);
    const std::uint16_t commentLength = stream.ReadU16BE();
    if (commentLength != 0) AddValue("JPSComment", ReadAnsiText(stream, commentLength));
}

} // namespace qorv::blocks
