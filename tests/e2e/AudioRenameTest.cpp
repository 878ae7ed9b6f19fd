// Music files named from their own tags, through the whole program.
#include "QorvcFixture.h"

#include "tests/metadata/audio/AudioTestFiles.h"

#include <cstdlib>

namespace qorv::e2e {
namespace {

using QorvcAudioTest = QorvcTest;

TEST_F(QorvcAudioTest, Mp3IsRenamedByArtistAndTitle) {
    // An ID3v2.3 tag, then the first MPEG-1 layer III frame header.
    const std::string tag =
        test::Id3Tag(3, test::Id3Text(3, "TPE1", "Band") + test::Id3Text(3, "TIT2", "Song") + std::string(64, '\0'));
    Write("track01.mp3", tag + test::FromHex("FF FB 90 44") + std::string(413, '\0'));
    Write("list.qorv", NewNameList("<Artist> - <Title>"));
    const RunResult result = Run({"-e", "list.qorv", "-f", "track01.mp3"});
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    EXPECT_TRUE(Exists("Band - Song.mp3")) << result.Out;
}

TEST_F(QorvcAudioTest, Mp3MadeByAnEncoderIsRenamedByArtistAndTitle) {
    if (std::system("command -v sox >/dev/null 2>&1 && command -v lame >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "sox or lame missing";
    const std::string make = "cd '" + Work() +
                             "' && sox -q -n -r 44100 -c 2 tone.wav synth 1 sine 440 && "
                             "lame --quiet --tt 'Other Song' --ta 'Other Band' tone.wav take.mp3 && rm tone.wav";
    ASSERT_EQ(std::system(make.c_str()), 0);
    Write("list.qorv", NewNameList("<Artist> - <Title>"));
    const RunResult result = Run({"-e", "list.qorv", "-f", "take.mp3"});
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    EXPECT_TRUE(Exists("Other Band - Other Song.mp3")) << result.Out;
}

} // namespace
} // namespace qorv::e2e
