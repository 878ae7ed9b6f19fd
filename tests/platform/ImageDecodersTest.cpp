// The decoder registry and the built-in JPEG decoder, on JPEG files ImageMagick makes at test time (skipped when
// it is missing) and on damaged copies of them.
#include "platform/ImageDecoders.h"
#include "platform/JpegDecoder.h"
#include "support/MediaTools.h"
#include "support/TempDir.h"
#include "support/ThumbnailFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace qorv {
namespace {

using test::FakePngDecoder;
using test::ScopedDecoder;

struct Rgb {
    int Red, Green, Blue;
};

// The pixel within a tolerance for JPEG's losses.
void ExpectColor(const TBitmap& bitmap, int x, int y, Rgb expected) {
    const std::uint32_t pixel = bitmap.Pixel(x, y);
    EXPECT_EQ(pixel >> 24, 0xFFu);
    EXPECT_NEAR(int(pixel >> 16 & 0xFF), expected.Red, 24) << x << "," << y;
    EXPECT_NEAR(int(pixel >> 8 & 0xFF), expected.Green, 24) << x << "," << y;
    EXPECT_NEAR(int(pixel & 0xFF), expected.Blue, 24) << x << "," << y;
}

// A JPEG file made by `convert` from the arguments; none when convert is missing or fails.
std::optional<std::string> MakeJpeg(const test::TempDir& dir, const std::string& name,
                                    const std::vector<std::string>& arguments) {
    if (!test::HasTool("convert")) return std::nullopt;
    std::vector<std::string> all = arguments;
    all.push_back(dir / name);
    if (test::RunTool("convert", all).ExitCode != 0) return std::nullopt;
    return test::ReadWholeFile(dir / name);
}

// Red left half, blue right half, 160 x 120.
const std::vector<std::string> kHalves = {"-size", "80x120", "xc:red", "-size", "80x120", "xc:blue", "+append"};

TEST(ImageDecodersTest, RegistryFindsByExtensionAndContent) {
    const auto jpeg = ImageDecoders().ForExtension(".JPG");
    ASSERT_NE(jpeg, nullptr);
    for (const char* extension : {".jpeg", ".jpe", ".jfif", ".jif", ".jfi"})
        EXPECT_EQ(ImageDecoders().ForExtension(extension), jpeg) << extension;
    EXPECT_EQ(ImageDecoders().ForContent("\xFF\xD8\xFF\xE0"), jpeg);
    EXPECT_EQ(ImageDecoders().ForContent("\xFF\xD8"), nullptr);
    EXPECT_EQ(ImageDecoders().ForExtension(".png"), nullptr);
    EXPECT_EQ(ImageDecoders().ForExtension(".nef"), nullptr);

    auto png = std::make_shared<FakePngDecoder>();
    {
        const ScopedDecoder registered(png, {".PNG", ".tif"});
        EXPECT_EQ(ImageDecoders().ForExtension(".png"), png);
        EXPECT_EQ(ImageDecoders().ForContent("\x89PNG\r\n"), png);
        // The TIFF-based raw photos go to whatever decodes ".tif"; other raw formats do not.
        EXPECT_EQ(ImageDecoders().ForExtension(".NEF"), png);
        EXPECT_EQ(ImageDecoders().ForExtension(".rwl"), png);
        EXPECT_EQ(ImageDecoders().ForExtension(".crw"), nullptr);
    }
    EXPECT_EQ(ImageDecoders().ForExtension(".png"), nullptr);
    EXPECT_EQ(ImageDecoders().ForExtension(".nef"), nullptr);
    EXPECT_EQ(ImageDecoders().ForContent("\x89PNG\r\n"), nullptr);
    EXPECT_EQ(ImageDecoders().ForExtension(".jpg"), jpeg);
}

// A file larger than kMaxEncodedPictureBytes is not read at all (a sparse file here).
TEST(ImageDecodersTest, FilesLargerThan256MiBAreNotRead) {
    test::TempDir dir;
    const std::string path = dir.WriteFile("huge.jpg", "\xFF\xD8\xFF");
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(kMaxEncodedPictureBytes + 1));
    try {
        TJpegDecoder().DecodeFile(path, 0, 0);
        ADD_FAILURE() << "decoded";
    } catch (const EImageDecodeError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot read picture: " + path);
    }
}

TEST(ImageDecodersTest, JpegDecodesAtFullSizeOrNearTheBox) {
    test::TempDir dir;
    const auto halves = MakeJpeg(dir, "halves.jpg", kHalves);
    if (!halves) GTEST_SKIP() << "ImageMagick missing";
    const TJpegDecoder decoder;
    ASSERT_TRUE(decoder.Recognizes(*halves));

    const TBitmap full = decoder.Decode(*halves, 0, 0);
    ASSERT_EQ(full.Width(), 160);
    ASSERT_EQ(full.Height(), 120);
    ExpectColor(full, 20, 60, {255, 0, 0});
    ExpectColor(full, 140, 60, {0, 0, 255});

    // The smallest eighth that still covers the box once fitted: 150 x 100 needs 7/8, 40 x 30 needs 2/8.
    const struct {
        int BoxWidth, BoxHeight, Width, Height;
    } cases[] = {{150, 100, 140, 105}, {40, 30, 40, 30}, {10, 10, 20, 15}, {400, 400, 160, 120}};
    for (const auto& c : cases) {
        const TBitmap scaled = decoder.Decode(*halves, c.BoxWidth, c.BoxHeight);
        EXPECT_EQ(scaled.Width(), c.Width) << c.BoxWidth << "x" << c.BoxHeight;
        EXPECT_EQ(scaled.Height(), c.Height) << c.BoxWidth << "x" << c.BoxHeight;
        ExpectColor(scaled, 2, scaled.Height() / 2, {255, 0, 0});
        ExpectColor(scaled, scaled.Width() - 3, scaled.Height() / 2, {0, 0, 255});
    }

    // The decoder a file's extension finds reads the file.
    const TBitmap fromFile = ImageDecoders().ForExtension(".jpg")->DecodeFile(dir / "halves.jpg", 40, 30);
    EXPECT_EQ(fromFile.Width(), 40);
    EXPECT_THROW(decoder.DecodeFile(dir / "missing.jpg", 0, 0), EImageDecodeError);
}

TEST(ImageDecodersTest, JpegColourSpacesBecomeRgb) {
    test::TempDir dir;
    const struct {
        const char* Name;
        std::vector<std::string> Arguments;
        Rgb Expected;
    } cases[] = {
        {"gray.jpg", {"-size", "16x16", "xc:gray50", "-colorspace", "Gray"}, {128, 128, 128}},
        {"cmyk.jpg", {"-size", "16x16", "xc:orange", "-colorspace", "CMYK"}, {255, 165, 0}},
        {"progressive.jpg", {"-size", "16x16", "xc:green", "-interlace", "JPEG"}, {0, 128, 0}},
    };
    for (const auto& c : cases) {
        const auto bytes = MakeJpeg(dir, c.Name, c.Arguments);
        if (!bytes) GTEST_SKIP() << "ImageMagick missing";
        const TBitmap bitmap = TJpegDecoder().Decode(*bytes, 0, 0);
        ASSERT_EQ(bitmap.Width(), 16) << c.Name;
        ExpectColor(bitmap, 8, 8, c.Expected);
    }
}

// Offset of the frame header's height field (after FF C0/C2, length and precision).
std::size_t FrameSizeOffset(const std::string& jpeg) {
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == '\xFF' && (jpeg[i + 1] == '\xC0' || jpeg[i + 1] == '\xC2')) return i + 5;
    return 0;
}

std::string WithFrameSize(std::string jpeg, std::uint16_t width, std::uint16_t height) {
    const std::size_t at = FrameSizeOffset(jpeg);
    jpeg[at] = static_cast<char>(height >> 8);
    jpeg[at + 1] = static_cast<char>(height & 0xFF);
    jpeg[at + 2] = static_cast<char>(width >> 8);
    jpeg[at + 3] = static_cast<char>(width & 0xFF);
    return jpeg;
}

TEST(ImageDecodersTest, DamagedJpegRaisesOrDecodesNeverCrashes) {
    test::TempDir dir;
    const auto halves = MakeJpeg(dir, "halves.jpg", kHalves);
    const auto progressive = MakeJpeg(dir, "progressive.jpg", {"-size", "64x48", "plasma:", "-interlace", "JPEG"});
    if (!halves || !progressive) GTEST_SKIP() << "ImageMagick missing";
    ASSERT_NE(FrameSizeOffset(*halves), 0u);
    const TJpegDecoder decoder;

    const auto survives = [&](const std::string& bytes) {
        try {
            const TBitmap bitmap = decoder.Decode(bytes, 150, 100);
            return bitmap.Width() > 0;
        } catch (const EImageDecodeError&) {
            return true;
        } catch (const EBitmapError&) {
            return true;
        }
    };
    for (const std::string* original : {&*halves, &*progressive}) {
        for (std::size_t length = 0; length < original->size(); length += 7)
            EXPECT_TRUE(survives(original->substr(0, length))) << length;
        std::srand(26);
        for (int round = 0; round < 200; ++round) {
            std::string damaged = *original;
            for (int flips = 0; flips < 4; ++flips)
                damaged[std::size_t(std::rand()) % damaged.size()] = static_cast<char>(std::rand());
            EXPECT_TRUE(survives(damaged)) << round;
        }
    }
    EXPECT_THROW(decoder.Decode("\xFF\xD8\xFF\xD9", 0, 0), EImageDecodeError);
    EXPECT_THROW(decoder.Decode("", 0, 0), EImageDecodeError);

    // Headers that ask for more than a picture may take: refused before the pixels, or when libjpeg would
    // need more working memory than it is given (a progressive picture keeps all its coefficients).
    EXPECT_THROW(decoder.Decode(WithFrameSize(*halves, 65535, 65535), 150, 100), EImageDecodeError);
    EXPECT_THROW(decoder.Decode(WithFrameSize(*progressive, 30000, 30000), 150, 100), EImageDecodeError);
    EXPECT_THROW(decoder.Decode(WithFrameSize(*halves, 30000, 30000), 0, 0), EBitmapError);
}

} // namespace
} // namespace qorv
