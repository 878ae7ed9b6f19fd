// The document and icon readers: headers, image resources with their child blocks, and icon directories built
// in code, with files of other kinds and files cut short.
#include "metadata/image/IcoMeta.h"
#include "metadata/image/PsdMeta.h"

#include "ImageTestBlocks.h"
#include "metadata/blocks/Exif.h"
#include "metadata/blocks/Iptc.h"
#include "metadata/blocks/Xmp.h"
#include "support/ByteWriter.h"
#include "support/ErrorOf.h"

#include <gtest/gtest.h>

#include <map>

namespace qorv::image {
namespace {

using test::ByteWriter;
using ValuesPsdIco = std::map<std::string, std::string>;

// Runs LoadFromStream on a view over the bytes and turns a thrown message into text, with "(no
// error)" when nothing was thrown. It returns only the reader's own values, copied into a sorted
// map so that comparisons ignore their order. Values read before a failure stay in the reader,
// which the cut-short cases rely on. Child values are checked separately through GetValue and
// Children.
template <class TReader>
ValuesPsdIco LoadPsdIco(TReader& reader, const std::string& bytes, std::string* error = nullptr) {
    auto stream = TMemoryReaderStream::View(bytes);
    const std::string message = test::ErrorOf([&] { reader.LoadFromStream(*stream); });
    if (error) *error = message;
    return {reader.Values.Values().begin(), reader.Values.Values().end()};
}

// Each header comes to 34 bytes: 26 for the fixed part, with height written before width, then a
// 4-byte colour-mode length and 4 bytes of colour-mode data. The length word of the resources
// section therefore starts at offset 34, which is the offset the grayscale case reports.
std::string PsdHeader(std::uint32_t width, std::uint32_t height, std::uint16_t mode, std::uint16_t version = 1) {
    return ByteWriter()
        .Append("8BPS")
        .U16BE(version)
        .Fill(6)
        .U16BE(3) // channels
        .U32BE(height)
        .U32BE(width)
        .U16BE(8) // depth
        .U16BE(mode)
        .U32BE(4) // colour-mode data
        .U32BE(0x01020304)
        .Str();
}

// The name is a length byte plus its text, padded to an even total: "abc" takes 4 bytes with no
// pad, while "ab" and the empty name each get one zero byte. The size field holds the unpadded
// data length, and odd data such as "odd" gets one zero byte after it.
std::string ResourcePsdIco(std::uint16_t id, std::string_view data, std::string_view name = "") {
    ByteWriter bytes;
    bytes.Append("8BIM").U16BE(id).U8(static_cast<std::uint8_t>(name.size())).Append(name);
    if ((name.size() + 1) % 2 != 0) bytes.U8(0);
    bytes.U32BE(static_cast<std::uint32_t>(data.size())).Append(data);
    if (data.size() % 2 != 0) bytes.U8(0);
    return bytes.Str();
}

// Puts the 32-bit length before the resources, so the reader's walk is bounded by this section.
std::string Resources(std::string_view resources) {
    return ByteWriter().U32BE(static_cast<std::uint32_t>(resources.size())).Append(resources).Str();
}

TEST(PsdMeta, HeaderAndResourcesWithTheirChildren) {
    // IPTC last, after resources with names of odd and even length and data of odd length.
    const std::string resources = ResourcePsdIco(0x03ED, std::string(16, '\x01'), "abc") +
                                  ResourcePsdIco(0x0424, test::XmpPacket("3"), "ab") +
                                  ResourcePsdIco(0x0422, test::ExifBlock("Canon")) + ResourcePsdIco(0x0400, "odd") +
                                  ResourcePsdIco(0x0404, test::IptcBlock("Oslo"));
    TPsdMeta reader;
    std::string error;
    const ValuesPsdIco own =
        LoadPsdIco(reader, PsdHeader(3000, 2000, 3) + Resources(resources) + std::string(40, '\0'), &error);
    EXPECT_EQ(error, "(no error)");
    // Colour mode 3 is given as "RGB". The IPTC, EXIF and XMP values reach the reader only through
    // its children.
    EXPECT_EQ(own, (ValuesPsdIco{{"imagewidth", "3000"}, {"imageheight", "2000"}, {"colormode", "RGB"}}));
    const auto* iptc = reader.Children.FindReader<blocks::TIptc>();
    const auto* exif = reader.Children.FindReader<blocks::TExif>();
    const auto* xmp = reader.Children.FindReader<blocks::TXmp>();
    ASSERT_TRUE(iptc && exif && xmp);
    // Each child kind has a fixed priority: IPTC 5, EXIF 4 and XMP 2.
    EXPECT_EQ(iptc->Priority, 5);
    EXPECT_EQ(exif->Priority, 4);
    EXPECT_EQ(xmp->Priority, 2);
    EXPECT_EQ(reader.GetValue("City"), "Oslo");
    EXPECT_EQ(reader.GetValue("Make"), "Canon");
    EXPECT_EQ(reader.GetValue("Rating"), "3");

    // The second EXIF resource feeds the same child; its values do not replace the first ones.
    TPsdMeta both;
    // The resources with ids 0x0423 and 0x0422 both carry EXIF. The first one read sets Make, so
    // Nikon stays.
    LoadPsdIco(both, PsdHeader(1, 1, 3) + Resources(ResourcePsdIco(0x0423, test::ExifBlock("Nikon")) +
                                                    ResourcePsdIco(0x0422, test::ExifBlock("Canon"))));
    EXPECT_EQ(both.Children.Count(), 1u);
    EXPECT_EQ(both.GetValue("Make"), "Nikon");
}

TEST(PsdMeta, ModesVersionsAndTheEndOfTheWalk) {
    struct Case {
        const char* Label;
        std::string Bytes;
        ValuesPsdIco Expected;
        // A case that leaves out the last two fields expects no children and no error.
        std::size_t Children = 0;
        const char* Error = "(no error)";
    };
    const std::string iptc = ResourcePsdIco(0x0404, test::IptcBlock("Rome"));
    // Modes 5 and 6 give no colormode value, and a zero width gives no imagewidth at all.
    const ValuesPsdIco small = {{"imagewidth", "2"}, {"imageheight", "1"}};
    // A version 2 header or a wrong signature gives nothing and no error. The walk ends without
    // error at a foreign signature, at the section's end or with under 11 bytes left, so the IPTC
    // resource placed after those points makes no child. In the cut-short cases the size field
    // sits at offset 50: 34 header bytes, a 4-byte length, "8BIM", the id, and an empty name with
    // its pad byte. A size of exactly 16 MiB is accepted and then fails on the short file, while
    // one byte more is refused before any read.
    const Case cases[] = {
        {"grayscale, the file ends before the resources",
         PsdHeader(2, 1, 1),
         {{"imagewidth", "2"}, {"imageheight", "1"}, {"colormode", "Grayscale"}},
         0,
         "Unexpected end of data: 4 bytes wanted at offset 34, 0 left"},
        {"lab", PsdHeader(2, 1, 9) + Resources(""), {{"imagewidth", "2"}, {"imageheight", "1"}, {"colormode", "Lab"}}},
        {"mode 5", PsdHeader(2, 1, 5) + Resources(iptc), small, 1},
        {"mode 6, zero width", PsdHeader(0, 1, 6) + Resources(iptc), {{"imageheight", "1"}}, 1},
        {"large-document version", PsdHeader(2, 1, 3, 2) + Resources(iptc), {}},
        {"not a document", "8BPX" + PsdHeader(2, 1, 3).substr(4), {}},
        {"short file", "8BP", {}},
        {"walk stops at another signature", PsdHeader(2, 1, 5) + Resources("8BIX" + iptc.substr(4) + iptc), small},
        {"walk stops at the section's end",
         PsdHeader(2, 1, 5) + Resources(ResourcePsdIco(0x03ED, "ab")) + iptc + std::string(8, '\0'), small},
        {"walk stops with fewer than 11 bytes left", PsdHeader(2, 1, 5) + Resources("8BIM" + std::string(6, '\0')),
         small},
        {"resource cut short",
         PsdHeader(2, 1, 5) + ByteWriter().U32BE(100).Append("8BIM").U16BE(0x0404).U16BE(0).U32BE(50).Fill(4).Str(),
         small, 0, "Unexpected end of data: 50 bytes wanted at offset 50, 4 left"},
        // Resources up to 16 MiB are copied (this one finds the file short); larger ones are refused unread.
        {"resource of 16 MiB",
         PsdHeader(2, 1, 5) +
             ByteWriter().U32BE(100).Append("8BIM").U16BE(0x0404).U16BE(0).U32BE(16u << 20).Fill(4).Str(),
         small, 0, "Unexpected end of data: 16777216 bytes wanted at offset 50, 4 left"},
        {"resource beyond 16 MiB",
         PsdHeader(2, 1, 5) +
             ByteWriter().U32BE(100).Append("8BIM").U16BE(0x0404).U16BE(0).U32BE((16u << 20) + 1).Fill(4).Str(),
         small, 0, "Byte count 16777217 exceeds the limit of 16777216"},
        {"empty XMP resource", PsdHeader(2, 1, 5) + Resources(ResourcePsdIco(0x0424, "")) + std::string(12, '\0'),
         small, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        // Each case gets a fresh reader, so neither values nor children carry over between cases.
        TPsdMeta reader;
        std::string error;
        EXPECT_EQ(LoadPsdIco(reader, c.Bytes, &error), c.Expected);
        EXPECT_EQ(reader.Children.Count(), c.Children);
        EXPECT_EQ(error, c.Error);
    }
}

// Writes a 6-byte little-endian header of reserved word, type and count, then one 16-byte entry
// per size. Each entry is a width byte and a height byte followed by 14 filler bytes. Cutting two
// entries (38 bytes) down to 30 bytes leaves the second entry incomplete.
std::string Icon(std::uint16_t type, std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> sizes,
                 std::uint16_t reserved = 0) {
    ByteWriter bytes;
    bytes.U16LE(reserved).U16LE(type).U16LE(static_cast<std::uint16_t>(sizes.size()));
    for (const auto& [width, height] : sizes)
        bytes.U8(width).U8(height).Fill(14, 0x11);
    return bytes.Str();
}

// Width and height always come from one whole entry: in the tall case, taking each maximum
// separately would give 32x48 and each minimum 16x32. A zero byte means 256. Type 3, a reserved
// word of 1 or an empty directory give no values and no error. A directory cut short gives no
// values at all, not even imagecount. With 3 bytes, the reserved word is read and the type then
// wants 2 bytes at offset 2 with only 1 left.
TEST(IcoMeta, Directories) {
    struct Case {
        const char* Label;
        std::string Bytes;
        ValuesPsdIco Expected;
        const char* Error = "(no error)";
    };
    const Case cases[] = {
        {"four sizes, 256 stored as 0",
         Icon(1, {{16, 16}, {32, 32}, {48, 48}, {0, 0}}),
         {{"imagecount", "4"},
          {"imagewidth", "256"},
          {"imageheight", "256"},
          {"smallestimagewidth", "16"},
          {"smallestimageheight", "16"}}},
        // The second entry is both larger (taller) and smaller (narrower) than the first.
        {"tall entry after a square",
         Icon(1, {{32, 32}, {16, 48}}),
         {{"imagecount", "2"},
          {"imagewidth", "16"},
          {"imageheight", "48"},
          {"smallestimagewidth", "16"},
          {"smallestimageheight", "48"}}},
        {"cursor",
         Icon(2, {{32, 32}}),
         {{"imagecount", "1"},
          {"imagewidth", "32"},
          {"imageheight", "32"},
          {"smallestimagewidth", "32"},
          {"smallestimageheight", "32"}}},
        {"no entries", Icon(1, {}), {}},
        {"reserved word 1", Icon(1, {{16, 16}}, 1), {}},
        {"type 3", Icon(3, {{16, 16}}), {}},
        {"directory cut short",
         Icon(1, {{16, 16}, {32, 32}}).substr(0, 30),
         {},
         "icon directory reaches past the end of the file"},
        {"header cut short", std::string(3, '\0'), {}, "Unexpected end of data: 2 bytes wanted at offset 2, 1 left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        TIcoMeta reader;
        std::string error;
        EXPECT_EQ(LoadPsdIco(reader, c.Bytes, &error), c.Expected);
        EXPECT_EQ(error, c.Error);
    }
}

} // namespace
} // namespace qorv::image
