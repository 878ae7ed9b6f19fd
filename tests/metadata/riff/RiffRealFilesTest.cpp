// The RIFF reader on WAVE and AVI files ffmpeg makes and WebP files ImageMagick makes at test time, read through
// the reader table as an item reads them; the numbers agree with exiftool's. Skipped without the tools.
#include "metadata/MetaFileFactory.h"

#include "support/ByteWriter.h"
#include "support/MediaTools.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace qorv {
namespace {

// The key our reader stores a value under, paired with the key exiftool's JSON gives for the same
// value.
struct KeyPairRiffReal {
    std::string Ours;
    std::string ExifTool;
};

// Every key both read, our whole numbers against exiftool's rounded half to even (durations and 29.97 fps).
void ExpectAgreementRiffReal(const TMetaData& reader, const nlohmann::json& exif,
                             const std::vector<KeyPairRiffReal>& keys) {
    for (const KeyPairRiffReal& key : keys) {
        SCOPED_TRACE(key.Ours + " / " + key.ExifTool);
        // A fatal assertion here returns from this function, so once exiftool lacks a key or gives
        // it as text, the keys after it go unchecked.
        ASSERT_TRUE(exif.contains(key.ExifTool) && exif[key.ExifTool].is_number());
        // Under the default rounding mode, nearbyint sends halves to the even neighbour: 1.5 gives
        // 2 and 2.5 gives 2, while 29.97 gives 30.
        const double expected = std::nearbyint(exif[key.ExifTool].get<double>());
        // The comparison is on text, so the reader must store a bare integer such as "30", not
        // "30.0".
        EXPECT_EQ(reader.GetValue(key.Ours), std::to_string(static_cast<long long>(expected)));
    }
}

// Reads the whole file in binary; a path that cannot be opened gives an empty string, which the
// size assertion in PrefixExifChunk then rejects.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file with "Exif" and two zero bytes put before the TIFF block of its EXIF chunk, as converters that copy a
// JPEG's APP1 body write it; every other chunk is kept as it is.
void PrefixExifChunk(const std::string& path) {
    const std::string file = ReadFileBytes(path);
    ASSERT_GE(file.size(), 12u);
    test::ByteWriter body;
    // Offset 12 skips "RIFF", the 4-byte RIFF size and the 4-byte form type, so the walk starts at
    // the first chunk header.
    std::size_t pos = 12;
    bool prefixed = false;
    // Stops once fewer than 8 bytes remain for a chunk id and size; a shorter tail is dropped from
    // the rewritten file.
    while (pos + 8 <= file.size()) {
        const std::string id = file.substr(pos, 4);
        const auto byteAt = [&](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(file[pos + 4 + i])}; };
        // Chunk sizes are little-endian: bytes 10 00 00 00 give 16.
        const std::uint32_t size = byteAt(0) | byteAt(1) << 8 | byteAt(2) << 16 | byteAt(3) << 24;
        // A size that runs past the file fails the test here, before substr could quietly copy
        // fewer bytes.
        ASSERT_LE(size, file.size() - pos - 8);
        std::string data = file.substr(pos + 8, size);
        if (id == "EXIF") {
            // The explicit length of 6 keeps both zero bytes, which a plain literal would cut at
            // the first one.
            data.insert(0, std::string("Exif\0\0", 6));
            prefixed = true;
        }
        body.Chunk(id, data);
        // Chunks are padded to even length, so a 5-byte chunk moves pos on by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    ASSERT_TRUE(prefixed) << "the file has no EXIF chunk";
    test::ByteWriter out;
    // The RIFF size is recomputed because the EXIF chunk grew by 6 bytes: 4 for the form type
    // copied from bytes 8 to 11, plus the rebuilt chunks.
    out.Append("RIFF").U32LE(static_cast<std::uint32_t>(4 + body.Size())).Append(file.substr(8, 4)).Append(body.Str());
    // Truncates and rewrites the file in place, so later readers of path see only the prefixed
    // version.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << out.Str();
}

// "48 deg 51' 30.60\" N" as decimal degrees, south and west negative; NAN when the text is not one.
double DecimalDegrees(const std::string& text) {
    double degrees = NAN, minutes = NAN, seconds = NAN;
    char direction = 0;
    // All four fields must convert, so a value without its reference letter gives NAN; a space in
    // the format matches any run of whitespace.
    if (std::sscanf(text.c_str(), "%lf deg %lf' %lf\" %c", &degrees, &minutes, &seconds, &direction) != 4) return NAN;
    // "48 deg 51' 30.60\" N" gives 48 + 51/60 + 30.6/3600 = 48.8585.
    const double value = degrees + minutes / 60 + seconds / 3600;
    return direction == 'S' || direction == 'W' ? -value : value;
}

// Every test here compares against exiftool, so SetUp skips the whole fixture without it; each
// test checks its own generating tool.
class RiffRealFiles : public testing::Test {
protected:
    void SetUp() override {
        if (!test::HasTool("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    }

    // Runs the tool that makes path, then reads path with the reader its extension chooses; nullptr when the
    // tool failed.
    std::unique_ptr<TMetaData> MakeAndRead(const std::string& tool, std::vector<std::string> arguments,
                                           const std::string& name) {
        // path_ is set before the tool runs so the test can hand the same file to exiftool
        // afterwards.
        path_ = dir_ / name;
        // The output file goes last, where both ffmpeg and convert expect it.
        arguments.push_back(path_);
        const test::ToolResult run = test::RunTool(tool, arguments);
        // A tool that fails to start or exits non-zero yields nullptr, which the callers'
        // ASSERT_TRUE turns into a failure, not a skip.
        if (!run.Started || run.ExitCode != 0) return nullptr;
        std::unique_ptr<TMetaData> reader = TMetaFileFactory::CreateReaderForFile(path_);
        if (reader) {
            // A failed load is recorded but the reader is still returned, so the value checks that
            // follow still run and show what was read.
            EXPECT_TRUE(TMetaFileFactory::LoadReader(*reader, path_));
        }
        return reader;
    }

    test::TempDir dir_;
    // Holds only the most recent file; each MakeAndRead overwrites it, so tests read it right
    // after the call that made it.
    std::string path_;
};

TEST_F(RiffRealFiles, WaveAndAviFromFfmpeg) {
    if (!test::HasTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    // A shared 440 Hz generated tone serves as the audio input for both the WAVE and the AVI.
    const std::vector<std::string> sine = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"};
    // "-v error" silences progress output and "-y" overwrites a file left by an earlier case.
    std::vector<std::string> wave = {"-v", "error", "-y"};
    wave.insert(wave.end(), sine.begin(), sine.end());
    // 1.6 seconds: a duration cut to whole seconds instead of rounded would show.
    wave.insert(wave.end(), {"-t", "1.6", "-ac", "2", "-metadata", "title=Tune", "-metadata", "artist=Someone"});
    const auto wav = MakeAndRead("ffmpeg", wave, "sound.wav");
    ASSERT_TRUE(wav);
    ExpectAgreementRiffReal(*wav, test::ExifToolNumbers(path_),
                            {{"AudioChannels", "NumChannels"},
                             {"AudioSampleRate", "SampleRate"},
                             {"BitsPerSample", "BitsPerSample"},
                             {"Duration", "Duration"}});
    // Text values are checked against the metadata written above, not against exiftool.
    EXPECT_EQ(wav->GetValue("AudioFormat"), "PCM");
    EXPECT_EQ(wav->GetValue("Title"), "Tune");
    EXPECT_EQ(wav->GetValue("Artist"), "Someone");

    // 30000/1001 is about 29.97 fps, which exiftool's VideoFrameRate carries and
    // ExpectAgreementRiffReal rounds to 30.
    std::vector<std::string> video = {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=30000/1001"};
    video.insert(video.end(), sine.begin(), sine.end());
    // "-vtag XVID" sets the stream's FourCC, which the reader must report as Codec.
    video.insert(video.end(), {"-t", "1.6", "-c:v", "mpeg4", "-vtag", "XVID", "-c:a", "pcm_s16le"});
    const auto avi = MakeAndRead("ffmpeg", video, "video.avi");
    ASSERT_TRUE(avi);
    ExpectAgreementRiffReal(*avi, test::ExifToolNumbers(path_),
                            {{"ImageWidth", "ImageWidth"},
                             {"ImageHeight", "ImageHeight"},
                             {"FrameRate", "VideoFrameRate"},
                             {"Duration", "Duration"},
                             {"AudioChannels", "NumChannels"},
                             {"AudioSampleRate", "SampleRate"}});
    EXPECT_EQ(avi->GetValue("Codec"), "XVID");
}

TEST_F(RiffRealFiles, WebPFromImageMagick) {
    if (!test::HasTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    // The odd 301x203 size catches a width or height off by one, as WebP stores the dimensions of
    // its lossless and extended formats minus one.
    const struct {
        std::string Name;
        std::vector<std::string> Arguments;
    } cases[] = {
        {"lossy.webp", {"-size", "301x203", "xc:red"}},
        {"lossless.webp", {"-size", "301x203", "xc:red", "-define", "webp:lossless=true"}},
        {"extended.webp", {"-size", "301x203", "xc:rgba(255,0,0,0.5)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto webp = MakeAndRead("convert", c.Arguments, c.Name);
        ASSERT_TRUE(webp);
        ExpectAgreementRiffReal(*webp, test::ExifToolNumbers(path_),
                                {{"ImageWidth", "ImageWidth"}, {"ImageHeight", "ImageHeight"}});
    }

    // exiftool adds an EXIF and an XMP chunk (and turns the file into an extended one).
    const test::ToolResult tagged =
        test::RunTool("exiftool", {"-q", "-overwrite_original", "-Make=Canon", "-XMP-xmp:Rating=3", path_});
    ASSERT_EQ(tagged.ExitCode, 0);
    const auto reader = TMetaFileFactory::CreateReaderForFile(path_);
    ASSERT_TRUE(reader && TMetaFileFactory::LoadReader(*reader, path_));
    EXPECT_EQ(reader->GetValue("Make"), "Canon");
    EXPECT_EQ(reader->GetValue("Rating"), "3");
    // The size must still read correctly after exiftool has rewritten the file's chunks.
    EXPECT_EQ(reader->GetValue("ImageWidth"), "301");
}

TEST_F(RiffRealFiles, WebPExifChunkWithJpegHeader) {
    if (!test::HasTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    // The reader made here is only checked for success; the assertions below use a fresh reader on
    // the rewritten file.
    const auto made = MakeAndRead("convert", {"-size", "64x48", "xc:blue"}, "converted.webp");
    ASSERT_TRUE(made);
    const test::ToolResult tagged =
        test::RunTool("exiftool", {"-q", "-overwrite_original", "-Make=Canon", "-Model=EOS 80D",
                                   "-DateTimeOriginal=2021:05:06 07:08:09", "-GPSLatitude=48.8585", "-GPSLatitudeRef=N",
                                   "-GPSLongitude=2.2945", "-GPSLongitudeRef=W", path_});
    ASSERT_EQ(tagged.ExitCode, 0);
    PrefixExifChunk(path_);

    const nlohmann::json exif = test::ExifToolNumbers(path_);
    // Without exiftool's reading of the prefixed chunk there is nothing to compare with, so the
    // test stops with the JSON it got.
    ASSERT_TRUE(exif.contains("Make") && exif.contains("GPSLatitude") && exif.contains("GPSLongitude"))
        << "exiftool no longer reads the header-prefixed chunk: " << exif.dump();
    const auto reader = TMetaFileFactory::CreateReaderForFile(path_);
    ASSERT_TRUE(reader && TMetaFileFactory::LoadReader(*reader, path_));
    EXPECT_EQ(reader->GetValue("Make"), exif["Make"].get<std::string>());
    EXPECT_EQ(reader->GetValue("Model"), exif["Model"].get<std::string>());
    EXPECT_EQ(reader->GetValue("DateTimeOriginal"), exif["DateTimeOriginal"].get<std::string>());
    // The reader gives degrees as text and the reference letter separately; joining them lets
    // DecimalDegrees apply the sign, and 1e-4 degrees absorbs rounding in the stored seconds.
    EXPECT_NEAR(DecimalDegrees(reader->GetValue("GPSLatitude") + " " + reader->GetValue("GPSLatitudeRef")),
                exif["GPSLatitude"].get<double>(), 1e-4);
    EXPECT_NEAR(DecimalDegrees(reader->GetValue("GPSLongitude") + " " + reader->GetValue("GPSLongitudeRef")),
                exif["GPSLongitude"].get<double>(), 1e-4);
    EXPECT_EQ(reader->GetValue("ImageWidth"), "64");
}

} // namespace
} // namespace qorv
