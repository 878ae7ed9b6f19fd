#include "metadata/font/OtfMeta.h"

#include "metadata/toolkit/StreamText.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

// Big-endian throughout.
//   Offset table: sfnt version (4: 00 01 00 00 or "true" for TrueType outlines, "OTTO" for CFF), table count (2),
//     search range, entry selector, range shift (2 each).
//   Table record (16 each): tag (4), checksum (4), offset from the file's start (4), length (4).
//   Name table: format (2), record count (2), string storage offset from the table's start (2), then records of
//     12 bytes: platform id, encoding id, language id, name id, string length, string offset from the storage (2
//     each).
// Strings of platform 0 (Unicode) and of platform 3 encoding 1 (Windows, Unicode BMP) are UTF-16 big-endian;
// others (Macintosh) are 8-bit text.

namespace qorv::font {

namespace {

constexpr std::string_view kTrueTypeVersion("\x00\x01\x00\x00", 4);
constexpr std::string_view kAppleTrueTypeVersion = "true";
constexpr std::string_view kCffVersion = "OTTO";
constexpr std::string_view kNameTag = "name";
constexpr std::int64_t kTableRecordRest = 4; // checksum, skipped
constexpr std::int64_t kSearchFields = 6;
constexpr std::int64_t kNameFormatSize = 2;
// The farthest a name record can reach: the records (16-bit count) and a string at a 16-bit storage offset plus a
// 16-bit string offset and length. Table bytes beyond it are never addressed, so they are not copied.
constexpr std::int64_t kNameTableReach = 6 + 0xFFFF * 12 + 3 * 0xFFFF;

constexpr std::uint16_t kPlatformUnicode = 0;
constexpr std::uint16_t kPlatformWindows = 3;
constexpr std::uint16_t kEncodingUnicodeBmp = 1;

constexpr std::array<std::string_view, 23> kNameIdFields = {
    "Copyright",          "FontFamily",
    "FontSubfamily",      "FontSubfamilyID",
    "FontName",           "NameTableVersion",
    "PostScriptFontName", "Trademark",
    "Manufacturer",       "Designer",
    "Description",        "VendorURL",
    "DesignerURL",        "License",
    "LicenseInfoURL",     "",
    "PreferredFamily",    "PreferredSubfamily",
    "CompatibleFontName", "SampleText",
    "PostScriptFontName", "WWSFamilyName",
    "WWSSubfamilyName",
};

struct TNameRecord {
    std::uint16_t Platform = 0;
    std::uint16_t Encoding = 0;
    std::uint16_t NameId = 0;
    std::uint16_t Length = 0;
    std::uint16_t Offset = 0;
};

TNameRecord ReadNameRecord(TReaderStream& stream) {
    TNameRecord record;
    record.Platform = stream.ReadU16BE();
    record.Encoding = stream.ReadU16BE();
    stream.ReadU16BE(); // language: the table's order decides which language wins
    record.NameId = stream.ReadU16BE();
    record.Length = stream.ReadU16BE();
    record.Offset = stream.ReadU16BE();
    return record;
}

bool IsUtf16(const TNameRecord& record) {
    return record.Platform == kPlatformUnicode ||
           (record.Platform == kPlatformWindows && record.Encoding == kEncodingUnicodeBmp);
}

} // namespace

std::string_view NameIdFieldName(std::uint16_t nameId) {
    return nameId < kNameIdFields.size() ? kNameIdFields[nameId] : std::string_view();
}

void TOtfMeta::LoadFromStream(TReaderStream& stream) {
    std::uint16_t tableCount = 0;
    if (!ReadOffsetTable(stream, tableCount)) return;
    // Each record moves the position forward by 16 bytes, and the count is 16-bit.
    for (std::uint16_t i = 0; i < tableCount; ++i)
        if (!ReadTableRecord(stream)) break;
}

bool TOtfMeta::ReadOffsetTable(TReaderStream& stream, std::uint16_t& tableCount) {
    const std::string version = stream.ReadAtMost(4);
    if (version != kTrueTypeVersion && version != kAppleTrueTypeVersion && version != kCffVersion) return false;
    tableCount = stream.ReadU16BE();
    SkipBytes(stream, kSearchFields);
    return true;
}

bool TOtfMeta::ReadTableRecord(TReaderStream& stream) {
    const std::string tag = stream.ReadBytes(4);
    SkipBytes(stream, kTableRecordRest);
    const std::uint32_t offset = stream.ReadU32BE();
    const std::uint32_t length = stream.ReadU32BE();
    if (tag != kNameTag) return true;
    const std::int64_t next = stream.Position();
    stream.Seek(offset);
    ReadNameTable(stream, length);
    stream.Seek(next);
    return false;
}

void TOtfMeta::ReadNameTable(TReaderStream& stream, std::uint32_t length) {
    const auto table = stream.CopyToMemory(std::min<std::int64_t>(length, kNameTableReach));
    SkipBytes(*table, kNameFormatSize);
    const std::uint16_t count = table->ReadU16BE();
    const std::uint16_t storage = table->ReadU16BE();
    if (count == 0) return;
    // 12 bytes each, so a count beyond the table fails on reading before the vector grows past it.
    std::vector<TNameRecord> records;
    for (std::uint16_t i = 0; i < count; ++i)
        records.push_back(ReadNameRecord(*table));
    for (const TNameRecord& record : records) {
        const std::string_view key = NameIdFieldName(record.NameId);
        if (key.empty()) continue;
        table->Seek(std::int64_t(storage) + record.Offset);
        AddValue(key, IsUtf16(record) ? ReadUtf16BeText(*table, record.Length) : ReadAnsiText(*table, record.Length));
    }
}

} // namespace qorv::font
