/*
 * Works out two base folders and maps each data-path kind onto one of them. The program folder
 * comes from the executable's location or an installed share folder. The data folder comes from
 * the location stored in "globalsettings". Both are cached in module state that
 * SetProgramFolderForTesting and ResetDataFolder clear, so the next call works them out again.
 * Data files are read whole and parsed as JSON objects. Writes go through TAtomicFileWriter, which
 * flushes a replacement file and then renames it over the target.
 */
#include "core/DataPaths.h"

#include "core/GlobalSettingsFile.h"
#include "platform/EntryOperations.h"
#include "platform/FileReads.h"
#include "platform/Process.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

namespace qorv {

namespace fs = std::filesystem;

namespace {

// Module state: worked out once (the program folder) or on first need (the data folder).
std::string programFolder;
std::string dataFolder;
// When not empty, WorkOutProgramFolder returns this as is; SetProgramFolderForTesting always
// stores it with a trailing "/".
std::string programFolderOverride;

// Example: "/opt/q" gives "/opt/q/", and an empty path gives "/".
std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// The data files are the user's own and hold no size limit; one below the largest count, which the reader
// goes one byte past to see a file that grew meanwhile.
constexpr std::int64_t kMaxJsonFileBytes = std::numeric_limits<std::int64_t>::max() - 1;

std::string SystemReason(int error) {
    return std::strerror(error);
}

std::string ExecutableFolder() {
    const std::string exe = OwnExecutablePath();
    // With no known executable path, the folder is taken relative to the current folder.
    if (exe.empty()) return "./";
    return WithSlash(fs::path(exe).parent_path().string());
}

std::string WorkOutProgramFolder() {
    if (!programFolderOverride.empty()) return programFolderOverride;
    const std::string folder = ExecutableFolder();
    // A "Lang" folder beside the executable marks a layout that runs in place, so the executable's
    // folder is used.
    if (IsExistingFolder(folder + "Lang")) return folder;
    // Example: "/usr/bin/" gives "/usr/bin", whose file name is "bin", so "/usr/share/qorv" is
    // tried and returned as "/usr/share/qorv/" if it exists.
    const fs::path bin = fs::path(folder).parent_path(); // drops the trailing "/"
    if (bin.filename() == "bin") {
        const fs::path shared = bin.parent_path() / "share" / "qorv";
        if (IsExistingFolder(shared.string())) return WithSlash(shared.string());
    }
    return folder;
}

std::string DataFolderFromSettings() {
    // The GlobalSettings kind never touches the data folder, so this call cannot recurse into
    // DataFolderFromSettings.
    const TGlobalSettingsValues values = ReadGlobalSettingsFile(GetDataPath(TDataPathKind::GlobalSettings));
    std::string folder = DataFolderForLocation(values.Location);
    // A folder that cannot be created is not reported here: the first write into it fails instead.
    CreateFolderPath(folder);
    return folder;
}

} // namespace

std::string ProgramFolderPath() {
    // An empty string means not worked out yet; WorkOutProgramFolder never returns an empty one.
    if (programFolder.empty()) programFolder = WorkOutProgramFolder();
    return programFolder;
}

void SetProgramFolderForTesting(const std::string& folder) {
    programFolderOverride = folder.empty() ? std::string() : WithSlash(folder);
    programFolder.clear();
    dataFolder.clear();
}

std::string UserApplicationDataFolder() {
    // Read afresh on each call: tests point XDG_CONFIG_HOME elsewhere per test. A relative value is ignored,
    // as the XDG base-directory rules ask.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return WithSlash(xdg);
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to the account's home folder; if that is empty too,
    // WithSlash gives "/.config/".
    std::string homeFolder = home && home[0] ? home : "";
    if (homeFolder.empty()) {
        homeFolder = AccountHomeFolder();
    }
    return WithSlash(homeFolder) + ".config/";
}

std::string DataFolderForLocation(int location) {
    // Example: with program folder "/opt/q/", location 1 gives "/opt/q/QorvData/".
    if (location == 1) return ProgramFolderPath() + "QorvData/";
    return UserApplicationDataFolder() + "Mossgate/Quorvane 4/Data/";
}

void ResetDataFolder() {
    dataFolder.clear();
}

std::string GetDataPath(TDataPathKind kind) {
    const std::string program = ProgramFolderPath();
    // Only kinds under the data folder call this, so the settings file is read and the folder
    // created only when one of them is asked for.
    const auto data = [] {
        if (dataFolder.empty()) dataFolder = DataFolderFromSettings();
        return dataFolder;
    };
    switch (kind) {
    case TDataPathKind::DataFolder:
        return data();
    case TDataPathKind::UndoFolder:
        return data() + "UndoLists/";
    case TDataPathKind::LanguageFolder:
        // These two kinds work the program folder out afresh on each call instead of using the
        // cached value.
        return WorkOutProgramFolder() + "Lang/";
    case TDataPathKind::GlobalSettings:
        return WorkOutProgramFolder() + "globalsettings";
    case TDataPathKind::BatchMethods:
        return program + "BatchMethods/";
    case TDataPathKind::LastMethodList:
        return data() + "methods.qorv";
    case TDataPathKind::UpdateFile:
        return data() + "update";
    case TDataPathKind::ProgramFolder:
        return program;
    case TDataPathKind::License:
        return program + "license.txt";
    case TDataPathKind::Config:
        return data() + "config.json";
    case TDataPathKind::ExifToolCache:
        return data() + "exiftool.json";
    case TDataPathKind::ExifToolCacheProgram:
        return program + "exiftool.json";
    }
    // Reached only for a value outside the enumerators, such as static_cast<TDataPathKind>(7).
    throw EDataFileError("Unknown file type");
}

nlohmann::ordered_json LoadJsonObjectFromFile(const std::string& path) {
    std::string text;
    switch (ReadWholeFileInto(path, kMaxJsonFileBytes, text)) {
    case TWholeFileRead::Done:
        break;
    case TWholeFileRead::CannotOpen:
        throw EDataFileError("Unable to open file \"" + path + "\": " + SystemReason(errno));
    case TWholeFileRead::NotAFile:
    case TWholeFileRead::TooLarge:
    case TWholeFileRead::ReadFailed:
        throw EDataFileError("Unable to read file \"" + path + "\"");
    }
    // With exceptions turned off, invalid text gives a discarded value, which is checked next
    // instead of caught.
    nlohmann::ordered_json root = nlohmann::ordered_json::parse(text, nullptr, false);
    if (root.is_discarded()) throw EDataFileError("Invalid JSON in file \"" + path + "\"");
    if (!root.is_object()) throw EDataFileError("Invalid type cast: \"" + path + "\" does not hold a JSON object");
    return root;
}

void SaveJsonObjectToFile(const std::string& path, const nlohmann::ordered_json& object) {
    WriteJsonToFile(path, object, {}, 2);
}

void WriteJsonToFile(const std::string& path, const nlohmann::ordered_json& value, TJsonFormatOptions options,
                     int indent) {
    // Invalid UTF-8 inside a text is written as U+FFFD rather than failing the whole file.
    const std::string text = value.dump(options.Compact ? -1 : std::max(indent, 0), ' ', false,
                                        nlohmann::ordered_json::error_handler_t::replace);
    WriteFileAtomically(path, text);
}

TAtomicFileWriter::TAtomicFileWriter(const std::string& path) : path_(path) {
    // A failed open throws from the constructor, so every writer that exists has an open file.
    if (!file_.Open(path)) throw EDataFileError("Unable to create file \"" + path + "\": " + SystemReason(errno));
}

TAtomicFileWriter::~TAtomicFileWriter() = default;

void TAtomicFileWriter::Write(std::string_view bytes) {
    if (!file_.IsOpen()) throw EDataFileError("Unable to write file \"" + path_ + "\": already closed");
    if (!file_.Write(bytes)) throw EDataFileError("Unable to write file \"" + path_ + "\": " + SystemReason(errno));
}

void TAtomicFileWriter::Commit() {
    if (!file_.IsOpen()) throw EDataFileError("Unable to write file \"" + path_ + "\": already closed");
    if (!file_.Flush()) throw EDataFileError("Unable to write file \"" + path_ + "\": " + SystemReason(errno));
    // The flush comes before the rename, so the file that takes the path's place already holds
    // every byte.
    if (!file_.Replace()) throw EDataFileError("Unable to create file \"" + path_ + "\": " + SystemReason(errno));
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    // If Write or Commit throws, the writer is destroyed on the way out and `path` keeps its old
    // content.
    TAtomicFileWriter writer(path);
    writer.Write(bytes);
    writer.Commit();
}

} // namespace qorv
