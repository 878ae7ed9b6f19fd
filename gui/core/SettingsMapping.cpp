/*
 * Describes the settings dialog's controls as data. BuildControls fills one list, built on first
 * use, where each control carries its object name, page, kind, caption and a Load/Store pair of
 * lambdas. Load reads a TConfig field into a QVariant and Store writes a QVariant back. The
 * lambdas hold only member pointers or conversion functions, never a config, so the one list
 * serves any TConfig passed in. Loading and storing walk that list to move values between a config
 * and a map keyed by control name, and storing reports whether the language or colour mode
 * changed. Beside this sit the word-separator check, the offered languages, and moving the data
 * folder with its files.
 */
#include "gui/core/SettingsMapping.h"

#include "base/NameTexts.h"
#include "core/DataPaths.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "platform/FileReads.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace qorv {

namespace {

using P = TSettingsPage;
using K = TSettingsControlKind;

// Fills only the fields every kind shares; the callers add Load, Store and any kind-specific
// fields afterwards.
TSettingsControl Control(const char* name, P page, K kind, const char* key, const char* caption) {
    TSettingsControl control;
    control.Name = name;
    control.Page = page;
    control.Kind = kind;
    control.CaptionKey = key;
    control.Caption = caption;
    return control;
}

// The member pointer is copied into both lambdas, so `&C::ListGrid` makes a control that reads and
// writes `config.ListGrid` of whichever config it is given.
TSettingsControl CheckBox(const char* name, P page, const char* key, const char* caption, bool TConfig::*member) {
    TSettingsControl control = Control(name, page, K::CheckBox, key, caption);
    control.Load = [member](TConfig& config) { return QVariant(config.*member); };
    control.Store = [member](TConfig& config, const QVariant& value) { config.*member = value.toBool(); };
    return control;
}

// `load` returns the selected entry index and `store` receives it. Store goes through
// QVariant::toInt, so a value of -1 (nothing selected) reaches `store` as -1, and each caller's
// store must map it.
TSettingsControl Choice(const char* name, P page, const char* key, const char* caption,
                        std::vector<TSettingsEntry> entries, std::function<int(const TConfig&)> load,
                        std::function<void(TConfig&, int)> store) {
    TSettingsControl control = Control(name, page, K::Choice, key, caption);
    control.Entries = std::move(entries);
    control.Load = [load = std::move(load)](TConfig& config) { return QVariant(load(config)); };
    control.Store = [store = std::move(store)](TConfig& config, const QVariant& value) {
        store(config, value.toInt());
    };
    return control;
}

// The conversions are moved into the lambdas, so each control owns its own copy of them.
TSettingsControl Text(const char* name, P page, const char* key, const char* caption,
                      std::function<QString(const TConfig&)> load,
                      std::function<void(TConfig&, const QString&)> store) {
    TSettingsControl control = Control(name, page, K::Text, key, caption);
    control.Load = [load = std::move(load)](TConfig& config) { return QVariant(load(config)); };
    control.Store = [store = std::move(store)](TConfig& config, const QVariant& value) {
        store(config, value.toString());
    };
    return control;
}

// A whole number typed into an edit; a text that is no number keeps the setting as it is.
TSettingsControl NumberText(const char* name, P page, const char* key, const char* caption, int TConfig::*member) {
    return Text(
        name, page, key, caption, [member](const TConfig& config) { return QString::number(config.*member); },
        [member](TConfig& config, const QString& text) {
            bool isNumber = false;
            const int value = text.trimmed().toInt(&isNumber);
            if (isNumber) config.*member = value;
        });
}

TSettingsControl UpDown(const char* name, P page, const char* key, const char* caption, int TConfig::*member,
                        int minimum, int maximum) {
    // Keeps NumberText's load and store, so the value is still a QString; only the kind and the
    // up-down bounds change.
    TSettingsControl control = NumberText(name, page, key, caption, member);
    control.Kind = K::Number;
    control.Minimum = minimum;
    control.Maximum = maximum;
    return control;
}

// The entry whose stored text is `value`, else `fallback`.
int IndexOf(const std::vector<std::string>& values, const std::string& value, int fallback) {
    const auto found = std::find(values.begin(), values.end(), value);
    return found == values.end() ? fallback : static_cast<int>(found - values.begin());
}

// The stored text of entry `index`, else `fallback`.
std::string ValueAt(const std::vector<std::string>& values, int index, const std::string& fallback) {
    // Out-of-range indices, including the -1 of an empty choice, give `fallback` rather than
    // reading past the vector.
    return index >= 0 && index < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(index)] : fallback;
}

// A ";"-separated word list goes through the rules "config.json" is read with (lower case, sorted, no
// duplicates), so the dialog and a later load can never disagree about it.
void StoreWordList(TConfig& config, const char* key, const QString& text) {
    // The key must be the one the config reads from "config.json", or the text is not applied.
    config.ReadValues(nlohmann::ordered_json{{key, S(text)}});
}

// A std::set iterates in sorted order, so the edit shows the words sorted and joined by ";", the
// separator StoreWordList's reading rules split on.
QString JoinWords(const std::set<std::string>& words) {
    QStringList list;
    for (const std::string& word : words)
        list << Q(word);
    return list.join(';');
}

// These stored texts line up by position with the Choice entries they back; reordering one without
// the other would swap what gets saved.
const std::vector<std::string> kMenuPositions = {"auto", "list", "top"};
const std::vector<std::string> kMenuSizings = {"supercompact", "compact", "normal"};
const std::vector<std::string> kColorModes = {"auto", "dark", "light"};
// Seven entries on the image-date Choice; indices 0..6 are the only ones loaded or stored.
constexpr int kImageDateFieldCount = 7;
// "Ask" is the last entry of "Add files when batch ends" and stores this value.
constexpr int kAddFilesAsk = 100;

// Controls are added page by page in the order of SettingsPages; SettingsControls promises that
// order to callers.
std::vector<TSettingsControl> BuildControls() {
    using C = TConfig;
    std::vector<TSettingsControl> controls;
    const auto add = [&controls](TSettingsControl control) { controls.push_back(std::move(control)); };

    TSettingsControl language = Control("cbLanguage", P::Environment, K::Language, "lang.lbllanguage", "Language:");
    // A Language control carries no Entries; its value is the language code as text.
    language.Load = [](TConfig& config) { return QVariant(Q(config.Language)); };
    language.Store = [](TConfig& config, const QVariant& value) {
        // An empty code (no language selected) keeps the current language, so clearing the combo
        // box never erases the setting.
        if (const QString code = value.toString(); !code.isEmpty()) config.Language = S(code);
    };
    add(std::move(language));

    add(CheckBox("chkShowGrid", P::Program, "lang.chkshowgrid", "Show grid", &C::ListGrid));
    add(CheckBox("chkGridStripes", P::Program, "lang.chkgridstripes", "Grid stripes", &C::ListStripes));
    add(CheckBox("chkShowHelpGettingStarted", P::Program, "lang.chkshowhelpgettingstarted", "Show help getting started",
                 &C::HelpGettingStarted));
    add(CheckBox("mniCheckForUpdatesAtStart", P::Program, "lang.mnicheckforupdatesatstart",
                 "Check for updates at start up", &C::CheckForUpdates));
    add(CheckBox("chkShowMethodButtonBar", P::Program, "lang.chkshowmethodbuttonbar", "Show add method button bar",
                 &C::MethodQuickAdd));
    add(CheckBox("chkStartButtonLeft", P::Program, "lang.chkstartbuttonleft", "Show start button to the left",
                 &C::StartButtonLeft));
    add(CheckBox("chkDragDropSort", P::Program, "lang.chkdragdropsort", "Sort items when added with drag and drop",
                 &C::DragDropSort));
    add(Choice(
        "cbMenuPosition", P::Program, "lang.lblmenuposition", "Menu position:",
        {{"lang.txtauto", "Auto"}, {"lang.txttopoflist", "Top of list"}, {"lang.txttopofwindow", "Top of window"}},
        [](const C& c) { return IndexOf(kMenuPositions, c.MenuPosition, 0); },
        [](C& c, int index) { c.MenuPosition = ValueAt(kMenuPositions, index, "auto"); }));
    // Built into a variable first so InitialEntry can be set before it is added.
    TSettingsControl sizing = Choice(
        "cbMenuSizing", P::Program, "lang.lblmenusizing", "Menu sizing:",
        {{"lang.txtsupercompact", "Super compact"}, {"lang.txtcompact", "Compact"}, {"lang.txtnormal", "Normal"}},
        [](const C& c) { return IndexOf(kMenuSizings, c.MenuSizing, 2); },
        [](C& c, int index) {
            // Any index outside 0..2 stores "normal". MenuSizing2 records only "compact" or
            // "normal"; picking "supercompact" leaves its earlier value in place.
            const std::string value = ValueAt(kMenuSizings, index, "normal");
            c.SetMenuSizing(value);
            if (value != "supercompact") c.MenuSizing2 = value;
        });
    // Entry 2 is "Normal", matching the load fallback for an unknown stored text.
    sizing.InitialEntry = 2;
    add(std::move(sizing));
    add(CheckBox("chkMenuGroupNames", P::Program, "lang.chkmenugroupnames", "Show menu group names",
                 &C::MenuGroupNames));
    add(Choice(
        "cbColorMode", P::Program, "lang.lblcolormode",
        "Color mode:", {{"lang.txtauto", "Auto"}, {"lang.txtdark", "Dark"}, {"lang.txtlight", "Light"}},
        [](const C& c) { return IndexOf(kColorModes, c.ColorMode, 0); },
        [](C& c, int index) {
            const std::string value = ValueAt(kColorModes, index, "auto");
            // Auto is written only when it differs from the effective current mode, treating an
            // empty ColorMode as "auto". An empty value therefore stays empty, and
            // StoreSettingsValues reports no colour-mode change.
            if (value != (c.ColorMode.empty() ? "auto" : c.ColorMode)) c.ColorMode = value;
        }));
    add(Choice(
        "cbMethodDescription", P::Program, "lang.lblmethoddescription", "Configuration in method title:",
        {{"lang.txtauto", "Auto"}, {"lang.txtalways", "Always"}, {"lang.txtnever", "Never"}},
        [](const C& c) { return static_cast<int>(c.MethodDescription); },
        [](C& c, int index) {
            // Index 1 gives Always and 2 gives Never; 0, -1 or any other index gives Auto.
            c.MethodDescription = index == 1   ? TMethodDescriptionMode::Always
                                  : index == 2 ? TMethodDescriptionMode::Never
                                               : TMethodDescriptionMode::Auto;
        }));

    add(Text(
        "edtWordSeparator", P::Renaming, "lang.lblwordseparator",
        "Word separators:", [](const C& c) { return Q(c.WordSeparator); },
        [](C& c, const QString& text) { c.SetWordSeparators(S(text)); }));
    TSettingsControl replaceWith = Text(
        "edtReplaceWith", P::Renaming, "lang.lblreplacewith",
        "&Replace unsupported with:", [](const C& c) { return Q(c.ReplaceChar); },
        [](C& c, const QString& text) { c.ReplaceChar = S(text); });
    // One character at most in the edit.
    replaceWith.MaxLength = 1;
    add(std::move(replaceWith));
    add(CheckBox("chkDisableReplaceWith", P::Renaming, "lang.chkdisablereplacewith", "Don't replace",
                 &C::ReplaceCharDisabled));
    add(CheckBox("chkUseZeroPadding", P::Renaming, "lang.chkusezeropadding", "Use zero padding in Inc Nr tags",
                 &C::IncNrZeroPadding));
    add(CheckBox("chkCheckedAffectsIncNr", P::Renaming, "lang.chkcheckedaffectsincnr",
                 "Checked state affects Inc Nr tags", &C::IncNrSkipUnchecked));
    add(Text(
        "edtTitleCaseExceptions", P::Renaming, "lang.lbltitlecaseexceptions",
        "Lower case words for title case:", [](const C& c) { return JoinWords(c.TitleCaseExceptions); },
        [](C& c, const QString& text) { StoreWordList(c, "rename.titlecaseexceptions", text); }));
    add(Choice(
        "cbAddFilesAtEnd", P::Renaming, "lang.lbladdfilesatend", "Add files when batch ends:",
        {{"lang.txtaddfilesnone", "None"},
         {"lang.txtaddfilesall", "All items"},
         {"lang.txtaddfileserrors", "Items with errors"},
         {"lang.txtaddfilesnoerrors", "Items without errors"},
         {"lang.txtaddfilesunchanged", "Unchanged items"},
         {"lang.txtaddfilesask", "Ask"}},
        [](const C& c) { return c.AddFilesAfterBatch == kAddFilesAsk ? 5 : c.AddFilesAfterBatch; },
        [](C& c, int index) { c.AddFilesAfterBatch = index == 5 ? kAddFilesAsk : index; }));
    TSettingsControl itemLimit = Text(
        "edtItemLimit", P::Renaming, "lang.lblitemlimit",
        "Item limit:", [](const C& c) { return QString::number(c.ListLimit); },
        [](C& c, const QString& text) {
            bool isNumber = false;
            const int value = text.trimmed().toInt(&isNumber);
            c.ListLimit = isNumber ? value : 30000;
        });
    // At most ten characters in the edit.
    itemLimit.MaxLength = 10;
    add(std::move(itemLimit));
    add(CheckBox("chkSkipPreRenaming", P::Renaming, "lang.chkskipprerenaming", "Don't show summary before renaming",
                 &C::SkipPreRenaming));
    add(CheckBox("chkExtensionChangeWarning", P::Renaming, "lang.chkextensionchangewarning",
                 "Extension change warning before renaming", &C::ExtensionChangeWarning));

    add(Choice(
        "cbEXIFFieldForImageDate", P::MediaFiles, "lang.lblexiffieldforimagedate",
        "Field for image date time operations:",
        {{"lang.txtdatetaken", "Date taken"},
         {"lang.txtdatedigitized", "Date digitized"},
         {"lang.txtdateoriginal", "Date original"},
         {"lang.txtgpsdatetime", "GPS DateTime"},
         {"lang.txtmodifydate", "Modify date"},
         {"lang.txtdatecreated", "Date created"},
         {"lang.txtcreatedate", "Create date"}},
        [](const C& c) {
            // Only 1..6 pass through; 0, negatives and 7 or more all show entry 0.
            const int index = static_cast<int>(c.ImageDateField);
            return index >= 1 && index < kImageDateFieldCount ? index : 0;
        },
        [](C& c, int index) {
            // Any index outside 0..6 (including -1 for none) is stored as field 0.
            c.ImageDateField = static_cast<TImageDateField>(index >= 0 && index < kImageDateFieldCount ? index : 0);
        }));
    add(CheckBox("chkDontAnalyzeImage", P::MediaFiles, "lang.chkdontanalyzeimage", "Don't analyze image metadata",
                 &C::ImageDontAnalyze));
    add(CheckBox("chkDontAnalyzeMusic", P::MediaFiles, "lang.chkdontanalyzemusic", "Don't analyze audio metadata",
                 &C::MusicDontAnalyze));
    add(CheckBox("chkDontAnalyzeVideo", P::MediaFiles, "lang.chkdontanalyzevideo", "Don't analyze video metadata",
                 &C::VideoDontAnalyze));
    add(CheckBox("chkDontAnalyzeDocument", P::MediaFiles, "lang.chkdontanalyzedocument",
                 "Don't analyze document metadata", &C::DocumentDontAnalyze));
    TSettingsControl population = NumberText("edtGpsPopulationMinimum", P::MediaFiles, "lang.lblgpspopulationminimum",
                                             "Min. city population for GPS:", &C::GpsPopulationMin);
    // Restricts the edit to digits; NumberText still ignores any text that does not parse.
    population.DigitsOnly = true;
    add(std::move(population));

    // The up-down is bounded to 1..9 here and the font size below to 6..24; the store itself does
    // not clamp typed text.
    add(UpDown("edtTabIndentSize", P::ScriptEditor, "lang.lbltabindentsize",
               "Tab indent size:", &C::ScriptEditorTabSize, 1, 9));
    add(UpDown("edtEditorFontSize", P::ScriptEditor, "lang.lbleditorfontsize",
               "Editor font size:", &C::ScriptEditorFontSize, 6, 24));
    add(CheckBox("chkScrollPastEndOfLine", P::ScriptEditor, "lang.chkscrollpastendofline", "Scroll past end of line",
                 &C::ScriptEditorScrollPastEol));
    add(CheckBox("chkCodeSuggestions", P::ScriptEditor, "lang.chkcodesuggestions", "Show code suggestions popup",
                 &C::ScriptEditorSuggestions));
    add(Text(
        "edtScriptReadFileExtensions", P::ScriptEditor, "lang.lblscriptreadfileextensions",
        "Allowed extensions for reading content from files:",
        [](const C& c) { return JoinWords(c.ReadFileExtensions); },
        [](C& c, const QString& text) { StoreWordList(c, "script.read_file_extensions", text); }));
    add(CheckBox("chkScriptAskBeforeLoad", P::ScriptEditor, "lang.chkscriptaskbeforeload",
                 "Confirmation when loading script from method list file", &C::ScriptLoadAsk));
    add(CheckBox("chkScriptStrictMode", P::ScriptEditor, "lang.chkscriptstrictmode", "Always use strict mode",
                 &C::ScriptStrict));
    return controls;
}

} // namespace

// Function-local static: the table is built on the first call, and every later call returns the
// same vector.
const std::vector<TSettingsPageInfo>& SettingsPages() {
    static const std::vector<TSettingsPageInfo> pages = {
        {P::Environment, "tsEnvironment", "lang.tsenvironment", "Environment", "settings_environment"},
        {P::Program, "tsProgram", "lang.tsprogram", "Program", "settings_program"},
        {P::Renaming, "tsRenaming", "lang.tsrenaming", "Renaming", "settings_renaming"},
        {P::MediaFiles, "tsImagefiles", "lang.tsimagefiles", "Media files", "settings_mediafiles"},
        {P::ScriptEditor, "tsScriptEditor", "lang.tsscripteditor", "JS Script editor", ""},
    };
    return pages;
}

const std::vector<TSettingsControl>& SettingsControls() {
    // Built once on first call; the references handed out by SettingsControl stay valid for the
    // rest of the program.
    static const std::vector<TSettingsControl> controls = BuildControls();
    return controls;
}

const TSettingsControl& SettingsControl(const std::string& name) {
    // Linear search in list order; the first control with that name wins.
    for (const TSettingsControl& control : SettingsControls())
        if (control.Name == name) return control;
    throw std::out_of_range("No settings control named " + name);
}

TSettingsValues LoadSettingsValues(TConfig& config) {
    TSettingsValues values;
    for (const TSettingsControl& control : SettingsControls())
        values[control.Name] = control.Load(config);
    return values;
}

TSettingsNotices StoreSettingsValues(const TSettingsValues& values, TConfig& config) {
    // Copies taken before any Store runs, so the comparison afterwards sees the values as they
    // were.
    const std::string language = config.Language;
    const std::string colorMode = config.ColorMode;
    for (const TSettingsControl& control : SettingsControls())
        if (const auto value = values.find(control.Name); value != values.end()) control.Store(config, value->second);
    return {config.Language != language, config.ColorMode != colorMode};
}

bool ValidWordSeparators(const QString& text) {
    // Works on UTF-8 bytes, so any non-ASCII character turns into bytes of 128 or more and fails.
    // A NUL (byte 0) also fails, while an empty text passes.
    const QByteArray bytes = text.toUtf8();
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 1 && byte <= 127;
    });
}

std::vector<TLanguageName> SelectableLanguages() {
    // English is added only when no installed entry has code "en"; an installed English catalogue
    // keeps its place in the list.
    std::vector<TLanguageName> languages = TLang::GetLanguages();
    if (std::none_of(languages.begin(), languages.end(), [](const TLanguageName& l) { return l.Code == "en"; }))
        languages.insert(languages.begin(), TLanguageName{"en", "English"});
    return languages;
}

namespace {

// Enough names to act on.
constexpr qsizetype kNotCopiedNamesShown = 20;

// The program goes on in the new folder: an undo list or a settings file left behind without a word would be
// lost to it. The old folder still holds them, so the user can copy them by hand.
void ShowFilesNotCopied(std::vector<std::string> notCopied) {
    // No copy failures: no warning is shown.
    if (notCopied.empty()) return;
    // Sorted so the names appear in path order whatever order the copy reported them in.
    std::sort(notCopied.begin(), notCopied.end());
    QStringList lines;
    for (const std::string& path : notCopied)
        lines << Q(PrintableText(path));
    // At most kNotCopiedNamesShown lines are listed; the rest are summed up by the "... and %d
    // more" text.
    ShowWarningList(Tr("lang.txtfilesnotcopied",
                       "These files could not be copied to the new settings folder. They are still in the old folder:"),
                    lines, kNotCopiedNamesShown, Tr("lang.txtandmore", "... and %d more"));
}

} // namespace

bool ChangeDataFolderLocation(TConfig& config, int location) {
    // Choosing the current location again changes nothing, asks nothing, and returns false.
    if (config.GetLocation() == location) return false;
    // Taken before the choice changes: worked out afresh afterwards, it would already be the new folder.
    const std::string oldFolder = GetDataPath(TDataPathKind::DataFolder);
    // The new location is written before the question is asked, so answering No still moves the
    // setting and returns true, with no copy made.
    config.SetLocation(location);
    if (!Confirm(Tr("lang.txtcopysettingstonewfolder",
                    "You have changed the settings folder.\n\nDo you want to copy your current settings to this "
                    "folder?\n\nNote: Any existing files in the folder will be overwritten.")))
        return true;
    // The new folder is read only after ResetDataFolder. When both paths come out the same,
    // nothing is copied onto itself.
    ResetDataFolder();
    const std::string newFolder = GetDataPath(TDataPathKind::DataFolder);
    // CopyFolderTree returns the paths it could not copy, and those go straight into the warning.
    if (newFolder != oldFolder) ShowFilesNotCopied(CopyFolderTree(oldFolder, newFolder, false));
    return true;
}

} // namespace qorv
