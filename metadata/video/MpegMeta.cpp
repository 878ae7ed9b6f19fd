#include "metadata/video/MpegMeta.h"

#include <array>
#include <string_view>

// Layout of the sequence header (big-endian, bit fields from the top):
//   0-3  start code 00 00 01 B3
//   4-6  horizontal size (12 bits), vertical size (12 bits)
//   7    aspect ratio code (4 bits), frame-rate code (4 bits)
// Only a file that begins with it is read: a program stream (pack header 00 00 01 BA first) gives nothing.

namespace qorv::video {

namespace {

constexpr std::uint32_t kSequenceHeaderCode = 0x000001B3;

// Indexed by the frame-rate code; codes 0 and 9 to 15 are forbidden or reserved. The texts keep a "." whatever the
// locale: they are the standard's names of the rates.
constexpr std::array<std::string_view, 16> kFrameRates = {"",   "23.976", "24", "25", "29.97", "30", "50", "59.94",
                                                          "60", "",       "",   "",   "",      "",   "",   ""};

} // namespace

void TMpegMeta::LoadFromStream(TReaderStream& stream) {
    if (stream.Remaining() < 4 || stream.ReadU32BE() != kSequenceHeaderCode) return;
    const std::uint32_t sizes = stream.ReadU24BE();
    const std::uint8_t aspectAndRate = stream.ReadByte();
    AddInteger("ImageWidth", static_cast<std::int32_t>(sizes >> 12));
    AddInteger("ImageHeight", static_cast<std::int32_t>(sizes & 0xFFF));
    AddValue("FrameRate", kFrameRates[aspectAndRate & 0x0F]);
}

} // namespace qorv::video
