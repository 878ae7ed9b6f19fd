/*
 * Checks StretchBitmap's resampling: shrinking averages the source area each target pixel covers,
 * enlarging interpolates between pixel centres, and alpha weights each pixel's colour. It also
 * checks that sizes are validated. The helpers build one-row inputs and flatten results row by row
 * so whole images compare as vectors.
 */
#include "platform/Bitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace qorv {
namespace {

TBitmap RowBitmap(const std::vector<std::uint32_t>& pixels) {
    TBitmap bitmap(static_cast<int>(pixels.size()), 1);
    for (std::size_t x = 0; x < pixels.size(); ++x)
        bitmap.SetPixel(static_cast<int>(x), 0, pixels[x]);
    return bitmap;
}

std::uint32_t Gray(std::uint8_t level) {
    return MakeArgb(0xFF, level, level, level);
}

std::vector<std::uint32_t> Pixels(const TBitmap& bitmap) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            pixels.push_back(bitmap.Pixel(x, y));
    return pixels;
}

TEST(BitmapTest, ShrinkAveragesTheAreaUnderEachPixel) {
    // Three source pixels onto two: each target pixel covers one and a half of them.
    EXPECT_EQ(Pixels(StretchBitmap(RowBitmap({Gray(0), Gray(90), Gray(180)}), 2, 1)),
              (std::vector<std::uint32_t>{Gray(30), Gray(150)}));

    TBitmap halves(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            halves.SetPixel(x, y, x < 2 ? MakeArgb(0xFF, 255, 0, 0) : MakeArgb(0xFF, 0, 0, 255));
    EXPECT_EQ(Pixels(StretchBitmap(halves, 2, 1)),
              (std::vector<std::uint32_t>{MakeArgb(0xFF, 255, 0, 0), MakeArgb(0xFF, 0, 0, 255)}));
    // Two red and two blue columns average to 127.5 per channel, and the expected result rounds
    // this to 128.
    EXPECT_EQ(Pixels(StretchBitmap(halves, 1, 1)), (std::vector<std::uint32_t>{MakeArgb(0xFF, 128, 0, 128)}));
}

TEST(BitmapTest, EnlargeInterpolatesBetweenPixelCentres) {
    // Centres of the four targets fall at -0.25, 0.25, 0.75 and 1.25 in source coordinates. Ends
    // clamp to 0 and 200, and the inner ones give 50 and 150.
    EXPECT_EQ(Pixels(StretchBitmap(RowBitmap({Gray(0), Gray(200)}), 4, 1)),
              (std::vector<std::uint32_t>{Gray(0), Gray(50), Gray(150), Gray(200)}));
    // One direction grows while the other shrinks.
    TBitmap column(1, 2);
    column.SetPixel(0, 0, Gray(100));
    column.SetPixel(0, 1, Gray(200));
    // The width grows from 1 to 3 while the two rows of 100 and 200 average to 150 in every
    // column.
    EXPECT_EQ(Pixels(StretchBitmap(column, 3, 1)), (std::vector<std::uint32_t>{Gray(150), Gray(150), Gray(150)}));
}

TEST(BitmapTest, TransparentPixelsLendNoColour) {
    // The alpha-0 green adds nothing to the colour, so it stays pure red. Alpha averages 0 and 255
    // to 128.
    const TBitmap mixed = StretchBitmap(RowBitmap({MakeArgb(0, 0, 255, 0), MakeArgb(0xFF, 255, 0, 0)}), 1, 1);
    EXPECT_EQ(mixed.Pixel(0, 0), MakeArgb(128, 255, 0, 0));
    // When every pixel is fully transparent, the result is 0.
    EXPECT_EQ(StretchBitmap(RowBitmap({0, 0}), 1, 1).Pixel(0, 0), 0u);
}

TEST(BitmapTest, SizesAreChecked) {
    EXPECT_THROW(TBitmap(-1, 4), EBitmapError);
    EXPECT_THROW(TBitmap(1 << 14, 1 << 13), EBitmapError);
    // Stretching an empty bitmap still yields the requested size, filled with 0.
    const TBitmap fromNothing = StretchBitmap(TBitmap(), 3, 2);
    EXPECT_EQ(fromNothing.Width(), 3);
    EXPECT_EQ(fromNothing.Pixel(2, 1), 0u);
    // A zero width gives an empty result even though the height is 5.
    EXPECT_TRUE(StretchBitmap(RowBitmap({Gray(1)}), 0, 5).Empty());
}

} // namespace
} // namespace qorv
