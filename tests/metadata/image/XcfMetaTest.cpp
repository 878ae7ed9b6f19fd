// The image editor file reader: headers of both version forms, the compression property, the EXIF and XMP
// parasites and the XML tag list, built in code.
#include "metadata/image/XcfMeta.h"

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
using ValuesXcf = std::map<std::string, std::string>;

// kXcfEnd closes every property list, and File appends it after the given properties. kResolution
// appears only as a property the reader skips.
constexpr std::uint32_t kXcfEnd = 0, kCompression = 17, kParasites = 21, kResolution = 19;

// The length counts the terminating zero, so "exif-data" is written with length 10.
std::string XcfString(std::string_view text) {
    return ByteWriter().U32BE(static_cast<std::uint32_t>(text.size() + 1)).Append(text).U8(0).Str();
}

// The flags word of 1 is not checked by any case here.
std::string Parasite(std::string_view name, std::string_view data) {
    return ByteWriter()
        .Append(XcfString(name))
        .U32BE(1) // flags
        .U32BE(static_cast<std::uint32_t>(data.size()))
        .Append(data)
        .Str();
}

// Writes the type, then the payload length, then the payload, which is the layout the cut-short
// case breaks by giving a length of 1 and no byte.
std::string Property(std::uint32_t type, std::string_view payload) {
    return ByteWriter().U32BE(type).U32BE(static_cast<std::uint32_t>(payload.size())).Append(payload).Str();
}

// The header of a file: with the precision field when the tag is a version of 4 or more, as such files have it.
std::string HeaderXcf(std::string_view tag, std::uint32_t width, std::uint32_t height, std::uint32_t baseType) {
    ByteWriter bytes;
    bytes.Append("gimp xcf ").Append(tag).U8(0).U32BE(width).U32BE(height).U32BE(baseType);
    // The comparison is between strings, so "v011" and "v100" both get the precision field while
    // "v003" does not.
    if (tag != "file" && tag >= "v004") bytes.U32BE(150); // precision
    return bytes.Str();
}

// Uses a 640x480 header with base type 0, so the properties alone decide the remaining values.
std::string File(std::string_view tag, std::string_view properties) {
    return HeaderXcf(tag, 640, 480, 0) + std::string(properties) + Property(kXcfEnd, "");
}

// Own holds only the reader's own values. Child asks the reader through GetValue, which also
// answers with values held by its children.
struct LoadedXcf {
    TXcfMeta Reader;
    std::string Error;
    ValuesXcf Own;
    std::string Child(std::string_view key) const { return Reader.GetValue(key); }
};

// The stream views the caller's bytes, which stay alive until LoadFromStream returns inside
// ErrorOf.
std::unique_ptr<LoadedXcf> LoadXcf(const std::string& bytes) {
    auto loaded = std::make_unique<LoadedXcf>();
    auto stream = TMemoryReaderStream::View(bytes);
    loaded->Error = test::ErrorOf([&] { loaded->Reader.LoadFromStream(*stream); });
    loaded->Own = {loaded->Reader.Values.Values().begin(), loaded->Reader.Values.Values().end()};
    return loaded;
}

std::string ExifParasite(std::string_view make) {
    // The "Exif" word and two zero bytes come before the block. The Nikon case shows that a
    // parasite without them makes no EXIF child.
    return Parasite("exif-data", "Exif" + std::string(2, '\0') + test::ExifBlock(make));
}

TEST(XcfMeta, HeadersAndCompression) {
    struct Case {
        const char* Label;
        std::string Bytes;
        ValuesXcf Expected;
        const char* Error = "(no error)";
    };
    const std::string zlib = Property(kCompression, "\x02");
    // The header gives xcfversion "11" for "v011" and "0" for "file". Base types 0, 1 and 2 map to
    // "GRB", "Grayscale" and "Indexed", and compression bytes 1 and 2 map to "RLE" and "Zlib". An
    // unknown base type, an unknown or empty compression value, or a zero size gives no value. The
    // four unrecognised headers end with no values and no error, whereas a tag without digits is
    // an error. A property cut short keeps the header values that were read before it.
    const Case cases[] = {
        {"version 11 with precision",
         File("v011", zlib),
         {{"xcfversion", "11"},
          {"imagewidth", "640"},
          {"imageheight", "480"},
          {"colormode", "GRB"},
          {"compression", "Zlib"}}},
        // Without a precision field the property list follows the base type at once.
        {"version 0",
         HeaderXcf("file", 1, 2, 1) + zlib + Property(kXcfEnd, ""),
         {{"xcfversion", "0"},
          {"imagewidth", "1"},
          {"imageheight", "2"},
          {"colormode", "Grayscale"},
          {"compression", "Zlib"}}},
        {"version 3 has no precision",
         HeaderXcf("v003", 1, 2, 2) + Property(kCompression, "\x01") + Property(kXcfEnd, ""),
         {{"xcfversion", "3"},
          {"imagewidth", "1"},
          {"imageheight", "2"},
          {"colormode", "Indexed"},
          {"compression", "RLE"}}},
        {"unknown base type and compression, zero size, other properties skipped",
         HeaderXcf("v012", 0, 0, 3) + Property(kResolution, std::string(8, '\x01')) + Property(kCompression, "\x04") +
             Property(kXcfEnd, ""),
         {{"xcfversion", "12"}}},
        {"empty compression payload",
         HeaderXcf("file", 0, 0, 9) + Property(kCompression, "") + Property(kXcfEnd, ""),
         {{"xcfversion", "0"}}},
        {"no signature", "gimp xcd file" + std::string(20, '\0'), {}},
        {"version tag of another series", HeaderXcf("v100", 1, 1, 0), {}},
        {"no zero byte after the tag", "gimp xcf v011\x01" + std::string(20, '\0'), {}},
        {"short file", "gimp", {}},
        {"version tag without digits", HeaderXcf("v0ab", 1, 1, 0), {}, "XCF version tag is not a number"},
        {"property list cut short",
         HeaderXcf("v011", 5, 6, 0) + ByteWriter().U32BE(kCompression).U32BE(1).Str(),
         {{"xcfversion", "11"}, {"imagewidth", "5"}, {"imageheight", "6"}, {"colormode", "GRB"}},
         "XCF property reaches past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        // Each case builds a fresh reader through LoadXcf.
        const auto loaded = LoadXcf(c.Bytes);
        EXPECT_EQ(loaded->Own, c.Expected);
        EXPECT_EQ(loaded->Error, c.Error);
    }
}

TEST(XcfMeta, ExifAndXmpParasitesFeedTheirChildren) {
    const std::string rawXmp = Parasite("gimp-metadata", test::XmpPacket("4"));
    const auto loaded = LoadXcf(
        File("v011", Property(kCompression, "\x02") +
                         Property(kParasites, Parasite("gimp-comment", "hello") + rawXmp + ExifParasite("Canon"))));
    EXPECT_EQ(loaded->Error, "(no error)");
    EXPECT_EQ(loaded->Own.at("compression"), "Zlib");
    ASSERT_NE(loaded->Reader.Children.FindReader<blocks::TExif>(), nullptr);
    // EXIF and XMP children carry priorities 4 and 2 here, the same as in the document reader.
    EXPECT_EQ(loaded->Reader.Children.FindReader<blocks::TExif>()->Priority, 4);
    EXPECT_EQ(loaded->Child("Make"), "Canon");
    ASSERT_NE(loaded->Reader.Children.FindReader<blocks::TXmp>(), nullptr);
    EXPECT_EQ(loaded->Reader.Children.FindReader<blocks::TXmp>()->Priority, 2);
    EXPECT_EQ(loaded->Child("Rating"), "4");

    // The editor's own wrapping of the packet, and an EXIF parasite without its "Exif" prefix, which is passed
    // over without losing the parasites after it.
    const auto wrapped =
        LoadXcf(File("v011", Property(kParasites, Parasite("exif-data", test::ExifBlock("Nikon")) +
                                                      Parasite("gimp-metadata", "GIMP_XMP_1" + test::XmpPacket("2")))));
    EXPECT_EQ(wrapped->Error, "(no error)");
    EXPECT_EQ(wrapped->Child("Rating"), "2");
    EXPECT_EQ(wrapped->Reader.Children.FindReader<blocks::TExif>(), nullptr);

    // A parasite whose size reaches past the end of the file.
    const std::string cut = ByteWriter().Append(XcfString("exif-data")).U32BE(0).U32BE(1000).Str();
    EXPECT_EQ(LoadXcf(File("v011", Property(kParasites, cut)))->Error, "XCF parasite size out of range");
}

TEST(XcfMeta, ParasitesUpTo16MiBAndNamesUpTo64KiBAreRead) {
    const std::string xmp = Parasite("gimp-metadata", test::XmpPacket("4"));
    struct Case {
        std::size_t NameBytes;
        std::size_t DataBytes;
        bool Read;
    };
    const Case cases[] = {
        {64 * 1024, 0, true}, {64 * 1024 + 1, 0, false}, {4, 16 << 20, true}, {4, (16 << 20) + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.NameBytes) + " " + std::to_string(c.DataBytes));
        const auto loaded = LoadXcf(
            File("v011",
                 Property(kParasites, Parasite(std::string(c.NameBytes, 'n'), std::string(c.DataBytes, 'd')) + xmp)));
        EXPECT_EQ(loaded->Child("Rating"), c.Read ? "4" : "");
        if (c.Read)
            EXPECT_EQ(loaded->Error, "(no error)");
        else
            EXPECT_NE(loaded->Error, "(no error)");
    }
}

// The tag-list parasite: XML text and its terminating zero byte.
std::string MetadataParasite(std::string_view xml) {
    // The XML text is stored followed by one zero byte, as the reader gets it in the file.
    return Parasite("gimp-image-metadata", std::string(xml) + std::string(1, '\0'));
}

std::string TagList(std::string_view tags) {
    // Only a metadata root is read, and the case with a tags root shows that another root gives
    // neither values nor children.
    return MetadataParasite("<?xml version='1.0' encoding='UTF-8'?>\n<metadata>" + std::string(tags) + "</metadata>");
}

TEST(XcfMeta, ImageMetadataTagsGoToTheChildOfTheirGroup) {
    // The group prefix of each name picks the child: both Exif.Photo and Exif.Image go to EXIF.
    // The History name splits to an empty key and is dropped, and the escaped ampersand arrives
    // decoded. A tag without a name and an element other than tag are ignored. A name with no
    // group stays with the reader under its split key.
    const auto loaded = LoadXcf(
        File("v011", Property(kParasites, TagList("<tag name=\"Exif.Photo.DateTimeOriginal\">2021:06:30 14:05:09</tag>"
                                                  "<tag name=\"Exif.Image.Make\">Pentax</tag>"
                                                  "<tag name=\"Xmp.xmpMM.History/stEvt:action\">saved</tag>"
                                                  "<tag name=\"Xmp.dc.title\">Harbour &amp; boats</tag>"
                                                  "<tag name=\"Iptc.Application2.City\">Bergen</tag>"
                                                  "<tag name=\"Exif.Image.Artist\"></tag>"
                                                  "<tag>no name</tag><other name=\"Xmp.dc.rights\">x</other>"
                                                  "<tag name=\"comment\">own value</tag>") +
                                              ExifParasite("Canon"))));
    EXPECT_EQ(loaded->Error, "(no error)");
    const auto* exif = loaded->Reader.Children.FindReader<blocks::TExif>();
    const auto* xmp = loaded->Reader.Children.FindReader<blocks::TXmp>();
    const auto* iptc = loaded->Reader.Children.FindReader<blocks::TIptc>();
    ASSERT_TRUE(exif && xmp && iptc);
    EXPECT_EQ(exif->Values.GetValue("DateTimeOriginal"), "2021:06:30 14:05:09");
    // The list came first, so its value stays over the one the EXIF parasite brings later.
    EXPECT_EQ(exif->Values.GetValue("Make"), "Pentax");
    // An empty tag text stores nothing, so Artist has no entry at all.
    EXPECT_EQ(exif->Values.Find("Artist"), nullptr);
    EXPECT_EQ(xmp->Values.Values(), (TMetaDataDictionary::TValues{{"title", "Harbour & boats"}}));
    EXPECT_EQ(iptc->Values.GetValue("City"), "Bergen");
    EXPECT_EQ(iptc->Priority, 5);
    EXPECT_EQ(loaded->Own.at("comment"), "own value");
    // The rights value sat in an element other than tag, so it reaches neither the reader nor the
    // XMP child.
    EXPECT_EQ(loaded->Own.count("rights"), 0u);

    const auto otherRoot =
        LoadXcf(File("v011", Property(kParasites, MetadataParasite("<tags><tag name=\"Make\">A</tag></tags>"))));
    EXPECT_EQ(otherRoot->Own.count("make"), 0u);
    EXPECT_EQ(otherRoot->Reader.Children.Count(), 0u);

    const auto malformed = LoadXcf(File("v011", Property(kParasites, TagList("<tag name=\"Make\">A</tg>"))));
    // Bad XML gives an error, yet the header values read before it stay.
    EXPECT_TRUE(malformed->Error.starts_with("XCF metadata list is not well-formed XML")) << malformed->Error;
    EXPECT_EQ(malformed->Own.at("xcfversion"), "11");
}

TEST(XcfMeta, SplitTagName) {
    struct Case {
        const char* Name;
        const char* Key;
        const char* Group;
    };
    // The group is the first dotted part, and only when it is exactly "Exif", "Xmp" or "Iptc"; the
    // lower-case "exif" gives no group. The key is the text after the last dot with its first
    // letter raised, so "9lives" is unchanged. A name with no dot is the whole name, as "Exif"
    // shows. A trailing dot or a "/" in the last part gives an empty key.
    const Case cases[] = {
        {"Exif.Image.Make", "Make", "Exif"},
        {"Xmp.dc.title", "Title", "Xmp"},
        {"Iptc.Application2.City", "City", "Iptc"},
        {"comment", "Comment", ""},
        {"exif.Image.Make", "Make", ""},
        {"Xmp.xmpMM.History/stEvt:action", "", "Xmp"},
        {"Exif.Image.", "", "Exif"},
        {"Exif", "Exif", ""},
        {"", "", ""},
        {"Xmp..9lives", "9lives", "Xmp"},
    };
    for (const Case& c : cases) {
        const TXcfTagName split = TXcfMeta::SplitTagName(c.Name);
        EXPECT_EQ(split.Key, c.Key) << c.Name;
        EXPECT_EQ(split.Group, c.Group) << c.Name;
    }
}

} // namespace
} // namespace qorv::image
