// The product's identity, the program folder, the data folder (portable
// "QorvData" beside the programs or the per-user folder, as "globalsettings" chooses), the path of every data
// file, and reading and writing data files as JSON or text. Every write replaces the file atomically.
#pragma once

#include "platform/ReplacementFile.h"

#include <nlohmann/json_fwd.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace qorv {

inline constexpr std::string_view ProductName = "Quorvane";
inline constexpr std::string_view ProductTitle = "Quorvane 4.19";
// major * 1000000 + minor * 10000 + patch * 100 + build
inline constexpr int ProgramVersion = 4190000;

// A data file that cannot be read, parsed or written, or an unknown data-path kind.
class EDataFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Data files and folders. Folders end with "/".
enum class TDataPathKind : int {
    DataFolder = 0,           // the data folder
    UndoFolder = 1,           // data folder + "UndoLists/"
    LanguageFolder = 2,       // program folder + "Lang/"
    GlobalSettings = 3,       // program folder + "globalsettings"
    BatchMethods = 4,         // program folder + "BatchMethods/"
    LastMethodList = 5,       // data folder + "methods.qorv"
    UpdateFile = 6,           // data folder + "update"
    ProgramFolder = 10,       // the program folder
    License = 12,             // program folder + "license.txt"
    Config = 13,              // data folder + "config.json"
    ExifToolCache = 17,       // data folder + "exiftool.json"
    ExifToolCacheProgram = 18 // program folder + "exiftool.json"
};

// The path of a data file or folder. Works out the program folder once, and the data folder on first need
// (creating it with its parents); kinds 2 and 3 never work out the data folder. Any kind outside the table
// raises EDataFileError "Unknown file type".
std::string GetDataPath(TDataPathKind kind);

// The data folder of a location, without creating anything: 1 gives program folder + "QorvData/", anything
// else the per-user folder $XDG_CONFIG_HOME (or ~/.config) + "/Mossgate/Quorvane 4/Data/".
std::string DataFolderForLocation(int location);

// The per-user application-data folder, with a trailing "/": $XDG_CONFIG_HOME when it is an absolute path,
// else ~/.config.
std::string UserApplicationDataFolder();

// Forgets the data folder, so that the next GetDataPath works it out again from "globalsettings".
void ResetDataFolder();

// The program folder, with a trailing "/": the folder of the running executable, or, when that is an
// installed ".../bin/" without "Lang" beside the executable, the matching ".../share/qorv/" when it exists.
std::string ProgramFolderPath();

// Tests only: makes `folder` the program folder (a trailing "/" is added when missing) and forgets the data
// folder; an empty text goes back to the executable's folder.
void SetProgramFolderForTesting(const std::string& folder);

// The whole file parsed as UTF-8 JSON; its root must be an object. Raises EDataFileError when the file
// cannot be opened or read, is not JSON, or its root is not an object.
nlohmann::ordered_json LoadJsonObjectFromFile(const std::string& path);

struct TJsonFormatOptions {
    bool Compact = false; // no line breaks and no indentation
};

// WriteJsonToFile(path, object, {}, 2).
void SaveJsonObjectToFile(const std::string& path, const nlohmann::ordered_json& object);
// The formatted text of `value` (UTF-8, no byte-order mark, no line break added at the end), written
// atomically to `path`.
void WriteJsonToFile(const std::string& path, const nlohmann::ordered_json& value, TJsonFormatOptions options,
                     int indent);
// Replaces `path` with `bytes` so that it always holds either its old or its new content: the bytes go to a
// new file in the same folder, are flushed to the disk and then renamed over `path` (a symbolic link is
// written through to its target). On any failure the new file is removed, `path` is untouched and
// EDataFileError is raised with the system's reason.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

// WriteFileAtomically for content made piece by piece: a large file (the undo file of a long run) need not be
// held in memory whole. Nothing replaces `path` until Commit; a writer destroyed before it removes its new
// file and leaves `path` untouched. Raises EDataFileError as WriteFileAtomically does.
class TAtomicFileWriter {
public:
    explicit TAtomicFileWriter(const std::string& path);
    ~TAtomicFileWriter();
    TAtomicFileWriter(const TAtomicFileWriter&) = delete;
    TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

    void Write(std::string_view bytes);
    // Flushes the new file to the disk and renames it over `path`.
    void Commit();

private:
    std::string path_;
    TReplacementFile file_;
};

// Creates or replaces a file with the text's bytes unchanged (no byte-order mark), atomically as above.
inline void WriteTextToFile(const std::string& fileName, std::string_view text) {
    WriteFileAtomically(fileName, text);
}

} // namespace qorv
