#include "metadata/blocks/ExifNumberText.h"

#include "base/ValueTexts.h"
#include "platform/Unicode.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace qorv::blocks {

namespace {

// The RATIONAL and SRATIONAL tags of the main and GPS tables that hold one value.
constexpr std::string_view kRationalTags[] = {
    "XResolution",
    "YResolution",
    "Gamma",
    "CompressedBitsPerPixel",
    "Temperature",
    "Humidity",
    "Pressure",
    "WaterDepth",
    "Acceleration",
    "CameraElevationAngle",
    "ExposureTime",
    "FNumber",
    "ShutterSpeedValue",
    "ApertureValue",
    "BrightnessValue",
    "ExposureBiasValue",
    "MaxApertureValue",
    "SubjectDistance",
    "FocalLength",
    "FlashEnergy",
    "FocalPlaneXResolution",
    "FocalPlaneYResolution",
    "ExposureIndex",
    "DigitalZoomRatio",
    // and those of the GPS table
    "GPSAltitude",
    "GPSDOP",
    "GPSSpeed",
    "GPSTrack",
    "GPSImgDirection",
    "GPSDestBearing",
    "GPSDestDistance",
    "GPSHPositioningError",
};

// Short exposures are named as cameras show them, "1/250", up to a quarter second (a full stop, "1/4"). Longer
// ones keep their decimals: 0.3 s written "1/3" would claim a different exposure, and 0.8 s is no "1/1".
std::optional<std::string> ExposureFractionText(double seconds) {
    constexpr double kLongestFraction = 0.25;
    if (!(seconds > 0 && seconds <= kLongestFraction)) return std::nullopt;
    // 1/2^62 s is far below any shutter; a denominator beyond it would not fit the integer it is written as.
    constexpr double kMaxDenominator = 4.6e18;
    const double denominator = std::nearbyint(1 / seconds);
    if (!(denominator <= kMaxDenominator)) return std::nullopt;
    return "1/" + std::to_string(static_cast<std::int64_t>(denominator));
}

std::string ExposureTimeText(double seconds) {
    if (const std::optional<std::string> fraction = ExposureFractionText(seconds)) return *fraction;
    return FormatDecimals(seconds, 2);
}

// APEX shutter speed: the exposure time is 1/2^value seconds, named as ExposureTime names it. A value of 0 or
// below is a second or longer ("1", "30"), which no "1/N" can say.
std::string ShutterSpeedText(double apex) {
    // Beyond 2^62 either way the time is no shutter's, and its fraction would not fit the integer it is written as.
    constexpr double kMaxApex = 62;
    if (!std::isfinite(apex) || std::fabs(apex) > kMaxApex) return {};
    return ExposureTimeText(std::exp2(-apex));
}

// APEX aperture: the f-number is sqrt(2)^value.
std::string ApertureText(double apex) {
    return FormatDecimals(std::pow(std::sqrt(2.0), apex), 1);
}

bool ParseInteger(std::string_view text, std::int64_t& value) {
    if (text.starts_with('+')) text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

} // namespace

std::string ExifRationalText(std::string_view tagName, double quotient) {
    if (SameTextAscii(tagName, "ExposureTime")) return ExposureTimeText(quotient);
    if (SameTextAscii(tagName, "ShutterSpeedValue")) return ShutterSpeedText(quotient);
    if (SameTextAscii(tagName, "ApertureValue")) return ApertureText(quotient);
    return FormatDecimals(quotient, 2);
}

bool IsExifRationalTag(std::string_view tagName) {
    for (const std::string_view name : kRationalTags)
        if (SameTextAscii(name, tagName)) return true;
    return false;
}

std::optional<double> ParseXmpRational(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::int64_t numerator = 0;
    std::int64_t denominator = 0;
    if (!ParseInteger(text.substr(0, slash), numerator) || !ParseInteger(text.substr(slash + 1), denominator) ||
        denominator == 0)
        return std::nullopt;
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}

} // namespace qorv::blocks
