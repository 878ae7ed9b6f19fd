/*
 * Stores the script method's settings (scripts kept as text fields, with line breaks coded in the
 * key=value form) and applies it by building and running JavaScript. For each run the engine is
 * given four texts in order: a prelude with the log function, the item proxies and the app object;
 * the user's prescript; the user's script wrapped as a function; and a loop that calls that
 * function for each item and writes its result back as the new name. The first text that fails
 * stops the run, and its error goes into a program-wide state together with the log lines. Apply
 * then gives that error to every item, and windows read the state between runs.
 */
#include "methods/Script.h"

#include "core/Config.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "metadata/MetaData.h"
#include "methods/MethodFactory.h"
#include "methods/MethodFields.h"
#include "methods/ScriptApi.h"
#include "methods/ScriptHost.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cctype>
#include <initializer_list>
#include <memory>
#include <utility>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kKeyScript = "script";
constexpr const char* kKeyPreScript = "prescript";

// Each prelude and loop line ends with this break, and so does the script just before its
// function's closing brace.
constexpr std::string_view kLineBreak = "\r\n";

const TBatchMethodRegistration kScriptRegistration{
    {"script", {"TRenMethod_Script"}, "lang.methodname_script", "Script", &CreateBatchMethod<TBatchMethodScript>}};

// The scripts keep their line breaks in the key=value form, coded.
template <class M> TMethodField<M> ScriptTextField(const char* key, std::string M::*member, std::string_view emptyAs) {
    TMethodField<M> field = TextField(key, key, member, emptyAs);
    const std::string fallback(emptyAs);
    // An empty stored value reads back as the fallback, so an empty "script" restores
    // kDefaultScript while an empty "prescript" stays empty.
    field.ReadLegacy = [member, fallback](M& method, const std::string& text) {
        method.*member = text.empty() ? fallback : TBatchMethod::UnescapeLineBreaks(text);
    };
    field.WriteLegacy = [member](const M& method) { return TBatchMethod::EscapeLineBreaks(method.*member); };
    return field;
}

const TMethodFields<TBatchMethodScript> kScriptFields = {
    ScriptTextField(kKeyScript, &TBatchMethodScript::Script, TBatchMethodScript::kDefaultScript),
    ScriptTextField(kKeyPreScript, &TBatchMethodScript::PreScript, ""),
    ApplyToField(kKeyApplyTo, kKeyApplyTo, &TBatchMethodScript::ApplyTo),
};

// The outcome of the last run; the desktop program's script windows read it between runs.
struct TScriptState {
    bool HasRun = false;
    std::string Error;
    std::vector<std::string> LogLines;
};

// A function-local static: one state for the whole program, made on first use; Run clears it at
// its start, so it only holds the last run's outcome.
TScriptState& ScriptState() {
    static TScriptState state;
    return state;
}

// Defines what every script builds on: the log function, the item proxies (reads and writes go to the item
// through the natives) and the app object. Stored scripts are written against these texts.
constexpr std::array<std::string_view, 3> kPreludeHead = {
    R"(var log = function(val, ...vals) { var prepareForLog = (v) => { return typeof v == "object" ? JSON.stringify(v, null, 2) : String(v); }; appLog(app.currentItem == null ? -1 : app.currentIndex, prepareForLog(val), ...(vals.map(v => prepareForLog(v)))) };)",
    R"(function RenInfo(index) { this.index = index; this.metadata = function(field) { return _Qorv_metadata(index, field); }; this.csv = function(col) { return _Qorv_csv(index, col); } };)",
    R"(var renInfoHandler = {get: function(target, prop, receiver) { if (prop == 'index') { return target.index; } if (prop == 'metadata' || prop == 'csv') { return target[prop].bind(target); } return RenInfoProperty(target.index, prop); }, set: function(target, prop, value) { if (value instanceof Date) value = value.toISOString(); return SetRenInfoProperty(target.index, prop, value); }};)",
};
// These need `items` and `log` already defined: itemCount is read from items.length when this line
// runs. formatDate shifts the UTC milliseconds by the time zone offset in minutes, so the native
// receives local wall-clock time.
constexpr std::array<std::string_view, 4> kPreludeTail = {
    R"(var app = {parseTags: function(tags) { return parseTags(app.currentIndex, tags); }, exifToolValue: function(tags) { return exifToolValue(app.currentIndex, tags); }, log: log, currentIndex: 0, currentItem: null, itemCount: items.length, prevItem: null, getItem: function(index) { return items[index]; }, metadata: function(field) { return _Qorv_metadata(app.currentIndex, field); }, readFileText: function(filename) { return _Qorv_readFileText(filename); }, readFileLines: function(filename) { return (_Qorv_readFileText(filename) || "").split("\n"); },  formatDate(date, format) { if (typeof date == "string") { date = new Date(date); } return _Qorv_formatDate(date.getTime() - date.getTimezoneOffset() * 60000, format); } };)",
    "var console = {log: log};",
    "var document = app;",
    "var window = app;",
};

void AppendLines(std::string& text, std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) {
        text += line;
        text += kLineBreak;
    }
}

// A metadata key a script can write as item.key: a letter, then letters, digits and underscores.
bool IsScriptIdentifier(std::string_view name) {
    // For example "Date_2" passes, while "2nd", "_x" and "" fail.
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name.front()))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

} // namespace

const std::string& ScriptError() {
    return ScriptState().Error;
}

const std::vector<std::string>& ScriptLogLines() {
    return ScriptState().LogLines;
}

bool ScriptHasRun() {
    return ScriptState().HasRun;
}

void AddScriptLogLine(std::string line) {
    ScriptState().LogLines.push_back(std::move(line));
}

// ---- The method

std::string TBatchMethodScript::GetDisplayName() const {
    return TranslateText("lang.methodname_script", "Script");
}

std::string TBatchMethodScript::GetMethodName() const {
    return "script";
}

void TBatchMethodScript::LoadFromJSON(const Json& object) {
    LoadFieldsFromJSON(*this, kScriptFields, object);
}

Json TBatchMethodScript::SaveToJSON() const {
    return SaveFieldsToJSON(*this, kScriptFields);
}

void TBatchMethodScript::LoadFromStrings(const TNameValueList& list) {
    LoadFieldsFromStrings(*this, kScriptFields, list);
}

void TBatchMethodScript::SaveToStrings(TNameValueList& list) const {
    SaveFieldsToStrings(*this, kScriptFields, list);
}

// The whole list goes through one engine run. On any error every item gets kStatusInvalidScript
// with the same detail, including items the loop had already renamed before the failure.
void TBatchMethodScript::Apply(const TRenInfoRefs& items, bool, TRunContext& context) {
    TScriptRun run(items, context);
    run.PreScript = PreScript;
    run.Script = Script;
    run.ApplyTo = ApplyTo;
    run.Run();
    const std::string& error = ScriptError();
    if (error.empty()) return;
    for (TRenInfo* item : items) {
        item->SetStatus(kStatusInvalidScript);
        item->StatusDetail = error;
    }
}

// Does nothing: Apply handles every item in its single run.
void TBatchMethodScript::ApplyItem(TRenInfo&, int, TRunContext&) {}

// ---- One run

void TScriptRun::Run() {
    TScriptState& state = ScriptState();
    state.HasRun = true;
    state.Error.clear();
    state.LogLines.clear();
    // Read once per run and passed to each of the four evaluations alike.
    const bool strict = Config().ScriptStrict;
    try {
        const std::string prelude = PreludeText();
        const std::string itemFunction = ItemFunctionText();
        const std::string loop = LoopText();
        // The engine is made fresh per run, so no globals from an earlier run's scripts remain.
        const std::unique_ptr<TScriptEngine> engine = CreateScriptEngine(TimeLimit(Items.size()));
        RegisterScriptApi(*engine, *this);
        // The order is needed: the prescript and the item function may use the prelude's names,
        // and the loop calls _itemFunc, which must be defined first. std::as_const makes
        // PreScript's pointer const like the other three.
        for (const std::string* text : {&prelude, &std::as_const(PreScript), &itemFunction, &loop}) {
            if (engine->Evaluate(*text, strict)) continue;
            state.Error = engine->ErrorText();
            // A timeout's message is also logged, so a reader of the log lines sees why the run
            // stopped.
            if (engine->TimedOut()) state.LogLines.push_back(engine->ErrorText());
            break;
        }
    } catch (const EScriptEngineError& error) {
        state.Error = error.what();
    }
}

TRenInfo* TScriptRun::ScriptItemAt(std::int32_t index) const {
    // Out-of-range indexes such as -1 or Items.size() give null rather than reading past the list.
    if (index < 0 || static_cast<std::size_t>(index) >= Items.size()) return nullptr;
    return Items[static_cast<std::size_t>(index)];
}

std::string TScriptRun::PreludeText() const {
    std::string text;
    // A rough guess for the fixed texts plus the per-item share; the string grows past it if
    // needed.
    text.reserve(4096 + Items.size() * 48);
    AppendLines(text, {kPreludeHead[0], kPreludeHead[1], kPreludeHead[2]});
    // The same array of item proxies a literal of one "new Proxy(new RenInfo(i), renInfoHandler)" per item
    // would give, built by a loop: the engine parsed such a literal at several microseconds per item, more than
    // the whole item function costs. The function keeps its counter out of the scripts' global scope.
    text += "var items = (function(count) { var list = new Array(count); for (var i = 0; i < count; i++) "
            "list[i] = new Proxy(new RenInfo(i), renInfoHandler); return list; })(";
    // The count of proxies is fixed when the prelude is built, so the loop's app.itemCount equals
    // Items.size().
    text += std::to_string(Items.size());
    text += ");";
    text += kLineBreak;
    AppendLines(text, {kPreludeTail[0], kPreludeTail[1], kPreludeTail[2], kPreludeTail[3]});
    return text;
}

// The closing brace goes on a line of its own, so that a script whose last line is a line comment works.
std::string TScriptRun::ItemFunctionText() const {
    // For example the script "return item.name // keep" still closes, because the "}" follows the
    // break instead of falling inside the comment.
    return "var _itemFunc = function(index, item) { " + Script + std::string(kLineBreak) + "}";
}

std::string TScriptRun::LoopText() const {
    const char* newName = "";
    // Builds the JavaScript expression that turns the function's result into the whole new name.
    // For Extension, "jpg" and ".jpg" both give the new basename followed by ".jpg".
    switch (ApplyTo) {
    case TApplyTo::Name:
        newName = "newName+item.ext";
        break;
    case TApplyTo::Extension:
        newName = "item.newBasename+((newName!='' && newName[0]=='.')?'':'.')+newName";
        break;
    case TApplyTo::NameAndExtension:
        newName = "newName";
        break;
    }
    std::string text;
    AppendLines(text, {"for (var index=0; index<app.itemCount; index++ ) {", "var item = items[index];",
                       "app.currentIndex = index;", "app.currentItem = item;",
                       "var newName = _itemFunc.call(item, index, item);"});
    // A function that returns nothing leaves item.newName as it was; `==` also treats a returned
    // null this way.
    AppendLines(text, {"item.newName = (newName == undefined) ? item.newName : " + std::string(newName) + ";",
                       "app.prevItem = item;", "}"});
    return text;
}

std::chrono::milliseconds TScriptRun::TimeLimit(std::size_t itemCount) {
    // Three seconds plus ten milliseconds per item: 1000 items give 3000 + 10000 = 13000 ms.
    return std::chrono::milliseconds(3000 + 10 * static_cast<std::int64_t>(itemCount));
}

std::vector<std::string> TScriptRun::GetCompletionItems(std::string_view word) {
    // All three words name one object, since the prelude sets document and window to app.
    if (word == "app" || word == "document" || word == "window")
        return {"currentIndex: integer [readonly]",
                "currentItem: object [readonly]",
                "exifToolValue(tag): string",
                "formatDate(date, format): string",
                "getItem(index): object",
                "itemCount: integer [readonly]",
                "log(str)",
                "parseTags(tags): string",
                "prevItem: object [readonly]",
                "readFileLines(filename): array",
                "readFileText(filename): string"};
    if (word == "item") {
        std::vector<std::string> entries(ItemProperties.begin(), ItemProperties.end());
        entries.emplace_back("csv(columnIndex): string");
        entries.emplace_back("metadata(fieldName): string");
        for (const std::string& name : TMetaDataDictionary::GetKeyNames())
            entries.push_back(IsScriptIdentifier(name) ? name + ": string" : "metadata('" + name + "'): string");
        return entries;
    }
    // An empty word offers the two top-level objects; any other word gets nothing.
    if (word.empty()) return {"app: object", "item: object"};
    return {};
}

} // namespace qorv
