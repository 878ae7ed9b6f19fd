#include "methods/LegacySettings.h"

#include "base/Numbers.h"
#include "base/ValueTexts.h"
#include "core/DataPaths.h"
#include "core/IniText.h"
#include "metadata/toolkit/AnsiCodeSet.h"
#include "methods/MethodPersist.h"
#include "platform/EntryOperations.h"
#include "platform/FileReads.h"
#include "platform/OpenedFiles.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace qorv {

using Json = nlohmann::ordered_json;

namespace {

// The old files are small; anything larger is not one of them and is not read into memory.
constexpr std::size_t MaxOldFileSize = 16 * 1024 * 1024;

// Versions are major * 1000000 + minor * 10000 + patch * 100: 3.88 is the oldest whose settings are understood.
constexpr std::uint32_t FirstImportedVersion = 3880000;
constexpr std::uint32_t NextMajorVersion = 4000000;

constexpr std::string_view SettingsSection = "Quorvane";
constexpr std::string_view MainWindowSection = "wndset-Main";
constexpr std::string_view OldDefaultWordSeparators = " .,_-()[]{}!";

// Module state: the old data folder, worked out on first need.
std::string legacyDataFolder;

// An old INI file, decoded. The previous version wrote its INI files in UTF-16 (little-endian unless a byte-order
// mark says otherwise); a text that does not decode is refused whole rather than half understood.
class TOldIni {
public:
    static std::optional<TOldIni> Read(const std::string& path) {
        const auto bytes = ReadFileBytes(path, MaxOldFileSize);
        if (!bytes) return std::nullopt;
        auto decoded = DecodeText(*bytes, TTextEncoding::Utf16Le);
        if (!decoded || !IsValidUtf8(decoded->Text)) return std::nullopt;
        TOldIni ini;
        ini.text_ = std::move(decoded->Text);
        return ini;
    }

    bool HasSection(std::string_view section) const {
        for (const std::string_view line : SplitIniLines(text_))
            if (auto name = IniSectionOf(line); name && SameTextAscii(*name, section)) return true;
        return false;
    }

    std::string String(std::string_view section, std::string_view key, std::string_view fallback) const {
        return std::string(FindIniValue(text_, section, key).value_or(fallback));
    }

    // A value that is not a whole decimal number counts as missing.
    std::int32_t Integer(std::string_view section, std::string_view key, std::int32_t fallback) const {
        const auto value = FindIniValue(text_, section, key);
        if (!value) return fallback;
        return ParseInteger32(*value, {.Signs = TSignRule::PlusThenMinus}).value_or(fallback);
    }

    // Stored as numbers: any number but 0 is true.
    bool Boolean(std::string_view section, std::string_view key, bool fallback) const {
        return Integer(section, key, fallback ? 1 : 0) != 0;
    }

private:
    std::string text_;
};

// One old setting and the "config.json" key it becomes. The type of the default says how the old value is read.
struct TOldSetting {
    std::string_view Section;
    std::string_view Key;
    const char* Setting;
    Json Default;
};

// In the order they are taken over. The word separators and the list limit have rules of their own below.
const std::vector<TOldSetting>& OldSettings() {
    static const std::vector<TOldSetting> settings = {
        {SettingsSection, "ReplaceChar", "rename.replacechar", "_"},
        {MainWindowSection, "ShowGrid", "main.list.grid", false},
        {SettingsSection, "ShowHelpGettingStarted", "main.helpgettingstarted", true},
        {SettingsSection, "UseZeroPadding", "rename.incnr.zeropadding", true},
        {SettingsSection, "CheckForUpdatesAtStart", "main.checkforupdates", true},
        {SettingsSection, "EXIFFieldForImageDate", "image.datefield", "datetaken"},
        {SettingsSection, "ShowMethodButtonBar", "main.methodquickadd", true},
        {SettingsSection, "StartButtonLeft", "main.startbuttonleft", false},
        {SettingsSection, "SkipPreRenaming", "main.skipprerenaming", false},
        {SettingsSection, "MenuGroupNames", "main.menu.groupnames", true},
        {SettingsSection, "CheckedAffectsIncNr", "rename.incnr.skipunchecked", false},
        {SettingsSection, "PairRename", "rename.pairrename", true},
        {SettingsSection, "FileListLimit", "main.list.limit", 30000},
        {SettingsSection, "ScriptEditorTabIndentSize", "script.editor.tabsize", 2},
        {SettingsSection, "ScriptEditorScrollPastEOL", "script.editor.scrollpasteol", true},
        {SettingsSection, "DontAnalyzeVideo", "video.dontanalyze", false},
        {SettingsSection, "DontAnalyzeMusic", "music.dontanalyze", false},
        {SettingsSection, "DontAnalyzeImage", "image.dontanalyze", false},
        {SettingsSection, "DragDropSort", "main.dragdrop.sort", true},
        {SettingsSection, "MenuPosition", "main.menu.position", "auto"},
        {SettingsSection, "MenuSizing", "main.menu.sizing", "compact"},
        {SettingsSection, "MenuSizing2", "main.menu.sizing2", "compact"},
    };
    return settings;
}

Json OldValue(const TOldIni& ini, const TOldSetting& setting) {
    if (setting.Default.is_boolean()) return ini.Boolean(setting.Section, setting.Key, setting.Default.get<bool>());
    if (setting.Default.is_number())
        return ini.Integer(setting.Section, setting.Key, setting.Default.get<std::int32_t>());
    return ini.String(setting.Section, setting.Key, setting.Default.get<std::string>());
}

// The old settings file, when it is due for taking over; raises when it is there but cannot be understood.
std::optional<TOldIni> ReadOldSettings() {
    const std::string path = LegacyDataPath(TLegacyFileKind::Settings);
    if (!IsRegularFile(path)) return std::nullopt;
    auto ini = TOldIni::Read(path);
    if (!ini) throw EDataFileError("Unable to read file \"" + path + "\": its text cannot be decoded");
    if (!ini->HasSection(SettingsSection))
        throw EDataFileError("Unable to read file \"" + path + "\": it holds no section \"" +
                             std::string(SettingsSection) + "\"");
    return ini;
}

void TakeOverSettings(TConfig& config, const TOldIni& ini) {
    // Going through the rules of "config.json" gives an old value the meaning a stored one would have: a
    // character names may not hold, a date field's other spellings, an unknown menu word.
    Json values = Json::object();
    for (const auto& setting : OldSettings())
        values[setting.Setting] = OldValue(ini, setting);
    // Smaller limits were common in the old version; this version handles larger lists and never takes less.
    values["main.list.limit"] = std::max(values["main.list.limit"].get<std::int32_t>(), 30000);
    config.ReadValues(values);

    // The old version quoted the separators to keep their leading blank through its INI reader, which trims.
    std::string separators = ini.String(SettingsSection, "WordSeparator", OldDefaultWordSeparators);
    if (separators.size() > 1 && separators.front() == '"' && separators.back() == '"')
        separators = separators.substr(1, separators.size() - 2);
    config.SetWordSeparators(separators);
    config.Save();
}

// The bytes of an old file that was found; nullopt when they cannot be read, with why in `reason`.
std::optional<std::string> ReadFoundOldFile(const std::string& path, std::size_t maxSize, std::string& reason) {
    std::string bytes;
    switch (ReadWholeFileInto(path, static_cast<std::int64_t>(maxSize), bytes)) {
    case TWholeFileRead::Done:
        return bytes;
    case TWholeFileRead::NotAFile:
        reason = "Unable to read file \"" + path + "\": it is not a regular file";
        break;
    case TWholeFileRead::TooLarge:
        reason = "Unable to read file \"" + path + "\": it is larger than " + std::to_string(maxSize >> 20) + " MB";
        break;
    case TWholeFileRead::CannotOpen:
    case TWholeFileRead::ReadFailed:
        reason = "Unable to read file \"" + path + "\": " + std::strerror(errno);
        break;
    }
    return std::nullopt;
}

// The pattern file was written as plain text in the system's code page, or with a byte-order mark; bytes that
// are not UTF-8 are read as Windows-1252, as old method lists are.
std::optional<std::string> DecodePatternText(std::string_view bytes) {
    auto decoded = DecodeText(bytes, TTextEncoding::Utf8);
    if (!decoded) return std::nullopt;
    if (IsValidUtf8(decoded->Text)) return std::move(decoded->Text);
    if (decoded->Encoding != TTextEncoding::Utf8) return std::nullopt;
    return ConvertCodeSetToUtf8(bytes, "WINDOWS-1252");
}

// Why the old patterns were not taken over, or nullopt.
std::optional<std::string> TakeOverPatterns(TConfig& config) {
    if (!config.Patterns.empty()) return std::nullopt;
    const std::string path = LegacyDataPath(TLegacyFileKind::Patterns);
    if (!IsRegularFile(path)) return std::nullopt;
    std::string reason;
    const auto bytes = ReadFoundOldFile(path, MaxOldFileSize, reason);
    if (!bytes) return reason;
    const auto text = DecodePatternText(*bytes);
    if (!text) return "Unable to read file \"" + path + "\": its text cannot be decoded";
    std::string_view rest = *text;
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("\r\n");
        const std::string_view line = rest.substr(0, end);
        if (!line.empty()) config.Patterns.emplace_back(line);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + (rest.substr(end).starts_with("\r\n") ? 2 : 1));
    }
    return std::nullopt;
}

// The method-list reader's complaint about the file, or nullopt when it reads.
std::optional<std::string> MethodListProblem(const std::string& path) {
    TBatchMethodPersist::TMethods methods;
    std::unique_ptr<TNameCollisionRule> collisionRule;
    TBatchMode batchMode = BatchModeRename;
    std::string outputFolder;
    bool pairRename = false;
    try {
        TBatchMethodPersist::LoadFromFile(path, methods, collisionRule, batchMode, outputFolder, pairRename);
        return std::nullopt;
    } catch (const EMethodListFileError& error) {
        return std::string(error.what());
    }
}

// The method-list reader understands the old form, so the file is taken over as it stands; one it cannot read
// would only fail at every start. Why it was not taken over, or nullopt.
std::optional<std::string> TakeOverMethodList() {
    const std::string target = GetDataPath(TDataPathKind::LastMethodList);
    if (PathExists(target)) return std::nullopt;
    const std::string path = LegacyDataPath(TLegacyFileKind::MethodList);
    if (!IsRegularFile(path)) return std::nullopt;
    std::string reason;
    const auto bytes = ReadFoundOldFile(path, TBatchMethodPersist::MaxFileSize, reason);
    if (!bytes) return reason;
    if (auto problem = MethodListProblem(path)) return problem;
    try {
        WriteFileAtomically(target, *bytes);
    } catch (const EDataFileError& error) {
        // Not worth stopping the import for: the user only starts with an empty method list.
        return std::string(error.what());
    }
    return std::nullopt;
}

std::string LegacyDataFolder() {
    if (legacyDataFolder.empty()) {
        const auto choice = TOldIni::Read(LegacyDataPath(TLegacyFileKind::GlobalSettings));
        const int location = choice ? choice->Integer("globalsettings", "location", 0) : 0;
        legacyDataFolder =
            location == 1 ? ProgramFolderPath() + "Data/" : UserApplicationDataFolder() + "Mossgate/Quorvane 3/Data/";
    }
    return legacyDataFolder;
}

} // namespace

std::string LegacyDataPath(TLegacyFileKind kind) {
    switch (kind) {
    case TLegacyFileKind::GlobalSettings:
        return ProgramFolderPath() + "globalsettings.ini";
    case TLegacyFileKind::Settings:
        return LegacyDataFolder() + "settings.ini";
    case TLegacyFileKind::MethodList:
        return LegacyDataFolder() + "methods.ini";
    case TLegacyFileKind::Patterns:
        return LegacyDataFolder() + "paternlist.dat";
    case TLegacyFileKind::UndoFolder:
        return LegacyDataFolder() + "UndoLists/";
    }
    throw EDataFileError("FileIndex key not supported");
}

void ResetLegacyDataFolder() {
    legacyDataFolder.clear();
}

bool FindLegacySettings(std::string& versionText) {
    versionText.clear();
    if (PathExists(GetDataPath(TDataPathKind::Config))) return false;
    const std::string path = LegacyDataPath(TLegacyFileKind::Settings);
    if (!IsRegularFile(path)) return false;
    const auto ini = TOldIni::Read(path);
    if (!ini) return false;
    // Compared unsigned, so that a negative number is out of range too.
    const auto version = static_cast<std::uint32_t>(ini->Integer(SettingsSection, "ver", 0));
    if (version < FirstImportedVersion || version >= NextMajorVersion) return false;
    versionText = VersionToText(static_cast<int>(version));
    return true;
}

std::vector<std::string> ImportLegacySettings(TConfig& config) {
    // Read first: an old settings file that cannot be understood stops the import before anything changed.
    std::optional<TOldIni> settings;
    if (!PathExists(GetDataPath(TDataPathKind::Config))) settings = ReadOldSettings();
    std::vector<std::string> notTaken;
    if (auto reason = TakeOverPatterns(config))
        notTaken.push_back("The saved patterns of the previous version were not taken over. " + *reason);
    if (auto reason = TakeOverMethodList())
        notTaken.push_back("The method list of the previous version was not taken over. " + *reason);
    if (settings) TakeOverSettings(config, *settings);
    return notTaken;
}

void LoadLegacySettings(TConfig& config) {
    if (const auto settings = ReadOldSettings()) TakeOverSettings(config, *settings);
}

} // namespace qorv
