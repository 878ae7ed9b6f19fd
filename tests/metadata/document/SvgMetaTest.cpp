/*
 * Checks the SVG reader. ParseSvgLength turns a width or height into whole pixels, or 0 when the
 * text is not accepted. Size, Title and Desc come from the root svg element and its direct
 * children. An embedded RDF block becomes an XMP child reader whose keys are also found through
 * GetValue. Files up to 64 MiB are read in one piece.
 */
#include "metadata/document/SvgMeta.h"
#include "metadata/blocks/Xmp.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"
#include "tests/metadata/audio/AudioTestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qorv::document {
namespace {

using test::LoadFromBytes;

TEST(SvgMeta, Lengths) {
    // Halves round to even: 12.5→12, 13.5→14 and -2.5→-2. Surrounding blanks, a plus sign and an
    // exponent are accepted. Any unit except "px" gives 0, as do a fractional px value, upper-case
    // PX, non-finite text, and values beyond 32 bits (1e30, 3000000000px).
    const std::pair<const char*, std::int32_t> cases[] = {
        {"800px", 800}, {"600", 600}, {"12.5", 12}, {"13.5", 14},  {"-2.5", -2},        {" 7 ", 7}, {"1e3", 1000},
        {"+4", 4},      {"100%", 0},  {"210mm", 0}, {"10.5px", 0}, {"10PX", 0},         {"", 0},    {"px", 0},
        {"abc", 0},     {"nan", 0},   {"inf", 0},   {"1e30", 0},   {"3000000000px", 0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseSvgLength(text), expected) << text;
}

TEST(SvgMeta, SizeTitleDescriptionAndXmp) {
    const std::string svg = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">
<!-- drawn by hand -->
<svg xmlns="http://www.w3.org/2000/svg" width="800px" height="600" viewBox="0 0 800 600">
  <title>Logo</title>
  <desc>A <tspan>round</tspan> mark</desc>
  <metadata>
    <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:dc="http://purl.org/dc/elements/1.1/">
      <rdf:Description rdf:about=""><dc:creator>Jo Maker</dc:creator></rdf:Description>
    </rdf:RDF>
  </metadata>
  <g><title>Inner title</title></g>
  <title>Second title</title>
</svg>)";
    const auto reader = LoadFromBytes<TSvgMeta>(svg);
    EXPECT_EQ(reader->GetValue("ImageWidth"), "800");
    EXPECT_EQ(reader->GetValue("ImageHeight"), "600");
    // Only the first direct title child counts. The title inside g and the later second title are
    // ignored.
    EXPECT_EQ(reader->GetValue("Title"), "Logo");
    // Desc is the text of the element and its nested tspan, joined in document order.
    EXPECT_EQ(reader->GetValue("Desc"), "A round mark");
    const auto* xmp = reader->Children.FindReader<blocks::TXmp>();
    ASSERT_NE(xmp, nullptr);
    // The XMP child reader is created with priority 2.
    EXPECT_EQ(xmp->Priority, 2);
    EXPECT_EQ(reader->GetValue("Creator"), "Jo Maker");
}

TEST(SvgMeta, WhatIsNotRead) {
    // A percentage width is not a pixel size; a prefixed root is not the svg element read.
    const auto relative = LoadFromBytes<TSvgMeta>(R"(<svg width="100%" height="12.5"><title> </title></svg>)");
    EXPECT_EQ(relative->Values.Find("ImageWidth"), nullptr);
    EXPECT_EQ(relative->GetValue("ImageHeight"), "12");
    EXPECT_EQ(relative->Values.Find("Title"), nullptr);
    const auto prefixed = LoadFromBytes<TSvgMeta>(
        R"(<svg:svg xmlns:svg="http://www.w3.org/2000/svg" width="5"><svg:title>T</svg:title></svg:svg>)");
    // Only an unprefixed svg root is read, so the prefixed document gives no keys and no error.
    EXPECT_EQ(prefixed->Values.Count(), 0u);
    EXPECT_THROW(LoadFromBytes<TSvgMeta>("<svg width='5'><title>cut"), TMetaReadError);
}

// Files up to 64 MiB are read whole; a larger one is refused before anything is read (sparse files here).
TEST(SvgMeta, FilesUpTo64MiBAreRead) {
    test::TempDir dir;
    // resize_file pads the short document with zero bytes up to exactly 64 MiB, then one byte past
    // it.
    for (const std::int64_t size : {std::int64_t{64} << 20, (std::int64_t{64} << 20) + 1}) {
        const std::string path = dir.WriteFile("big.svg", "<svg width='3' height='2'/>");
        std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
        TSvgMeta reader;
        const std::string error = test::ErrorOf([&] { reader.LoadFromFile(path); });
        // At 64 MiB the padding after the root element does not stop the reading. One byte more is
        // refused with the message below, before any key is stored.
        EXPECT_EQ(reader.GetValue("ImageWidth"), size == 64 << 20 ? "3" : "") << size;
        EXPECT_EQ(error, size == 64 << 20 ? "(no error)" : "Byte count 67108865 exceeds the limit of 67108864");
    }
}

} // namespace
} // namespace qorv::document
