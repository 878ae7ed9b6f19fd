// The built-in JPEG decoder (libjpeg-turbo), decoding from memory near the size the picture is shown at.
#pragma once

#include "platform/ImageDecoder.h"

#include <cstdint>

namespace qorv {

// A header announcing more pixels than this is refused before anything is decoded; the largest camera photos
// have well under a tenth of it.
inline constexpr std::uint64_t kMaxJpegPixels = std::uint64_t{1} << 30;
// The working memory libjpeg may take for one picture: a progressive picture keeps every coefficient of the
// whole image, which a hostile header could make gigabytes.
inline constexpr long kMaxJpegWorkingMemory = 512L << 20;

class TJpegDecoder final : public TImageDecoder {
public:
    // The start of image marker followed by the next marker's first byte.
    bool Recognizes(std::string_view bytes) const override;
    // With a box, decodes at the smallest of libjpeg's scales (1/8 to 8/8) at which the picture still covers
    // the box when fitted into it. Damaged data that libjpeg can decode past (a cut-off end, a bad block) gives
    // the picture as far as it goes; anything libjpeg gives up on raises EImageDecodeError with its message.
    TBitmap Decode(std::string_view bytes, int boxWidth, int boxHeight) const override;
};

} // namespace qorv
