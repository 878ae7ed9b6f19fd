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

TEST(Mp3Meta, TagAndFirstFrame) {
    // A sync pair inside the tag (cover art bytes) is not a frame: the search starts after the tag.
    const std::string tag = Id3Tag(3, Id3Text(3, "TIT2", "Song") + Id3Text(3, "TPE1", "Band") +
                                          Id3Frame(3, "APIC", FromHex("FF F3 48 C0")) + std::string(20, '\0'));
    // MPEG-1 layer III, 44.1 kHz, joint stereo, after some junk.
    const auto mp3 = LoadFromBytes<TMp3Meta>(tag + FromHex("00 FF 12 FF FB 90 44 00"));
    EXPECT_EQ(mp3->GetValue("Title"), "Song");
    EXPECT_EQ(mp3->GetValue("Lead performer"), "Band");
    EXPECT_EQ(mp3->GetValue("AudioSampleRate"), "44100");
    EXPECT_EQ(mp3->GetValue("ChannelMode"), "Joint Stereo");
    ASSERT_NE(mp3->Children.FindReader<TID3>(), nullptr);
    EXPECT_EQ(mp3->Children.FindReader<TID3>()->Priority, 1);
}

TEST(Mp3Meta, FrameHeaders) {
    struct Case {
        const char* Header;
        const char* SampleRate;
        const char* ChannelMode;
    };
    const Case cases[] = {
        {"FF FB 90 44", "44100", "Joint Stereo"}, // MPEG-1
        {"FF FB 98 00", "32000", "Stereo"},
        {"FF F3 44 80", "24000", "Dual Channel"}, // MPEG-2
        {"FF E3 88 C0", "8000", "Mono"},          // MPEG-2.5
        {"FF FB 9C C0", "", "Mono"},              // reserved sample-rate index
        {"FF EB 90 44", "", ""},                  // reserved version
    };
    for (const Case& c : cases) {
        const auto mp3 = LoadFromBytes<TMp3Meta>(FromHex(c.Header));
        EXPECT_EQ(mp3->GetValue("AudioSampleRate"), c.SampleRate) << c.Header;
        EXPECT_EQ(mp3->GetValue("ChannelMode"), c.ChannelMode) << c.Header;
        EXPECT_EQ(mp3->Children.Count(), 0u) << c.Header;
    }
}

TEST(Mp3Meta, FilesWithoutAFrameGiveNothing) {
    for (const char* hex : {"", "FF", "00 11 22 FF", "FF 1F FF 00 FF"}) {
        const auto mp3 = LoadFromBytes<TMp3Meta>(FromHex(hex));
        EXPECT_EQ(mp3->Values.Count(), 0u) << hex;
    }
    // A frame cut off after its sync pair is damage.
    EXPECT_THROW(LoadFromBytes<TMp3Meta>(FromHex("FF FB 90")), TMetaReadError);
}

} // namespace
} // namespace qorv::audio
