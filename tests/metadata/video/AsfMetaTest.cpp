// The ASF reader on headers built in code: descriptors of every value type, duration and date rounding, stream
// kinds and picture size, and headers that are not ASF, too short or cut off.
#include "metadata/video/AsfMeta.h"

#include "support/ByteWriter.h"
#include "support/ErrorOf.h"

#include <gtest/gtest.h>

#include <map>

namespace qorv::video {
namespace {

using test::ByteWriter;

// "75B22630-668E-11CF-A6D9-00AA0062CE6C" in the binary layout ASF stores: the first three groups little-endian.
std::string GuidBytes(std::string_view text) {
    const std::string b = test::FromHex(std::string(text.substr(0, 8)) + std::string(text.substr(9, 4)) +
                                        std::string(text.substr(14, 4)) + std::string(text.substr(19, 4)) +
                                        std::string(text.substr(24, 12)));
    return std::string{b[3], b[2], b[1], b[0], b[5], b[4], b[7], b[6]} + b.substr(8);
}

const std::string kHeaderGuid = GuidBytes("75B22630-668E-11CF-A6D9-00AA0062CE6C");
const std::string kFilePropertiesGuid = GuidBytes("8CABDCA1-A947-11CF-8EE4-00C00C205365");
const std::string kStreamPropertiesGuid = GuidBytes("B7DC0791-A9B7-11CF-8EE6-00C00C205365");
const std::string kExtendedContentGuid = GuidBytes("D2D0A440-E307-11D2-97F0-00A0C95EA850");
const std::string kAudioMediaGuid = GuidBytes("F8699E40-5B4D-11CF-A8FD-00805F5C442B");
const std::string kVideoMediaGuid = GuidBytes("BC19EFC0-5B4D-11CF-A8FD-00805F5C442B");
const std::string kOtherGuid = GuidBytes("59DACFC0-59E6-11D0-A3AC-00A0C90348F6");

std::string Object(const std::string& guid, const std::string& data) {
    return ByteWriter().Append(guid).U64LE(24 + data.size()).Append(data).Str();
}

std::string HeaderAsf(const std::vector<std::string>& objects) {
    std::string body;
    for (const std::string& object : objects)
        body += object;
    ByteWriter file;
    file.Append(kHeaderGuid).U64LE(30 + body.size()).U32LE(static_cast<std::uint32_t>(objects.size())).Bytes({1, 2});
    // A data object follows the header in every file; the reader must stop before it.
    return file.Append(body).Append(Object(GuidBytes("75B22636-668E-11CF-A6D9-00AA0062CE6C"), "media")).Str();
}

std::string FileProperties(std::uint64_t creationTime, std::uint64_t playDuration, std::uint64_t prerollMs = 0) {
    ByteWriter data;
    data.Fill(16, 0xAA).U64LE(123456).U64LE(creationTime).U64LE(7).U64LE(playDuration);
    data.U64LE(1).U64LE(prerollMs).U32LE(2).U32LE(3200).U32LE(3200).U32LE(128000);
    return Object(kFilePropertiesGuid, data.Str());
}

std::string Utf16Asf(std::string_view ascii, bool terminated = true) {
    ByteWriter text;
    for (const char c : ascii)
        text.U16LE(static_cast<std::uint8_t>(c));
    if (terminated) text.U16LE(0);
    return text.Str();
}

std::string Descriptor(std::string_view name, std::uint16_t type, const std::string& value) {
    const std::string nameBytes = Utf16Asf(name);
    return ByteWriter()
        .U16LE(static_cast<std::uint16_t>(nameBytes.size()))
        .Append(nameBytes)
        .U16LE(type)
        .U16LE(static_cast<std::uint16_t>(value.size()))
        .Append(value)
        .Str();
}

std::string ExtendedContent(const std::vector<std::string>& descriptors) {
    ByteWriter data;
    data.U16LE(static_cast<std::uint16_t>(descriptors.size()));
    for (const std::string& descriptor : descriptors)
        data.Append(descriptor);
    return Object(kExtendedContentGuid, data.Str());
}

std::string StreamProperties(const std::string& type, const std::string& typeData) {
    ByteWriter data;
    data.Append(type).Append(GuidBytes("20FB5700-5B55-11CF-A8FD-00805F5C442B")).U64LE(0);
    data.U32LE(static_cast<std::uint32_t>(typeData.size())).U32LE(3).U16LE(1).U32LE(0);
    return Object(kStreamPropertiesGuid, data.Append(typeData).Append("ecc").Str());
}

// The image size and then the rest of a bitmap description, as a video stream's type-specific data holds them.
std::string VideoFormat(std::uint32_t width, std::uint32_t height) {
    return ByteWriter().U32LE(width).U32LE(height).U8(2).U16LE(40).Fill(40).Str();
}

std::map<std::string, std::string> LoadAsf(const std::string& bytes) {
    TAsfMeta reader;
    auto stream = TMemoryReaderStream::View(bytes);
    reader.LoadFromStream(*stream);
    return {reader.Values.Values().begin(), reader.Values.Values().end()};
}

TEST(AsfMeta, DescriptorsOfEveryValueType) {
    const std::string file = HeaderAsf({ExtendedContent({
        Descriptor("WM/AlbumTitle", 0, Utf16Asf(" Greatest ")),
        Descriptor("WM/Year", 0, Utf16Asf("1999")),
        Descriptor("WM/Picture", 1, std::string(300, '\xFF')),
        Descriptor("WM/TrackNumber", 3, ByteWriter().U32LE(5).Str()),
        Descriptor("IsVBR", 2, ByteWriter().U32LE(1).Str()),
        Descriptor("WM/Duration", 4, ByteWriter().U64LE(0x1'0000'0001).Str()),
        Descriptor("WM/Rating", 5, ByteWriter().U16LE(65535).Str()),
        Descriptor("WM/Odd", 9, "xyz"),
        Descriptor("WM/Empty", 0, Utf16Asf("")),
        Descriptor("Author", 0, Utf16Asf("Someone")),
    })});
    const std::map<std::string, std::string> expected = {
        {"albumtitle", "Greatest"}, {"year", "1999"},    {"tracknumber", "5"},  {"isvbr", "1"},
        {"duration", "4294967297"}, {"rating", "65535"}, {"author", "Someone"},
    };
    EXPECT_EQ(LoadAsf(file), expected);
}

// "WM/Track" counts from 0 and "WM/TrackNumber" from 1; players write both, and the track is the one the second
// says. The first alone gives the track one up; a text that is no track gives none.
TEST(AsfMeta, ZeroBasedTrackGivesWayToTrackNumber) {
    const std::string five = ByteWriter().U32LE(5).Str();
    const struct {
        std::vector<std::string> Descriptors;
        std::map<std::string, std::string> Expected;
    } cases[] = {
        {{Descriptor("WM/Track", 3, five), Descriptor("WM/TrackNumber", 0, Utf16Asf("6/15"))},
         {{"tracknumber", "6/15"}}},
        {{Descriptor("WM/TrackNumber", 3, ByteWriter().U32LE(6).Str()), Descriptor("WM/Track", 3, five)},
         {{"tracknumber", "6"}}},
        {{Descriptor("WM/Track", 3, five)}, {{"track", "6"}}},
        {{Descriptor("WM/Track", 0, Utf16Asf("0"))}, {{"track", "1"}}},
        {{Descriptor("WM/Track", 0, Utf16Asf("5/15"))}, {{"track", "6"}}},
        {{Descriptor("WM/Track", 0, Utf16Asf("five"))}, {}},
        {{Descriptor("WM/Track", 3, ByteWriter().U32LE(0xFFFFFFFF).Str())}, {}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(LoadAsf(HeaderAsf({ExtendedContent(cases[i].Descriptors)})), cases[i].Expected) << "case " << i;
}

TEST(AsfMeta, DurationAndCreationDateRoundHalvesToEven) {
    struct Case {
        std::uint64_t CreationTime;
        std::uint64_t PlayDuration;
        std::string Duration;
        std::string CreationDate;
    };
    const Case cases[] = {
        // A zero creation time is no date.
        {0, 1'815'000'000, "182", ""},
        {0, 1'805'000'000, "180", ""},
        {0, 0, "0", ""},
        {1, 0, "0", "1601-01-01 00:00:00"},
        // ... and so is the start of Unix time, which ffmpeg writes for a file without a date.
        {116'444'736'000'000'000, 0, "0", ""},
        {116'444'736'010'000'000, 0, "0", "1970-01-01 00:00:01"},
        // 2020-01-02 03:04:05 UTC is second 13 222 407 845 since 1601; halves go to the even second.
        {132'224'078'450'000'000, 4'999'999, "0", "2020-01-02 03:04:05"},
        {132'224'078'445'000'000, 5'000'000, "0", "2020-01-02 03:04:04"},
        {132'224'078'455'000'000, 5'000'001, "1", "2020-01-02 03:04:06"},
        {132'224'078'449'999'999, 15'000'000, "2", "2020-01-02 03:04:05"},
        {0, 25'000'000, "2", ""},
        {UINT64_MAX, 1, "0", "60056-05-28 05:36:11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.CreationTime);
        const auto values = LoadAsf(HeaderAsf({FileProperties(c.CreationTime, c.PlayDuration)}));
        EXPECT_EQ(values.at("duration"), c.Duration);
        EXPECT_EQ(values.contains("creationdate") ? values.at("creationdate") : "", c.CreationDate);
    }
}

TEST(AsfMeta, DurationLeavesOutThePreroll) {
    const struct {
        std::uint64_t PlayDuration;
        std::uint64_t PrerollMs;
        std::string Duration;
    } cases[] = {
        {100'000'000, 3'000, "7"}, // what ffmpeg writes for 7 seconds of sound
        {100'000'000, 0, "10"},         {100'000'000, 10'000, "0"},
        {100'000'000, 20'000, "0"}, // a preroll longer than the play: nothing is left, not a wrapped count
        {100'000'000, UINT64_MAX, "0"}, {35'000'000, 1'000, "2"}, // 2.5 seconds, the half to the even second
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.PrerollMs);
        EXPECT_EQ(LoadAsf(HeaderAsf({FileProperties(0, c.PlayDuration, c.PrerollMs)})).at("duration"), c.Duration);
    }
}

TEST(AsfMeta, StreamKindsAndTheFirstVideoSize) {
    const std::string file = HeaderAsf({
        StreamProperties(kAudioMediaGuid, ByteWriter().U16LE(0x161).U16LE(2).U32LE(44100).Str()),
        StreamProperties(kOtherGuid, "whatever"),
        StreamProperties(kVideoMediaGuid, VideoFormat(1280, 720)),
        StreamProperties(kVideoMediaGuid, VideoFormat(640, 480)),
        FileProperties(0, 10'000'000),
    });
    const std::map<std::string, std::string> expected = {
        {"hasaudio", "1"}, {"hasvideo", "1"}, {"imagewidth", "1280"}, {"imageheight", "720"}, {"duration", "1"},
    };
    EXPECT_EQ(LoadAsf(file), expected);
}

TEST(AsfMeta, FilesThatAreNotAsfOrHaveNoObjectsGiveNoKeys) {
    std::string notAsf = HeaderAsf({FileProperties(0, 0)});
    notAsf[0] = 0x31;
    const std::string tooSmall = ByteWriter().Append(kHeaderGuid).U64LE(30).U32LE(0).U16LE(0).Str();
    for (const std::string& bytes : {notAsf, tooSmall, kHeaderGuid.substr(0, 10), std::string()})
        EXPECT_TRUE(LoadAsf(bytes).empty()) << test::ToHex(bytes.substr(0, 16));
}

TEST(AsfMeta, DamagedHeadersStopWithAReadErrorKeepingEarlierValues) {
    TAsfMeta reader;
    const auto load = [&reader](const std::string& bytes) {
        reader.Values.Clear();
        auto stream = TMemoryReaderStream::View(bytes);
        return test::ErrorOf([&] { reader.LoadFromStream(*stream); });
    };

    // The header claims more bytes than the file holds: nothing is copied.
    std::string cut = HeaderAsf({FileProperties(0, 0)});
    cut.resize(60);
    EXPECT_NE(load(cut), "(no error)");
    EXPECT_EQ(reader.Values.Count(), 0u);

    // A header size no file holds is refused before anything is allocated.
    EXPECT_NE(load(ByteWriter().Append(kHeaderGuid).U64LE(UINT64_MAX).U32LE(1).U16LE(0).Str()), "(no error)");
    // The cap is 32 MiB after the fixed fields: at it the copy is tried (and finds the file short), past it not.
    const auto declared = [](std::uint64_t body) {
        return ByteWriter().Append(kHeaderGuid).U64LE(30 + body).U32LE(1).U16LE(0).Fill(100).Str();
    };
    const std::string tooLarge = "ASF header object too large";
    EXPECT_NE(load(declared(std::uint64_t{32} << 20)), tooLarge);
    EXPECT_NE(load(declared(std::uint64_t{32} << 20)), "(no error)");
    EXPECT_EQ(load(declared((std::uint64_t{32} << 20) + 1)), tooLarge);

    // A descriptor count larger than the object: the descriptors before the end stay.
    std::string descriptors = ExtendedContent({Descriptor("WM/Year", 0, Utf16Asf("2001"))});
    descriptors[24] = 3;
    EXPECT_NE(load(HeaderAsf({descriptors, FileProperties(0, 20'000'000)})), "(no error)");
    EXPECT_EQ(reader.Values.GetValue("year"), "2001");
    EXPECT_EQ(reader.Values.GetValue("duration"), "");

    // An object size below 24 ends the walk quietly.
    const std::string broken = ByteWriter().Append(kOtherGuid).U64LE(10).Fill(40).Str();
    EXPECT_EQ(load(HeaderAsf({FileProperties(0, 30'000'000), broken, StreamProperties(kAudioMediaGuid, "")})),
              "(no error)");
    EXPECT_EQ(reader.Values.GetValue("duration"), "3");
    EXPECT_EQ(reader.Values.GetValue("hasaudio"), "");
}

} // namespace
} // namespace qorv::video
