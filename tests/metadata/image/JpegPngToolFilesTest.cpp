// JPEG and PNG files made at test time by ImageMagick and tagged by exiftool, read by our readers and compared with
// what exiftool itself reads from them. A case is skipped when a tool is missing.
#include "metadata/MetaFileFactory.h"
#include "metadata/image/JpegMeta.h"
#include "metadata/image/PngMeta.h"
#include "support/MediaTools.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace qorv;
using namespace qorv::image;
using namespace qorv::test;

namespace {

bool HaveTools() {
    // Both tools are needed: convert makes each image, and exiftool both tags it and gives the
    // values to compare against.
    return HasTool("convert") && HasTool("exiftool");
}

bool Make(const std::vector<std::string>& convertArguments, const std::vector<std::string>& tagArguments,
          const std::string& path, const std::string& outputFormat = {}) {
    std::vector<std::string> convert = convertArguments;
    // outputFormat goes in front of the path, as in 'PNG32:' plus the path, to choose
    // ImageMagick's encoder; when empty, the extension decides.
    convert.push_back(outputFormat + path);
    std::vector<std::string> tag = {"-q", "-overwrite_original"};
    tag.insert(tag.end(), tagArguments.begin(), tagArguments.end());
    tag.push_back(path);
    // The && skips tagging when convert fails, so false means that either tool failed.
    return RunTool("convert", convert).ExitCode == 0 && RunTool("exiftool", tag).ExitCode == 0;
}

template <class T> std::unique_ptr<T> LoadFileJpegPngTool(const std::string& path) {
    auto reader = std::make_unique<T>();
    reader->LoadFromFile(path);
    return reader;
}

// Our value of each key against exiftool's unformatted one.
void ExpectSameNumbers(const TMetaData& reader, const nlohmann::json& oracle, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        ASSERT_TRUE(oracle.contains(key)) << key;
        const nlohmann::json& expected = oracle.at(key);
        // Strings are compared as they are and numbers through dump(), so our text must match
        // exiftool's number exactly, with no numeric tolerance.
        EXPECT_EQ(reader.GetValue(key), expected.is_string() ? expected.get<std::string>() : expected.dump()) << key;
    }
}

} // namespace

TEST(JpegPngToolFiles, TaggedJpegAgreesWithExifTool) {
    if (!HaveTools()) GTEST_SKIP() << "convert or exiftool missing";
    TempDir dir;
    const std::string thumbnail = dir / "thumb.jpg";
    const std::string photo = dir / "photo.jpg";
    // A separate small JPEG, embedded as the EXIF thumbnail through '-ThumbnailImage<='.
    ASSERT_EQ(RunTool("convert", {"-size", "32x24", "xc:green", thumbnail}).ExitCode, 0);
    ASSERT_TRUE(Make({"-size", "160x120", "gradient:red-blue"},
                     {"-Make=Cam", "-Model=X1", "-DateTimeOriginal=2021:06:30 14:05:09", "-XMP-xmp:Rating=4",
                      "-IPTC:Caption-Abstract=Harbour", "-GPSLatitude=52.37", "-GPSLatitudeRef=N",
                      "-ThumbnailImage<=" + thumbnail},
                     photo));
    const auto reader = LoadFileJpegPngTool<TJpegMeta>(photo);
    ExpectSameNumbers(*reader, ExifToolNumbers(photo),
                      {"ImageWidth", "ImageHeight", "BitsPerSample", "ColorComponents", "Make", "Model",
                       "DateTimeOriginal", "Rating", "Caption-Abstract"});
    EXPECT_EQ(reader->GetValue("EncodingProcess"), "Baseline DCT, Huffman coding");

    // With -b, exiftool writes the thumbnail's raw bytes to its output, and those must equal what
    // ReadThumbnail returns.
    const ToolResult extracted = RunTool("exiftool", {"-b", "-ThumbnailImage", photo});
    ASSERT_EQ(extracted.ExitCode, 0);
    ASSERT_FALSE(extracted.Output.empty());
    const auto read = reader->ReadThumbnail(photo);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Bytes(), extracted.Output);

    // The factory's row for the extension makes the same reader.
    const auto made = TMetaFileFactory::CreateReaderForFile(photo);
    ASSERT_NE(made, nullptr);
    // The factory picks the reader by the file's extension, here .jpg.
    EXPECT_EQ(made->ClassName(), "TJpegMeta");
}

TEST(JpegPngToolFiles, ProgressiveJpegAndPngAgreeWithExifTool) {
    if (!HaveTools()) GTEST_SKIP() << "convert or exiftool missing";
    TempDir dir;
    const std::string progressive = dir / "progressive.jpg";
    // -interlace JPEG makes ImageMagick write a progressive JPEG, which the frame header reports.
    ASSERT_TRUE(Make({"-size", "64x40", "gradient:red-blue", "-interlace", "JPEG"}, {"-Model=P"}, progressive));
    const auto jpeg = LoadFileJpegPngTool<TJpegMeta>(progressive);
    EXPECT_EQ(jpeg->GetValue("EncodingProcess"), "Progressive DCT, Huffman coding");
    ExpectSameNumbers(*jpeg, ExifToolNumbers(progressive), {"ImageWidth", "ImageHeight", "Model"});

    const std::string png = dir / "alpha.png";
    // The PNG32: prefix forces 8-bit RGBA output, hence ColorType 'RGB with Alpha'.
    ASSERT_TRUE(Make({"-size", "80x60", "gradient:red-blue"}, {"-XMP-xmp:Rating=3", "-EXIF:Make=Cam"}, png, "PNG32:"));
    const auto reader = LoadFileJpegPngTool<TPngMeta>(png);
    ExpectSameNumbers(*reader, ExifToolNumbers(png), {"ImageWidth", "ImageHeight", "BitDepth", "Rating", "Make"});
    EXPECT_EQ(reader->GetValue("ColorType"), "RGB with Alpha");
}
