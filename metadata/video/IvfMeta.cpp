#include "metadata/video/IvfMeta.h"

#include "metadata/video/MediaFacts.h"

#include <array>

// Layout of the file header (little-endian):
//   0-3   "DKIF"
//   4-5   version
//   6-7   header length (32 or more)
//   8-11  codec four-character code
//   12-13 width, 14-15 height
//   16-19 time base denominator (the frame rate), 20-23 time base numerator (the time scale)
//   24-31 frame count

namespace qorv::video {

namespace {

constexpr std::array<char, 4> kSignature = {'D', 'K', 'I', 'F'};
constexpr std::uint16_t kMinHeaderLength = 32;
constexpr std::int64_t kSignatureAndLengthSize = 8;

} // namespace

void TIvfMeta::LoadFromStream(TReaderStream& stream) {
    if (stream.Remaining() < kSignatureAndLengthSize) return;
    std::array<char, 4> signature{};
    stream.ReadBuffer(signature.data(), signature.size());
    stream.ReadU16LE(); // version
    if (signature != kSignature || stream.ReadU16LE() < kMinHeaderLength) return;
    stream.ReadU32LE(); // codec
    const std::uint16_t width = stream.ReadU16LE();
    const std::uint16_t height = stream.ReadU16LE();
    const std::uint32_t rate = stream.ReadU32LE();
    const std::uint32_t scale = stream.ReadU32LE();
    stream.ReadU64LE(); // frame count: a header cut short stores nothing
    AddInteger("ImageWidth", width);
    AddInteger("ImageHeight", height);
    if (scale != 0) AddUnsigned(*this, "FrameRate", DivideHalfEven(rate, scale));
}

} // namespace qorv::video
