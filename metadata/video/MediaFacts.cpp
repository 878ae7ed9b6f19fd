/*
 * Implements the number and date helpers that the container readers share. Integer division is
 * rounded half to even without overflow, and a float becomes a count only when it is finite and in
 * range. Epoch seconds are turned into a calendar text through a day-to-date conversion that also
 * handles negative counts.
 */
#include "metadata/video/MediaFacts.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace qorv::video {

// Example: 7/2 gives quotient 3 and rest 1 against other 1, a tie with an odd quotient, so 4; 5/2
// ties with quotient 2 and stays 2.
std::uint64_t DivideHalfEven(std::uint64_t numerator, std::uint64_t denominator) {
    const std::uint64_t quotient = numerator / denominator;
    const std::uint64_t rest = numerator % denominator;
    // Compared as rest against denominator - rest, so that doubling rest cannot overflow.
    const std::uint64_t other = denominator - rest;
    if (rest > other || (rest == other && quotient % 2 != 0)) return quotient + 1;
    return quotient;
}

std::optional<std::int32_t> RoundedCount(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = std::nearbyint(value); // the default rounding mode: halves to even
    // A small negative such as -0.4 rounds to -0.0, which is not below 0, so it yields 0.
    if (rounded < 0 || rounded > static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

namespace {

// Year is signed so that dates before year 0 are possible; Month runs 1 to 12 and Day 1 to 31.
struct TCivilDate {
    std::int64_t Year = 0;
    unsigned Month = 0;
    unsigned Day = 0;
};

// The Gregorian date of a day count since 1970-01-01, for any count (eras of 400 years, March-based years).
TCivilDate CivilFromDays(std::int64_t days) {
    // Moves the origin from 1970-01-01 to 0000-03-01, so that each leap day falls at the end of a
    // year.
    days += 719468;
    // Floor division, so that negative day counts land in the era before rather than being
    // truncated toward zero.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<std::uint64_t>(days - era * 146097);
    const std::uint64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::uint64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // monthIndex 0 is March and 11 is February; the day then follows from 153-day groups of five
    // months.
    const std::uint64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<unsigned>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const auto month = static_cast<unsigned>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February belong to the following civil year. Example: days 0 gives dayOfEra
    // 135080, yearOfEra 369, dayOfYear 306 and monthIndex 10, so the result is 1970-01-01.
    const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

} // namespace

std::string FormatEpochSeconds(std::int64_t seconds) {
    constexpr std::int64_t kSecondsPerDay = 86400;
    std::int64_t days = seconds / kSecondsPerDay;
    std::int64_t secondOfDay = seconds % kSecondsPerDay;
    // Floors the division: -1 second gives days -1 and secondOfDay 86399, which formats as
    // 1969-12-31 23:59:59.
    if (secondOfDay < 0) {
        secondOfDay += kSecondsPerDay;
        --days;
    }
    const TCivilDate date = CivilFromDays(days);
    char text[64];
    // A precision on an integer sets its minimum digit count: year 5 prints as "0005" and month 3
    // as "03".
    std::snprintf(text, sizeof text, "%.4lld-%.2u-%.2u %.2lld:%.2lld:%.2lld", static_cast<long long>(date.Year),
                  date.Month, date.Day, static_cast<long long>(secondOfDay / 3600),
                  static_cast<long long>(secondOfDay / 60 % 60), static_cast<long long>(secondOfDay % 60));
    return text;
}

void AddUnsigned(TMetaData& reader, std::string_view name, std::uint64_t value) {
    if (value != 0) reader.AddValue(name, std::to_string(value));
}

} // namespace qorv::video
