#include "metadata/audio/OggMeta.h"
#include "tests/metadata/audio/AudioTestFiles.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace qorv::audio {
namespace {

using test::ByteWriter;
using test::LoadFromBytes;

// A page holding data; `packetEnds` false leaves the last segment at 255, so the packet goes on in the next page.
std::string Page(std::uint8_t flags, std::string_view data, bool packetEnds = true) {
    const std::size_t full = data.size() / 255;
    const std::size_t segments = full + (packetEnds ? 1 : 0);
    if (segments > 255 || (!packetEnds && data.size() % 255 != 0)) throw std::invalid_argument("page data");
    ByteWriter page;
    page.Append("OggS").U8(0).U8(flags).U64LE(0).U32LE(7).U32LE(0).U32LE(0).U8(static_cast<std::uint8_t>(segments));
    page.Fill(full, 255);
    if (packetEnds) page.U8(static_cast<std::uint8_t>(data.size() % 255));
    return page.Append(data).Str();
}

// A packet of any size as pages of at most 255 full segments, the first with the given flags.
std::string Pages(std::uint8_t flags, std::string_view packet) {
    constexpr std::size_t kPageData = 255 * 255;
    std::string pages;
    while (packet.size() >= kPageData) {
        pages += Page(flags, packet.substr(0, kPageData), false);
        packet.remove_prefix(kPageData);
        flags = TOggPage::kContinued;
    }
    return pages + Page(flags, packet);
}

std::string CommentBlock(const std::vector<std::string>& comments) {
    ByteWriter block;
    block.U32LE(6).Append("vendor").U32LE(static_cast<std::uint32_t>(comments.size()));
    for (const std::string& comment : comments)
        block.U32LE(static_cast<std::uint32_t>(comment.size())).Append(comment);
    return block.Str();
}

std::string VorbisHeader(std::uint8_t channels, std::uint32_t rate) {
    return ByteWriter().Append("\x01vorbis").U32LE(0).U8(channels).U32LE(rate).Fill(15).Str();
}

std::string TheoraHeader(std::uint32_t numerator, std::uint32_t denominator) {
    return ByteWriter()
        .Append("\x80theora")
        .Bytes({3, 2, 1})
        .U16BE(40)
        .U16BE(30)
        .U24BE(640)
        .U24BE(480)
        .U8(0)
        .U8(0)
        .U32BE(numerator)
        .U32BE(denominator)
        .Fill(10)
        .Str();
}

TEST(OggMeta, VorbisStream) {
    const std::string comments =
        CommentBlock({"TITLE=Song", "artist=Band", "ARTIST=Other", "ALBUM ARTIST=Both", "COVERART=AAAA",
                      "COVERARTMIME=image/jpeg", "NOEQUALS", "REPLAYGAIN_TRACK_GAIN=-1.5 dB"});
    const std::string file = Page(TOggPage::kFirst, VorbisHeader(2, 44100)) +
                             Page(0, "\x03vorbis" + comments + "\x05vorbis setup") + Page(0, "audio data") +
                             Page(TOggPage::kLast, "more audio");
    const auto ogg = LoadFromBytes<TOggMeta>(file);
    const std::pair<const char*, const char*> expected[] = {
        {"AudioChannels", "2"}, {"AudioSampleRate", "44100"},       {"Title", "Song"},
        {"Artist", "Band"},     {"ReplaygainTrackGain", "-1.5 dB"}, {"AlbumArtist", "Both"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(ogg->GetValue(key), value) << key;
    EXPECT_EQ(ogg->Values.Count(), std::size(expected));
}

TEST(OggMeta, PacketsAcrossPages) {
    // A comment packet split over two pages is read whole.
    const std::string comments = "\x03vorbis" + CommentBlock({"TITLE=" + std::string(300, 's'), "ARTIST=Band"});
    const std::string split =
        Page(0, comments.substr(0, 255), false) + Page(TOggPage::kContinued, comments.substr(255));
    EXPECT_EQ(LoadFromBytes<TOggMeta>(split)->GetValue("Artist"), "Band");

    // A packet beyond 1 MiB (cover art) is dropped with all its fields, up to the next packet.
    const std::string picture = "METADATA_BLOCK_PICTURE=" + std::string(2 * 1024 * 1024, 'p');
    const std::string file = Page(TOggPage::kFirst, VorbisHeader(1, 22050)) +
                             Pages(0, "\x03vorbis" + CommentBlock({"TITLE=Song", picture})) +
                             Page(0, "OpusTags" + CommentBlock({"ALBUM=After"}));
    const auto ogg = LoadFromBytes<TOggMeta>(file);
    EXPECT_EQ(ogg->GetValue("AudioSampleRate"), "22050");
    EXPECT_EQ(ogg->GetValue("Title"), "");
    EXPECT_EQ(ogg->GetValue("MetadataBlockPicture"), "");
    EXPECT_EQ(ogg->GetValue("Album"), "After");
}

TEST(OggMeta, OpusAndTheoraHeaders) {
    const std::string opus = ByteWriter().Append("OpusHead").U8(1).U8(2).U16LE(312).U32LE(44100).U16LE(0).U8(0).Str();
    const auto opusMeta =
        LoadFromBytes<TOggMeta>(Page(TOggPage::kFirst, opus) + Page(0, "OpusTags" + CommentBlock({"title=Opus"})));
    EXPECT_EQ(opusMeta->GetValue("AudioSampleRate"), "44100");
    EXPECT_EQ(opusMeta->GetValue("AudioChannels"), "2");
    EXPECT_EQ(opusMeta->GetValue("Title"), "Opus");

    const std::pair<std::pair<std::uint32_t, std::uint32_t>, const char*> rates[] = {
        {{30000, 1001}, "29.97"}, {{25, 1}, "25"}, {{24000, 1001}, "23.976"}, {{1, 3}, "0.333"}, {{25, 0}, ""},
    };
    for (const auto& [rate, text] : rates) {
        const auto theora = LoadFromBytes<TOggMeta>(Page(TOggPage::kFirst, TheoraHeader(rate.first, rate.second)) +
                                                    Page(0, "\x81theora" + CommentBlock({"TITLE=Clip"})));
        EXPECT_EQ(theora->GetValue("FrameRate"), text) << rate.first << "/" << rate.second;
        EXPECT_EQ(theora->GetValue("ImageWidth"), "640");
        EXPECT_EQ(theora->GetValue("ImageHeight"), "480");
        EXPECT_EQ(theora->GetValue("Title"), "Clip");
    }
}

TEST(OggMeta, DamagedAndForeignFiles) {
    // Not Ogg: walked four bytes at a time, without error, whatever its length.
    EXPECT_EQ(LoadFromBytes<TOggMeta>("RIFF1234WAVEfmt x")->Values.Count(), 0u);

    // A count of 0 reads no comment; packets shorter than 8 bytes are ignored.
    const std::string none =
        Page(0, "\x03vorbis" + ByteWriter().U32LE(0).U32LE(0).Str() + "TITLE=x") + Page(0, "\x01vorb");
    EXPECT_EQ(LoadFromBytes<TOggMeta>(none)->Values.Count(), 0u);

    // A truncated last page contributes no data.
    const std::string whole = Page(0, "\x03vorbis" + CommentBlock({"TITLE=Song"}));
    const std::string truncated = Page(TOggPage::kFirst, VorbisHeader(2, 48000)) + whole.substr(0, whole.size() - 2);
    const auto ogg = LoadFromBytes<TOggMeta>(truncated);
    EXPECT_EQ(ogg->GetValue("AudioSampleRate"), "48000");
    EXPECT_EQ(ogg->GetValue("Title"), "");

    // A page header cut off is damage: the packet collected last is not read.
    TOggMeta cut;
    TMemoryReaderStream stream(Page(TOggPage::kFirst, VorbisHeader(2, 48000)) + whole + std::string("OggS\0\0\0", 7));
    EXPECT_THROW(cut.LoadFromStream(stream), TMetaReadError);
    EXPECT_EQ(cut.GetValue("AudioSampleRate"), "48000");
    EXPECT_EQ(cut.GetValue("Title"), "");
}

// Zeros after a file, or a run of pages without data, are stepped over for 1 MiB after the last page that held
// data; a page further on is not looked for. Pages with data, however large, are no such run.
TEST(OggMeta, RegionsWithoutPagesAreWalkedForOneMiB) {
    const std::size_t mib = std::size_t{1} << 20;
    std::string emptyPages;
    for (std::size_t size = 0; size <= mib; size += 28)
        emptyPages += Page(0, ""); // one segment of no bytes: 28 bytes
    const struct {
        const char* Label;
        std::string Filler;
        bool Found;
    } cases[] = {
        {"1 MiB of zeros", std::string(mib, '\0'), true},
        {"1 MiB and 4 bytes of zeros", std::string(mib + 4, '\0'), false},
        {"three empty pages", emptyPages.substr(0, 84), true},
        {"over 1 MiB of empty pages", emptyPages, false},
        {"2 MiB of audio pages", Pages(0, std::string(2 * mib, 'a')), true},
    };
    for (const auto& c : cases) {
        const auto ogg = LoadFromBytes<TOggMeta>(Page(TOggPage::kFirst, VorbisHeader(2, 44100)) + c.Filler +
                                                 Page(0, "\x03vorbis" + CommentBlock({"TITLE=Song"})));
        EXPECT_EQ(ogg->GetValue("AudioSampleRate"), "44100") << c.Label;
        EXPECT_EQ(ogg->GetValue("Title"), c.Found ? "Song" : "") << c.Label;
    }
}

TEST(OggMeta, FieldNames) {
    const std::pair<const char*, const char*> rows[] = {
        {"ARTIST", "Artist"},
        {"TRACKNUMBER", "Tracknumber"},
        {"ALBUM ARTIST", "AlbumArtist"},
        {"album_artist", "AlbumArtist"},
        {"REPLAYGAIN_TRACK_GAIN", "ReplaygainTrackGain"},
        {"METADATA_BLOCK_PICTURE", "MetadataBlockPicture"},
        {"Name_", "Name_"},
        {"a:b", "AB"},
        {"_lead", "_lead"},
        {"", ""},
    };
    for (const auto& [name, formatted] : rows)
        EXPECT_EQ(FormatOggFieldName(name), formatted) << name;
}

} // namespace
} // namespace qorv::audio
