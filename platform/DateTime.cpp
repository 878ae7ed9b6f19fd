/*
 * Converts between the model value (days since 1899-12-30, with the fraction as time of day),
 * calendar parts, Unix time and local time. Split and Combine turn a value into whole days plus
 * milliseconds of day and back. The civil-day helpers map those day numbers to year, month and
 * day, and the public encoders, decoders and zone conversions are built on them. Local offsets
 * come from localtime_r's tm_gmtoff, asked only for seconds within years 1 to 9999.
 * TUnixToLocalConverter keeps the last four seconds it converted, with their offsets, in a ring.
 */
#include "platform/DateTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace qorv {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
constexpr std::int64_t kSecondsPerDay = 86400;
// Days from 1899-12-30 (the model's day 0) to 1970-01-01 (Unix day 0).
constexpr std::int64_t kUnixEpochDays = 25569;

// Proleptic Gregorian day numbers relative to 1970-01-01 (H. Hinnant's civil-date algorithms).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts the year from March, so January and February belong to the year before and the leap
    // day ends the year. For 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, and
    // 4*146097+135080-719468 = 0.
    y -= m <= 2;
    // Floor division, so a negative year falls into the earlier 400-year era and yoe stays in
    // 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the year of the era from the day of the era, allowing for the leap days every 4, 100
    // and 400 years.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Months 1 and 2 come from the March-based year before, so one is added back.
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // C++ division truncates toward zero, and this floors instead: FloorDiv(-1, 1000) is 0 - 1 =
    // -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The model's signed-day convention: the whole part counts days (negative before day 0) and the fraction is
// always a positive time of day, so -1.25 is 1899-12-29 06:00.
TDateTime Combine(std::int64_t days, std::int64_t msOfDay) {
    const double fraction = static_cast<double>(msOfDay) / kMsPerDay;
    // With negative days the time is subtracted, so days -1 with 21600000 ms gives -1.25.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

void Split(TDateTime value, std::int64_t& days, std::int64_t& msOfDay) {
    const double whole = std::trunc(value);
    days = static_cast<std::int64_t>(whole);
    // The fraction is always taken as a positive time of day. Rounding to milliseconds can reach a
    // whole day: 0.9999999999 gives 86400000 ms, which the next step carries into the day count.
    msOfDay = std::llround(std::fabs(value - whole) * kMsPerDay);
    if (msOfDay >= kMsPerDay) {
        msOfDay -= kMsPerDay;
        // The carry moves away from zero, in line with Combine: -1.9999999999 becomes days -2 with
        // 0 ms.
        days += value < 0 ? -1 : 1;
    }
}

// Seconds since the Unix epoch of the model value read as universal time, and back.
std::int64_t ModelToEpochMs(TDateTime value) {
    std::int64_t days, ms;
    Split(value, days, ms);
    // The model counts days from 1899-12-30; subtracting 25569 counts them from 1970-01-01.
    return (days - kUnixEpochDays) * kMsPerDay + ms;
}

TDateTime EpochMsToModel(std::int64_t ms) {
    // Flooring keeps the milliseconds of day in 0..86399999 even for instants before 1970.
    const std::int64_t days = FloorDiv(ms, kMsPerDay);
    return Combine(days + kUnixEpochDays, ms - days * kMsPerDay);
}

bool OffsetAt(std::int64_t seconds, long& offset) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return false;
    // tm_gmtoff is the offset in seconds east of UTC that applies at that instant, summer time
    // included.
    offset = tm.tm_gmtoff;
    return true;
}

// Years that the model represents; beyond them the zone rules are not consulted.
constexpr std::int64_t kMinSeconds = -62135596800LL; // 0001-01-01
constexpr std::int64_t kMaxSeconds = 253402300799LL; // 9999-12-31 23:59:59

} // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int millisecond) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && millisecond >= 0 &&
           millisecond < 1000;
}

TDateTime EncodeDate(int year, int month, int day) {
    if (!IsValidDate(year, month, day)) {
        char text[96];
        std::snprintf(text, sizeof text, "Invalid argument to date encode: %d-%d-%d", year, month, day);
        throw EConvertError(text);
    }
    return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                               kUnixEpochDays);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    if (!IsValidTime(hour, minute, second, millisecond)) {
        char text[96];
        std::snprintf(text, sizeof text, "Invalid argument to time encode: %d:%d:%d.%d", hour, minute, second,
                      millisecond);
        throw EConvertError(text);
    }
    // The largest sum is 86399999, which fits in an int before the division.
    return static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / kMsPerDay;
}

TDateTime EncodeDateTime(const DateTimeParts& p) {
    const double date = EncodeDate(p.Year, p.Month, p.Day);
    const double time = EncodeTime(p.Hour, p.Minute, p.Second, p.Millisecond);
    // Uses the same sign rule as Combine, so a date before day 0 moves further from zero as the
    // time grows.
    return date >= 0 ? date + time : date - time;
}

std::optional<TDateTime> TryEncodeDateTime(const DateTimeParts& p) {
    if (!IsValidDate(p.Year, p.Month, p.Day) || !IsValidTime(p.Hour, p.Minute, p.Second, p.Millisecond))
        return std::nullopt;
    return EncodeDateTime(p);
}

DateTimeParts DecodeDateTime(TDateTime value) {
    DateTimeParts p;
    // A value that is not finite, or beyond three million days, gives all-zero parts rather than a
    // date.
    if (!std::isfinite(value) || std::fabs(value) > 3e6) return p;
    std::int64_t days, ms;
    Split(value, days, ms);
    CivilFromDays(days - kUnixEpochDays, p.Year, p.Month, p.Day);
    p.Millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    p.Second = static_cast<int>(ms % 60);
    ms /= 60;
    p.Minute = static_cast<int>(ms % 60);
    p.Hour = static_cast<int>(ms / 60);
    return p;
}

int DayOfWeek(TDateTime value) {
    std::int64_t days, ms;
    Split(value, days, ms);
    // Day 0 was a Saturday: (0 + 13) % 7 + 1 = 7. The added 7 keeps a negative remainder from
    // going below zero.
    return static_cast<int>(((days % 7) + 7 + 6) % 7) + 1;
}

TDateTime UnixToLocal(std::int64_t seconds, std::int64_t nanoseconds) {
    long offset = 0;
    // Outside years 1 to 9999 the offset stays 0, so the instant is shown as universal time.
    if (seconds >= kMinSeconds && seconds <= kMaxSeconds) OffsetAt(seconds, offset);
    // Adding the offset turns the instant into wall-clock milliseconds; the nanoseconds are
    // truncated to milliseconds.
    return EpochMsToModel((seconds + offset) * 1000 + nanoseconds / 1000000);
}

TDateTime TUnixToLocalConverter::Convert(std::int64_t seconds, std::int64_t nanoseconds) {
    long offset = 0;
    bool found = false;
    for (const TKnown& known : known_) {
        // Only an exact match on the second reuses a stored offset.
        if (known.Valid && known.Second == seconds) {
            offset = known.Offset;
            found = true;
            break;
        }
    }
    if (!found) {
        if (seconds >= kMinSeconds && seconds <= kMaxSeconds) OffsetAt(seconds, offset);
        // Replaces the entry in turn, whatever offset was found, including 0 outside the year
        // range.
        known_[next_] = {seconds, offset, true};
        next_ = (next_ + 1) % (sizeof known_ / sizeof known_[0]);
    }
    return EpochMsToModel((seconds + offset) * 1000 + nanoseconds / 1000000);
}

UnixTime LocalToUnix(TDateTime value) {
    const std::int64_t wallMs = ModelToEpochMs(value);
    const std::int64_t wall = FloorDiv(wallMs, 1000);
    // Because wall is floored, subMs stays in 0..999 even for times before 1970.
    const std::int64_t subMs = wallMs - wall * 1000;
    UnixTime result{wall, subMs * 1000000};
    if (wall < kMinSeconds || wall > kMaxSeconds) return result;

    // The offsets in force a day either side cover every transition a wall time can fall into.
    long before = 0, after = 0, here = 0;
    OffsetAt(wall - kSecondsPerDay, before);
    OffsetAt(wall + kSecondsPerDay, after);
    OffsetAt(wall, here);
    bool found = false;
    for (long candidate : {before, here, after}) {
        long actual = 0;
        // A candidate offset holds only when the zone, asked at the instant it gives, reports that
        // same offset. On an autumn day with +2h before and +1h after, 02:30 passes with both, and
        // the smaller instant is kept.
        const std::int64_t instant = wall - candidate;
        if (OffsetAt(instant, actual) && actual == candidate && (!found || instant < result.Seconds)) {
            result.Seconds = instant; // an ambiguous autumn time takes the first of its two instants
            found = true;
        }
    }
    if (!found) result.Seconds = wall - before; // skipped by a spring change: the earlier offset still applies
    return result;
}

TDateTime UniversalToLocal(TDateTime utc) {
    const std::int64_t ms = ModelToEpochMs(utc);
    const std::int64_t seconds = FloorDiv(ms, 1000);
    // Passes the millisecond remainder on as nanoseconds.
    return UnixToLocal(seconds, (ms - seconds * 1000) * 1000000);
}

TDateTime Now() {
    timespec ts{};
    // The realtime clock reads as UTC seconds plus nanoseconds, which UnixToLocal shifts to local
    // time.
    clock_gettime(CLOCK_REALTIME, &ts);
    return UnixToLocal(ts.tv_sec, ts.tv_nsec);
}

std::string FormatDateTimeIso(TDateTime value, char timeSeparator) {
    const DateTimeParts p = DecodeDateTime(value);
    char text[48];
    // %.4d and %.2d pad with zeros, so the all-zero parts that DecodeDateTime gives print as
    // 0000-00-00 00:00:00.
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d %.2d%c%.2d%c%.2d", p.Year, p.Month, p.Day, p.Hour, timeSeparator,
                  p.Minute, timeSeparator, p.Second);
    return text;
}

} // namespace qorv
