/*
 * Checks the test byte writer against rows of bytes written out by hand. Each case builds a buffer
 * with chained calls and compares its hex form with the expected row. Values that cannot be
 * encoded must throw std::invalid_argument. The TIFF cases check where values too long for their
 * entry are placed after the directory.
 */
#include "support/ByteWriter.h"

#include <gtest/gtest.h>

using namespace qorv::test;

namespace {

// One row: a label for the failure message, the bytes built, and the hex they must equal, written
// as upper-case byte pairs separated by spaces.
struct EncodingCase {
    const char* Name;
    std::string Bytes;
    const char* Expected;
};

} // namespace

TEST(ByteWriter, EncodingsMatchHandWrittenRows) {
    // Sizes in the rows: sync-safe 257 = 2 * 128 + 1 gives 02 01, at seven bits per byte. A box
    // holding "ab" is 8 + 2 = 0x0A bytes, or 16 + 2 = 0x12 with largesize. The nested moov is 8 +
    // 8 + 13 = 0x1D, its full box being 8 + 4 + 1 = 0x0D. A RIFF chunk stores size 3 and adds one
    // zero pad byte.
    const EncodingCase cases[] = {
        {"u16/u24/u32/u64 both orders", ByteWriter().U16BE(0x0102).U16LE(0x0102).U24BE(0x010203).U24LE(0x010203).Str(),
         "01 02 02 01 01 02 03 03 02 01"},
        {"u32 and u64", ByteWriter().U32LE(0x01020304).U64BE(0x0102030405060708).Str(),
         "04 03 02 01 01 02 03 04 05 06 07 08"},
        {"sync-safe 257", ByteWriter().SyncSafe32(257).Str(), "00 00 02 01"},
        {"sync-safe largest", ByteWriter().SyncSafe32(0x0FFFFFFF).Str(), "7F 7F 7F 7F"},
        {"sync-safe 2^14 and 2^21", ByteWriter().SyncSafe32(1u << 14).SyncSafe32(1u << 21).Str(),
         "00 01 00 00 01 00 00 00"},
        {"EBML size 0", ByteWriter().EbmlSize(0).Str(), "80"},
        {"EBML size 126 (one byte)", ByteWriter().EbmlSize(126).Str(), "FE"},
        {"EBML size 127 needs two bytes", ByteWriter().EbmlSize(127).Str(), "40 7F"},
        {"EBML size 0x3FFE", ByteWriter().EbmlSize(0x3FFE).Str(), "7F FE"},
        {"EBML size 0x3FFF needs three bytes", ByteWriter().EbmlSize(0x3FFF).Str(), "20 3F FF"},
        {"EBML size of a chosen length", ByteWriter().EbmlSize(5, 4).Str(), "10 00 00 05"},
        {"EBML size in eight bytes", ByteWriter().EbmlSize(1, 8).Str(), "01 00 00 00 00 00 00 01"},
        {"EBML unknown size", ByteWriter().EbmlUnknownSize(1).EbmlUnknownSize(2).Str(), "FF 7F FF"},
        {"EBML ids keep their marker", ByteWriter().EbmlId(0x1A45DFA3).EbmlId(0x4286).EbmlId(0xA3).Str(),
         "1A 45 DF A3 42 86 A3"},
        {"EBML element", ByteWriter().EbmlElement(0x4282, "ab").Str(), "42 82 82 61 62"},
        {"box", ByteWriter().Box("free", "ab").Str(), "00 00 00 0A 66 72 65 65 61 62"},
        {"box with largesize", ByteWriter().Box("free", "ab", true).Str(),
         "00 00 00 01 66 72 65 65 00 00 00 00 00 00 00 12 61 62"},
        {"nested boxes",
         ByteWriter()
             .Box("moov", [](ByteWriter& moov) { moov.Box("free", "").FullBox("meta", 1, 0x000203, "x"); })
             .Str(),
         "00 00 00 1D 6D 6F 6F 76 00 00 00 08 66 72 65 65 00 00 00 0D 6D 65 74 61 01 00 02 03 78"},
        {"RIFF chunk padded to even", ByteWriter().Chunk("LIST", "abc").Str(), "4C 49 53 54 03 00 00 00 61 62 63 00"},
        {"AIFF chunk, big-endian size", ByteWriter().Chunk("NAME", "ab", ByteOrder::Big).Str(),
         "4E 41 4D 45 00 00 00 02 61 62"},
    };
    for (const EncodingCase& c : cases)
        EXPECT_EQ(ToHex(c.Bytes), c.Expected) << c.Name;
}

TEST(ByteWriter, RefusesValuesThatDoNotFit) {
    // 1 << 28 needs 29 bits, one more than four sync-safe bytes of seven bits each can hold.
    EXPECT_THROW(ByteWriter().SyncSafe32(1u << 28), std::invalid_argument);
    // 127 in one byte would be all ones after the marker, the form EBML reserves for an unknown
    // size, so a forced one-byte length must throw. A length above eight bytes also throws, a box
    // type must be four characters, and hex must come in pairs of digits.
    EXPECT_THROW(ByteWriter().EbmlSize(127, 1), std::invalid_argument);
    EXPECT_THROW(ByteWriter().EbmlSize(0, 9), std::invalid_argument);
    EXPECT_THROW(ByteWriter().Box("abc", ""), std::invalid_argument);
    EXPECT_THROW(FromHex("4"), std::invalid_argument);
}

TEST(ByteWriter, TiffDirectoryLayout) {
    // Little-endian header, one directory at 8 with a short held in its entry, a text too long for the entry
    // (stored after the directory, at 8 + 2 + 2 * 12 + 4 = 38) and a next-directory offset.
    const std::vector<IfdEntry> entries = {IfdShorts(ByteOrder::Little, 0x0112, {6}), IfdAscii(0x010F, "Maker")};
    ByteWriter tiff;
    tiff.TiffHeader(ByteOrder::Little).Ifd(ByteOrder::Little, entries, 0x44);
    EXPECT_EQ(ToHex(tiff.Str()), "49 49 2A 00 08 00 00 00 "
                                 "02 00 "
                                 "12 01 03 00 01 00 00 00 06 00 00 00 "
                                 "0F 01 02 00 06 00 00 00 26 00 00 00 "
                                 "44 00 00 00 "
                                 "4D 61 6B 65 72 00");
    // IfdSize counts the directory plus its out-of-entry values, so it equals everything after the
    // 8-byte header: 2 + 24 + 4 + 6 = 36.
    EXPECT_EQ(ByteWriter::IfdSize(entries), tiff.Size() - 8);

    // Big-endian, with an odd-length value padded so that the next one starts at an even offset.
    ByteWriter motorola;
    // "abcd" plus its terminator is 5 bytes at 38 = 0x26, padded to 6, so the rational 72/1 starts
    // at 44 = 0x2C. No next offset is given, so that field is written as zeros.
    motorola.TiffHeader(ByteOrder::Big)
        .Ifd(ByteOrder::Big, {IfdAscii(0x010E, "abcd"), IfdRational(ByteOrder::Big, 0x011A, 72, 1)});
    EXPECT_EQ(ToHex(motorola.Str()), "4D 4D 00 2A 00 00 00 08 "
                                     "00 02 "
                                     "01 0E 00 02 00 00 00 05 00 00 00 26 "
                                     "01 1A 00 05 00 00 00 01 00 00 00 2C "
                                     "00 00 00 00 "
                                     "61 62 63 64 00 00 "
                                     "00 00 00 48 00 00 00 01");
}
