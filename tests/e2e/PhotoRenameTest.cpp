// Photos named from their own EXIF values (date taken, size, resolution, position) through the whole program. The
// photos are made by ImageMagick and tagged by exiftool; the tests skip when either is missing.
#include "QorvcFixture.h"

#include "tests/support/MediaTools.h"

namespace qorv::e2e {
namespace {

class QorvcPhotoTest : public QorvcTest {
protected:
    void SetUp() override {
        QorvcTest::SetUp();
        if (!test::HasTool("convert") || !test::HasTool("exiftool")) GTEST_SKIP() << "convert or exiftool missing";
    }

    // A 64 x 48 JPEG under Work() with these exiftool assignments.
    void MakePhoto(const std::string& name, const std::vector<std::string>& tags) const {
        const std::string path = WorkPath(name);
        ASSERT_EQ(test::RunTool("convert", {"-size", "64x48", "gradient:red-blue", path}).ExitCode, 0);
        std::vector<std::string> arguments = {"-q", "-overwrite_original"};
        arguments.insert(arguments.end(), tags.begin(), tags.end());
        arguments.push_back(path);
        ASSERT_EQ(test::RunTool("exiftool", arguments).ExitCode, 0);
    }
};

TEST_F(QorvcPhotoTest, PhotosAreRenamedByDateTakenAndOneSecondIsNumbered) {
    MakeDir("dated");
    MakePhoto("dated/a.jpg", {"-DateTimeOriginal=2021:06:30 14:05:09"});
    MakePhoto("dated/b.jpg", {"-DateTimeOriginal=2021:06:30 14:05:09"});
    MakePhoto("dated/c.jpg", {"-DateTimeOriginal=2022:01:02 03:04:05", "-Make=Cam"});
    MakePhoto("undated.jpg", {"-Make=Cam"});
    Write("list.qorv", NewNameList("<Img Year><Img Month><Img Day>_<Img Hour><Img Min><Img Sec>",
                                   "\"namecollision.rule\": \"append_number\", "));
    const RunResult result = Run({"-e", "list.qorv", "-p", "dated"});
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    EXPECT_TRUE(Exists("dated/20210630_140509_001.jpg")) << result.Out;
    EXPECT_TRUE(Exists("dated/20210630_140509_002.jpg")) << result.Out;
    EXPECT_TRUE(Exists("dated/20220102_030405.jpg")) << result.Out;
    EXPECT_FALSE(Exists("dated/a.jpg") || Exists("dated/b.jpg") || Exists("dated/c.jpg")) << result.Out;

    // A photo without a date taken gives empty date tags: only the literal text of the pattern is left, and an
    // alternative supplies a name of the user's choosing.
    const RunResult bare = Run({"-e", "list.qorv", "-f", "undated.jpg"});
    EXPECT_EQ(bare.ExitCode, 0) << bare.Out;
    EXPECT_TRUE(Exists("_.jpg")) << bare.Out;
    Write("alternative.qorv", NewNameList("<Img Year|undated>"));
    const RunResult alternative = Run({"-e", "alternative.qorv", "-f", "_.jpg"});
    EXPECT_EQ(alternative.ExitCode, 0) << alternative.Out;
    EXPECT_TRUE(Exists("undated.jpg")) << alternative.Out;
}

// A list that names photos by their date alone reads no other value of them; the names must be those of a run
// that reads everything. XMP's CreateDate comes before EXIF's DateTimeOriginal, so the narrow read still reads
// the XMP block; the pixel size is the image's own, not the stale size the EXIF block names.
TEST_F(QorvcPhotoTest, DateReadAloneGivesTheDateOfAFullRead) {
    const std::vector<std::string> tags = {"-XMP-xmp:CreateDate=2019:02:03 04:05:06",
                                           "-DateTimeOriginal=2021:06:30 14:05:09",
                                           "-ExifImageWidth=1600",
                                           "-ExifImageHeight=1200",
                                           "-Make=Cam",
                                           "-GPSLatitude=52.5",
                                           "-GPSLatitudeRef=N"};
    MakePhoto("a.jpg", tags);
    MakePhoto("b.jpg", tags);
    const std::string date = "<Img Year>-<Img Month>-<Img Day>_<Img Hour><Img Min><Img Sec>";
    Write("date.qorv", NewNameList(date));
    Write("full.qorv", NewNameList(date + "_<Img Width>x<Img Height>_<Img Make>"));
    const RunResult narrow = Run({"-e", "date.qorv", "-f", "a.jpg"});
    EXPECT_EQ(narrow.ExitCode, 0) << narrow.Out;
    EXPECT_TRUE(Exists("2019-02-03_040506.jpg")) << narrow.Out;
    const RunResult full = Run({"-e", "full.qorv", "-f", "b.jpg"});
    EXPECT_EQ(full.ExitCode, 0) << full.Out;
    EXPECT_TRUE(Exists("2019-02-03_040506_64x48_Cam.jpg")) << full.Out;
}

TEST_F(QorvcPhotoTest, SizeResolutionAndPositionTags) {
    MakePhoto("p.jpg", {"-XResolution=300", "-YResolution=300", "-ResolutionUnit=inches", "-GPSLatitude=52.5",
                        "-GPSLatitudeRef=N", "-GPSLongitude=4.25", "-GPSLongitudeRef=W", "-GPSAltitude=12",
                        "-GPSAltitudeRef=0"});
    Write("list.qorv", NewNameList("<Width>x<Height> <Img DPI> <GPS Lat Deg> <GPS Lng Deg> <GPS Alt>"));
    const RunResult result = Run({"-e", "list.qorv", "-f", "p.jpg"});
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    EXPECT_TRUE(Exists("64x48 300 52 4 12.jpg")) << result.Out;
}

// A slash may not stand in a name, so "1/250" becomes "1-250".
TEST_F(QorvcPhotoTest, ExposureTimeIsAFractionUpToAQuarterSecondAndSecondsBeyond) {
    const std::pair<std::string, std::string> cases[] = {{"1/250", "1-250"}, {"1/4", "1-4"}, {"0.3", "0.3"},
                                                         {"0.8", "0.8"},     {"2.5", "2.5"}, {"30", "30"}};
    MakeDir("shots");
    for (std::size_t i = 0; i < std::size(cases); ++i)
        MakePhoto("shots/" + std::to_string(i) + ".jpg", {"-ExposureTime=" + cases[i].first});
    Write("list.qorv", NewNameList("<ExposureTime> s"));
    const RunResult result = Run({"-e", "list.qorv", "-p", "shots"});
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    for (const auto& [written, name] : cases)
        EXPECT_TRUE(Exists("shots/" + name + " s.jpg")) << written << "\n" << result.Out;
}

} // namespace
} // namespace qorv::e2e
