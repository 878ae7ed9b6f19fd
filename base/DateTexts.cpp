#include "base/DateTexts.h"

#include "base/Numbers.h"
#include "platform/Unicode.h"

#include <cstdio>
#include <optional>

namespace qorv {

std::string FormatIsoDateTime(TDateTime value) {
    return FormatDateTimeIso(value, ':');
}

std::string FormatDisplayDateTime(TDateTime value) {
    return FormatDateTimeIso(value, ':');
}

namespace {

// Year, month, day, hour, minute and second at the fixed positions of "yyyy-mm-dd hh:nn:ss".
std::optional<DateTimeParts> ReadFixedDateTimeParts(std::string_view text) {
    const auto year = ParseNumberPart(SliceAt(text, 1, 4));
    const auto month = ParseNumberPart(SliceAt(text, 6, 2));
    const auto day = ParseNumberPart(SliceAt(text, 9, 2));
    const auto hour = ParseNumberPart(SliceAt(text, 12, 2));
    const auto minute = ParseNumberPart(SliceAt(text, 15, 2));
    const auto second = ParseNumberPart(SliceAt(text, 18, 2));
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    return DateTimeParts{*year, *month, *day, *hour, *minute, *second, 0};
}

// Takes exactly `count` digits off the front of text.
std::optional<int> TakeXmpDateDigits(std::string_view& text, std::size_t count) {
    if (text.size() < count) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    text.remove_prefix(count);
    return value;
}

bool TakeXmpDateByte(std::string_view& text, char byte) {
    if (text.empty() || text.front() != byte) return false;
    text.remove_prefix(1);
    return true;
}

// The whole text in one of the ISO 8601 forms XMP dates take: YYYY, YYYY-MM, YYYY-MM-DD, or a date with "T",
// hh:mm, optionally :ss and a fraction, and a zone (Z, +hh:mm, -hh:mm; none is taken as well). Parts left out
// are the start of their period. The zone is checked but not applied: the clock time is kept as written, as
// EXIF's local times are, so the XMP date of a photo says what its EXIF date says.
std::optional<DateTimeParts> ReadXmpDateParts(std::string_view text) {
    DateTimeParts parts{0, 1, 1, 0, 0, 0, 0};
    const auto year = TakeXmpDateDigits(text, 4);
    if (!year) return std::nullopt;
    parts.Year = *year;
    if (text.empty()) return parts;
    const auto month = TakeXmpDateByte(text, '-') ? TakeXmpDateDigits(text, 2) : std::nullopt;
    if (!month) return std::nullopt;
    parts.Month = *month;
    if (text.empty()) return parts;
    const auto day = TakeXmpDateByte(text, '-') ? TakeXmpDateDigits(text, 2) : std::nullopt;
    if (!day) return std::nullopt;
    parts.Day = *day;
    if (text.empty()) return parts;
    const auto hour = TakeXmpDateByte(text, 'T') ? TakeXmpDateDigits(text, 2) : std::nullopt;
    const auto minute = hour && TakeXmpDateByte(text, ':') ? TakeXmpDateDigits(text, 2) : std::nullopt;
    if (!minute) return std::nullopt;
    parts.Hour = *hour;
    parts.Minute = *minute;
    if (TakeXmpDateByte(text, ':')) {
        const auto second = TakeXmpDateDigits(text, 2);
        if (!second) return std::nullopt;
        parts.Second = *second;
        if (TakeXmpDateByte(text, '.')) {
            if (!TakeXmpDateDigits(text, 1)) return std::nullopt;
            while (TakeXmpDateDigits(text, 1)) {
            }
        }
    }
    if (text.empty() || text == "Z") return parts;
    if (!TakeXmpDateByte(text, '+') && !TakeXmpDateByte(text, '-')) return std::nullopt;
    const auto zoneHours = TakeXmpDateDigits(text, 2);
    const auto zoneMinutes = zoneHours && TakeXmpDateByte(text, ':') ? TakeXmpDateDigits(text, 2) : std::nullopt;
    if (!zoneMinutes || !text.empty() || *zoneHours > 23 || *zoneMinutes > 59) return std::nullopt;
    return parts;
}

bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

} // namespace

TDateTime ParseIsoDateTime(std::string_view text) {
    if (text.size() != 19) return 0;
    const auto parts = ReadFixedDateTimeParts(text);
    if (!parts) throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
    return EncodeDateTime(*parts);
}

TDateTime ParseMetaDateTime(std::string_view text) {
    const bool universal = SameTextAscii(text.substr(0, 3), "utc");
    if (universal) text.remove_prefix(3);
    while (!text.empty() && IsBlankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankOrControl(text.back()))
        text.remove_suffix(1);
    auto parts = ReadXmpDateParts(text);
    // Other texts of at least a whole date and time are read at fixed positions: the EXIF form, and forms with
    // other separators or more after the seconds.
    if (!parts && text.size() >= 19) parts = ReadFixedDateTimeParts(text);
    if (!parts) return 0;
    const auto value = TryEncodeDateTime(*parts);
    if (!value) return 0;
    return universal ? UniversalToLocal(*value) : *value;
}

std::string DateToYYYYMMDD(TDateTime value) {
    const DateTimeParts p = DecodeDateTime(value);
    char text[48];
    std::snprintf(text, sizeof text, "%.4d%.2d%.2d", p.Year, p.Month, p.Day);
    return text;
}

TDateTime YYYYMMDDToDate(std::string_view text) {
    const auto year = ParseNumberPart(SliceAt(text, 1, 4));
    const auto month = ParseNumberPart(SliceAt(text, 5, 2));
    const auto day = ParseNumberPart(SliceAt(text, 7, 2));
    if (!year || !month || !day) throw EConvertError("'" + std::string(text) + "' is not a valid yyyymmdd date");
    return EncodeDate(*year, *month, *day);
}

TDateTime YYYYMMDDToDateDef(std::string_view text, TDateTime fallback) {
    try {
        return YYYYMMDDToDate(text);
    } catch (const EConvertError&) {
        return fallback;
    }
}

// ---- Editing texts

} // namespace qorv
