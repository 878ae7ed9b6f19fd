// GIF, BMP and TIFF files made at test time by ImageMagick (and tagged by exiftool), read by the readers and
// compared with what `exiftool -j -n` reads from them.
#include "metadata/MetaFileFactory.h"
#include "tests/support/MediaTools.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace qorv::image {
namespace {

using test::ExifToolNumbers;
using test::HasTool;
using test::RunTool;

class ImageToolFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasTool("convert") || !HasTool("exiftool")) GTEST_SKIP() << "ImageMagick or exiftool missing";
    }

    // Runs ImageMagick's convert with the arguments and the output file's path last; the path.
    std::string Make(const std::string& name, std::vector<std::string> arguments) {
        const std::string path = dir_ / name;
        arguments.push_back(path);
        const test::ToolResult run = RunTool("convert", arguments);
        EXPECT_EQ(run.ExitCode, 0) << name;
        return path;
    }

    static std::unique_ptr<TMetaData> Read(const std::string& path) {
        auto reader = TMetaFileFactory::CreateReaderForFile(path);
        reader->LoadFromFile(path);
        return reader;
    }

    // Each of our keys agrees with exiftool's key of the pair: the same number, or the same text.
    static void ExpectAgree(const std::string& path, std::initializer_list<std::pair<const char*, const char*>> keys) {
        const auto reader = Read(path);
        const nlohmann::json oracle = ExifToolNumbers(path);
        for (const auto& [ours, theirs] : keys) {
            ASSERT_TRUE(oracle.contains(theirs)) << path << " " << theirs;
            const nlohmann::json& expected = oracle[theirs];
            const std::string value = reader->GetValue(ours);
            if (expected.is_number())
                EXPECT_DOUBLE_EQ(std::stod(value.empty() ? "nan" : value), expected.get<double>())
                    << path << " " << ours;
            else
                EXPECT_EQ(value, expected.get<std::string>()) << path << " " << ours;
        }
    }
    static void ExpectAgree(const std::string& path, std::initializer_list<const char*> keys) {
        for (const char* key : keys)
            ExpectAgree(path, {{key, key}});
    }

    test::TempDir dir_;
};

TEST_F(ImageToolFiles, StillImagesGiveTheirSizes) {
    ExpectAgree(Make("a.gif", {"-size", "40x30", "xc:blue"}), {"ImageWidth", "ImageHeight"});
    ExpectAgree(Make("a.bmp", {"-size", "40x30", "xc:blue"}), {"ImageWidth", "ImageHeight"});
    ExpectAgree(Make("a.tif", {"-size", "40x30", "xc:blue"}),
                {{"ImageWidth", "ImageWidth"}, {"ImageLength", "ImageHeight"}});
    EXPECT_EQ(Read(dir_ / "a.gif")->GetValue("GIFVersion"), "89a");
}

// A top-down bitmap (negative height in the header, rows from the top), as some programs write them: ImageMagick's
// bitmap with its height negated.
TEST_F(ImageToolFiles, TopDownBitmapHasItsHeight) {
    std::string bytes = test::ReadWholeFile(Make("b.bmp", {"-size", "40x30", "xc:blue"}));
    ASSERT_GT(bytes.size(), 26u);
    const std::uint32_t negated = 0u - 30u;
    for (int i = 0; i < 4; ++i)
        bytes[22 + i] = static_cast<char>(negated >> (8 * i));
    const std::string path = dir_.WriteFile("topdown.bmp", bytes);
    ExpectAgree(path, {"ImageWidth", "ImageHeight"});
    EXPECT_EQ(Read(path)->GetValue("ImageHeight"), "30");
}

TEST_F(ImageToolFiles, AnimatedGifWithXmp) {
    const std::string path =
        Make("anim.gif", {"-delay", "8", "-size", "40x30", "xc:red", "xc:green", "xc:blue", "-loop", "0"});
    ASSERT_EQ(RunTool("exiftool", {"-q", "-overwrite_original", "-XMP-dc:Title=Three frames", path}).ExitCode, 0);
    ExpectAgree(path, {"FrameCount", "Duration", "ImageWidth", "ImageHeight", "Title"});
}

TEST_F(ImageToolFiles, TaggedTiffAndItsRawVariants) {
    const std::string path = Make("tagged.tif", {"-size", "64x48", "xc:red"});
    ASSERT_EQ(RunTool("exiftool", {"-q", "-overwrite_original", "-Make=Maker", "-Model=Cam 1", "-ISO=400",
                                   "-DateTimeOriginal=2021:06:30 14:05:09", "-FNumber=2.8", path})
                  .ExitCode,
              0);
    ExpectAgree(path, {{"Make", "Make"},
                       {"Model", "Model"},
                       {"PhotographicSensitivity", "ISO"},
                       {"DateTimeOriginal", "DateTimeOriginal"},
                       {"FNumber", "FNumber"}});

    // The same structure under a raw format's magic: read by its reader, refused by the TIFF reader.
    std::string bytes = test::ReadWholeFile(path);
    ASSERT_EQ(bytes.substr(0, 4), std::string("II*\0", 4));
    for (const auto& [extension, magic] :
         {std::pair<std::string, std::string>{".rw2", std::string("U\0", 2)}, {".orf", "RO"}}) {
        const std::string raw = dir_.WriteFile("raw" + extension, bytes.replace(2, 2, magic.data(), 2));
        EXPECT_EQ(Read(raw)->GetValue("Model"), "Cam 1") << extension;
        EXPECT_EQ(Read(dir_.WriteFile("raw" + extension + ".tif", bytes))->GetValue("Model"), "") << extension;
    }
}

} // namespace
} // namespace qorv::image
