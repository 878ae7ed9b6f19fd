// The values users rename by, read from files made by the tools a user has (lame, ffmpeg, flac, oggenc,
// mkvmerge, ImageMagick, exiftool) and named through the whole program; exiftool or ffprobe read the same values
// as the oracle where they report them. A case is skipped when its tool is missing.
#include "QorvcFixture.h"

#include "tests/support/MediaTools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace qorv::e2e {
namespace {

class QorvcRealFileTest : public QorvcTest {
protected:
    // Runs a shell command in Work(), its output dropped; true when it succeeded.
    bool Shell(const std::string& command) const {
        const std::string line = "cd '" + Work() + "' && (" + command + ") >/dev/null 2>&1";
        return std::system(line.c_str()) == 0;
    }

    static bool HaveTools(std::initializer_list<const char*> tools) {
        for (const char* tool : tools)
            if (!test::HasTool(tool)) return false;
        return true;
    }

    // Renames the files (names under Work(), ";"-separated) by one New Name pattern.
    void Rename(const std::string& pattern, const std::string& files) {
        Write("list.qorv", NewNameList(pattern));
        const RunResult result = Run({"-e", "list.qorv", "-f", files});
        EXPECT_EQ(result.ExitCode, 0) << result.Out;
        out_ = result.Out;
    }

    std::string out_;
};

// `exiftool -j -G1 -n` of a file under Work(); an empty object when it fails.
nlohmann::json ExifToolGroups(const std::string& path) {
    const test::ToolResult run = test::RunTool("exiftool", {"-j", "-G1", "-n", path});
    const nlohmann::json parsed = nlohmann::json::parse(run.Output, nullptr, false);
    return parsed.is_array() && !parsed.empty() ? parsed[0] : nlohmann::json::object();
}

// The first value exiftool gives under any of the names, as text; empty when none is there.
std::string ExifToolText(const nlohmann::json& values, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (const auto found = values.find(name); found != values.end())
            return found->is_string() ? found->get<std::string>() : found->dump();
    return {};
}

TEST_F(QorvcRealFileTest, AudioYearOfEveryTagKind) {
    if (!HaveTools({"sox", "lame", "ffmpeg", "flac", "oggenc", "exiftool"})) GTEST_SKIP() << "an audio tool is missing";
    ASSERT_TRUE(Shell("sox -q -n -r 44100 -c 1 -b 16 tone.wav synth 0.5 sine 440"));
    const struct {
        std::string Name;
        std::string Command;
        std::string Year;
        std::vector<const char*> ExifToolNames;
    } files[] = {
        {"v23.mp3", "lame --quiet --id3v2-only --ty 2019 tone.wav v23.mp3", "2019", {"ID3v2_3:Year"}},
        {"v24.mp3",
         "ffmpeg -y -i tone.wav -id3v2_version 4 -metadata date=2018-05-04 v24.mp3",
         "2018",
         {"ID3v2_4:RecordingTime"}},
        {"none.mp3", "ffmpeg -y -i tone.wav -id3v2_version 4 -metadata title=Song none.mp3", "noyear", {}},
        {"f.flac", "flac -s -f -T DATE=2016-02-03 tone.wav -o f.flac", "2016", {"Vorbis:Date"}},
        {"o.ogg", "oggenc -Q -d 2015 tone.wav -o o.ogg", "2015", {"Vorbis:Date"}},
        {"m.m4a",
         "ffmpeg -y -i tone.wav -c:a aac -metadata date=2014-06-07 m.m4a",
         "2014",
         {"ItemList:ContentCreateDate"}},
        {"k.mka",
         "ffmpeg -y -i tone.wav -c:a libvorbis -metadata DATE_RELEASED=2013-01-01 k.mka",
         "2013",
         {"Matroska:DateReleased"}},
    };
    std::string names;
    for (const auto& file : files) {
        ASSERT_TRUE(Shell(file.Command)) << file.Command;
        names += (names.empty() ? "" : ";") + file.Name;
        if (!file.ExifToolNames.empty()) {
            const std::string theirs = ExifToolText(ExifToolGroups(WorkPath(file.Name)), {file.ExifToolNames.front()});
            EXPECT_EQ(theirs.substr(0, 4), file.Year) << file.Name << ": " << theirs;
        }
    }
    // Every file has a base name of its own, so none is renamed as the companion of another.
    Rename("<ID3 Year|noyear>", names);
    for (const auto& file : files) {
        const std::string expected = file.Year + file.Name.substr(file.Name.find('.'));
        EXPECT_TRUE(Exists(expected)) << file.Name << " -> " << expected << "\n" << out_;
    }
}

TEST_F(QorvcRealFileTest, MatroskaAndWmvDatesAndTheWmaDurationWithoutPreroll) {
    if (!HaveTools({"ffmpeg", "ffprobe", "mkvmerge", "exiftool"})) GTEST_SKIP() << "ffmpeg or mkvmerge missing";
    const std::string clip = "-f lavfi -i testsrc=size=64x48:rate=5 -t 1";
    ASSERT_TRUE(Shell("ffmpeg -y " + clip + " -metadata creation_time=2020-01-02T12:04:05Z a.mkv"));
    ASSERT_TRUE(Shell("ffmpeg -y " + clip + " -c:v libvpx -metadata creation_time=2019-03-04T12:00:00Z web.webm"));
    ASSERT_TRUE(Shell("ffmpeg -y " + clip + " -metadata creation_time=2018-05-06T12:00:00Z a.wmv"));
    // ffmpeg gives a WMV without a creation time the start of Unix time: no date, not 1970.
    ASSERT_TRUE(Shell("ffmpeg -y " + clip + " none.wmv"));
    ASSERT_TRUE(Shell("mkvmerge -q -o merged.mkv a.mkv && rm a.mkv"));
    ASSERT_TRUE(Shell("ffmpeg -y -f lavfi -i sine=d=7 seven.wma"));

    // exiftool reports the Matroska date as DateTimeOriginal and the WMV one as CreationDate, both UTC.
    const std::string merged = ExifToolText(ExifToolGroups(WorkPath("merged.mkv")), {"Matroska:DateTimeOriginal"});
    const std::string webm = ExifToolText(ExifToolGroups(WorkPath("web.webm")), {"Matroska:DateTimeOriginal"});
    const std::string wmv = ExifToolText(ExifToolGroups(WorkPath("a.wmv")), {"ASF:CreationDate"});
    ASSERT_GE(merged.size(), 10u);
    EXPECT_EQ(webm.substr(0, 10), "2019:03:04");
    EXPECT_EQ(wmv.substr(0, 10), "2018:05:06");

    Rename("<Video Date|nodate>", "merged.mkv;web.webm;a.wmv;none.wmv");
    std::string mergedDate = merged.substr(0, 10);
    std::replace(mergedDate.begin(), mergedDate.end(), ':', '-');
    EXPECT_TRUE(Exists(mergedDate + ".mkv")) << out_;
    EXPECT_TRUE(Exists("2019-03-04.webm")) << out_;
    EXPECT_TRUE(Exists("2018-05-06.wmv")) << out_;
    EXPECT_TRUE(Exists("nodate.wmv")) << out_;

    const test::ToolResult probe = test::RunTool(
        "ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", WorkPath("seven.wma")});
    const long seconds = std::lround(std::stod(probe.Output));
    EXPECT_EQ(seconds, 7);
    Rename("<Duration:s>", "seven.wma");
    EXPECT_TRUE(Exists(std::to_string(seconds) + ".wma")) << out_;
}

TEST_F(QorvcRealFileTest, QuickTimeTextsOfIsoLanguagesAreUtf8) {
    if (!HaveTools({"ffmpeg", "exiftool"})) GTEST_SKIP() << "ffmpeg or exiftool missing";
    // ffmpeg's QuickTime writer puts the title in the user data, language "und" packed as an ISO code.
    ASSERT_TRUE(Shell("ffmpeg -y -f lavfi -i testsrc=size=64x48:rate=5 -t 1 -metadata 'title=Zo\xC3\xAB' a.mov"));
    EXPECT_EQ(ExifToolText(ExifToolGroups(WorkPath("a.mov")), {"UserData:Title"}), "Zo\xC3\xAB");
    Rename("<Title|none>", "a.mov");
    EXPECT_TRUE(Exists("Zo\xC3\xAB.mov")) << out_;
}

TEST_F(QorvcRealFileTest, HeifExifItemFoundByItsOffsetWithoutTheMarker) {
    if (!HaveTools({"convert", "exiftool"})) GTEST_SKIP() << "convert or exiftool missing";
    if (!Shell("convert -size 64x48 xc:blue a.heic")) GTEST_SKIP() << "ImageMagick writes no HEIF here";
    ASSERT_TRUE(Shell("exiftool -q -overwrite_original '-DateTimeOriginal=2021:06:30 14:05:09' -GPSLatitude=52.5 "
                      "-GPSLatitudeRef=N -GPSLongitude=4.25 -GPSLongitudeRef=E a.heic"));
    // exiftool writes the item as offset 6, "Exif", two zero bytes, TIFF header. A phone writes other bytes
    // before the header (or none, with offset 0): the marker is blanked in place, so every offset still holds.
    std::string bytes = Read("a.heic");
    const std::string marked("\0\0\0\x06"
                             "Exif\0\0",
                             10);
    const std::size_t at = bytes.find(marked);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at + 4, 6, std::string(6, '\0'));
    Write("phone.heic", bytes);
    std::filesystem::remove(WorkPath("a.heic"));
    const nlohmann::json theirs = ExifToolGroups(WorkPath("phone.heic"));
    EXPECT_EQ(ExifToolText(theirs, {"ExifIFD:DateTimeOriginal"}), "2021:06:30 14:05:09");

    Rename("<Img Year><Img Month><Img Day> <GPS Lat|nogps> <GPS Lng|nogps>", "phone.heic");
    EXPECT_TRUE(Exists("20210630 52.5000 4.2500.heic")) << out_;
}

TEST_F(QorvcRealFileTest, NoPositionGivesNoGpsValue) {
    if (!HaveTools({"convert", "exiftool"})) GTEST_SKIP() << "convert or exiftool missing";
    ASSERT_TRUE(Shell("convert -size 64x48 xc:red a.jpg && exiftool -q -overwrite_original -Make=Cam a.jpg"));
    EXPECT_FALSE(ExifToolGroups(WorkPath("a.jpg")).contains("GPS:GPSLatitude"));
    Rename("<GPS Lat|nogps> <GPS Lng|nogps> <GPS Alt|noalt>", "a.jpg");
    EXPECT_TRUE(Exists("nogps nogps noalt.jpg")) << out_;
}

TEST_F(QorvcRealFileTest, DirectionControlsAndC1ControlsNeverReachAName) {
    if (!HaveTools({"convert", "exiftool"})) GTEST_SKIP() << "convert or exiftool missing";
    // U+202E makes "photo" + "gpj.exe" show as "photoexe.jpg"; U+0085 is a C1 control (next line).
    ASSERT_TRUE(Shell("convert -size 8x8 xc:red a.jpg && exiftool -q -overwrite_original "
                      "'-XMP-dc:Title=photo\xE2\x80\xAEgpj.exe' '-Model=A\xC2\x85Z \xE2\x81\xA6x\xE2\x81\xA9' a.jpg"));
    Rename("<Title> <Model>", "a.jpg");
    EXPECT_TRUE(Exists("photogpj.exe A Z x.jpg")) << out_;
}

// A photo set as a user has it: 40 JPEGs of many makes, a third resized after the camera wrote its size, some
// dated only in XMP, some not at all, some with a position. Each name must agree with what exiftool reads.
TEST_F(QorvcRealFileTest, FortyPhotosOfManyMakesAreNamedAsExifToolReadsThem) {
    if (!HaveTools({"convert", "exiftool"})) GTEST_SKIP() << "convert or exiftool missing";
    const char* makes[] = {"Canon", "NIKON CORPORATION", "SONY",   "FUJIFILM", "OLYMPUS CORPORATION", "Panasonic",
                           "Apple", "samsung",           "Google", "PENTAX"};
    ASSERT_TRUE(Shell("convert -size 80x60 gradient:red-blue small.jpg && convert -size 120x90 xc:green big.jpg"));
    std::string arguments;
    std::string names;
    constexpr int kPhotos = 40;
    for (int i = 0; i < kPhotos; ++i) {
        const std::string name = "p" + std::to_string(i) + ".jpg";
        ASSERT_TRUE(Shell(std::string("cp ") + (i % 2 ? "big.jpg " : "small.jpg ") + name));
        arguments +=
            "-q\n-overwrite_original\n-Make=" + std::string(makes[i % 10]) + "\n-Model=M" + std::to_string(i) + "\n";
        char date[32];
        std::snprintf(date, sizeof date, "20%02d:%02d:%02d %02d:%02d:%02d", 10 + i % 13, 1 + i % 12, 1 + i % 28, i % 24,
                      (i * 7) % 60, (i * 13) % 60);
        if (i % 5 == 1)
            arguments += std::string("-XMP-xmp:CreateDate=") + date + "\n";
        else if (i % 5 != 3)
            arguments += std::string("-DateTimeOriginal=") + date + "\n";
        // The camera's size, as every photo resized after it was taken still names it.
        if (i % 3 == 0) arguments += "-ExifImageWidth=4000\n-ExifImageHeight=3000\n";
        if (i % 6 == 2) arguments += "-XMP-exif:ExifImageWidth=1600\n-XMP-exif:ExifImageHeight=1200\n";
        if (i % 4 == 0)
            arguments += "-GPSLatitude=" + std::to_string(10 + i) + ".25\n-GPSLatitudeRef=" + (i % 8 ? "N" : "S") +
                         "\n-GPSLongitude=3.5\n-GPSLongitudeRef=E\n";
        arguments += name + "\n-execute\n";
        names += (names.empty() ? "" : ";") + name;
    }
    Write("exiftool.args", arguments);
    ASSERT_TRUE(Shell("exiftool -@ exiftool.args"));

    // What exiftool reads, taken before the run renames the files.
    std::set<std::string> expected;
    for (int i = 0; i < kPhotos; ++i) {
        const std::string name = "p" + std::to_string(i);
        const nlohmann::json theirs = ExifToolGroups(WorkPath(name + ".jpg"));
        std::string date = ExifToolText(theirs, {"ExifIFD:DateTimeOriginal", "XMP-xmp:CreateDate"});
        std::string dateText = "nodate";
        if (!date.empty()) {
            std::replace(date.begin(), date.end(), ':', '-');
            dateText = date.substr(0, 10) + "_" + date.substr(11, 2) + date.substr(14, 2) + date.substr(17, 2);
        }
        std::string position = "nogps";
        if (theirs.contains("Composite:GPSLatitude")) {
            char text[32];
            std::snprintf(text, sizeof text, "%.4f", theirs["Composite:GPSLatitude"].get<double>());
            position = text;
        }
        expected.insert(name + " " + dateText + " " + ExifToolText(theirs, {"File:ImageWidth"}) + "x" +
                        ExifToolText(theirs, {"File:ImageHeight"}) + " " + position + ".jpg");
    }
    Rename("<Name> <Img Year|nodate>-<Img Month|>-<Img Day|>_<Img Hour|><Img Min|><Img Sec|> <Width>x<Height> "
           "<GPS Lat|nogps>",
           names);
    std::set<std::string> actual;
    for (const auto& entry : std::filesystem::directory_iterator(Work()))
        if (entry.path().extension() == ".jpg" && entry.path().filename().string().starts_with("p"))
            actual.insert(entry.path().filename().string());
    // Both sides spell a missing date the same way only after the dashes of the pattern: bring them together.
    std::set<std::string> normalized;
    for (std::string name : actual) {
        if (const std::size_t at = name.find(" nodate--_ "); at != std::string::npos) name.replace(at, 11, " nodate ");
        normalized.insert(name);
    }
    EXPECT_EQ(normalized, expected) << out_;
}

// XMP writes a coordinate as text, "DDD,MM,SSk" or "DDD,MM.mmk". Each number is read whole, as exiftool reads it
// ("48.0" is 48); a text whose numbers are not plain (fractions such as "48/1", which exiftool takes for 48, 1
// and 51, a sign, an empty part) or that has a fraction of a degree gives no position rather than a made-up one. The
// packets are put into photos as written, so no tool tidies them first.
TEST_F(QorvcRealFileTest, XmpCoordinatesAreReadWholeOrNotAtAll) {
    if (!HaveTools({"convert", "exiftool"})) GTEST_SKIP() << "convert or exiftool missing";
    const struct {
        std::string Name, Latitude;
        bool Read;
    } photos[] = {
        {"a", "48.0,51,30.5N", true}, {"b", "48,51.5N", true},         {"c", "48,51,30.5s", true},
        {"d", "10.0,30.5S", true},    {"e", "48/1,51/1,30/1N", false}, {"f", "-48,51,30N", false},
        {"g", "48,,30N", false},      {"h", "4.8e1,51,30N", false},    {"i", "48.5,30N", false},
    };
    ASSERT_TRUE(Shell("convert -size 8x8 xc:red plain.jpg"));
    std::string names;
    std::set<std::string> expected;
    for (const auto& photo : photos) {
        Write(photo.Name + ".xmp", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                   "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                                   "rdf:about=\"\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" exif:GPSLatitude=\"" +
                                       photo.Latitude + "\" exif:GPSLongitude=\"2,17,40E\"/></rdf:RDF></x:xmpmeta>\n");
        ASSERT_TRUE(Shell("cp plain.jpg " + photo.Name + ".jpg && exiftool -q -overwrite_original '-xmp<=" +
                          photo.Name + ".xmp' " + photo.Name + ".jpg"));
        std::string position = "nogps";
        if (photo.Read) {
            const nlohmann::json theirs = test::ExifToolNumbers(WorkPath(photo.Name + ".jpg"));
            ASSERT_TRUE(theirs.contains("GPSLatitude")) << photo.Latitude;
            char text[32];
            std::snprintf(text, sizeof text, "%.4f", theirs["GPSLatitude"].get<double>());
            position = text;
        }
        expected.insert(photo.Name + " " + position + ".jpg");
        names += (names.empty() ? "" : ";") + photo.Name + ".jpg";
    }
    Rename("<Name> <GPS Lat|nogps>", names);
    std::set<std::string> actual;
    for (const auto& entry : std::filesystem::directory_iterator(Work()))
        if (entry.path().extension() == ".jpg" && entry.path().stem() != "plain")
            actual.insert(entry.path().filename().string());
    EXPECT_EQ(actual, expected) << out_;
}

// Each tag kind keeps the disc number under its own name: ID3v2.3 and v2.4 TPOS, the Vorbis comment DISCNUMBER,
// MP4 "disk". Every one names the file, as exiftool reads it.
TEST_F(QorvcRealFileTest, DiscNumberOfEveryTagKind) {
    if (!HaveTools({"ffmpeg", "exiftool"})) GTEST_SKIP() << "ffmpeg or exiftool missing";
    const struct {
        std::string Name;
        std::string Options;
        const char* ExifToolName;
    } files[] = {
        {"v23.mp3", "-id3v2_version 3", "ID3v2_3:PartOfSet"},
        {"v24.mp3", "-id3v2_version 4", "ID3v2_4:PartOfSet"},
        {"f.flac", "", "Vorbis:Discnumber"},
        {"o.ogg", "", "Vorbis:Discnumber"},
        {"m.m4a", "", "ItemList:DiskNumber"},
    };
    std::string names;
    for (const auto& file : files) {
        ASSERT_TRUE(Shell("ffmpeg -y -f lavfi -i sine=d=0.5 " + file.Options +
                          " -metadata disc=2/3 -metadata track=3/12 " + file.Name))
            << file.Name;
        const std::string theirs = ExifToolText(ExifToolGroups(WorkPath(file.Name)), {file.ExifToolName});
        EXPECT_TRUE(theirs == "2/3" || theirs == "2 of 3") << file.Name << ": " << theirs;
        names += (names.empty() ? "" : ";") + file.Name;
    }
    Rename("<Name> disc <Audio Disc> of <Audio DiscCount>", names);
    for (const auto& file : files) {
        const std::size_t dot = file.Name.find('.');
        const std::string expected = file.Name.substr(0, dot) + " disc 2 of 3" + file.Name.substr(dot);
        EXPECT_TRUE(Exists(expected)) << expected << "\n" << out_;
    }
}

// Photos edited in common photo software carry XMP beside EXIF, with the exposure values as fractions ("10/1",
// "8/1", "247/16"); XMP answers first, and the names must read as the EXIF values do.
TEST_F(QorvcRealFileTest, XmpNumbersAreNamedAsTheExifValues) {
    if (!HaveTools({"convert", "exiftool"})) GTEST_SKIP() << "convert or exiftool missing";
    const struct {
        std::string Name;
        std::string Exposure, FNumber, FocalLength;
        std::string Expected;
    } photos[] = {
        {"a.jpg", "10", "8", "15.4375", "a 10 8 15.44.jpg"},
        {"b.jpg", "0.3", "2.8", "100", "b 0.3 2.8 100.jpg"},
        {"c.jpg", "1/250", "5.6", "50", "c 1-250 5.6 50.jpg"},
    };
    std::string names;
    for (const auto& photo : photos) {
        ASSERT_TRUE(Shell("convert -size 32x24 xc:red " + photo.Name + " && exiftool -q -overwrite_original" +
                          " -ExposureTime=" + photo.Exposure + " -XMP-exif:ExposureTime=" + photo.Exposure +
                          " -FNumber=" + photo.FNumber + " -XMP-exif:FNumber=" + photo.FNumber + " -FocalLength=" +
                          photo.FocalLength + " -XMP-exif:FocalLength=" + photo.FocalLength + " " + photo.Name));
        names += (names.empty() ? "" : ";") + photo.Name;
    }
    // The packet holds fractions, so the case shows the fault.
    const test::ToolResult packet = test::RunTool("exiftool", {"-b", "-XMP", WorkPath("a.jpg")});
    EXPECT_NE(packet.Output.find(">10/1<"), std::string::npos) << packet.Output;
    EXPECT_NE(packet.Output.find(">247/16<"), std::string::npos) << packet.Output;
    Rename("<Name> <ExposureTime> <FNumber> <FocalLength>", names);
    for (const auto& photo : photos)
        EXPECT_TRUE(Exists(photo.Expected)) << photo.Expected << "\n" << out_;
}

// Songs whose tags no common tool writes, built from a lame file's audio: a version 2.3 tag unsynchronised as
// a whole (its UTF-16 byte-order marks stored FF 00 FE), version 2.4 frames unsynchronised one by one, version
// 2.4 sizes written plain before the artist, and a second tag and junk between the tag and the audio, whose
// byte pairs look like a 32 kHz stereo frame. exiftool reads the unsynchronised tags the same way.
TEST_F(QorvcRealFileTest, UnsynchronisedAndPlainSizedTagsAndJunkBeforeTheAudio) {
    if (!HaveTools({"sox", "lame", "exiftool"})) GTEST_SKIP() << "sox, lame or exiftool missing";
    ASSERT_TRUE(Shell("sox -q -n -r 44100 -c 2 -b 16 tone.wav synth 0.5 sine 440 && "
                      "lame --quiet --id3v2-only --tt Song --ta Band tone.wav clean.mp3"));
    const std::string clean = Read("clean.mp3");
    ASSERT_EQ(clean.substr(0, 3), "ID3");
    const auto syncSafe = [](std::size_t value) {
        std::string bytes;
        for (int shift = 21; shift >= 0; shift -= 7)
            bytes += static_cast<char>((value >> shift) & 0x7F);
        return bytes;
    };
    std::size_t tagSize = 0;
    for (int i = 6; i < 10; ++i)
        tagSize = tagSize << 7 | (static_cast<unsigned char>(clean[static_cast<std::size_t>(i)]) & 0x7F);
    const std::string audio = clean.substr(10 + tagSize);
    const auto tag = [&](char version, char flags, const std::string& frames) {
        return std::string("ID3") + version + '\0' + flags + syncSafe(frames.size()) + frames;
    };
    const auto frame = [](const std::string& id, const std::string& sizeBytes, char flags, const std::string& body) {
        return id + sizeBytes + '\0' + flags + body;
    };
    const auto plainSize = [](std::size_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    const auto unsynchronised = [](const std::string& bytes) {
        std::string stored;
        for (const char c : bytes)
            stored += c == '\xFF' ? std::string("\xFF\0", 2) : std::string(1, c);
        return stored;
    };
    // "Ärtist Ω" and "Titel" in UTF-16 with a little-endian byte-order mark.
    const std::string artist("\x01\xFF\xFE\xC4\0r\0t\0i\0s\0t\0 \0\xA9\x03", 19);
    const std::string title("\x01\xFF\xFE"
                            "T\0i\0t\0e\0l\0",
                            13);
    const std::string frames23 =
        frame("TPE1", plainSize(artist.size()), 0, artist) + frame("TIT2", plainSize(title.size()), 0, title);
    Write("u23.mp3", tag(3, '\x80', unsynchronised(frames23)) + audio);
    const std::string frames24 = frame("TPE1", syncSafe(unsynchronised(artist).size()), 2, unsynchronised(artist)) +
                                 frame("TIT2", syncSafe(unsynchronised(title).size()), 2, unsynchronised(title));
    Write("u24.mp3", tag(4, 0, frames24) + audio);
    std::string picture = std::string("\0image/png\0\x03\0", 13);
    for (int i = 0; i < 512; ++i)
        picture += static_cast<char>(i % 256);
    const std::string plain = frame("TIT2", plainSize(6), 0, std::string("\x03Title")) +
                              frame("APIC", plainSize(picture.size()), 0, picture) +
                              frame("TPE1", plainSize(7), 0, std::string("\x03Player"));
    Write("p24.mp3", tag(4, 0, plain) + audio);
    std::string decoys;
    for (int i = 0; i < 40; ++i)
        decoys += std::string("\xFF\xFB\x98\x00", 4);
    const std::string secondTag = tag(4, 0, frame("APIC", syncSafe(decoys.size()), 0, decoys));
    Write("junk.mp3", clean.substr(0, 10 + tagSize) + secondTag + decoys + audio);

    for (const char* name : {"u23.mp3", "u24.mp3"}) {
        const nlohmann::json theirs = test::ExifToolNumbers(WorkPath(name));
        EXPECT_EQ(theirs.value("Artist", ""), "\xC3\x84rtist \xCE\xA9") << name;
        EXPECT_EQ(theirs.value("Title", ""), "Titel") << name;
    }
    const nlohmann::json cleanFacts = test::ExifToolNumbers(WorkPath("clean.mp3"));
    ASSERT_EQ(cleanFacts.value("ChannelMode", -1), 1) << "joint stereo";

    Rename("<Name> = <Artist> - <Title> <AudioSampleRate> <ChannelMode>", "u23.mp3;u24.mp3;p24.mp3;junk.mp3");
    for (const char* expected :
         {"u23 = \xC3\x84rtist \xCE\xA9 - Titel 44100 Joint Stereo.mp3",
          "u24 = \xC3\x84rtist \xCE\xA9 - Titel 44100 Joint Stereo.mp3", "p24 = Player - Title 44100 Joint Stereo.mp3",
          "junk = Band - Song 44100 Joint Stereo.mp3"})
        EXPECT_TRUE(Exists(expected)) << expected << "\n" << out_;
}

// A bare XMP packet with these properties in one description, as a tool other than exiftool may write it.
std::string XmpPacketOf(const std::string& properties) {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\""
           " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">" +
           properties + "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

// XMP dates may leave out the seconds (then the zone follows the minutes), or be a month or a year alone; the
// clock time is kept as written. A date no form reads gives way to the EXIF date of the photo.
TEST_F(QorvcRealFileTest, XmpDatesWithoutSecondsOrPartialAndTheirFallBack) {
    if (!HaveTools({"convert", "exiftool"})) GTEST_SKIP() << "convert or exiftool missing";
    const std::string exifDate = " -EXIF:DateTimeOriginal='2020:01:05 15:04:33' ";
    const struct {
        std::string Name, CreateDate, TheirText, Expected;
    } photos[] = {
        {"zone", "2020-01-05T15:04+02:00", "2020:01:05 15:04+02:00", "zone 2020-01-05 15.04.00.jpg"},
        {"utc", "2020-01-05T15:04Z", "2020:01:05 15:04Z", "utc 2020-01-05 15.04.00.jpg"},
        {"month", "2020-01", "2020:01", "month 2020-01-01 00.00.00.jpg"},
    };
    std::string names;
    for (const auto& photo : photos) {
        ASSERT_TRUE(Shell("convert -size 32x24 xc:red " + photo.Name + ".jpg && exiftool -q -overwrite_original" +
                          exifDate + "-XMP-xmp:CreateDate=" + photo.CreateDate + " " + photo.Name + ".jpg"));
        EXPECT_EQ(ExifToolText(ExifToolGroups(WorkPath(photo.Name + ".jpg")), {"XMP-xmp:CreateDate"}), photo.TheirText);
        names += photo.Name + ".jpg;";
    }
    // exiftool refuses to write a date it cannot read, so that packet is written whole.
    Write("free.xmp", XmpPacketOf("<xmp:CreateDate>sometime in 2020</xmp:CreateDate>"));
    ASSERT_TRUE(Shell("convert -size 32x24 xc:red free.jpg && exiftool -q -overwrite_original '-xmp<=free.xmp'" +
                      exifDate + "free.jpg"));
    EXPECT_EQ(ExifToolText(ExifToolGroups(WorkPath("free.jpg")), {"XMP-xmp:CreateDate"}), "sometime in 2020");
    Rename("<Name> <Img Year>-<Img Month>-<Img Day> <Img Hour>.<Img Min>.<Img Sec>", names + "free.jpg");
    for (const auto& photo : photos)
        EXPECT_TRUE(Exists(photo.Expected)) << photo.Expected << "\n" << out_;
    EXPECT_TRUE(Exists("free 2020-01-05 15.04.33.jpg")) << out_;
}

// The altitude is signed as exiftool's composite altitude is: below sea level (EXIF or XMP reference 1) is
// negative, and an XMP altitude written as a fraction is read.
TEST_F(QorvcRealFileTest, AltitudeBelowSeaLevelAndAsAnXmpFraction) {
    if (!HaveTools({"convert", "exiftool"})) GTEST_SKIP() << "convert or exiftool missing";
    const std::string position = " -GPSLatitude=52.37 -GPSLatitudeRef=N -GPSLongitude=4.9 -GPSLongitudeRef=E ";
    ASSERT_TRUE(Shell("convert -size 32x24 xc:red exif.jpg && exiftool -q -overwrite_original" + position +
                      "-GPSAltitude=166.3 '-GPSAltitudeRef=Below Sea Level' exif.jpg"));
    ASSERT_TRUE(Shell("convert -size 32x24 xc:red xmp.jpg && exiftool -q -overwrite_original"
                      " '-XMP-exif:GPSLatitude=52.37 N' '-XMP-exif:GPSLongitude=4.9 E' -XMP-exif:GPSAltitude=166.3"
                      " '-XMP-exif:GPSAltitudeRef=Below Sea Level' xmp.jpg"));
    Write("fraction.xmp", XmpPacketOf("<exif:GPSLatitude>52,22.2N</exif:GPSLatitude>"
                                      "<exif:GPSLongitude>4,54.0E</exif:GPSLongitude>"
                                      "<exif:GPSAltitude>358/10</exif:GPSAltitude>"
                                      "<exif:GPSAltitudeRef>0</exif:GPSAltitudeRef>"));
    ASSERT_TRUE(Shell("convert -size 32x24 xc:red fraction.jpg && exiftool -q -overwrite_original"
                      " '-xmp<=fraction.xmp' fraction.jpg"));
    const char* files[] = {"exif", "xmp", "fraction"};
    std::vector<std::string> expected;
    for (const char* file : files) {
        const std::string theirs =
            ExifToolText(ExifToolGroups(WorkPath(std::string(file) + ".jpg")), {"Composite:GPSAltitude"});
        ASSERT_FALSE(theirs.empty()) << file;
        char metres[32];
        std::snprintf(metres, sizeof metres, "%.0f", std::stod(theirs));
        expected.push_back(std::string(file) + " " + metres + ".jpg");
    }
    EXPECT_EQ(expected, (std::vector<std::string>{"exif -166.jpg", "xmp -166.jpg", "fraction 36.jpg"}));
    Rename("<Name> <GPS Alt>", "exif.jpg;xmp.jpg;fraction.jpg");
    for (const std::string& name : expected)
        EXPECT_TRUE(Exists(name)) << name << "\n" << out_;
}

// `exiftool -j -G1` of a file under Work(): the texts exiftool prints; an empty object when it fails.
nlohmann::json ExifToolPrinted(const std::string& path) {
    const test::ToolResult run = test::RunTool("exiftool", {"-j", "-G1", path});
    const nlohmann::json parsed = nlohmann::json::parse(run.Output, nullptr, false);
    return parsed.is_array() && !parsed.empty() ? parsed[0] : nlohmann::json::object();
}

// XMP positions in degrees, minutes and seconds ("48,51,30.5S"), which exiftool reads but rewrites as decimal
// minutes: the packets are written whole, as other tools leave them.
TEST_F(QorvcRealFileTest, XmpPositionInDegreesMinutesAndSeconds) {
    if (!HaveTools({"convert", "exiftool"})) GTEST_SKIP() << "convert or exiftool missing";
    const struct {
        std::string Name, Latitude, Longitude;
    } photos[] = {{"tenths", "48,51,30.5S", "2,17,40E"}, {"whole", "48,51,30S", "2,17,40W"}};
    std::string names;
    std::vector<std::string> expected;
    for (const auto& photo : photos) {
        Write(photo.Name + ".xmp", XmpPacketOf("<exif:GPSLatitude>" + photo.Latitude + "</exif:GPSLatitude>" +
                                               "<exif:GPSLongitude>" + photo.Longitude + "</exif:GPSLongitude>"));
        ASSERT_TRUE(Shell("convert -size 32x24 xc:red " + photo.Name +
                          ".jpg && exiftool -q -overwrite_original '-xmp<=" + photo.Name + ".xmp' " + photo.Name +
                          ".jpg"));
        const nlohmann::json theirs = ExifToolGroups(WorkPath(photo.Name + ".jpg"));
        const std::string latitude = ExifToolText(theirs, {"XMP-exif:GPSLatitude"});
        const std::string longitude = ExifToolText(theirs, {"XMP-exif:GPSLongitude"});
        ASSERT_FALSE(latitude.empty() || longitude.empty()) << photo.Name;
        char position[64];
        std::snprintf(position, sizeof position, "%.4f %.4f", std::stod(latitude), std::stod(longitude));
        expected.push_back(photo.Name + " " + position + ".jpg");
        names += photo.Name + ".jpg;";
    }
    EXPECT_EQ(expected, (std::vector<std::string>{"tenths -48.8585 2.2944.jpg", "whole -48.8583 -2.2944.jpg"}));
    Rename("<Name> <GPS Lat|nogps> <GPS Lng|nogps>", names);
    for (const std::string& name : expected)
        EXPECT_TRUE(Exists(name)) << name << "\n" << out_;
}

// A position without an altitude has no altitude, so a default stands in for it.
TEST_F(QorvcRealFileTest, PositionWithoutAltitudeHasNone) {
    if (!HaveTools({"convert", "exiftool"})) GTEST_SKIP() << "convert or exiftool missing";
    ASSERT_TRUE(Shell("convert -size 32x24 xc:red a.jpg && exiftool -q -overwrite_original -GPSLatitude=52.37 "
                      "-GPSLatitudeRef=N -GPSLongitude=4.9 -GPSLongitudeRef=E a.jpg"));
    const nlohmann::json theirs = ExifToolGroups(WorkPath("a.jpg"));
    EXPECT_TRUE(theirs.contains("GPS:GPSLatitude"));
    EXPECT_FALSE(theirs.contains("GPS:GPSAltitude"));
    Rename("<GPS Lat> <GPS Alt|none>", "a.jpg");
    EXPECT_TRUE(Exists("52.3700 none.jpg")) << out_;
}

// Shutter speeds of a second or longer (an APEX value of 0 or below) and just below: the exposure they stand for,
// as exiftool prints it.
TEST_F(QorvcRealFileTest, ShutterSpeedOfASecondOrLonger) {
    if (!HaveTools({"convert", "exiftool"})) GTEST_SKIP() << "convert or exiftool missing";
    const struct {
        std::string Name, Seconds, Expected;
    } photos[] = {{"a", "30", "30"}, {"b", "2", "2"}, {"c", "0.6", "0.6"}, {"d", "1/250", "1/250"}};
    std::string names;
    for (const auto& photo : photos) {
        ASSERT_TRUE(Shell("convert -size 32x24 xc:red " + photo.Name + ".jpg && exiftool -q -overwrite_original " +
                          "-ExifIFD:ShutterSpeedValue=" + photo.Seconds + " " + photo.Name + ".jpg"));
        EXPECT_EQ(ExifToolText(ExifToolPrinted(WorkPath(photo.Name + ".jpg")), {"ExifIFD:ShutterSpeedValue"}),
                  photo.Expected);
        names += photo.Name + ".jpg;";
    }
    Rename("<Name> <ShutterSpeedValue>", names);
    for (const char* name : {"a 30.jpg", "b 2.jpg", "c 0.6.jpg", "d 1-250.jpg"})
        EXPECT_TRUE(Exists(name)) << name << "\n" << out_;
}

// A photo an editor touched holds its enumerated EXIF fields in XMP as numbers, and the Flash field as a
// structure; they name it as the EXIF fields do, with the texts exiftool prints.
TEST_F(QorvcRealFileTest, XmpCopiesOfEnumeratedFieldsNameAsExifDoes) {
    if (!HaveTools({"convert", "exiftool"})) GTEST_SKIP() << "convert or exiftool missing";
    ASSERT_TRUE(Shell("convert -size 32x24 xc:red e.jpg && exiftool -q -overwrite_original -n -XMP-tiff:Orientation=6 "
                      "-XMP-exif:MeteringMode=5 -XMP-exif:ExposureProgram=3 -XMP-exif:ColorSpace=1 "
                      "-XMP-exif:FlashFired=True -XMP-exif:FlashReturn=3 -XMP-exif:FlashMode=3 "
                      "-XMP-exif:FlashFunction=False -XMP-exif:FlashRedEyeMode=False e.jpg"));
    ASSERT_TRUE(Shell("convert -size 32x24 xc:red x.jpg && exiftool -q -overwrite_original -n -EXIF:Orientation=6 "
                      "-EXIF:MeteringMode=5 -EXIF:ExposureProgram=3 -EXIF:ColorSpace=1 -EXIF:Flash=31 x.jpg"));
    const nlohmann::json edited = ExifToolPrinted(WorkPath("e.jpg"));
    const nlohmann::json camera = ExifToolPrinted(WorkPath("x.jpg"));
    const std::string theirs =
        ExifToolText(edited, {"XMP-tiff:Orientation"}) + ", " + ExifToolText(edited, {"XMP-exif:MeteringMode"}) + ", " +
        ExifToolText(edited, {"XMP-exif:ExposureProgram"}) + ", " + ExifToolText(edited, {"XMP-exif:ColorSpace"}) +
        ", " + ExifToolText(camera, {"ExifIFD:Flash"});
    EXPECT_EQ(theirs, "Rotate 90 CW, Multi-segment, Aperture-priority AE, sRGB, Auto, Fired, Return detected");
    Rename("<Name> <Orientation>, <MeteringMode>, <ExposureProgram>, <ColorSpace>, <Flash>", "e.jpg;x.jpg");
    EXPECT_TRUE(Exists("e " + theirs + ".jpg")) << out_;
    EXPECT_TRUE(Exists("x " + theirs + ".jpg")) << out_;
}

// A top-down bitmap (negative height in its header) is as high as exiftool says.
TEST_F(QorvcRealFileTest, TopDownBitmapHasItsHeight) {
    if (!HaveTools({"convert", "exiftool"})) GTEST_SKIP() << "convert or exiftool missing";
    ASSERT_TRUE(Shell("convert -size 40x30 xc:blue b.bmp"));
    std::string bytes = Read("b.bmp");
    ASSERT_GT(bytes.size(), 26u);
    const std::uint32_t negated = 0u - 30u;
    for (std::size_t i = 0; i < 4; ++i)
        bytes[22 + i] = static_cast<char>(negated >> (8 * i));
    Write("topdown.bmp", bytes);
    EXPECT_EQ(ExifToolText(ExifToolGroups(WorkPath("topdown.bmp")), {"File:ImageHeight"}), "30");
    Rename("<Name> <Width>x<Height>", "topdown.bmp");
    EXPECT_TRUE(Exists("topdown 40x30.bmp")) << out_;
}

// Windows Media files may carry "WM/Track", counted from 0, beside "WM/TrackNumber", counted from 1; ffmpeg
// writes the second for a track and either under its own name.
TEST_F(QorvcRealFileTest, WmaTrackNumberWinsOverTheZeroBasedTrack) {
    if (!HaveTools({"ffmpeg", "exiftool"})) GTEST_SKIP() << "ffmpeg or exiftool missing";
    const std::string tone = "ffmpeg -y -f lavfi -i sine=d=0.5 -c:a wmav2 ";
    ASSERT_TRUE(Shell(tone + "-metadata track=6/15 number.wma"));
    ASSERT_TRUE(Shell(tone + "-metadata WM/Track=5 -metadata WM/TrackNumber=6/15 both.wma"));
    ASSERT_TRUE(Shell(tone + "-metadata WM/Track=5 zero.wma"));
    const nlohmann::json both = ExifToolGroups(WorkPath("both.wma"));
    EXPECT_EQ(ExifToolText(both, {"ASF:TrackNumber"}), "6/15");
    EXPECT_EQ(ExifToolText(both, {"ASF:Track"}), "5");
    EXPECT_EQ(ExifToolText(ExifToolGroups(WorkPath("zero.wma")), {"ASF:TrackNumber"}), "");
    Rename("<Name> <Audio Track> <Audio TrackCount>", "number.wma;both.wma;zero.wma");
    for (const char* name : {"number 06 15.wma", "both 06 15.wma", "zero 6 0.wma"})
        EXPECT_TRUE(Exists(name)) << name << "\n" << out_;
}

} // namespace
} // namespace qorv::e2e
