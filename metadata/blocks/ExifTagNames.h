// The names EXIF values are stored under (one table per directory kind) and the texts of enumerated EXIF tags.
// The names are the keys that tags, columns and exports look values up by, so their spelling is an interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qorv::blocks {

// Which table names the entries of a directory.
enum class TExifTable : std::uint8_t { Main = 0, Gps = 1, MakerNote = 2 };

// The name of the tag in that table; empty for a tag the table does not hold (such entries are not stored).
std::string_view ExifTagName(TExifTable table, std::uint16_t tag);
// Row counts of the tables, for the tests that hold them against the lists they were typed from.
std::size_t ExifTagNameCount(TExifTable table);

// Whether the tag of the main table stores a text for its number instead of the number.
bool IsEnumeratedExifTag(std::uint16_t tag);
// The text of an enumerated tag's number; empty for a number outside the tag's list (nothing is stored then).
std::string_view ExifValueText(std::uint16_t tag, std::uint32_t number);
// The enumerated tag of the main table with that name (any letter case), as XMP copies name them.
std::optional<std::uint16_t> EnumeratedExifTagNamed(std::string_view name);

} // namespace qorv::blocks
