/*
 * Checks the text-parsing helpers used with exiftool, all fed fixed strings so no process runs.
 * They cover splitting "-Tag=value" output into per-file blocks, turning argument paths into the
 * keys that match those blocks, parsing the capability query output, and reducing a field name to
 * a tag that may be written.
 */
#include "metadata/exiftool/ExifToolBatch.h"

#include <gtest/gtest.h>

using namespace qorv;

TEST(ExifToolOutput, SplitsBlocksAndKeepsValueLinesButBinaryOnes) {
    // Each ExifToolVersion line starts a new block, and lines before the first one are dropped. In
    // a block, "(Binary data" values, an empty tag name and lines not starting with "-" are
    // dropped. A value is split at its first "=", and repeated tags are kept in order.
    const std::string output = "-Stray=before any block\n"
                               "-ExifToolVersion=12.57\r\n"
                               "-FileName=a.jpg\n"
                               "-Directory=/p/q\n"
                               "-Artist=\n"
                               "-ThumbnailImage=(Binary data 5 bytes, use -b option to extract)\n"
                               "-=no name\n"
                               "not a value line\n"
                               "-Model=A=B\n"
                               "-Model=second\n"
                               "-ExifToolVersion=12.57\n"
                               "-FileName=b.jpg\n"
                               "-Directory=/\n";
    const std::vector<TExifToolBlock> blocks = ParseExifToolOutput(output);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].Directory, "/p/q");
    EXPECT_EQ(blocks[0].FileName, "a.jpg");
    // ExifToolVersion itself is not among the values; FileName and Directory are kept both here
    // and in their own fields.
    const TExifToolValues expected = {
        {"FileName", "a.jpg"}, {"Directory", "/p/q"}, {"Artist", ""}, {"Model", "A=B"}, {"Model", "second"}};
    EXPECT_EQ(blocks[0].Values, expected);
    EXPECT_EQ(ExifToolFileKey(blocks[1].Directory, blocks[1].FileName), "/b.jpg");
}

// Repeated slashes and "." segments are removed, but ".." is left as written. Relative paths are
// joined to the given working folder, including names that start with "-".
TEST(ExifToolOutput, PathsAndKeysAgreeWithHowExifToolNamesTheFolder) {
    const struct {
        const char* Path;
        const char* Expected;
    } cases[] = {
        {"/a/b.jpg", "/a/b.jpg"},          {"//a///b.jpg", "/a/b.jpg"}, {"/a/./b.jpg", "/a/b.jpg"},
        {"rel/-x.jpg", "/cwd/rel/-x.jpg"}, {"-x.jpg", "/cwd/-x.jpg"},   {"/a/../b.jpg", "/a/../b.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExifToolArgumentPath(c.Path, "/cwd"), c.Expected) << c.Path;
    // A doubled slash and a trailing slash in the directory still give one separator before the
    // file name.
    EXPECT_EQ(ExifToolFileKey("/a//b/", "c.jpg"), "/a/b/c.jpg");
}

TEST(ExifToolOutput, CapabilityListsFromTheQueryOutput) {
    const std::string output = "12.57\n"
                               "Supported file extensions:\n"
                               "  JPG PDF  MRW\n"
                               "  ZIP\n"
                               "Writable file extensions:\n"
                               "  JPG\n"
                               "Writable tags:\n"
                               "  Artist FileName Directory Title XMP-dc\n";
    TExifToolCapabilities lists;
    // Output with only a version line and no section headings is rejected.
    EXPECT_FALSE(ParseExifToolCapabilities("12.57\n", lists));
    ASSERT_TRUE(ParseExifToolCapabilities(output, lists));
    // Extensions are split on any run of blanks and across lines, lower-cased and given a leading
    // dot.
    EXPECT_EQ(lists.ReadableExtensions, (std::set<std::string>{".jpg", ".mrw", ".pdf", ".zip"}));
    EXPECT_EQ(lists.WritableExtensions, (std::set<std::string>{".jpg"}));
    // FileName and Directory are listed as writable by the tool but are kept out of
    // WritableFields.
    EXPECT_EQ(lists.WritableFields, (std::set<std::string>{"Artist", "Title", "XMP-dc"}));
}

TEST(ExifToolOutput, OnlyPlainTagNamesMayBeWritten) {
    const struct {
        const char* Field;
        const char* Tag; // nullptr: refused
    } cases[] = {
        {"Artist", "Artist"},
        {"XMP-dc:Title", "Title"},
        {"EXIF:IFD0:Artist", "Artist"},
        {"Comment<", nullptr},
        {"-Artist", nullptr},
        {"Artist-", nullptr},
        {"Artist+", nullptr},
        {"a b", nullptr},
        {":Artist", nullptr},
        {"Artist:", nullptr},
        {"", nullptr},
        {"Title#", nullptr},
    };
    // Group prefixes up to the last colon are removed ("EXIF:IFD0:Artist" gives "Artist"). An
    // empty part before or after a colon, blanks, and "-", "+", "<" or "#" at either end are
    // refused.
    for (const auto& c : cases) {
        const std::optional<std::string> tag = FieldTagName(c.Field);
        if (c.Tag)
            EXPECT_EQ(tag, std::optional<std::string>(c.Tag)) << c.Field;
        else
            EXPECT_FALSE(tag) << c.Field;
    }
}
