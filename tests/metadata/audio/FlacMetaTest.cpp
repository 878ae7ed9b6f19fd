/*
 * Checks that TFlacMeta turns an in-memory FLAC file into named values. The helpers below build
 * the "fLaC" marker and metadata blocks byte by byte. LoadFromBytes parses them, and each test
 * compares GetValue results and the value count. STREAMINFO gives the rate, channels, bit depth,
 * total samples and a rounded duration. A Vorbis comment block gives tags under keys from
 * NormalizeVorbisKey.
 */
#include "metadata/audio/FlacMeta.h"
#include "tests/metadata/audio/AudioTestFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace qorv::audio {
namespace {

using test::ByteWriter;
using test::LoadFromBytes;

// Builds a 34-byte STREAMINFO body: two block sizes, two 24-bit frame sizes, one big-endian 64-bit
// word and 16 filler bytes. The word packs a 20-bit rate, channels − 1 in 3 bits, bits − 1 in 5
// bits and a 36-bit sample count. For example, 2 channels and 16 bits put 1 at bit 41 and 15 at
// bit 36.
std::string StreamInfo(std::uint64_t rate, std::uint64_t channels, std::uint64_t bits, std::uint64_t samples) {
    return ByteWriter()
        .U16BE(4096)
        .U16BE(4096)
        .U24BE(14)
        .U24BE(9000)
        .U64BE(rate << 44 | (channels - 1) << 41 | (bits - 1) << 36 | samples)
        .Fill(16, 0xAB)
        .Str();
}

// Comment lengths and the count are little-endian, unlike the big-endian FLAC block header.
std::string VorbisComments(const std::vector<std::string>& comments, std::string_view vendor = "encoder 1.0") {
    ByteWriter block;
    block.U32LE(static_cast<std::uint32_t>(vendor.size())).Append(vendor);
    block.U32LE(static_cast<std::uint32_t>(comments.size()));
    for (const std::string& comment : comments)
        block.U32LE(static_cast<std::uint32_t>(comment.size())).Append(comment);
    return block.Str();
}

// The header byte holds the type, with 0x80 added on the last metadata block, followed by a 24-bit
// big-endian body length.
std::string BlockFlac(std::uint8_t type, std::string_view data, bool last) {
    return ByteWriter()
        .U8(static_cast<std::uint8_t>(type | (last ? 0x80 : 0)))
        .U24BE(static_cast<std::uint32_t>(data.size()))
        .Append(data)
        .Str();
}

TEST(FlacMeta, StreamInfoAndComments) {
    const std::string file =
        "fLaC" + BlockFlac(0, StreamInfo(44100, 2, 16, 13230000), false) + BlockFlac(1, std::string(100, '\0'), false) +
        BlockFlac(
            4, VorbisComments({"ARTIST=Some One", "TITLE=A=B", "NOEQUALS", "EMPTY=", "ALBUM_ARTIST=X", "ARTIST=Two"}),
            true) +
        "trailing audio";
    const auto flac = LoadFromBytes<TFlacMeta>(file);
    // Duration is 13230000 / 44100 = 300 s. The second ARTIST loses to the first, and TITLE splits
    // only at its first '='. NOEQUALS and EMPTY= store nothing, which the count of eight confirms.
    // The padding block and the bytes after the last block add no value.
    const std::pair<const char*, const char*> expected[] = {
        {"AudioSampleRate", "44100"}, {"TotalSamples", "13230000"}, {"AudioChannels", "2"}, {"BitsPerSample", "16"},
        {"Duration", "300"},          {"Artist", "Some One"},       {"Title", "A=B"},       {"AlbumArtist", "X"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(flac->GetValue(key), value) << key;
    EXPECT_EQ(flac->Values.Count(), std::size(expected));
}

// A comment of up to 1 MiB is read; a longer one (cover art) is passed over and the comments after it stay.
TEST(FlacMeta, CommentsUpTo1MiB) {
    for (const std::size_t length : {std::size_t{1} << 20, (std::size_t{1} << 20) + 1}) {
        // The length covers the whole comment, so the stored value is length − 6 characters.
        const std::string title = "TITLE=" + std::string(length - 6, 't');
        const auto flac = LoadFromBytes<TFlacMeta>("fLaC" + BlockFlac(4, VorbisComments({title, "ARTIST=Band"}), true));
        EXPECT_EQ(flac->GetValue("Title").size(), length == 1u << 20 ? length - 6 : 0u) << length;
        EXPECT_EQ(flac->GetValue("Artist"), "Band") << length;
    }
}

TEST(FlacMeta, DerivedNumbers) {
    struct Case {
        std::uint64_t Rate;
        std::uint64_t Samples;
        const char* TotalSamples;
        const char* Duration;
    };
    // TotalSamples shows only the low 32 bits as a signed number, so 2^36 − 1 prints as −1.
    // Duration divides the full count and rounds half to even, so 1.5 s and 2.5 s both give 2. A
    // zero rate, a zero count or more seconds than 32 bits hold gives no duration.
    const Case cases[] = {
        {44100, 66150, "66150", "2"},             // 1.5 s, halves to even
        {44100, 110250, "110250", "2"},           // 2.5 s
        {1000, (1ull << 32) + 5, "5", "4294967"}, // counts beyond 32 bits keep their low bits
        {1, (1ull << 36) - 1, "-1", ""},          // more seconds than 32 bits hold
        {0, 1000, "1000", ""},
        {48000, 0, "", ""},
    };
    for (const Case& c : cases) {
        const auto flac = LoadFromBytes<TFlacMeta>("fLaC" + BlockFlac(0, StreamInfo(c.Rate, 1, 24, c.Samples), true));
        EXPECT_EQ(flac->GetValue("TotalSamples"), c.TotalSamples) << c.Samples;
        EXPECT_EQ(flac->GetValue("Duration"), c.Duration) << c.Samples;
        EXPECT_EQ(flac->GetValue("BitsPerSample"), "24");
    }
}

TEST(FlacMeta, DamagedFiles) {
    // No "fLaC" at the start (an ID3 tag in front, too): nothing.
    EXPECT_EQ(LoadFromBytes<TFlacMeta>("ID3\4" + BlockFlac(0, StreamInfo(44100, 2, 16, 1), true))->Values.Count(), 0u);
    EXPECT_EQ(LoadFromBytes<TFlacMeta>("fLa")->Values.Count(), 0u);

    // The last block without its flag: the read past the end is an error, the values stay.
    TFlacMeta unterminated;
    TMemoryReaderStream stream("fLaC" + BlockFlac(0, StreamInfo(44100, 2, 16, 1), false));
    EXPECT_THROW(unterminated.LoadFromStream(stream), TMetaReadError);
    EXPECT_EQ(unterminated.GetValue("AudioSampleRate"), "44100");

    // A comment longer than its block ends the comments; the block after it is still read.
    std::string comments = VorbisComments({"TITLE=Song", "ARTIST=Band"});
    // Cutting three bytes leaves ARTIST=Band with 8 of its announced 11 bytes, so only TITLE is
    // stored. The STREAMINFO after it gives 8000 / 8000 = 1 s.
    comments.resize(comments.size() - 3);
    const auto flac = LoadFromBytes<TFlacMeta>("fLaC" + BlockFlac(4, comments, false) +
                                               BlockFlac(0, StreamInfo(8000, 1, 8, 8000), true));
    EXPECT_EQ(flac->GetValue("Title"), "Song");
    EXPECT_EQ(flac->GetValue("Artist"), "");
    EXPECT_EQ(flac->GetValue("Duration"), "1");

    // A huge count in a small block reads what is there.
    std::string counted = VorbisComments({"TITLE=Song"});
    // Offset 15 is past the 4-byte vendor length and the 11-byte vendor. It is the low byte of the
    // little-endian count, which becomes 255 while only one comment follows.
    counted[4 + 11] = '\xFF';
    EXPECT_EQ(LoadFromBytes<TFlacMeta>("fLaC" + BlockFlac(4, counted, true))->GetValue("Title"), "Song");
}

TEST(FlacMeta, NormalizeVorbisKey) {
    // Underscores split words, and each word gets a capital first letter and lowercase rest. A
    // leading underscore leaves no empty word, and spaces do not split.
    const std::pair<const char*, const char*> rows[] = {
        {"ARTIST", "Artist"},
        {"ALBUMARTIST", "Albumartist"},
        {"ALBUM_ARTIST", "AlbumArtist"},
        {"TRACKNUMBER", "Tracknumber"},
        {"REPLAYGAIN_TRACK_GAIN", "ReplaygainTrackGain"},
        {"_x", "X"},
        {"album artist", "Album artist"},
        {"", ""},
    };
    for (const auto& [name, key] : rows)
        EXPECT_EQ(NormalizeVorbisKey(name), key) << name;
}

} // namespace
} // namespace qorv::audio
