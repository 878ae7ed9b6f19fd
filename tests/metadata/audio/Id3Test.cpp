/*
 * Checks the ID3v2 reader TID3 and its lookup tables. FindId3FieldName maps exact frame IDs of
 * versions 2.2 to 2.4 to value keys, and FindId3Genre maps genre numbers to names. TID3 walks tags
 * built by Id3Tag and Id3Frame and keeps the first text of each known frame. The cases cover
 * encodings, per-version sizes and flags, unsynchronisation, size limits, 2.4 sizes written plain,
 * and the stream position after the tag. LoadFieldsFromBytes reads only the named keys.
 */
#include "metadata/audio/Id3.h"
#include "metadata/audio/Id3FrameNames.h"
#include "tests/metadata/audio/AudioTestFiles.h"

#include <gtest/gtest.h>

namespace qorv::audio {
namespace {

using test::ByteWriter;
using test::FromHex;
using test::Id3Frame;
using test::Id3Tag;
using test::Id3Text;
using test::LoadFromBytes;

TEST(Id3FrameNames, IdsAreComparedExactlyAndBothVersionsShareSomeKeys) {
    // Lookup is case-sensitive. The 2.2 and 2.3/2.4 IDs of one frame may share a key (TCM, TCOM)
    // or differ (TP1 gives Artist, TPE1 gives Lead performer), so a test must use the key of the
    // version it builds.
    EXPECT_EQ(FindId3FieldName("TIT2"), "Title");
    EXPECT_EQ(FindId3FieldName("tit2"), "");
    EXPECT_EQ(FindId3FieldName("TCM"), "Composer");
    EXPECT_EQ(FindId3FieldName("TCOM"), "Composer");
    EXPECT_EQ(FindId3FieldName("TPE1"), "Lead performer");
    EXPECT_EQ(FindId3FieldName("TP1"), "Artist");
    EXPECT_EQ(FindId3FieldName("TSRC"), "ISRC (international standard recording code)");
    EXPECT_EQ(FindId3FieldName("WPB"), "PublisherURL");
    for (const char* unread :
         {"TDAT", "TIME", "TORY", "TRDA", "TSIZ", "IPLS", "TXXX", "WXXX", "APIC", "PIC", "TXX", "WXX"})
        EXPECT_EQ(FindId3FieldName(unread), "") << unread;
}

TEST(Id3FrameNames, GenreTableSpellings) {
    // Spellings are kept as listed, including Psychadelic and Bebob; numbers past 191 and negative
    // ones give an empty name.
    const std::pair<int, std::string_view> rows[] = {
        {0, "Blues"},
        {13, "Pop"},
        {17, "Rock"},
        {40, "AlternRock"},
        {62, "Pop/Funk"},
        {67, "Psychadelic"},
        {78, "Rock & Roll"},
        {79, "Hard Rock"},
        {80, "Folk"},
        {85, "Bebob"},
        {100, "Humour"},
        {123, "Acapella"},
        {127, "Drum & Bass"},
        {132, "BritPop"},
        {133, "Afro-Punk"},
        {134, "Polsk Punk"},
        {136, "Christian Gangsta Rap"},
        {146, "JPop"},
        {147, "Synthpop"},
        {154, "Chillout"},
        {161, "Emo"},
        {174, "Nu-Breakz"},
        {183, "Audiobook"},
        {184, "Audio Theatre"},
        {185, "Neue Deutsche Welle"},
        {191, "Psybient"},
        {192, ""},
        {-1, ""},
    };
    for (const auto& [number, name] : rows)
        EXPECT_EQ(FindId3Genre(number), name) << number;
}

// One frame placed alone in a tag of Version, the key its value should appear under, and the text
// expected there.
struct FrameCase {
    const char* Label;
    int Version;
    std::string Frame;
    std::string Key;
    std::string Expected; // empty: nothing is stored
};

TEST(Id3, FrameTexts) {
    // Encoding byte 0 is Latin-1 and comes out as UTF-8, so E9 becomes C3 A9. Byte 1 is UTF-16
    // ordered by its mark, or little-endian without one; 2 is big-endian UTF-16, 3 is UTF-8, and
    // any other byte stores nothing. URL frames have no encoding byte. Comment and lyric bodies
    // put a language and a terminated description before the text, and a comment with a
    // description such as iTunNORM is dropped.
    const FrameCase cases[] = {
        {"2.3 title", 3, Id3Text(3, "TIT2", "Song"), "Title", "Song"},
        {"2.3 artist", 3, Id3Text(3, "TPE1", "Band"), "Lead performer", "Band"},
        {"2.2 title", 2, Id3Text(2, "TT2", "Song"), "Title", "Song"},
        {"2.2 artist", 2, Id3Text(2, "TP1", "Band"), "Artist", "Band"},
        {"2.4 recording time", 4, Id3Text(4, "TDRC", "2021"), "Recording time", "2021"},
        {"Latin-1", 3, Id3Frame(3, "TIT2", FromHex("00 43 61 66 E9")), "Title", "Caf\xC3\xA9"},
        {"UTF-16 little-endian mark", 3, Id3Frame(3, "TIT2", FromHex("01 FF FE 41 00 42 00")), "Title", "AB"},
        {"UTF-16 big-endian mark", 3, Id3Frame(3, "TIT2", FromHex("01 FE FF 00 41 00 42")), "Title", "AB"},
        {"UTF-16 without mark", 3, Id3Frame(3, "TIT2", FromHex("01 41 00 42 00")), "Title", "AB"},
        {"UTF-16 big-endian", 4, Id3Frame(4, "TIT2", FromHex("02 00 41 00 42")), "Title", "AB"},
        {"UTF-8", 4,
         Id3Frame(4, "TIT2",
                  "\x03"
                  "Caf\xC3\xA9"),
         "Title", "Caf\xC3\xA9"},
        {"unknown encoding", 3, Id3Frame(3, "TIT2", "\x05Song"), "Title", ""},
        {"empty body", 3, Id3Frame(3, "TIT2", ""), "Title", ""},
        {"2.4 list keeps its first value", 4,
         Id3Frame(4, "TPE1",
                  std::string("\x03"
                              "A\0B",
                              4)),
         "Lead performer", "A"},
        {"track", 3, Id3Text(3, "TRCK", "3/12"), "Track number", "3/12"},
        {"URL", 3, Id3Frame(3, "WOAR", "http://band.example"), "Official artist", "http://band.example"},
        {"2.2 URL", 2, Id3Frame(2, "WAR", "http://band.example"), "ArtistURL", "http://band.example"},
        {"comment", 3, Id3Frame(3, "COMM", std::string("\0eng\0Nice", 9)), "Comments", "Nice"},
        {"2.2 comment", 2, Id3Frame(2, "COM", std::string("\0eng\0Hi", 7)), "Comment", "Hi"},
        {"UTF-16 comment", 3, Id3Frame(3, "COMM", FromHex("01 65 6E 67 FF FE 00 00 FF FE 4E 00 69 00")), "Comments",
         "Ni"},
        {"UTF-16 big-endian comment", 3, Id3Frame(3, "COMM", FromHex("02 65 6E 67 00 00 00 4E 00 69")), "Comments",
         "Ni"},
        {"described comment", 3, Id3Frame(3, "COMM", std::string("\0engiTunNORM\0 000", 17)), "Comments", ""},
        {"lyrics", 4,
         Id3Frame(4, "USLT",
                  std::string("\x03"
                              "eng\0la la",
                              10)),
         "Unsynchronised lyric", "la la"},
    };
    for (const FrameCase& c : cases) {
        const auto id3 = LoadFromBytes<TID3>(Id3Tag(c.Version, c.Frame));
        EXPECT_EQ(id3->GetValue(c.Key), c.Expected) << c.Label;
        // The recording time also gives the year.
        const std::size_t derived = id3->Values.Find("year") && c.Key != "Year" ? 1 : 0;
        EXPECT_EQ(id3->Values.Count() - derived, c.Expected.empty() ? 0u : 1u) << c.Label;
        EXPECT_EQ(id3->MajorVersion, c.Version) << c.Label;
    }
}

TEST(Id3, EveryVersionGivesTheYear) {
    // The year comes from TYE in 2.2, TYER in 2.3, or the first four characters of a separated
    // TDRC date in 2.4. A compact date and TDAT give no year.
    const struct {
        int Version;
        std::string Frames;
        std::string Year;
    } cases[] = {
        {2, Id3Text(2, "TYE", "1999"), "1999"},
        {3, Id3Text(3, "TYER", "2019"), "2019"},
        {4, Id3Text(4, "TDRC", "2018-05-04T10:00"), "2018"},
        {4, Id3Text(4, "TDRC", "20180504"), ""}, // not a date that starts with a year
        {3, Id3Text(3, "TDAT", "0405"), ""},
    };
    for (const auto& c : cases) {
        const auto id3 = LoadFromBytes<TID3>(Id3Tag(c.Version, c.Frames));
        EXPECT_EQ(id3->GetValue("Year"), c.Year) << c.Frames;
    }
}

TEST(Id3, GenreReferencesResolveOnlyInTheFourCharacterFrame) {
    // In TCON, (13) and (13)Pop both come out as Pop. (0), numbers past the table, non-numeric or
    // empty parentheses and bare numbers stay as written, and the 2.2 TCO text is never resolved.
    const std::pair<std::string, std::string> rows[] = {
        {"(13)", "Pop"},    {"(13)Pop", "Pop"}, {"(17)Rock", "Rock"}, {"(0)", "(0)"}, {"(192)", "(192)"},
        {"(255)", "(255)"}, {"(abc)", "(abc)"}, {"()", "()"},         {"17", "17"},   {"Jazz", "Jazz"},
    };
    for (const auto& [text, genre] : rows) {
        EXPECT_EQ(LoadFromBytes<TID3>(Id3Tag(3, Id3Text(3, "TCON", text)))->GetValue("Genre"), genre) << text;
        EXPECT_EQ(LoadFromBytes<TID3>(Id3Tag(2, Id3Text(2, "TCO", text)))->GetValue("Genre"), text) << text;
    }
}

TEST(Id3, FrameSizesFollowTheVersion) {
    // The same size bytes 00 00 01 00: 128 sync-safe in 2.4, 256 plain in 2.3. The skipped frame must end
    // exactly where the album frame begins.
    const std::pair<int, std::size_t> rows[] = {{4, 128}, {3, 256}};
    for (const auto& [version, bodySize] : rows) {
        const std::string unread = ByteWriter().Append("TXXX").Bytes({0, 0, 1, 0, 0, 0}).Fill(bodySize, 'x').Str();
        const auto id3 = LoadFromBytes<TID3>(Id3Tag(version, unread + Id3Text(version, "TALB", "Album")));
        EXPECT_EQ(id3->GetValue("Album"), "Album") << version;
        // A count of one shows the TXXX body stored nothing. Reading the wrong size would have
        // landed inside it and lost the album.
        EXPECT_EQ(id3->Values.Count(), 1u) << version;
    }
}

TEST(Id3, UnreadFramesAreSkippedAndTheFirstValueWins) {
    // TDAT, APIC and TXXX have no key, and of the two TIT2 frames only the first is kept.
    const std::string frames = Id3Text(3, "TDAT", "0105") + Id3Frame(3, "APIC", std::string(300, '\xFF')) +
                               Id3Text(3, "TXXX", "x") + Id3Text(3, "TIT2", "A") + Id3Text(3, "TIT2", "B");
    const auto id3 = LoadFromBytes<TID3>(Id3Tag(3, frames));
    EXPECT_EQ(id3->GetValue("Title"), "A");
    EXPECT_EQ(id3->Values.Count(), 1u);
}

TEST(Id3, FrameTextsStopAt1MiBAndTagsAt32MiB) {
    // A frame's first MiB, its encoding byte included, is read.
    const std::size_t mib = std::size_t{1} << 20;
    for (const std::size_t length : {mib - 1, mib}) {
        // The body is the encoding byte plus the text, so a text of mib − 1 fits whole and a text
        // of mib loses its last character.
        const auto id3 = LoadFromBytes<TID3>(Id3Tag(3, Id3Text(3, "TIT2", std::string(length, 't'))));
        EXPECT_EQ(id3->GetValue("Title").size(), mib - 1) << length;
    }
    // Frames are read from the first 32 MiB of the tag: a frame ending there is whole, one byte more is cut.
    const std::string album = Id3Text(3, "TALB", "Album");
    for (const std::size_t extra : {std::size_t{0}, std::size_t{1}}) {
        // The tag body is the 10-byte XXXX header, the filler and the album frame, which add up to
        // 32 MiB + extra. With extra 1, the album's last byte falls past the limit.
        const std::size_t filler = (std::size_t{32} << 20) - 10 - album.size() + extra;
        const auto id3 = LoadFromBytes<TID3>(Id3Tag(3, Id3Frame(3, "XXXX", std::string(filler, '\0')) + album));
        EXPECT_EQ(id3->GetValue("Album"), extra == 0 ? "Album" : "Albu") << extra;
    }
}

TEST(Id3, FormatFlags) {
    struct Case {
        const char* Label;
        int Version;
        std::uint8_t Flags;
        std::string Body;
        std::string Expected;
    };
    // In 2.3, 0x80 marks compressed, 0x40 encrypted and 0x20 grouping. In 2.4, 0x40 marks
    // grouping, 0x08 compressed, 0x04 encrypted and 0x01 a data length. A group byte and a
    // four-byte data length come before the text. Compressed or encrypted frames store nothing but
    // do not stop the walk, as the album after them shows.
    const Case cases[] = {
        {"2.3 compressed", 3, 0x80, std::string("\0Song", 5), ""},
        {"2.3 encrypted", 3, 0x40, std::string("\0Song", 5), ""},
        {"2.3 grouping", 3, 0x20, std::string("G\0Song", 6), "Song"},
        {"2.4 grouping", 4, 0x40, std::string("G\0Song", 6), "Song"},
        {"2.4 data length", 4, 0x01, std::string("\0\0\0\5\0Song", 9), "Song"},
        {"2.4 grouping and data length", 4, 0x41, std::string("G\0\0\0\5\0Song", 10), "Song"},
        {"2.4 compressed", 4, 0x08, std::string("\0\0\0\5\0Song", 9), ""},
        {"2.4 encrypted", 4, 0x04, std::string("\0Song", 5), ""},
    };
    for (const Case& c : cases) {
        const std::string frames = Id3Frame(c.Version, "TIT2", c.Body, c.Flags) + Id3Text(c.Version, "TALB", "LP");
        const auto id3 = LoadFromBytes<TID3>(Id3Tag(c.Version, frames));
        EXPECT_EQ(id3->GetValue("Title"), c.Expected) << c.Label;
        EXPECT_EQ(id3->GetValue("Album"), "LP") << c.Label;
    }
    // A frame smaller than its own prefix bytes ends the walk.
    const std::string frames = Id3Frame(4, "TIT2", "xyz", 0x01) + Id3Text(4, "TALB", "LP");
    // The data-length flag asks for four prefix bytes but the body holds three, so not even the
    // album after it is stored.
    EXPECT_EQ(LoadFromBytes<TID3>(Id3Tag(4, frames))->Values.Count(), 0u);
}

// Unsynchronised tags: every 0xFF is stored with a zero byte after it, so each UTF-16 byte-order mark FF FE
// is stored FF 00 FE. Versions 2.2 and 2.3 unsynchronise the whole tag after its header (frame headers and
// sizes included, the sizes counting the bytes once undone); version 2.4 each frame's bytes after its header,
// its size counting them as stored. Both kinds of reading give the texts.
TEST(Id3, UnsynchronisedTagsAndFramesAreUndone) {
    using test::Unsynchronised;
    // "Ärtist Ω" and "Titel" in UTF-16 with a little-endian byte-order mark; "Ω" is 0x03A9.
    const std::string artist = FromHex("01 FF FE C4 00 72 00 74 00 69 00 73 00 74 00 20 00 A9 03");
    const std::string title = FromHex("01 FF FE 54 00 69 00 74 00 65 00 6C 00");
    const std::string album = std::string("\0LP", 3);
    // The UTF-16 artist and title carry FF FE marks, which unsynchronisation changes; the album
    // has no FF byte and stays as it is.
    const auto frames = [&](int version, const char* artistId, const char* titleId, const char* albumId) {
        return Id3Frame(version, artistId, artist) + Id3Frame(version, titleId, title) +
               Id3Frame(version, albumId, album);
    };
    // The data lengths 19 and 13 below are the sizes of these bodies before unsynchronisation.
    const std::string stored24Artist = Unsynchronised(artist);
    const std::string stored24Title = Unsynchronised(title);
    // Tag flag 0x80 marks unsynchronisation and 0x40 an extended header. Frame flag 0x02 marks an
    // unsynchronised 2.4 frame, and 0x01 a sync-safe data length before its body. The FF bytes in
    // the 2.3 extended header are stored with zeros added too.
    const struct {
        const char* Label;
        std::string Tag;
        const char* ArtistKey;
    } cases[] = {
        {"2.3 tag", Id3Tag(3, Unsynchronised(frames(3, "TPE1", "TIT2", "TALB")), 0x80), "Lead performer"},
        {"2.2 tag", Id3Tag(2, Unsynchronised(frames(2, "TP1", "TT2", "TAL")), 0x80), "Artist"},
        {"2.3 tag with an extended header",
         Id3Tag(3, Unsynchronised(FromHex("00 00 00 06 FF FF 00 00 00 00") + frames(3, "TPE1", "TIT2", "TALB")), 0xC0),
         "Lead performer"},
        {"2.4 frames",
         Id3Tag(4, Id3Frame(4, "TPE1", stored24Artist, 0x02) + Id3Frame(4, "TIT2", stored24Title, 0x02) +
                       Id3Frame(4, "TALB", album, 0x02)),
         "Lead performer"},
        {"2.4 frames with a data length",
         Id3Tag(4, Id3Frame(4, "TPE1", ByteWriter().SyncSafe32(19).Str() + stored24Artist, 0x03) +
                       Id3Frame(4, "TIT2", ByteWriter().SyncSafe32(13).Str() + stored24Title, 0x03) +
                       Id3Frame(4, "TALB", album)),
         "Lead performer"},
        {"2.4 tag flag for every frame",
         Id3Tag(4,
                Id3Frame(4, "TPE1", stored24Artist) + Id3Frame(4, "TIT2", stored24Title) + Id3Frame(4, "TALB", album),
                0x80),
         "Lead performer"},
    };
    for (const auto& c : cases) {
        const auto whole = LoadFromBytes<TID3>(c.Tag);
        EXPECT_EQ(whole->GetValue(c.ArtistKey), "\xC3\x84rtist \xCE\xA9") << c.Label;
        EXPECT_EQ(whole->GetValue("Title"), "Titel") << c.Label;
        EXPECT_EQ(whole->GetValue("Album"), "LP") << c.Label;
        // Reading only the artist and album must still step over the title frame's stored bytes;
        // the title itself stays empty.
        const auto byField = test::LoadFieldsFromBytes<TID3>(c.Tag, {c.ArtistKey, "Album"});
        EXPECT_EQ(byField->GetValue(c.ArtistKey), "\xC3\x84rtist \xCE\xA9") << c.Label;
        EXPECT_EQ(byField->GetValue("Title"), "") << c.Label;
        EXPECT_EQ(byField->GetValue("Album"), "LP") << c.Label;
    }
    // The stream is left after the tag's stored bytes, where the audio begins.
    const std::string tag = Id3Tag(3, Unsynchronised(frames(3, "TPE1", "TIT2", "TALB")), 0x80);
    TMemoryReaderStream stream(tag + "\xFF\xFB\x90\x00");
    TID3 id3;
    id3.LoadFromStream(stream);
    // The expected position is the stored size, which is larger than the undone bytes the frames
    // are read from.
    EXPECT_EQ(stream.Position(), std::int64_t(tag.size()));
}

// Version 2.4 sizes are sync-safe, but one widespread player writes them plain; once a frame reaches 128 bytes
// the two differ. The sync-safe reading is kept wherever it ends on a frame boundary.
TEST(Id3, Version4FrameSizesWrittenPlain) {
    // Writes a 2.4 frame header whose size is a plain big-endian 32-bit number rather than
    // sync-safe, with zero flags.
    const auto plainFrame = [](std::string_view id, std::string_view body) {
        return ByteWriter().Append(id).U32BE(static_cast<std::uint32_t>(body.size())).U16BE(0).Append(body).Str();
    };
    // The literal's closing zero makes its prefix 15 bytes, so the body is 315 bytes, stored 00 00
    // 01 3B. Read sync-safe, that is 187, which ends inside the D8 run where no frame ID can
    // begin.
    const std::string picture = std::string("\0image/jpeg\0\3\0", 15) + std::string(300, '\xD8');
    // Where the sync-safe reading of this picture's size (525, stored 00 00 02 0D, read 269) ends, a zero byte
    // follows that could begin padding.
    std::string zeros = std::string("\0image/png\0\3\0", 13);
    // Bytes count 0 to 255 twice, so body offset 269 is byte 256 of the run, which is a zero.
    for (int i = 0; i < 512; ++i)
        zeros += static_cast<char>(i % 256);
    const std::string title = Id3Text(4, "TIT2", "Song");
    const std::string artist = Id3Text(4, "TPE1", "Band");
    // TIT2 and TPE1 bodies of 205 and 135 bytes give a size byte with the high bit set, which a
    // sync-safe size never has. The last two cases check that true sync-safe sizes still read
    // right.
    const struct {
        const char* Label;
        std::string Frames;
    } cases[] = {
        {"plain picture between texts", title + plainFrame("APIC", picture) + artist},
        {"plain picture, then padding", title + artist + plainFrame("APIC", picture) + std::string(64, '\0')},
        {"plain picture last", title + artist + plainFrame("APIC", picture)},
        {"plain texts of 128 bytes and more", plainFrame("TIT2", "\3Song" + std::string(200, ' ')) +
                                                  plainFrame("TPE1", "\3Band" + std::string(130, ' ')) +
                                                  plainFrame("APIC", picture)},
        {"plain picture with zero bytes", title + plainFrame("APIC", zeros) + artist},
        {"sync-safe sizes", title + Id3Frame(4, "APIC", picture) + artist},
        {"sync-safe sizes, then padding", title + artist + Id3Frame(4, "APIC", zeros) + std::string(64, '\0')},
    };
    for (const auto& c : cases) {
        const std::string tag = Id3Tag(4, c.Frames);
        // Both the full walk and the field-limited walk must find the artist frame after the
        // picture.
        for (const auto& id3 :
             {LoadFromBytes<TID3>(tag), test::LoadFieldsFromBytes<TID3>(tag, {"Title", "Lead performer"})}) {
            EXPECT_EQ(id3->GetValue("Title"), "Song") << c.Label;
            EXPECT_EQ(id3->GetValue("Lead performer"), "Band") << c.Label;
        }
    }
}

// Where the stream is left matters: the MP3 reader looks for its first audio frame from there.
TEST(Id3, StreamIsLeftRightAfterTheTag) {
    struct Case {
        const char* Label;
        std::string Tag;
        std::int64_t End;
        std::string Title;
    };
    const std::string title = Id3Text(3, "TIT2", "Song");
    // The padding makes the body 257 bytes, stored sync-safe as 00 00 02 01 (2 × 128 + 1), so the
    // audio starts at 10 + 257 = 267.
    const std::string padded = title + std::string(257 - title.size(), '\0');
    // The 2.3 extended header's size of 6 leaves out its own four size bytes, adding 10 bytes in
    // all. The 2.4 one counts itself, adding 6.
    const Case cases[] = {
        {"padding; size bytes 00 00 02 01", Id3Tag(3, padded), 267, "Song"},
        {"no padding", Id3Tag(3, title), 10 + std::int64_t(title.size()), "Song"},
        {"2.3 extended header", Id3Tag(3, FromHex("00 00 00 06 000000000000") + title, 0x40),
         20 + std::int64_t(title.size()), "Song"},
        {"2.4 extended header", Id3Tag(4, FromHex("00 00 00 06 0000") + Id3Text(4, "TIT2", "Song"), 0x40),
         16 + std::int64_t(title.size()), "Song"},
        {"empty tag", Id3Tag(3, ""), 10, ""},
    };
    for (const Case& c : cases) {
        // This checks the arithmetic: the end must equal the built tag's length, so the stream
        // stops just before the FF FB audio header.
        ASSERT_EQ(c.Tag.size(), std::size_t(c.End)) << c.Label;
        TMemoryReaderStream stream(c.Tag + "\xFF\xFB\x90\x00");
        TID3 id3;
        id3.LoadFromStream(stream);
        EXPECT_EQ(stream.Position(), c.End) << c.Label;
        EXPECT_EQ(id3.GetValue("Title"), c.Title) << c.Label;
    }
}

TEST(Id3, StreamsWithoutATagAreLeftAlone) {
    // Eight bytes are too short for a tag header, versions 5 and 0 are refused, and TAG is no
    // ID3v2 marker; none may move the stream past four bytes.
    for (const std::string& bytes : {std::string("ID3\3\0\0\0\0"), Id3Tag(5, Id3Text(3, "TIT2", "x")),
                                     Id3Tag(0, Id3Text(3, "TIT2", "x")), "TAG" + Id3Text(3, "TIT2", "xxxxxxx")}) {
        TMemoryReaderStream stream(bytes);
        TID3 id3;
        id3.LoadFromStream(stream);
        EXPECT_EQ(id3.Values.Count(), 0u) << test::ToHex(bytes);
        EXPECT_LE(stream.Position(), 4) << test::ToHex(bytes);
    }
}

TEST(Id3, ShortTagsKeepWhatWasRead) {
    // A tag that announces more than the file holds, and a frame that runs past it, give the text that is there.
    const std::string title = Id3Text(3, "TIT2", "Song");
    // The trailing 100 and 5000 make the album frame and the whole tag announce more bytes than
    // follow. Reading stops at the end of the stream without an error.
    const std::string longFrame = Id3Frame(3, "TALB", std::string("\0LP", 3), 0, 100);
    TMemoryReaderStream stream(Id3Tag(3, title + longFrame, 0, 5000));
    TID3 id3;
    id3.LoadFromStream(stream);
    EXPECT_EQ(id3.GetValue("Title"), "Song");
    EXPECT_EQ(id3.GetValue("Album"), "LP");
    EXPECT_EQ(stream.Position(), stream.Size());

    // A frame header cut off by the end of the tag is damage; the frames before it stay.
    TID3 cut;
    // Only six of the ten frame-header bytes fit before the tag ends. Loading throws, yet the
    // title read before keeps its value.
    TMemoryReaderStream cutStream(Id3Tag(3, title + std::string("TALB\0\0", 6)));
    EXPECT_THROW(cut.LoadFromStream(cutStream), TMetaReadError);
    EXPECT_EQ(cut.GetValue("Title"), "Song");
}

} // namespace
} // namespace qorv::audio
