// The tag catalogue: every registered tag name with its flags, and the handlers that compute the tags'
// values from the item, the run context and the tag's own parameters. The formatting rules themselves live in
// TagValues; a handler picks the item value and the rule.
#include "base/DateTexts.h"
#include "base/ValueTexts.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "platform/Unicode.h"
#include "tags/TagParser.h"
#include "tags/TagValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <iterator>

namespace qorv {

namespace {

// One registration of the catalogue: the name as typed in a pattern, the handler that computes its
// value, and the flags and parameter count handed unchanged to AddTag by RegisterCatalogue, which
// adds whether the handler reads the file's content.
struct TCatalogueRow {
    // Several names may share one handler, as "folder name" and "dir name" do, or "audio year" and
    // "id3 year".
    const char* Name;
    // A member function of TTagParser taking the tag's parameters, the item's index, the item and
    // the run context.
    TTagHandler Handler;
    bool AlsoWithoutBlanks;
    bool ZeroPad;
    // How many leading parameters are passed to AddTag as fixed: 0 for most rows, 1 for "csv" and
    // "exiftool", 3 for "file content", "substr" and "rsubstr", and kAllParamsFixed for "switch".
    int FixedParams;
};

// Every parameter of "switch" is one of its values, even one spelling a modifier word.
constexpr int kAllParamsFixed = 32767;

using P = TTagParser;

// In order of registration.
const TCatalogueRow kCatalogue[] = {
    // Name, path and imported values
    {"ext", &P::TagExt, false, false, 0},
    {"name", &P::TagName, false, false, 0},
    {"num files", &P::TagNumFiles, true, true, 0},
    {"num dirs", &P::TagNumDirs, true, true, 0},
    {"dir name", &P::TagDirName, true, false, 0},
    {"folder name", &P::TagDirName, true, false, 0},
    {"csv", &P::TagCsv, false, false, 1},
    // Date and time of the run
    {"date", &P::TagDate, false, false, 0},
    {"time", &P::TagTime, false, false, 0},
    {"hour", &P::TagHour, false, true, 0},
    {"min", &P::TagMin, false, true, 0},
    {"sec", &P::TagSec, false, true, 0},
    {"year", &P::TagYear, false, true, 0},
    {"month", &P::TagMonth, false, true, 0},
    {"day", &P::TagDay, false, true, 0},
    {"unixtimestamp", &P::TagUnixTimestamp, false, true, 0},
    // Counters and choices
    {"num items", &P::TagNumItems, true, true, 0},
    {"inc nr", &P::TagIncNr, true, false, 0},
    {"dec nr", &P::TagDecNr, true, false, 0},
    {"inc alpha", &P::TagIncAlpha, true, false, 0},
    {"inc hex", &P::TagIncHex, true, false, 0},
    {"inc roman", &P::TagIncRoman, true, false, 0},
    {"switch", &P::TagSwitch, false, false, kAllParamsFixed},
    // Audio values
    {"id3 year", &P::TagId3Year, false, true, 0},
    {"id3 track", &P::TagId3Track, false, true, 0},
    {"id3 trackcount", &P::TagId3TrackCount, false, true, 0},
    {"id3 disc", &P::TagId3Disc, false, true, 0},
    {"id3 disccount", &P::TagId3DiscCount, false, true, 0},
    {"audio year", &P::TagId3Year, false, true, 0},
    {"audio track", &P::TagId3Track, false, true, 0},
    {"audio trackcount", &P::TagId3TrackCount, false, true, 0},
    {"audio disc", &P::TagId3Disc, false, true, 0},
    {"audio disccount", &P::TagId3DiscCount, false, true, 0},
    // Pixel size and resolution
    {"width", &P::TagWidth, false, true, 0},
    {"height", &P::TagHeight, false, true, 0},
    {"img width", &P::TagWidth, false, true, 0},
    {"img height", &P::TagHeight, false, true, 0},
    {"img dpi", &P::TagImgDpi, false, true, 0},
    {"dpi", &P::TagImgDpi, false, true, 0},
    // Media date
    {"img hour", &P::TagImgHour, false, true, 0},
    {"img min", &P::TagImgMin, false, true, 0},
    {"img sec", &P::TagImgSec, false, true, 0},
    {"img year", &P::TagImgYear, false, true, 0},
    {"img month", &P::TagImgMonth, false, true, 0},
    {"img day", &P::TagImgDay, false, true, 0},
    {"img subsec", &P::TagImgSubSec, false, true, 0},
    // Image date fields of the metadata
    {"img dateoriginal", &P::TagImgDateOriginal, false, false, 0},
    {"img datecreate", &P::TagImgDateCreate, false, false, 0},
    {"img timeoriginal", &P::TagImgTimeOriginal, false, false, 0},
    {"img timecreate", &P::TagImgTimeCreate, false, false, 0},
    // GPS position and place
    {"gps lat", &P::TagGpsLat, false, true, 0},
    {"gps lat deg", &P::TagGpsLatDeg, false, true, 0},
    {"gps lat min", &P::TagGpsLatMin, false, true, 0},
    {"gps lat sec", &P::TagGpsLatSec, false, true, 0},
    {"gps lat dir", &P::TagGpsLatDir, false, false, 0},
    {"gps lng", &P::TagGpsLng, false, false, 0},
    {"gps lng deg", &P::TagGpsLngDeg, false, true, 0},
    {"gps lng min", &P::TagGpsLngMin, false, true, 0},
    {"gps lng sec", &P::TagGpsLngSec, false, true, 0},
    {"gps lng dir", &P::TagGpsLngDir, false, false, 0},
    {"gps alt", &P::TagGpsAlt, false, false, 0},
    {"gps city", &P::TagGpsCity, false, false, 0},
    {"gps state", &P::TagGpsState, false, false, 0},
    {"gps state short", &P::TagGpsStateShort, false, false, 0},
    {"gps country", &P::TagGpsCountry, false, false, 0},
    {"gps country short", &P::TagGpsCountryShort, false, false, 0},
    // File dates
    {"date created", &P::TagDateCreated, false, false, 0},
    {"time created", &P::TagTimeCreated, false, false, 0},
    {"hour created", &P::TagHourCreated, false, false, 0},
    {"min created", &P::TagMinCreated, false, false, 0},
    {"sec created", &P::TagSecCreated, false, false, 0},
    {"year created", &P::TagYearCreated, false, false, 0},
    {"month created", &P::TagMonthCreated, false, false, 0},
    {"day created", &P::TagDayCreated, false, false, 0},
    {"unixtimestamp created", &P::TagUnixTimestampCreated, false, false, 0},
    {"date modified", &P::TagDateModified, false, false, 0},
    {"time modified", &P::TagTimeModified, false, false, 0},
    {"hour modified", &P::TagHourModified, false, true, 0},
    {"min modified", &P::TagMinModified, false, true, 0},
    {"sec modified", &P::TagSecModified, false, true, 0},
    {"year modified", &P::TagYearModified, false, true, 0},
    {"month modified", &P::TagMonthModified, false, true, 0},
    {"day modified", &P::TagDayModified, false, true, 0},
    {"unixtimestamp modified", &P::TagUnixTimestampModified, false, true, 0},
    // File content, random values, the per-folder counter and pieces of the name
    {"file content", &P::TagFileContent, true, false, 3},
    {"file line", &P::TagFileLine, true, false, 0},
    {"rand", &P::TagRand, false, false, 0},
    {"rand str", &P::TagRandStr, true, false, 0},
    {"inc nrdir", &P::TagIncNrDir, true, false, 0},
    {"substr", &P::TagSubstr, false, false, 3},
    {"rsubstr", &P::TagRSubstr, false, false, 3},
    {"word", &P::TagWord, false, false, 0},
    // Size
    {"filesize", &P::TagFileSize, false, true, 0},
    {"filesize b", &P::TagFileSize, false, true, 0},
    {"filesize kb", &P::TagFileSizeKb, false, true, 0},
    {"filesize mb", &P::TagFileSizeMb, false, true, 0},
    {"filesize gb", &P::TagFileSizeGb, false, true, 0},
    {"filesize tb", &P::TagFileSizeTb, false, true, 0},
    {"filesize text", &P::TagFileSizeText, false, true, 0},
    // Video size, duration and date
    {"video width", &P::TagWidth, false, true, 0},
    {"video height", &P::TagHeight, false, true, 0},
    {"video duration", &P::TagVideoDuration, false, false, 0},
    {"duration", &P::TagVideoDuration, false, false, 0},
    {"video date", &P::TagVideoDate, false, false, 0},
    {"video time", &P::TagVideoTime, false, false, 0},
    {"video date year", &P::TagImgYear, false, true, 0},
    {"video date month", &P::TagImgMonth, false, true, 0},
    {"video date day", &P::TagImgDay, false, true, 0},
    {"video date hour", &P::TagImgHour, false, true, 0},
    {"video date min", &P::TagImgMin, false, true, 0},
    {"video date sec", &P::TagImgSec, false, true, 0},
    {"video hour", &P::TagVideoHour, false, true, 0},
    {"video min", &P::TagVideoMin, false, true, 0},
    {"video sec", &P::TagVideoSec, false, true, 0},
    {"duration hour", &P::TagVideoHour, false, true, 0},
    {"duration min", &P::TagVideoMin, false, true, 0},
    {"duration sec", &P::TagVideoSec, false, true, 0},
    // Other sources
    {"exiftool", &P::TagExifTool, false, false, 1},
    {"md5", &P::TagMd5, false, false, 0},
    {"sha1", &P::TagSha1, false, false, 0},
    {"mediatype", &P::TagMediaType, false, false, 0},
    {"filetype", &P::TagFileType, false, false, 0},
    {"fromname", &P::TagFromName, false, false, 0},
    {"fromemail", &P::TagFromEmail, false, false, 0},
    {"to", &P::TagTo, false, false, 0},
    {"toname", &P::TagToName, false, false, 0},
    {"toemail", &P::TagToEmail, false, false, 0},
    {"cc", &P::TagCc, false, false, 0},
    {"ccname", &P::TagCcName, false, false, 0},
    {"ccemail", &P::TagCcEmail, false, false, 0},
    {"bcc", &P::TagBcc, false, false, 0},
    {"bccname", &P::TagBccName, false, false, 0},
    {"bccemail", &P::TagBccEmail, false, false, 0},
    {"metadata", &P::TagMetadata, false, false, 0},
};

// The handlers whose values come from the file's content: metadata (read by the readers or by ExifTool, and what
// is derived from it: media dates, sizes, positions, places) and checksums.
const TTagHandler kContentHandlers[] = {
    &P::TagId3Year,
    &P::TagId3Track,
    &P::TagId3TrackCount,
    &P::TagId3Disc,
    &P::TagId3DiscCount,
    &P::TagWidth,
    &P::TagHeight,
    &P::TagImgDpi,
    &P::TagImgHour,
    &P::TagImgMin,
    &P::TagImgSec,
    &P::TagImgYear,
    &P::TagImgMonth,
    &P::TagImgDay,
    &P::TagImgSubSec,
    &P::TagImgDateOriginal,
    &P::TagImgDateCreate,
    &P::TagImgTimeOriginal,
    &P::TagImgTimeCreate,
    &P::TagGpsLat,
    &P::TagGpsLatDeg,
    &P::TagGpsLatMin,
    &P::TagGpsLatSec,
    &P::TagGpsLatDir,
    &P::TagGpsLng,
    &P::TagGpsLngDeg,
    &P::TagGpsLngMin,
    &P::TagGpsLngSec,
    &P::TagGpsLngDir,
    &P::TagGpsAlt,
    &P::TagGpsCity,
    &P::TagGpsState,
    &P::TagGpsStateShort,
    &P::TagGpsCountry,
    &P::TagGpsCountryShort,
    &P::TagVideoDuration,
    &P::TagVideoDate,
    &P::TagVideoTime,
    &P::TagVideoHour,
    &P::TagVideoMin,
    &P::TagVideoSec,
    &P::TagExifTool,
    &P::TagMd5,
    &P::TagSha1,
    &P::TagFromName,
    &P::TagFromEmail,
    &P::TagTo,
    &P::TagToName,
    &P::TagToEmail,
    &P::TagCc,
    &P::TagCcName,
    &P::TagCcEmail,
    &P::TagBcc,
    &P::TagBccName,
    &P::TagBccEmail,
    &P::TagMetadata,
};

// ---- Dates

// Seconds since 1970-01-01 00:00 of a day count, the clock time read as universal time (so no time zone
// enters). Taken to the millisecond first, then down to the whole second.
std::int64_t UnixSecondsAsUniversal(TDateTime date) {
    // Subtracting this day count of 1970-01-01 00:00 gives days since the Unix epoch, so 25569.5
    // gives 0.5 days, 43200000 ms and 43200 s.
    constexpr double kUnixEpochDays = 25569.0;
    // Rounding to the nearest millisecond first keeps a date that floating-point error puts a hair
    // below a whole second from losing that second when it is cut down below.
    const auto milliseconds = std::llround((date - kUnixEpochDays) * 86400000.0);
    const std::int64_t seconds = milliseconds / 1000;
    // Integer division truncates toward zero, so a negative count is moved down one: -1080 ms
    // gives -1 by division with remainder -80, and the result is -2, the whole second at or before
    // the instant.
    return milliseconds % 1000 < 0 ? seconds - 1 : seconds;
}

// The parts of a date after the tag's offsets.
DateTimeParts ShiftedParts(TDateTime date, const TTagParams& params, TDateUnit unit) {
    // Each caller passes the unit of the part it reads, hours for HourOf and so on; the date is
    // shifted by the tag's offset parameters in that unit and only then split into parts.
    return DecodeDateTime(ApplyDateOffsets(date, params, unit));
}

// The part-readers below pick one part of the shifted date and hand it to the matching TagValues
// formatter; the run, file, creation, modification and media date tags all use them.
std::string HourOf(TDateTime date, const TTagParams& params) {
    return FormatTimePart(ShiftedParts(date, params, TDateUnit::Hours).Hour, params);
}
std::string MinuteOf(TDateTime date, const TTagParams& params) {
    return FormatTimePart(ShiftedParts(date, params, TDateUnit::Minutes).Minute, params);
}
std::string SecondOf(TDateTime date, const TTagParams& params) {
    return FormatTimePart(ShiftedParts(date, params, TDateUnit::Seconds).Second, params);
}
std::string YearOf(TDateTime date, const TTagParams& params) {
    return FormatYear(ShiftedParts(date, params, TDateUnit::Years).Year, params);
}
std::string MonthOf(TDateTime date, const TTagParams& params) {
    return FormatMonthPart(ShiftedParts(date, params, TDateUnit::Months).Month, params);
}
std::string DayOf(TDateTime date, const TTagParams& params) {
    // Unlike its neighbours, the day formatter receives the whole shifted date rather than a
    // decoded day number.
    return FormatDayPart(ApplyDateOffsets(date, params, TDateUnit::Days), params);
}
std::string UnixTimestampOf(TDateTime date, const TTagParams& params) {
    // Written as a plain decimal, so width or padding parameters do not apply, and a date before
    // 1970 gives a negative number.
    return std::to_string(UnixSecondsAsUniversal(ApplyDateOffsets(date, params, TDateUnit::Seconds)));
}

// A date field of the metadata, read as a metadata date-time; empty when absent or unreadable. An XMP value no
// form reads gives way to the EXIF one of the same name.
std::string MetaDateValue(const TRenInfo& item, std::string_view field, const TTagParams& params,
                          std::string_view defaultFormat) {
    // The caller's default format is handed on, so the same field serves both a date tag
    // ("yyyy-mm-dd") and a time tag ("hh-nn-ss").
    return FormatDateValue(params, item.GetMetaDateTime(field), defaultFormat);
}

// ---- GPS

// Numbers of positions always use "." whatever the user's locale.
std::string FixedText(double value, int decimals) {
    // Fixed notation of a large double can need over three hundred digits before the point, so the
    // buffer holds any value with the few decimals asked for here.
    char buffer[400];
    // std::to_chars ignores the locale, which is what keeps the "."; with 2 decimals 12.5 gives
    // "12.50", and with 0 decimals the value is rounded to a whole number.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // A failed conversion gives an empty text, read like a missing value.
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// Without a position a GPS tag gives nothing (not 0, which is a real place), so a default after "|" can stand in;
// the item learns that it has none. True when there is a position.
bool NoteMissingGps(TRenInfo& item) {
    // With a position the item's status is left as it is.
    if (item.Details().HasGps) return true;
    // Only an item still at kStatusOk is marked, so an earlier status is kept, and a second GPS
    // tag in the same pattern finds the status already set and leaves it.
    if (item.Status == kStatusOk) item.SetStatus(kStatusNoGpsInformation);
    return false;
}

// ---- Duration

std::int64_t DurationSeconds(const TRenInfo& item) {
    // The metadata's "duration" field, taken as a whole number of seconds, feeds every duration
    // tag.
    return item.GetMetaInt("duration");
}

// seconds / divisor rounded to the nearest whole number, halves to the even one.
std::int64_t RoundedQuotient(std::int64_t seconds, std::int64_t divisor) {
    // std::nearbyint in the default rounding mode takes halves to the even neighbour: 5400 s in
    // hours is 1.5 and gives 2, 9000 s is 2.5 and also gives 2.
    return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(seconds) / static_cast<double>(divisor)));
}

// Hours, minutes (0 to 59) and seconds (0 to 59) of a duration, split in whole seconds so that durations of
// more than 24 days do not overflow a count of milliseconds.
SplitDuration SplitSeconds(std::int64_t seconds) {
    SplitDuration parts;
    // Hours are not wrapped at 24: 90061 s gives 25 hours, then 61 s left over, which is 1 minute
    // and 1 second.
    parts.Hours = static_cast<int>(seconds / 3600);
    parts.Minutes = static_cast<int>(seconds % 3600 / 60);
    parts.Seconds = static_cast<int>(seconds % 60);
    return parts;
}

} // namespace

// Registers the rows in table order and works out, for each, whether its handler reads the file's
// content.
void TTagParser::RegisterCatalogue() {
    for (const TCatalogueRow& row : kCatalogue) {
        // A linear search of the handler in kContentHandlers, so rows sharing a handler agree:
        // "video date year" uses TagImgYear and counts as reading content, while "date" and
        // "filesize" do not.
        const bool readsContent = std::find(std::begin(kContentHandlers), std::end(kContentHandlers), row.Handler) !=
                                  std::end(kContentHandlers);
        // AddTag receives the row's own flags, its count of fixed parameters and the flag just
        // derived.
        AddTag(row.Name, row.Handler, row.AlsoWithoutBlanks, row.ZeroPad, row.FixedParams, readsContent);
    }
}

// ---- Name, path and imported values

std::string TTagParser::TagExt(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    // Drops the first character of the extension, so ".jpg" gives "jpg"; the empty check comes
    // first because substr(1) on an empty string throws std::out_of_range.
    return item.Extension.empty() ? std::string() : item.Extension.substr(1);
}

std::string TTagParser::TagName(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    // The item's name as it stands; "word" below reads the same field.
    return item.Name;
}

std::string TTagParser::TagNumFiles(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    // Counts of the item's files and subfolders go through the same width formatter as the run's
    // item count.
    return FormatNumberWidth(item.FileCount, params);
}

std::string TTagParser::TagNumDirs(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return FormatNumberWidth(item.SubfolderCount, params);
}

std::string TTagParser::TagDirName(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    // Shared by "dir name" and "folder name"; the parameters are handed to FolderNameValue.
    return FolderNameValue(item, params);
}

std::string TTagParser::TagCsv(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    // Without a parameter the column is 1, and any value below 1 is raised to 1: "<csv 0>" reads
    // column 1, "<csv 3>" column 3.
    const std::int32_t column = params.empty() ? 1 : TagIntDef(params[0], 1);
    return item.GetCsvValue(column < 1 ? 1 : column);
}

// ---- Date and time of the run

std::string TTagParser::TagDate(const TTagParams& params, int, TRenInfo&, TRunContext& context) {
    // Run dates are read from context.BatchNow, not from the clock, so every run-date tag of a
    // pattern works from one instant.
    return FormatDateValue(params, context.BatchNow, "yyyy-mm-dd");
}

std::string TTagParser::TagTime(const TTagParams& params, int, TRenInfo&, TRunContext& context) {
    return FormatDateValue(params, context.BatchNow, "hh-nn-ss");
}

std::string TTagParser::TagHour(const TTagParams& params, int, TRenInfo&, TRunContext& context) {
    return HourOf(context.BatchNow, params);
}
std::string TTagParser::TagMin(const TTagParams& params, int, TRenInfo&, TRunContext& context) {
    return MinuteOf(context.BatchNow, params);
}
std::string TTagParser::TagSec(const TTagParams& params, int, TRenInfo&, TRunContext& context) {
    return SecondOf(context.BatchNow, params);
}
std::string TTagParser::TagYear(const TTagParams& params, int, TRenInfo&, TRunContext& context) {
    return YearOf(context.BatchNow, params);
}
std::string TTagParser::TagMonth(const TTagParams& params, int, TRenInfo&, TRunContext& context) {
    return MonthOf(context.BatchNow, params);
}
std::string TTagParser::TagDay(const TTagParams& params, int, TRenInfo&, TRunContext& context) {
    return DayOf(context.BatchNow, params);
}

std::string TTagParser::TagUnixTimestamp(const TTagParams& params, int, TRenInfo&, TRunContext& context) {
    return UnixTimestampOf(context.BatchNow, params);
}

// ---- Counters and choices

std::string TTagParser::TagNumItems(const TTagParams& params, int, TRenInfo&, TRunContext& context) {
    // The run's item count from the context, not a per-item value.
    return FormatNumberWidth(context.RunItemCount, params);
}

std::string TTagParser::TagIncNr(const TTagParams& params, int index, TRenInfo& item, TRunContext& context) {
    // The counter tags get the item's index and the context, whose run state the header lists as
    // read and updated by tags.
    return IncNrValue(index, item, params, context);
}

std::string TTagParser::TagDecNr(const TTagParams& params, int index, TRenInfo& item, TRunContext& context) {
    return DecNrValue(index, item, params, context);
}

std::string TTagParser::TagIncAlpha(const TTagParams& params, int index, TRenInfo& item, TRunContext& context) {
    return IncAlphaValue(index, item, params, context);
}

std::string TTagParser::TagIncHex(const TTagParams& params, int index, TRenInfo& item, TRunContext& context) {
    return IncHexValue(index, item, params, context);
}

std::string TTagParser::TagIncRoman(const TTagParams& params, int index, TRenInfo& item, TRunContext& context) {
    return IncRomanValue(index, item, params, context);
}

std::string TTagParser::TagIncNrDir(const TTagParams& params, int, TRenInfo& item, TRunContext& context) {
    // The per-folder counter gets no index; it works from the item, its parameters and the
    // context.
    return IncNrDirValue(item, params, context);
}

std::string TTagParser::TagSwitch(const TTagParams& params, int index, TRenInfo& item, TRunContext& context) {
    // Every parameter reaches SwitchValue as a value, because the "switch" row registers
    // kAllParamsFixed.
    return SwitchValue(index, item, params, context);
}

std::string TTagParser::TagRand(const TTagParams& params, int, TRenInfo&, TRunContext& context) {
    // Unlike "rand str", this tag hands RandValue the context's UsedRandomValues.
    return RandValue(context.UsedRandomValues, params);
}

std::string TTagParser::TagRandStr(const TTagParams& params, int, TRenInfo&, TRunContext&) {
    // Receives only the parameters; nothing of the item or run enters.
    return RandStrValue(params);
}

// ---- Audio values

std::string TTagParser::TagId3Year(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    // A file without a year gives nothing, so a default after "|" can stand in.
    const std::int32_t year = TagIntDef(item.Details().Year, 0);
    // Any year text that TagIntDef turns into 0 gives nothing as well.
    return year == 0 ? std::string() : FormatYear(year, params);
}

std::string TTagParser::TagId3Track(const TTagParams& params, int, TRenInfo& item, TRunContext& context) {
    // Track and disc numbers are formatted with their counts and the run context; the count tags
    // below write the count as a plain number, not using the parameters.
    return FormatTrackNumber(item.Details().Track, params, item.Details().TrackCount, context);
}

std::string TTagParser::TagId3TrackCount(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    return std::to_string(item.Details().TrackCount);
}

std::string TTagParser::TagId3Disc(const TTagParams& params, int, TRenInfo& item, TRunContext& context) {
    return FormatTrackNumber(item.Details().Disc, params, item.Details().DiscCount, context);
}

std::string TTagParser::TagId3DiscCount(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    return std::to_string(item.Details().DiscCount);
}

// ---- Pixel size and resolution

std::string TTagParser::TagWidth(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    // FormatPixelSize is given the item as well as the size; "video width" and "img width" share
    // this handler.
    return FormatPixelSize(item.Details().Width, item, params);
}

std::string TTagParser::TagHeight(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return FormatPixelSize(item.Details().Height, item, params);
}

std::string TTagParser::TagImgDpi(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    // Only the horizontal resolution is read.
    return FormatNumberWidth(item.Details().XResolution, params);
}

// ---- Media date: the clock parts need a date of at least day 1, the calendar parts any date at all.

std::string TTagParser::TagImgHour(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return item.Details().MediaDate < 1.0 ? std::string() : HourOf(item.Details().MediaDate, params);
}

std::string TTagParser::TagImgMin(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return item.Details().MediaDate < 1.0 ? std::string() : MinuteOf(item.Details().MediaDate, params);
}

std::string TTagParser::TagImgSec(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return item.Details().MediaDate < 1.0 ? std::string() : SecondOf(item.Details().MediaDate, params);
}

std::string TTagParser::TagImgYear(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    // The calendar parts accept any positive date: MediaDate 0.5 gives a year here while the hour,
    // minute and second tags above give nothing.
    return item.Details().MediaDate <= 0 ? std::string() : YearOf(item.Details().MediaDate, params);
}

std::string TTagParser::TagImgMonth(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return item.Details().MediaDate <= 0 ? std::string() : MonthOf(item.Details().MediaDate, params);
}

std::string TTagParser::TagImgDay(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return item.Details().MediaDate <= 0 ? std::string() : DayOf(item.Details().MediaDate, params);
}

std::string TTagParser::TagImgSubSec(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    // The sub-second text as stored, parameters not used.
    return item.Details().MediaDateSubSecond;
}

std::string TTagParser::TagVideoDate(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    // No check on MediaDate here, unlike the media date parts; whatever it holds goes to
    // FormatDateValue.
    return FormatDateValue(params, item.Details().MediaDate, "yyyy-mm-dd");
}

std::string TTagParser::TagVideoTime(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return FormatDateValue(params, item.Details().MediaDate, "hh-nn-ss");
}

// ---- Image date fields of the metadata

std::string TTagParser::TagImgDateOriginal(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return MetaDateValue(item, "datetimeoriginal", params, "yyyy-mm-dd");
}

std::string TTagParser::TagImgDateCreate(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    // "img datecreate" and "img timecreate" read the metadata field "datetimedigitized".
    return MetaDateValue(item, "datetimedigitized", params, "yyyy-mm-dd");
}

std::string TTagParser::TagImgTimeOriginal(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return MetaDateValue(item, "datetimeoriginal", params, "hh-nn-ss");
}

std::string TTagParser::TagImgTimeCreate(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return MetaDateValue(item, "datetimedigitized", params, "hh-nn-ss");
}

// ---- GPS position and place

std::string TTagParser::TagGpsLat(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    if (!NoteMissingGps(item)) return {};
    // The whole latitude comes as the item's own text; the parts below are built from the numeric
    // fields.
    return item.GetLatitudeText();
}

std::string TTagParser::TagGpsLatDeg(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    if (!NoteMissingGps(item)) return {};
    // Degrees and minutes with no decimals, seconds with two, each through FixedText.
    return FixedText(item.Details().LatDegrees, 0);
}

std::string TTagParser::TagGpsLatMin(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    if (!NoteMissingGps(item)) return {};
    return FixedText(item.Details().LatMinutes, 0);
}

std::string TTagParser::TagGpsLatSec(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    if (!NoteMissingGps(item)) return {};
    return FixedText(item.Details().LatSeconds, 2);
}

std::string TTagParser::TagGpsLatDir(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    if (!NoteMissingGps(item)) return {};
    // The hemisphere letter as stored on the item.
    return item.Details().LatRef;
}

std::string TTagParser::TagGpsLng(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    if (!NoteMissingGps(item)) return {};
    return item.GetLongitudeText();
}

std::string TTagParser::TagGpsLngDeg(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    if (!NoteMissingGps(item)) return {};
    return FixedText(item.Details().LonDegrees, 0);
}

std::string TTagParser::TagGpsLngMin(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    if (!NoteMissingGps(item)) return {};
    return FixedText(item.Details().LonMinutes, 0);
}

std::string TTagParser::TagGpsLngSec(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    if (!NoteMissingGps(item)) return {};
    return FixedText(item.Details().LonSeconds, 2);
}

std::string TTagParser::TagGpsLngDir(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    if (!NoteMissingGps(item)) return {};
    return item.Details().LonRef;
}

std::string TTagParser::TagGpsAlt(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    // A position without an altitude gives nothing but leaves the status unchanged, because
    // NoteMissingGps has already found the position.
    if (!NoteMissingGps(item) || !item.Details().Altitude) return {};
    return FixedText(*item.Details().Altitude, 0);
}

std::string TTagParser::TagGpsCity(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    if (!NoteMissingGps(item)) return {};
    // Place names come from the item's getters, reached only when a position exists.
    return item.GetCity();
}

std::string TTagParser::TagGpsState(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    if (!NoteMissingGps(item)) return {};
    return item.GetState();
}

std::string TTagParser::TagGpsStateShort(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    if (!NoteMissingGps(item)) return {};
    return item.GetStateShort();
}

std::string TTagParser::TagGpsCountry(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    if (!NoteMissingGps(item)) return {};
    return item.GetCountry();
}

std::string TTagParser::TagGpsCountryShort(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    if (!NoteMissingGps(item)) return {};
    return item.GetCountryShort();
}

// ---- File dates: the item's new dates, which a Timestamp method earlier in the list may have changed.

std::string TTagParser::TagDateCreated(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return FormatDateValue(params, item.NewCreated, "yyyy-mm-dd");
}

std::string TTagParser::TagTimeCreated(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return FormatDateValue(params, item.NewCreated, "hh-nn-ss");
}

std::string TTagParser::TagHourCreated(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    // The creation date parts have no folder check, unlike the modification parts, so a folder
    // item gets them too.
    return HourOf(item.NewCreated, params);
}

std::string TTagParser::TagMinCreated(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return MinuteOf(item.NewCreated, params);
}

std::string TTagParser::TagSecCreated(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return SecondOf(item.NewCreated, params);
}

std::string TTagParser::TagYearCreated(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return YearOf(item.NewCreated, params);
}

std::string TTagParser::TagMonthCreated(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return MonthOf(item.NewCreated, params);
}

std::string TTagParser::TagDayCreated(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return DayOf(item.NewCreated, params);
}

std::string TTagParser::TagUnixTimestampCreated(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return UnixTimestampOf(item.NewCreated, params);
}

std::string TTagParser::TagDateModified(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return FormatDateValue(params, item.NewModified, "yyyy-mm-dd");
}

std::string TTagParser::TagTimeModified(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return FormatDateValue(params, item.NewModified, "hh-nn-ss");
}

// The parts of the modification date are file values: a folder item gives none.

std::string TTagParser::TagHourModified(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return item.IsFile ? HourOf(item.NewModified, params) : std::string();
}

std::string TTagParser::TagMinModified(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return item.IsFile ? MinuteOf(item.NewModified, params) : std::string();
}

std::string TTagParser::TagSecModified(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return item.IsFile ? SecondOf(item.NewModified, params) : std::string();
}

std::string TTagParser::TagYearModified(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return item.IsFile ? YearOf(item.NewModified, params) : std::string();
}

std::string TTagParser::TagMonthModified(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return item.IsFile ? MonthOf(item.NewModified, params) : std::string();
}

std::string TTagParser::TagDayModified(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return item.IsFile ? DayOf(item.NewModified, params) : std::string();
}

std::string TTagParser::TagUnixTimestampModified(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    // No folder check here, unlike the other modification parts, so a folder item still gets a
    // timestamp.
    return UnixTimestampOf(item.NewModified, params);
}

// ---- File content and pieces of the name

std::string TTagParser::TagFileContent(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    // Registered with 3 fixed parameters, which FileBytesTagValue receives together with the item.
    return FileBytesTagValue(item, params);
}

std::string TTagParser::TagFileLine(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return FileLineTagValue(item, params);
}

std::string TTagParser::TagSubstr(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    // "substr" and "rsubstr" cut from GetNewBaseName(), while "word" works on item.Name.
    return SubstrValue(item.GetNewBaseName(), params);
}

std::string TTagParser::TagRSubstr(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return RSubstrValue(item.GetNewBaseName(), params);
}

std::string TTagParser::TagWord(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return WordValue(item.Name, params);
}

// ---- Size

std::string TTagParser::TagFileSize(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    // The second argument steps through the units: 0 for "filesize" and "filesize b", 1 for kb, up
    // to 4 for tb.
    return FileSizeValue(item.Size, 0, params);
}

std::string TTagParser::TagFileSizeKb(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return FileSizeValue(item.Size, 1, params);
}

std::string TTagParser::TagFileSizeMb(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return FileSizeValue(item.Size, 2, params);
}

std::string TTagParser::TagFileSizeGb(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return FileSizeValue(item.Size, 3, params);
}

std::string TTagParser::TagFileSizeTb(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return FileSizeValue(item.Size, 4, params);
}

std::string TTagParser::TagFileSizeText(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    // Parameters are not used; FileSizeText picks its own wording from the size.
    return FileSizeText(item.Size);
}

// ---- Duration, from the metadata's "duration" in seconds

std::string TTagParser::TagVideoDuration(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    const std::int64_t seconds = DurationSeconds(item);
    // Only the first character of the first parameter counts, in either case, so "h", "H" and
    // "hours" all ask for hours; no parameter or an empty one gives '\0' and the split form.
    const char unit = params.empty() || params[0].empty() ? '\0' : params[0][0];
    switch (unit) {
    case 'h':
    case 'H':
        // 5400 s gives 2 here (1.5 rounded to even), 90 with "m" and 5400 with "s", which is the
        // count unchanged.
        return std::to_string(RoundedQuotient(seconds, 3600));
    case 'm':
    case 'M':
        return std::to_string(RoundedQuotient(seconds, 60));
    case 's':
    case 'S':
        return std::to_string(seconds);
    default: {
        // Any other first letter gives the split form: 3725 s becomes 1 hour, 2 minutes and 5
        // seconds for DurationText.
        const SplitDuration parts = SplitSeconds(seconds);
        return DurationText(parts.Hours, parts.Minutes, parts.Seconds);
    }
    }
}

std::string TTagParser::TagVideoHour(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    // The hour part of a duration can pass 23; 90061 s gives 25 before formatting.
    return FormatTimePart(SplitSeconds(DurationSeconds(item)).Hours, params);
}

std::string TTagParser::TagVideoMin(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return FormatTimePart(SplitSeconds(DurationSeconds(item)).Minutes, params);
}

std::string TTagParser::TagVideoSec(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return FormatTimePart(SplitSeconds(DurationSeconds(item)).Seconds, params);
}

// ---- Other sources

// ExifTool runs outside the program and may fail in many ways; a failure marks the item and leaves the tag
// empty rather than ending the pattern.
std::string TTagParser::TagExifTool(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    try {
        // Without a parameter the key is empty; otherwise its letters A to Z are lowered before
        // the lookup.
        const std::string key = params.empty() ? std::string() : AsciiLowerCase(params[0]);
        return item.GetMetaDictionary().GetValue(key);
    } catch (const std::exception& error) {
        // Only the first failure is recorded, and its message goes to StatusDetail; an item
        // already carrying a status keeps it.
        if (item.Status == kStatusOk) {
            item.SetStatus(kStatusExifToolError);
            item.StatusDetail = error.what();
        }
    } catch (...) {
        // An exception not derived from std::exception marks the item with no detail text.
        if (item.Status == kStatusOk) item.SetStatus(kStatusExifToolError);
    }
    // Both failure paths end here with an empty value, so the rest of the pattern still expands.
    return {};
}

std::string TTagParser::TagMd5(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    // The checksum, media type and file type tags return the item's getters as they are,
    // parameters not used.
    return item.GetMD5();
}
std::string TTagParser::TagSha1(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    return item.GetSHA1();
}
std::string TTagParser::TagMediaType(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    return item.GetMediaType();
}
std::string TTagParser::TagFileType(const TTagParams&, int, TRenInfo& item, TRunContext&) {
    return item.GetFileTypeName();
}

std::string TTagParser::TagFromName(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    // Each e-mail tag passes EmailFieldValue a field key that matches its own tag name.
    return EmailFieldValue("fromname", item, params);
}

std::string TTagParser::TagFromEmail(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return EmailFieldValue("fromemail", item, params);
}

std::string TTagParser::TagTo(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return EmailFieldValue("to", item, params);
}

std::string TTagParser::TagToName(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return EmailFieldValue("toname", item, params);
}

std::string TTagParser::TagToEmail(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return EmailFieldValue("toemail", item, params);
}

std::string TTagParser::TagCc(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return EmailFieldValue("cc", item, params);
}

std::string TTagParser::TagCcName(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return EmailFieldValue("ccname", item, params);
}

std::string TTagParser::TagCcEmail(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return EmailFieldValue("ccemail", item, params);
}

std::string TTagParser::TagBcc(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return EmailFieldValue("bcc", item, params);
}

std::string TTagParser::TagBccName(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return EmailFieldValue("bccname", item, params);
}

std::string TTagParser::TagBccEmail(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    return EmailFieldValue("bccemail", item, params);
}

std::string TTagParser::TagMetadata(const TTagParams& params, int, TRenInfo& item, TRunContext&) {
    // With no parameter there is no field name, so nothing is read.
    if (params.empty()) return {};
    const TTagParams rest(params.begin() + 1, params.end());
    // With parameters "Artist" and "x", MetaValue receives the key "artist" and the list ["x"].
    return MetaValue(item, AsciiLowerCase(params[0]), rest);
}

} // namespace qorv
