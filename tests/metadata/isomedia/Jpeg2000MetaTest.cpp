// The JPEG 2000 / JPEG XL box reader on files built in code.
#include "metadata/isomedia/Jpeg2000Meta.h"
#include "metadata/isomedia/QtffMeta.h"

#include "support/ByteWriter.h"

#include <gtest/gtest.h>

namespace qorv::isomedia {
namespace {

using test::ByteWriter;

ByteWriter Signed(std::string_view type = "jP  ") {
    ByteWriter w;
    w.U32BE(12).Append(type).U32BE(0x0D0A870A);
    return w;
}

std::unique_ptr<TJpeg2000Meta> ReadJpeg2000(const std::string& bytes) {
    auto reader = std::make_unique<TJpeg2000Meta>();
    TMemoryReaderStream stream(bytes);
    reader->LoadFromStream(stream);
    return reader;
}

std::string Ihdr(std::uint32_t height, std::uint32_t width) {
    return ByteWriter().Box("ihdr", ByteWriter().U32BE(height).U32BE(width).U16BE(3).U8(7).U8(7).U16BE(0).Str()).Str();
}

TEST(Jpeg2000Meta, BrandsAndSizes) {
    const struct {
        std::string_view Signature, Brand, Expected;
    } cases[] = {
        {"jP  ", "jp2 ", "JPEG 2000 Image"},
        {"jP  ", "jpx ", "JPEG 2000 with extensions"},
        {"jP  ", "mjp2", "Motion JPEG 2000"},
        {"JXL ", "jxl ", "JPEG XL Image"},
        {"jP  ", "isom", "isom"},
    };
    for (const auto& c : cases) {
        const auto reader =
            ReadJpeg2000(Signed(c.Signature).Box("ftyp", ByteWriter().Append(c.Brand).U32BE(0).Str()).Str());
        EXPECT_EQ(reader->GetValue("MajorBrand"), c.Expected);
    }
    // A bare JPEG XL code stream has no signature box.
    EXPECT_EQ(ReadJpeg2000(test::FromHex("FF0AFA7F0000000000000000"))->Values.Count(), 0u);

    // Inside and outside "jp2h"; boxes of length 0 and 1 are passed by their 8 header bytes only.
    const auto sized =
        ReadJpeg2000(Signed().U32BE(0).Append("free").U32BE(1).Append("junk").Box("jp2h", Ihdr(480, 640)).Str());
    EXPECT_EQ(sized->GetValue("ImageWidth"), "640");
    EXPECT_EQ(sized->GetValue("ImageHeight"), "480");
    EXPECT_EQ(ReadJpeg2000(Signed().Append(Ihdr(20, 10)).Str())->GetValue("ImageWidth"), "10");
}

TEST(Jpeg2000Meta, XmlBoxesAsElementPaths) {
    const std::string first = "<?xpacket begin=''?><x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF><rdf:Description>"
                              "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Sunset</rdf:li></rdf:Alt></dc:title>"
                              "<dc:subject><rdf:Bag><rdf:li>a</rdf:li><rdf:li>b</rdf:li></rdf:Bag></dc:subject>"
                              "</rdf:Description></rdf:RDF></x:xmpmeta>";
    const auto reader =
        ReadJpeg2000(Signed()
                         .Box("xml ", first)
                         .Box("xml ", "<r><x:y><rdf:Alt><rdf:li>Other</rdf:li>"
                                      "</rdf:Alt></x:y></r>")
                         .Box("xml ", "<x:xmpmeta><rdf:RDF><rdf:Description><dc:title><rdf:Alt><rdf:li>Later"
                                      "</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>")
                         .Str());
    EXPECT_EQ(reader->GetValue("Rdf Description Title Alt Li"), "Sunset");
    EXPECT_EQ(reader->GetValue("Rdf Description Subject Bag Li"), "a, b");
    EXPECT_EQ(reader->GetValue("Y Alt Li"), "Other");
    // The same path in a later box keeps the first box's text.
    EXPECT_EQ(reader->NormalizeKey("exif:PixelXDimension"), "Pixelxdimension");

    // Malformed XML ends the reading; what came before stays.
    TJpeg2000Meta broken;
    TMemoryReaderStream stream(Signed().Append(Ihdr(2, 1)).Box("xml ", "<a><b>").Append(Ihdr(4, 3)).Str());
    EXPECT_THROW(broken.LoadFromStream(stream), TMetaReadError);
    EXPECT_EQ(broken.GetValue("ImageWidth"), "1");
}

TEST(Jpeg2000Meta, MotionMovieBoxGoesToChild) {
    ByteWriter movie;
    movie.Box(
        "moov",
        ByteWriter().FullBox("mvhd", 0, 0, ByteWriter().U32BE(0).U32BE(0).U32BE(25).U32BE(250).Fill(80).Str()).Str());
    const auto reader = ReadJpeg2000(Signed().Box("ftyp", "mjp2\0\0\0\0").Append(movie.Str()).Str());
    ASSERT_NE(reader->Children.FindReader<TQtffMeta>(), nullptr);
    EXPECT_EQ(reader->GetValue("Duration"), "10");
}

TEST(Jpeg2000Meta, HeaderBoxesAndXmlAreReadToTheirDepthLimits) {
    // An image header inside header boxes nested 32 deep is read; one more level is passed over.
    for (const int levels : {32, 33}) {
        std::string boxes = Ihdr(2, 1);
        for (int level = 0; level < levels; ++level)
            boxes = ByteWriter().Box("jp2h", boxes).Str();
        EXPECT_EQ(ReadJpeg2000(Signed().Append(boxes).Str())->GetValue("ImageWidth"), levels == 32 ? "1" : "")
            << levels;
    }
    // Text under 64 nested elements below the document element is read; under 65 it is not.
    for (const int levels : {64, 65}) {
        std::string xml = "text";
        for (int level = 0; level < levels; ++level)
            xml = "<e>" + xml + "</e>";
        const auto reader = ReadJpeg2000(Signed().Box("xml ", "<r>" + xml + "</r>").Str());
        EXPECT_EQ(reader->Values.Count(), levels == 64 ? 1u : 0u) << levels;
    }
}

// Zeros after a file are walked for 1 MiB after the last box that could be one (a type of printable characters),
// at the top and inside a header box; a box further on is not looked for. Real boxes, however large, and empty
// ones with a type, are no such run.
TEST(Jpeg2000Meta, FillerIsWalkedForOneMiB) {
    const std::size_t mib = std::size_t{1} << 20;
    std::string typedEmptyBoxes;
    for (std::size_t size = 0; size <= mib; size += 8)
        typedEmptyBoxes += ByteWriter().U32BE(0).Append("free").Str();
    const struct {
        const char* Label;
        std::string Filler;
        bool Found;
    } cases[] = {
        {"1 MiB of zeros", std::string(mib, '\0'), true},
        {"1 MiB and 8 bytes of zeros", std::string(mib + 8, '\0'), false},
        {"a 2 MiB box", ByteWriter().Box("jp2c", std::string(2 * mib, '\0')).Str(), true},
        {"over 1 MiB of empty typed boxes", typedEmptyBoxes, true},
    };
    for (const auto& c : cases) {
        const auto xml = ReadJpeg2000(Signed().Append(c.Filler).Box("xml ", "<r><t>Found</t></r>").Str());
        EXPECT_EQ(xml->GetValue("T"), c.Found ? "Found" : "") << c.Label;
        const auto inHeader = ReadJpeg2000(Signed().Box("jp2h", c.Filler + Ihdr(4, 3)).Str());
        EXPECT_EQ(inHeader->GetValue("ImageWidth"), c.Found ? "3" : "") << c.Label;
    }
}

} // namespace
} // namespace qorv::isomedia
