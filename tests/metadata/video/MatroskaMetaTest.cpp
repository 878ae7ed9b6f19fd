// The Matroska reader on files built in code: the flat walk through header, info, tracks and tags, the first
// cluster ending it, each field's conversion, and damaged elements.
#include "metadata/video/MatroskaMeta.h"

#include "support/ByteWriter.h"
#include "support/ErrorOf.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>

namespace qorv::video {
namespace {

using test::ByteWriter;

std::string ElMatroska(std::uint32_t id, std::string_view payload) {
    return ByteWriter().EbmlElement(id, payload).Str();
}
// Width 0 picks the fewest big-endian bytes that hold the value: 1920 (0x780) takes 2 and 0 takes
// 1; an explicit width forces a length, as in the 8-byte DateUTC.
std::string UInt(std::uint32_t id, std::uint64_t value, int width = 0) {
    if (width == 0)
        for (width = 1; width < 8 && value >> (8 * width) != 0; ++width) {
        }
    return ElMatroska(id, ByteWriter().Uint(value, width, test::ByteOrder::Big).Str());
}
// A 4-byte payload marks the element as a 32-bit float; Double below writes 8 bytes.
std::string Float(std::uint32_t id, float value) {
    return ElMatroska(id, ByteWriter().U32BE(std::bit_cast<std::uint32_t>(value)).Str());
}
std::string Double(std::uint32_t id, double value) {
    return ElMatroska(id, ByteWriter().U64BE(std::bit_cast<std::uint64_t>(value)).Str());
}
std::string Cat(std::initializer_list<std::string> parts) {
    std::string all;
    for (const std::string& part : parts)
        all += part;
    return all;
}

std::string EbmlHeader(std::string_view docType) {
    // Holds EBMLVersion 1, the DocType text and DocTypeVersion 4.
    return ElMatroska(0x1A45DFA3, Cat({UInt(0x4286, 1), ElMatroska(0x4282, docType), UInt(0x4287, 4)}));
}
std::string SimpleTag(std::string_view name, std::string_view value, const std::string& extra = {}) {
    // Holds TagName, TagLanguage "und", any extra children (such as a nested SimpleTag), then
    // TagString, so nested tags come before the value.
    return ElMatroska(0x67C8,
                      Cat({ElMatroska(0x45A3, name), ElMatroska(0x447A, "und"), extra, ElMatroska(0x4487, value)}));
}
std::string Tags(std::initializer_list<std::string> simpleTags) {
    // Wraps the simple tags in one Tag whose Targets has TargetTypeValue 50.
    return ElMatroska(0x1254C367, ElMatroska(0x7373, Cat({ElMatroska(0x63C0, UInt(0x68CA, 50)), Cat(simpleTags)})));
}
std::string Track(std::initializer_list<std::string> fields) {
    return ElMatroska(0xAE, Cat(fields));
}
// A segment of unknown size, as live recordings write it: entered all the same.
std::string SegmentMatroska(std::initializer_list<std::string> children) {
    // The 8-byte unknown size gives the reader no end to check the segment's children against.
    return ByteWriter().EbmlId(0x18538067).EbmlUnknownSize(8).Append(Cat(children)).Str();
}

using ValuesMatroska = std::map<std::string, std::string>;

ValuesMatroska ValuesOfMatroska(const TMetaData& reader) {
    return {reader.Values.Values().begin(), reader.Values.Values().end()};
}
ValuesMatroska LoadMatroska(const std::string& bytes) {
    TMatroskaMeta reader;
    auto stream = TMemoryReaderStream::View(bytes);
    reader.LoadFromStream(*stream);
    return ValuesOfMatroska(reader);
}

TEST(MatroskaMeta, ReadsHeaderInfoTracksAndTagsUpToTheFirstCluster) {
    // Info holds TimestampScale 1 ms, Duration 125500 ticks and an 8-byte DateUTC of 0; the second
    // and third tracks repeat keys the first already set.
    const std::string file = Cat({
        EbmlHeader("webm"),
        SegmentMatroska({
            ElMatroska(0x114D9B74, std::string(40, '\xEC')), // seek head: skipped
            ElMatroska(0x1549A966, Cat({UInt(0x2AD7B1, 1'000'000), Double(0x4489, 125500.0), UInt(0x4461, 0, 8),
                                        ElMatroska(0x4D80, "Lavf59"), ElMatroska(0x5741, "Lavf59 writer"),
                                        ElMatroska(0x7BA9, "Holiday")})),
            ElMatroska(
                0x1654AE6B,
                Cat({Track({UInt(0xD7, 1), UInt(0x83, 1), ElMatroska(0x86, "V_MPEG4/ISO/AVC"),
                            ElMatroska(0x22B59C, "eng"), ElMatroska(0x258688, "H.264"), UInt(0x23E383, 41'708'333),
                            ElMatroska(0xE0, Cat({UInt(0xB0, 1920), UInt(0xBA, 1080), UInt(0x54B0, 16), UInt(0x54BA, 9),
                                                  UInt(0x54B2, 3), ElMatroska(0x55B0, UInt(0x55B1, 1))}))}),
                     Track({UInt(0x83, 2), ElMatroska(0x86, "A_OPUS"), ElMatroska(0x63A2, std::string(19, 'O')),
                            ElMatroska(0xE1, Cat({UInt(0x9F, 2), Float(0xB5, 48000.0f), UInt(0x6264, 16)}))}),
                     Track({UInt(0x83, 1), ElMatroska(0x86, "V_VP9"),
                            ElMatroska(0xE0, Cat({UInt(0xB0, 640), UInt(0xBA, 360)}))})})),
            Tags({SimpleTag("TITLE", "Clip"), SimpleTag("ARTIST", "Someone", SimpleTag("SORT_WITH", "One")),
                  SimpleTag("DATE_RELEASED", "2020"), SimpleTag("", "nameless"), SimpleTag("EMPTY", "")}),
            ElMatroska(0x1F43B675, Cat({UInt(0xE7, 0), ElMatroska(0xA3, std::string(100, 'x'))})),
            Tags({SimpleTag("COMMENT", "after the media")}),
        }),
    });
    // 125500 ticks of 1 ms is 125.5 s, and the half goes to the even 126; DateUTC 0 is the
    // Matroska epoch; 1e9 / 41,708,333 ns gives 23.976 fps.
    const ValuesMatroska expected = {
        {"doctype", "webm"},
        {"duration", "126"},
        {"dateutc", "2001-01-01 00:00:00"},
        {"muxingapp", "Lavf59"},
        {"writingapp", "Lavf59 writer"},
        {"title", "Holiday"},
        {"tracktype", "Video"},
        {"videocodecid", "V_MPEG4/ISO/AVC"},
        {"videocodecmajor", "MPEG4"},
        {"videocodecsurfix", "ISO/AVC"},
        {"language", "eng"},
        {"codecname", "H.264"},
        {"framerate", "23.976"},
        {"imagewidth", "1920"},
        {"imageheight", "1080"},
        {"displaywidth", "16"},
        {"displayheight", "9"},
        {"displayunit", "Display aspect ratio"},
        {"audiocodecid", "A_OPUS"},
        {"audiocodecmajor", "OPUS"},
        {"audiochannels", "2"},
        {"audiosamplerate", "48000"},
        {"audiobitdepth", "16"},
        {"artist", "Someone"},
        {"date_released", "2020"},
        {"year", "2020"},
    };
    EXPECT_EQ(LoadMatroska(file), expected);
}

TEST(MatroskaMeta, DurationFromTimestampScaleRoundsHalvesToEven) {
    struct Case {
        std::string Duration; // the element as written
        std::uint64_t Scale;
        std::string Expected; // "" : no key
    };
    const Case cases[] = {
        {Double(0x4489, 125500.0), 1'000'000, "126"},
        {Double(0x4489, 1255000.0), 100'000, "126"},
        {Double(0x4489, 2500.0), 1'000'000, "2"},
        {Float(0x4489, 3500.0f), 1'000'000, "4"},
        {Double(0x4489, 400.0), 1'000'000, ""}, // 0.4 s rounds to 0, which stores nothing
        {Double(0x4489, 0.0), 1'000'000, ""},
        {Double(0x4489, -5000.0), 1'000'000, ""},
        {Double(0x4489, std::numeric_limits<double>::quiet_NaN()), 1'000'000, ""},
        {Double(0x4489, std::numeric_limits<double>::infinity()), 1'000'000, ""},
        {Double(0x4489, 1e300), 1'000'000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::ToHex(c.Duration));
        // The Duration comes before TimestampScale, so the scale must apply to it whichever of the
        // two is read first.
        const ValuesMatroska values = LoadMatroska(ElMatroska(0x1549A966, Cat({c.Duration, UInt(0x2AD7B1, c.Scale)})));
        // A missing key reads as "" here, matching the cases that expect no duration.
        EXPECT_EQ(values.contains("duration") ? values.at("duration") : "", c.Expected);
    }
}

TEST(MatroskaMeta, FieldConversions) {
    struct Case {
        std::string Elements;
        ValuesMatroska Expected;
    };
    const Case cases[] = {
        {UInt(0x23E383, 21'333'333), {{"framerate", "46.875"}}},
        {UInt(0x23E383, 40'000'000), {{"framerate", "25"}}},
        {UInt(0x23E383, 0), {}},
        {Float(0x2383E3, 29.97f), {{"framerate", "29.9699993133545"}}},
        {Double(0x2383E3, 23.976), {{"framerate", "23.976"}}},
        {Double(0xB5, 44100.0), {{"audiosamplerate", "44100"}}},
        {Cat({UInt(0x83, 17), UInt(0x54B2, 0)}), {{"tracktype", "Subtitle"}, {"displayunit", "Pixels"}}},
        {Cat({UInt(0x83, 99), UInt(0x54B2, 7)}), {{"tracktype", "99"}, {"displayunit", "7"}}},
        {ElMatroska(0x86, "S_TEXT/UTF8"), {}},
        {ElMatroska(0x86, "a_AAC/MPEG4/LC"),
         {{"audiocodecid", "a_AAC/MPEG4/LC"}, {"audiocodecmajor", "AAC"}, {"audiocodecsurfix", "MPEG4/LC"}}},
        {ElMatroska(0x86, "V"), {}},
        {UInt(0xB0, 0), {}},
        {UInt(0xB0, 5'000'000'000, 8), {{"imagewidth", "5000000000"}}},
        {ElMatroska(0x4282, std::string("matroska\0\0", 10)), {{"doctype", "matroska"}}},
        {ElMatroska(0x1549A966, UInt(0x4461, static_cast<std::uint64_t>(-1'500'000'000LL), 8)),
         {{"dateutc", "2000-12-31 23:59:58"}}},
        {ElMatroska(0x1549A966, UInt(0x4461, 86'400'999'000'000, 6)), {{"dateutc", "2001-01-02 00:00:00"}}},
        {ElMatroska(0x1549A966, UInt(0x4461, 0xFF, 1)), {{"dateutc", "2000-12-31 23:59:59"}}},
        // The first value of a name wins: the Info title before the TITLE tag.
        {Cat({Tags({SimpleTag("TITLE", "Clip")}), ElMatroska(0x1549A966, ElMatroska(0x7BA9, "Later"))}),
         {{"title", "Clip"}}},
        // A skipped element whose size runs past the end (or is unknown) ends the walk quietly.
        {Cat({UInt(0x83, 1), ByteWriter().EbmlId(0xEC).EbmlUnknownSize().Str(), UInt(0x83, 2)}),
         {{"tracktype", "Video"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::ToHex(c.Elements));
        EXPECT_EQ(LoadMatroska(c.Elements), c.Expected);
    }
}

TEST(MatroskaMeta, DamagedElementsStopWithAnErrorKeepingEarlierValues) {
    struct Case {
        std::string Bytes;
        std::string Error; // "" : any read error
    };
    const std::string docType = ElMatroska(0x4282, "matroska");
    const Case cases[] = {
        {docType + std::string(1, '\0'), "EBML variable-length integer too long"},
        {docType + ElMatroska(0xB5, "ab"), "Invalid ElementSize: 2"},
        {docType + ElMatroska(0x2383E3, ""), "Invalid ElementSize: 0"},
        {docType + ElMatroska(0xB0, "123456789"), ""},
        {docType + ElMatroska(0x1549A966, ElMatroska(0x7BA9, "Title")).substr(0, 12), ""},
        // A child running past the end of its Info or SimpleTag.
        {docType + ElMatroska(0x1549A966, ByteWriter().EbmlId(0x7BA9).EbmlSize(20).Append("short").Str()), ""},
        {docType + ElMatroska(0x67C8, ByteWriter().EbmlId(0x45A3).EbmlSize(9).Append("AB").Str()) + "padding-bytes",
         ""},
        {docType + ByteWriter().EbmlId(0x67C8).EbmlUnknownSize(8).Str(), ""},
        {docType + ByteWriter().EbmlId(0x4282).EbmlSize(2'000'000).Fill(2'000'000, 'a').Str(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::ToHex(c.Bytes.substr(0, 40)));
        TMatroskaMeta reader;
        auto stream = TMemoryReaderStream::View(c.Bytes);
        const std::string error = test::ErrorOf([&] { reader.LoadFromStream(*stream); });
        // An empty expected message accepts any error text, but the next line still requires some
        // error.
        EXPECT_EQ(error, c.Error.empty() ? error : c.Error);
        EXPECT_NE(error, "(no error)");
        // Each case keeps the DocType read before the damage and nothing after it.
        EXPECT_EQ(ValuesOfMatroska(reader), (ValuesMatroska{{"doctype", "matroska"}}));
    }
}

} // namespace
} // namespace qorv::video
