// The date-time model: a TDateTime is a number of days since 1899-12-30 00:00, the fraction being the time
// of day, in local time; 0 stands for "no date". Every conversion between it, calendar parts, Unix time and
// file-system times lives here so that the rest of the engine never handles time zones itself.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

namespace qorv {

using TDateTime = double;

struct DateTimeParts {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int millisecond);

// Raise EConvertError (with a message naming the bad value) when the parts do not form a real date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
TDateTime EncodeDateTime(const DateTimeParts& parts);
std::optional<TDateTime> TryEncodeDateTime(const DateTimeParts& parts);
// Rounds to the nearest millisecond, so values built from parts decode to the same parts.
DateTimeParts DecodeDateTime(TDateTime value);
int DayOfWeek(TDateTime value); // 1 = Sunday … 7 = Saturday

// Whole seconds and nanoseconds since 1970-01-01 UTC <-> local TDateTime, with the zone's rules that apply
// on that date (a summer date gets the summer offset whatever the season now).
TDateTime UnixToLocal(std::int64_t seconds, std::int64_t nanoseconds = 0);
// UnixToLocal for many times in one task: the zone offsets of the last few seconds converted are kept, so times
// in the same few seconds (files written together, each with its access, change and birth time) cost one lookup
// of the zone rules each. A zone change made while the converter lives is not noticed.
class TUnixToLocalConverter {
public:
    TDateTime Convert(std::int64_t seconds, std::int64_t nanoseconds);

private:
    struct TKnown {
        std::int64_t Second = 0;
        long Offset = 0;
        bool Valid = false;
    };
    TKnown known_[4];
    unsigned next_ = 0; // the entry a new second replaces
};
// The instant of a local time. A clock time that does not exist (skipped by a spring change) is taken as
// if the earlier offset still applied; an ambiguous one (autumn) takes the first of the two instants.
struct UnixTime {
    std::int64_t Seconds = 0;
    std::int64_t Nanoseconds = 0;
};
UnixTime LocalToUnix(TDateTime value);
// A universal time expressed as TDateTime -> local TDateTime of the same instant, with the offset in force
// on that date.
TDateTime UniversalToLocal(TDateTime utc);

TDateTime Now();

// Formats "yyyy-mm-dd hh:nn:ss".
std::string FormatDateTimeIso(TDateTime value, char timeSeparator = ':');

} // namespace qorv
