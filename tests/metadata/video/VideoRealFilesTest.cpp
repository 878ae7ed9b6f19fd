// The video and audio container readers on files ffmpeg makes at test time, read through the reader table as an
// item reads them; the numbers are checked against exiftool's for every key both read. Skipped without the tools.
#include "metadata/MetaFileFactory.h"

#include "support/MediaTools.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace qorv {
namespace {

struct KeyPairVideoReal {
    std::string Ours;
    std::string ExifTool;
};

struct RealFile {
    std::string Name;
    std::vector<std::string> Encoding; // ffmpeg arguments between the inputs and the output
    bool WithVideo = true;
    bool WithAudio = false;
};

const std::vector<std::string> kVideoInput = {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25"};
const std::vector<std::string> kAudioInput = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"};

// exiftool writes some durations as "0:00:03.003000000" even with -n.
double ExifNumber(const nlohmann::json& value) {
    if (value.is_number()) return value.get<double>();
    const std::string text = value.is_string() ? value.get<std::string>() : std::string();
    double seconds = 0;
    std::size_t start = 0;
    for (std::size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
        seconds = (seconds + std::strtod(text.c_str() + start, nullptr)) * 60;
    return seconds + std::strtod(text.c_str() + start, nullptr);
}

void ExpectAgreementVideoReal(const TMetaData& reader, const nlohmann::json& exif,
                              const std::vector<KeyPairVideoReal>& keys) {
    int compared = 0;
    for (const KeyPairVideoReal& key : keys) {
        if (!exif.contains(key.ExifTool)) continue;
        ++compared;
        SCOPED_TRACE(key.Ours + " / " + key.ExifTool);
        const std::string ours = reader.GetValue(key.Ours);
        ASSERT_FALSE(ours.empty());
        double expected = ExifNumber(exif[key.ExifTool]);
        // exiftool's ASF duration still counts the preroll (milliseconds), which is never played.
        if (key.Ours == "Duration" && exif.contains("Preroll")) expected -= ExifNumber(exif["Preroll"]) / 1000;
        if (key.Ours == "Duration")
            EXPECT_EQ(ours, std::to_string(static_cast<long long>(std::nearbyint(expected))));
        else if (key.Ours == "FrameRate")
            EXPECT_NEAR(std::strtod(ours.c_str(), nullptr), expected, 0.001);
        else
            EXPECT_EQ(ours, std::to_string(static_cast<long long>(expected)));
    }
    EXPECT_GT(compared, 0);
}

class VideoRealFiles : public testing::Test {
protected:
    void SetUp() override {
        if (!test::HasTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    }

    // The file made by ffmpeg, loaded by the reader its extension chooses.
    std::unique_ptr<TMetaData> MakeAndRead(const RealFile& file) {
        std::vector<std::string> arguments = {"-v", "error", "-y"};
        if (file.WithVideo) arguments.insert(arguments.end(), kVideoInput.begin(), kVideoInput.end());
        if (file.WithAudio) arguments.insert(arguments.end(), kAudioInput.begin(), kAudioInput.end());
        // 1.6 seconds: a duration cut to whole seconds instead of rounded would show.
        arguments.insert(arguments.end(), {"-t", "1.6"});
        arguments.insert(arguments.end(), file.Encoding.begin(), file.Encoding.end());
        path_ = dir_ / file.Name;
        arguments.push_back(path_);
        const test::ToolResult run = test::RunTool("ffmpeg", arguments);
        if (!run.Started || run.ExitCode != 0) return nullptr;
        std::unique_ptr<TMetaData> reader = TMetaFileFactory::CreateReaderForFile(path_);
        if (reader) {
            EXPECT_TRUE(TMetaFileFactory::LoadReader(*reader, path_));
        }
        return reader;
    }

    test::TempDir dir_;
    std::string path_;
};

const std::vector<KeyPairVideoReal> kVideoKeys = {
    {"ImageWidth", "ImageWidth"}, {"ImageHeight", "ImageHeight"}, {"FrameRate", "VideoFrameRate"},
    {"FrameRate", "FrameRate"},   {"Duration", "Duration"},
};
const std::vector<KeyPairVideoReal> kAudioKeys = {
    {"AudioChannels", "AudioChannels"}, {"AudioSampleRate", "AudioSampleRate"}, {"Duration", "Duration"}};

TEST_F(VideoRealFiles, AgreeWithExifTool) {
    if (!test::HasTool("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    std::vector<KeyPairVideoReal> both = kVideoKeys;
    both.insert(both.end(), {{"AudioChannels", "AudioChannels"}, {"AudioSampleRate", "AudioSampleRate"}});
    const struct {
        RealFile File;
        std::vector<KeyPairVideoReal> Keys;
    } cases[] = {
        {{"matroska.mkv", {"-c:v", "libx264", "-c:a", "flac"}, true, true}, both},
        {{"web.webm", {"-c:v", "libvpx", "-c:a", "libvorbis"}, true, true}, both},
        {{"sound.mka", {"-ac", "2"}, false, true}, kAudioKeys},
        {{"windows.wmv", {"-c:v", "wmv2", "-c:a", "wmav2"}, true, true}, kVideoKeys},
        {{"windows.wma", {}, false, true}, {{"Duration", "Duration"}}},
        {{"elementary.m2v", {"-c:v", "mpeg2video"}}, kVideoKeys},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File.Name);
        const std::unique_ptr<TMetaData> reader = MakeAndRead(c.File);
        if (!reader) {
            ADD_FAILURE() << "ffmpeg could not make the file";
            continue;
        }
        ExpectAgreementVideoReal(*reader, test::ExifToolNumbers(path_), c.Keys);
    }
}

// exiftool reads neither of these, so the values ffmpeg was asked for are the reference.
TEST_F(VideoRealFiles, IvfAndProgramStreams) {
    const std::unique_ptr<TMetaData> ivf = MakeAndRead({"vp8.ivf", {"-c:v", "libvpx", "-r", "30000/1001"}});
    ASSERT_TRUE(ivf);
    EXPECT_EQ(ivf->GetValue("ImageWidth"), "320");
    EXPECT_EQ(ivf->GetValue("ImageHeight"), "240");
    EXPECT_EQ(ivf->GetValue("FrameRate"), "30");

    // The pack header that begins a program stream is not a sequence header: nothing is read.
    const std::unique_ptr<TMetaData> mpg = MakeAndRead({"program.mpg", {"-c:v", "mpeg2video"}});
    ASSERT_TRUE(mpg);
    EXPECT_EQ(mpg->Values.Count(), 0u);
}

} // namespace
} // namespace qorv
