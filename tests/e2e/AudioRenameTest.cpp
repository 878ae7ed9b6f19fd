// Music files named from their own tags, through the whole program.
#include "QorvcFixture.h"

#include "tests/metadata/audio/AudioTestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qorv::e2e {
namespace {

class QorvcAudioTest : public QorvcTest {
protected:
    // The test run, then the real run, which must end well and report each item as the test run did: the songs'
    // paths afterwards, and the real run's output.
    std::vector<std::string> SongsAfterBothRuns(const std::vector<std::string>& arguments, std::string& output) {
        std::vector<std::string> preview = arguments;
        preview.insert(preview.begin(), "-v");
        const RunResult test = Run(preview);
        const RunResult real = Run(arguments);
        EXPECT_EQ(real.ExitCode, 0) << real.Out;
        EXPECT_EQ(ResultLines(test.Out), ResultLines(real.Out));
        output = real.Out;
        std::vector<std::string> songs;
        for (const auto& [path, content] : Tree())
            if (path.ends_with(".mp3")) songs.push_back(path);
        return songs;
    }
};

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

// Tags of "." and ".." on songs an encoder made must not choose a folder above the one the list names: each song
// lands below "out/" (a tag's "/" and its dots replaced alike), the test run shows what the real run then does,
// and nothing lands anywhere else.
TEST_F(QorvcAudioTest, TagsOfDotsNeverLeadOutOfTheOutputFolder) {
    if (std::system("command -v sox >/dev/null 2>&1 && command -v lame >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "sox or lame missing";
    MakeDir("in");
    const std::string make = "cd '" + Work() +
                             "' && sox -q -n -r 44100 -c 1 tone.wav synth 0.3 sine 440 && "
                             "lame --quiet --id3v2-only --ta .. --tl .. tone.wav in/up.mp3 && "
                             "lame --quiet --id3v2-only --ta . tone.wav in/here.mp3 && "
                             "lame --quiet --id3v2-only --ta ../.. --tl a/.. tone.wav in/slash.mp3 && rm tone.wav";
    ASSERT_EQ(std::system(make.c_str()), 0);
    Write("move.qorv",
          NewNameList("<Name>", R"("batchmode": "move", "outputfolder": "out/<Artist|Unknown>/<Album|Unknown>", )"));
    const std::vector<std::string> arguments = {"-e", "move.qorv", "-f", "in/up.mp3;in/here.mp3;in/slash.mp3"};
    std::string output;
    EXPECT_EQ(
        SongsAfterBothRuns(arguments, output),
        (std::vector<std::string>{"in/out/--/--/up.mp3", "in/out/-/Unknown/here.mp3", "in/out/..-../a-../slash.mp3"}))
        << output;
}

// With "." as the replacement of the characters names may not hold (10:30 written 10.30), a tag's "/" and ":"
// become dots as well: tags of dots, of slashes or of both must still keep every song below "out/", in the test
// run as in the real run.
TEST_F(QorvcAudioTest, TagsOfDotsNeverLeadOutWithADotAsTheReplacement) {
    if (std::system("command -v sox >/dev/null 2>&1 && command -v lame >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "sox or lame missing";
    std::filesystem::create_directories(DataFolder());
    std::ofstream(DataFolder() + "config.json") << R"({"rename.replacechar": "."})";
    MakeDir("in");
    const std::string make = "cd '" + Work() +
                             "' && sox -q -n -r 44100 -c 1 tone.wav synth 0.3 sine 440 && "
                             "lame --quiet --id3v2-only --ta .. --tl .. tone.wav in/up.mp3 && "
                             "lame --quiet --id3v2-only --ta // --tl /. tone.wav in/slashes.mp3 && "
                             "lame --quiet --id3v2-only --ta ./ --tl :. tone.wav in/mixed.mp3 && "
                             "lame --quiet --id3v2-only --ta 10:30 --tl . tone.wav in/time.mp3 && rm tone.wav";
    ASSERT_EQ(std::system(make.c_str()), 0);
    Write("move.qorv", NewNameList("<Name>", R"("batchmode": "move", "outputfolder": "out/<Artist>/<Album>", )"));
    const std::vector<std::string> arguments = {"-e", "move.qorv", "-f",
                                                "in/up.mp3;in/slashes.mp3;in/mixed.mp3;in/time.mp3"};
    std::string output;
    EXPECT_EQ(SongsAfterBothRuns(arguments, output),
              (std::vector<std::string>{"in/out/10.30/_/time.mp3", "in/out/__/__/mixed.mp3", "in/out/__/__/slashes.mp3",
                                        "in/out/__/__/up.mp3"}))
        << output;
}

// An album tag of 90 CJK characters is a folder name of 270 bytes, more than a file system takes: copied or moved
// into "<Artist>/<Album>", the song fails in the test run as in the real run, which makes no folder for it; an album
// of 85 such characters (255 bytes) is a folder name that fits.
TEST_F(QorvcAudioTest, AnAlbumTooLongForAFolderNameFailsInBothRunsAndMakesNothing) {
    if (std::system("command -v sox >/dev/null 2>&1 && command -v lame >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "sox or lame missing";
    std::string fits, tooLong;
    for (int i = 0; i < 90; ++i)
        (i < 85 ? fits : tooLong) += "漢";
    tooLong = fits + tooLong;
    MakeDir("in");
    const std::string make = "cd '" + Work() +
                             "' && sox -q -n -r 44100 -c 1 tone.wav synth 0.3 sine 440 && "
                             "lame --quiet --id3v2-only --ta Band --tl '" +
                             tooLong + "' tone.wav in/long.mp3 && lame --quiet --id3v2-only --ta Band --tl '" + fits +
                             "' tone.wav in/fits.mp3 && rm tone.wav";
    ASSERT_EQ(std::system(make.c_str()), 0);
    for (const std::string mode : {"copy", "move"}) {
        SCOPED_TRACE(mode);
        Write(mode + ".qorv", NewNameList("<Name>", R"("batchmode": ")" + mode + R"(", "outputfolder": ")" + mode +
                                                        R"(/<Artist>/<Album>", )"));
        const std::vector<std::string> arguments = {"-e", mode + ".qorv", "-f", "in/long.mp3;in/fits.mp3"};
        std::vector<std::string> preview = arguments;
        preview.insert(preview.begin(), "-v");
        const RunResult test = Run(preview);
        const RunResult real = Run(arguments);
        const std::string source = WorkPath("in/");
        const std::string target = WorkPath("in/" + mode + "/Band/");
        EXPECT_EQ(ResultLines(real.Out), "Result: OK, \"" + source + "fits.mp3\" -> \"" + target + fits +
                                             "/fits.mp3\"\nResult: Filename too long, \"" + source +
                                             "long.mp3\" -> \"" + target + tooLong + "/long.mp3\"\n");
        EXPECT_EQ(ResultLines(test.Out), ResultLines(real.Out));
        EXPECT_EQ(test.ExitCode, 3) << test.Out;
        EXPECT_EQ(real.ExitCode, 3) << real.Out;
        EXPECT_TRUE(Exists("in/long.mp3"));
        EXPECT_TRUE(Exists("in/" + mode + "/Band/" + fits + "/fits.mp3"));
        EXPECT_FALSE(Exists("in/" + mode + "/Band/" + tooLong));
    }
}

} // namespace
} // namespace qorv::e2e
