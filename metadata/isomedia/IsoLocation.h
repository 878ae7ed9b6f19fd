// Location texts of movies and photos in the ISO 6709 notation (+37.3349-122.0090+010.5/) turned into the
// degree, minute and second texts of the GPS keys.
#pragma once

#include <string>
#include <string_view>

namespace qorv::isomedia {

struct TIsoLocation {
    std::string Latitude;  // 37 deg 20' 5.64" N
    std::string Longitude; // 122 deg 0' 32.40" W
    std::string Altitude;  // as written, leading zeros cut, "-" in front below sea level; empty when absent
};

// False when the text does not start with a signed latitude and a signed longitude. A coordinate whose digit
// count before the point fits no notation gives an empty text.
bool ParseIso6709(std::string_view text, TIsoLocation& location);

// One coordinate: degrees (up to 3 digits before the point), degrees and minutes (DDMM.mm, DDDMM.mm) or degrees,
// minutes and seconds (DDMMSS.ss, DDDMMSS.ss) as "d deg m' s.ss\" H".
std::string FormatIso6709Angle(bool isLatitude, std::string_view number, char sign);

} // namespace qorv::isomedia
