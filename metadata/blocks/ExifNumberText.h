// How EXIF rationals are written as values, shared by the EXIF parser and the XMP parser: XMP holds the same
// properties as fractions ("10/1", "28/10") and answers before EXIF, so it must write them alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qorv::blocks {

// The text of a rational tag of EXIF's main or GPS table (named as that table names it) with this quotient:
// ExposureTime "1/N" up to a quarter second and in seconds with at most two decimals above it; ShutterSpeedValue
// the exposure time its APEX value stands for, written the same way; ApertureValue the f-number from its APEX
// value; every other tag with at most two decimals ("0.##"). Empty when the quotient gives no text (not a number,
// a shutter speed beyond any shutter).
std::string ExifRationalText(std::string_view tagName, double quotient);

// Whether EXIF's main or GPS table stores the tag of that name (any letter case) as a single rational; the GPS
// ones are written with at most two decimals, as the EXIF parser writes them.
bool IsExifRationalTag(std::string_view tagName);

// The quotient of a fraction written as XMP writes EXIF rationals: an integer, "/" and a non-zero integer
// ("10/1", "-1/3"); nullopt for any other text.
std::optional<double> ParseXmpRational(std::string_view text);

} // namespace qorv::blocks
