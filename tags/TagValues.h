// The routines that turn item values and a tag's own parameters into text for the tag
// handlers and the modifiers: number widths and zero padding, date offsets and date formats, the counters
// and choices, pieces of text (substrings, words), sizes, and the counters and random numbers that read and
// update the run context.
//
// Parameters are the tag's own list (parameter k is params[k - 1]; a missing one counts as absent). Where a
// routine reads a parameter strictly as an integer (signed 32 bits), a text that is not one raises
// EConvertError, which gives the item status 116. Counters compute in 64 bits and wrap around in two's
// complement instead of overflowing; widths of padding and lengths of random texts stop at kMaxTagWidth.
#pragma once

#include "core/RunContext.h"
#include "platform/DateTime.h"
#include "tags/TagSegments.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace qorv {

class TRenInfo;

// The widest padding, and the longest random text, any tag or modifier produces.
inline constexpr std::int64_t kMaxTagWidth = 4096;

// ---- Reading parameters

// A signed 32-bit decimal integer (an optional sign, then digits only); raises EConvertError otherwise.
std::int32_t StrictTagInt(std::string_view text);
// The same, with fallback for a text that is not one.
std::int32_t TagIntDef(std::string_view text, std::int32_t fallback);
// A value written between double quotes loses them: the text after the opening quote up to the next quote
// that is not doubled, a doubled quote standing for one, anything after the closing quote dropped. A value
// that does not begin with a double quote comes back as it is.
std::string UnquoteTagValue(std::string_view value);

// ---- Numbers and padding

// number with at least as many digits as parameter 1 has bytes (whatever they are), minus sign in front of
// the zeros; plain without parameters.
std::string FormatNumberWidth(std::int64_t number, const TTagParams& params);
// Zero padding of a tag's value: param "1" to "9", or one to ten "0", gives the width in bytes.
std::string ZeroPadValue(const std::string& value, std::string_view param);
// value in decimal with at least width digits (minus sign in front of the zeros); width capped at
// kMaxTagWidth.
std::string PadNumber(std::int64_t value, std::int64_t width);
// Decimal digits of the magnitude of value; 1 for 0.
int DecimalDigits(std::int64_t value);

// ---- Dates

// Units of date offsets; None means an amount without its letter shifts nothing.
enum class TDateUnit : char {
    None = 0,
    Years = 'y',
    Months = 'm',
    Days = 'd',
    Hours = 'h',
    Minutes = 'n',
    Seconds = 's'
};

// One offset text such as "+1d+2h" or "-3" (with defaultUnit). Years and months keep the day of the month
// (clamped to the target month's last day) and the clock time; days keep the clock time; hours, minutes
// and seconds are elapsed time, so they stay exact across daylight-saving changes. A shift beyond the years
// 1 to 9999 raises EConvertError.
TDateTime ApplyDateOffset(TDateTime date, std::string_view text, TDateUnit defaultUnit);
// Every parameter that begins with "+" or "-", in order.
TDateTime ApplyDateOffsets(TDateTime date, const TTagParams& params, TDateUnit defaultUnit);
// The date-time formatting routine of every date pattern: yy/yyyy year; m/mm month, or minutes right after
// an hour; mmm/mmmm month names; d/dd day, ddd/dddd day names; h/hh hour; n/nn minutes; s/ss seconds;
// z/zzz milliseconds; am/pm and a/p switch to a 12-hour clock; text between double or single quotes is
// copied without its quotes; every other character is copied. Letters count in either case.
std::string FormatDateTimePattern(std::string_view format, TDateTime date);
// Parameter 1 as format (defaultFormat when absent or blank), parameter 2 as one offset without a default
// unit; empty when date is 0 or below.
std::string FormatDateValue(const TTagParams& params, TDateTime date, std::string_view defaultFormat);
// Hour, minute or second: two digits at least, one when parameter 1 is one byte long.
std::string FormatTimePart(int value, const TTagParams& params);
// The year; parameter 1 of two bytes not beginning with "+" or "-" drops its first two digits.
std::string FormatYear(int year, const TTagParams& params);
// Parameter 1 "0", "00" (also when absent or an offset), or "x…" for the name; anything else is empty.
std::string FormatMonthPart(int month, const TTagParams& params);
// As FormatMonthPart for the day of the month; "x…" names the day of the week.
std::string FormatDayPart(TDateTime date, const TTagParams& params);
// ISO day of the week, Monday 1 to Sunday 7.
int IsoDayOfWeek(TDateTime date);

// Names in the current language; empty outside 1 to 7 (Monday first) or 1 to 12.
std::string LongDayName(int day);
std::string ShortDayName(int day);
std::string LongMonthName(int month);
std::string ShortMonthName(int month);

// ---- Item values

// Parameter 2 "inch", "cm" or "mm" converts by the item's resolution with one decimal in the locale's
// separator; otherwise FormatNumberWidth. Empty below 1 pixel.
std::string FormatPixelSize(std::int64_t pixels, const TRenInfo& item, const TTagParams& params);
// Track or disc number padded to the digits of count (or, without a count, of the run's item count).
std::string FormatTrackNumber(std::int64_t number, const TTagParams& params, std::int64_t count,
                              const TRunContext& context);
// unit: 0 bytes, 1 kilobytes, 2 megabytes, 3 gigabytes, 4 terabytes; rounded up; then FormatNumberWidth.
std::string FileSizeValue(std::int64_t size, int unit, const TTagParams& params);
// "dir name" / "folder name": the folder at level parameter 1 (default 1), its first ":" removed.
std::string FolderNameValue(const TRenInfo& item, const TTagParams& params);
// E-mail fields: the whole metadata text, or entry parameter 1 of its comma-separated list (negative from
// the end), unquoted.
std::string EmailFieldValue(std::string_view field, const TRenInfo& item, const TTagParams& params);
// "file content": parameters offset, count (strict integers, 0 when absent) and file (default the item's
// path); cached on the item per parameter list.
std::string FileBytesTagValue(TRenInfo& item, const TTagParams& params);
// "file line": parameters line (strict integer, from 1), unused, file; cached on the item.
std::string FileLineTagValue(TRenInfo& item, const TTagParams& params);

// ---- Pieces of text

// Parameters start, count, from, counted in characters from the start (positions in names).
std::string SubstrValue(std::string_view text, const TTagParams& params);
// Parameters start, count, from, counted from the end.
std::string RSubstrValue(std::string_view text, const TTagParams& params);
// Parameters first and count (default 1): words separated by the bytes of "rename.wordseparator".
std::string WordValue(std::string_view text, const TTagParams& params);

// ---- Counters and choices
// index is the item's 0-based position in the caller's list; with "rename.incnr.skipunchecked" the running
// number is the count of checked items before it in the context's RunItems; the widths follow its RunItemCount.

std::string IncNrValue(int index, TRenInfo& item, const TTagParams& params, const TRunContext& context);
std::string DecNrValue(int index, TRenInfo& item, const TTagParams& params, const TRunContext& context);
std::string IncAlphaValue(int index, TRenInfo& item, const TTagParams& params, const TRunContext& context);
std::string IncRomanValue(int index, TRenInfo& item, const TTagParams& params, const TRunContext& context);
std::string IncHexValue(int index, TRenInfo& item, const TTagParams& params, const TRunContext& context);
std::string SwitchValue(int index, TRenInfo& item, const TTagParams& params, const TRunContext& context);
// Upper-case Roman numerals; empty below 1. Thousands repeat "M", at most kMaxTagWidth times.
std::string RomanNumeral(std::int64_t value);

// "inc nrdir": 0 for an unchecked item when unchecked items are skipped; otherwise the item's counter in the
// context's FolderCounters.
std::string IncNrDirValue(TRenInfo& item, const TTagParams& params, TRunContext& context);

// "rand": parameters min (default 0) and max (default 2147483647), strict integers. A value not yet in
// usedValues when the range still has one; a range used up repeats its first draw; min at or above max
// always gives min. Padded to the digits of max. The value is added to usedValues.
std::string RandValue(std::unordered_set<std::int64_t>& usedValues, const TTagParams& params);
// "rand str": parameter length (strict integer, default 8, negative counts as 8, at most kMaxTagWidth)
// letters "a" to "y".
std::string RandStrValue(const TTagParams& params);

} // namespace qorv
