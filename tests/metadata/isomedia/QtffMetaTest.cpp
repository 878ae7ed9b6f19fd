// The ISO media reader on boxes built in code: movie and track facts, sample descriptions and rates, user data,
// item lists and locations, Canon and XMP uuid boxes, HEIF items, and the guards of the box walk.
#include "metadata/isomedia/QtffMeta.h"
#include "metadata/isomedia/IsoLocation.h"

#include "metadata/blocks/Exif.h"
#include "metadata/blocks/Xmp.h"
#include "support/ByteWriter.h"
#include "support/ErrorOf.h"

#include <gtest/gtest.h>

namespace qorv::isomedia {
namespace {

using test::ByteOrder;
using test::ByteWriter;
using Children = std::function<void(ByteWriter&)>;

// The stream lives only in this function, so the reader must hold no reference to it after
// loading. A read error is not caught here and ends the calling test.
std::unique_ptr<TQtffMeta> ReadQtff(const std::string& bytes) {
    auto reader = std::make_unique<TQtffMeta>();
    TMemoryReaderStream stream(bytes);
    reader->LoadFromStream(stream);
    return reader;
}

// Writes the major brand, minor version 0x200 and one compatible brand equal to the major brand.
ByteWriter& Ftyp(ByteWriter& w, std::string_view brand = "isom") {
    return w.Box("ftyp", ByteWriter().Append(brand).U32BE(0x200).Append(brand).Str());
}

// Writes the same time into both the creation and modification fields. Version 1 makes the times
// and the duration 8 bytes each, version 0 makes them 4 bytes, and the 80 bytes that follow are
// all zero.
std::string Mvhd(std::uint32_t scale, std::uint64_t duration, std::uint64_t created = 0, std::uint8_t version = 0) {
    ByteWriter payload;
    const int width = version == 1 ? 8 : 4;
    payload.Uint(created, width, ByteOrder::Big).Uint(created, width, ByteOrder::Big).U32BE(scale);
    payload.Uint(duration, width, ByteOrder::Big).Fill(80);
    return ByteWriter().FullBox("mvhd", version, 0, payload.Str()).Str();
}

std::string Tkhd(std::uint16_t width, std::uint16_t height, std::uint8_t version = 0) {
    ByteWriter payload;
    // Version 0 has 72 bytes before the width and version 1 has 84, because its times and duration
    // are 12 bytes longer. Width and height are 16.16 fixed point with a zero fraction.
    payload.Fill(version == 1 ? 84 : 72).U16BE(width).U16BE(0).U16BE(height).U16BE(0);
    return ByteWriter().FullBox("tkhd", version, 0, payload.Str()).Str();
}

// A media box with its header, handler and sample table.
std::string Mdia(std::string_view handler, std::uint32_t scale, const Children& stbl) {
    // The media header carries the time scale in which the sample tables count. The handler box
    // carries the four-character handler type, followed by 13 zero bytes.
    return ByteWriter()
        .Box("mdia",
             [&](ByteWriter& m) {
                 m.FullBox("mdhd", 0, 0, ByteWriter().U32BE(0).U32BE(0).U32BE(scale).U32BE(0).U32BE(0).Str());
                 m.FullBox("hdlr", 0, 0, ByteWriter().U32BE(0).Append(handler).Fill(13).Str());
                 m.Box("minf", [&](ByteWriter& i) { i.Box("stbl", stbl); });
             })
        .Str();
}

std::string AudioEntry(std::string_view format, const Children& children = {}) {
    ByteWriter entry;
    // Reserved bytes, data reference index 1, then 2 channels, 16-bit samples and 44100 Hz, stored
    // as the integer half of a 16.16 value. Child boxes such as "esds" or "btrt" follow.
    entry.Fill(6).U16BE(1).Fill(8).U16BE(2).U16BE(16).Fill(4).U16BE(44100).U16BE(0);
    if (children) children(entry);
    return ByteWriter().Box(format, entry.Str()).Str();
}

std::string VisualEntry(std::string_view format) {
    ByteWriter entry;
    // Reserved bytes, 1920x1080, then 72.0 as the horizontal and vertical resolution in 16.16. The
    // name is a length-prefixed string padded to 32 bytes (1 + 5 + 26), followed by depth 24 and
    // the 0xFFFF word.
    entry.Fill(6).U16BE(1).Fill(16).U16BE(1920).U16BE(1080).U16BE(72).U16BE(0).U16BE(72).U16BE(0).Fill(6);
    entry.U8(5).Append("Lavc1").Fill(26).U16BE(24).U16BE(0xFFFF);
    return ByteWriter().Box(format, entry.Str()).Str();
}

std::string Stsd(const std::string& entry) {
    // The sample description table has exactly one entry.
    return ByteWriter().FullBox("stsd", 0, 0, ByteWriter().U32BE(1).Append(entry).Str()).Str();
}

std::string Movie(const Children& children) {
    ByteWriter w;
    Ftyp(w);
    w.Box("moov", children);
    return w.Str();
}

TEST(QtffMovie, DurationDatesAndBrand) {
    const struct {
        std::uint32_t Scale;
        std::uint64_t Duration;
        std::uint8_t Version;
        std::string Expected;
    } cases[] = {
        {600, 89999, 0, "150"}, {600, 1500, 0, "2"}, {600, 2100, 0, "4"}, {1000, 3'000'000'000'000, 1, "3000000000"}};
    for (const auto& c : cases) {
        const auto reader = ReadQtff(Movie([&](ByteWriter& m) { m.Append(Mvhd(c.Scale, c.Duration, 0, c.Version)); }));
        EXPECT_EQ(reader->GetValue("Duration"), c.Expected) << c.Duration;
        EXPECT_EQ(reader->GetValue("HeaderFileType"), "isom");
        // A zero creation time gives no value rather than the epoch itself.
        EXPECT_EQ(reader->GetValue("CreationTime"), "");
    }
    // 2021-06-30 14:05:09 is 3707906709 seconds after 1904-01-01.
    const auto dated = ReadQtff(Movie([](ByteWriter& m) { m.Append(Mvhd(600, 600, 3707906709u)); }));
    EXPECT_EQ(dated->GetValue("CreationTime"), "2021-06-30 14:05:09");
    // Mvhd writes the same time into both fields, so both texts match.
    EXPECT_EQ(dated->GetValue("ModifyTime"), "2021-06-30 14:05:09");
    const auto dated64 = ReadQtff(Movie([](ByteWriter& m) { m.Append(Mvhd(600, 600, 3707906709u, 1)); }));
    // The 64-bit time field of a version 1 header gives the same text as the 32-bit one.
    EXPECT_EQ(dated64->GetValue("CreationTime"), "2021-06-30 14:05:09");

    // A file that starts with the movie box has no brand; one that starts with anything else is not read.
    const auto bare = ReadQtff(ByteWriter().Box("moov", Mvhd(600, 6000)).Str());
    EXPECT_EQ(bare->GetValue("Duration"), "10");
    EXPECT_EQ(bare->GetValue("HeaderFileType"), "");
    // Not even a brand or a duration is stored when the file starts with a "free" box.
    EXPECT_EQ(ReadQtff(ByteWriter().Box("free", "").Box("moov", Mvhd(600, 6000)).Str())->Values.Count(), 0u);

    // An 8-byte "ftyp": the brand is the 4 bytes after it, and the walk goes on right after the 8 bytes.
    const auto shortType = ReadQtff(ByteWriter().U32BE(8).Append("ftyp").Box("moov", Mvhd(600, 6000)).Str());
    EXPECT_EQ(shortType->GetValue("Duration"), "10");
}

TEST(QtffMovie, LargestTrackSize) {
    // Makes one track box holding only a track header with the given size.
    const auto trak = [](std::uint16_t w, std::uint16_t h, std::uint8_t version = 0) {
        return ByteWriter().Box("trak", Tkhd(w, h, version)).Str();
    };
    const struct {
        std::string First, Second, Width, Height;
    } cases[] = {
        {trak(1920, 1080), trak(3840, 2160), "3840", "2160"},
        {trak(3840, 2160), trak(1920, 1080), "3840", "2160"},
        {trak(1920, 1080), trak(1080, 1920), "1080", "1920"},
        {trak(0, 0), trak(640, 480, 1), "640", "480"},
    };
    for (const auto& c : cases) {
        const auto reader = ReadQtff(Movie([&](ByteWriter& m) { m.Append(c.First).Append(c.Second); }));
        EXPECT_EQ(reader->GetValue("ImageWidth"), c.Width);
        EXPECT_EQ(reader->GetValue("ImageHeight"), c.Height);
    }
}

// Builds an elementary stream descriptor (tag 3) holding a decoder configuration (tag 4), each
// with a four-byte length. The decoder configuration ends with the maximum and the average bit
// rate.
std::string Esds(std::uint32_t maximum, std::uint32_t average) {
    ByteWriter d;
    d.U8(3).Bytes({0x80, 0x80, 0x80, 0x22}).U16BE(1).U8(0);
    d.U8(4).Bytes({0x80, 0x80, 0x80, 0x14}).U8(0x40).U8(0x15).U24BE(0).U32BE(maximum).U32BE(average);
    return ByteWriter().FullBox("esds", 0, 0, d.Str()).Str();
}

TEST(QtffMovie, AudioSampleEntryAndBitRates) {
    // With a time scale of 1 in the movie header, the duration is simply the movie's length in
    // seconds, 100 by default.
    const auto audio = [](const Children& stbl, std::uint32_t duration = 100) {
        return ReadQtff(
            Movie([&](ByteWriter& m) { m.Append(Mvhd(1, duration)).Box("trak", Mdia("soun", 44100, stbl)); }));
    };
    const auto esds = audio(
        [](ByteWriter& s) { s.Append(Stsd(AudioEntry("mp4a", [](ByteWriter& e) { e.Append(Esds(192000, 0)); }))); });
    EXPECT_EQ(esds->GetValue("AudioFormat"), "mp4a");
    EXPECT_EQ(esds->GetValue("AudioChannels"), "2");
    EXPECT_EQ(esds->GetValue("AudioSampleType"), "16bit");
    EXPECT_EQ(esds->GetValue("AudioSampleRate"), "44100");
    // The descriptor's average rate is 0, so the maximum rate, 192000, is what gets reported.
    EXPECT_EQ(esds->GetValue("AudioBitrate"), "192000");

    const auto btrt = audio([](ByteWriter& s) {
        s.Append(Stsd(AudioEntry(
            "alac", [](ByteWriter& e) { e.Box("btrt", ByteWriter().U32BE(0).U32BE(900000).U32BE(705600).Str()); })));
    });
    // The "btrt" box holds buffer size 0, maximum 900000 and average 705600; the average is the
    // one reported.
    EXPECT_EQ(btrt->GetValue("AudioBitrate"), "705600");

    // No rate in the entry: 4000 samples whose first 1000 hold 400 000 bytes, over 100 seconds.
    const auto sizes = audio([](ByteWriter& s) {
        s.Append(Stsd(AudioEntry("mp4a")));
        ByteWriter table;
        // A sample size of 0 means a size table with one entry for each of the 4000 samples
        // follows.
        table.U32BE(0).U32BE(4000);
        for (int i = 0; i < 4000; ++i)
            table.U32BE(i < 1000 ? 400 : 9999);
        s.FullBox("stsz", 0, 0, table.Str());
    });
    // Only the first 1000 sizes count: 1000 of 4000 samples cover 25 of the 100 s, and 400 000
    // bytes × 8 / 25 s gives 128 000. Summing all the samples would give 2 431 760.
    EXPECT_EQ(sizes->GetValue("AudioBitrate"), "128000");

    // A fixed sample size; a damaged descriptor only loses its rate.
    const auto fixed = audio(
        [](ByteWriter& s) {
            // The "esds" box is cut off after two bytes. The entry is still read, and only its
            // rate is lost.
            s.Append(Stsd(AudioEntry("sowt", [](ByteWriter& e) { e.FullBox("esds", 0, 0, "\x03\x80"); })));
            // Every sample is 4 bytes, and there are 441 000 of them. 1 764 000 bytes × 8 / 10 s
            // gives 1 411 200.
            s.FullBox("stsz", 0, 0, ByteWriter().U32BE(4).U32BE(441000).Str());
        },
        10);
    EXPECT_EQ(fixed->GetValue("AudioBitrate"), "1411200");
}

TEST(QtffMovie, VisualEntryAndFrameRate) {
    const auto video = [](std::uint32_t scale, std::uint32_t count, std::uint32_t delta) {
        return ReadQtff(Movie([&](ByteWriter& m) {
            m.Box("trak", Mdia("vide", scale, [&](ByteWriter& s) {
                      s.Append(Stsd(VisualEntry("avc1")));
                      s.FullBox("stts", 0, 0, ByteWriter().U32BE(1).U32BE(count).U32BE(delta).Str());
                  }));
        }));
    };
    // 24000/1001 = 23.976…, written to three places.
    const auto film = video(24000, 1000, 1001);
    EXPECT_EQ(film->GetValue("FrameRate"), "23.976");
    EXPECT_EQ(film->GetValue("CompressorID"), "avc1");
    EXPECT_EQ(film->GetValue("CompressorName"), "Lavc1");
    EXPECT_EQ(film->GetValue("XResolution"), "72");
    EXPECT_EQ(film->GetValue("BitDepth"), "24");
    // 30000/1001 = 29.970…, written as "29.97" without the trailing zero.
    EXPECT_EQ(video(30000, 100, 1001)->GetValue("FrameRate"), "29.97");
    EXPECT_EQ(video(25, 10, 1)->GetValue("FrameRate"), "25");
    // Half a frame a second gives no rate, and a rate of 240 gives none either.
    EXPECT_EQ(video(1, 10, 2)->GetValue("FrameRate"), "");
    EXPECT_EQ(video(240, 10, 1)->GetValue("FrameRate"), "");
}

TEST(QtffMovie, FrameRateComesFromTheFirstElevenTimeEntries) {
    // Eleven entries of one frame a tick at 25 ticks a second; a twelfth, much longer, entry would bring the rate
    // below one frame a second.
    for (const bool twelfth : {false, true}) {
        const auto movie = ReadQtff(Movie([&](ByteWriter& m) {
            m.Box("trak", Mdia("vide", 25, [&](ByteWriter& s) {
                      s.Append(Stsd(VisualEntry("avc1")));
                      ByteWriter table;
                      table.U32BE(twelfth ? 12 : 11);
                      for (int i = 0; i < 11; ++i)
                          table.U32BE(1).U32BE(1);
                      if (twelfth) table.U32BE(1).U32BE(1000);
                      s.FullBox("stts", 0, 0, table.Str());
                  }));
        }));
        // With twelve entries the rate would be 12 frames over (11 + 1000)/25 = 40.44 s, about 0.3
        // a second. Getting 25 both times shows that only the first eleven entries are used.
        EXPECT_EQ(movie->GetValue("FrameRate"), "25") << twelfth;
    }
}

// A user data text item is a 16-bit text length, a 16-bit language code, then the text.
std::string TextItem(std::string_view type, std::string_view text, std::uint16_t language = 0) {
    return ByteWriter()
        .Box(type, ByteWriter().U16BE(static_cast<std::uint16_t>(text.size())).U16BE(language).Append(text).Str())
        .Str();
}

TEST(QtffUserData, TextItemsAndLocation) {
    const auto reader = ReadQtff(Movie([](ByteWriter& m) {
        m.Box("udta", [](ByteWriter& u) {
            u.Append(TextItem("\xA9nam", "Holiday"))
                .Append(TextItem("\xA9"
                                 "day",
                                 "2020"));
            // Both items map to Composer, and the first one's text is kept.
            u.Append(TextItem("\xA9"
                              "com",
                              "First"))
                .Append(TextItem("\xA9wrt", "Second"));
            u.Append(TextItem("\xA9xyz", "+37.3349-122.0090/"));
        });
    }));
    EXPECT_EQ(reader->GetValue("Title"), "Holiday");
    EXPECT_EQ(reader->GetValue("Composer"), "First");
    // The item is stored under its mapped name, Year, and not under its raw four-character type.
    EXPECT_EQ(reader->Values.Find("\xA9"
                                  "day"),
              nullptr);
    EXPECT_EQ(reader->GetValue("Year"), "2020");
    // 37.3349° is 37° plus 0.3349 × 60 = 20.094′; the 0.094′ becomes 5.64″. 122.0090° gives 0.54′,
    // which is 32.40″, and the minus sign makes it W.
    EXPECT_EQ(reader->GetValue("GPSLatitude"), "37 deg 20' 5.64\" N");
    EXPECT_EQ(reader->GetValue("GPSLongitude"), "122 deg 0' 32.40\" W");
    // The text has no altitude, and the raw coordinate text is not kept as a value of its own.
    EXPECT_EQ(reader->Values.Find("GPSAltitude"), nullptr);
    EXPECT_EQ(reader->Values.Find("GPSCoordinates"), nullptr);
}

TEST(QtffUserData, TextsOfPackedIsoLanguagesAreUtf8AndOfMacintoshLanguagesMacRoman) {
    // "und" and "eng" packed into 5-bit letters (what ffmpeg and phones write) against Macintosh codes 0 and 0x3FF.
    const struct {
        std::uint16_t Language;
        std::string Bytes;
        std::string Title;
    } cases[] = {
        {0x55C4, "Zo\xC3\xAB", "Zo\xC3\xAB"},
        {0x15C7, "Zo\xC3\xAB", "Zo\xC3\xAB"},
        {0x0400, "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {0x55C4, "bad\xFF", "bad\xEF\xBF\xBD"}, // not UTF-8 after all: stored as valid text
        {0x0000, "Zo\xC3\xAB", "Zo\xE2\x88\x9A\xC2\xB4"},
        {0x03FF, "Zo\x8A", "Zo\xC3\xA4"},
    };
    // Codes of 0x400 and above are taken as packed letters and read as UTF-8. Smaller codes are
    // read as MacRoman, byte by byte, so each high byte becomes a multi-byte UTF-8 character.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        const std::string item = TextItem("\xA9nam", c.Bytes, c.Language);
        const auto reader = ReadQtff(Movie([&](ByteWriter& m) { m.Box("udta", item); }));
        EXPECT_EQ(reader->GetValue("Title"), c.Title);
    }
}

TEST(QtffUserData, Iso6709Angles) {
    const struct {
        std::string Text, Latitude, Longitude, Altitude;
    } cases[] = {
        {"+35.6895+139.6917+040.000/", "35 deg 41' 22.20\" N", "139 deg 41' 30.12\" E", "40.000"},
        {"+4807.038+01131.000/", "48 deg 7' 2.28\" N", "11 deg 31' 0.00\" E", ""},
        {"-334512.5+1512030.0-12/", "33 deg 45' 12.50\" S", "151 deg 20' 30.00\" E", "-12"},
        {"+123.5+12.5/", "", "12 deg 30' 0.00\" E", ""},
    };
    // The number of digits before the point decides the form: degrees, degrees and minutes, or
    // degrees, minutes and seconds. For example, +4807.038 is 48° 7.038′, and 0.038′ is 2.28″.
    for (const auto& c : cases) {
        TIsoLocation location;
        ASSERT_TRUE(ParseIso6709(c.Text, location)) << c.Text;
        EXPECT_EQ(location.Latitude, c.Latitude) << c.Text;
        EXPECT_EQ(location.Longitude, c.Longitude) << c.Text;
        EXPECT_EQ(location.Altitude, c.Altitude) << c.Text;
    }
    TIsoLocation location;
    // A latitude without a sign, and a latitude without a longitude, both fail.
    EXPECT_FALSE(ParseIso6709("37.3349-122.0090", location));
    EXPECT_FALSE(ParseIso6709("+37.3349", location));
    // The reverse-domain prefix is dropped, and each remaining dot-separated part is joined with
    // its first letter upper-cased.
    EXPECT_EQ(NormalizeQuickTimeKey("com.apple.quicktime.location.ISO6709"), "LocationISO6709");
    EXPECT_EQ(NormalizeQuickTimeKey("com.apple.quicktime.creationdate"), "Creationdate");
}

// An item list entry: the item box holds a "data" box with a type indicator, a locale, then the
// value.
std::string DataItem(std::string_view name, std::uint32_t indicator, std::uint32_t locale, std::string_view value) {
    return ByteWriter()
        .Box(name, ByteWriter().Box("data", ByteWriter().U32BE(indicator).U32BE(locale).Append(value).Str()).Str())
        .Str();
}

// The item's name is the 4-byte index, counted from 1, into the "keys" box; indicator 1 marks
// text.
std::string IndexItem(std::uint32_t index, std::string_view text) {
    ByteWriter name;
    name.U32BE(index);
    return DataItem(name.Str(), 1, 0, text);
}

TEST(QtffItemList, KeysTracksAndSkippedEntries) {
    const auto keys = [](std::initializer_list<std::string_view> names) {
        ByteWriter k;
        k.U32BE(static_cast<std::uint32_t>(names.size()));
        // Each key entry's size counts its own 8 bytes of size and namespace, then the name.
        for (std::string_view name : names)
            k.U32BE(static_cast<std::uint32_t>(8 + name.size())).Append("mdta").Append(name);
        return ByteWriter().FullBox("keys", 0, 0, k.Str()).Str();
    };
    const auto reader = ReadQtff(Movie([&](ByteWriter& m) {
        m.Box("meta", [&](ByteWriter& meta) {
            // The "mdta" handler makes the item list's names index the keys.
            meta.FullBox("hdlr", 0, 0, ByteWriter().U32BE(0).Append("mdta").Fill(13).Str());
            meta.Append(keys({"com.apple.quicktime.location.ISO6709", "com.apple.quicktime.make"}));
            meta.Box("ilst", [](ByteWriter& l) {
                // Index 1 is the location key and feeds the three GPS values; index 2's value is
                // stored trimmed as Make.
                l.Append(IndexItem(1, "+35.6895+139.6917+040.000/")).Append(IndexItem(2, " Apple "));
                // Index 3 lies past the two keys, so the item is dropped.
                l.Append(IndexItem(3, "beyond the keys"));
                // Reserved word, track 3, total 12, reserved word; this gives "3 of 12".
                l.Append(DataItem("trkn", 0, 0, ByteWriter().U16BE(0).U16BE(3).U16BE(12).U16BE(0).Str()));
                // A total of 0 is still written, as "1 of 0".
                l.Append(DataItem("disk", 0, 0, ByteWriter().U16BE(0).U16BE(1).U16BE(0).Str()));
                // An item with a non-zero locale is passed over, so Title stays empty.
                l.Append(DataItem("\xA9nam", 1, 1, "Localised"));
                // With indicator 21 and a single byte, no Artist value is stored.
                l.Append(DataItem("\xA9"
                                  "ART",
                                  21, 0, "\x01"));
                l.Append(DataItem("aART", 1, 0, "Band"));
            });
        });
    }));
    EXPECT_EQ(reader->GetValue("GPSLatitude"), "35 deg 41' 22.20\" N");
    EXPECT_EQ(reader->GetValue("GPSLongitude"), "139 deg 41' 30.12\" E");
    EXPECT_EQ(reader->GetValue("GPSAltitude"), "40.000");
    EXPECT_EQ(reader->GetValue("Make"), "Apple");
    EXPECT_EQ(reader->GetValue("Track"), "3 of 12");
    EXPECT_EQ(reader->GetValue("Disk"), "1 of 0");
    EXPECT_EQ(reader->GetValue("Title"), "");
    EXPECT_EQ(reader->GetValue("Artist"), "");
    EXPECT_EQ(reader->GetValue("AlbumArtist"), "Band");
    EXPECT_EQ(reader->Values.Count(), 8u); // the brand, three GPS keys, Make, Track, Disk, AlbumArtist

    // An ISO meta box in the user data: its version word is passed over.
    const auto iso = ReadQtff(Movie([](ByteWriter& m) {
        m.Box("udta", [](ByteWriter& u) {
            // A meta box in the user data has a version and flags word; a meta box at the top of
            // the movie box, as above, does not.
            u.FullBox("meta", 0, 0, ByteWriter().Box("ilst", DataItem("\xA9too", 1, 0, "Lavf60")).Str());
        });
    }));
    EXPECT_EQ(iso->GetValue("Encoder"), "Lavf60");
}

std::string TiffWithMake(std::string_view make) {
    ByteWriter tiff;
    std::string value(make);
    value += '\0';
    // One big-endian TIFF directory holding only the Make tag, an ASCII value whose count includes
    // the terminating zero.
    tiff.TiffHeader(ByteOrder::Big).Ifd(ByteOrder::Big, {{0x010F, 2, static_cast<std::uint32_t>(value.size()), value}});
    return tiff.Str();
}

TEST(QtffItemList, TheFirst65536KeysAreRead) {
    for (const std::uint32_t count : {65536u, 65537u}) {
        const std::string_view last = "com.apple.quicktime.make";
        ByteWriter k;
        k.U32BE(count);
        for (std::uint32_t i = 1; i < count; ++i)
            k.U32BE(9).Append("mdta").Append("k");
        k.U32BE(static_cast<std::uint32_t>(8 + last.size())).Append("mdta").Append(last);
        const auto reader = ReadQtff(Movie([&](ByteWriter& m) {
            m.Box("meta", [&](ByteWriter& meta) {
                meta.FullBox("hdlr", 0, 0, ByteWriter().U32BE(0).Append("mdta").Fill(13).Str());
                meta.FullBox("keys", 0, 0, k.Str());
                meta.Box("ilst", IndexItem(count, "Apple"));
            });
        }));
        // With 65537 keys, the make key lies past the first 65536, so the item names no key that
        // was read.
        EXPECT_EQ(reader->GetValue("Make"), count == 65536 ? "Apple" : "") << count;
    }
}

TEST(QtffItemList, TheFirst65536ItemsAndKeysOf1024BytesAreRead) {
    // Empty items ahead of the album artist, which is the 65536th or the 65537th item.
    for (const int before : {65535, 65536}) {
        ByteWriter list;
        for (int i = 0; i < before; ++i)
            list.Box("xxxx", "");
        list.Append(DataItem("aART", 1, 0, "Band"));
        const auto reader = ReadQtff(Movie([&](ByteWriter& m) {
            m.Box("udta", ByteWriter().FullBox("meta", 0, 0, ByteWriter().Box("ilst", list.Str()).Str()).Str());
        }));
        // 65535 empty items make the album artist the 65536th item, which is read; one more item
        // puts it past the limit.
        EXPECT_EQ(reader->GetValue("AlbumArtist"), before == 65535 ? "Band" : "") << before;
    }
    // A key of up to 1024 bytes is read; a longer one is damage.
    for (const std::size_t length : {std::size_t{1024}, std::size_t{1025}}) {
        ByteWriter k;
        k.U32BE(1).U32BE(static_cast<std::uint32_t>(8 + length)).Append("mdta").Append(std::string(length, 'k'));
        const std::string file = Movie([&](ByteWriter& m) {
            m.Box("meta", [&](ByteWriter& meta) {
                meta.FullBox("hdlr", 0, 0, ByteWriter().U32BE(0).Append("mdta").Fill(13).Str());
                meta.FullBox("keys", 0, 0, k.Str());
                meta.Box("ilst", IndexItem(1, "value"));
            });
        });
        TQtffMeta reader;
        TMemoryReaderStream stream(file);
        const std::string error = test::ErrorOf([&] { reader.LoadFromStream(stream); });
        // The error from a key that is too long ends the whole load. ErrorOf gives "(no error)"
        // when nothing was thrown.
        EXPECT_EQ(error, length == 1024 ? "(no error)" : "Byte count 1025 exceeds the limit of 1024") << length;
    }
}

TEST(QtffUuid, CanonBoxesAndXmp) {
    // The first identifier marks the camera's boxes of TIFF data and thumbnail; the second marks
    // an XMP payload.
    const std::string canon = test::FromHex("85C0B687820F11E08111F4CE462B6A48");
    const std::string xmp = test::FromHex("BE7ACFCB97A942E89C71999491E3AFAC");
    ByteWriter file;
    Ftyp(file, "crx ");
    file.Box("moov", [&](ByteWriter& m) {
        m.Box("uuid", [&](ByteWriter& u) {
            // "CMT1" holds TIFF data and becomes an EXIF child. "CMT3" holds no TIFF data, so
            // nothing comes of it.
            u.Append(canon).Box("CMT1", TiffWithMake("Canon")).Box("CMT3", "ignored");
            // The thumbnail's JPEG follows 16 header bytes and runs 2 + 4 + 2 = 8 bytes.
            u.Box("THMB", ByteWriter().Fill(16).Append("\xFF\xD8jpeg\xFF\xD9").Str());
        });
        // This box holds nothing after its identifier, and still an XMP child is made.
        m.Box("uuid", xmp);
    });
    const auto reader = ReadQtff(file.Str());
    // The brand's trailing space is dropped.
    EXPECT_EQ(reader->GetValue("HeaderFileType"), "crx");
    ASSERT_NE(reader->Children.FindReader<blocks::TExif>(), nullptr);
    EXPECT_EQ(reader->GetValue("Make"), "Canon");
    EXPECT_EQ(reader->ThumbnailLength, 8);
    // ThumbnailOffset is a position in the whole file, pointing at the JPEG's first marker.
    EXPECT_EQ(file.Str().substr(static_cast<std::size_t>(reader->ThumbnailOffset), 2), "\xFF\xD8");
    EXPECT_NE(reader->Children.FindReader<blocks::TXmp>(), nullptr);
}

constexpr std::string_view kXmpPacket =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/' xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
    "xmp:Rating='4'/></rdf:RDF></x:xmpmeta>";

// A version 2 item entry: item ID, protection index 0, item type, then the name and content type
// given in rest.
std::string Infe(std::uint16_t id, std::string_view type, std::string_view rest) {
    return ByteWriter().FullBox("infe", 2, 0, ByteWriter().U16BE(id).U16BE(0).Append(type).Append(rest).Str()).Str();
}

// A HEIF file: the meta box, then the item bytes in "mdat". locations(mdatPayloadStart) writes the "iloc" box;
// the meta box is built twice so that the offsets it holds are right. infosBefore goes ahead of the item
// information entries.
std::string Heif(const std::string& mdat, std::uint8_t ilocVersion,
                 const std::function<std::string(std::uint32_t)>& locations, const std::string& properties,
                 const std::string& infosBefore = {}) {
    const auto build = [&](std::uint32_t mdatStart) {
        ByteWriter w;
        Ftyp(w, "heic");
        w.FullBox("meta", 0, 0, [&] {
            ByteWriter m;
            m.FullBox("hdlr", 0, 0, ByteWriter().U32BE(0).Append("pict").Fill(13).Str());
            m.FullBox("iinf", 0, 0,
                      ByteWriter()
                          .U16BE(3)
                          .Append(infosBefore)
                          .Append(Infe(1, "hvc1", std::string(1, '\0')))
                          .Append(Infe(7, "Exif", std::string(1, '\0')))
                          .Append(Infe(8, "mime", std::string("XMP\0application/rdf+xml\0", 24)))
                          .Str());
            m.FullBox("iloc", ilocVersion, 0, locations(mdatStart));
            m.Box("iprp", ByteWriter().Box("ipco", properties).Str());
            return m.Str();
        }());
        w.Box("mdat", mdat);
        return w.Str();
    };
    // The first build places the media data, and its payload starts where the file less that
    // payload ends. Offsets are fixed 4-byte fields, so the second build has the same layout and
    // now points at the right bytes.
    const std::string probe = build(0);
    return build(static_cast<std::uint32_t>(probe.size() - mdat.size()));
}

std::string Ispe(std::uint32_t width, std::uint32_t height) {
    return ByteWriter().FullBox("ispe", 0, 0, ByteWriter().U32BE(width).U32BE(height).Str()).Str();
}

TEST(QtffHeif, ExifAndSplitXmpItemsAndLargestImage) {
    // The first 4 bytes give the offset of the TIFF header after them: 6, past the 6-byte marker.
    const std::string exif =
        ByteWriter().U32BE(6).Append(std::string("Exif\0\0", 6)).Append(TiffWithMake("Apple")).Str();
    const std::string xmp(kXmpPacket);
    const std::string mdat = exif + xmp;
    // The largest area, 4032x3024, is chosen even though it is listed second.
    const std::string properties = Ispe(512, 512) + Ispe(4032, 3024) + Ispe(320, 240);
    const auto iloc = [&](std::uint8_t version) {
        return [&, version](std::uint32_t start) {
            ByteWriter l;
            l.U8(0x44).U8(0x00); // offset and length 4 bytes, no base offset, no index
            // Two items. Version 1 adds a 16-bit construction method after each item ID.
            l.U16BE(2);
            l.U16BE(7);
            if (version == 1) l.U16BE(0);
            // Data reference 0, one extent, then its offset and length.
            l.U16BE(0).U16BE(1).U32BE(start).U32BE(static_cast<std::uint32_t>(exif.size()));
            l.U16BE(8);
            if (version == 1) l.U16BE(0);
            const auto half = static_cast<std::uint32_t>(xmp.size() / 2);
            // The XMP item has two extents of about half the packet each, so the reader has to
            // join them in order.
            l.U16BE(0).U16BE(2);
            l.U32BE(start + static_cast<std::uint32_t>(exif.size())).U32BE(half);
            l.U32BE(start + static_cast<std::uint32_t>(exif.size()) + half)
                .U32BE(static_cast<std::uint32_t>(xmp.size()) - half);
            return l.Str();
        };
    };
    for (const std::uint8_t version : {0, 1}) {
        const auto reader = ReadQtff(Heif(mdat, version, iloc(version), properties));
        EXPECT_EQ(reader->GetValue("HeaderFileType"), "heic");
        EXPECT_EQ(reader->GetValue("ImageWidth"), "4032");
        EXPECT_EQ(reader->GetValue("ImageHeight"), "3024");
        EXPECT_EQ(reader->GetValue("Make"), "Apple");
        EXPECT_EQ(reader->GetValue("Rating"), "4");
    }
    // An unsupported location box reads no item; the sizes are still read.
    const auto v3 = ReadQtff(Heif(mdat, 3, iloc(1), properties));
    EXPECT_EQ(v3->GetValue("ImageWidth"), "4032");
    // No item is read, so neither an EXIF nor an XMP child exists.
    EXPECT_EQ(v3->Children.Count(), 0u);
    // Without the "Exif" marker the offset field finds the TIFF header; an offset to anything else gives nothing.
    // Each item keeps the length of the one above, so the same locations fit.
    const std::string tiff = TiffWithMake("Apple");
    const struct {
        std::string Item;
        std::string Make;
    } unmarked[] = {
        {ByteWriter().U32BE(6).Append("Tiff").Fill(2).Append(tiff).Str(), "Apple"},
        {ByteWriter().U32BE(0).Append(tiff).Fill(6).Str(), "Apple"},
        {ByteWriter().U32BE(2).Fill(6).Append(tiff).Str(), ""},
        {ByteWriter().U32BE(0xFFFFFFF0u).Fill(6).Append(tiff).Str(), ""},
    };
    for (const auto& c : unmarked) {
        ASSERT_EQ(c.Item.size(), exif.size());
        EXPECT_EQ(ReadQtff(Heif(c.Item + xmp, 0, iloc(0), properties))->GetValue("Make"), c.Make);
    }
}

TEST(QtffHeif, AnItemIsReadFromItsFirst4096Extents) {
    // Empty extents ahead of the one that holds the whole packet.
    const std::string xmp(kXmpPacket);
    for (const std::uint16_t extents : {std::uint16_t{4096}, std::uint16_t{4097}}) {
        const auto locations = [&](std::uint32_t start) {
            ByteWriter l;
            // One item, ID 8, data reference 0, with the given number of extents. All but the last
            // are empty.
            l.U8(0x44).U8(0x00).U16BE(1).U16BE(8).U16BE(0).U16BE(extents);
            for (int e = 1; e < extents; ++e)
                l.U32BE(start).U32BE(0);
            l.U32BE(start).U32BE(static_cast<std::uint32_t>(xmp.size()));
            return l.Str();
        };
        const auto reader = ReadQtff(Heif(xmp, 0, locations, Ispe(64, 48)));
        // With 4097 extents, the one holding the packet is past the limit, so no Rating is read.
        EXPECT_EQ(reader->GetValue("Rating"), extents == 4096 ? "4" : "") << extents;
    }
    // Another item with too many extents ahead of the XMP item: its extents past the limit are passed over, and
    // the XMP item's location is read where it starts.
    const auto afterLongItem = [&](std::uint32_t start) {
        ByteWriter l;
        // Item 9 has 4100 empty extents. The 4 past the limit must still be stepped over, or item
        // 8's entry would be read from the wrong bytes.
        l.U8(0x44).U8(0x00).U16BE(2).U16BE(9).U16BE(0).U16BE(4100);
        for (int e = 0; e < 4100; ++e)
            l.U32BE(start).U32BE(0);
        l.U16BE(8).U16BE(0).U16BE(1).U32BE(start).U32BE(static_cast<std::uint32_t>(xmp.size()));
        return l.Str();
    };
    EXPECT_EQ(ReadQtff(Heif(xmp, 0, afterLongItem, Ispe(64, 48)))->GetValue("Rating"), "4");
}

TEST(QtffHeif, TheFirst65536MetadataItemsAreRead) {
    // Text items ahead of the EXIF and XMP items: the XMP item is the 65536th metadata item or the 65537th.
    const std::string xmp(kXmpPacket);
    const auto locations = [&](std::uint32_t start) {
        ByteWriter l;
        l.U8(0x44).U8(0x00).U16BE(1).U16BE(8).U16BE(0).U16BE(1);
        l.U32BE(start).U32BE(static_cast<std::uint32_t>(xmp.size()));
        return l.Str();
    };
    const std::string text = Infe(2, "mime", std::string("txt\0text/plain\0", 15));
    // The image item is not a metadata item. 65534 text items plus the EXIF item make the XMP item
    // the 65536th, which is read; one more text item puts it past the limit.
    for (const int before : {65534, 65535}) {
        std::string infos;
        for (int i = 0; i < before; ++i)
            infos += text;
        const auto reader = ReadQtff(Heif(xmp, 0, locations, Ispe(64, 48), infos));
        EXPECT_EQ(reader->GetValue("Rating"), before == 65534 ? "4" : "") << before;
    }
}

TEST(QtffWalk, SizesAndLimits) {
    // A 64-bit "mdat", then a box of size 0 running to the end of the movie box, which holds the header.
    ByteWriter file;
    Ftyp(file);
    // The third argument makes the box use the 64-bit size form.
    file.Box("mdat", std::string(100, 'x'), true);
    file.Box("moov", [](ByteWriter& m) { m.U32BE(0).Append("trak").Append(Tkhd(640, 480)); });
    file.Append(Mvhd(600, 6000));
    const auto reader = ReadQtff(file.Str());
    EXPECT_EQ(reader->GetValue("ImageWidth"), "640");
    EXPECT_EQ(reader->GetValue("Duration"), "10");

    // A child claiming more than its parent holds ends that parent; the next top-level box is still read.
    ByteWriter over;
    Ftyp(over);
    // The track box claims 4000 bytes, more than its movie box holds. The track header is
    // therefore never read, while the second movie box still gives the duration.
    over.Box("moov", [](ByteWriter& m) { m.U32BE(4000).Append("trak").Append(Tkhd(640, 480)); });
    over.Box("moov", Mvhd(600, 6000));
    const auto overReader = ReadQtff(over.Str());
    EXPECT_EQ(overReader->GetValue("ImageWidth"), "");
    EXPECT_EQ(overReader->GetValue("Duration"), "10");

    // Ten thousand nested track boxes: the walk stops descending at its depth limit.
    const std::string track = Tkhd(640, 480);
    ByteWriter nested;
    // Each level's size is its 8-byte header plus everything inside it, so the sizes nest exactly.
    // The outermost level is 80 000 bytes plus the track header.
    for (std::uint32_t level = 10000; level > 0; --level)
        nested.U32BE(static_cast<std::uint32_t>(8 * level + track.size())).Append("trak");
    nested.Append(track);
    const auto deep = ReadQtff(ByteWriter().Box("moov", nested.Str()).Box("moov", Mvhd(600, 6000)).Str());
    EXPECT_EQ(deep->GetValue("ImageWidth"), "");
    // Stopping at the depth limit does not end the file's walk: the next top-level box is still
    // read.
    EXPECT_EQ(deep->GetValue("Duration"), "10");
}

TEST(QtffWalk, ALargeSizeBelowItsOwnHeaderEndsTheParent) {
    // Size 1 announces a 64-bit size after the type; below the 16 header bytes that size names no box at all.
    // Taken as it stands it would send the walk backwards (a size of 0 names the box's own start).
    constexpr std::int64_t kParentEnd = 40;
    // The buffer is 40 bytes: 16 header bytes plus 24 filler. Sizes 16 and 24 fit inside it, while
    // sizes below 16 are refused.
    for (const std::uint64_t large : {0u, 1u, 8u, 15u, 16u, 24u}) {
        const std::string bytes = ByteWriter().U32BE(1).Append("free").U64BE(large).Fill(24).Str();
        TMemoryReaderStream stream(bytes);
        TBoxHeader box;
        const bool read = ReadBoxHeader(stream, kParentEnd, box);
        EXPECT_EQ(read, large >= 16) << large;
        // A refused header leaves the stream at the parent's end. An accepted one ends at the
        // large size itself, because the box starts at 0.
        EXPECT_EQ(read ? box.End() : stream.Position(), read ? static_cast<std::int64_t>(large) : kParentEnd) << large;
    }
}

} // namespace
} // namespace qorv::isomedia
