#include "metadata/audio/Mp3Meta.h"
#include "metadata/audio/Id3.h"
#include "tests/metadata/audio/AudioTestFiles.h"

#include <gtest/gtest.h>

namespace qorv::audio {
namespace {

using test::FromHex;
using test::Id3Frame;
using test::Id3Tag;
using test::Id3Text;
using test::LoadFromBytes;
using test::MpegFrames;

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz, joint stereo: frames of 417 bytes.
const std::string kJointStereo44100 = "FF FB 90 44";
constexpr std::size_t kJointStereo44100Length = 417;

TEST(Mp3Meta, TagAndFirstFrame) {
    // A sync pair inside the tag (cover art bytes) is not a frame: the search starts after the tag.
    const std::string tag = Id3Tag(3, Id3Text(3, "TIT2", "Song") + Id3Text(3, "TPE1", "Band") +
                                          Id3Frame(3, "APIC", FromHex("FF F3 48 C0")) + std::string(20, '\0'));
    const auto mp3 =
        LoadFromBytes<TMp3Meta>(tag + FromHex("00 FF 12") + MpegFrames(kJointStereo44100, kJointStereo44100Length, 2));
    EXPECT_EQ(mp3->GetValue("Title"), "Song");
    EXPECT_EQ(mp3->GetValue("Lead performer"), "Band");
    EXPECT_EQ(mp3->GetValue("AudioSampleRate"), "44100");
    EXPECT_EQ(mp3->GetValue("ChannelMode"), "Joint Stereo");
    ASSERT_NE(mp3->Children.FindReader<TID3>(), nullptr);
    EXPECT_EQ(mp3->Children.FindReader<TID3>()->Priority, 1);
}

// A header counts when the next frame's header follows where its length says (or the file ends there); the
// lengths of every version and layer are checked that way.
TEST(Mp3Meta, FrameHeaders) {
    struct Case {
        const char* Header;
        std::size_t Length;
        const char* SampleRate;
        const char* ChannelMode;
    };
    const Case cases[] = {
        {"FF FB 90 44", 417, "44100", "Joint Stereo"}, // MPEG-1 layer III, 128 kbit/s
        {"FF FB 92 44", 418, "44100", "Joint Stereo"}, // the same with padding
        {"FF FB 98 00", 576, "32000", "Stereo"},
        {"FF FD B6 40", 673, "48000", "Joint Stereo"}, // MPEG-1 layer II, 224 kbit/s, padding
        {"FF FF 48 80", 192, "32000", "Dual Channel"}, // MPEG-1 layer I, 128 kbit/s: 4-byte slots
        {"FF F3 44 80", 96, "24000", "Dual Channel"},  // MPEG-2 layer III, 32 kbit/s
        {"FF E3 88 C0", 576, "8000", "Mono"},          // MPEG-2.5 layer III, 64 kbit/s
        {"FF FB 9C C0", 417, "", ""},                  // reserved sample-rate index
        {"FF EB 90 44", 417, "", ""},                  // reserved version
        {"FF F9 90 44", 417, "", ""},                  // reserved layer
        {"FF FB 00 44", 417, "", ""},                  // free format: no length to check
        {"FF FB F0 44", 417, "", ""},                  // invalid bit rate
    };
    for (const Case& c : cases) {
        for (const int count : {1, 3}) {
            const auto mp3 = LoadFromBytes<TMp3Meta>(test::MpegFrames(c.Header, c.Length, count));
            EXPECT_EQ(mp3->GetValue("AudioSampleRate"), c.SampleRate) << c.Header << " " << count;
            EXPECT_EQ(mp3->GetValue("ChannelMode"), c.ChannelMode) << c.Header << " " << count;
            EXPECT_EQ(mp3->Children.Count(), 0u) << c.Header;
        }
        // One byte too many or too few between two headers: neither is a frame.
        const std::string frame = test::MpegFrames(c.Header, c.Length, 1);
        for (const std::string& pair : {frame + '\0' + frame, frame.substr(0, c.Length - 1) + frame})
            EXPECT_EQ(LoadFromBytes<TMp3Meta>(pair + std::string(600, '\0'))->Values.Count(), 0u) << c.Header;
    }
}

// Junk or a second tag after the first holds byte pairs that look like frame headers (here MPEG-1 at 32 kHz
// in stereo); the first header that the next one confirms is the file's.
TEST(Mp3Meta, JunkAndFurtherTagsAreNoFrames) {
    const std::string frames = MpegFrames(kJointStereo44100, kJointStereo44100Length, 3);
    const std::string decoy = FromHex("FF FB 98 00") + std::string(40, '\x11');
    const std::string tag = Id3Tag(3, Id3Text(3, "TIT2", "Song"));
    const std::string secondTag = Id3Tag(4, Id3Frame(4, "APIC", decoy + decoy));
    const struct {
        const char* Label;
        std::string Bytes;
    } cases[] = {
        {"junk after the tag", tag + decoy + decoy + frames},
        {"a second tag", tag + secondTag + frames},
        {"a second tag and junk", tag + secondTag + decoy + frames},
        {"no tag, junk", decoy + frames},
    };
    for (const auto& c : cases) {
        const auto mp3 = LoadFromBytes<TMp3Meta>(c.Bytes);
        EXPECT_EQ(mp3->GetValue("AudioSampleRate"), "44100") << c.Label;
        EXPECT_EQ(mp3->GetValue("ChannelMode"), "Joint Stereo") << c.Label;
    }
}

// The search reads in blocks and gives up 1 MiB after the tag.
TEST(Mp3Meta, FrameSearchStopsAfterOneMiB) {
    const std::string tag = Id3Tag(3, Id3Text(3, "TIT2", "Song"));
    const std::size_t mib = std::size_t{1} << 20;
    for (const std::size_t gap : {std::size_t{4093}, std::size_t{4097}, mib - 1, mib}) {
        const auto mp3 = LoadFromBytes<TMp3Meta>(tag + std::string(gap, '\0') +
                                                 MpegFrames(kJointStereo44100, kJointStereo44100Length, 2));
        EXPECT_EQ(mp3->GetValue("AudioSampleRate"), gap < mib ? "44100" : "") << gap;
        EXPECT_EQ(mp3->GetValue("Title"), "Song") << gap;
    }
}

TEST(Mp3Meta, FilesWithoutAFrameGiveNothing) {
    for (const char* hex : {"", "FF", "00 11 22 FF", "FF 1F FF 00 FF", "FF FB 90"}) {
        const auto mp3 = LoadFromBytes<TMp3Meta>(FromHex(hex));
        EXPECT_EQ(mp3->Values.Count(), 0u) << hex;
    }
}

} // namespace
} // namespace qorv::audio
