/*
 * Checks TAiffMeta against FORM containers built in memory from big-endian chunks by the helpers
 * below and loaded with LoadFromBytes. The COMM chunk gives channels, sample rate and a rounded
 * duration, which rests on the rate's 80-bit extended float. The text chunks become values, and an
 * ID3 chunk becomes a child reader whose title GetValue also reaches. Other tests walk odd chunk
 * sizes, foreign container types, and a header cut off mid-walk.
 */
#include "metadata/audio/AiffMeta.h"
#include "metadata/audio/Id3.h"
#include "tests/metadata/audio/AudioTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qorv::audio {
namespace {

using test::ByteOrder;
using test::ByteWriter;
using test::FromHex;
using test::LoadFromBytes;

// A whole positive number as an 80-bit extended float: exponent with bias 16383, mantissa with its leading 1.
std::string Extended(std::uint64_t value) {
    const int exponent = std::ilogb(static_cast<double>(value));
    // For 44100, ilogb gives 15, so the exponent word is 16398 and the value is shifted left by 48
    // to put its leading 1 in bit 63.
    return ByteWriter().U16BE(static_cast<std::uint16_t>(16383 + exponent)).U64BE(value << (63 - exponent)).Str();
}

std::string Common(std::int16_t channels, std::uint32_t frames, std::string_view rate) {
    // Channels, frame count, a fixed sample size of 16, then the 10 rate bytes as given, which may
    // be fewer when a test cuts them off.
    return ByteWriter().U16BE(static_cast<std::uint16_t>(channels)).U32BE(frames).U16BE(16).Append(rate).Str();
}

std::string Form(std::string_view type, std::string_view chunks) {
    // The form type comes first inside the FORM chunk, ahead of the chunks it holds.
    return ByteWriter().Chunk("FORM", std::string(type) + std::string(chunks), ByteOrder::Big).Str();
}

std::string ChunkAiff(std::string_view id, std::string_view data) {
    return ByteWriter().Chunk(id, data, ByteOrder::Big).Str();
}

TEST(AiffMeta, CommonChunkTextsAndTag) {
    const std::string tag = test::Id3Tag(4, test::Id3Text(4, "TIT2", "Song"));
    // The odd-sized chunk before COMM is followed by its pad byte.
    const std::string chunks = ChunkAiff("NAME", "Caf\x8E") + ChunkAiff("COMM", Common(2, 441000, Extended(44100))) +
                               ChunkAiff("AUTH", "Someone") + ChunkAiff("(c) ", "2024 Someone") +
                               ChunkAiff("ID3 ", tag) + ChunkAiff("SSND", std::string(64, '\0'));
    for (const char* type : {"AIFF", "AIFC"}) {
        // The same chunks must read alike under both form types.
        const auto aiff = LoadFromBytes<TAiffMeta>(Form(type, chunks));
        const std::pair<const char*, const char*> expected[] = {
            {"AudioChannels", "2"},  {"AudioSampleRate", "44100"}, {"Duration", "10"},
            {"Name", "Caf\xC3\xA9"}, {"Author", "Someone"},        {"Copyright", "2024 Someone"},
        };
        for (const auto& [key, value] : expected)
            EXPECT_EQ(aiff->GetValue(key), value) << type << " " << key;
        // The count holds exactly these six, so the ID3 title is not stored among the values,
        // although GetValue still finds it.
        EXPECT_EQ(aiff->Values.Count(), std::size(expected)) << type;
        EXPECT_EQ(aiff->GetValue("Title"), "Song") << type;
        ASSERT_NE(aiff->Children.FindReader<TID3>(), nullptr);
    }
}

TEST(AiffMeta, CommonChunkNumbers) {
    struct Case {
        const char* Label;
        std::string Rate;
        std::uint32_t Frames;
        const char* SampleRate;
        const char* Duration;
    };
    const Case cases[] = {
        {"8 kHz, 1.5 s halves to even", Extended(8000), 12000, "8000", "2"},
        {"2.5 s", Extended(8000), 20000, "8000", "2"},
        {"22050.5 Hz rounds to even", FromHex("400D AC44 8000 0000 0000"), 0, "22050", ""},
        {"zero", FromHex("0000 0000 0000 0000 0000"), 100, "", ""},
        {"negative", FromHex("C00E AC44 0000 0000 0000"), 100, "-44100", ""},
        {"infinite", FromHex("7FFF 8000 0000 0000 0000"), 100, "", ""},
        {"too large for an integer", Extended(1ull << 40), 100, "", ""},
        {"cut off", FromHex("400E AC44"), 100, "", ""},
    };
    for (const Case& c : cases) {
        const auto aiff = LoadFromBytes<TAiffMeta>(Form("AIFF", ChunkAiff("COMM", Common(1, c.Frames, c.Rate))));
        EXPECT_EQ(aiff->GetValue("AudioSampleRate"), c.SampleRate) << c.Label;
        EXPECT_EQ(aiff->GetValue("Duration"), c.Duration) << c.Label;
        // The channel count is read from the COMM chunk whatever happens to the rate.
        EXPECT_EQ(aiff->GetValue("AudioChannels"), "1") << c.Label;
    }
}

TEST(AiffMeta, ChunkWalk) {
    // A chunk of size 0 is stepped over by its header alone.
    const std::string empty = ByteWriter().Append("APPL").U32BE(0).Str();
    EXPECT_EQ(LoadFromBytes<TAiffMeta>(Form("AIFF", empty + ChunkAiff("NAME", "x")))->GetValue("Name"), "x");

    // A size with its top bit set ends the walk.
    const std::string negative = ByteWriter().Append("APPL").U32BE(0x80000000u).Str();
    EXPECT_EQ(LoadFromBytes<TAiffMeta>(Form("AIFF", negative + ChunkAiff("NAME", "x")))->Values.Count(), 0u);

    // Not an AIFF form: nothing.
    EXPECT_EQ(LoadFromBytes<TAiffMeta>(Form("ILBM", ChunkAiff("NAME", "x")))->Values.Count(), 0u);
    // The same bytes with RIFF in place of FORM.
    EXPECT_EQ(LoadFromBytes<TAiffMeta>("RIFF" + Form("AIFF", ChunkAiff("NAME", "x")).substr(4))->Values.Count(), 0u);

    // A chunk header cut off is damage; what came before stays.
    TAiffMeta cut;
    TMemoryReaderStream stream(Form("AIFF", ChunkAiff("NAME", "x") + "CO"));
    // The walk throws at the cut header, but the name read before it stays.
    EXPECT_THROW(cut.LoadFromStream(stream), TMetaReadError);
    EXPECT_EQ(cut.GetValue("Name"), "x");
}

} // namespace
} // namespace qorv::audio
