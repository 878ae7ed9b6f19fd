/*
 * Checks the free text helpers that read from a TReaderStream and the code-set conversions behind
 * them. Most tests are tables: each case builds a memory stream from hex, runs one reader, and
 * compares both the decoded UTF-8 and the position the read leaves behind. Counted reads take a
 * byte length and stop early at the end of the stream, and bad or cut-off units become U+FFFD.
 * Locale code-set names are normalised, mapped to names that iconv can open, and converted to
 * UTF-8, including from several threads at once.
 */
#include "metadata/toolkit/StreamText.h"

#include "metadata/toolkit/AnsiCodeSet.h"
#include "support/ByteWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qorv;
using namespace qorv::test;

namespace {

using CountedRead = std::string (*)(TReaderStream&, std::uint32_t);

// Len is the byte count passed to the reader, and PositionAfter is where the stream must be
// afterwards.
struct CountedCase {
    const char* Name;
    CountedRead Read;
    const char* Hex;
    std::uint32_t Len;
    std::string Expected;
    std::int64_t PositionAfter;
};

struct ZeroTerminatedCase {
    const char* Hex;
    std::int64_t Start;
    std::string Expected;
    std::int64_t PositionAfter;
};

} // namespace

TEST(StreamText, SkipBytesMovesBothWays) {
    TMemoryReaderStream stream(std::string(10, 'x'));
    stream.Seek(5);
    SkipBytes(stream, -2);
    EXPECT_EQ(stream.Position(), 3);
    SkipBytes(stream, 0);
    EXPECT_EQ(stream.Position(), 3);
    // A forward skip can pass the end: 3 + 20 = 23 in a 10-byte stream.
    SkipBytes(stream, 20);
    EXPECT_EQ(stream.Position(), 23);
    EXPECT_TRUE(IsEndOfStream(stream));
    // 23 - 24 = -1, so the skip is refused.
    EXPECT_THROW(SkipBytes(stream, -24), TMetaReadError);
    stream.Seek(9);
    EXPECT_FALSE(IsEndOfStream(stream));
}

TEST(StreamText, CountedReads) {
    // Len counts the byte-order mark too: "LE mark" reads FF FE and then 4 bytes of text, leaving
    // the trailing 43 unread at position 6. When the stream ends first, as in "len beyond the
    // end", the read stops there without throwing.
    const CountedCase cases[] = {
        {"LE mark", ReadUtf16BomText, "FF FE 41 00 42 00 43", 6, "AB", 6},
        {"BE mark", ReadUtf16BomText, "FE FF 00 41 00 42", 6, "AB", 6},
        {"no mark: little-endian", ReadUtf16BomText, "41 00 42 00", 4, "AB", 4},
        {"mark only", ReadUtf16BomText, "FF FE 41 00", 2, "", 2},
        {"shorter than a mark", ReadUtf16BomText, "41 00", 1, "\uFFFD", 1},
        {"mark cut by the end", ReadUtf16BomText, "FE", 4, "\uFFFD", 1},
        {"len beyond the end", ReadUtf16LeText, "41 00 42 00", 10, "AB", 4},
        {"len 0", ReadUtf16LeText, "41 00", 0, "", 0},
        {"odd trailing byte", ReadUtf16LeText, "41 00 42", 3, "A\uFFFD", 3},
        {"surrogate pair LE", ReadUtf16LeText, "3D D8 00 DE", 4, "\U0001F600", 4},
        {"surrogate pair BE", ReadUtf16BeText, "D8 3D DE 00 00 41", 6, "\U0001F600A", 6},
        {"lone high surrogate", ReadUtf16LeText, "3D D8 41 00", 4, "\uFFFDA", 4},
        {"high surrogate at the end", ReadUtf16BeText, "00 41 D8 3D", 4, "A\uFFFD", 4},
        {"lone low surrogate", ReadUtf16BeText, "DE 00 D8 3D", 4, "\uFFFD\uFFFD", 4},
        {"BMP beyond Latin", ReadUtf16BeText, "20 AC 4E 2D", 4, "€中", 4},
        {"raw bytes unchanged", ReadRawText, "41 E9 00 42", 10, std::string("A\xE9\0B", 4), 4},
        {"Mac Roman", ReadMacRomanText, "80 8E A5 41", 4, "Äé•A", 4},
        {"Mac Roman beyond the end", ReadMacRomanText, "8E", 4, "é", 1},
    };
    for (const CountedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryReaderStream stream(FromHex(c.Hex));
        EXPECT_EQ(c.Read(stream, c.Len), c.Expected);
        // Every counted reader consumes min(Len, bytes left) bytes, whatever it decodes.
        EXPECT_EQ(stream.Position(), c.PositionAfter);
    }
}

TEST(StreamText, ZeroTerminatedReads) {
    // "41 42" has no terminator and ends at the end of the stream; "41 E9 00" turns the non-ASCII
    // byte into U+FFFD.
    const ZeroTerminatedCase cases[] = {
        {"41 42 00 43", 0, "AB", 3}, {"00 43", 0, "", 1},           {"41 42", 0, "AB", 2},
        {"43 41 42", 1, "AB", 3},    {"41 E9 00", 0, "A\uFFFD", 3},
    };
    for (const ZeroTerminatedCase& c : cases) {
        SCOPED_TRACE(c.Hex);
        TMemoryReaderStream stream(FromHex(c.Hex));
        stream.Seek(c.Start);
        EXPECT_EQ(ReadZeroTerminatedAscii(stream), c.Expected);
        EXPECT_EQ(stream.Position(), c.PositionAfter);
    }
    // One stream is read by four calls in turn: positions 3, 6 and 8, and then the end.
    TMemoryReaderStream stream(FromHex("C3 A9 00 FE FF 00 41 00"));
    EXPECT_EQ(ReadZeroTerminatedUtf8(stream), "é");
    // The UTF-8 reader passes FE FF through unchanged instead of treating it as a byte-order mark.
    EXPECT_EQ(ReadZeroTerminatedText(stream, TTextEncoding::Utf8), "\xFE\xFF");
    EXPECT_EQ(ReadZeroTerminatedText(stream, TTextEncoding::MacRoman), "A");
    // The stream is at its end, so no bytes are left to form a string.
    EXPECT_THROW(ReadZeroTerminatedAscii(stream), TMetaReadError);
}

TEST(StreamText, LocaleCodeSetsMapToConvertibleCodeSets) {
    const struct {
        const char* Locale;
        const char* CodeSet;
    } cases[] = {
        {"ISO-8859-1", "ISO-8859-1"},
        {"ISO-8859-2", "ISO-8859-2"},
        {"ISO-8859-3", "ISO-8859-3"},
        {"ISO-8859-4", "ISO-8859-4"},
        {"ISO-8859-5", "ISO-8859-5"},
        {"ISO-8859-7", "ISO-8859-7"},
        {"ISO-8859-9", "ISO-8859-9"},
        {"ISO-8859-10", "ISO-8859-10"},
        {"ISO-8859-13", "ISO-8859-13"},
        {"ISO-8859-14", "ISO-8859-14"},
        {"iso8859-15", "ISO-8859-15"},
        {"ISO_8859-16", "ISO-8859-16"},
        {"CP1250", "CP1250"},
        {"CP1251", "CP1251"},
        {"cp1252", "CP1252"},
        {"CP1253", "CP1253"},
        {"CP1254", "CP1254"},
        {"CP1255", "CP1255"},
        {"CP1256", "CP1256"},
        {"CP1257", "CP1257"},
        {"CP1258", "CP1258"},
        {"CP437", "CP437"},
        {"CP850", "CP850"},
        {"CP852", "CP852"},
        {"CP865", "CP865"},
        {"CP866", "CP866"},
        {"CP874", "CP874"},
        {"CP936", "GBK"},
        {"CP950", "BIG5"},
        {"CP949", "CP949"},
        {"CP932", "CP932"},
        {"KOI8-R", "KOI8-R"},
        {"macintosh", "MACINTOSH"},
        // Without a table of their own: Latin-1.
        {"UTF-8", "ISO-8859-1"},
        {"ANSI_X3.4-1968", "ISO-8859-1"},
        {"ISO-8859-6", "ISO-8859-1"},
        {"BIG5", "ISO-8859-1"},
        {"", "ISO-8859-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Locale);
        const std::string codeSet = AnsiCodeSetForLocaleCodeSet(NormaliseCodeSetName(c.Locale));
        EXPECT_EQ(codeSet, c.CodeSet);
        // Every name in the table must open on this system's iconv.
        EXPECT_EQ(ConvertCodeSetToUtf8("Az", codeSet), "Az");
    }
    EXPECT_EQ(NormaliseCodeSetName("ISO_8859-15 .x"), "iso885915x");
    EXPECT_EQ(ConvertCodeSetToUtf8("A", AnsiCodeSetName()), "A");
    // The Ansi encoding decodes through whatever code set AnsiCodeSetName reports.
    EXPECT_EQ(DecodeText("A\xE9", TTextEncoding::Ansi), ConvertCodeSetToUtf8("A\xE9", AnsiCodeSetName()));
}

TEST(StreamText, CodeSetConversions) {
    const struct {
        const char* CodeSet;
        const char* Hex;
        std::string Expected;
    } cases[] = {
        {"CP1252", "E9 80", "é€"},
        {"CP1252", "41 81 42", "A\uFFFDB"}, // 0x81 is unassigned
        {"ISO-8859-1", "E9 80 00 41", std::string("é\u0080\0A", 6)},
        {"ISO-8859-15", "A4", "€"},
        {"CP1251", "C0 FF", "Ая"},
        {"KOI8-R", "E1", "А"},
        {"GBK", "D6 D0 41", "中A"},
        {"GBK", "41 D6", "A\uFFFD"}, // a double-byte character cut off
        {"MACINTOSH", "8E", "é"},
        {"CP1258", "41 CC 42", "\u00C0B"}, // A and a combining grave accent combine; B is held back to the end
        {"CP1255", "41", "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.CodeSet) + " " + c.Hex);
        EXPECT_EQ(ConvertCodeSetToUtf8(FromHex(c.Hex), c.CodeSet), c.Expected);
    }
    // Every E9 byte becomes two UTF-8 bytes, so 10000 bytes in give 20000 out.
    EXPECT_EQ(ConvertCodeSetToUtf8(std::string(10000, '\xE9'), "CP1252").size(), 20000u);
    // A code set that cannot be opened throws instead of returning text.
    EXPECT_THROW(ConvertCodeSetToUtf8("A", "NO-SUCH-SET"), TMetaReadError);
    // ASCII decoding turns each byte from 0x80 up into its own U+FFFD, three here.
    EXPECT_EQ(DecodeText("A\xC3\xA9\x80", TTextEncoding::Ascii), "A\uFFFD\uFFFD\uFFFD");
    // UTF-8 decoding leaves even the invalid 0x80 as it is.
    EXPECT_EQ(DecodeText("A\xC3\xA9\x80", TTextEncoding::Utf8), "A\xC3\xA9\x80");
}

TEST(StreamText, ConversionsRunInParallel) {
    // Each thread converts with its own converter; a shared one would mix the threads' states.
    const std::string bytes = FromHex("C0 E1 E2 20 D6 D0") + std::string(3000, '\xE0');
    const std::string expected = ConvertCodeSetToUtf8(bytes, "CP1251");
    std::vector<std::thread> threads;
    // Atomic, because all four threads increment it.
    std::atomic<int> mismatches = 0;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                if (ConvertCodeSetToUtf8(bytes, "CP1251") != expected) ++mismatches;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}
