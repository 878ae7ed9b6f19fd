#include "platform/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace qorv {

TBitmap::TBitmap(int width, int height) {
    if (width < 0 || height < 0 || std::int64_t{width} * height > kMaxBitmapPixels)
        throw EBitmapError("Picture too large: " + std::to_string(width) + " x " + std::to_string(height));
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

namespace {

// A colour with its channels multiplied by its alpha (0 to 255), so that sums of weighted colours average
// correctly over transparent pixels.
struct TColor {
    float Red = 0, Green = 0, Blue = 0, Alpha = 0;
};

TColor Premultiplied(std::uint32_t argb) {
    const float alpha = static_cast<float>(argb >> 24);
    return {static_cast<float>(argb >> 16 & 0xFF) * alpha, static_cast<float>(argb >> 8 & 0xFF) * alpha,
            static_cast<float>(argb & 0xFF) * alpha, alpha};
}

std::uint8_t Channel(float value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

std::uint32_t Straight(const TColor& color) {
    if (color.Alpha <= 0) return 0;
    return MakeArgb(Channel(color.Alpha), Channel(color.Red / color.Alpha), Channel(color.Green / color.Alpha),
                    Channel(color.Blue / color.Alpha));
}

// For each target position along one direction, the source positions it takes and their weights (summing to
// 1).
struct TTaps {
    struct Tap {
        int Source;
        float Weight;
    };
    std::vector<std::size_t> Start; // target position -> its first tap; one more entry closes the last
    std::vector<Tap> Taps;

    TTaps(int sourceLength, int targetLength) {
        Start.reserve(static_cast<std::size_t>(targetLength) + 1);
        const double step = static_cast<double>(sourceLength) / targetLength;
        for (int target = 0; target < targetLength; ++target) {
            Start.push_back(Taps.size());
            if (targetLength < sourceLength) {
                // The source interval under this target pixel, each source pixel weighted by its overlap.
                const double low = target * step, high = (target + 1) * step;
                const int last = std::min(sourceLength, static_cast<int>(std::ceil(high)));
                for (int source = static_cast<int>(low); source < last; ++source) {
                    const double overlap = std::min(high, source + 1.0) - std::max(low, double(source));
                    if (overlap > 0) Taps.push_back({source, static_cast<float>(overlap / step)});
                }
            } else {
                // Pixel centres line up: the target pixel's centre between its two nearest source centres.
                const double position =
                    std::clamp((target + 0.5) * step - 0.5, 0.0, static_cast<double>(sourceLength - 1));
                const int before = static_cast<int>(position);
                const int after = std::min(before + 1, sourceLength - 1);
                const float fraction = static_cast<float>(position - before);
                Taps.push_back({before, 1 - fraction});
                if (after != before && fraction > 0) Taps.push_back({after, fraction});
            }
        }
        Start.push_back(Taps.size());
    }

    // The weighted sum for one target position; fetch(source position) gives a premultiplied colour.
    template <typename Fetch> TColor Sum(std::size_t target, Fetch&& fetch) const {
        TColor sum;
        for (std::size_t i = Start[target]; i < Start[target + 1]; ++i) {
            const TColor color = fetch(Taps[i].Source);
            sum.Red += color.Red * Taps[i].Weight;
            sum.Green += color.Green * Taps[i].Weight;
            sum.Blue += color.Blue * Taps[i].Weight;
            sum.Alpha += color.Alpha * Taps[i].Weight;
        }
        return sum;
    }
};

} // namespace

TBitmap StretchBitmap(const TBitmap& source, int width, int height) {
    TBitmap target(width, height);
    if (source.Empty() || target.Empty()) return target;

    const TTaps across(source.Width(), width), down(source.Height(), height);
    const auto at = [](int x, int y, int rowLength) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(rowLength) + static_cast<std::size_t>(x);
    };
    // One direction at a time, through the smaller of the two possible intermediate pictures.
    if (std::int64_t{width} * source.Height() <= std::int64_t{source.Width()} * height) {
        std::vector<TColor> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(source.Height()));
        for (int y = 0; y < source.Height(); ++y)
            for (int x = 0; x < width; ++x)
                rows[at(x, y, width)] =
                    across.Sum(std::size_t(x), [&](int sx) { return Premultiplied(source.Pixel(sx, y)); });
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                target.SetPixel(x, y,
                                Straight(down.Sum(std::size_t(y), [&](int sy) { return rows[at(x, sy, width)]; })));
    } else {
        std::vector<TColor> columns(static_cast<std::size_t>(source.Width()) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < source.Width(); ++x)
                columns[at(x, y, source.Width())] =
                    down.Sum(std::size_t(y), [&](int sy) { return Premultiplied(source.Pixel(x, sy)); });
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                target.SetPixel(x, y, Straight(across.Sum(std::size_t(x), [&](int sx) {
                                    return columns[at(sx, y, source.Width())];
                                })));
    }
    return target;
}

} // namespace qorv
