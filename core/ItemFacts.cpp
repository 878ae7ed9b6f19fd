#include "core/ItemFacts.h"

#include "platform/Regex.h"
#include "platform/Unicode.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace qorv {

namespace {

// The text form of the metadata readers: degrees, " deg ", minutes, "' ", seconds, a double quote, a blank
// and the reference letter.
constexpr std::string_view kDegreesPattern = R"re((\d+) deg ([\d|\.]+)' ([\d|\.]+)" (\w))re";

std::string_view TrimLeadingBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

std::string_view TrimTrailingBlanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string_view SkipPlusSign(std::string_view text) {
    if (!text.empty() && text.front() == '+' && (text.size() < 2 || text[1] != '-')) text.remove_prefix(1);
    return text;
}

// A whole text as a finite decimal number with "." as separator.
std::optional<double> DecimalNumber(std::string_view text) {
    text = SkipPlusSign(TrimLeadingBlanks(text));
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double NumberOrZero(std::string_view text) {
    return DecimalNumber(text).value_or(0);
}

TGpsCoordinate ParseDegreesForm(std::string text) {
    for (char& c : text)
        if (c == ',') c = '.';
    TGpsCoordinate result;
    RegExpr expression(kDegreesPattern);
    expression.SetModifierI(true);
    if (!expression.Exec(text)) return result;
    result.Degrees = NumberOrZero(expression.Match(1));
    result.Minutes = NumberOrZero(expression.Match(2));
    result.Seconds = NumberOrZero(expression.Match(3));
    result.Ref = expression.Match(4);
    return result;
}

// One number of XMP's coordinate form: digits with at most one decimal point, blanks around it allowed. Signs,
// exponents, fractions such as "48/1" and empty parts are no numbers here: readers disagree on them (one takes
// "48/1,51/1,30/1N" for 48, 1 and 51), and a part read as 0 would place the file somewhere it never was.
std::optional<double> CoordinatePart(std::string_view text) {
    text = TrimTrailingBlanks(TrimLeadingBlanks(text));
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digit) return std::nullopt;
    return DecimalNumber(text);
}

// XMP's two forms, "48,51.402N" (degrees, decimal minutes) and "48,51,24.12N" (degrees, minutes, seconds): the
// parts before the last character are split at the commas, and the last character is the direction. Without a
// direction letter the text is no coordinate: taking its last digit for one would give a wrong position. A
// lower-case letter names the same direction, and blanks around the parts are no part of the numbers. Every
// part is read whole ("48.0,51,30.5N" is 48 degrees); a part that is no number, or a fraction of a degree or of
// a minute before the last part, makes the text no coordinate: the form has none, and degrees, minutes and
// seconds that do not add up to the position would be shown.
TGpsCoordinate ParseCommaForm(std::string_view text) {
    text = TrimTrailingBlanks(text);
    if (text.empty()) return {};
    const char direction = AsciiUpper(text.back());
    if (direction != 'N' && direction != 'S' && direction != 'E' && direction != 'W') return {};
    const std::string_view numbers = text.substr(0, text.size() - 1);
    const std::size_t firstComma = numbers.find(',');
    if (firstComma == std::string_view::npos) return {};
    const std::size_t secondComma = numbers.find(',', firstComma + 1);
    if (secondComma != std::string_view::npos && numbers.find(',', secondComma + 1) != std::string_view::npos)
        return {};
    const auto part = [&](std::size_t from, std::size_t to) {
        return CoordinatePart(numbers.substr(from, to == std::string_view::npos ? to : to - from));
    };
    const std::optional<double> degrees = part(0, firstComma);
    const std::optional<double> minutes = part(firstComma + 1, secondComma);
    const std::optional<double> seconds =
        secondComma == std::string_view::npos ? 0.0 : part(secondComma + 1, std::string_view::npos);
    if (!degrees || !minutes || !seconds || *degrees != std::trunc(*degrees)) return {};
    if (secondComma != std::string_view::npos && *minutes != std::trunc(*minutes)) return {};
    TGpsCoordinate result;
    result.Degrees = *degrees;
    result.Ref = std::string(1, direction);
    if (secondComma != std::string_view::npos) {
        result.Minutes = *minutes;
        result.Seconds = *seconds;
        return result;
    }
    result.Minutes = std::trunc(*minutes);
    result.Seconds = (*minutes - result.Minutes) * 60;
    return result;
}

// The altitude number: the text before the first blank ("35.5 m").
std::optional<double> AltitudeNumber(std::string_view text) {
    return DecimalNumber(text.substr(0, text.find(' ')));
}

} // namespace

TGpsCoordinate ParseGpsCoordinate(std::string_view text) {
    if (AsciiLowerCase(text).find("deg") != std::string::npos) return ParseDegreesForm(std::string(text));
    if (text.find(',') != std::string_view::npos) return ParseCommaForm(text);
    return {};
}

double GpsToDecimal(double degrees, double minutes, double seconds, std::string_view ref) {
    const double value = degrees + minutes / 60 + seconds / 3600;
    return ref == "S" || ref == "W" ? -value : value;
}

double ParseAltitude(std::string_view text) {
    return AltitudeNumber(text).value_or(0);
}

std::optional<double> SignedAltitude(std::string_view altitude, std::string_view ref) {
    const std::optional<double> number = AltitudeNumber(altitude);
    if (!number) return std::nullopt;
    const double metres = *number;
    const std::string refText = AsciiLowerCase(TrimLeadingBlanks(ref));
    const bool below = refText == "1" || refText.starts_with("below") ||
                       AsciiLowerCase(altitude).find("below sea level") != std::string::npos;
    return below ? -std::fabs(metres) : metres;
}

std::string AudioChannelsText(int count) {
    static constexpr std::array<std::string_view, 8> kNames = {"Mono", "Stereo",       "2.1",          "Quad",
                                                               "4.1",  "5.1 Surround", "6.1 Surround", "7.1 Surround"};
    if (count < 1) return {};
    if (count <= 8) return std::string(kNames[count - 1]);
    return std::to_string(count) + " Channels";
}

} // namespace qorv
