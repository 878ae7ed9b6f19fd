// Shared facts about items: a folder's entry counts and the readings of GPS, altitude and
// audio-channel values that items and tags share. (The groups of status codes live with the status texts.)
#pragma once

#include "metadata/MetaNeed.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qorv {

// ---- Folder counts

// The entries of one folder, as the run context caches them per folder.
struct TItemCount {
    int SubfolderCount = 0;
    int FileCount = 0;
};

// Folder path (compared exactly) -> its counts, filled as folders are listed and items load their facts. The run
// context is the one such cache; a folder listing fills the cache it is given without needing the run.
struct TFolderCountCache {
    std::unordered_map<std::string, TItemCount> FolderCounts;
};

// What loading an item reads and fills besides the item itself. The run context is one; loading needs nothing
// else of a run, so the item does not depend on the run context (which reads the items).
struct TItemLoadContext : TFolderCountCache {
    // What the items loaded for this context read of their metadata. Only a caller that knows every value
    // its run will ask for narrows it; an item that read less reads the rest when asked for more.
    TMetaNeed MetaNeed = TMetaNeed::Everything;
    // For Fields: the names, with the sources of the values derived from them (MetaFieldsWithSources).
    TMetaFields MetaFields;
};

// The field set that a run asking for these names reads: the names, and every name that a value derived from
// one of them (the audio values an item stores back into its reader, such as Artist) is taken from.
TMetaFields MetaFieldsWithSources(std::vector<std::string> names);

// ---- GPS and audio values

struct TGpsCoordinate {
    double Degrees = 0;
    double Minutes = 0;
    double Seconds = 0;
    std::string Ref; // the reference letter as stored ("N", "S", "E", "W")
};

// Reads "48 deg 51' 24.12\" N" (a decimal comma taken as a point), or XMP's "48,51.402N" (degrees, then decimal
// minutes, then the reference) and "48,51,24.12N" (degrees, minutes, seconds, reference); all zero with an empty
// reference for anything else.
TGpsCoordinate ParseGpsCoordinate(std::string_view text);
// Signed decimal degrees: negative when ref is exactly "S" or "W".
double GpsToDecimal(double degrees, double minutes, double seconds, std::string_view ref);
// The number before the first blank ("35.5 m" gives 35.5), with "." as decimal separator; 0 when none.
double ParseAltitude(std::string_view text);
// The number of the altitude text as ParseAltitude reads it, negative when the reference says below sea level:
// EXIF's GPSAltitudeRef 1, the text "Below Sea Level" that ExifTool makes of it, or that text after the altitude
// itself. None when the text holds no number (no altitude, which is no altitude of 0).
std::optional<double> SignedAltitude(std::string_view altitude, std::string_view ref);
// "Mono", "Stereo", "2.1", "Quad", "4.1", "5.1 Surround", "6.1 Surround", "7.1 Surround", then "12 Channels";
// empty below 1.
std::string AudioChannelsText(int count);

} // namespace qorv
