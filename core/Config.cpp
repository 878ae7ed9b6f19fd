/*
 * Keeps the program settings and reads them from and writes them to "config.json". Each stored key
 * is a TConfigKey with its own read and write functions, built once in file order, and Load and
 * Save both walk that table. When Load stops on an error, the current values of the failed key and
 * of every key after it are recorded as unread. Save then keeps the file's stored value of each
 * such key unless the member has changed since. Save re-reads the existing file and overwrites
 * only the table keys, so other keys in the file remain. Config() hands out one shared instance
 * that holds the defaults until Open or Load runs.
 */
#include "core/Config.h"

#include "base/NameTexts.h"
#include "core/DataPaths.h"
#include "core/FileAssociation.h"
#include "platform/EntryOperations.h"
#include "platform/Process.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

namespace qorv {

using Json = nlohmann::ordered_json;

namespace {

// Also used when a stored separator text is empty.
constexpr const char* DefaultWordSeparators = " .,_-()[]{}!";
// Also used when the stored exception text holds no words.
constexpr const char* DefaultTitleCaseExceptions =
    "a;an;and;as;at;but;by;de;etc;for;in;nor;of;on;or;per;the;to;v;via;von;vs";
constexpr const char* DefaultReadFileExtensions = ".csv;.json;.txt";

// Spellings of the image date field: the first of each value is the one written.
struct TDateFieldName {
    const char* Name;
    TImageDateField Field;
};
// DateFieldKey writes the first name listed for a field, so a stored "dateoriginal" is read as
// DateTimeOriginal and written back as "datetimeoriginal".
constexpr TDateFieldName DateFieldNames[] = {
    {"datetaken", TImageDateField::DateTaken},
    {"datedigitized", TImageDateField::DateDigitized},
    {"timedigitized", TImageDateField::DateDigitized},
    {"datetimeoriginal", TImageDateField::DateTimeOriginal},
    {"dateoriginal", TImageDateField::DateTimeOriginal},
    {"exiftool_datetimeoriginal", TImageDateField::DateTimeOriginal},
    {"gpsdatetime", TImageDateField::GpsDateTime},
    {"exiftool_gpsdatetime", TImageDateField::GpsDateTime},
    {"modifydate", TImageDateField::ModifyDate},
    {"datecreated", TImageDateField::DateCreated},
    {"createdate", TImageDateField::CreateDate},
};

const char* DateFieldKey(TImageDateField field) {
    for (const auto& entry : DateFieldNames)
        if (entry.Field == field) return entry.Name;
    // A field value absent from the table is written as "datetaken".
    return "datetaken";
}

// The match is exact, which is why the caller lowers the key first; an unknown name reads as
// DateTaken.
TImageDateField DateFieldFromKey(std::string_view key) {
    for (const auto& entry : DateFieldNames)
        if (key == entry.Name) return entry.Field;
    return TImageDateField::DateTaken;
}

const char* MethodDescriptionKey(TMethodDescriptionMode mode) {
    switch (mode) {
    case TMethodDescriptionMode::Always:
        return "always";
    case TMethodDescriptionMode::Never:
        return "never";
    case TMethodDescriptionMode::Auto:
        break;
    }
    // Auto, and any value not named in the switch, is written as "auto".
    return "auto";
}

// The lower-cased words of a ";"-separated text (spaces belong to the words), sorted and without
// duplicates or empty words.
std::set<std::string> WordSet(std::string_view text) {
    const std::string lower = Utf8LowerCase(text);
    std::set<std::string> words;
    std::size_t start = 0;
    // The "<=" together with the min on a missing ';' takes the word after the last separator.
    // Example: "The;;of;" gives {"of", "the"}, and an empty text gives an empty set.
    while (start <= lower.size()) {
        const auto end = std::min(lower.find(';', start), lower.size());
        if (end > start) words.insert(lower.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// The words come out in the set's sorted order, joined by ';'.
std::string JoinWords(const std::set<std::string>& words) {
    std::string text;
    for (const auto& word : words) {
        if (!text.empty()) text += ';';
        text += word;
    }
    return text;
}

[[noreturn]] void InvalidTypeCast(const std::string& key) {
    throw EDataFileError("Invalid type cast: \"" + key + "\" has the wrong JSON type");
}

// Integers may be stored as any JSON number; a fraction is rounded and the value kept within 32 bits.
int ToInt(const Json& value) {
    if (value.is_number_unsigned())
        return static_cast<int>(std::min<std::uint64_t>(value.get<std::uint64_t>(), std::numeric_limits<int>::max()));
    if (value.is_number_integer())
        return static_cast<int>(std::clamp<std::int64_t>(value.get<std::int64_t>(), std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    // std::round rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3; 5e10 is
    // capped at the int maximum.
    const double number = std::round(value.get<double>());
    return static_cast<int>(
        std::clamp<double>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The text of one element of a stored string list: strings as they are, numbers and booleans in their JSON
// form; anything else cannot be a text.
std::string ElementText(const Json& element, const std::string& key) {
    if (element.is_string()) return element.get<std::string>();
    // Example: the number 12 gives "12", true gives "true", and 1.5 gives "1.5". Null, arrays and
    // objects raise.
    if (element.is_number() || element.is_boolean()) return element.dump();
    InvalidTypeCast(key);
}

Json WindowSizeToJson(const TWindowSize& size) {
    Json object = Json::object();
    // Width and height are written only above 99 and monitors only above 1, and "maximized" only
    // when set. Left and top are always written.
    if (size.Width > 99) object["width"] = size.Width;
    if (size.Height > 99) object["height"] = size.Height;
    object["left"] = size.Left;
    object["top"] = size.Top;
    if (size.Monitors > 1) object["monitors"] = size.Monitors;
    if (size.Maximized) object["maximized"] = true;
    return object;
}

void ReadWindowSize(const Json& object, TWindowSize& size) {
    const auto readInt = [&object](const char* key, int& member) {
        // A missing or non-number value keeps the member as it is, and nothing raises here.
        if (auto it = object.find(key); it != object.end() && it->is_number()) member = ToInt(*it);
    };
    readInt("width", size.Width);
    readInt("height", size.Height);
    readInt("left", size.Left);
    readInt("top", size.Top);
    readInt("monitors", size.Monitors);
    if (auto it = object.find("maximized"); it != object.end() && it->is_boolean()) size.Maximized = it->get<bool>();
}

// One key of "config.json": how its member is read (the value is nullptr when the key is missing) and
// written. The table below lists the keys in file order.
struct TConfigKey {
    std::string Name;
    // Receives nullptr when the file lacks the key.
    std::function<void(TConfig&, const Json*)> Read;
    std::function<Json(const TConfig&)> Write;
};

TConfigKey BoolKey(const char* name, bool TConfig::*member) {
    return {name,
            [member](TConfig& c, const Json* v) {
                // A missing or non-boolean value keeps the member's current value.
                if (v && v->is_boolean()) c.*member = v->get<bool>();
            },
            [member](const TConfig& c) { return Json(c.*member); }};
}

TConfigKey IntKey(const char* name, int TConfig::*member, int (*rule)(int) = nullptr) {
    return {name,
            [member, rule](TConfig& c, const Json* v) {
                if (!v || !v->is_number()) return;
                const int value = ToInt(*v);
                // Example for "main.list.limit": a stored 4000 is below 5000 and becomes 30000,
                // while 6000 stays 6000.
                c.*member = rule ? rule(value) : value;
            },
            [member](const TConfig& c) { return Json(c.*member); }};
}

// `fallback` is what a missing or mistyped value gives; nullptr keeps the member's current value.
TConfigKey TextKey(const char* name, std::string TConfig::*member, const char* fallback = nullptr,
                   std::string (*rule)(std::string) = nullptr) {
    return {name,
            [member, fallback, rule](TConfig& c, const Json* v) {
                // The rule is applied only to a stored string, never to the fallback.
                if (v && v->is_string())
                    c.*member = rule ? rule(v->get<std::string>()) : v->get<std::string>();
                else if (fallback)
                    c.*member = fallback;
            },
            [member](const TConfig& c) { return Json(c.*member); }};
}

TConfigKey StringListKey(const char* name, std::vector<std::string> TConfig::*member) {
    return {name,
            [member, key = std::string(name)](TConfig& c, const Json* v) {
                (c.*member).clear();
                if (!v) return;
                if (!v->is_array()) InvalidTypeCast(key);
                for (const auto& element : *v)
                    (c.*member).push_back(ElementText(element, key));
            },
            [member](const TConfig& c) { return Json(c.*member); }};
}

std::vector<TConfigKey> BuildKeys() {
    using C = TConfig;
    std::vector<TConfigKey> keys = {
        TextKey("language", &C::Language, ""),
        {"rename.replacechar",
         [](C& c, const Json* v) {
             if (!v || !v->is_string()) return;
             const auto value = v->get<std::string>();
             // A value containing a rejected byte is replaced by "_".
             c.ReplaceChar = IsAcceptableReplaceChar(value) ? value : "_";
         },
         [](const C& c) { return Json(c.ReplaceChar); }},
        BoolKey("rename.replacechar.disabled", &C::ReplaceCharDisabled),
        BoolKey("rename.incnr.zeropadding", &C::IncNrZeroPadding),
        BoolKey("rename.incnr.skipunchecked", &C::IncNrSkipUnchecked),
        {"rename.wordseparator",
         [](C& c, const Json* v) {
             if (!v || !v->is_string()) return;
             const auto value = v->get<std::string>();
             // SetWordSeparators keeps the byte set that TitleCase reads in step with the text.
             c.SetWordSeparators(value.empty() ? DefaultWordSeparators : value);
         },
         [](const C& c) { return Json(c.WordSeparator); }},
        BoolKey("rename.pairrename", &C::PairRename),
        {"rename.titlecaseexceptions",
         [](C& c, const Json* v) {
             if (!v || !v->is_string()) return;
             c.TitleCaseExceptions = WordSet(v->get<std::string>());
             // A text holding only ';' or nothing yields no words, and the defaults apply instead.
             if (c.TitleCaseExceptions.empty()) c.TitleCaseExceptions = WordSet(DefaultTitleCaseExceptions);
         },
         [](const C& c) { return Json(JoinWords(c.TitleCaseExceptions)); }},
        BoolKey("main.list.grid", &C::ListGrid),
        BoolKey("main.list.stripes", &C::ListStripes),
        IntKey("main.list.limit", &C::ListLimit, [](int v) { return v < 5000 ? 30000 : v; }),
        BoolKey("main.helpgettingstarted", &C::HelpGettingStarted),
        BoolKey("main.checkforupdates", &C::CheckForUpdates),
        BoolKey("main.methodquickadd", &C::MethodQuickAdd),
        IntKey("main.methodquickadd.height", &C::MethodQuickAddHeight),
        BoolKey("main.startbuttonleft", &C::StartButtonLeft),
        BoolKey("main.skipprerenaming", &C::SkipPreRenaming),
        IntKey("main.addfilesafterbatch", &C::AddFilesAfterBatch),
        BoolKey("main.dragdrop.sort", &C::DragDropSort),
        BoolKey("main.menu.groupnames", &C::MenuGroupNames),
        TextKey("main.menu.position", &C::MenuPosition, nullptr,
                [](std::string v) -> std::string {
                    // The value is lowered first, so "Top" is kept as "top"; anything besides
                    // "top" and "list" becomes "auto".
                    v = AsciiLowerCase(v);
                    return v == "top" || v == "list" ? v : "auto";
                }),
        {"main.menu.sizing",
         [](C& c, const Json* v) {
             if (!v || !v->is_string()) return;
             const std::string value = AsciiLowerCase(v->get<std::string>());
             // The raw value goes through SetMenuSizing first, so a previous "compact" or "normal"
             // is kept in MenuSizing2. An unknown value is then replaced by "compact". The
             // "main.menu.sizing2" key comes later in the table, so a stored value of it overrides
             // what was kept here.
             c.SetMenuSizing(value);
             if (value != "normal" && value != "supercompact") c.SetMenuSizing("compact");
         },
         [](const C& c) { return Json(c.MenuSizing); }},
        TextKey("main.menu.sizing2", &C::MenuSizing2, nullptr,
                [](std::string v) -> std::string { return AsciiLowerCase(v) == "normal" ? "normal" : "compact"; }),
        IntKey("main.leftpanel.width", &C::LeftPanelWidth),
        BoolKey("main.foldermode", &C::FolderMode),
        TextKey("main.methods.folder", &C::MethodsFolder),
        TextKey("main.folderpanel.path", &C::FolderPanelPath),
        BoolKey("main.folderpanel.showfiles", &C::FolderPanelShowFiles),
        BoolKey("main.folderpanel.fav.show", &C::FolderPanelFavShow),
        IntKey("main.folderpanel.fav.height", &C::FolderPanelFavHeight),
        BoolKey("main.extensionchangewarning", &C::ExtensionChangeWarning),
        TextKey("colormode", &C::ColorMode, "auto"),
        {"main.methoddescription",
         [](C& c, const Json* v) {
             // Unlike most keys, a missing or mistyped value here resets the member to Auto.
             const std::string value = v && v->is_string() ? AsciiLowerCase(v->get<std::string>()) : "auto";
             c.MethodDescription = value == "always"  ? TMethodDescriptionMode::Always
                                   : value == "never" ? TMethodDescriptionMode::Never
                                                      : TMethodDescriptionMode::Auto;
         },
         [](const C& c) { return Json(MethodDescriptionKey(c.MethodDescription)); }},
        IntKey("script.editor.tabsize", &C::ScriptEditorTabSize),
        IntKey("script.editor.fontsize", &C::ScriptEditorFontSize),
        BoolKey("script.editor.scrollpasteol", &C::ScriptEditorScrollPastEol),
        BoolKey("script.editor.suggestions", &C::ScriptEditorSuggestions),
        {"script.read_file_extensions",
         [](C& c, const Json* v) {
             if (!v || !v->is_string()) return;
             c.ReadFileExtensions = WordSet(v->get<std::string>());
             if (c.ReadFileExtensions.empty()) c.ReadFileExtensions = WordSet(DefaultReadFileExtensions);
         },
         [](const C& c) { return Json(Utf8LowerCase(JoinWords(c.ReadFileExtensions))); }},
        TextKey("script.load.state", &C::ScriptLoadState),
        BoolKey("script.load.ask", &C::ScriptLoadAsk),
        BoolKey("script.strict", &C::ScriptStrict),
        {"image.datefield",
         [](C& c, const Json* v) {
             // The value is lowered before the exact lookup, so "DateTaken" matches "datetaken".
             if (v && v->is_string()) c.ImageDateField = DateFieldFromKey(AsciiLowerCase(v->get<std::string>()));
         },
         [](const C& c) { return Json(DateFieldKey(c.ImageDateField)); }},
        BoolKey("image.dontanalyze", &C::ImageDontAnalyze),
        BoolKey("video.dontanalyze", &C::VideoDontAnalyze),
        BoolKey("music.dontanalyze", &C::MusicDontAnalyze),
        BoolKey("document.dontanalyze", &C::DocumentDontAnalyze),
        IntKey("image.gps.population.min", &C::GpsPopulationMin, [](int v) { return std::clamp(v, 1000, 1000000); }),
        TextKey("webservice.host", &C::WebServiceHost),
        BoolKey("adddir.subfolders", &C::AddDirSubfolders),
        TextKey("adddir.path", &C::AddDirPath),
        TextKey("adddir.mask", &C::AddDirMask),
        TextKey("adddir.regex", &C::AddDirRegex),
        BoolKey("adddir.notmatching", &C::AddDirNotMatching),
        IntKey("inserttag.pageindex", &C::InsertTagPageIndex),
        TextKey("undo.listview.columns.width", &C::UndoColumnsWidth),
        TextKey("targetfileactions.listview.columns.width", &C::TargetFileActionsColumnsWidth),
        TextKey("targetfileactions.move.folder", &C::TargetFileActionsMoveFolder),
        TextKey("targetfileactions.rename.option", &C::TargetFileActionsRenameOption),
        TextKey("targetfileactions.rename.pattern", &C::TargetFileActionsRenamePattern),
        TextKey("addfolderchoice.files", &C::AddFolderChoiceFiles),
        BoolKey("addfolderchoice.subfolders", &C::AddFolderChoiceSubfolders),
        TextKey("addfolderchoice.mask", &C::AddFolderChoiceMask),
        TextKey("addfolderchoice.regex", &C::AddFolderChoiceRegex),
        BoolKey("addfolderchoice.notmatching", &C::AddFolderChoiceNotMatching),
        BoolKey("addfolderchoice.addrootfolders", &C::AddFolderChoiceAddRootFolders),
        BoolKey("addfolderchoice.addsubfolders", &C::AddFolderChoiceAddSubfolders),
        TextKey("csvimport.basefolder", &C::CsvImportBaseFolder),
        TextKey("csvimport.separator", &C::CsvImportSeparator),
        BoolKey("csvimport.header", &C::CsvImportHeader),
        IntKey("csvimport.column.original", &C::CsvImportColumnOriginal),
        IntKey("csvimport.column.new", &C::CsvImportColumnNew),
        IntKey("csvimport.encoding", &C::CsvImportEncoding),
        IntKey("csvsettings.encoding", &C::CsvSettingsEncoding),
        TextKey("csvsettings.separator", &C::CsvSettingsSeparator),
        BoolKey("csvsettings.header", &C::CsvSettingsHeader),
        TextKey("csvsettings.quote", &C::CsvSettingsQuote),
        BoolKey("csvsettings.quoteall", &C::CsvSettingsQuoteAll),
        TextKey("export.format", &C::ExportFormat),
        TextKey("export.fields", &C::ExportFields),
        TextKey("export.fields.names", &C::ExportFieldsNames),
        TextKey("export.txt.encoding", &C::ExportTxtEncoding),
        TextKey("export.txt.field", &C::ExportTxtField, ""),
        TextKey("export.csv.encoding", &C::ExportCsvEncoding),
        TextKey("export.csv.separator", &C::ExportCsvSeparator),
        BoolKey("export.csv.header", &C::ExportCsvHeader),
        TextKey("export.csv.quote", &C::ExportCsvQuote),
        BoolKey("export.csv.quoteall", &C::ExportCsvQuoteAll),
        IntKey("export.json.indentation", &C::ExportJsonIndentation),
        BoolKey("export.json.compact", &C::ExportJsonCompact),
        TextKey("export.html.datalayout", &C::ExportHtmlDataLayout),
        BoolKey("export.html.includeimages", &C::ExportHtmlIncludeImages),
        IntKey("jsconsole.filter.index", &C::JsConsoleFilterIndex),
        TextKey("jsconsole.filter.match", &C::JsConsoleFilterMatch),
        IntKey("jsconsole.filter.matchindex", &C::JsConsoleFilterMatchIndex),
    };

    for (const auto& column : {std::pair{"columns.files", &C::FileColumns}, {"columns.folders", &C::FolderColumns}}) {
        // Named copies, not structured bindings: lambdas cannot capture those in every compiler the fuzz build uses.
        const char* name = column.first;
        const auto member = column.second;
        keys.push_back({name,
                        [member, key = std::string(name)](C& c, const Json* v) {
                            // A missing key keeps the columns the constructor loaded. A stored
                            // null is not an array and raises here before
                            // TColumnList::LoadFromJSON sees it.
                            if (!v) return;
                            if (!v->is_array()) InvalidTypeCast(key);
                            (c.*member).LoadFromJSON(*v);
                        },
                        [member](const C& c) { return (c.*member).SaveToJSON(); }});
    }
    keys.push_back({"windowsizes",
                    [](C& c, const Json* v) {
                        if (!v) return;
                        if (!v->is_object()) InvalidTypeCast("windowsizes");
                        // Entries are read one at a time into freshly made map entries, so a
                        // non-object entry raises with the earlier windows already read.
                        c.WindowSizes.clear();
                        for (const auto& [name, size] : v->items()) {
                            if (!size.is_object()) InvalidTypeCast("windowsizes");
                            ReadWindowSize(size, c.WindowSizes[name]);
                        }
                    },
                    [](const C& c) {
                        Json object = Json::object();
                        for (const auto& [name, size] : c.WindowSizes)
                            object[name] = WindowSizeToJson(size);
                        return object;
                    }});
    keys.push_back({"methods.defaults",
                    [](C& c, const Json* v) {
                        if (!v) return;
                        if (!v->is_object()) InvalidTypeCast("methods.defaults");
                        // Earlier defaults are dropped only after the value has proven to be an
                        // object.
                        c.MethodDefaults.clear();
                        // Only objects can be a method's settings; anything else is skipped.
                        for (const auto& [name, settings] : v->items())
                            if (settings.is_object()) c.MethodDefaults[name] = settings;
                    },
                    [](const C& c) {
                        Json object = Json::object();
                        for (const auto& [name, settings] : c.MethodDefaults)
                            object[name] = settings;
                        return object;
                    }});
    keys.push_back(StringListKey("methods.recent", &C::RecentMethods));
    keys.push_back(StringListKey("patterns", &C::Patterns));
    keys.push_back(StringListKey("fav_tags", &C::FavouriteTags));
    keys.push_back(
        {"fav_folders",
         [](C& c, const Json* v) {
             // Cleared before the checks, so a missing key means no favourites.
             c.FavouriteFolders.clear();
             if (!v) return;
             if (!v->is_array()) InvalidTypeCast("fav_folders");
             for (const auto& element : *v) {
                 if (!element.is_object()) InvalidTypeCast("fav_folders");
                 TFavouriteFolder folder;
                 // Both "name" and "value" are required; either one may be a string, a number or a
                 // boolean.
                 for (auto [member, text] : {std::pair{"name", &folder.Name}, std::pair{"value", &folder.Value}}) {
                     const auto it = element.find(member);
                     if (it == element.end())
                         throw EDataFileError(std::string("Unknown object member: \"") + member + "\"");
                     *text = ElementText(*it, "fav_folders");
                 }
                 c.FavouriteFolders.push_back(std::move(folder));
             }
         },
         [](const C& c) {
             Json array = Json::array();
             for (const auto& folder : c.FavouriteFolders)
                 array.push_back(Json{{"name", folder.Name}, {"value", folder.Value}});
             return array;
         }});
    keys.push_back(StringListKey("commandpalette.recent", &C::CommandPaletteRecent));
    return keys;
}

const std::vector<TConfigKey>& ConfigKeys() {
    // Built on the first call and then shared by every Load, ReadValues and Save.
    static const std::vector<TConfigKey> keys = BuildKeys();
    return keys;
}

// The existing "config.json": an empty object when there is none; raises when it cannot be read or is not
// a JSON object.
Json ReadConfigFile(const std::string& path) {
    if (PathNotFound(path)) return Json::object();
    return LoadJsonObjectFromFile(path);
}

// Starts this program's own executable with one argument, without waiting for it.
void LaunchSelf(const char* verb) {
    const std::string exe = OwnExecutablePath();
    // With no executable path nothing is started.
    if (exe.empty()) return;
    StartProgram(exe, {verb});
}

// Null until SetFileAssociationProvider is called; the registration queries report false while it
// is null.
const TFileAssociation* fileAssociationProvider = nullptr;

} // namespace

bool IsAcceptableReplaceChar(std::string_view value) {
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes below 0x20, 0x7F and characters IsForbiddenNameChar rejects are refused.
        // Bytes of 0x80 and above pass, so UTF-8 characters are allowed.
        if (byte < 0x20 || byte == 0x7F || IsForbiddenNameChar(c)) return false;
    }
    return true;
}

void SetFileAssociationProvider(const TFileAssociation* provider) {
    fileAssociationProvider = provider;
}

const TFileAssociation* GetFileAssociationProvider() {
    return fileAssociationProvider;
}

TConfig::TConfig() {
    // Goes through SetWordSeparators so the byte set is filled along with the text.
    SetWordSeparators(DefaultWordSeparators);
    TitleCaseExceptions = WordSet(DefaultTitleCaseExceptions);
    ReadFileExtensions = WordSet(DefaultReadFileExtensions);
    FileColumns.LoadDefaults();
    FolderColumns.LoadDefaults();
}

TConfig::TConfig(const TConfig&) = default;
TConfig::TConfig(TConfig&&) = default;
TConfig& TConfig::operator=(const TConfig&) = default;
TConfig& TConfig::operator=(TConfig&&) = default;
TConfig::~TConfig() = default;

void TConfig::SetDefaults() {
    // A fresh object holds every default; the folder choice, the saved patterns and what the last load
    // left unread are not settings of the file and stay.
    TConfig fresh;
    fresh.GlobalSettings = std::move(GlobalSettings);
    fresh.Patterns = std::move(Patterns);
    fresh.unreadKeys_ = std::move(unreadKeys_);
    *this = std::move(fresh);
}

void TConfig::Load() {
    GlobalSettings.EnsureLoaded();
    // A folder that cannot be made is not reported here: the first write into it fails and says why.
    CreateFolderPath(GetDataPath(TDataPathKind::DataFolder));
    CreateFolderPath(GetDataPath(TDataPathKind::UndoFolder));

    const auto& keys = ConfigKeys();
    // Stores the current value of each key from `first` on, in its written form. Save compares
    // against these values to tell members that the user has since changed from members that only
    // hold defaults. Example: if the third element of "columns.files" raises, that key and every
    // later one are recorded. Unless one of them changes afterwards, Save leaves their stored text
    // in the file as it was.
    const auto rememberUnread = [&](std::size_t first) {
        for (std::size_t i = first; i < keys.size(); ++i)
            unreadKeys_[keys[i].Name] = keys[i].Write(*this);
    };
    // Cleared first so a successful load leaves no unread keys from an earlier call.
    unreadKeys_.clear();
    Json file;
    try {
        file = ReadConfigFile(GetDataPath(TDataPathKind::Config));
    } catch (...) {
        // An unreadable or non-object file leaves every key unread.
        rememberUnread(0);
        throw;
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto it = file.find(keys[i].Name);
        try {
            // Keys are read in table order, so a key's read may rely on those before it, as
            // "main.menu.sizing2" does on "main.menu.sizing".
            keys[i].Read(*this, it == file.end() ? nullptr : &*it);
        } catch (...) {
            // The key that failed was read only in part: its stored value counts as unread as well.
            rememberUnread(i);
            throw;
        }
    }
}

void TConfig::ReadValues(const Json& values) {
    const auto& keys = ConfigKeys();
    // Only keys present in `values` are read, and names outside the table are ignored. A list key
    // that is absent is therefore not cleared, unlike in Load. Errors propagate and record nothing
    // as unread.
    for (auto member = values.begin(); member != values.end(); ++member) {
        const auto key =
            std::find_if(keys.begin(), keys.end(), [&](const TConfigKey& k) { return k.Name == member.key(); });
        if (key != keys.end()) key->Read(*this, &*member);
    }
}

void TConfig::Open() {
    try {
        // Every exception of Load is swallowed.
        Load();
    } catch (...) {
        // The desktop program always starts; the defaults and whatever was read stand.
    }
}

void TConfig::Save() {
    const std::string path = GetDataPath(TDataPathKind::Config);
    // Re-reading the file keeps the keys the table does not know. If that read raises, nothing is
    // written.
    Json file = ReadConfigFile(path);
    file["program"] = std::string(ProductTitle);
    file["version"] = ProgramVersion;
    for (const auto& key : ConfigKeys()) {
        Json value = key.Write(*this);
        // A key that still equals its recorded unread value keeps the file's text, provided the
        // file has the key; otherwise the current value is written.
        if (const auto unread = unreadKeys_.find(key.Name);
            unread != unreadKeys_.end() && unread->second == value && file.contains(key.Name))
            continue;
        file[key.Name] = std::move(value);
    }
    SaveJsonObjectToFile(path, file);
}

void TConfig::SetMenuSizing(const std::string& value) {
    // Remembers the last "compact" or "normal" value. Example: going from "normal" to
    // "supercompact" leaves MenuSizing2 as "normal".
    if (MenuSizing == "compact" || MenuSizing == "normal") MenuSizing2 = MenuSizing;
    MenuSizing = value;
}

void TConfig::SetWordSeparators(const std::string& value) {
    WordSeparator = value;
    // The set is indexed by the unsigned byte value, so bytes above 127 are marked correctly.
    WordSeparatorSet.reset();
    for (const char c : value)
        WordSeparatorSet.set(static_cast<unsigned char>(c));
}

TWindowSize& TConfig::GetWindowSize(const std::string& name) {
    // A name without an entry gets a default-constructed size, which is stored.
    return WindowSizes[name];
}

const nlohmann::ordered_json* TConfig::GetMethodDefaults(const std::string& methodName) const {
    const auto it = MethodDefaults.find(methodName);
    // Null when the method has no stored defaults.
    return it == MethodDefaults.end() ? nullptr : &it->second;
}

void TConfig::SetMethodDefaults(const std::string& methodName, nlohmann::ordered_json settings) {
    // A value that is not an object is ignored. The three removed members are never kept as
    // defaults.
    if (!settings.is_object()) return;
    for (const char* member : {"active", "description", "condition"})
        settings.erase(member);
    MethodDefaults[methodName] = std::move(settings);
}

bool TConfig::IsContextMenuRegistered() const {
    const TFileAssociation* provider = GetFileAssociationProvider();
    return provider && provider->IsContextMenuRegistered();
}

bool TConfig::IsFileAssociated() const {
    const TFileAssociation* provider = GetFileAssociationProvider();
    return provider && provider->IsRegistered();
}

void TConfig::SetContextMenu(bool doRegister) const {
    // Registration runs in a separate start of this program, and this call does not wait for it.
    LaunchSelf(doRegister ? "registercontextmenu" : "unregistercontextmenu");
}

void TConfig::SetFileAssociation(bool add) const {
    LaunchSelf(add ? "addfileassociation" : "removefileassociation");
}

int TConfig::GetLocation() {
    GlobalSettings.EnsureLoaded();
    return GlobalSettings.Location;
}

void TConfig::SetLocation(int value) {
    // The file is written first and then reloaded, so GetLocation reports the new value.
    WriteGlobalSettingsLocation(GetDataPath(TDataPathKind::GlobalSettings), value);
    GlobalSettings.Reload();
}

bool TConfig::IsPortable() {
    // Location 1 means portable.
    return GetLocation() == 1;
}

bool TConfig::CanUsePortable() {
    const std::string folder = GetDataPath(TDataPathKind::ProgramFolder);
    // Portable use needs the global settings file, a program folder outside the system prefixes,
    // and a writable program folder.
    return PathExists(GetDataPath(TDataPathKind::GlobalSettings)) && !IsInProgramFiles() && FolderWritable(folder);
}

bool TConfig::IsInProgramFiles() const {
    const std::string folder = GetDataPath(TDataPathKind::ProgramFolder);
    // A plain prefix test: "/usr/local/bin/" counts, while a folder under the home directory does
    // not.
    for (const std::string_view system : {"/usr/", "/opt/", "/snap/"})
        if (std::string_view(folder).starts_with(system)) return true;
    return false;
}

TConfig& Config() {
    // Created on the first call with the defaults; nothing is read from disk until Open or Load
    // runs.
    static TConfig config;
    return config;
}

} // namespace qorv
