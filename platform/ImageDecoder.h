// A decoder that turns one encoded picture format into bitmaps; the registry of them is platform/ImageDecoders.h.
#pragma once

#include "platform/Bitmap.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qorv {

// Files above this size are not read whole to be decoded (the largest raw photos are a fraction of it).
inline constexpr std::int64_t kMaxEncodedPictureBytes = std::int64_t{256} << 20;

class EImageDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TImageDecoder {
public:
    virtual ~TImageDecoder() = default;

    // True when the bytes start as this decoder's format does.
    virtual bool Recognizes(std::string_view bytes) const = 0;
    // The picture held in the bytes. With a box (both sides above 0) a decoder may give the picture smaller
    // than it is stored, as long as it still covers the box when fitted into it; without one, at full size.
    // Raises (EImageDecodeError or EBitmapError) on data it cannot decode.
    virtual TBitmap Decode(std::string_view bytes, int boxWidth, int boxHeight) const = 0;
    // The picture in a file, as Decode takes a box. The default reads the whole file (at most
    // kMaxEncodedPictureBytes) and decodes the bytes.
    virtual TBitmap DecodeFile(const std::string& path, int boxWidth, int boxHeight) const;
};

} // namespace qorv
