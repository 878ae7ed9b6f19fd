/*
 * Checks TExif against TIFF blocks built in memory. BlockExif lays out IFD0, the EXIF, GPS and
 * IFD1 directories and computes the offsets that link them. LoadExif feeds the bytes through a
 * memory stream from a chosen start, and Parse returns the stored keys and texts as an ordered map
 * for whole-map comparison. The tests cover both byte orders, enumerated and rational formatting,
 * limits on directory size, nesting depth and text length, looping pointers, truncation and bad
 * headers, a Nikon maker note, XMP and IPTC child readers, the tag-name tables, and a read limited
 * to the media date.
 */
#include "metadata/blocks/Exif.h"

#include "metadata/blocks/ExifTagNames.h"
#include "metadata/blocks/Iptc.h"
#include "metadata/blocks/MakerNote.h"
#include "metadata/blocks/Xmp.h"
#include "support/ByteWriter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>

using namespace qorv;
using namespace qorv::blocks;
using namespace qorv::test;

namespace {

// Type 129 is the type code these tests use for an entry holding UTF-8 text; 1 and 10 are the TIFF
// codes for BYTE and SRATIONAL.
constexpr std::uint16_t kTypeByte = 1, kTypeSRational = 10, kTypeUtf8 = 129;
// Tags of the entries that point to the EXIF and GPS directories, and of the maker note entry.
constexpr std::uint16_t kExifPointer = 34665, kGpsPointer = 34853, kMakerNoteTag = 37500;
constexpr ByteOrder kLE = ByteOrder::Little, kBE = ByteOrder::Big;

using EntriesExif = std::vector<IfdEntry>;
using ValueMap = std::map<std::string, std::string>;

// The numerator and denominator are cast to uint32, so a negative one keeps its two's-complement
// bits. For example, -2/3 in little-endian is written as FE FF FF FF 03 00 00 00.
IfdEntry SRational(ByteOrder order, std::uint16_t tag, std::int32_t numerator, std::int32_t denominator) {
    return {tag, kTypeSRational, 1,
            ByteWriter()
                .Uint(static_cast<std::uint32_t>(numerator), 4, order)
                .Uint(static_cast<std::uint32_t>(denominator), 4, order)
                .Str()};
}
// The count is the number of pairs, and each pair takes 8 bytes. For example,
// {{52,1},{22,1},{1234,100}} gives count 3 and 24 bytes.
IfdEntry Rationals(ByteOrder order, std::uint16_t tag,
                   std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> values) {
    ByteWriter bytes;
    for (const auto& [numerator, denominator] : values)
        bytes.Uint(numerator, 4, order).Uint(denominator, 4, order);
    return {tag, kIfdRational, static_cast<std::uint32_t>(values.size()), bytes.Str()};
}
// A BYTE entry counts one value per byte. A longer value is then read as several values, of which
// only the first is shown.
IfdEntry Bytes(std::uint16_t tag, std::string_view bytes) {
    return {tag, kTypeByte, static_cast<std::uint32_t>(bytes.size()), std::string(bytes)};
}

// A TIFF block: IFD0 (with pointer entries to the EXIF and GPS directories appended when those are given), then
// the EXIF directory, the GPS directory and IFD1, in that order.
struct BlockExif {
    // Used for the TIFF header and every entry that Build writes. A directory left empty is not
    // written at all, and no pointer is made to it.
    ByteOrder Order = kLE;
    EntriesExif Ifd0, Exif, Gps, Ifd1;

    // Works in two passes. The pointer entries are first added with offset 0 so that IFD0's size
    // is known. The offsets are then summed, and the placeholders are overwritten at the indexes
    // remembered for them.
    std::string Build() const {
        EntriesExif ifd0 = Ifd0;
        const std::size_t exifPointer = ifd0.size();
        // A placeholder of 0 gives IFD0 the same entry count it will finally have, so the size
        // measured with it stays valid.
        if (!Exif.empty()) ifd0.push_back(IfdLong(Order, kExifPointer, 0));
        const std::size_t gpsPointer = ifd0.size();
        if (!Gps.empty()) ifd0.push_back(IfdLong(Order, kGpsPointer, 0));
        // Directories lie end to end after the 8-byte header. The offsets hold only as long as
        // ByteWriter::IfdSize measures exactly what Ifd writes.
        const std::size_t exifOffset = 8 + ByteWriter::IfdSize(ifd0);
        const std::size_t gpsOffset = exifOffset + (Exif.empty() ? 0 : ByteWriter::IfdSize(Exif));
        const std::size_t ifd1Offset = gpsOffset + (Gps.empty() ? 0 : ByteWriter::IfdSize(Gps));
        if (!Exif.empty()) ifd0[exifPointer] = IfdLong(Order, kExifPointer, static_cast<std::uint32_t>(exifOffset));
        if (!Gps.empty()) ifd0[gpsPointer] = IfdLong(Order, kGpsPointer, static_cast<std::uint32_t>(gpsOffset));
        ByteWriter block;
        // Only IFD0 gets a next-directory offset, and it leads to IFD1; 0 ends the chain when IFD1
        // is empty.
        block.TiffHeader(Order).Ifd(Order, ifd0, Ifd1.empty() ? 0 : static_cast<std::uint32_t>(ifd1Offset));
        if (!Exif.empty()) block.Ifd(Order, Exif);
        if (!Gps.empty()) block.Ifd(Order, Gps);
        if (!Ifd1.empty()) block.Ifd(Order, Ifd1);
        return block.Str();
    }
};

// The key a main-table tag is stored under.
std::string KeyOf(std::uint16_t tag) {
    // Lowercases the main table's name. For example, tag 36868 gives "DateTimeDigitized" and then
    // "datetimedigitized". A tag the table does not name gives an empty key.
    std::string key(ExifTagName(TExifTable::Main, tag));
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Copying into a std::map makes comparisons ignore the order the reader stored values in, and
// gtest then prints differing maps key by key.
ValueMap ValuesOfExif(const TMetaData& reader) {
    return ValueMap(reader.Values.Values().begin(), reader.Values.Values().end());
}

// Loads the bytes from position `start` of a stream holding them.
void LoadExif(TExif& exif, const std::string& bytes, std::int64_t start = 0) {
    TMemoryReaderStream stream(bytes);
    // Seeking to start puts a prefix, such as "Exif\0\0", in front of the block; the reader must
    // count the block's offsets from this position.
    stream.Seek(start);
    exif.LoadFromStream(stream);
}

ValueMap Parse(const std::string& bytes) {
    // A fresh reader on each call, so values from an earlier load cannot show through.
    TExif exif;
    LoadExif(exif, bytes);
    return ValuesOfExif(exif);
}

// A full camera block shared by several tests.
BlockExif CameraBlock(ByteOrder o) {
    BlockExif block;
    block.Order = o;
    // IFD0's XResolution of 72 also appears in IFD1 as 180, to show that the first directory's
    // value is kept.
    block.Ifd0 = {IfdAscii(271, "Canon"),     IfdAscii(272, "EOS 5D"), IfdShorts(o, 274, {6}),
                  IfdRational(o, 282, 72, 1), IfdShorts(o, 296, {2}),  IfdAscii(306, "2021:06:30 14:05:09")};
    // Shutter speed 7965784/1000000 is about 7.966 APEX, and 2^7.966 is about 250, giving "1/250".
    // Aperture 4.970854 gives 2^(4.970854/2), about 5.598, so "5.6". The bias of -2/3 gives
    // "-0.67".
    block.Exif = {IfdRational(o, 33434, 1, 250),
                  IfdRational(o, 33437, 28, 10),
                  IfdShorts(o, 34855, {200}),
                  IfdAscii(36867, "2021:06:30 14:05:09"),
                  IfdAscii(36868, "2021:06:30 14:05:10"),
                  IfdUndefined(36864, "0230"),
                  SRational(o, 37377, 7965784, 1000000),
                  Rationals(o, 37378, {{4970854, 1000000}}),
                  SRational(o, 37380, -2, 3),
                  IfdRational(o, 37386, 50, 1),
                  IfdShorts(o, 37385, {16}),
                  IfdLong(o, 40962, 6000)};
    // The version is four BYTE values, of which only the first, "2", is kept. Latitude, longitude
    // and time are triples, so the time 14,5,30 becomes "14:5:30" without padding. Altitude
    // 1234/10 gives "123.4".
    block.Gps = {Bytes(0, FromHex("02 03 00 00")),
                 IfdAscii(1, "N"),
                 Rationals(o, 2, {{52, 1}, {22, 1}, {1234, 100}}),
                 IfdAscii(3, "E"),
                 Rationals(o, 4, {{4, 1}, {53, 1}, {3, 2}}),
                 Rationals(o, 6, {{1234, 10}}),
                 Rationals(o, 7, {{14, 1}, {5, 1}, {30, 1}})};
    // IFD1 holds the thumbnail: offset 2000 and length 345 in tags 513 and 514, which the reader
    // keeps as ThumbnailOffset and ThumbnailLength rather than as values.
    block.Ifd1 = {IfdShorts(o, 259, {6}), IfdRational(o, 282, 180, 1), IfdLong(o, 513, 2000), IfdLong(o, 514, 345)};
    return block;
}

} // namespace

TEST(Exif, BothByteOrdersGiveTheSameValues) {
    const ValueMap expected = {
        {"make", "Canon"},
        {"model", "EOS 5D"},
        {"orientation", "Rotate 90 CW"},
        {"xresolution", "72"}, // IFD0 keeps its value over IFD1's 180
        {"resolutionunit", "inches"},
        {"datetime", "2021:06:30 14:05:09"},
        {"exposuretime", "1/250"},
        {"fnumber", "2.8"},
        {"photographicsensitivity", "200"},
        {"datetimeoriginal", "2021:06:30 14:05:09"},
        {"datetimedigitized", "2021:06:30 14:05:10"},
        {"exifversion", "0230"},
        {"shutterspeedvalue", "1/250"},
        {"aperturevalue", "5.6"},
        {"exposurebiasvalue", "-0.67"},
        {"focallength", "50"},
        {"flash", "Off, Did not fire"},
        {"pixelxdimension", "6000"},
        {"gpsversionid", "2"},
        {"gpslatituderef", "N"},
        {"gpslatitude", "52 deg 22' 12.34\" N"},
        {"gpslongituderef", "E"},
        {"gpslongitude", "4 deg 53' 1.5\" E"},
        {"gpsaltitude", "123.4"},
        {"gpstimestamp", "14:5:30"},
        {"compression", "JPEG"},
    };
    // The same expected map for both orders shows that every multi-byte field, rationals and GPS
    // triples included, is read in the block's declared order.
    EXPECT_EQ(Parse(CameraBlock(kLE).Build()), expected);
    EXPECT_EQ(Parse(CameraBlock(kBE).Build()), expected);
}

TEST(Exif, ThumbnailLocationCountsFromTheBlocksStartInTheStream) {
    TExif exif;
    // The 6-byte "Exif\0\0" prefix puts the block at stream position 6. The reported thumbnail
    // offset is therefore 2000 + 6 = 2006, a position in the stream rather than in the block.
    LoadExif(exif, "Exif" + std::string(2, '\0') + CameraBlock(kBE).Build(), 6);
    EXPECT_EQ(exif.BasePosition, 6);
    EXPECT_EQ(exif.ThumbnailOffset, 2006);
    EXPECT_EQ(exif.ThumbnailLength, 345);
}

// Without GPSLatitudeRef, the position text ends at the seconds mark with no trailing hemisphere
// letter.
TEST(Exif, GpsPositionWithoutReferenceEndsWithTheSecondsMark) {
    BlockExif block;
    block.Ifd0 = {IfdAscii(271, "X")};
    // Tag 20 is another rational triple in the GPS directory, and only its first value, 52, is
    // shown.
    block.Gps = {Rationals(kLE, 2, {{52, 1}, {22, 1}, {1234, 100}}), Rationals(kLE, 20, {{52, 1}, {0, 1}, {0, 1}})};
    const ValueMap values = Parse(block.Build());
    EXPECT_EQ(values.at("gpslatitude"), "52 deg 22' 12.34\"");
    // Only latitude, longitude and time stamp are written as triples; other rationals show their first value.
    EXPECT_EQ(values.at("gpsdestlatitude"), "52");
}

// Two loads into one reader: for each key, the first value stored stays. The reference letter is
// joined to the position once, not once per load.
TEST(Exif, LoadingASecondBlockKeepsTheFirstValuesAndJoinsTheReferenceOnce) {
    TExif exif;
    LoadExif(exif, CameraBlock(kLE).Build());
    BlockExif second = CameraBlock(kBE);
    // Make is changed in the second block, so "Canon" staying proves the first load wins.
    second.Ifd0[0] = IfdAscii(271, "Nikon");
    LoadExif(exif, second.Build());
    EXPECT_EQ(exif.GetValue("make"), "Canon");
    EXPECT_EQ(exif.GetValue("gpslatitude"), "52 deg 22' 12.34\" N");
}

// UserComment starts with an 8-byte character code. With "ASCII" the text ends at a zero byte and
// trailing spaces are trimmed. With "UNICODE" it is decoded as UTF-16 in the block's order, unless
// a byte-order mark overrides that order, and a zero character ends it. Zero or JIS codes keep the
// bytes that follow. Text without a recognized code, or shorter than 8 bytes, is kept whole. A
// comment that is all spaces stores nothing.
TEST(Exif, UserCommentDropsItsCharacterCode) {
    // "Zoë" in UTF-16: ë is U+00EB, so the two orders differ only in byte position. The expected
    // UTF-8 form is C3 AB.
    const std::string le16("Z\0o\0\xEB\0", 6);
    const std::string be16("\0Z\0o\0\xEB", 6);
    const struct {
        ByteOrder Order;
        std::string Bytes;
        std::string Expected;
    } cases[] = {
        {kLE, std::string("ASCII\0\0\0At the beach   ", 23), "At the beach"},
        {kLE, std::string("ASCII\0\0\0Zo\xC3\xAB\0rest", 17), "Zo\xC3\xAB"},
        {kLE, std::string("UNICODE\0", 8) + le16, "Zo\xC3\xAB"},
        {kBE, std::string("UNICODE\0", 8) + be16, "Zo\xC3\xAB"},
        {kLE, std::string("UNICODE\0\xFE\xFF", 10) + be16, "Zo\xC3\xAB"}, // a mark overrides the order
        {kBE, std::string("UNICODE\0", 8) + be16 + std::string("\0\0junk", 6), "Zo\xC3\xAB"},
        {kLE, std::string(8, '\0') + "plain", "plain"},
        {kLE, std::string("JIS\0\0\0\0\0abc", 11), "abc"},
        {kLE, std::string(8, '\0') + std::string(8, ' '), ""},
        {kLE, "No code at all", "No code at all"},
        {kLE, "short", "short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        BlockExif block;
        block.Order = c.Order;
        block.Ifd0 = {IfdAscii(271, "X")};
        block.Exif = {IfdUndefined(37510, c.Bytes)};
        const ValueMap values = Parse(block.Build());
        // A missing key is compared as empty, so an empty expectation means nothing was stored.
        EXPECT_EQ(values.contains("usercomment") ? values.at("usercomment") : "", c.Expected);
    }
}

struct EnumerationCase {
    std::uint16_t Tag;
    std::uint16_t Number;
    // An empty expectation means the block must yield no values at all, not even an empty text.
    std::string Expected; // empty: nothing stored
};

// A number that the tag's list names is stored as its text. Any other number stores nothing: for
// Flash, 95 is listed but 2 and 96 are not.
TEST(Exif, EnumeratedTagsStoreTheirTextOrNothing) {
    const EnumerationCase cases[] = {
        {259, 1, "uncompressed"},
        {259, 5, ""},
        {274, 8, "Rotate 270 CW"},
        {274, 0, ""},
        {41488, 3, "cm"},
        {34850, 0, "Not Defined"},
        {34864, 7, "Standard Output Sensitivity, Recommended Exposure Index and ISO Speed"},
        {37383, 255, "Other"},
        {37384, 24, "ISO Studio Tungsten"},
        {37384, 5, ""},
        {37385, 0, "No Flash"},
        {37385, 2, ""},
        {37385, 95, "Auto, Fired, Red-eye reduction, Return detected"},
        {37385, 96, ""},
        {40961, 65535, "Uncalibrated"},
        {41495, 8, "Color sequential linear"},
        {41728, 3, "Digital Camera"},
        {41986, 2, "Auto bracket"},
        {41987, 1, "Manual"},
        {41987, 2, ""},
        {41990, 3, "Night"},
        {41991, 4, "High gain down"},
        {41992, 1, "Low"},
        {41993, 2, "High"},
        {41994, 0, "Normal"},
        {42080, 3, "Composite image captured when shooting"},
    };
    for (const EnumerationCase& c : cases) {
        BlockExif block;
        // Only the EXIF directory is filled. IFD0 holds just the pointer to it, which is never
        // stored as a value.
        block.Exif = {IfdShorts(kLE, c.Tag, {c.Number})};
        const ValueMap values = Parse(block.Build());
        // The expected key comes from the same table the reader names tags by.
        const std::string key = KeyOf(c.Tag);
        if (c.Expected.empty())
            EXPECT_TRUE(values.empty()) << c.Tag << " " << c.Number;
        else
            EXPECT_EQ(values, (ValueMap{{key, c.Expected}})) << c.Tag << " " << c.Number;
    }
}

// A directory of 254 entries is read. At 255 the whole block yields nothing, including the Model
// from IFD1 that the 254 case picks up because IFD0 has no Model.
TEST(Exif, DirectoriesOf254EntriesAreReadAndOf255Refused) {
    for (const std::size_t count : {std::size_t{254}, std::size_t{255}}) {
        EntriesExif ifd0 = {IfdAscii(271, "Canon")};
        while (ifd0.size() < count)
            ifd0.push_back(IfdShorts(kLE, 1, {0})); // a tag no table names
        BlockExif block;
        block.Ifd0 = ifd0;
        block.Ifd1 = {IfdAscii(272, "from IFD1")};
        const ValueMap values = Parse(block.Build());
        if (count == 254)
            EXPECT_EQ(values, (ValueMap{{"make", "Canon"}, {"model", "from IFD1"}}));
        else
            EXPECT_TRUE(values.empty());
    }
}

TEST(Exif, DirectoryPointersThatLoopEndTheWalk) {
    // IFD0 at offset 8 whose EXIF pointer and next-directory offset both lead back to IFD0.
    ByteWriter selfLoop;
    // Both the EXIF pointer and the next-directory offset name offset 8, IFD0 itself. The walk
    // must end, and it stores Make once.
    selfLoop.TiffHeader(kBE).Ifd(kBE, {IfdAscii(271, "Canon"), IfdLong(kBE, kExifPointer, 8)}, 8);
    EXPECT_EQ(Parse(selfLoop.Str()), (ValueMap{{"make", "Canon"}}));

    // The EXIF directory points back to IFD0 and to itself, besides a real GPS directory.
    const EntriesExif ifd0 = {IfdLong(kLE, kExifPointer, 0)};
    // The EXIF directory sits right after an IFD0 of one pointer entry.
    const auto exifOffset = static_cast<std::uint32_t>(8 + ByteWriter::IfdSize(ifd0));
    // Pointer values do not change a directory's size, so exif(0) can be measured before the real
    // GPS offset is known.
    const auto exif = [&](std::uint32_t gpsOffset) {
        return EntriesExif{IfdShorts(kLE, 34855, {100}), IfdLong(kLE, kExifPointer, 8),
                           IfdLong(kLE, kGpsPointer, gpsOffset), IfdLong(kLE, kGpsPointer, exifOffset)};
    };
    const auto gpsOffset = exifOffset + static_cast<std::uint32_t>(ByteWriter::IfdSize(exif(0)));
    ByteWriter pointerLoop;
    // IFD0's next-directory offset also leads to the EXIF directory, so that directory can be
    // reached three ways but is read once.
    pointerLoop.TiffHeader(kLE)
        .Ifd(kLE, {IfdLong(kLE, kExifPointer, exifOffset)}, exifOffset)
        .Ifd(kLE, exif(gpsOffset))
        .Ifd(kLE, {IfdAscii(1, "N")});
    // Only the ISO value and the real GPS reference appear. Revisited directories add nothing and
    // do not stop the valid GPS directory from being read.
    EXPECT_EQ(Parse(pointerLoop.Str()), (ValueMap{{"photographicsensitivity", "100"}, {"gpslatituderef", "N"}}));
}

// The directory at level i lies at 8 + pointerSize * i and points to the next one. With 4 pointer
// directories the value directory is reached; one more level puts it out of reach.
TEST(Exif, DirectoriesNestedFourDeepAreReadAndTheFifthIsNot) {
    // IFD0, then a chain of EXIF directories each pointing to the next; only the last holds a value.
    for (const int levels : {4, 5}) {
        const EntriesExif pointer = {IfdLong(kLE, kExifPointer, 0)};
        const auto pointerSize = static_cast<std::uint32_t>(ByteWriter::IfdSize(pointer));
        ByteWriter chain;
        chain.TiffHeader(kLE);
        for (int level = 0; level < levels; ++level)
            chain.Ifd(kLE, {IfdLong(kLE, kExifPointer, 8 + pointerSize * static_cast<std::uint32_t>(level + 1))});
        chain.Ifd(kLE, {IfdShorts(kLE, 34855, {100})});
        const ValueMap values = Parse(chain.Str());
        if (levels == 4)
            EXPECT_EQ(values, (ValueMap{{"photographicsensitivity", "100"}}));
        else
            EXPECT_TRUE(values.empty());
    }
}

// Texts of up to 65536 bytes are kept whole. A 70000-byte Make is cut to 65536 rather than
// dropped.
TEST(Exif, TextsAreCutAt64KiB) {
    for (const auto& [stored, kept] :
         {std::pair<std::size_t, std::size_t>{65535, 65535}, {65536, 65536}, {70000, 65536}}) {
        BlockExif block;
        block.Ifd0 = {IfdAscii(271, std::string(stored, 'm'))};
        EXPECT_EQ(Parse(block.Build()), (ValueMap{{"make", std::string(kept, 'm')}})) << stored;
    }
}

// A zero denominator drops only the entry it sits in: ExposureTime 0/0, MaxApertureValue 5/0 and a
// longitude whose minutes are 0/0. Other entries, IFD1 and the thumbnail are still read.
TEST(Exif, ZeroDenominatorLeavesOutThatEntryOnly) {
    BlockExif block = CameraBlock(kLE);
    block.Exif[0] = IfdRational(kLE, 33434, 0, 0);
    block.Exif.push_back(SRational(kLE, 37381, 5, 0));
    block.Gps[4] = Rationals(kLE, 4, {{4, 1}, {0, 0}, {0, 0}});
    TExif exif;
    LoadExif(exif, block.Build());
    EXPECT_EQ(exif.GetValue("exposuretime"), "");
    EXPECT_EQ(exif.GetValue("maxaperturevalue"), "");
    EXPECT_EQ(exif.GetValue("gpslongitude"), "");
    EXPECT_EQ(exif.GetValue("gpsaltitude"), "123.4");
    EXPECT_EQ(exif.GetValue("fnumber"), "2.8");
    EXPECT_EQ(exif.GetValue("compression"), "JPEG");
    EXPECT_EQ(exif.ThumbnailLength, 345);
}

// Up to 0.25 s, the time is "1/N" with N = denominator / numerator rounded: 3/1000 gives 333.3, so
// "1/333", and 24/100 gives 4.17, so "1/4". Above that it is a decimal of at most two places:
// 26/100 gives "0.26" and 1/3 gives "0.33".
TEST(Exif, ExposureTimeIsAFractionUpToAQuarterSecondThenSeconds) {
    const struct {
        std::uint32_t Numerator, Denominator;
        const char* Expected;
    } cases[] = {
        {1, 8000, "1/8000"}, {10, 1250, "1/125"}, {3, 1000, "1/333"}, {2, 10, "1/5"}, {24, 100, "1/4"},
        {1, 4, "1/4"},       {25, 100, "1/4"},    {26, 100, "0.26"},  {3, 10, "0.3"}, {1, 3, "0.33"},
        {8, 10, "0.8"},      {1, 1, "1"},         {25, 10, "2.5"},    {30, 1, "30"},
    };
    for (const auto& c : cases) {
        BlockExif block;
        block.Exif = {IfdRational(kLE, 33434, c.Numerator, c.Denominator)};
        EXPECT_EQ(Parse(block.Build()), (ValueMap{{"exposuretime", c.Expected}}))
            << c.Numerator << "/" << c.Denominator;
    }
}

// The APEX value is the exposure 1/2^value seconds, named as ExposureTime names it: a second or longer (a value
// of 0 or below) is no "1/N". The rationals are those exiftool writes for 30 s, 2 s, 0.6 s, 1 s, 0.3 s, 1/250 s.
TEST(Exif, ShutterSpeedIsTheExposureItStandsFor) {
    const struct {
        std::int32_t Numerator, Denominator;
        const char* Expected;
    } cases[] = {
        {-19868, 4049, "30"}, {-1, 1, "2"},  {2827, 3836, "0.6"},    {0, 1, "1"},
        {6663, 3836, "0.3"},  {2, 1, "1/4"}, {56573, 7102, "1/250"}, {7965784, 1000000, "1/250"},
        {13, 1, "1/8192"},    {63, 1, ""},   {-63, 1, ""},
    };
    for (const auto& c : cases) {
        BlockExif block;
        block.Exif = {SRational(kLE, 37377, c.Numerator, c.Denominator)};
        // operator[] inserts an empty text for a missing key, so the empty expectations of 63 and
        // -63 compare against that.
        EXPECT_EQ(Parse(block.Build())["shutterspeedvalue"], c.Expected) << c.Numerator << "/" << c.Denominator;
    }
}

// The header is accepted only with mark "II" or "MM", magic 42 or the reader's TiffMagic, and a
// first offset of 8. A 3-byte block is refused without an exception, since LoadExif here is not
// expected to throw.
TEST(Exif, HeaderChecksTheMarkTheMagicAndTheFirstOffset) {
    const auto header = [](std::string_view mark, std::uint16_t magic, std::uint32_t offset) {
        ByteWriter bytes;
        bytes.Append(mark).U16LE(magic).U32LE(offset).Ifd(kLE, {IfdAscii(271, "Olympus")});
        return bytes.Str();
    };
    struct HeaderCase {
        std::string Bytes;
        std::uint16_t ExtraMagic;
        bool Accepted;
    };
    const HeaderCase cases[] = {
        {header("II", 42, 8), 0, true},
        {header("II", 0x4F52, 8), 0, false},
        {header("II", 0x4F52, 8), 0x4F52, true},
        {header("II", 85, 8), 0x4F52, false},
        {header("II", 85, 8), 85, true},
        {header("II", 0, 8), 0, false},
        {header("IM", 42, 8), 0, false},
        {header("II", 42, 7), 0, false},
        {"II*", 0, false},
    };
    for (const HeaderCase& c : cases) {
        TExif exif;
        // An extra magic number accepted besides 42. Setting it to 0 does not make a magic of 0
        // valid.
        exif.TiffMagic = c.ExtraMagic;
        LoadExif(exif, c.Bytes);
        EXPECT_EQ(exif.GetValue("make"), c.Accepted ? "Olympus" : "") << ToHex(c.Bytes.substr(0, 8));
    }
}

// Keeping 8 + 2 + 12 + 6 bytes leaves the header, the count, the first entry and half of the
// second. The read throws TMetaReadError, but ImageWidth, read before the cut, stays stored.
TEST(Exif, TruncatedDirectoryRaisesAndKeepsTheValuesBefore) {
    ByteWriter bytes;
    bytes.TiffHeader(kLE).Ifd(kLE, {IfdShorts(kLE, 256, {640}), IfdShorts(kLE, 257, {480})});
    TExif exif;
    EXPECT_THROW(LoadExif(exif, bytes.Str().substr(0, 8 + 2 + 12 + 6)), TMetaReadError);
    EXPECT_EQ(ValuesOfExif(exif), (ValueMap{{"imagewidth", "640"}}));
}

// Each entry gives only its first value: 8,8,8 gives "8" and 2,1 gives "2". SamplesPerPixel stored
// as BYTEs is still read as a number.
TEST(Exif, EntriesOfSeveralValuesGiveTheFirst) {
    BlockExif block;
    block.Ifd0 = {IfdShorts(kLE, 258, {8, 8, 8}), IfdShorts(kLE, 530, {2, 1}), Bytes(277, FromHex("03 04 05 06 07"))};
    EXPECT_EQ(Parse(block.Build()),
              (ValueMap{{"bitspersample", "8"}, {"ycbcrsubsampling", "2"}, {"samplesperpixel", "3"}}));
}

// Valid UTF-8 is kept. Any other high byte becomes U+FFFD, written as EF BF BD. A type-129 text of
// four bytes fits in the entry itself.
TEST(Exif, TextFieldsKeepUtf8AndReplaceOtherHighBytes) {
    BlockExif block;
    block.Ifd0 = {IfdAscii(315, "Zo\xC3\xAB"),                               // valid UTF-8 stays
                  IfdAscii(270, "caf\xE9 au lait"),                          // Latin-1 is no text we know
                  {305, kTypeUtf8, 4, "Gr\xC3\xBC"},                         // UTF-8 text of four bytes, in the field
                  IfdUndefined(37510, std::string("ASCII\0\0\0hello", 13))}; // a zero byte ends a stored value
    EXPECT_EQ(Parse(block.Build()), (ValueMap{{"artist", "Zo\xC3\xAB"},
                                              {"imagedescription", "caf\xEF\xBF\xBD au lait"},
                                              {"software", "Gr\xC3\xBC"},
                                              {"usercomment", "hello"}}));
}

TEST(Exif, TextAtAnOffsetNearTheEndGivesTheBytesThatAreThere) {
    ByteWriter bytes;
    // Make is long enough to be stored at an offset, so cutting the block's tail removes its
    // bytes.
    bytes.TiffHeader(kLE).Ifd(kLE, {IfdAscii(271, "Nikon Corporation"), IfdAscii(272, "beyond")});
    std::string block = bytes.Str();
    // A text cut by the block's end keeps the bytes that remain. A text whose offset lies past the
    // end gives no value and no error.
    block.resize(block.size() - 8 - 10); // Model's bytes gone, Make's cut after "Nikon Co"
    // Model's offset now lies past the end: no text. The entries themselves are whole.
    EXPECT_EQ(Parse(block), (ValueMap{{"make", "Nikon Co"}}));
}

TEST(Exif, AnOffsetAtTheBlocksEndPointsAtNothing) {
    // The block ends right after its one directory (8 + 2 + 2 * 12 + 4 bytes); the rational's offset names that
    // end, so it has no bytes at all, and the entry after it is still read. Where the block starts later in the
    // stream, its offsets still count from its own header.
    constexpr std::uint32_t kBlockEnd = 38;
    ByteWriter bytes;
    bytes.TiffHeader(kLE).Ifd(kLE,
                              {{282, kIfdRational, 1, ByteWriter().U32LE(kBlockEnd).Str()}, IfdShorts(kLE, 274, {6})});
    ASSERT_EQ(bytes.Size(), kBlockEnd);
    // With 5 filler bytes before the block, the rational's offset of 38 must still be counted from
    // the block's header, landing exactly at its end.
    for (const std::int64_t start : {0, 5}) {
        TExif exif;
        ASSERT_NO_THROW(LoadExif(exif, std::string(static_cast<std::size_t>(start), 'x') + bytes.Str(), start))
            << start;
        EXPECT_EQ(ValuesOfExif(exif), (ValueMap{{"orientation", "Rotate 90 CW"}})) << start;
    }
}

namespace {

// A Nikon maker note: the maker's prefix, then a TIFF header and one directory whose offsets count from it.
std::string NikonMakerNote(std::uint16_t magic = 42) {
    const EntriesExif entries = {IfdAscii(4, "FINE "), IfdAscii(5, "AUTO1"), IfdRational(kBE, 134, 0, 0),
                                 IfdAscii(7, "AF-S")};
    ByteWriter note;
    note.Append("Nikon").Bytes({0, 2, 0x10, 0, 0}).Append("MM").U16BE(magic).U32BE(8);
    ByteWriter directory;
    directory.Fill(8).Ifd(kBE, entries); // built at offset 8, as it lies behind its header
    return note.Append(directory.Str().substr(8)).Str();
}

// A JPEG-style segment whose EXIF directory ends with the maker note; the make, the extra EXIF
// entries and the note's magic are what the tests vary.
std::string NikonSegment(std::string_view make, const EntriesExif& exifExtra, std::uint16_t magic = 42) {
    BlockExif block;
    block.Order = kLE;
    block.Ifd0 = {IfdAscii(271, make)};
    block.Exif = exifExtra;
    block.Exif.push_back(IfdUndefined(kMakerNoteTag, NikonMakerNote(magic)));
    return "Exif" + std::string(2, '\0') + block.Build();
}

} // namespace

// The maker note is read by a child TMakerNote with priority 6. Its texts are trimmed ("FINE "
// gives "FINE"), and the reader's lookups also reach them.
TEST(Exif, NikonMakerNoteInsideASegmentIsReadFromItsOwnHeader) {
    TExif exif;
    LoadExif(exif, NikonSegment("NIKON CORPORATION", {IfdShorts(kLE, 41987, {0})}), 6);
    const TMakerNote* note = exif.Children.FindReader<TMakerNote>();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Priority, 6);
    EXPECT_EQ(ValuesOfExif(*note), (ValueMap{{"quality", "FINE"}, {"whitebalance", "AUTO1"}, {"focusmode", "AF-S"}}));
    EXPECT_EQ(exif.GetValue("quality"), "FINE");
    // The EXIF directory's WhiteBalance of 0 gives "Auto", which wins over the maker note's
    // "AUTO1".
    EXPECT_EQ(exif.GetValue("whitebalance"), "Auto"); // the EXIF directory's value comes first

    TExif withoutBalance;
    // Make in lowercase, "nikon", is also accepted. With no WhiteBalance in the EXIF directory,
    // the maker note's value shows through.
    LoadExif(withoutBalance, NikonSegment("nikon", {}), 6);
    EXPECT_EQ(withoutBalance.GetValue("whitebalance"), "AUTO1");
}

// A make of Canon gives no maker-note reader. A Nikon note whose inner magic is 0x4F52 gives no
// note values, while the main block is still read.
TEST(Exif, MakerNotesOfOtherMakesOrWithAnotherMagicGiveNothing) {
    TExif canon;
    LoadExif(canon, NikonSegment("Canon", {}), 6);
    EXPECT_EQ(canon.Children.FindReader<TMakerNote>(), nullptr);

    TExif olympusMagic;
    LoadExif(olympusMagic, NikonSegment("NIKON", {}, 0x4F52), 6);
    EXPECT_EQ(olympusMagic.GetValue("quality"), "");
    EXPECT_EQ(olympusMagic.GetValue("make"), "NIKON");
}

TEST(Exif, XmpAndIptcBlocksGoToChildReaders) {
    const std::string xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                            "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"><xmp:Label>Red</xmp:Label></rdf:Description>"
                            "</rdf:RDF></x:xmpmeta>";
    // The IPTC block whose caption the test expects as "hello".
    const std::string caption = FromHex("1C 02 78 00 05") + "hello";
    // An IPTC block is also stored as LONG values: its count is then a quarter of its bytes.
    const std::string captionAsLongs = caption + std::string(2, '\0');
    // An UNDEFINED entry and a LONG entry of the same IPTC bytes must give the same result.
    for (const IfdEntry& iptc : {IfdUndefined(33723, caption), IfdEntry{33723, kIfdLong, 3, captionAsLongs}}) {
        BlockExif block;
        block.Ifd0 = {IfdAscii(271, "Canon"), Bytes(700, xmp), iptc};
        TExif exif;
        LoadExif(exif, block.Build());
        // XMP and IPTC values stay out of the reader's own values; GetValue reaches them through
        // the child readers, with priorities 2 and 5.
        EXPECT_EQ(ValuesOfExif(exif), (ValueMap{{"make", "Canon"}}));
        EXPECT_EQ(exif.GetValue("label"), "Red");
        EXPECT_EQ(exif.GetValue("caption-abstract"), "hello");
        ASSERT_NE(exif.Children.FindReader<TXmp>(), nullptr);
        ASSERT_NE(exif.Children.FindReader<TIptc>(), nullptr);
        EXPECT_EQ(exif.Children.FindReader<TXmp>()->Priority, 2);
        EXPECT_EQ(exif.Children.FindReader<TIptc>()->Priority, 5);
    }
}

TEST(ExifTagNames, TablesHoldEveryRowAndNameTheTagsTheirOwnWay) {
    // The number of rows each table holds.
    EXPECT_EQ(ExifTagNameCount(TExifTable::Main), 104u);
    EXPECT_EQ(ExifTagNameCount(TExifTable::Gps), 32u);
    EXPECT_EQ(ExifTagNameCount(TExifTable::MakerNote), 30u);
    EXPECT_EQ(ExifTagName(TExifTable::Main, 36868), "DateTimeDigitized");
    EXPECT_EQ(ExifTagName(TExifTable::Main, 42082), "SourceExposureTimesOfCompositeImage");
    EXPECT_EQ(ExifTagName(TExifTable::Gps, 31), "GPSHPositioningError");
    EXPECT_EQ(ExifTagName(TExifTable::MakerNote, 179), "ToningEffect");
    // Pointer, offset, length, XMP, IPTC and maker-note tags have no name in the main table, so
    // they are never stored as values.
    for (const std::uint16_t pointer : {513, 514, 700, 33723, 34665, 34853, 37500, 273, 279})
        EXPECT_EQ(ExifTagName(TExifTable::Main, pointer), "") << pointer;
    // 31 is the last GPS row named here, and 32 has no name.
    EXPECT_EQ(ExifTagName(TExifTable::Gps, 32), "");
}

// A read for the media date keeps exactly the date values a full read gives, and leaves out the rest: the GPS
// directory and the maker note are not even followed.
TEST(Exif, MediaDateReadKeepsTheDateValuesOfAFullRead) {
    for (const ByteOrder order : {kLE, kBE}) {
        BlockExif block = CameraBlock(order);
        // Tags 37521 and 37522 give the two sub-second values that the media-date read keeps.
        block.Exif.push_back(IfdAscii(37521, "25"));
        block.Exif.push_back(IfdAscii(37522, "40"));
        const std::string bytes = block.Build();
        const ValueMap full = Parse(bytes);
        TExif dated;
        dated.SetNeed(TMetaNeed::MediaDate);
        LoadExif(dated, bytes);
        ValueMap expected;
        for (const auto& [key, value] : full)
            if (MetaNeedHoldsKey(TMetaNeed::MediaDate, key)) expected.emplace(key, value);
        EXPECT_EQ(ValuesOfExif(dated), expected);
        EXPECT_EQ(expected.size(), 4u) << "DateTime, DateTimeOriginal and two sub-seconds";
        // The thumbnail is still located with the read limited to the date. With the block at
        // position 0, its offset is the stored 2000.
        EXPECT_EQ(dated.ThumbnailOffset, 2000) << "the thumbnail is still found";
    }
}
