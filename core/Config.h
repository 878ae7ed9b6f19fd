// The one settings object of both programs: every setting of "config.json" as a plain member, with its
// default, the rules applied when it is read, and the merge-save that keeps keys this version does not know.
// The data-folder choice (portable or per-user) and the desktop-registration queries are reached through it.
#pragma once

#include "core/Columns.h"
#include "core/GlobalSettings.h"

#include <nlohmann/json_fwd.hpp>

#include <bitset>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

// Which metadata date an image item takes as its date taken ("image.datefield").
enum class TImageDateField {
    DateTaken = 0,
    DateDigitized = 1,
    DateTimeOriginal = 2,
    GpsDateTime = 3,
    ModifyDate = 4,
    DateCreated = 5,
    CreateDate = 6,
};

// When method headers show the description ("main.methoddescription").
enum class TMethodDescriptionMode {
    Auto = 0,
    Always = 1,
    Never = 2,
};

// The saved geometry of one window. -1 means never set.
class TWindowSize {
public:
    int Width = -1;
    int Height = -1;
    int Left = -1;
    int Top = -1;
    int Monitors = 1;
    bool Maximized = false;
};

// One favourite folder: a display name (which may hold "=") and its path.
struct TFavouriteFolder {
    std::string Name;
    std::string Value;
};

class TConfig {
public:
    // Every setting at its default; nothing is read from disk.
    TConfig();
    // Out of line, where the JSON values of the maps below are a complete type.
    TConfig(const TConfig&);
    TConfig(TConfig&&);
    TConfig& operator=(const TConfig&);
    TConfig& operator=(TConfig&&);
    ~TConfig();

    // ---- scalar settings, one per key of "config.json" (the key is named beside each) ----
    std::string MenuSizing = "compact"; // "main.menu.sizing"; change it only through SetMenuSizing
    int ListLimit = 30000;              // "main.list.limit"

    std::string Language;                      // "language"
    std::string ReplaceChar = "-";             // "rename.replacechar"
    bool ReplaceCharDisabled = false;          // "rename.replacechar.disabled"
    bool IncNrZeroPadding = true;              // "rename.incnr.zeropadding"
    bool IncNrSkipUnchecked = false;           // "rename.incnr.skipunchecked"
    std::string WordSeparator;                 // "rename.wordseparator"; change it only through SetWordSeparators
    std::bitset<256> WordSeparatorSet;         // the byte values of WordSeparator
    bool PairRename = true;                    // "rename.pairrename"
    std::set<std::string> TitleCaseExceptions; // "rename.titlecaseexceptions", lower case, sorted, unique
    bool ListGrid = false;                     // "main.list.grid"
    bool ListStripes = false;                  // "main.list.stripes"
    bool HelpGettingStarted = true;            // "main.helpgettingstarted"
    bool CheckForUpdates = true;               // "main.checkforupdates"
    bool MethodQuickAdd = true;                // "main.methodquickadd"
    int MethodQuickAddHeight = 140;            // "main.methodquickadd.height"
    bool StartButtonLeft = false;              // "main.startbuttonleft"
    bool SkipPreRenaming = false;              // "main.skipprerenaming"
    int AddFilesAfterBatch = 0;                // "main.addfilesafterbatch"
    bool DragDropSort = true;                  // "main.dragdrop.sort"
    bool MenuGroupNames = true;                // "main.menu.groupnames"
    std::string MenuPosition = "auto";         // "main.menu.position": "top", "list" or "auto"
    std::string MenuSizing2 = "compact";       // "main.menu.sizing2"
    int LeftPanelWidth = 360;                  // "main.leftpanel.width"
    bool FolderMode = false;                   // "main.foldermode"
    std::string MethodsFolder;                 // "main.methods.folder"
    std::string FolderPanelPath;               // "main.folderpanel.path"
    bool FolderPanelShowFiles = false;         // "main.folderpanel.showfiles"
    bool FolderPanelFavShow = false;           // "main.folderpanel.fav.show"
    int FolderPanelFavHeight = 125;            // "main.folderpanel.fav.height"
    bool ExtensionChangeWarning = true;        // "main.extensionchangewarning"
    std::string ColorMode = "auto";            // "colormode"
    TMethodDescriptionMode MethodDescription = TMethodDescriptionMode::Auto; // "main.methoddescription"
    int ScriptEditorTabSize = 2;                                             // "script.editor.tabsize"
    int ScriptEditorFontSize = 10;                                           // "script.editor.fontsize"
    bool ScriptEditorScrollPastEol = true;                                   // "script.editor.scrollpasteol"
    bool ScriptEditorSuggestions = true;                                     // "script.editor.suggestions"
    std::set<std::string> ReadFileExtensions; // "script.read_file_extensions", lower case, sorted, unique
    std::string ScriptLoadState = "inactive"; // "script.load.state"
    bool ScriptLoadAsk = true;                // "script.load.ask"
    bool ScriptStrict = false;                // "script.strict"
    TImageDateField ImageDateField = TImageDateField::DateTaken; // "image.datefield"
    bool ImageDontAnalyze = false;                               // "image.dontanalyze"
    bool VideoDontAnalyze = false;                               // "video.dontanalyze"
    bool MusicDontAnalyze = false;                               // "music.dontanalyze"
    bool DocumentDontAnalyze = false;                            // "document.dontanalyze"
    int GpsPopulationMin = 1000;                                 // "image.gps.population.min"
    std::string WebServiceHost;                                  // "webservice.host" (host or host:port)
    bool AddDirSubfolders = true;                                // "adddir.subfolders"
    std::string AddDirPath;                                      // "adddir.path"
    std::string AddDirMask = "*.*";                              // "adddir.mask"
    std::string AddDirRegex;                                     // "adddir.regex"
    bool AddDirNotMatching = false;                              // "adddir.notmatching"
    int InsertTagPageIndex = 1;                                  // "inserttag.pageindex"
    std::string UndoColumnsWidth;                                // "undo.listview.columns.width"
    std::string TargetFileActionsMoveFolder;                     // "targetfileactions.move.folder"
    std::string TargetFileActionsRenameOption = "surfix";        // "targetfileactions.rename.option"
    std::string TargetFileActionsRenamePattern = "_old";         // "targetfileactions.rename.pattern"
    std::string TargetFileActionsColumnsWidth;                   // "targetfileactions.listview.columns.width"
    std::string AddFolderChoiceFiles = "files";                  // "addfolderchoice.files"
    bool AddFolderChoiceSubfolders = true;                       // "addfolderchoice.subfolders"
    std::string AddFolderChoiceMask = "*.*";                     // "addfolderchoice.mask"
    std::string AddFolderChoiceRegex;                            // "addfolderchoice.regex"
    bool AddFolderChoiceNotMatching = false;                     // "addfolderchoice.notmatching"
    bool AddFolderChoiceAddRootFolders = true;                   // "addfolderchoice.addrootfolders"
    bool AddFolderChoiceAddSubfolders = false;                   // "addfolderchoice.addsubfolders"
    std::string CsvImportBaseFolder;                             // "csvimport.basefolder"
    std::string CsvImportSeparator = ";";                        // "csvimport.separator"
    bool CsvImportHeader = false;                                // "csvimport.header"
    int CsvImportColumnOriginal = 1;                             // "csvimport.column.original"
    int CsvImportColumnNew = 2;                                  // "csvimport.column.new"
    int CsvImportEncoding = 0;                                   // "csvimport.encoding"
    int CsvSettingsEncoding = 0;                                 // "csvsettings.encoding"
    std::string CsvSettingsSeparator = ";";                      // "csvsettings.separator"
    bool CsvSettingsHeader = true;                               // "csvsettings.header"
    std::string CsvSettingsQuote = "\"";                         // "csvsettings.quote"
    bool CsvSettingsQuoteAll = false;                            // "csvsettings.quoteall"
    std::string ExportFormat = "csv";                            // "export.format"
    std::string ExportFields = "active";                         // "export.fields"
    std::string ExportFieldsNames;                               // "export.fields.names"
    std::string ExportTxtEncoding = "UTF-8";                     // "export.txt.encoding"
    std::string ExportTxtField;                                  // "export.txt.field"
    std::string ExportCsvEncoding = "UTF-8";                     // "export.csv.encoding"
    std::string ExportCsvSeparator = ";";                        // "export.csv.separator"
    bool ExportCsvHeader = true;                                 // "export.csv.header"
    std::string ExportCsvQuote = "\"";                           // "export.csv.quote"
    bool ExportCsvQuoteAll = false;                              // "export.csv.quoteall"
    int ExportJsonIndentation = 2;                               // "export.json.indentation"
    bool ExportJsonCompact = false;                              // "export.json.compact"
    std::string ExportHtmlDataLayout = "table";                  // "export.html.datalayout"
    bool ExportHtmlIncludeImages = false;                        // "export.html.includeimages"
    int JsConsoleFilterIndex = 0;                                // "jsconsole.filter.index"
    std::string JsConsoleFilterMatch;                            // "jsconsole.filter.match"
    int JsConsoleFilterMatchIndex = 1;                           // "jsconsole.filter.matchindex"

    // ---- structured settings ----
    // "columns.files" and "columns.folders"; the default is the columns Filename, New Filename, Path, Error.
    TColumnList FileColumns;
    TColumnList FolderColumns;
    // "windowsizes": window name (case-sensitive) to its geometry.
    std::map<std::string, TWindowSize> WindowSizes;
    // "methods.defaults": method identifier to that method kind's default settings (a JSON object).
    std::map<std::string, nlohmann::ordered_json> MethodDefaults;
    std::vector<std::string> RecentMethods;         // "methods.recent"
    std::vector<std::string> Patterns;              // "patterns"
    std::vector<std::string> FavouriteTags;         // "fav_tags"
    std::vector<TFavouriteFolder> FavouriteFolders; // "fav_folders"
    std::vector<std::string> CommandPaletteRecent;  // "commandpalette.recent"
    TGlobalSettings GlobalSettings;                 // the "globalsettings" file

    // Every setting back to its default; the lists and maps emptied, the columns reset.
    void SetDefaults();
    // Reads "config.json" of the data folder (creating the data and undo folders first). A missing file
    // leaves every setting as it is. Raises on a file that is not a JSON object, on a list key of the wrong
    // container type and on a favourite folder without "name" or "value"; the keys read before keep their
    // new values.
    void Load();
    // Takes the members of `values` (a JSON object of "config.json" keys) in their order through the rules Load
    // applies to those keys; members of other names are ignored and every other setting keeps its value.
    void ReadValues(const nlohmann::ordered_json& values);
    // Load, with every failure swallowed: the start-up call of the desktop program.
    void Open();
    // Merges every setting into "config.json" of the data folder, keeping keys this version does not know
    // and, after a load that failed part-way, the stored values of the keys that load did not reach. Raises,
    // writing nothing, when the existing file is not a JSON object or cannot be read; the file is replaced
    // atomically, so a failed write leaves the previous one intact.
    void Save();

    // "main.menu.sizing" := value; a current "compact" or "normal" moves into "main.menu.sizing2" first.
    void SetMenuSizing(const std::string& value);
    // "rename.wordseparator" := value, and WordSeparatorSet := the bytes of value.
    void SetWordSeparators(const std::string& value);

    // The geometry stored under `name`, created with the defaults and kept when missing.
    TWindowSize& GetWindowSize(const std::string& name);
    // The stored default settings of a method identifier, or nullptr.
    const nlohmann::ordered_json* GetMethodDefaults(const std::string& methodName) const;
    // Stores `settings` (a JSON object) without its "active", "description" and "condition" members as the
    // defaults of `methodName`, replacing what was stored.
    void SetMethodDefaults(const std::string& methodName, nlohmann::ordered_json settings);

    // Desktop registration, answered by the desktop program's TFileAssociation (false without one).
    bool IsContextMenuRegistered() const;
    bool IsFileAssociated() const;
    // Start this program's own executable with the single argument "registercontextmenu" /
    // "unregistercontextmenu", respectively "addfileassociation" / "removefileassociation", and return at
    // once; the caller asks IsContextMenuRegistered / IsFileAssociated again to learn the outcome.
    void SetContextMenu(bool doRegister) const;
    void SetFileAssociation(bool add) const;

    // The data-folder choice of the "globalsettings" file: 1 portable ("QorvData" beside the programs),
    // anything else the per-user folder.
    int GetLocation();
    // Writes the choice into "globalsettings" at once and re-reads it. The running program keeps its data
    // folder; see ResetDataFolder for moving at once. Raises when the file cannot be written.
    void SetLocation(int value);
    bool IsPortable();
    // True when "globalsettings" exists in the program folder, the program folder is not a system folder
    // (IsInProgramFiles) and it is writable.
    bool CanUsePortable();
    // True when the program folder lies under /usr, /opt or /snap (compared by whole path components).
    bool IsInProgramFiles() const;

private:
    // After a load that failed part-way: the keys it did not reach, with the JSON form their members had
    // then. Save keeps the file's value of such a key as long as its member still has that form.
    std::map<std::string, nlohmann::ordered_json> unreadKeys_;
};

// The process-wide settings object, created with the defaults on first use.
TConfig& Config();

// Whether a text may stand in for the characters that names may not hold ("rename.replacechar"): none of those
// nine characters and no control character. A stored value that is not is read as "_".
bool IsAcceptableReplaceChar(std::string_view value);

} // namespace qorv
