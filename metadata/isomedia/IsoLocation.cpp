/*
 * Turns ISO 6709 location texts into degree, minute and second texts with a hemisphere letter.
 * ParseIso6709 splits the text into signed runs of digits and points. FormatIso6709Angle then
 * picks a notation from where the point falls in a run and passes the parts to FormatDms, which
 * writes the text. The altitude stays as written, with its leading zeros cut.
 */
#include "metadata/isomedia/IsoLocation.h"

#include "base/ValueTexts.h"

#include <charconv>
#include <cmath>

namespace qorv::isomedia {

namespace {

bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

bool IsSign(char c) {
    return c == '+' || c == '-';
}

// The run of digits and points at pos; pos moves past it.
std::string_view TakeNumber(std::string_view text, std::size_t& pos) {
    const std::size_t start = pos;
    while (pos < text.size() && IsNumberChar(text[pos]))
        ++pos;
    return text.substr(start, pos - start);
}

// A coordinate part read with "." as the separator whatever the locale; anything unreadable is 0.
double ReadNumber(std::string_view text) {
    double value = 0;
    // Requiring the whole run to be consumed makes a run with two points, such as 1.2.3, read as
    // 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return 0;
    return value;
}

std::string FormatDms(double degrees, double minutes, double seconds, char hemisphere) {
    if (!std::isfinite(degrees) || !std::isfinite(minutes) || !std::isfinite(seconds) || degrees > 1e6 ||
        minutes > 1e6 || seconds < 0 || seconds > 1e6)
        return {};
    // Seconds always show two decimals, in the locale's separator (the one FormatDecimals uses).
    const long long cents = std::llround(seconds * 100);
    const std::string separator = FormatDecimals(0.5, 1).substr(1, 1);
    // Adding 100 and dropping the first digit pads to two digits: 505 cents gives 105, so "05".
    const std::string hundredths = std::to_string(100 + cents % 100).substr(1);
    const std::string secondsText = std::to_string(cents / 100) + separator + hundredths;
    return std::to_string(static_cast<long long>(std::floor(degrees))) + " deg " +
           std::to_string(static_cast<long long>(std::floor(minutes))) + "' " + secondsText + "\" " + hemisphere;
}

} // namespace

std::string FormatIso6709Angle(bool isLatitude, std::string_view number, char sign) {
    const char hemisphere = isLatitude ? (sign == '-' ? 'S' : 'N') : (sign == '-' ? 'W' : 'E');
    const std::size_t dot = number.find('.');
    // p is the digit count before the point plus one, or 0 when there is no point, in which case
    // the whole run reads as degrees.
    const std::size_t p = dot == std::string_view::npos ? 0 : dot + 1;
    const std::size_t degreeDigits = isLatitude ? 2 : 3;
    // Decimal degrees: 37.3349 gives 37 deg, 0.3349*60 = 20.094 minutes and 0.094*60 = 5.64
    // seconds.
    if (p <= 3) {
        const double d = ReadNumber(number);
        const double m = (d - std::floor(d)) * 60;
        return FormatDms(d, m, (m - std::floor(m)) * 60, hemisphere);
    }
    // DDMM.mm or DDDMM.mm: 3720.094 gives 37 degrees and 20.094 minutes, and the seconds come from
    // the minutes' fraction.
    if (p == degreeDigits + 3) {
        const double d = ReadNumber(number.substr(0, p - 3));
        const double m = ReadNumber(number.substr(p - 3));
        return FormatDms(d, m, (m - std::floor(m)) * 60, hemisphere);
    }
    // DDMMSS.ss: 372005.64 gives 37, 20 and 05.64 seconds.
    if (p == degreeDigits + 5) {
        const double d = ReadNumber(number.substr(0, p - 5));
        const double m = ReadNumber(number.substr(p - 5, 2));
        return FormatDms(d, m, ReadNumber(number.substr(p - 3)), hemisphere);
    }
    // Three-digit decimal degrees are allowed only for longitude, as in 122.0090.
    if (p == 4 && !isLatitude) {
        const double d = ReadNumber(number);
        const double m = (d - std::floor(d)) * 60;
        return FormatDms(d, m, (m - std::floor(m)) * 60, hemisphere);
    }
    return {};
}

bool ParseIso6709(std::string_view text, TIsoLocation& location) {
    std::size_t pos = 0;
    if (pos >= text.size() || !IsSign(text[pos])) return false;
    const char latitudeSign = text[pos++];
    const std::string_view latitude = TakeNumber(text, pos);
    if (latitude.empty() || pos >= text.size() || !IsSign(text[pos])) return false;
    const char longitudeSign = text[pos++];
    const std::string_view longitude = TakeNumber(text, pos);
    if (longitude.empty()) return false;
    std::string altitude;
    if (pos < text.size() && IsSign(text[pos])) {
        const char altitudeSign = text[pos++];
        const std::string_view digits = TakeNumber(text, pos);
        // +010.5 gives 10.5, and the minus is added back only below sea level.
        altitude = std::string(digits.substr(std::min(digits.find_first_not_of('0'), digits.size())));
        if (altitudeSign == '-') altitude.insert(0, "-");
    }
    // Returns true even when a coordinate fits no notation and its text is empty.
    location.Latitude = FormatIso6709Angle(true, latitude, latitudeSign);
    location.Longitude = FormatIso6709Angle(false, longitude, longitudeSign);
    location.Altitude = altitude;
    return true;
}

} // namespace qorv::isomedia
