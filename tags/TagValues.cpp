/*
 * Computes the values behind the tag handlers: it reads and pads numeric parameters, shifts and
 * formats dates, cuts substrings and words, and produces counters, choices and random values. Most
 * routines take the tag's own parameters through the 1-based Param lookup, so an absent parameter
 * falls back to a default, while a malformed integer read through StrictTagInt raises
 * EConvertError to the caller. Counters take the run's size and the checked-item count from the
 * run context, and the padding and skipping switches from Config, so their widths match across all
 * items of a run. File reads cache their last result in the item's details under a key built from
 * the parameters. One process-wide random generator serves both random tags.
 */
#include "tags/TagValues.h"

#include "base/Numbers.h"
#include "core/Config.h"
#include "core/Lang.h"
#include "core/NamePositions.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "platform/FileReads.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

namespace qorv {

namespace {

// The last year ShiftMonths accepts; year 1 is its lower bound.
constexpr std::int64_t kMaxYear = 9999;

// Returns the k-th parameter counted from 1, or null when k is 0 or past the end. For example,
// with params {"a","b"}, Param(params, 2) points at "b" and Param(params, 3) is null.
const std::string* Param(const TTagParams& params, std::size_t k) {
    return k >= 1 && k <= params.size() ? &params[k - 1] : nullptr;
}

// Two's-complement wrap-around instead of signed overflow.
std::int64_t WrapAdd(std::int64_t a, std::int64_t b) {
    // The sum is taken in unsigned arithmetic, which is defined modulo 2^64, so INT64_MAX + 1
    // gives INT64_MIN rather than undefined behaviour.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
// Same wrap-around as WrapAdd, for the product that counters compute as step times item number.
std::int64_t WrapMul(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// The negation is done in unsigned arithmetic, so INT64_MIN gives 2^63 instead of overflowing.
std::uint64_t Magnitude(std::int64_t value) {
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// A negative width becomes 0 and anything above kMaxTagWidth becomes kMaxTagWidth, so no padding
// request can allocate without bound.
std::size_t CappedWidth(std::int64_t width) {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(width, 0, kMaxTagWidth));
}

// A parameter that starts with a sign is read as a date offset. Format and name routines skip such
// a parameter, and ApplyDateOffsets applies only these.
bool StartsWithSign(std::string_view text) {
    return !text.empty() && (text[0] == '+' || text[0] == '-');
}

// The text finders of positions in names raise for numbers beyond 32 bits; the tag routines read such a
// position as one that is not found.
int SafeFindTextPosition(std::string_view text, std::string_view setting, int start, bool asCount) {
    // A position beyond 32 bits becomes 0. SubstrValue treats any start or count below 1 as giving
    // an empty result.
    try {
        return FindTextPosition(text, setting, start, asCount);
    } catch (const EConvertError&) {
        return 0;
    }
}

// The same fallback to 0 as SafeFindTextPosition, for positions counted from the end of the text.
int SafeFindTextPositionFromEnd(std::string_view text, std::string_view setting, int start, bool asCount) {
    try {
        return FindTextPositionFromEnd(text, setting, start, asCount);
    } catch (const EConvertError&) {
        return 0;
    }
}

// The value is written with one fixed decimal, and the dot is then swapped for the C locale's
// decimal point. For example, 5.08 becomes "5.1", or "5,1" when the locale uses a comma.
std::string LocaleDecimal(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    std::string text(buffer, result.ptr);
    const char* separator = std::localeconv()->decimal_point;
    if (const auto dot = text.find('.'); dot != std::string::npos && separator && *separator)
        text.replace(dot, 1, separator);
    return text;
}

// ---- Date offsets

TDateTime ShiftMonths(TDateTime date, std::int64_t months) {
    // Works on a count of months since year 0, so month overflow in either direction becomes a
    // year change. For example, 2023-01-31 plus 1 month gives total 24277, which yields year 2023
    // and month 2, and the day is clamped from 31 to 28.
    DateTimeParts p = DecodeDateTime(date);
    const std::int64_t total = static_cast<std::int64_t>(p.Year) * 12 + (p.Month - 1) + months;
    // A negative total is mapped to year -1, so it fails the range check below instead of reaching
    // the remainder with a negative sign.
    const std::int64_t year = total >= 0 ? total / 12 : -1;
    if (year < 1 || year > kMaxYear) throw EConvertError("Date offset out of range");
    p.Year = static_cast<int>(year);
    p.Month = static_cast<int>(total % 12) + 1;
    // The day is clamped to the target month's length, so the result stays a real calendar date
    // instead of spilling into the next month.
    p.Day = std::min(p.Day, DaysInMonth(p.Year, p.Month));
    return EncodeDateTime(p);
}

TDateTime ShiftDays(TDateTime date, std::int64_t days) {
    // Shift the calendar day and keep the clock time: adding to the stored number directly would misplace
    // the time of day when the result crosses day 0, where the model's fraction changes its sign.
    const DateTimeParts p = DecodeDateTime(date);
    // Calendar days are added to the date-only number, so the stored fraction of the original
    // never enters the sum.
    const double day = EncodeDate(p.Year, p.Month, p.Day) + static_cast<double>(days);
    // Day 2958465 is 9999-12-31; -693593 is 0001-01-01.
    if (day < -693593.0 || day > 2958465.0) throw EConvertError("Date offset out of range");
    // The shifted day is decoded, and the original clock time is then put back, following the
    // reason given above.
    DateTimeParts shifted = DecodeDateTime(day);
    shifted.Hour = p.Hour;
    shifted.Minute = p.Minute;
    shifted.Second = p.Second;
    shifted.Millisecond = p.Millisecond;
    return EncodeDateTime(shifted);
}

// The shift goes through a Unix instant converted from local time, so the seconds are counted as
// real elapsed time and not as clock readings.
TDateTime ShiftSeconds(TDateTime date, std::int64_t seconds) {
    UnixTime instant = LocalToUnix(date);
    // The product, about 3.2e11 seconds or roughly ten thousand years, fits easily in 64 bits. It
    // only bounds the addition below; the result is range-checked separately.
    constexpr std::int64_t kSpan = 400LL * 366 * 86400 * 25; // well beyond the years 1 to 9999
    if (seconds > kSpan || seconds < -kSpan) throw EConvertError("Date offset out of range");
    instant.Seconds += seconds;
    const TDateTime shifted = UnixToLocal(instant.Seconds, instant.Nanoseconds);
    // The span bound is looser than the calendar, so the converted result itself must still fall
    // within the date model's range.
    if (shifted < -693594.0 || shifted >= 2958466.0) throw EConvertError("Date offset out of range");
    return shifted;
}

// Years are handled as twelve months, and hours and minutes as seconds. ApplyDateOffset caps the
// amount at 1e12, so even n * 3600 stays within 64 bits before the range checks reject it.
// TDateUnit::None returns the date unchanged.
TDateTime Shift(TDateTime date, bool negative, std::int64_t amount, TDateUnit unit) {
    const std::int64_t n = negative ? -amount : amount;
    switch (unit) {
    case TDateUnit::Years:
        return ShiftMonths(date, n * 12);
    case TDateUnit::Months:
        return ShiftMonths(date, n);
    case TDateUnit::Days:
        return ShiftDays(date, n);
    case TDateUnit::Hours:
        return ShiftSeconds(date, n * 3600);
    case TDateUnit::Minutes:
        return ShiftSeconds(date, n * 60);
    case TDateUnit::Seconds:
        return ShiftSeconds(date, n);
    case TDateUnit::None:
        break;
    }
    return date;
}

// The parts of one date-time as the letters of a date pattern write them.
struct TDatePatternValues {
    // Hour is the 12-hour form when asked: 0 becomes 12, 13 becomes 1 and 12 stays 12. Hour24
    // keeps the 24-hour value that am/pm is chosen from.
    TDatePatternValues(TDateTime date, bool twelveHour)
        : Parts(DecodeDateTime(date)), DayOfWeek(IsoDayOfWeek(date)), Hour24(Parts.Hour) {
        Hour = twelveHour ? (Parts.Hour % 12 == 0 ? 12 : Parts.Hour % 12) : Parts.Hour;
    }

    // A run of count equal letters; "m" after an hour stands for minutes.
    std::string Render(char token, std::size_t count, bool afterHour) const {
        // One letter writes a number unpadded and two or more pad it to 2. Year and name forms use
        // count separately.
        const auto digits = static_cast<std::int64_t>(std::min<std::size_t>(count, 2));
        switch (token) {
        case 'y':
            // "y" or "yy" gives the last two digits of the year and longer runs give four. Year
            // 2024 gives "24" or "2024".
            return count <= 2 ? PadNumber(Parts.Year % 100, 2) : PadNumber(Parts.Year, 4);
        case 'm':
            // Two or fewer letters give a number: minutes right after an hour run, otherwise the
            // month. Three letters give the short month name and four or more the long one, even
            // after an hour.
            if (count <= 2) return PadNumber(afterHour ? Parts.Minute : Parts.Month, digits);
            return count == 3 ? ShortMonthName(Parts.Month) : LongMonthName(Parts.Month);
        case 'd':
            if (count <= 2) return PadNumber(Parts.Day, digits);
            return count == 3 ? ShortDayName(DayOfWeek) : LongDayName(DayOfWeek);
        case 'h':
            return PadNumber(Hour, digits);
        case 'n':
            return PadNumber(Parts.Minute, digits);
        case 's':
            return PadNumber(Parts.Second, digits);
        case 'z':
            // Milliseconds are padded to 3 only for "zzz" or longer. Millisecond 7 gives "007"
            // there and "7" for "z".
            return PadNumber(Parts.Millisecond, count >= 3 ? 3 : 1);
        }
        return {};
    }

    DateTimeParts Parts;
    int DayOfWeek;
    int Hour24;
    int Hour = 0;
};

// ---- Names

std::string ApplyNameCase(std::string name, std::string_view format) {
    // Only the first two characters of the format decide the case. "xx" gives lower case, "XX"
    // upper case, and "Xx" an upper-case first character (measured as one UTF-8 character) with
    // the rest lower. Any other pair leaves the name as it is.
    if (format.size() < 2) return name;
    const char first = format[0], second = format[1];
    if (first == 'x' && second == 'x') return Utf8LowerCase(name);
    if (first == 'X' && second == 'X') return Utf8UpperCase(name);
    if (first == 'X' && second == 'x') {
        const std::size_t firstLength = Utf8CharLength(name, 0);
        return Utf8UpperCase(std::string_view(name).substr(0, firstLength)) +
               Utf8LowerCase(std::string_view(name).substr(firstLength));
    }
    return name;
}

// "0", "00" or a name format; empty for anything else.
std::string FormatPartWithNames(int number, const TTagParams& params, std::string (*shortName)(int),
                                std::string (*longName)(int), int nameIndex) {
    // The first parameter is the format unless it is missing or signed, in which case it is an
    // offset and the default "00" applies.
    std::string_view format = "00";
    if (const std::string* p = Param(params, 1); p && !StartsWithSign(*p)) format = *p;
    if (format == "0") return std::to_string(number);
    if (format == "00") return PadNumber(number, 2);
    if (!format.empty() && (format[0] == 'x' || format[0] == 'X'))
        return ApplyNameCase(format.size() <= 3 ? shortName(nameIndex) : longName(nameIndex), format);
    return {};
}

// ---- Counters

// The running number of the item: its index, or the checked items before it when unchecked ones are skipped.
std::int64_t RunningNumber(int index, const TRunContext& context) {
    // With skipping enabled, the count of checked items before this one is used, so unchecked
    // items leave no gaps in the numbering.
    if (Config().IncNrSkipUnchecked) return context.CheckedItemsBefore(index);
    return index;
}

// The defaults count 1, 2, 3 and so on. Because StartText views the parameter string, a
// CounterParams must not outlive the params it was read from.
struct CounterParams {
    // Only its length counts (the least width of a padded counter); it views the tag's own parameter.
    std::string_view StartText = "1";
    std::int64_t Start = 1;
    std::int64_t Step = 1;
};

// A missing parameter keeps its default, while an invalid one raises EConvertError through
// StrictTagInt. A start of "001" gives Start 1 and a width hint of 3.
CounterParams ReadCounterParams(const TTagParams& params) {
    CounterParams c;
    if (const std::string* p = Param(params, 1)) {
        c.StartText = *p;
        c.Start = StrictTagInt(*p);
    }
    if (const std::string* p = Param(params, 2)) c.Step = StrictTagInt(*p);
    return c;
}

// Computes Start + Step * n with wrap-around. For example, start 10, step 5 and n 3 give 25.
std::int64_t CounterValue(const CounterParams& c, std::int64_t n) {
    return WrapAdd(c.Start, WrapMul(c.Step, n));
}

// The value of the last item of the run, which sets the common width of the counters.
std::int64_t LastCounterValue(const CounterParams& c, const TRunContext& context) {
    // The run's last item has n = RunItemCount - 1. With no items n is -1, which gives Start -
    // Step.
    return CounterValue(c, static_cast<std::int64_t>(context.RunItemCount) - 1);
}

// Counts hexadecimal digits, with at least one for zero: 255 gives 2 and 256 gives 3.
int HexDigits(std::uint64_t value) {
    int digits = 1;
    while (value >>= 4)
        ++digits;
    return digits;
}

// Upper-case hex of the magnitude, padded to the capped width, with the sign placed before the
// zeros. For example, -10 at width 3 gives "-00A".
std::string HexText(std::int64_t value, std::int64_t width) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, Magnitude(value), 16);
    std::string digits(buffer, result.ptr);
    std::transform(digits.begin(), digits.end(), digits.begin(), [](char ch) { return AsciiUpper(ch); });
    const std::size_t w = CappedWidth(width);
    if (digits.size() < w) digits.insert(0, w - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

// Seeded once on first use. RandValue and RandStrValue both draw from it, so their draws share one
// sequence.
std::mt19937_64& RandomGenerator() {
    static std::mt19937_64 generator{std::random_device{}()};
    return generator;
}

// Commas inside double-quoted stretches do not split entries.
std::vector<std::string> SplitEntries(std::string_view text) {
    // Starts with one entry, so empty text gives a single empty entry. Quote characters stay in
    // the entries for UnquoteTagValue to strip. For example, "B, A",C splits into "B, A" (with its
    // quotes) and C.
    std::vector<std::string> entries(1);
    bool quoted = false;
    for (char ch : text) {
        if (ch == '"') quoted = !quoted;
        if (ch == ',' && !quoted)
            entries.emplace_back();
        else
            entries.back() += ch;
    }
    return entries;
}

// A separator follows every parameter, so {"ab","c"} and {"a","bc"} give different keys. No
// parameters give an empty key.
std::string JoinParams(const TTagParams& params) {
    // Control bytes never survive the parsing of a pattern, so one cannot be part of a parameter.
    std::string key;
    for (const std::string& p : params) {
        key += p;
        key += '\x1f';
    }
    return key;
}

} // namespace

// ---- Reading parameters

std::int32_t StrictTagInt(std::string_view text) {
    // Accepts one optional sign followed by decimal digits only. Blanks, empty text and a lone
    // sign all raise EConvertError.
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    // Checked and read in one pass: counters read their parameters for every item.
    if (digits.empty()) throw EConvertError("\"" + std::string(text) + "\" is not a valid integer value");
    std::uint64_t magnitude = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') throw EConvertError("\"" + std::string(text) + "\" is not a valid integer value");
        // Past the 32-bit range the exact value no longer matters, only that it is too large.
        if (magnitude <= 2147483648ULL) magnitude = magnitude * 10 + static_cast<unsigned>(ch - '0');
    }
    // The negative side allows one more: "-2147483648" is accepted, while "2147483648" raises.
    const std::uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
    if (magnitude > limit) throw EConvertError("\"" + std::string(text) + "\" is not a valid integer value");
    // The negation is done in 64 bits, so the magnitude 2^31 of INT32_MIN does not overflow before
    // the narrowing cast.
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
}

// Any text StrictTagInt rejects, including an out-of-range number, gives the fallback instead of
// raising.
std::int32_t TagIntDef(std::string_view text, std::int32_t fallback) {
    try {
        return StrictTagInt(text);
    } catch (const EConvertError&) {
        return fallback;
    }
}

// Text not starting with a quote is returned as it is. Otherwise reading stops at the first single
// quote, a doubled quote gives one quote, text after the closing quote is dropped, and an unclosed
// value runs to the end. For example, "a""b"x gives a"b.
std::string UnquoteTagValue(std::string_view value) {
    if (value.empty() || value[0] != '"') return std::string(value);
    std::string result;
    for (std::size_t i = 1; i < value.size(); ++i) {
        if (value[i] == '"') {
            if (i + 1 < value.size() && value[i + 1] == '"') {
                result += '"';
                ++i;
                continue;
            }
            break;
        }
        result += value[i];
    }
    return result;
}

// ---- Numbers and padding

int DecimalDigits(std::int64_t value) {
    // Counts the digits of the magnitude, so the sign is not counted and zero counts as one digit.
    // For example, -100 gives 3.
    std::uint64_t m = Magnitude(value);
    int digits = 1;
    while (m >= 10) {
        m /= 10;
        ++digits;
    }
    return digits;
}

// The zero count is the capped width minus the digit count, never below zero, and the sign is not
// part of the width. PadNumber(-5, 3) gives "-005" and PadNumber(1234, 2) gives "1234".
std::string PadNumber(std::int64_t value, std::int64_t width) {
    // Built at its final length in one go: counters pad every name of a run.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, Magnitude(value)).ptr;
    const auto digits = static_cast<std::size_t>(end - buffer);
    const std::size_t zeros = std::max(CappedWidth(width), digits) - digits;
    const std::size_t sign = value < 0 ? 1 : 0;
    std::string text(sign + zeros + digits, '0');
    if (sign) text[0] = '-';
    std::copy(buffer, end, text.begin() + static_cast<std::ptrdiff_t>(sign + zeros));
    return text;
}

// The width is the length of the first parameter, not its value. "000" pads 42 to "042", while "5"
// gives width 1.
std::string FormatNumberWidth(std::int64_t number, const TTagParams& params) {
    if (params.empty()) return std::to_string(number);
    return PadNumber(number, static_cast<std::int64_t>(std::min<std::size_t>(params[0].size(), kMaxTagWidth)));
}

// A single digit from 1 to 9 sets the width directly. A run of up to ten zeros sets it by its
// length, so "4" and "0000" both pad to 4. Anything else, such as "12", leaves the value unpadded.
// Widths are counted in bytes.
std::string ZeroPadValue(const std::string& value, std::string_view param) {
    std::size_t width = 0;
    if (param.size() == 1 && param[0] >= '1' && param[0] <= '9')
        width = static_cast<std::size_t>(param[0] - '0');
    else if (!param.empty() && param.size() <= 10 && param.find_first_not_of('0') == std::string_view::npos)
        width = param.size();
    if (value.size() >= width) return value;
    return std::string(width - value.size(), '0') + value;
}

// ---- Dates

TDateTime ApplyDateOffset(TDateTime date, std::string_view text, TDateUnit defaultUnit) {
    // The amount saturates far beyond any date the calendar holds, so the shift then fails cleanly.
    constexpr std::int64_t kAmountLimit = 1000000000000LL;
    // Parses runs such as "+1m-3d". A sign opens a run, digits build the amount, and a unit letter
    // closes the run. An amount with no sign is discarded, and an amount with no unit letter uses
    // defaultUnit. For example, "+1m-3d" applied to 2024-01-31 gives 2024-02-29 and then
    // 2024-02-26.
    bool hasSign = false, negative = false;
    std::int64_t amount = 0;
    TDateUnit unit = defaultUnit;
    // Applies the finished run only when it has both a sign and a nonzero amount, then resets
    // every field for the next run.
    auto close = [&] {
        if (amount > 0 && hasSign) date = Shift(date, negative, amount, unit);
        hasSign = false;
        negative = false;
        amount = 0;
        unit = defaultUnit;
    };
    for (char ch : text) {
        if (ch == '+' || ch == '-') {
            hasSign = true;
            negative = ch == '-';
        } else if (ch >= '0' && ch <= '9') {
            // The amount is capped at kAmountLimit, so a long digit string cannot overflow.
            amount = std::min(amount * 10 + (ch - '0'), kAmountLimit);
        } else if (ch == 'y' || ch == 'm' || ch == 'd' || ch == 'h' || ch == 'n' || ch == 's') {
            // The letter's code is converted straight to TDateUnit. A letter seen before any
            // digits sets the unit for the digits that follow, so "+d3" shifts by 3 in that unit.
            unit = static_cast<TDateUnit>(ch);
            if (amount > 0) close();
        }
    }
    if (amount > 0) close();
    return date;
}

// Only signed parameters are applied, in order, so format parameters among them are ignored.
TDateTime ApplyDateOffsets(TDateTime date, const TTagParams& params, TDateUnit defaultUnit) {
    for (const std::string& p : params)
        if (StartsWithSign(p)) date = ApplyDateOffset(date, p, defaultUnit);
    return date;
}

// Letters are matched case-insensitively. An "am/pm" or "a/p" anywhere in the format switches
// every hour field to 12-hour form.
std::string FormatDateTimePattern(std::string_view format, TDateTime date) {
    const std::string lowerFormat = AsciiLowerCase(format);
    const TDatePatternValues values(date, lowerFormat.find("am/pm") != std::string::npos ||
                                              lowerFormat.find("a/p") != std::string::npos);
    std::string out;
    char lastToken = 0;
    std::size_t i = 0;
    while (i < format.size()) {
        const char ch = format[i];
        const char token = AsciiLower(ch);
        if (ch == '"' || ch == '\'') {
            // An unclosed quote takes the rest of the format as literal text.
            const std::size_t close = std::min(format.find(ch, i + 1), format.size());
            out.append(format.substr(i + 1, close - i - 1));
            i = std::min(close + 1, format.size());
        } else if (lowerFormat.compare(i, 5, "am/pm") == 0) {
            // Only an upper-case first letter gives upper-case output. FormatDateValue passes an
            // already lower-cased format, so it always gets "am" or "pm".
            out += values.Hour24 < 12 ? (ch == 'A' ? "AM" : "am") : (ch == 'A' ? "PM" : "pm");
            i += 5;
        } else if (lowerFormat.compare(i, 3, "a/p") == 0) {
            out += values.Hour24 < 12 ? (ch == 'A' ? 'A' : 'a') : (ch == 'A' ? 'P' : 'p');
            i += 3;
        } else if (std::string_view("ymdhnsz").find(token) == std::string_view::npos) {
            out += ch;
            ++i;
        } else {
            // Counts the run of the same letter, in any case, so "Yyyy" counts as four y letters.
            std::size_t count = 1;
            while (i + count < format.size() && AsciiLower(format[i + count]) == token)
                ++count;
            // Only letter runs update lastToken, so in "hh:mm" the colon does not stop "mm" from
            // meaning minutes.
            out += values.Render(token, count, lastToken == 'h');
            lastToken = token;
            i += count;
        }
    }
    return out;
}

// A blank first parameter falls back to the default format. A date of 0 or below is taken as no
// date and gives empty text, whatever the format.
std::string FormatDateValue(const TTagParams& params, TDateTime date, std::string_view defaultFormat) {
    std::string_view format = defaultFormat;
    if (const std::string* p = Param(params, 1); p && p->find_first_not_of(" \t\r\n") != std::string::npos) format = *p;
    if (date <= 0) return {};
    // The second parameter is applied with unit None, so only runs that carry their own unit
    // letter shift the date.
    if (const std::string* p = Param(params, 2); p && StartsWithSign(*p))
        date = ApplyDateOffset(date, *p, TDateUnit::None);
    return FormatDateTimePattern(AsciiLowerCase(format), date);
}

// A one-character parameter writes the value unpadded, and anything else pads to 2. For example, 7
// gives "7" or "07".
std::string FormatTimePart(int value, const TTagParams& params) {
    const std::string* p = Param(params, 1);
    return PadNumber(value, p && p->size() == 1 ? 1 : 2);
}

// A two-character, unsigned parameter drops the first two digits: 2024 gives "24".
std::string FormatYear(int year, const TTagParams& params) {
    std::string text = std::to_string(year);
    if (const std::string* p = Param(params, 1); p && p->size() == 2 && !StartsWithSign(*p))
        text.erase(0, std::min<std::size_t>(2, text.size()));
    return text;
}

std::string FormatMonthPart(int month, const TTagParams& params) {
    return FormatPartWithNames(month, params, ShortMonthName, LongMonthName, month);
}

// The day of the month supplies the numeric forms, and the ISO weekday supplies the names.
std::string FormatDayPart(TDateTime date, const TTagParams& params) {
    return FormatPartWithNames(DecodeDateTime(date).Day, params, ShortDayName, LongDayName, IsoDayOfWeek(date));
}

// Maps 1 to 7, 2 to 1, and so on up to 7 to 6.
int IsoDayOfWeek(TDateTime date) {
    return (DayOfWeek(date) + 5) % 7 + 1;
}

// Out-of-range numbers give empty text instead of reading a missing language key.
std::string LongDayName(int day) {
    return day >= 1 && day <= 7 ? LangText("lang.day_long_" + std::to_string(day)) : std::string();
}

std::string ShortDayName(int day) {
    return day >= 1 && day <= 7 ? LangText("lang.day_short_" + std::to_string(day)) : std::string();
}

// The month is zero-padded inside the key, so March reads "lang.month_03_long".
std::string LongMonthName(int month) {
    return month >= 1 && month <= 12 ? LangText("lang.month_" + PadNumber(month, 2) + "_long") : std::string();
}

std::string ShortMonthName(int month) {
    return month >= 1 && month <= 12 ? LangText("lang.month_" + PadNumber(month, 2) + "_short") : std::string();
}

// ---- Item values

std::string FormatPixelSize(std::int64_t pixels, const TRenInfo& item, const TTagParams& params) {
    // A pixel count below 1 gives empty text. A physical unit applies only when the item has a
    // positive X resolution. For example, 300 pixels at 150 with "cm" gives 2 inches, 5.08,
    // written "5.1". An unknown unit falls back to the pixel count.
    if (pixels < 1) return {};
    const std::int32_t resolution = item.Details().XResolution;
    if (const std::string* unit = Param(params, 2); unit && resolution > 0) {
        const double inches = static_cast<double>(pixels) / resolution;
        const std::string lower = AsciiLowerCase(*unit);
        if (lower == "inch") return LocaleDecimal(inches);
        if (lower == "cm") return LocaleDecimal(inches * 2.54);
        if (lower == "mm") return LocaleDecimal(inches * 25.4);
    }
    return FormatNumberWidth(pixels, params);
}

std::string FormatTrackNumber(std::int64_t number, const TTagParams& params, std::int64_t count,
                              const TRunContext& context) {
    // A known count sets the width: track 3 of 12 gives "03". Otherwise the width is the larger of
    // the first parameter's length and the digit count of the run size. Without zero padding the
    // width is 1.
    if (number <= 0) return {};
    std::int64_t width = 1;
    if (Config().IncNrZeroPadding) {
        if (count > 0) {
            width = DecimalDigits(count);
        } else {
            const std::string* p = Param(params, 1);
            width = std::max<std::int64_t>(p ? static_cast<std::int64_t>(p->size()) : 0,
                                           DecimalDigits(context.RunItemCount));
        }
    }
    return PadNumber(number, width);
}

// Units 1 to 4 divide by successive powers of 1024, and any other unit leaves bytes. For example,
// 1025 bytes in unit 1 round up to 2.
std::string FileSizeValue(std::int64_t size, int unit, const TTagParams& params) {
    static constexpr std::int64_t kDivisors[] = {1, 1024, 1048576, 1073741824, 1099511627776};
    const std::int64_t divisor = unit >= 1 && unit <= 4 ? kDivisors[unit] : 1;
    // Rounded up: integer division truncates towards zero, which already rounds a negative size up.
    const std::int64_t scaled = size / divisor + (size > 0 && size % divisor != 0 ? 1 : 0);
    return FormatNumberWidth(scaled, params);
}

// An invalid or missing part number reads as 1. Only the first colon in the name is removed.
std::string FolderNameValue(const TRenInfo& item, const TTagParams& params) {
    const std::string* p = Param(params, 1);
    std::string name = item.GetFolderPart(p ? TagIntDef(*p, 1) : 1);
    if (const auto colon = name.find(':'); colon != std::string::npos) name.erase(colon, 1);
    return name;
}

// A missing, zero or invalid number returns the whole field unquoted. A positive number counts
// entries from 1, and a negative one counts from the end, so -1 picks the last of 3 entries (index
// 2). Numbers past either end give empty text.
std::string EmailFieldValue(std::string_view field, const TRenInfo& item, const TTagParams& params) {
    const std::string text = item.GetMetaValue(field);
    const std::string* p = Param(params, 1);
    const std::int32_t n = p ? TagIntDef(*p, 0) : 0;
    if (text.empty() || n == 0) return UnquoteTagValue(text);
    const std::vector<std::string> entries = SplitEntries(text);
    const auto count = static_cast<std::int64_t>(entries.size());
    const std::int64_t index = n > 0 ? n - 1 : count + n;
    if (index < 0 || index >= count) return {};
    return UnquoteTagValue(entries[static_cast<std::size_t>(index)]);
}

namespace {

// A file a tag reads that could not be opened or read fails the item with the system's reason rather than name
// it as if the file were empty; the failure is not kept, so every evaluation meets it. A file named in the tag
// that does not exist gives an empty value, as missing files do elsewhere.
bool FailsUnreadable(TRenInfo& item, bool namedFile, int unreadable) {
    // Returns false when the read succeeded, or when a named file simply does not exist.
    if (unreadable == 0 || (namedFile && unreadable == ENOENT)) return false;
    item.NoteUnreadableFile(unreadable);
    return true;
}

} // namespace

// Only one parameter set per item is cached. A read that fails returns before the cache is
// written, as described above.
std::string FileBytesTagValue(TRenInfo& item, const TTagParams& params) {
    const std::string key = JoinParams(params);
    // The empty key of a tag without parameters never matches, so such a tag reads the file each
    // time.
    if (!item.Details().FileBytesKey.empty() && item.Details().FileBytesKey == key)
        return item.Details().FileBytesValue;
    const std::string* offset = Param(params, 1);
    const std::string* count = Param(params, 2);
    const std::string* file = Param(params, 3);
    // Offset and count must be valid integers, or EConvertError leaves this routine before any
    // read.
    const std::int64_t from = offset ? StrictTagInt(*offset) : 0;
    const std::int64_t length = count ? StrictTagInt(*count) : 0;
    int unreadable = 0;
    std::string value = ReadFileBytesAsText(file ? *file : item.FullPath, from, length, &unreadable);
    if (FailsUnreadable(item, file != nullptr, unreadable)) return {};
    TRenInfoDetails& details = item.EditDetails();
    details.FileBytesValue = std::move(value);
    details.FileBytesKey = key;
    return details.FileBytesValue;
}

// The line number counts from 1. A number below 1 gives an empty value without reading, and that
// value is still cached.
std::string FileLineTagValue(TRenInfo& item, const TTagParams& params) {
    const std::string key = JoinParams(params);
    if (!item.Details().FileLineKey.empty() && item.Details().FileLineKey == key) return item.Details().FileLineValue;
    const std::string* line = Param(params, 1);
    const std::string* file = Param(params, 3);
    const std::int64_t number = line ? StrictTagInt(*line) : 0;
    int unreadable = 0;
    std::string value =
        number < 1 ? std::string() : ReadTextFileLine(file ? *file : item.FullPath, number - 1, &unreadable);
    if (FailsUnreadable(item, file != nullptr, unreadable)) return {};
    TRenInfoDetails& details = item.EditDetails();
    details.FileLineValue = std::move(value);
    details.FileLineKey = key;
    return details.FileLineValue;
}

// ---- Pieces of text

std::string SubstrValue(std::string_view text, const TTagParams& params) {
    // The third parameter locates an origin, at least 1, where the search for the start begins.
    // The count is then found from the start. Positions count UTF-8 characters from 1, and a start
    // or count below 1 gives empty text.
    int origin = 1;
    if (const std::string* from = Param(params, 3)) origin = std::max(SafeFindTextPosition(text, *from, 1, false), 1);
    const std::string* startParam = Param(params, 1);
    const int start = startParam ? SafeFindTextPosition(text, *startParam, origin, false) : 0;
    const std::string* countParam = Param(params, 2);
    const int count = countParam && start >= 1 ? SafeFindTextPosition(text, *countParam, start, true) : 0;
    if (start < 1 || count < 1) return {};
    return Utf8Substr(text, static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

std::string RSubstrValue(std::string_view text, const TTagParams& params) {
    // The length in characters is capped at the int range, because positions are ints.
    const int length = static_cast<int>(std::min<std::size_t>(Utf8Length(text), std::numeric_limits<int>::max()));
    int origin = length;
    if (const std::string* from = Param(params, 3)) {
        origin = SafeFindTextPositionFromEnd(text, *from, length, false);
        // Only a negative origin falls back to the whole length.
        if (origin < 0) origin = length;
    }
    const std::string* startParam = Param(params, 1);
    const int start = startParam ? SafeFindTextPositionFromEnd(text, *startParam, origin, false) : 0;
    const std::string* countParam = Param(params, 2);
    const int count = countParam && start >= 1 ? SafeFindTextPositionFromEnd(text, *countParam, start, true) : 0;
    if (start < 1 || count < 1) return {};
    // A count reaching past the beginning takes the text up to start: start 3 with count 5 gives
    // the first 3 characters.
    if (start - count < 0) return Utf8Substr(text, 0, static_cast<std::size_t>(start));
    // Otherwise the result is the count characters ending at start: start 10 with count 4 gives
    // characters 7 to 10.
    return Utf8Substr(text, static_cast<std::size_t>(start - count), static_cast<std::size_t>(count));
}

// The first parameter is the first word and the second the number of words; a missing, invalid or
// below-1 value reads as 1. The result runs from the first word through the last, keeping the
// separators between them. For example, "a b c d" with 2 and 2 gives "b c". Too few words give
// text from the first word to the end, and a first word that is never reached gives the whole
// text.
std::string WordValue(std::string_view text, const TTagParams& params) {
    auto lenient = [&](std::size_t k) {
        const std::string* p = Param(params, k);
        const std::int32_t value = p ? TagIntDef(*p, 1) : 1;
        return std::max<std::int64_t>(value, 1);
    };
    const std::int64_t first = lenient(1);
    const std::int64_t last = first + lenient(2) - 1;
    const auto& separators = Config().WordSeparatorSet;
    auto isSeparator = [&](char ch) { return separators.test(static_cast<unsigned char>(ch)); };

    std::int64_t word = 0;
    std::size_t begin = std::string_view::npos;
    std::size_t i = 0;
    while (i < text.size()) {
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        ++word;
        if (word == first) begin = i;
        while (i < text.size() && !isSeparator(text[i]))
            ++i;
        if (word == last) return std::string(text.substr(begin, i - begin));
    }
    if (begin == std::string_view::npos) return std::string(text);
    return std::string(text.substr(begin));
}

// ---- Counters and choices

std::string IncNrValue(int index, TRenInfo& /*item*/, const TTagParams& params, const TRunContext& context) {
    // The width is the larger of the start text's length and the last value's digits. With 12
    // items and start "1" the first value is "01"; start "001" gives "001".
    const CounterParams c = ReadCounterParams(params);
    const std::int64_t value = CounterValue(c, RunningNumber(index, context));
    if (!Config().IncNrZeroPadding) return std::to_string(value);
    return PadNumber(value, std::max<std::int64_t>(static_cast<std::int64_t>(c.StartText.size()),
                                                   DecimalDigits(LastCounterValue(c, context))));
}

std::string DecNrValue(int index, TRenInfo& /*item*/, const TTagParams& params, const TRunContext& context) {
    const CounterParams c = ReadCounterParams(params);
    // Counts from the end, so the first item gets the largest value. With 5 items, start 1 and
    // step 1, index 0 gives 5.
    const std::int64_t n = static_cast<std::int64_t>(context.RunItemCount) - 1 - RunningNumber(index, context);
    const std::int64_t value = CounterValue(c, n);
    if (!Config().IncNrZeroPadding) return std::to_string(value);
    return PadNumber(value, std::max<std::int64_t>(static_cast<std::int64_t>(c.StartText.size()),
                                                   DecimalDigits(LastCounterValue(c, context))));
}

// The width comes from the hex digits of the last value. For example, 20 items from 1 end at 14
// hex, so the first value is "01".
std::string IncHexValue(int index, TRenInfo& /*item*/, const TTagParams& params, const TRunContext& context) {
    const CounterParams c = ReadCounterParams(params);
    const std::int64_t value = CounterValue(c, RunningNumber(index, context));
    if (!Config().IncNrZeroPadding) return HexText(value, 0);
    return HexText(value, std::max<std::int64_t>(static_cast<std::int64_t>(c.StartText.size()),
                                                 HexDigits(Magnitude(LastCounterValue(c, context)))));
}

std::string IncAlphaValue(int index, TRenInfo& /*item*/, const TTagParams& params, const TRunContext& context) {
    const std::string* startParam = Param(params, 1);
    const std::string startText = startParam ? *startParam : "A";
    const bool lowerCase = !startText.empty() && startText[0] >= 'a' && startText[0] <= 'z';
    const std::int64_t start = LettersToNumber(startText, lowerCase);
    // The check is on the second parameter, and params[1] is that same parameter.
    const std::int64_t step = Param(params, 2) ? StrictTagInt(params[1]) : 1;
    const std::int64_t value = WrapAdd(start, WrapMul(step, RunningNumber(index, context)));
    return NumberToLetters(value, lowerCase);
}

// Thousands are written as repeated M, capped at kMaxTagWidth, and the rest uses the subtractive
// table. For example, 1994 gives M CM XC IV, and values below 1 give empty text.
std::string RomanNumeral(std::int64_t value) {
    if (value < 1) return {};
    static constexpr std::pair<int, const char*> kNumerals[] = {{900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                                                                {90, "XC"},  {50, "L"},  {40, "XL"},  {10, "X"},
                                                                {9, "IX"},   {5, "V"},   {4, "IV"},   {1, "I"}};
    std::string out(static_cast<std::size_t>(std::min<std::int64_t>(value / 1000, kMaxTagWidth)), 'M');
    std::int64_t rest = value % 1000;
    for (const auto& [amount, numeral] : kNumerals)
        while (rest >= amount) {
            out += numeral;
            rest -= amount;
        }
    return out;
}

std::string IncRomanValue(int index, TRenInfo& /*item*/, const TTagParams& params, const TRunContext& context) {
    const CounterParams c = ReadCounterParams(params);
    return RomanNumeral(CounterValue(c, RunningNumber(index, context)));
}

// The parameters are cycled by running number: {a,b,c} at index 4 gives 4 % 3 = 1, which is "b".
std::string SwitchValue(int index, TRenInfo& /*item*/, const TTagParams& params, const TRunContext& context) {
    if (params.empty()) return {};
    const auto count = static_cast<std::int64_t>(params.size());
    std::int64_t n = RunningNumber(index, context) % count;
    // Keeps the remainder non-negative, so it indexes within the list.
    if (n < 0) n += count;
    return params[static_cast<std::size_t>(n)];
}

// Parameters are read, and may raise, before the skip test. A skipped item gets "0" without
// advancing its folder's counter. Each call advances that counter, so values follow the order in
// which items are evaluated. The width uses the folder's file count for files and its subfolder
// count for folders.
std::string IncNrDirValue(TRenInfo& item, const TTagParams& params, TRunContext& context) {
    const CounterParams c = ReadCounterParams(params);
    if (!item.Checked && Config().IncNrSkipUnchecked) return "0";
    const std::int64_t value = context.FolderCounters.Next(item.Folder, c.Start, c.Step);
    if (!Config().IncNrZeroPadding) return std::to_string(value);
    const std::int64_t itemsInFolder = item.IsFile ? item.FileCount : item.SubfolderCount;
    const std::int64_t last = CounterValue(c, itemsInFolder - 1);
    return PadNumber(value, std::max<std::int64_t>(static_cast<std::int64_t>(c.StartText.size()), DecimalDigits(last)));
}

// The usedValues set belongs to the caller and gains every result. When min is not below max the
// result is always min. The width is the digit count of max, so the default gives 10 digits and a
// range of 1 to 100 pads 7 to "007".
std::string RandValue(std::unordered_set<std::int64_t>& usedValues, const TTagParams& params) {
    const std::int64_t min = Param(params, 1) ? StrictTagInt(params[0]) : 0;
    const std::int64_t max = Param(params, 2) ? StrictTagInt(params[1]) : 2147483647;
    std::int64_t candidate = min;
    if (min < max) {
        candidate = std::uniform_int_distribution<std::int64_t>(min, max - 1)(RandomGenerator());
        // Probing walks min..max in a ring; once it has gone round, every value is taken and the first
        // draw repeats. Both bounds are 32-bit, so the ring length fits easily.
        const auto ring = static_cast<std::size_t>(max - min + 1);
        // Probing is bounded by the smaller of the set size and the ring length, so it ends even
        // when every value is taken.
        const std::size_t retries = std::min(usedValues.size(), ring);
        for (std::size_t r = 0; r < retries && usedValues.count(candidate); ++r)
            candidate = candidate >= max ? min : candidate + 1;
    }
    usedValues.insert(candidate);
    return PadNumber(candidate, DecimalDigits(max));
}

// The length defaults to 8, a negative length also becomes 8, and it is capped at kMaxTagWidth.
// Each character is drawn independently from the shared generator, and length 0 gives empty text.
std::string RandStrValue(const TTagParams& params) {
    std::int64_t length = Param(params, 1) ? StrictTagInt(params[0]) : 8;
    if (length < 0) length = 8;
    length = std::min(length, kMaxTagWidth);
    std::uniform_int_distribution<int> letter(0, 'y' - 'a');
    std::string out;
    out.reserve(static_cast<std::size_t>(length));
    for (std::int64_t i = 0; i < length; ++i)
        out += static_cast<char>('a' + letter(RandomGenerator()));
    return out;
}

} // namespace qorv
