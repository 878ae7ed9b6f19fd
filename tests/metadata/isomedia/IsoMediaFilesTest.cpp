// The ISO media and JPEG 2000 readers on files that ffmpeg and ImageMagick make at test time, read through the
// reader table and checked against exiftool; and a 1 GB movie whose movie box follows the media data, read from
// a few KiB.
#include "metadata/MetaFileFactory.h"
#include "metadata/isomedia/QtffMeta.h"

#include "support/ByteWriter.h"
#include "support/MediaTools.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace qorv {
namespace {

// Pairs the key the reader stores a value under with the exiftool tag that should hold the same
// value.
struct KeyPairIsoMedia {
    std::string Ours;
    std::string ExifTool;
};

// Compares the reader's text with exiftool's value for each pair that exiftool reports. Text is
// compared after exiftool's trailing spaces are dropped, Duration is rounded half to even,
// FrameRate is compared as a number within 0.001, and other numbers are rounded half away from
// zero before comparing.
void ExpectAgreementIsoMedia(const TMetaData& reader, const nlohmann::json& exif,
                             const std::vector<KeyPairIsoMedia>& keys) {
    int compared = 0;
    for (const KeyPairIsoMedia& key : keys) {
        // A tag exiftool did not report is neither compared nor counted, so one key list can serve
        // containers that carry different tags.
        if (!exif.contains(key.ExifTool)) continue;
        ++compared;
        SCOPED_TRACE(key.Ours + " / " + key.ExifTool);
        const std::string ours = reader.GetValue(key.Ours);
        const nlohmann::json& theirs = exif[key.ExifTool];
        if (theirs.is_string()) {
            std::string text = theirs.get<std::string>();
            // Drops trailing spaces from exiftool's text so that padded text can equal the
            // reader's value.
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            EXPECT_EQ(ours, text);
        } else if (key.Ours == "Duration") {
            // The movies below run for 2.5 s, so exiftool's 2.5 must give "2". std::llround would
            // give "3".
            EXPECT_EQ(ours, std::to_string(std::llrint(theirs.get<double>()))); // halves to even
        } else if (key.Ours == "FrameRate") {
            // The reader writes a rounded rate, for example "23.976" for 24000/1001 = 23.97602…;
            // the gap of about 0.00002 lies within the tolerance.
            EXPECT_NEAR(std::strtod(ours.c_str(), nullptr), theirs.get<double>(), 0.001);
        } else {
            EXPECT_EQ(ours, std::to_string(std::llround(theirs.get<double>())));
        }
    }
    // Makes sure at least one tag was compared, so a file for which exiftool reports none of the
    // tags does not pass silently.
    EXPECT_GT(compared, 0);
}

class IsoMediaFiles : public testing::Test {
protected:
    // The factory picks the reader type from the file. A failed load is recorded as a test failure
    // but the reader is still returned. A null pointer, meaning no reader matched, is left to the
    // caller's assertion.
    std::unique_ptr<TMetaData> Load(const std::string& path) {
        std::unique_ptr<TMetaData> reader = TMetaFileFactory::CreateReaderForFile(path);
        if (reader) {
            EXPECT_TRUE(TMetaFileFactory::LoadReader(*reader, path));
        }
        return reader;
    }

    // Each test gets its own temporary directory, so generated files from different tests never
    // meet.
    test::TempDir dir_;
};

TEST_F(IsoMediaFiles, MoviesAgreeWithExifTool) {
    // These tests need the external tools, so the test is skipped rather than failed where the
    // tools are absent.
    if (!test::HasTool("ffmpeg") || !test::HasTool("exiftool")) GTEST_SKIP() << "ffmpeg or exiftool is missing";
    const std::vector<KeyPairIsoMedia> video = {{"ImageWidth", "ImageWidth"},    {"ImageHeight", "ImageHeight"},
                                                {"FrameRate", "VideoFrameRate"}, {"CompressorID", "CompressorID"},
                                                {"BitDepth", "BitDepth"},        {"XResolution", "XResolution"},
                                                {"HeaderFileType", "MajorBrand"}};
    const std::vector<KeyPairIsoMedia> audio = {{"AudioChannels", "AudioChannels"},
                                                {"AudioSampleRate", "AudioSampleRate"},
                                                {"AudioFormat", "AudioFormat"},
                                                {"Title", "Title"},
                                                {"Encoder", "Encoder"}};
    // The file name's extension chooses the container that ffmpeg writes, and each case carries
    // its own codec options and the keys to compare.
    const struct {
        std::string Name;
        std::vector<std::string> Arguments;
        std::vector<KeyPairIsoMedia> Keys;
    } cases[] = {
        {"movie.mp4", {"-c:v", "libx264", "-r", "24000/1001", "-c:a", "aac", "-metadata", "title=Holiday"}, video},
        {"movie.mov", {"-c:v", "mpeg4", "-c:a", "pcm_s16le"}, video},
        {"sound.m4a", {"-vn", "-c:a", "aac", "-metadata", "title=Holiday"}, audio},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Two generated inputs, a 320x240 test picture at 25 frames a second and a 440 Hz tone at
        // 44100 Hz, cut to 2.5 s. Each case's options are appended afterwards and the output path
        // goes last, where ffmpeg expects it.
        std::vector<std::string> arguments = {"-v",
                                              "error",
                                              "-y",
                                              "-f",
                                              "lavfi",
                                              "-i",
                                              "testsrc=size=320x240:rate=25",
                                              "-f",
                                              "lavfi",
                                              "-i",
                                              "sine=frequency=440:sample_rate=44100",
                                              "-t",
                                              "2.5"};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        arguments.push_back(dir_ / c.Name);
        const test::ToolResult run = test::RunTool("ffmpeg", arguments);
        ASSERT_TRUE(run.Started && run.ExitCode == 0);
        const auto reader = Load(dir_ / c.Name);
        ASSERT_TRUE(reader);
        const nlohmann::json exif = test::ExifToolNumbers(dir_ / c.Name);
        ExpectAgreementIsoMedia(*reader, exif, c.Keys);
        // Duration is checked for every case with its own pair, because neither key list holds it.
        ExpectAgreementIsoMedia(*reader, exif, {{"Duration", "Duration"}});
    }
}

TEST_F(IsoMediaFiles, ImagesAgreeWithExifTool) {
    if (!test::HasTool("convert") || !test::HasTool("exiftool")) GTEST_SKIP() << "ImageMagick or exiftool is missing";
    for (const std::string name : {"image.heic", "image.avif", "image.jp2"}) {
        SCOPED_TRACE(name);
        // A 96x64 gradient is written in the format named by the extension; a tool that cannot
        // write a format fails only that image, and the loop moves on.
        const test::ToolResult run = test::RunTool("convert", {"-size", "96x64", "gradient:red-blue", dir_ / name});
        if (!run.Started || run.ExitCode != 0) {
            ADD_FAILURE() << "convert could not make " << name;
            continue;
        }
        // exiftool puts EXIF and XMP items into the still images (ImageMagick writes none).
        const bool tagged = name != "image.jp2";
        if (tagged) {
            // Adds a make, a model and an XMP title in place. The -overwrite_original option
            // replaces the file without leaving a backup copy next to it.
            const test::ToolResult tag =
                test::RunTool("exiftool", {"-q", "-overwrite_original", "-Make=Qorv", "-Model=Tester",
                                           "-XMP-dc:Title=Sunset", dir_ / name});
            ASSERT_TRUE(tag.Started && tag.ExitCode == 0);
        }
        const auto reader = Load(dir_ / name);
        ASSERT_TRUE(reader);
        // For the untagged JPEG 2000 file, exiftool reports no make, model or title, so only the
        // sizes are compared.
        ExpectAgreementIsoMedia(*reader, test::ExifToolNumbers(dir_ / name),
                                {{"ImageWidth", "ImageWidth"},
                                 {"ImageHeight", "ImageHeight"},
                                 {"Make", "Make"},
                                 {"Model", "Model"},
                                 {"Title", "Title"}});
        // These checks do not depend on exiftool, so a tool that reports nothing still cannot hide
        // a wrong width.
        EXPECT_EQ(reader->GetValue("ImageWidth"), "96");
        if (tagged) {
            EXPECT_EQ(reader->GetValue("Make"), "Qorv");
        }
    }
}

// A file stream that counts the bytes it reads from the file.
class TCountingStream final : public TReaderStream {
public:
    // The stream's total size is passed to the base class; the file descriptor is not owned and
    // the test closes it.
    explicit TCountingStream(int fd, std::int64_t size) : TReaderStream(size), fd_(fd) {}
    // Counts every byte that pread returned, whether it was read into the window or read directly.
    std::int64_t BytesRead = 0;

protected:
    // Reads at most one 4 KiB buffer at the requested position. It returns false when nothing
    // could be read, at end of file or on error, because ReadDirect gives 0 then.
    bool FillWindow(std::int64_t position) override {
        const std::size_t got = ReadDirect(position, buffer_, sizeof buffer_);
        window_ = std::string_view(buffer_, got);
        windowStart_ = position;
        return got > 0;
    }
    std::size_t ReadDirect(std::int64_t position, void* buffer, std::size_t count) override {
        // pread does not move the file offset, so reads at scattered positions do not interfere
        // with each other; errors and end of file count nothing.
        const ssize_t got = pread(fd_, buffer, count, position);
        if (got <= 0) return 0;
        BytesRead += got;
        return static_cast<std::size_t>(got);
    }

private:
    int fd_;
    char buffer_[4096];
};

TEST_F(IsoMediaFiles, MovieBoxAfterOneGigabyteOfMediaIsReadFromAFewKilobytes) {
    constexpr std::int64_t kMediaSize = std::int64_t{1} << 30;
    test::ByteWriter head;
    // The media data box uses size field 1 with a 64-bit size of 16 + 1 GiB, which covers its own
    // 16 header bytes and the media. The movie box therefore starts where the media ends.
    head.Box("ftyp", "isom\0\0\0\0isom").U32BE(1).Append("mdat").U64BE(16 + kMediaSize);
    test::ByteWriter tail;
    tail.Box("moov", [](test::ByteWriter& m) {
        // The fields are creation time 0, modification time 0, time scale 1000 and duration 3 600
        // 000. That gives 3 600 000 / 1000 = 3600 s; the remaining header bytes are zeros.
        m.FullBox("mvhd", 0, 0, test::ByteWriter().U32BE(0).U32BE(0).U32BE(1000).U32BE(3'600'000).Fill(80).Str());
    });
    // Only the head is written. The pwrite below writes past the end of the file, so the gap reads
    // as zeros and the test never writes 1 GiB of media.
    const std::string path = dir_.WriteFile("big.mp4", head.Str());
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto tailOffset = static_cast<off_t>(head.Size()) + kMediaSize;
    ASSERT_EQ(pwrite(fd, tail.Str().data(), tail.Size(), tailOffset), static_cast<ssize_t>(tail.Size()));
    // The stream's size is the whole file, the movie box included.
    TCountingStream stream(fd, static_cast<std::int64_t>(tailOffset) + static_cast<std::int64_t>(tail.Size()));
    isomedia::TQtffMeta reader;
    // To reach the movie box, the reader has to jump over the media data by its 64-bit size rather
    // than read through it.
    reader.LoadFromStream(stream);
    close(fd);
    EXPECT_EQ(reader.GetValue("Duration"), "3600");
    // A few 4 KiB windows stay below 16 KiB. Reading any real part of the media would exceed that
    // at once.
    EXPECT_LT(stream.BytesRead, 16 * 1024);
}

} // namespace
} // namespace qorv
