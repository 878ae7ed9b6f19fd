// The plain picture the engine owns (width, height, 32-bit pixels) and its stretch to another size, so that
// thumbnails and their decoders need no graphics toolkit.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace qorv {

// Beyond this many pixels (256 MiB of them) a bitmap is refused: sizes come from untrusted file headers.
inline constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 26;

class EBitmapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Pixels row by row from the top left, each 0xAARRGGBB in one 32-bit word (alpha not premultiplied), rows
// without padding: the layout desktop toolkits take over without conversion.
class TBitmap {
public:
    TBitmap() = default;
    // A bitmap of that size, every pixel 0 (transparent black). Raises EBitmapError for a negative size or
    // one above kMaxBitmapPixels.
    TBitmap(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    std::uint32_t Pixel(int x, int y) const { return pixels_[Index(x, y)]; }
    void SetPixel(int x, int y, std::uint32_t argb) { pixels_[Index(x, y)] = argb; }
    std::uint32_t* Row(int y) { return pixels_.data() + Index(0, y); }
    const std::uint32_t* Row(int y) const { return pixels_.data() + Index(0, y); }

private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

inline constexpr std::uint32_t MakeArgb(std::uint8_t alpha, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return std::uint32_t{alpha} << 24 | std::uint32_t{red} << 16 | std::uint32_t{green} << 8 | blue;
}

// The source drawn over the whole of a new bitmap of width x height. Each direction on its own: a shrink
// averages the source pixels under each target pixel by the area they cover (no pixel is skipped, so fine
// detail becomes its average rather than noise), an enlargement interpolates linearly between the nearest
// source pixels. Colours are weighted by their alpha, so transparent pixels lend no colour to their
// neighbours. An empty source or size gives an empty bitmap of that size.
TBitmap StretchBitmap(const TBitmap& source, int width, int height);

} // namespace qorv
