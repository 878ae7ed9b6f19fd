// Files made at test time by ImageMagick and tagged by exiftool, read by TExif and compared with what exiftool
// itself reads from them (`exiftool -j -n -G1`: numbers unformatted, keys prefixed by their directory).
#include "metadata/blocks/Exif.h"

#include "metadata/blocks/ExifTagNames.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <sstream>

using namespace qorv;
using namespace qorv::blocks;
using namespace qorv::test;

namespace {

// Runs a shell command; the exit status and what it printed on standard output.
std::pair<int, std::string> Run(const std::string& command) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, {}};
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    return {::pclose(pipe), output};
}

bool HaveToolExif(const std::string& name) {
    return Run("command -v " + name + " >/dev/null 2>&1").first == 0;
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// The same tags written to every file: IFD0, EXIF and GPS directories, with texts, enumerations, rationals,
// a signed rational and GPS triples.
constexpr const char* kTagArguments =
    " -Make=NIKON -Model=X -Orientation#=6 -XResolution=300 -YResolution=300 -ResolutionUnit=inches"
    " -ExposureTime=1/250 -FNumber=2.8 -FocalLength=50 -ISO=400 -ExposureCompensation=-0.67"
    " -ExifImageWidth=64 -ExifImageHeight=48 -FocalLengthIn35mmFormat=75 -DateTimeOriginal='2021:06:30 14:05:09'"
    " -GPSLatitude=52.37 -GPSLatitudeRef=N -GPSLongitude=4.9 -GPSLongitudeRef=E -GPSAltitude=12.5"
    " -GPSAltitudeRef=0";

// Makes the image with ImageMagick and tags it with exiftool; false when either fails.
bool MakeTaggedImage(const std::string& path) {
    return Run("convert -size 64x48 xc:red " + Quoted(path) + " 2>/dev/null").first == 0 &&
           Run("exiftool -q -overwrite_original" + std::string(kTagArguments) + " " + Quoted(path)).first == 0;
}

nlohmann::json ExifToolValues(const std::string& path) {
    const auto [status, output] = Run("exiftool -j -n -G1 " + Quoted(path));
    if (status != 0) return nlohmann::json::object();
    return nlohmann::json::parse(output).at(0);
}

// The payload of the first APP1 segment that starts with "Exif\0\0": a walk over the JPEG markers up to the
// start of the scan.
std::string ExifSegmentExif(const std::string& jpeg) {
    const std::string identifier("Exif\0\0", 6);
    std::size_t pos = 2; // after the start-of-image marker
    while (pos + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[pos]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(jpeg[pos + 1]);
        const std::size_t length = static_cast<std::size_t>(static_cast<unsigned char>(jpeg[pos + 2])) << 8 |
                                   static_cast<unsigned char>(jpeg[pos + 3]);
        if (marker == 0xDA || length < 2 || length - 2 > jpeg.size() - pos - 4) break;
        const std::string payload = jpeg.substr(pos + 4, length - 2);
        if (marker == 0xE1 && payload.starts_with(identifier)) return payload;
        pos += 2 + length;
    }
    return {};
}

// How a value of ours is held against exiftool's unformatted one.
enum class CompareExif {
    Number,     // our number against exiftool's first number (both give the first of several values)
    Enumerated, // our text against the text of exiftool's number
    Text,
    Degrees, // our "d deg m' s\" R" against exiftool's decimal degrees
};

struct KeyCase {
    std::string_view Ours;
    std::string_view ExifTools; // exiftool's name, looked up in its IFD0, ExifIFD and GPS groups
    CompareExif How;
    std::uint16_t Tag = 0; // for Enumerated
};

// Keys whose text here is a plain number, a listed text, a text or a GPS position. ExposureTime has a test of
// its own (its text is a fraction); ShutterSpeedValue and ApertureValue are not written by exiftool's tag set
// above.
const KeyCase kKeys[] = {
    {"imagewidth", "ImageWidth", CompareExif::Number},
    {"imagelength", "ImageHeight", CompareExif::Number},
    {"bitspersample", "BitsPerSample", CompareExif::Number},
    {"samplesperpixel", "SamplesPerPixel", CompareExif::Number},
    {"photometricinterpretation", "PhotometricInterpretation", CompareExif::Number},
    {"planarconfiguration", "PlanarConfiguration", CompareExif::Number},
    {"xresolution", "XResolution", CompareExif::Number},
    {"yresolution", "YResolution", CompareExif::Number},
    {"fnumber", "FNumber", CompareExif::Number},
    {"focallength", "FocalLength", CompareExif::Number},
    {"photographicsensitivity", "ISO", CompareExif::Number},
    {"exposurebiasvalue", "ExposureCompensation", CompareExif::Number},
    {"pixelxdimension", "ExifImageWidth", CompareExif::Number},
    {"pixelydimension", "ExifImageHeight", CompareExif::Number},
    {"focallengthin35mmfilm", "FocalLengthIn35mmFormat", CompareExif::Number},
    {"gpsversionid", "GPSVersionID", CompareExif::Number},
    {"gpsaltituderef", "GPSAltitudeRef", CompareExif::Number},
    {"gpsaltitude", "GPSAltitude", CompareExif::Number},
    {"compression", "Compression", CompareExif::Enumerated, 259},
    {"orientation", "Orientation", CompareExif::Enumerated, 274},
    {"resolutionunit", "ResolutionUnit", CompareExif::Enumerated, 296},
    {"colorspace", "ColorSpace", CompareExif::Enumerated, 40961},
    {"make", "Make", CompareExif::Text},
    {"model", "Model", CompareExif::Text},
    {"datetimeoriginal", "DateTimeOriginal", CompareExif::Text},
    {"exifversion", "ExifVersion", CompareExif::Text},
    {"gpslatituderef", "GPSLatitudeRef", CompareExif::Text},
    {"gpslatitude", "GPSLatitude", CompareExif::Degrees},
    {"gpslongitude", "GPSLongitude", CompareExif::Degrees},
};

const nlohmann::json* FindExifToolValue(const nlohmann::json& values, std::string_view name) {
    for (const char* group : {"IFD0:", "ExifIFD:", "GPS:"}) {
        const auto found = values.find(group + std::string(name));
        if (found != values.end()) return &*found;
    }
    return nullptr;
}

double FirstNumber(const nlohmann::json& value) {
    if (value.is_number()) return value.get<double>();
    std::istringstream text(value.get<std::string>());
    double first = NAN;
    text >> first;
    return first;
}

double Degrees(const std::string& text) {
    double degrees = NAN, minutes = NAN, seconds = NAN;
    if (std::sscanf(text.c_str(), "%lf deg %lf' %lf", &degrees, &minutes, &seconds) != 3) return NAN;
    return degrees + minutes / 60 + seconds / 3600;
}

// Compares every listed key exiftool reports; returns how many were compared.
int CompareWithExifTool(const TExif& exif, const nlohmann::json& expected) {
    int compared = 0;
    for (const KeyCase& key : kKeys) {
        const nlohmann::json* theirs = FindExifToolValue(expected, key.ExifTools);
        if (theirs == nullptr) continue;
        ++compared;
        const std::string ours = exif.GetValue(key.Ours);
        SCOPED_TRACE(std::string(key.Ours) + ": ours \"" + ours + "\", exiftool " + theirs->dump());
        if (ours.empty()) {
            ADD_FAILURE() << "not read";
            continue;
        }
        switch (key.How) {
        case CompareExif::Number:
            // Rationals are written here with at most two decimals.
            EXPECT_NEAR(std::stod(ours), FirstNumber(*theirs), 0.005 + 1e-9);
            break;
        case CompareExif::Enumerated:
            EXPECT_EQ(ours, ExifValueText(key.Tag, theirs->get<std::uint32_t>()));
            break;
        case CompareExif::Text:
            EXPECT_EQ(ours, theirs->is_string() ? theirs->get<std::string>() : theirs->dump());
            break;
        case CompareExif::Degrees:
            EXPECT_NEAR(Degrees(ours), std::abs(theirs->get<double>()), 1e-6);
            break;
        }
    }
    return compared;
}

class ExifFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveToolExif("convert") || !HaveToolExif("exiftool")) GTEST_SKIP() << "ImageMagick or exiftool missing";
    }
    TempDir dir;
};

} // namespace

TEST_F(ExifFiles, JpegSegmentAgreesWithExifTool) {
    const std::string path = dir / "photo.jpg";
    ASSERT_TRUE(MakeTaggedImage(path));
    const std::string segment = ExifSegmentExif(ReadWholeFile(path));
    ASSERT_FALSE(segment.empty());
    TMemoryReaderStream stream(segment);
    stream.Seek(6);
    TExif exif;
    exif.LoadFromStream(stream);
    EXPECT_GE(CompareWithExifTool(exif, ExifToolValues(path)), 20);
}

TEST_F(ExifFiles, TiffFileAgreesWithExifTool) {
    const std::string path = dir / "photo.tif";
    ASSERT_TRUE(MakeTaggedImage(path));
    TFileReaderStream stream(path);
    TExif exif;
    exif.LoadFromStream(stream);
    EXPECT_GE(CompareWithExifTool(exif, ExifToolValues(path)), 25);
}

// The EXIF block of a JPEG made by ImageMagick and tagged by exiftool with the given arguments, read by TExif.
std::unique_ptr<TExif> ReadTaggedJpeg(const std::string& path, const std::string& arguments) {
    if (Run("convert -size 8x8 xc:red " + Quoted(path) + " 2>/dev/null").first != 0 ||
        Run("exiftool -q -overwrite_original " + arguments + " " + Quoted(path)).first != 0)
        return nullptr;
    const std::string segment = ExifSegmentExif(ReadWholeFile(path));
    if (segment.empty()) return nullptr;
    TMemoryReaderStream stream(segment);
    stream.Seek(6);
    auto exif = std::make_unique<TExif>();
    exif->LoadFromStream(stream);
    return exif;
}

// Exiftool's printed value of one tag (not -n: the form a person reads).
std::string ExifToolPrinted(const std::string& path, const std::string& tag) {
    const auto [status, output] = Run("exiftool -j -" + tag + " " + Quoted(path));
    if (status != 0) return {};
    const nlohmann::json value = nlohmann::json::parse(output).at(0).value(tag, nlohmann::json());
    return value.is_string() ? value.get<std::string>() : value.dump();
}

TEST_F(ExifFiles, ExposureTimesAreFractionsUpToAQuarterSecond) {
    // Exiftool prints longer times with one decimal; here they keep two, so only 1/3 s reads differently.
    const struct {
        std::string Written;
        std::string Expected;
        bool ExifToolAgrees;
    } cases[] = {
        {"1/250", "1/250", true}, {"1/8000", "1/8000", true}, {"0.2", "1/5", true}, {"1/4", "1/4", true},
        {"0.3", "0.3", true},     {"1/3", "0.33", false},     {"0.5", "0.5", true}, {"0.8", "0.8", true},
        {"1", "1", true},         {"2.5", "2.5", true},       {"30", "30", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Written);
        const std::string path = dir / "exposure.jpg";
        const auto exif = ReadTaggedJpeg(path, "-ExposureTime=" + c.Written);
        ASSERT_NE(exif, nullptr);
        EXPECT_EQ(exif->GetValue("ExposureTime"), c.Expected);
        if (c.ExifToolAgrees) {
            EXPECT_EQ(ExifToolPrinted(path, "ExposureTime"), c.Expected);
        }
        std::remove(path.c_str());
    }
}

TEST_F(ExifFiles, UserCommentWithoutItsCharacterCodeInBothByteOrders) {
    // Exiftool writes "ASCII" for plain text and "UNICODE" (UTF-16 in the block's byte order) for any other.
    for (const char* order : {"II", "MM"}) {
        for (const std::string comment : {"At the beach", "Zo\xC3\xAB at the beach", "\xE6\x97\xA5\xE6\x9C\xAC"}) {
            SCOPED_TRACE(std::string(order) + " " + comment);
            const std::string path = dir / "comment.jpg";
            const auto exif =
                ReadTaggedJpeg(path, std::string("-ExifByteOrder=") + order + " '-UserComment=" + comment + "'");
            ASSERT_NE(exif, nullptr);
            EXPECT_EQ(exif->GetValue("UserComment"), comment);
            EXPECT_EQ(ExifToolPrinted(path, "UserComment"), comment);
            std::remove(path.c_str());
        }
    }
}
