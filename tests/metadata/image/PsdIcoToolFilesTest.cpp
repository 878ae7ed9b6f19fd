// Documents, icons and cursors made at test time by ImageMagick (documents then tagged by exiftool), read by our
// readers and compared with what `exiftool -j -n` reads from the same files. A case skips when a tool is missing.
#include "metadata/image/IcoMeta.h"
#include "metadata/image/PsdMeta.h"

#include "support/MediaTools.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace qorv::image {
namespace {

using test::ExifToolNumbers;
using test::HasTool;
using test::RunTool;

// exiftool's number of a key as text (the form our values have), its text as it is otherwise.
std::string ToolText(const nlohmann::json& values, const std::string& key) {
    if (!values.contains(key)) return "(missing in exiftool)";
    const nlohmann::json& value = values[key];
    return value.is_string() ? value.get<std::string>() : value.dump();
}

bool MakeImage(const std::string& path, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> arguments = {"-size", "40x30", "xc:red"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back(path);
    const test::ToolResult run = RunTool("convert", arguments);
    return run.Started && run.ExitCode == 0;
}

TEST(PsdIcoToolFiles, PsdAgreesWithExifTool) {
    if (!HasTool("convert") || !HasTool("exiftool")) GTEST_SKIP() << "convert or exiftool missing";
    test::TempDir dir;
    const std::string path = dir / "tagged.psd";
    ASSERT_TRUE(MakeImage(path));
    const test::ToolResult tagged =
        RunTool("exiftool", {"-q", "-overwrite_original", "-Make=Canon", "-City=Oslo", "-XMP:Rating=3", path});
    ASSERT_EQ(tagged.ExitCode, 0);
    const nlohmann::json expected = ExifToolNumbers(path);

    TPsdMeta reader;
    reader.LoadFromFile(path);
    for (const char* key : {"ImageWidth", "ImageHeight", "Make", "City", "Rating"})
        EXPECT_EQ(reader.GetValue(key), ToolText(expected, key)) << key;
    EXPECT_EQ(ToolText(expected, "ColorMode"), "3");
    EXPECT_EQ(reader.GetValue("ColorMode"), "RGB");
}

TEST(PsdIcoToolFiles, IconsAndCursorsAgreeWithExifTool) {
    if (!HasTool("convert") || !HasTool("exiftool")) GTEST_SKIP() << "convert or exiftool missing";
    test::TempDir dir;
    for (const char* name : {"single.ico", "single.cur"}) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        ASSERT_TRUE(MakeImage(path));
        const nlohmann::json expected = ExifToolNumbers(path);
        TIcoMeta reader;
        reader.LoadFromFile(path);
        for (const char* key : {"ImageCount", "ImageWidth", "ImageHeight"})
            EXPECT_EQ(reader.GetValue(key), ToolText(expected, key)) << key;
        EXPECT_EQ(reader.GetValue("SmallestImageWidth"), "40");
        EXPECT_EQ(reader.GetValue("SmallestImageHeight"), "30");
    }

    // Several sizes: exiftool shows the first entry's size, we the largest and the smallest.
    const std::string path = dir / "sizes.ico";
    ASSERT_TRUE(MakeImage(path, {"-define", "icon:auto-resize=48,16,32"}));
    TIcoMeta reader;
    reader.LoadFromFile(path);
    EXPECT_EQ(reader.GetValue("ImageCount"), ToolText(ExifToolNumbers(path), "ImageCount"));
    EXPECT_EQ(reader.GetValue("ImageCount"), "3");
    EXPECT_EQ(reader.GetValue("ImageWidth"), "48");
    EXPECT_EQ(reader.GetValue("SmallestImageHeight"), "16");
}

} // namespace
} // namespace qorv::image
