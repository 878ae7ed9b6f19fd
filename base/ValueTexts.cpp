/*
 * Turns numbers into display texts: decimals, general notation, file sizes in powers of 1024,
 * durations split from milliseconds, and packed version numbers. Each number text that may hold a
 * fraction goes through WithLocaleSeparator, which is why results follow the locale at the moment
 * of the call. FileSizeText chooses a unit by thresholds and passes it to FormatScaledSize, which
 * divides through ScaleFileSize.
 */
#include "base/ValueTexts.h"

#include "base/Numbers.h"
#include "platform/DateTime.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>

namespace qorv {

namespace {

// The separator is looked up at each call: the desktop program may switch the locale while running.
std::string WithLocaleSeparator(std::string text) {
    // Fixed and general output hold at most one dot, so replacing the first is enough; a null or
    // empty separator leaves the dot.
    const char* separator = std::localeconv()->decimal_point;
    if (const auto dot = text.find('.'); dot != std::string::npos && separator && *separator)
        text.replace(dot, 1, separator);
    return text;
}

} // namespace

std::string FormatDecimals(double value, int maxDecimals) {
    if (!std::isfinite(value)) return {};
    // 400 bytes fit the widest fixed text: about 309 digits of the largest double, a sign and 15
    // decimals.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, std::clamp(maxDecimals, 0, 15));
    if (result.ec != std::errc()) return {};
    std::string text(buffer, result.ptr);
    // Zeros are trimmed only after a dot, so "100" keeps its zeros.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // For example, -0.001 with 2 decimals gives "-0.00", trimmed to "-0".
    if (text == "-0") text = "0";
    return WithLocaleSeparator(std::move(text));
}

std::string FormatGeneral(double value) {
    if (!std::isfinite(value)) return {};
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    if (result.ec != std::errc()) return {};
    return WithLocaleSeparator(std::string(buffer, result.ptr));
}

double ScaleFileSize(std::int64_t size, int unit) {
    double divisor = 1;
    // Units 1 to 4 divide by 1024 to the power of the unit; any other unit divides by 1.
    switch (unit) {
    case 1:
        divisor = 1024.0;
        break;
    case 2:
        divisor = 1048576.0;
        break;
    case 3:
        divisor = 1073741824.0;
        break;
    case 4:
        divisor = 1099511627776.0;
        break;
    default:
        break;
    }
    return static_cast<double>(size) / divisor;
}

std::string FormatScaledSize(std::int64_t size, int unit) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, ScaleFileSize(size, unit), std::chars_format::fixed, 1);
    return WithLocaleSeparator(std::string(buffer, result.ptr));
}

std::string FileSizeText(std::int64_t size) {
    // Bytes stay whole numbers; 1536 goes to unit 1 and shows "1.5 kb", while 1048575 rounds up to
    // "1024.0 kb".
    if (size < 1024) return std::to_string(size) + " b";
    if (size < 1048576) return FormatScaledSize(size, 1) + " kb";
    if (size < 1073741824) return FormatScaledSize(size, 2) + " mb";
    if (size < 1099511627776) return FormatScaledSize(size, 3) + " gb";
    return FormatScaledSize(size, 4) + " tb";
}

SplitDuration SplitMilliseconds(std::int32_t milliseconds) {
    SplitDuration d;
    // 3725000 gives 3725 seconds, 1 hour, (3725 - 3600) / 60 = 2 minutes and 3725 - 120 - 3600 = 5
    // seconds.
    const std::int32_t totalSeconds = milliseconds / 1000;
    d.Hours = milliseconds / 3600000;
    d.Minutes = (totalSeconds - d.Hours * 3600) / 60;
    d.Seconds = totalSeconds - d.Minutes * 60 - d.Hours * 3600;
    return d;
}

std::string DurationText(int hours, int minutes, int seconds) {
    std::string text;
    if (hours == 1)
        text += "1hr, ";
    else if (hours >= 2)
        text += std::to_string(hours) + "hrs, ";
    // Once a larger unit shows, smaller ones show too, even at 0, in the short form: 0, 2, 5 gives
    // "2mins, 5sec".
    if (minutes == 1 || hours > 0)
        text += std::to_string(minutes) + "min, ";
    else if (minutes >= 2)
        text += std::to_string(minutes) + "mins, ";
    if (seconds == 1 || minutes > 0 || hours > 0)
        text += std::to_string(seconds) + "sec";
    else if (seconds >= 2)
        text += std::to_string(seconds) + "secs";
    return text;
}

std::string VersionToText(int version) {
    std::string digits = std::to_string(version);
    // Blanks pad to eight digits so the fields sit at fixed places: 4190100 becomes " 4190100",
    // bytes 1-2 the major, 3-4 the minor kept with its leading zero, 5-6 the patch and 7-8 the
    // unread build.
    if (digits.size() < 8) digits.insert(0, 8 - digits.size(), ' ');
    const std::string_view t = digits;
    const auto major = ParseNumberPart(SliceAt(t, 1, 2));
    if (!major) throw EConvertError("Invalid version number: " + std::to_string(version));
    std::string text = std::to_string(*major) + "." + std::string(SliceAt(t, 3, 2));
    // A patch of "00" is left out; "01" is appended as 1, giving the header's "4.19.1".
    if (SliceAt(t, 5, 2) != "00") {
        const auto patch = ParseNumberPart(SliceAt(t, 5, 2));
        if (!patch) throw EConvertError("Invalid version number: " + std::to_string(version));
        text += "." + std::to_string(*patch);
    }
    return text;
}

} // namespace qorv
