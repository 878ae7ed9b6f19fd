// What the undo sources share and nothing else includes: the keys of the undo file and the journal, the JSON text
// of an entry (UndoEntryJson.cpp), the journal's reading (UndoJournal.cpp), the reading of job files
// (UndoJobList.cpp), the file system's side of an entry (UndoRevert.cpp) and the words of the undo file (Undo.cpp).
#pragma once

#include "platform/DateTime.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

class TJournalFile;
class TUndoItem;
class TUndoList;

namespace undo {

using Json = nlohmann::ordered_json;

// Keys of the undo file, in the order they are written.
inline constexpr const char* kKeyRecordType = "type";
inline constexpr const char* kKeyDateTime = "datetime";
inline constexpr const char* kKeyRecordProgram = "program";
inline constexpr const char* kKeyRecordVersion = "version";
inline constexpr const char* kKeyUndoType = "undotype";
inline constexpr const char* kKeyRecordBatchMode = "batchmode";
inline constexpr const char* kKeyFiles = "files";
inline constexpr const char* kKeyOldFileName = "oldfilename";
inline constexpr const char* kKeyNewFileName = "newfilename";
// Beside a name whose text holds U+FFFD: the name's exact bytes in hex (see AppendNameMember).
inline constexpr const char* kKeyOldFileNameBytes = "oldfilename_bytes";
inline constexpr const char* kKeyNewFileNameBytes = "newfilename_bytes";
// Optional in an entry of the undo file, and a journal line of its own after the entry it belongs to: the
// folders the operation made. Files and journals without it read as before.
inline constexpr const char* kKeyCreatedFolders = "createdfolders";

inline constexpr std::string_view kTypeUndo = "undo";
inline constexpr std::string_view kJournalSuffix = ".journal";
// A journal holds one short line per renamed item; anything far beyond that is not one of ours.
inline constexpr std::int64_t kMaxJournalBytes = std::int64_t(1) << 30;

// Only an absolute path names the entry the run worked on; any other would be taken from the folder the undoing
// program happens to run in.
inline bool IsAbsolutePath(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

// ---- The words of the undo file (Undo.cpp)

// Raises EUndoError "Unknown undotype" for a type above 1.
std::string UndoTypeWord(std::uint8_t undoType);
// Letter case counts: "Files" is not a known word.
std::uint8_t ParseUndoType(const std::string& word);
// The date and time an undo file stores; 0 when it is missing or is no date.
TDateTime StoredDate(const Json& root);

// ---- An entry as JSON text, in the undo file and in the journal alike (UndoEntryJson.cpp)

// A missing key, or a value of another JSON type, gives the default.
std::string StringOr(const Json& object, const char* key, std::string_view fallback);
// A text as a JSON string, byte for byte as the JSON library's dump with error_handler replace writes it (the
// undo file and the journal must read back alike): '"', '\\' and control characters escaped, everything
// else, DEL and '/' included, as it stands; each ill-formed UTF-8 piece becomes U+FFFD. True when the string
// written holds U+FFFD, one put in for ill-formed bytes or one the text held: only then may it not read back
// as the text's bytes.
bool AppendJsonString(std::string& out, std::string_view text);

// How the members of an entry are laid out: as the JSON library's dump with an indent of 2 (the undo file) or
// without one (the journal).
struct TEntryLayout {
    std::string_view Indent; // before each key
    std::string_view Colon;  // between a key and its value
    std::string_view Comma;  // between two members
};
inline constexpr TEntryLayout kFileEntryLayout{"      ", ": ", ",\n"};
inline constexpr TEntryLayout kJournalEntryLayout{"", ":", ","};

// The name under key, and, when its text holds U+FFFD, its exact bytes under bytesKey: a name that is not valid
// UTF-8 cannot be a JSON string, and U+FFFD in its place would let an undo rename whatever file carries the
// replacement character instead. A name that really holds U+FFFD gets its bytes too, so that an entry with U+FFFD
// and no bytes is known to come from a file written before the bytes were kept.
void AppendNameMember(std::string& out, const TEntryLayout& layout, std::string_view key, std::string_view bytesKey,
                      std::string_view name);
// The folders as a JSON array, laid out as the library's dump lays it out at that indent (none: one line).
void AppendFolderArray(std::string& out, std::string_view indent, const std::vector<std::string>& folders);
void AppendEntryMembers(std::string& out, const TEntryLayout& layout, const TUndoItem& item);
// The folder names of an entry's "createdfolders", up to the first that is not a string; none when it is missing.
std::vector<std::string> EntryFolders(const Json& entry, const char* key = kKeyCreatedFolders);
// The name an entry stores under key: its exact bytes when they are there and agree with the text; else the text,
// and exact becomes false when the text holds U+FFFD (which bytes it stood for is unknown) or the bytes disagree.
std::string EntryName(const Json& entry, const char* key, const char* bytesKey, bool& exact);
// Cuts folders off at the first whose name would not come back exactly from JSON (not valid UTF-8, or holding
// U+FFFD), or that is not absolute: an undo must never remove a folder other than the one the run made. Each folder
// lies inside the one before it, so what is cut holds no kept folder.
void KeepExactFolders(std::vector<std::string>& folders);

// ---- The journal (UndoJournal.cpp)

// One journal line, {"oldfilename":...,"newfilename":...} (with the names' exact bytes where their text holds
// U+FFFD, and "done":true for an operation already finished), written once per renamed item without building a
// JSON object for it.
void JournalLine(std::string& line, std::string_view oldFileName, std::string_view newFileName, bool done);
// One journal line, {"oldfilename":...,"newfilename":...,"withdrawn":true}: the entry of a finished operation with
// these names was put back by the run and is no entry any more.
void WithdrawalLine(std::string& line, std::string_view oldFileName, std::string_view newFileName);
// One journal line that gives the folders the operation announced last made: under kKeyCreatedFolders once it
// was done, under the key of folders made before it starts.
void FoldersLine(std::string& line, const char* key, const std::vector<std::string>& folders);

// What a journal's text gave besides its entries.
struct TJournalRead {
    TDateTime StartedAt = 0;
    bool HeaderRead = true; // false: batch mode, kind of items and date were not in it and are assumed
    int DamagedLines = 0;   // complete lines that hold no line of ours
};

// Fills list from a journal's text; none when the text is not a journal. A line cut short by the end of the run (or
// anything after it) is ignored: every line before it was complete. Every complete line stands on its own, so a
// damaged one costs only what it held. With acceptDamagedHeader, a text whose first line cannot be read is still a
// journal when any later line is an entry of one.
std::optional<TJournalRead> ParseJournal(std::string_view text, TUndoList& list, bool acceptDamagedHeader = false);

// ---- Reading job files (UndoJobList.cpp)

// A batch mode for entries whose file does not say: rename when every entry stays in its folder, else move. Never
// copy: undoing a copy removes a file, undoing a rename or move only gives a name back and never replaces anything.
std::uint8_t AssumedBatchMode(const TUndoList& list);
// The kind of items for entries whose file does not say: what the file system holds at the first entry's new name.
std::uint8_t AssumedUndoType(const TUndoList& list);
// The JSON object a job file holds; raises EDataFileError when it holds none.
Json ReadJobObject(const std::string& fileName);
// Opens a journal no live run holds; raises EUndoError with why it cannot be opened.
void OpenJournal(TJournalFile& file, const std::string& path);
// Reads a job file, an undo file or a journal, as far as it can be read (TUndoList::LoadReadable) and returns what
// could not be read; entries counts the entries read, which only go into list with keepEntries.
std::string ReadJobFile(const std::string& fileName, TUndoList& list, bool keepEntries, int& entries);

// ---- The file system's side of an entry (UndoRevert.cpp)

// Removes what an operation a journal announced, and that was not done, may have left: the hidden partial copy in
// its target's folder (a copy, or a move to another file system) and the folders made for it while they are empty.
// Nobody holds them any more.
void ClearUnfinishedOperation(const std::string& newFileName, const std::vector<std::string>& createdFolders);

} // namespace undo

} // namespace qorv
