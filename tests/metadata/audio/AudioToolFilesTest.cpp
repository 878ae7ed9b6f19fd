// Files made at test time by the Debian audio tools, read through the reader table and checked against
// `exiftool -j -n` for the numbers both read. A test is skipped when a tool it needs is missing.
#include "metadata/MetaFileFactory.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace qorv::audio {
namespace {

bool HaveToolAudioTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string CommandOutputAudioTool(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

// How a value of exiftool compares with the reader's text.
enum class CompareAudioTool {
    Integer,     // the same whole number
    Rounded,     // seconds rounded half to even, as the readers derive them
    ChannelMode, // exiftool's number for the mode
};

struct KeyPairAudioTool {
    const char* ReaderKey;
    const char* ExifToolKey;
    CompareAudioTool How = CompareAudioTool::Integer;
};

class AudioToolFiles : public testing::Test {
protected:
    // Makes the file with the shell command (run in the test's folder) when every tool is there; false to skip.
    bool Make(std::initializer_list<std::string> tools, const std::string& command) {
        for (const std::string& tool : tools)
            if (!HaveToolAudioTool(tool)) return false;
        if (!HaveToolAudioTool("exiftool")) return false;
        const std::string line = "cd '" + dir_.Path() +
                                 "' && sox -q -n -r 44100 -c 2 -b 16 tone.wav synth 2.25 sine 440 && " + command +
                                 " >/dev/null 2>&1";
        EXPECT_EQ(std::system(line.c_str()), 0) << line;
        return true;
    }

    // Reads the file through the reader table and compares every pair; returns the reader for further checks.
    std::unique_ptr<TMetaData> Check(const std::string& name, std::initializer_list<KeyPairAudioTool> pairs) {
        const std::string path = dir_ / name;
        auto reader = TMetaFileFactory::CreateReaderForFile(path);
        EXPECT_NE(reader, nullptr) << name;
        if (!reader) return reader;
        EXPECT_TRUE(TMetaFileFactory::LoadReader(*reader, path)) << name;
        const nlohmann::json facts =
            nlohmann::json::parse(CommandOutputAudioTool("exiftool -j -n '" + path + "'")).at(0);
        for (const KeyPairAudioTool& pair : pairs) {
            if (!facts.contains(pair.ExifToolKey)) {
                ADD_FAILURE() << name << " has no " << pair.ExifToolKey;
                continue;
            }
            const nlohmann::json& value = facts.at(pair.ExifToolKey);
            std::string expected;
            if (pair.How == CompareAudioTool::Integer)
                expected = std::to_string(value.get<long long>());
            else if (pair.How == CompareAudioTool::Rounded)
                expected = std::to_string(static_cast<long long>(std::nearbyint(value.get<double>())));
            else
                expected = std::initializer_list<const char*>{"Stereo", "Joint Stereo", "Dual Channel", "Mono"}
                               .begin()[value.get<int>()];
            EXPECT_EQ(reader->GetValue(pair.ReaderKey), expected) << name << " " << pair.ReaderKey;
        }
        return reader;
    }

    test::TempDir dir_;
};

TEST_F(AudioToolFiles, Aiff) {
    if (!Make({"sox"}, "sox tone.wav tone.aiff && sox tone.wav -r 8000 -c 1 mono.aifc"))
        GTEST_SKIP() << "sox or exiftool missing";
    for (const char* name : {"tone.aiff", "mono.aifc"})
        Check(name, {{"AudioChannels", "NumChannels"},
                     {"AudioSampleRate", "SampleRate"},
                     {"Duration", "Duration", CompareAudioTool::Rounded}});
}

TEST_F(AudioToolFiles, Flac) {
    if (!Make({"sox", "flac"}, "flac -s -o tone.flac -T ARTIST=Band -T TITLE=Song tone.wav"))
        GTEST_SKIP() << "sox, flac or exiftool missing";
    const auto reader = Check("tone.flac", {{"AudioChannels", "Channels"},
                                            {"AudioSampleRate", "SampleRate"},
                                            {"BitsPerSample", "BitsPerSample"},
                                            {"TotalSamples", "TotalSamples"},
                                            {"Duration", "Duration", CompareAudioTool::Rounded}});
    EXPECT_EQ(reader->GetValue("Artist"), "Band");
    EXPECT_EQ(reader->GetValue("Title"), "Song");
}

TEST_F(AudioToolFiles, Mp3) {
    if (!Make({"sox", "lame"}, "lame --quiet --id3v2-only --tt Song --ta Band tone.wav tone.mp3 && "
                               "lame --quiet -m m --resample 8 tone.wav mono.mp3"))
        GTEST_SKIP() << "sox, lame or exiftool missing";
    // exiftool's -n form of the sample rate is the header's index, so only the channel mode compares here.
    const auto reader = Check("tone.mp3", {{"ChannelMode", "ChannelMode", CompareAudioTool::ChannelMode}});
    EXPECT_EQ(reader->GetValue("AudioSampleRate"), "44100");
    EXPECT_EQ(reader->GetValue("Title"), "Song");
    EXPECT_EQ(reader->GetValue("Lead performer"), "Band");
    EXPECT_EQ(
        Check("mono.mp3", {{"ChannelMode", "ChannelMode", CompareAudioTool::ChannelMode}})->GetValue("AudioSampleRate"),
        "8000");
}

TEST_F(AudioToolFiles, OggVorbisAndOpus) {
    if (!Make({"sox", "oggenc", "opusenc"}, "oggenc -Q -t Song -a Band -o tone.ogg tone.wav && "
                                            "opusenc --quiet --title Song --artist Band tone.wav tone.opus"))
        GTEST_SKIP() << "sox, vorbis-tools, opus-tools or exiftool missing";
    for (const char* name : {"tone.ogg", "tone.opus"}) {
        const auto reader = Check(name, {{"AudioChannels", "AudioChannels"}, {"AudioSampleRate", "SampleRate"}});
        EXPECT_EQ(reader->GetValue("Title"), "Song") << name;
        EXPECT_EQ(reader->GetValue("Artist"), "Band") << name;
    }
}

} // namespace
} // namespace qorv::audio
