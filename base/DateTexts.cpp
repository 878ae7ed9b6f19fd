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
    if (text.size() < 19) return 0;
    const bool universal = SameTextAscii(text.substr(0, 3), "utc");
    if (universal) text.remove_prefix(3);
    while (!text.empty() && IsBlankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankOrControl(text.back()))
        text.remove_suffix(1);
    if (text.size() < 19) return 0;
    const auto parts = ReadFixedDateTimeParts(text);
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
