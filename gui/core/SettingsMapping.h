// The settings dialog's controls and the settings they edit, free of widgets: the pages, each control with
// how it shows its setting and how its value is written back, the check OK makes, and moving the data folder
// to another location.
#pragma once

#include "core/Config.h"
#include "core/Lang.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qorv {

enum class TSettingsPage { Environment, Program, Renaming, MediaFiles, ScriptEditor };

struct TSettingsPageInfo {
    TSettingsPage Page;
    const char* Name; // object name of the page ("tsProgram")
    const char* CaptionKey;
    const char* Caption;
    const char* HelpKeyword; // empty: the dialog's own
};

// The pages in the order they stand.
const std::vector<TSettingsPageInfo>& SettingsPages();

enum class TSettingsControlKind {
    CheckBox, // value: bool
    Choice,   // value: int, the selected entry (-1 for none)
    Language, // value: QString, the code of the selected language (empty for none)
    Text,     // value: QString
    Number,   // value: QString, edited with an up-down within Minimum..Maximum
};

struct TSettingsEntry {
    const char* CaptionKey;
    const char* Caption;
};

// One control of the dialog and the setting it edits.
struct TSettingsControl {
    std::string Name; // object name ("chkShowGrid")
    TSettingsPage Page = TSettingsPage::Program;
    TSettingsControlKind Kind = TSettingsControlKind::CheckBox;
    const char* CaptionKey = "";
    const char* Caption = "";
    std::vector<TSettingsEntry> Entries; // Choice: the entries, in order
    int InitialEntry = 0;                // Choice: selected when the dialog is made
    int MaxLength = 0;                   // Text: 0 for no limit
    bool DigitsOnly = false;             // Text
    int Minimum = 0;                     // Number
    int Maximum = 0;                     // Number
    std::function<QVariant(TConfig&)> Load;
    std::function<void(TConfig&, const QVariant&)> Store;
};

// Every control that edits a setting of "config.json", page by page in the order they stand.
const std::vector<TSettingsControl>& SettingsControls();
// The control of that object name; raises std::out_of_range for an unknown one.
const TSettingsControl& SettingsControl(const std::string& name);

// Control name to value, as TSettingsControlKind describes the values.
using TSettingsValues = std::map<std::string, QVariant>;

// The value of every control for the settings of `config`.
TSettingsValues LoadSettingsValues(TConfig& config);

// What storing changed that the user is told about: both take effect only at the next start.
struct TSettingsNotices {
    bool LanguageChanged = false;
    bool ColorModeChanged = false;
};

// Writes every control's value from `values` into `config`; controls missing from `values` are left alone.
// Does not save.
TSettingsNotices StoreSettingsValues(const TSettingsValues& values, TConfig& config);

// The word separators are single bytes of 1 to 127; anything else (a letter beyond ASCII) is refused.
bool ValidWordSeparators(const QString& text);

// The languages offered: the installed ones in list order, with English first when no catalogue for it is
// installed, since English is built in.
std::vector<TLanguageName> SelectableLanguages();

// The data-folder location the radio buttons stand for: 0 the per-user folder, 1 beside the program.
inline constexpr int kPersonalLocation = 0;
inline constexpr int kProgramLocation = 1;

// Makes `location` the data folder's location when it differs from the current one. The user is then asked
// whether the current data folder's files go along; on Yes the running program moves to the new folder at once
// and the files and subfolders are copied there, overwriting what the new folder holds; hidden entries stay
// behind. Files that could not be copied are named in a warning, and the old folder keeps them. Returns true when
// the location changed. Raises when the choice cannot be written or the copy cannot start.
bool ChangeDataFolderLocation(TConfig& config, int location);

} // namespace qorv
