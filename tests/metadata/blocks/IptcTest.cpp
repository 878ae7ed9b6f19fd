/*
 * Tests the IPTC block reader by building dataset bytes by hand, loading them from memory and
 * checking the values that result. Dataset and ResourceHeader write the raw bytes, LoadIptc runs a
 * fresh TIptc over them, and each test checks GetValue or the Values map. The cases cover how
 * dataset numbers become names and how values are converted and joined, and which datasets are
 * skipped. They also cover passing over extended-size datasets and a leading resource header, and
 * which damaged inputs end quietly or raise TMetaReadError while keeping the values read before.
 */
#include "metadata/blocks/Iptc.h"

#include "support/ByteWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace qorv;
using namespace qorv::blocks;
using namespace qorv::test;

namespace {

// Writes one standard dataset: the 0x1C marker, record and dataset numbers, a two-byte big-endian
// length, then the data. Every test here keeps data below 32768 bytes, so the length's high bit
// stays clear and the reader sees a standard dataset, not an extended one.
std::string Dataset(std::uint8_t record, std::uint8_t dataset, std::string_view data) {
    ByteWriter w;
    w.U8(0x1C).U8(record).U8(dataset).U16BE(static_cast<std::uint16_t>(data.size())).Append(data);
    return w.Str();
}

// Each call loads into a new TIptc, so no values carry from one case to the next, and any
// exception from LoadFromStream reaches the caller.
std::unique_ptr<TIptc> LoadIptc(const std::string& bytes) {
    auto iptc = std::make_unique<TIptc>();
    TMemoryReaderStream stream(bytes);
    iptc->LoadFromStream(stream);
    return iptc;
}

// The 12-byte image-resource header a Photoshop block puts before its first resource's data.
std::string ResourceHeader(std::uint16_t resource, std::uint32_t size) {
    ByteWriter w;
    // Signature, resource id, a zero 16-bit field and the 32-bit data size: 4 + 2 + 2 + 4 = 12
    // bytes.
    w.Append("8BIM").U16BE(resource).U16BE(0).U32BE(size);
    return w.Str();
}

// One table row: the raw block, the key to look up and the text GetValue must return, with Label
// printed on failure.
struct ValueCaseIptc {
    const char* Label;
    std::string Block;
    const char* Key;
    std::string Expected;
};

} // namespace

TEST(Iptc, DatasetValuesAreNamedConvertedAndJoined) {
    // Repeated Keywords join with ", " in stream order. Eight date digits gain dashes, while seven
    // stay as read. Record-3 numbers read big-endian, so 01 00 gives 256, and the City dataset
    // after it shows the third byte was passed over. A lone 0xFC byte becomes U+FFFD, written in
    // UTF-8 as EF BF BD.
    const ValueCaseIptc cases[] = {
        {"keywords joined in order", Dataset(2, 25, "sun") + Dataset(2, 25, "sea") + Dataset(2, 25, "sand"), "Keywords",
         "sun, sea, sand"},
        {"date gets separators", Dataset(2, 55, "20240131"), "DateCreated", "2024-01-31"},
        {"seven-character date stays", Dataset(2, 55, "2024013"), "DateCreated", "2024013"},
        {"release date", Dataset(2, 30, "19991231"), "ReleaseDate", "1999-12-31"},
        {"time with zone", Dataset(2, 60, "143005+0100"), "TimeCreated", "14:30:05+01:00"},
        {"time without zone stays", Dataset(2, 60, "143005"), "TimeCreated", "143005"},
        {"object cycle a", Dataset(2, 75, "a"), "ObjectCycle", "morning"},
        {"object cycle b", Dataset(2, 75, "b"), "ObjectCycle", "both"},
        {"object cycle upper case stays", Dataset(2, 75, "A"), "ObjectCycle", "A"},
        {"orientation", Dataset(2, 131, "L"), "ImageOrientation", "Landscape"},
        {"record version is a number", Dataset(2, 0, std::string("\x00\x04", 2)), "ApplicationRecordVersion", "4"},
        {"record 3 width is a number, rest skipped",
         Dataset(3, 20, std::string("\x01\x00\xFF", 3)) + Dataset(2, 90, "Oslo"), "ImageWidth", "256"},
        {"record 3 byte number", Dataset(3, 55, std::string("\x07\x01", 2)) + Dataset(2, 90, "Oslo"),
         "SupplementalType", "7"},
        {"hyphenated name", Dataset(2, 80, "Ann") + Dataset(2, 80, "Bob"), "By-line", "Ann, Bob"},
        {"UTF-8 text kept", Dataset(2, 90, "Z\xC3\xBCrich"), "City", "Z\xC3\xBCrich"},
        {"other 8-bit bytes replaced", Dataset(2, 90, "Z\xFCrich"), "City", "Z\xEF\xBF\xBDrich"},
        {"record-1 dataset name", Dataset(1, 240, "x"), "FotoStation", "x"},
    };
    // Each row loads its own block, so a failure reports only that row's Label.
    for (const ValueCaseIptc& c : cases)
        EXPECT_EQ(LoadIptc(c.Block)->GetValue(c.Key), c.Expected) << c.Label;
}

// A 300-byte caption, the record-1 coded character set dataset and an unnamed dataset each give no
// value. The reader must still step over each by its declared length to find the ObjectName that
// follows.
TEST(Iptc, SkippedDatasetsLeaveTheNextOneReadable) {
    const std::string next = Dataset(2, 5, "Title");
    const std::string longCaption = Dataset(2, 120, std::string(300, 'c'));
    const std::string codedCharacterSet = Dataset(1, 90, "\x1B%G");
    const std::string unnamed = Dataset(2, 200, "zzz");
    for (const std::string& first : {longCaption, codedCharacterSet, unnamed}) {
        const auto iptc = LoadIptc(first + next);
        EXPECT_EQ(iptc->GetValue("ObjectName"), "Title");
        // A count of one shows the skipped dataset added no key, not even an empty one.
        EXPECT_EQ(iptc->Values.Count(), 1u);
    }
}

// A 0x0404 header in front of the datasets is stepped over, giving exactly the map read without
// it.
TEST(Iptc, PhotoshopResourceHeaderIsPassedOverButNotSearched) {
    const std::string datasets = Dataset(2, 25, "sun") + Dataset(2, 105, "Headline");
    const auto plain = LoadIptc(datasets);
    const auto withHeader = LoadIptc(ResourceHeader(0x0404, static_cast<std::uint32_t>(datasets.size())) + datasets);
    EXPECT_EQ(withHeader->Values.Values(), plain->Values.Values());
    EXPECT_EQ(withHeader->GetValue("Headline"), "Headline");

    // Resolution information first: its data do not start with a dataset marker, so nothing is read.
    ByteWriter resolution;
    // 72 << 16 puts 72 in the high half of a 32-bit field; the declared 16 bytes are two groups of
    // 4 + 2 + 2.
    resolution.Append(ResourceHeader(0x03ED, 16)).U32BE(72 << 16).U16BE(1).U16BE(1).U32BE(72 << 16).U16BE(1).U16BE(1);
    EXPECT_EQ(LoadIptc(resolution.Str() + ResourceHeader(0x0404, 0) + datasets)->Values.Count(), 0u);
}

// An extended dataset with a 40000-byte size sits between two keywords. Its filler is all 0x1C
// marker bytes, so a wrong step inside it would turn up extra datasets. The exact "sun, sea" shows
// all 40000 bytes were passed over.
TEST(Iptc, ExtendedDatasetIsSkippedByItsRealSize) {
    ByteWriter block;
    block.Append(Dataset(2, 25, "sun"));
    // 0x8004 has the high bit set for an extended dataset, and its low bits give 4 size bytes,
    // which here hold 40000.
    block.U8(0x1C).U8(2).U8(202).U16BE(0x8004).U32BE(40000).Fill(40000, 0x1C);
    block.Append(Dataset(2, 25, "sea"));
    EXPECT_EQ(LoadIptc(block.Str())->GetValue("Keywords"), "sun, sea");
}

// 255 bytes is the longest caption read. At 256 the caption is dropped whole, yet the Keywords
// after it still read, so the skip used the declared length.
TEST(Iptc, TextsOf255BytesAreReadAndLongerOnesSkipped) {
    for (const std::size_t length : {std::size_t{255}, std::size_t{256}}) {
        const auto iptc = LoadIptc(Dataset(2, 120, std::string(length, 'c')) + Dataset(2, 25, "sea"));
        EXPECT_EQ(iptc->GetValue("Caption-Abstract"), length == 255 ? std::string(255, 'c') : "") << length;
        EXPECT_EQ(iptc->GetValue("Keywords"), "sea") << length;
    }
}

// Each block starts with a good ObjectName and then breaks in one of four ways: an extended size
// of 1000 with 100 bytes left, 9 size bytes, 0 size bytes, or a two-byte record-3 number with one
// byte present. Each must throw and still keep "kept", so values are stored as they are read.
TEST(Iptc, DamagedSizesRaiseAndKeepTheValuesBefore) {
    const std::string before = Dataset(2, 5, "kept");
    ByteWriter beyondBlock;
    beyondBlock.Append(before).U8(0x1C).U8(2).U8(202).U16BE(0x8004).U32BE(1000).Fill(100);
    ByteWriter tooManySizeBytes;
    tooManySizeBytes.Append(before).U8(0x1C).U8(2).U8(202).U16BE(0x8009).Fill(20);
    ByteWriter noSizeBytes;
    noSizeBytes.Append(before).U8(0x1C).U8(2).U8(202).U16BE(0x8000).Fill(20);
    ByteWriter shortNumber;
    shortNumber.Append(before).U8(0x1C).U8(3).U8(20).U16BE(2).U8(1);
    // The TIptc is declared outside EXPECT_THROW so it can still be inspected after the throw.
    for (const ByteWriter* block : {&beyondBlock, &tooManySizeBytes, &noSizeBytes, &shortNumber}) {
        TIptc iptc;
        TMemoryReaderStream stream(block->Str());
        EXPECT_THROW(iptc.LoadFromStream(stream), TMetaReadError);
        EXPECT_EQ(iptc.GetValue("ObjectName"), "kept");
    }
}

TEST(Iptc, EndsQuietlyWithoutAMarkerAndKeepsShortTexts) {
    // 0x1D is not the marker, so reading ends there without an error. The Keywords bytes after it
    // and the "late" dataset are never reached.
    const auto iptc = LoadIptc(Dataset(2, 5, "kept") + "\x1D\x02\x19\x00\x03sea" + Dataset(2, 25, "late"));
    EXPECT_EQ(iptc->GetValue("ObjectName"), "kept");
    EXPECT_EQ(iptc->GetValue("Keywords"), "");

    // A text dataset cut short by the end of the block gives what is there.
    ByteWriter cut;
    // 50 bytes are declared but only 7 follow. Unlike the short record-3 number above, a text
    // keeps what is there.
    cut.U8(0x1C).U8(2).U8(5).U16BE(50).Append("partial");
    EXPECT_EQ(LoadIptc(cut.Str())->GetValue("ObjectName"), "partial");
}

// Every prefix of a mixed block is loaded: a resource header, a record version, a record-3 byte, a
// keyword, an extended dataset and a time. Each prefix must load or raise TMetaReadError; any
// other exception fails the test.
TEST(Iptc, EveryTruncatedBlockLoadsOrRaisesTheReadError) {
    ByteWriter block;
    block.Append(ResourceHeader(0x0404, 0)).Append(Dataset(2, 0, std::string("\x00\x04", 2)));
    block.Append(Dataset(3, 55, "\x01")).Append(Dataset(2, 25, "sun"));
    // 0x8002 means two size bytes follow; they give 3, then the 3 data bytes come.
    block.U8(0x1C).U8(2).U8(202).U16BE(0x8002).U16BE(3).Append("abc");
    block.Append(Dataset(2, 60, "143005+0100"));
    for (std::size_t length = 0; length <= block.Size(); ++length) {
        TIptc iptc;
        TMemoryReaderStream stream(block.Str().substr(0, length));
        try {
            iptc.LoadFromStream(stream);
        } catch (const TMetaReadError&) {
        }
    }
    // The full block still gives the converted time, so the extended dataset before it was skipped
    // by exactly its size.
    EXPECT_EQ(LoadIptc(block.Str())->GetValue("TimeCreated"), "14:30:05+01:00");
}
