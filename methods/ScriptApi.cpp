/*
 * Implements the native functions that RegisterScriptApi binds as globals of one run's engine.
 * Each native reads its arguments through TScriptArgs, uses the first one as an item index
 * resolved by TScriptRun::ScriptItemAt, and then reads or writes that item. Property reads look up
 * a lower-case name table and fall back to the item's metadata. Property writes accept only new
 * names, new paths and new dates. Dates leave as ISO text and come back through
 * ParseScriptDateTime. The lambdas hold run by reference, so run must outlive every call the
 * engine makes.
 */
#include "methods/ScriptApi.h"

#include "base/DateTexts.h"
#include "base/Numbers.h"
#include "core/RenInfo.h"
#include "methods/BatchFileStore.h"
#include "methods/Script.h"
#include "methods/ScriptHost.h"
#include "platform/Unicode.h"
#include "tags/PreparedTags.h"
#include "tags/TagValues.h"

#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <unordered_map>

namespace qorv {

namespace {

using TValue = TScriptValue;
using TGetter = TValue (*)(TRenInfo& item);

// Added to seconds / 86400 to turn Unix seconds into a TDateTime day count; for example, 86400 s
// gives 25570.
constexpr double kUnixEpochDays = 25569;
constexpr double kSecondsPerDay = 86400;

// A value of 0 or less means the item has no date, so the script gets null rather than text.
TValue DateValue(TDateTime value) {
    return value > 0 ? TValue::Text(FormatIsoDateTime(value)) : TValue::Null();
}

// The readable item properties by lower-case name; every other name reads the metadata field of that name.
const std::unordered_map<std::string, TGetter>& ItemPropertyGetters() {
    // Built once, on the first call. The keys must stay lower case because ItemProperty
    // lower-cases names before the lookup; "ext" and "extension" read the same field.
    static const std::unordered_map<std::string, TGetter> getters = {
        {"name", [](TRenInfo& item) { return TValue::Text(item.Name); }},
        {"newname", [](TRenInfo& item) { return TValue::Text(item.NewName); }},
        {"path", [](TRenInfo& item) { return TValue::Text(item.Folder); }},
        {"newpath", [](TRenInfo& item) { return TValue::Text(item.NewFolder); }},
        {"ext", [](TRenInfo& item) { return TValue::Text(item.Extension); }},
        {"extension", [](TRenInfo& item) { return TValue::Text(item.Extension); }},
        {"newext", [](TRenInfo& item) { return TValue::Text(item.GetNewExtension()); }},
        {"newbasename", [](TRenInfo& item) { return TValue::Text(item.GetNewBaseName()); }},
        {"filename", [](TRenInfo& item) { return TValue::Text(item.FullPath); }},
        {"errormessage", [](TRenInfo& item) { return TValue::Text(item.StatusDetail); }},
        {"errorcode", [](TRenInfo& item) { return TValue::Number(item.Status); }},
        {"size", [](TRenInfo& item) { return TValue::Number(static_cast<double>(item.Size)); }},
        {"isimage", [](TRenInfo& item) { return TValue::Boolean(item.IsImage); }},
        {"isvideo", [](TRenInfo& item) { return TValue::Boolean(item.IsVideo); }},
        {"isaudio", [](TRenInfo& item) { return TValue::Boolean(item.IsAudio); }},
        {"isdocument", [](TRenInfo& item) { return TValue::Boolean(item.IsDocument); }},
        {"gpsexists", [](TRenInfo& item) { return TValue::Boolean(item.Details().HasGps); }},
        {"mediatype", [](TRenInfo& item) { return TValue::Text(item.GetMediaType()); }},
        {"checked", [](TRenInfo& item) { return TValue::Boolean(item.Checked); }},
        {"mediadate", [](TRenInfo& item) { return DateValue(item.Details().MediaDate); }},
        {"modifieddate", [](TRenInfo& item) { return DateValue(item.Modified); }},
        {"createddate", [](TRenInfo& item) { return DateValue(item.Created); }},
    };
    return getters;
}

// The natives of one run. Each checks its argument count and item index first: a call that names no item, or
// lacks arguments, gives undefined and changes nothing.

// The item named by the first argument, when there are at least `count` arguments.
TRenInfo* ItemOf(TScriptRun& run, TScriptArgs& args, std::size_t count) {
    // The count check comes before reading argument 0, so a call without an index gives null.
    // Int32 follows ToInt32 (2.7 reads as 2), and a failing conversion raises out of the native.
    if (args.Count() < count) return nullptr;
    return run.ScriptItemAt(args.Int32(0));
}

// Needs an index and at least one value. The values after the index are joined with ", ", so
// appLog(0, "a", 5) writes "a, 5". The line always reaches the run's log, even when the index
// names no item; the item's ScriptLog gets it only when the item exists, ended by CRLF.
TValue AppLog(TScriptRun& run, TScriptArgs& args) {
    if (args.Count() < 2) return TValue::Undefined();
    TRenInfo* item = run.ScriptItemAt(args.Int32(0));
    std::string line;
    for (std::size_t index = 1; index < args.Count(); ++index) {
        if (index > 1) line += ", ";
        line += args.Text(index);
    }
    if (item) {
        std::string& log = item->EditDetails().ScriptLog;
        log += line;
        log += "\r\n";
    }
    AddScriptLogLine(std::move(line));
    return TValue::Undefined();
}

TValue ParseTags(TScriptRun& run, TScriptArgs& args) {
    TRenInfo* item = ItemOf(run, args, 2);
    if (!item) return TValue::Undefined();
    // The script's index is passed on as the index ReplaceTags works with, together with the run's
    // context.
    return TValue::Text(TPreparedTags::ReplaceTags(args.Text(1), *item, args.Int32(0), run.Context));
}

TValue ExifToolValue(TScriptRun& run, TScriptArgs& args) {
    TRenInfo* item = ItemOf(run, args, 2);
    return item ? TValue::Text(item->ExifToolValue(args.Text(1))) : TValue::Undefined();
}

TValue Metadata(TScriptRun& run, TScriptArgs& args) {
    TRenInfo* item = ItemOf(run, args, 2);
    return item ? TValue::Text(item->GetMetaValue(args.Text(1))) : TValue::Undefined();
}

TValue Csv(TScriptRun& run, TScriptArgs& args) {
    TRenInfo* item = ItemOf(run, args, 2);
    if (!item) return TValue::Undefined();
    // A column text that is not an integer reads column 0.
    const std::optional<std::int32_t> column = ParseInteger32(args.Text(1));
    return TValue::Text(item->GetCsvValue(column.value_or(0)));
}

TValue ItemProperty(TScriptRun& run, TScriptArgs& args) {
    TRenInfo* item = ItemOf(run, args, 2);
    // Symbols come from the engine itself (conversions and inspections of a proxy), never from a script's
    // item.name, and have no text.
    if (!item || args.IsSymbol(1)) return TValue::Undefined();
    // Lower-casing makes item.NewName and item.newname read the same property; names outside the
    // table reach GetMetaValue in lower case.
    const std::string name = AsciiLowerCase(args.Text(1));
    const auto& getters = ItemPropertyGetters();
    const auto getter = getters.find(name);
    if (getter != getters.end()) return getter->second(*item);
    return TValue::Text(item->GetMetaValue(name));
}

// Unknown names are accepted and ignored, so that strict-mode scripts do not fail on them.
TValue SetItemProperty(TScriptRun& run, TScriptArgs& args) {
    TRenInfo* item = ItemOf(run, args, 3);
    if (!item) return TValue::Undefined();
    // A symbol key counts as set but changes nothing.
    if (args.IsSymbol(1)) return TValue::Boolean(true);
    const std::string name = AsciiLowerCase(args.Text(1));
    if (name == "newname") {
        item->NewName = args.Text(2);
    } else if (name == "newpath") {
        item->NewFolder = args.Text(2);
    } else if (name == "newmodifieddate") {
        // A text that parses to 0 (unreadable) leaves the item's date as it was.
        const TDateTime date = ParseScriptDateTime(args.Text(2));
        if (date > 0) item->SetNewModified(date);
    } else if (name == "newcreateddate") {
        const TDateTime date = ParseScriptDateTime(args.Text(2));
        if (date > 0) item->SetNewCreated(date);
    }
    return TValue::Boolean(true);
}

TValue ReadFileText(TScriptArgs& args) {
    if (args.Count() < 1) return TValue::Undefined();
    const std::string fileName = args.Text(0);
    // A failed read becomes a log line and undefined rather than an error thrown in the script.
    try {
        return TValue::Text(TBatchFileStore::ReadFileText(fileName));
    } catch (const std::exception& error) {
        AddScriptLogLine("readFileText: " + std::string(error.what()) + ": " + fileName);
        return TValue::Undefined();
    }
}

// The milliseconds are the wall-clock time of a Date, as if it were universal time.
TValue FormatDate(TScriptArgs& args) {
    if (args.Count() < 2) return TValue::Undefined();
    // Milliseconds become whole seconds, rounded to nearest under the current rounding mode; for
    // example, 86400000 ms gives 86400 s, which is day 25570.
    const double seconds = std::nearbyint(args.Number(0) / 1000);
    // Written as !(seconds > 0) so that NaN is rejected too; zero and negative times give
    // undefined.
    if (!(seconds > 0) || !std::isfinite(seconds)) return TValue::Undefined();
    return TValue::Text(FormatDateTimePattern(args.Text(1), kUnixEpochDays + seconds / kSecondsPerDay));
}

// The number of `count` digits at 1-based position `start`.
std::optional<int> DatePart(std::string_view text, std::size_t start, std::size_t count) {
    const std::string_view part = SliceAt(text, start, count);
    // A slice cut short at the end of the text, or holding any non-digit, makes the whole date
    // unreadable.
    if (part.size() != count || !IsAllDigits(part)) return std::nullopt;
    return ParseNumberPart(part);
}

} // namespace

void RegisterScriptApi(TScriptEngine& engine, TScriptRun& run) {
    // The declared counts (1, or 2 for _Qorv_formatDate) are only the functions' declared arity;
    // each native checks the count it actually needs.
    engine.DefineFunction("appLog", 1, [&run](TScriptArgs& args) { return AppLog(run, args); });
    engine.DefineFunction("parseTags", 1, [&run](TScriptArgs& args) { return ParseTags(run, args); });
    engine.DefineFunction("exifToolValue", 1, [&run](TScriptArgs& args) { return ExifToolValue(run, args); });
    engine.DefineFunction("_Qorv_metadata", 1, [&run](TScriptArgs& args) { return Metadata(run, args); });
    engine.DefineFunction("_Qorv_csv", 1, [&run](TScriptArgs& args) { return Csv(run, args); });
    engine.DefineFunction("RenInfoProperty", 1, [&run](TScriptArgs& args) { return ItemProperty(run, args); });
    engine.DefineFunction("SetRenInfoProperty", 1, [&run](TScriptArgs& args) { return SetItemProperty(run, args); });
    engine.DefineFunction("_Qorv_readFileText", 1, &ReadFileText);
    engine.DefineFunction("_Qorv_formatDate", 2, &FormatDate);
}

TDateTime ParseScriptDateTime(std::string_view text) {
    // 19 bytes is the shortest text that reaches the last field, the seconds at bytes 18-19.
    if (text.size() < 19) return 0;
    DateTimeParts parts;
    const std::optional<int> year = DatePart(text, 1, 4), month = DatePart(text, 6, 2), day = DatePart(text, 9, 2),
                             hour = DatePart(text, 12, 2), minute = DatePart(text, 15, 2),
                             second = DatePart(text, 18, 2);
    if (!year || !month || !day || !hour || !minute || !second) return 0;
    parts.Year = *year;
    parts.Month = *month;
    parts.Day = *day;
    parts.Hour = *hour;
    parts.Minute = *minute;
    parts.Second = *second;
    // Fields that are digits but out of range, such as month 13, fail to encode and give 0.
    const std::optional<TDateTime> date = TryEncodeDateTime(parts);
    if (!date) return 0;
    // A "Z" or "z" anywhere in the text marks universal time, which is converted to local; without
    // one, the fields are taken as local time already.
    if (text.find_first_of("Zz") != std::string_view::npos) return UniversalToLocal(*date);
    return *date;
}

} // namespace qorv
