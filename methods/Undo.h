// Undo jobs: the record of what one real batch run did (TUndoList of TUndoItem old/new path pairs), its JSON
// file in the undo folder, the journal that keeps that record safe while the run is still going, and the list
// of saved jobs (TUndoJobList), which drops jobs older than 30 days whenever it is built.
#pragma once

#include "platform/DateTime.h"
#include "platform/JournalFile.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qorv {

// The messages of this module: blank names, an unknown undo type, a malformed undo file.
class EUndoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::uint8_t UndoTypeFiles = 0;
inline constexpr std::uint8_t UndoTypeFolders = 1;

class TUndoItem {
public:
    // Raises EUndoError "Old filename cannot be blank" or "New filename cannot be blank".
    TUndoItem(std::string oldFileName, std::string newFileName);

    std::string NewFileName; // the path after the operation
    std::string OldFileName; // the path before it
    // False for an entry read from an undo file that kept a name only as text holding U+FFFD (a name that was
    // not valid UTF-8, saved before the exact bytes were kept beside it): which file it meant is unknown.
    bool NamesExact = true;
    // The folders the operation made for NewFileName, outermost first: its undo removes those that are empty
    // then. Only folders whose names are kept exactly (an undo must not remove another folder of similar name).
    std::vector<std::string> CreatedFolders;
};

class TUndoList {
public:
    TUndoList() = default;
    // An open journal is closed but kept on disk: the run did not finish, so its record must survive.
    ~TUndoList() = default;
    TUndoList(const TUndoList&) = delete;
    TUndoList& operator=(const TUndoList&) = delete;

    std::uint8_t UndoType = UndoTypeFiles; // 0 files, 1 folders
    std::string FileName;                  // the file last saved to or loaded from; empty after Clear
    std::uint8_t BatchMode = 0;            // 0 rename, 1 move, 2 copy
    // The job's own date and time: the one stored in the file last loaded or saved (for a damaged file whose date
    // cannot be read, its modification time); 0 before either.
    TDateTime DateTime = 0;

    // The entries in the order of the operations.
    const std::vector<std::unique_ptr<TUndoItem>>& Items() const { return items_; }
    int Count() const { return static_cast<int>(items_.size()); }
    // Raise std::out_of_range for an index outside 0 to Count() - 1.
    TUndoItem& GetItem(int index);
    const TUndoItem& GetItem(int index) const;
    void Delete(int index);

    // Appends the entry of a finished operation (raising like TUndoItem). While a journal is open the entry
    // reaches it before Add returns: as the outcome of the operation RecordIntent announced, or as a line of its
    // own when none was announced. Raises EUndoError like RecordIntent when the journal cannot take the line.
    // createdFolders are the folders the operation made (TUndoItem::CreatedFolders); a journal gets them in a
    // line of their own after the entry's, only for the few operations that made any.
    void Add(std::string oldFileName, std::string newFileName, std::vector<std::string> createdFolders = {});
    // Takes out the last entry with these names: the run has put its operation back itself (the rest of a pair
    // failed). The folders its operation made pass to the entry after it, which is undone after every later entry
    // that may have gone into them. While a journal is open the withdrawal reaches it before Withdraw returns, as a
    // line of its own that leaves an operation announced and not yet finished as it is. False when no entry has
    // these names. Raises like RecordIntent when the journal cannot take the line; the entry is then out of the
    // list but still in the journal, whose undo then finds nothing to do for it.
    bool Withdraw(const std::string& oldFileName, const std::string& newFileName);
    // Empties FileName and the entries.
    void Clear();
    // Undoes entry index with RevertFileOperation on its exact names. False when it is not undone, with why in
    // reason: an entry whose names are not exact is refused without touching anything, since the name it holds
    // could be another file's, and so is one whose paths are not absolute (they would be taken from whatever folder
    // the undoing program runs in). An entry that is undone then has its CreatedFolders removed where they are empty,
    // deepest first. Raises like GetItem and RevertFileOperation.
    bool RevertItem(int index, std::string& reason) const;

    // Writes the undo file atomically with the current local date and time, then ends an open journal: the
    // complete record is safe in the file. Raises EUndoError "Unknown undotype" for an UndoType above 1,
    // EBatchModeError for a bad BatchMode, and EDataFileError when the file cannot be written.
    void SaveToFile(const std::string& fileName);
    // The same with the job's own DateTime (the current one while it is 0): a job saved again after a partial undo
    // keeps its place among the jobs.
    void SaveKeepingDate(const std::string& fileName);
    // Clear, then reads an undo file. A name comes back byte for byte, also one that is not valid UTF-8 (kept
    // beside its text as "oldfilename_bytes" or "newfilename_bytes" in hex). Raises EDataFileError for a file that
    // cannot be read, is not JSON or holds no object; EUndoError "Unkown undotype: " + the stored word unless
    // "undotype" is exactly "files" or "folders"; EBatchModeError for a bad "batchmode" (default "Rename", letter case
    // ignored); EUndoError for a missing or malformed "files" array or an entry with a blank name. Entries read before
    // an error stay. A journal of a dead run (a name ending in ".journal") is read as the job it stands for.
    void LoadFromFile(const std::string& fileName);
    // Reads as much of an undo file or a journal as can be read, and says in the text it returns (empty when the
    // whole file was read) what could not be read and what was assumed instead. Every journal line stands on its
    // own, and so does every entry of an undo file that is cut short or damaged. A batch mode that cannot be read
    // is taken as rename or move, whose undo never removes a file (a copy's undo would); a kind of items, from
    // what the file system holds at the first entry's new name; a date, from the file's modification time.
    // Raises EUndoError with why when the file holds no undo job at all (not a JSON object, or one that is
    // neither of "type" "undo" nor has "files"; a journal in use or larger than 1 GiB), EDataFileError when it
    // cannot be read.
    std::string LoadReadable(const std::string& fileName);
    // The "datetime" stored in an undo file; 0 when it is missing or not 19 characters long. Raises like
    // LoadFromFile for a file that holds no JSON object, and EConvertError for a 19-character non-date.
    static TDateTime ReadDateTime(const std::string& fileName);

    // ---- Journal: the record of a run that has not finished yet.
    // The runner sets UndoType and BatchMode, then begins a journal for the undo file it will write at the end;
    // the journal lives beside it (JournalPathFor). Before each file operation the runner announces it
    // (RecordIntent: one line), after it calls Add when it was done or RecordFailure when it failed. A run that
    // dies before SaveToFile leaves the journal, and the next TUndoJobList::Load turns it into a normal undo
    // job. False when the name is taken by another journal; raises EUndoError "Cannot create the undo journal
    // \"path\": " + the system's reason when it cannot be created otherwise (a run must not go on without
    // one), and like SaveToFile for an UndoType or BatchMode out of range. The journal stays locked while it
    // is open, so a run still going in another process is never taken for a dead one.
    bool BeginJournal(const std::string& undoFileName);
    // Records in the open journal, before the operation, that oldFileName is about to become newFileName
    // (nothing without a journal). Raises EUndoError "Cannot write the undo journal \"path\": " + the reason
    // when the journal cannot take it (a full disk): the operation must then not be done.
    void RecordIntent(const std::string& oldFileName, const std::string& newFileName);
    // The operation announced last failed: its line must not become an entry. Raises like RecordIntent.
    void RecordFailure();
    // The operation announced last has made these folders for its target and is about to start: should the run
    // die during it, recovery removes those that stay empty, or the entry keeps them when the operation was done.
    // Raises like RecordIntent.
    void RecordFoldersMade(const std::vector<std::string>& folders);
    // Closes and removes an open journal.
    void EndJournal();
    static std::string JournalPathFor(const std::string& undoFileName);
    // Turns every journal of folder that no live run holds into an undo job named after it (made unique when
    // that name is taken by a different job) and removes it. An operation announced last without an outcome
    // is settled from the file system (SettleAnnounced); if it was not done, the partial copy it may have left and
    // the folders it made (while empty) are removed. A journal whose entries its finished undo file
    // already holds is only removed; one without entries is removed; a file that is not a journal is left alone,
    // and so is a journal with a line that cannot be read (TUndoJobList lists it as it is, saying why).
    // A journal that cannot become a job (no room for the copy on a full disk) stays, and goes into
    // unconverted when given, with the time its run started: it can be listed and undone as it is.
    static void RecoverJournals(const std::string& folder,
                                std::vector<std::pair<std::string, TDateTime>>* unconverted = nullptr);
    // Whether an operation of mode announced in a journal, whose outcome was never recorded, was done: true
    // only when the file system shows it plainly, so that an undo never touches an entry the run did not make.
    // Rename and move: done when newFileName exists and oldFileName does not. Copy: done when both exist, of
    // one kind, and a copied file has the original's size.
    static bool SettleAnnounced(std::uint8_t batchMode, const std::string& oldFileName, const std::string& newFileName);

private:
    void WriteFile(const std::string& fileName, TDateTime savedAt);
    void AppendJournal(std::string_view line);

    std::vector<std::unique_ptr<TUndoItem>> items_;
    TJournalFile journal_;
    std::string journalLine_;    // reused for every line
    bool intentPending_ = false; // the journal's last line announces an operation whose outcome is not in it
};

class TUndoJob {
public:
    TUndoJob(std::string fileName, TDateTime dateTime, std::string problem = {})
        : FileName(std::move(fileName)), DateTime(dateTime), Problem(std::move(problem)) {}

    std::string FileName; // full path of the undo file
    TDateTime DateTime;   // the date and time stored in it
    std::string Problem;  // why the file could not be read whole; empty when it could
};

class TUndoJobList {
public:
    // Rebuilds the list from the undo folder of the data folder, or from folder: journals of dead runs
    // become jobs first (one that cannot is listed as it is); then every "*.json" file that is an undo job (a JSON
    // object of "type" "undo") and was saved less than 30 days ago becomes a job, and older undo jobs are deleted.
    // No job file goes unmentioned: one that cannot be read whole is listed with what can be read of it
    // (TUndoList::LoadReadable) when that is any entry, and says why in Problems; a file that holds no undo job at
    // all is never deleted and is named in Problems. Newest first: by the date and time stored in the job,
    // then, within one second, by the runner's name (seconds since 1970 with 2, 3, ... appended when that name was
    // taken) read as those two numbers.
    void Load();
    void Load(const std::string& folder);
    void Clear() {
        jobs_.clear();
        problems_.clear();
    }

    const std::vector<std::unique_ptr<TUndoJob>>& Items() const { return jobs_; }
    int Count() const { return static_cast<int>(jobs_.size()); }
    // Raises std::out_of_range for an index outside 0 to Count() - 1.
    const TUndoJob& GetItem(int index) const;
    // Why a job file could not be listed as usual, one line each, from the last Load.
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    std::vector<std::unique_ptr<TUndoJob>> jobs_;
    std::vector<std::string> problems_;
};

} // namespace qorv
