// Module Stuff: the small shared routines for texts, numbers and dates that the whole engine uses:
// natural order of names, size, duration and version texts, letter numbering, search-and-replace helpers,
// the diacritics table, cleaning of new names, metadata dates, reading pieces of files, form encoding.
// Folder listing and positions in names belong to the same module and are declared in their own headers,
// included at the end.
//
// Positions and lengths count bytes (1 is the first byte) and "letter case ignored" concerns A to Z only,
// unless a routine says otherwise.
#pragma once

#include "core/DateTime.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qorv {

// ---- Comparing, counting and numbering

// Negative when a sorts first, 0 when equal, positive when b sorts first. A strict weak order (safe as the
// comparator of any sort) and allocation-free.
//
// Texts are read as a sequence of keys, compared one after the other:
// - every byte that is not a digit, with a to z taken as A to Z;
// - at the end of each run of non-digits, a mark that sorts like a digit when a digit run follows (between
//   "/" and ":") and below everything when the text ends there; two equal marks are then ordered by the
//   letter case of their runs, the first letter that differs deciding with the lower-case one first;
// - each digit run by its value ("a01" and "a1" are equal). A run of more than 19 digits, or with a value
//   above the largest signed 64-bit number, sorts after every other run, and two such runs are decided by
//   comparing the rest of both texts byte by byte with a to z taken as A to Z.
// So "img9" < "img10", "x2y9" < "x2y10", "abc" < "abc1", "aab" < "a_b", and "file10" < "File9", because the
// letter case of "file" and "File" decides before the numbers that follow.
int NaturalCompare(std::string_view a, std::string_view b);
// Appends to key a byte string whose plain byte order is the order of NaturalCompare, for texts without a 0
// byte (as every file name): keys compare equal exactly when NaturalCompare gives 0. A long list sorts faster
// by such keys, each made once, than by comparing the texts again and again.
void AppendNaturalSortKey(std::string_view text, std::string& key);
// The most bytes the key of a text of `length` bytes takes: a run of letters takes two bytes per byte and its
// mark, a digit run nine bytes however short, so at most six per byte ("a1a1…") and ten for a lone digit.
constexpr std::size_t NaturalSortKeyRoom(std::size_t length) {
    return length * 6 + 10;
}
// Writes the key of AppendNaturalSortKey to key, which has room for NaturalSortKeyRoom(text.size()) bytes, and
// returns its length.
std::size_t WriteNaturalSortKey(std::string_view text, char* key);

// The characters no new name may hold (the text of status 102 lists them).
inline constexpr std::string_view kForbiddenNameChars = "<>:\"/\\|*?";
bool IsForbiddenNameChar(char c);
// Whether text holds any of kForbiddenNameChars: one table lookup per byte, names being checked by the hundred
// thousand.
bool HoldsForbiddenNameChar(std::string_view text);
// NaturalCompare of entries i and j of a list of names.
int NaturalCompareStrings(const std::vector<std::string>& list, std::size_t i, std::size_t j);

// The number of digits of value in base (2 or more); 1 for 0.
int DigitCount(std::uint32_t value, int base);
// True when text is not empty and every byte is 0 to 9.
bool IsAllDigits(std::string_view text);

// Bijective base 26: 1 gives A, 26 Z, 27 AA, 703 AAA; n of 0 or less gives an empty text.
std::string NumberToLetters(std::int64_t n, bool lowerCase);
// The reverse: every byte A to Z or a to z counts (other bytes are skipped) as its distance from a (lowerCase)
// or A, plus 1, so a letter of the other case counts outside 1 to 26 ("a" read as upper case counts 33).
// Saturates at the limits of a signed 64-bit number.
std::int64_t LettersToNumber(std::string_view text, bool lowerCase);

// ---- Sizes, durations and versions

// Units: 1 kilobytes, 2 megabytes, 3 gigabytes, 4 terabytes (powers of 1024); any other unit is bytes.
double ScaleFileSize(std::int64_t size, int unit);
// ScaleFileSize with one decimal, in the locale's decimal separator.
std::string FormatScaledSize(std::int64_t size, int unit);
// "1023 b", "1.5 kb", "1024.0 kb", "1.0 gb", "1.0 tb".
std::string FileSizeText(std::int64_t size);

struct SplitDuration {
    int Hours = 0;
    int Minutes = 0;
    int Seconds = 0;
};
SplitDuration SplitMilliseconds(std::int32_t milliseconds);
// "45secs", "2mins, 5sec", "1hr, 0min, 0sec", "2hrs, 3min, 1sec"; empty for 0, 0, 0.
std::string DurationText(int hours, int minutes, int seconds);

// major × 1000000 + minor × 10000 + patch × 100 + build -> "4.19", "4.19.1", "4.05.3" (the build never shows).
// Raises EConvertError for versions below 1000000.
std::string VersionToText(int version);

// ---- Dates

// "yyyy-mm-dd hh:nn:ss": the first for stored values (undo files, scripts), the second for the item date
// texts of lists.
std::string FormatIsoDateTime(TDateTime value);
std::string FormatDisplayDateTime(TDateTime value);

// A text of exactly 19 bytes with year, month, day, hour, minute and second at bytes 1-4, 6-7, 9-10,
// 12-13, 15-16 and 18-19 (the bytes between are not checked); raises EConvertError for a part that is not a
// number or a date that does not exist. Any other length gives 0.
TDateTime ParseIsoDateTime(std::string_view text);
// Metadata dates such as "2021:05:06 10:11:12" or "2021-05-06T10:11:12+02:00", read at the same positions;
// a leading "utc" (any case) marks universal time, converted to local time with the offset in force on that
// date. 0 for anything that is not a date; never raises.
TDateTime ParseMetaDateTime(std::string_view text);

// "yyyymmdd".
std::string DateToYYYYMMDD(TDateTime value);
// Year from bytes 1-4, month from 5-6, day from 7-8; raises EConvertError on any bad part.
TDateTime YYYYMMDDToDate(std::string_view text);
TDateTime YYYYMMDDToDateDef(std::string_view text, TDateTime fallback);

// ---- Editing texts

// n = 0: every occurrence, left to right without overlap; without caseSensitive, letters of every script match
// in either case (compared character by character) and the matched stretch is replaced as it stands.
// n > 0: only the n-th occurrence (counted without overlap, A to Z only when case is ignored).
// n < 0, fewer than n occurrences, or an empty find: text comes back unchanged.
std::string ReplaceNthOccurrence(std::string_view text, std::string_view find, std::string_view replacement,
                                 bool caseSensitive, int n);
// A pattern left*right replaces the first shortest stretch that begins with left and ends with right
// ("*" alone replaces the whole text). Without "*", or when no such stretch exists, text comes back unchanged.
std::string ReplaceWildcard(std::string_view text, std::string_view pattern, std::string_view replacement,
                            bool caseSensitive);
// 1-based position of the first occurrence of find at or after byte offset; 0 when there is none, when find
// is empty or when offset lies outside text.
std::size_t PosCase(std::string_view find, std::string_view text, bool caseSensitive, std::size_t offset);
// Occurrences of find (as given) in the A-to-Z lower-cased text, counted without overlap.
int CountOccurrences(std::string_view text, std::string_view find);

struct WordRead {
    std::string Word;
    // True only when the separator that ends the word is the last byte of the text.
    bool SeparatorIsLast = false;
};
// From byte start on, the bytes up to the first byte that is one of separators (or to the end of text).
WordRead ReadWord(std::string_view text, std::size_t start, std::string_view separators);

// True when the bytes of query occur in text in their order, not necessarily adjacent; letter case counts.
bool IsSubsequence(std::string_view text, std::string_view query);

// Trailing dots removed first, then every control character (below 32) wherever it stands.
std::string CleanNewName(std::string_view name);
// Replaces (or appends) the extension of name by extension, which gets a leading "." when it has none.
std::string ChangeExtension(std::string_view name, std::string_view extension);
// The extension of name without its dot; empty when there is none (".profile" has none).
std::string ExtensionWithoutDot(std::string_view name);
// message without the first occurrence, letter case ignored, of the regular-expression compile-error prefix.
std::string StripRegexCompilePrefix(std::string_view message);

// The table that removes diacritics: the exact text of one character (upper- or lower-case) -> the letter
// without its mark. Built once, read-only afterwards.
const std::unordered_map<std::string, std::string>& DiacriticsTable();

// ---- Reading and writing files

// Counts read from tags beyond this are cut to it, so a tag cannot make the program allocate without bound.
inline constexpr std::int64_t kMaxFileBytesCount = 1024 * 1024;

// count bytes (at most kMaxFileBytesCount) from byte offset of the file, as they stand; empty when the file
// ends before, cannot be read or the offset is bad. Never raises.
std::string ReadFileBytesAsText(const std::string& path, std::int64_t offset, std::int64_t count);
// Line n (from 0) of the file; lines end at LF, CR or CR LF. Empty when the file has fewer lines or cannot be
// read; a line longer than kMaxFileBytesCount is cut to that length. Never raises.
std::string ReadTextFileLine(const std::string& path, std::int64_t n);

// Copies every file and subfolder of source into target (created when missing), overwriting files there;
// symbolic links are copied as links. With newTimeStamps false the copies keep the source files' access and
// modification times. Raises std::filesystem::filesystem_error on failure, and when target lies inside source.
void CopyFolderTree(const std::string& source, const std::string& target, bool newTimeStamps);

// ---- Web forms

// Form encoding: "*", "-", ".", digits, "@", letters and "_" stay, a blank becomes "+", every other byte
// "%XX" in upper-case hexadecimal.
std::string UrlEncode(std::string_view text);

// ---- Run context
// Set by the batch runner at the start of every run and kept afterwards; tags, counters and lookups read it.
class TRenInfo;
using TRenInfoList = std::vector<std::unique_ptr<TRenInfo>>;

// Local date and time at the start of the run.
extern TDateTime BatchNow;
// The run's item list in list order, checked and unchecked items alike; null before the first run.
extern const TRenInfoList* RunItems;
// Items of the run's work list (with "rename.incnr.skipunchecked", the checked ones among them). Wide
// enough for any list: nothing wraps at 16 bits.
extern std::uint32_t RunItemCount;

// The number of checked items among the first n items of RunItems; raises std::out_of_range when n exceeds
// the list (or there is no run list and n is above 0).
std::int64_t CheckedItemsBefore(std::int64_t n);
// Counts the checked items of RunItems once, so that CheckedItemsBefore answers without a scan until
// ForgetCheckedCounts (the runner calls both around a run; anything that changes a check mark meanwhile must
// call ForgetCheckedCounts).
void RememberCheckedCounts();
void ForgetCheckedCounts();

} // namespace qorv

#include "core/DataPaths.h"
#include "core/FolderListing.h"
#include "core/NamePositions.h"
