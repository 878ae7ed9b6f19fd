/*
 * Checks the font reader, which takes its keys from the records of the 'name' table. NameTable and
 * Font build the table and the font directory byte by byte, so offsets and counts can be set or
 * damaged on purpose. Where two records give the same key, the first one read wins. Damaged tables
 * either give shortened values or throw TMetaReadError. A final test compares a system font
 * against exiftool's output.
 */
#include "metadata/font/OtfMeta.h"
#include "metadata/MetaFileFactory.h"
#include "tests/metadata/audio/AudioTestFiles.h"
#include "tests/support/MediaTools.h"
#include "tests/support/Utf16Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qorv::font {
namespace {

using test::ByteWriter;
using test::LoadFromBytes;

// One record to place in the name table.
struct NameRecord {
    std::uint16_t Platform;
    std::uint16_t Encoding;
    std::uint16_t NameId;
    std::string Text; // UTF-8; stored as UTF-16 big-endian for the Unicode encodings
};

// Builds a format-0 name table: three 16-bit header fields (format, count, string-storage offset),
// 12-byte records, then the strings. With two records the strings start at 6 + 24 = 30.
// countOverride writes a count that differs from the records actually written.
std::string NameTable(const std::vector<NameRecord>& records, std::int32_t countOverride = -1) {
    ByteWriter strings;
    ByteWriter table;
    const auto count = static_cast<std::uint16_t>(countOverride < 0 ? std::int32_t(records.size()) : countOverride);
    table.U16BE(0).U16BE(count).U16BE(static_cast<std::uint16_t>(6 + 12 * records.size()));
    for (const NameRecord& record : records) {
        // Platform 0, and platform 3 with encoding 1, store UTF-16 big-endian text; any other
        // platform stores the bytes unchanged.
        const bool utf16 = record.Platform == 0 || (record.Platform == 3 && record.Encoding == 1);
        const std::string bytes = utf16 ? test::Utf16Bytes("", record.Text, false) : record.Text;
        table.U16BE(record.Platform).U16BE(record.Encoding).U16BE(record.Platform == 3 ? 0x409 : 0);
        table.U16BE(record.NameId).U16BE(static_cast<std::uint16_t>(bytes.size()));
        // Each string offset is counted from the start of string storage, so it equals the number
        // of string bytes written so far.
        table.U16BE(static_cast<std::uint16_t>(strings.Size()));
        strings.Append(bytes);
    }
    return table.Append(strings.Str()).Str();
}

// A font file with the tables in the order given; each table's data follows the directory.
std::string Font(std::string_view version, const std::vector<std::pair<std::string, std::string>>& tables) {
    ByteWriter file;
    file.Append(version).U16BE(static_cast<std::uint16_t>(tables.size())).Fill(6);
    std::size_t offset = 12 + 16 * tables.size();
    ByteWriter data;
    for (const auto& [tag, bytes] : tables) {
        file.Append(tag)
            .U32BE(0)
            .U32BE(static_cast<std::uint32_t>(offset))
            .U32BE(static_cast<std::uint32_t>(bytes.size()));
        offset += bytes.size();
        data.Append(bytes);
    }
    return file.Append(data.Str()).Str();
}

// The tag contains NUL bytes, so the length is given explicitly instead of stopping at the first
// NUL.
const std::string kTrueType("\x00\x01\x00\x00", 4);

TEST(OtfMeta, MacintoshNamesPrecedeWindowsNames) {
    // Name IDs 1, 2 and 4 appear for both platforms and the platform-1 records come first, so
    // their values win. IDs 15 and 25 give no key. ID 9 appears only in a Windows record and
    // supplies Designer.
    const std::string names = NameTable({
        {1, 0, 1, "Mac Family"},
        {1, 0, 2, "Regular"},
        {1, 0, 4, "Mac Family Regular"},
        {1, 0, 15, "reserved"},
        {3, 1, 1, "Win Family"},
        {3, 1, 2, "Normal"},
        {3, 1, 4, "Win Family Normal"},
        {3, 1, 9, "Zoë Designer"},
        {3, 1, 25, "variations prefix"},
    });
    const auto reader = LoadFromBytes<TOtfMeta>(
        Font(kTrueType, {{"OS/2", std::string(96, 'o')}, {"cmap", std::string(40, 'c')}, {"name", names}}));
    EXPECT_EQ(reader->GetValue("FontFamily"), "Mac Family");
    EXPECT_EQ(reader->GetValue("FontSubfamily"), "Regular");
    EXPECT_EQ(reader->GetValue("FontName"), "Mac Family Regular");
    EXPECT_EQ(reader->GetValue("Designer"), "Zoë Designer");
    // Four keys: the three names and the designer.
    EXPECT_EQ(reader->Values.Count(), 4u);
}

TEST(OtfMeta, UnicodeNamesOfEverySignature) {
    // The platform-0 record is UTF-16 as well. ID 20 comes before ID 6 and both give
    // PostScriptFontName, so the earlier "PS-CID" is kept.
    const std::string names = NameTable({{0, 3, 0, "© Someone"},
                                         {3, 1, 1, "Family"},
                                         {3, 1, 5, "Version 1.002"},
                                         {3, 1, 20, "PS-CID"},
                                         {3, 1, 6, "PS-Name"},
                                         {3, 1, 22, "Wide"}});
    // All three version tags are accepted. A table placed after 'name' does not change the result.
    for (const std::string_view version :
         {std::string_view(kTrueType), std::string_view("OTTO"), std::string_view("true")}) {
        const auto reader = LoadFromBytes<TOtfMeta>(Font(version, {{"name", names}, {"post", "after"}}));
        EXPECT_EQ(reader->GetValue("Copyright"), "© Someone") << version;
        EXPECT_EQ(reader->GetValue("FontFamily"), "Family");
        EXPECT_EQ(reader->GetValue("NameTableVersion"), "Version 1.002");
        EXPECT_EQ(reader->GetValue("PostScriptFontName"), "PS-CID");
        EXPECT_EQ(reader->GetValue("WWSSubfamilyName"), "Wide");
    }
    // IDs without a field name give an empty string, which is why they produce no key.
    EXPECT_EQ(NameIdFieldName(15), "");
    EXPECT_EQ(NameIdFieldName(23), "");
    EXPECT_EQ(NameIdFieldName(18), "CompatibleFontName");
}

TEST(OtfMeta, WhatGivesNoNames) {
    const std::string names = NameTable({{3, 1, 1, "Family"}});
    // A web-font signature, a font with no name table, a table with no records, and inputs too
    // short for a header all give no keys and no exception.
    const std::string cases[] = {
        "wOFF" + Font(kTrueType, {{"name", names}}).substr(4), // a web font
        Font(kTrueType, {{"head", std::string(54, 'h')}}),     // no name table
        Font("OTTO", {{"name", NameTable({})}}),               // no records
        "OT",
        "",
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(LoadFromBytes<TOtfMeta>(cases[i])->Values.Count(), 0u) << i;
}

TEST(OtfMeta, DamagedNameTables) {
    // A string beyond the table is read short; records beyond it stop the reading with the stream's error.
    std::string names = NameTable({{3, 1, 1, "Family"}, {3, 1, 4, "Full Name"}});
    // Cutting four bytes removes the last two UTF-16 characters of "Full Name". The string is read
    // only as far as the table goes, giving "Full Na", while the earlier record is intact.
    names.resize(names.size() - 4);
    const auto cut = LoadFromBytes<TOtfMeta>(Font("OTTO", {{"name", names}}));
    EXPECT_EQ(cut->GetValue("FontFamily"), "Family");
    EXPECT_EQ(cut->GetValue("FontName"), "Full Na");

    TOtfMeta tooMany;
    // The header claims 0xFFFF records but only one is present. Reading past the data throws, and
    // not even "Family" is kept, so no record is stored once the list fails.
    TMemoryReaderStream many(Font("OTTO", {{"name", NameTable({{3, 1, 1, "Family"}}, 0xFFFF)}}));
    EXPECT_THROW(tooMany.LoadFromStream(many), TMetaReadError);
    EXPECT_EQ(tooMany.Values.Count(), 0u);

    // An empty name table has not even its header.
    TOtfMeta empty;
    // A name table of zero length cannot supply the three header fields.
    TMemoryReaderStream emptyStream(Font("OTTO", {{"name", ""}}));
    EXPECT_THROW(empty.LoadFromStream(emptyStream), TMetaReadError);

    // A name table said to lie beyond the end of the file.
    std::string beyond = Font("OTTO", {{"name", NameTable({{3, 1, 1, "Family"}})}});
    // The first directory entry starts at byte 12. Byte 20 is the high byte of its big-endian
    // offset, so the table is placed far past the end of the data.
    beyond[12 + 8] = '\x7F';
    TOtfMeta far;
    TMemoryReaderStream farStream(beyond);
    EXPECT_THROW(far.LoadFromStream(farStream), TMetaReadError);
}

// Skipped unless both the font file and exiftool are present. Every key listed must be in
// exiftool's JSON output and match the reader's value.
TEST(OtfMeta, DejaVuSansAgreesWithExifTool) {
    const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    if (!test::HasTool("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    const test::ToolResult run = test::RunTool("exiftool", {"-j", path});
    ASSERT_EQ(run.ExitCode, 0);
    const nlohmann::json tags = nlohmann::json::parse(run.Output).at(0);

    const auto reader = TMetaFileFactory::CreateReader(".ttf");
    reader->LoadFromFile(path);
    EXPECT_EQ(reader->ClassName(), "TOtfMeta");
    int compared = 0;
    for (const char* key : {"Copyright", "FontFamily", "FontSubfamily", "FontSubfamilyID", "FontName",
                            "NameTableVersion", "PostScriptFontName", "Manufacturer", "VendorURL", "License",
                            "LicenseInfoURL", "PreferredFamily", "PreferredSubfamily"}) {
        ASSERT_TRUE(tags.contains(key)) << key;
        // Stored values have line breaks as blanks and no trailing blanks.
        std::string expected = CleanMetaText(tags[key].get<std::string>());
        while (!expected.empty() && expected.back() == ' ')
            expected.pop_back();
        EXPECT_EQ(reader->GetValue(key), expected) << key;
        ++compared;
    }
    // The reader gives exactly the compared keys and no others.
    EXPECT_EQ(reader->Values.Count(), static_cast<std::size_t>(compared));
}

} // namespace
} // namespace qorv::font
