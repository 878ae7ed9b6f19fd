// The journal of a run still going: its lines written as the run goes, and its text read back into the job it
// stands for once the run has died.
#include "methods/Undo.h"
#include "methods/UndoInternal.h"

#include "base/DateTexts.h"
#include "core/FileOperations.h"

#include <cerrno>
#include <cstring>

namespace qorv {

namespace undo {

namespace {

// Journal lines only: an entry whose operation was finished when it was written, and the failure of the
// operation announced just before.
constexpr const char* kKeyDone = "done";
constexpr const char* kKeyFailed = "failed";
// A journal line only: the run put back an operation it had finished (the rest of its pair failed).
constexpr const char* kKeyWithdrawn = "withdrawn";
// A journal line of its own between an entry's announcement and its outcome: the folders the operation made for its
// target before it started, so that a run killed during a long copy still tells which folders were its own.
constexpr const char* kKeyFoldersMade = "preparedfolders";
constexpr std::string_view kFailureLine = "{\"failed\":true}\n";

constexpr std::string_view kTypeJournal = "undojournal";

// Invalid UTF-8 is written as U+FFFD rather than failing the whole record, as every data file is.
std::string DumpLine(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool ReadJournalHeader(std::string_view line, TUndoList& list, TDateTime& startedAt) {
    const Json header = Json::parse(line, nullptr, false);
    if (!header.is_object() || StringOr(header, kKeyRecordType, "") != kTypeJournal) return false;
    try {
        list.UndoType = ParseUndoType(StringOr(header, kKeyUndoType, ""));
        list.BatchMode = ParseBatchMode(StringOr(header, kKeyRecordBatchMode, "Rename"));
        startedAt = ParseIsoDateTime(StringOr(header, kKeyDateTime, ""));
    } catch (const std::exception&) {
        return false;
    }
    return startedAt != 0;
}

// Reads a journal's lines after its header into a list. Each operation was announced before it was started; its
// line is an entry once a later line shows the runner went on after it (only a failure line says otherwise). The
// operation announced last may have been under way when the run died: the file system tells whether it was done.
class TJournalLines {
public:
    TJournalLines(TUndoList& list, TJournalRead& read) : list_(list), read_(read) {}

    void Read(std::string_view line) {
        const Json entry = Json::parse(line, nullptr, false);
        if (!entry.is_object())
            ReadDamaged();
        else if (entry.contains(kKeyFailed))
            announced_.reset();
        else if (entry.contains(kKeyFoldersMade) && !entry.contains(kKeyOldFileName))
            ReadFoldersMade(entry);
        else if (entry.contains(kKeyCreatedFolders) && !entry.contains(kKeyOldFileName))
            ReadCreatedFolders(entry);
        else if (entry.contains(kKeyWithdrawn))
            ReadWithdrawn(entry);
        else
            ReadOperation(entry);
    }

    // When nothing in the journal tells how the announced operation went, the file system does.
    void SettleAnnounced() {
        if (!announced_) return;
        if (TUndoList::SettleAnnounced(list_.BatchMode, announced_->OldFileName, announced_->NewFileName)) {
            KeepAnnounced();
            return;
        }
        ClearUnfinishedOperation(announced_->NewFileName, announced_->CreatedFolders);
        announced_.reset();
    }

    bool AnyEntry() const { return anyEntry_; }

private:
    struct TAnnounced {
        std::string OldFileName, NewFileName;
        bool Exact = true;
        std::vector<std::string> CreatedFolders;
    };

    void KeepAnnounced() {
        if (announced_) {
            list_.Add(std::move(announced_->OldFileName), std::move(announced_->NewFileName),
                      std::move(announced_->CreatedFolders));
            list_.GetItem(list_.Count() - 1).NamesExact = announced_->Exact;
        }
        announced_.reset();
    }

    void ReadDamaged() {
        ++read_.DamagedLines;
        SettleAnnounced();
    }

    // Written before the operation started: its outcome is still to come.
    void ReadFoldersMade(const Json& entry) {
        if (!announced_) return;
        announced_->CreatedFolders = EntryFolders(entry, kKeyFoldersMade);
        KeepExactFolders(announced_->CreatedFolders);
    }

    // Written only once the operation it follows was done.
    void ReadCreatedFolders(const Json& entry) {
        if (announced_) {
            announced_->CreatedFolders = EntryFolders(entry);
            KeepExactFolders(announced_->CreatedFolders);
            KeepAnnounced();
        } else if (list_.Count() > 0) {
            TUndoItem& last = list_.GetItem(list_.Count() - 1);
            last.CreatedFolders = EntryFolders(entry);
            KeepExactFolders(last.CreatedFolders);
        }
    }

    // Written after a finished operation was put back, between two operations: an operation announced before it
    // is not settled by it.
    void ReadWithdrawn(const Json& entry) {
        bool exact = true;
        const std::string oldFileName = EntryName(entry, kKeyOldFileName, kKeyOldFileNameBytes, exact);
        const std::string newFileName = EntryName(entry, kKeyNewFileName, kKeyNewFileNameBytes, exact);
        // No entry has these names only when the line that held it was damaged, which is counted already.
        list_.Withdraw(oldFileName, newFileName);
    }

    // An operation announced, or one already done: the one announced before it went ahead.
    void ReadOperation(const Json& entry) {
        bool exact = true;
        std::string oldFileName = EntryName(entry, kKeyOldFileName, kKeyOldFileNameBytes, exact);
        std::string newFileName = EntryName(entry, kKeyNewFileName, kKeyNewFileNameBytes, exact);
        if (oldFileName.empty() || newFileName.empty()) {
            ReadDamaged();
            return;
        }
        anyEntry_ = true;
        KeepAnnounced();
        announced_.emplace(TAnnounced{std::move(oldFileName), std::move(newFileName), exact, {}});
        const auto done = entry.find(kKeyDone);
        if (done != entry.end() && done->is_boolean() && done->get<bool>()) KeepAnnounced();
    }

    TUndoList& list_;
    TJournalRead& read_;
    std::optional<TAnnounced> announced_;
    bool anyEntry_ = false;
};

} // namespace

namespace {

// An entry's names, and the flag (a key whose value is true) that says what the line is, when it says more than
// that the operation is announced.
void EntryLine(std::string& line, std::string_view oldFileName, std::string_view newFileName, const char* flag) {
    line.assign("{");
    AppendNameMember(line, kJournalEntryLayout, kKeyOldFileName, kKeyOldFileNameBytes, oldFileName);
    line += kJournalEntryLayout.Comma;
    AppendNameMember(line, kJournalEntryLayout, kKeyNewFileName, kKeyNewFileNameBytes, newFileName);
    if (flag) {
        line += ",\"";
        line += flag;
        line += "\":true";
    }
    line += "}\n";
}

} // namespace

void JournalLine(std::string& line, std::string_view oldFileName, std::string_view newFileName, bool done) {
    EntryLine(line, oldFileName, newFileName, done ? kKeyDone : nullptr);
}

void WithdrawalLine(std::string& line, std::string_view oldFileName, std::string_view newFileName) {
    EntryLine(line, oldFileName, newFileName, kKeyWithdrawn);
}

void FoldersLine(std::string& line, const char* key, const std::vector<std::string>& folders) {
    line.assign("{\"");
    line += key;
    line += "\":";
    AppendFolderArray(line, "", folders);
    line += "}\n";
}

std::optional<TJournalRead> ParseJournal(std::string_view text, TUndoList& list, bool acceptDamagedHeader) {
    // The text was read up to the file's first 0 byte. No line holds one (a NUL in a name is written escaped),
    // so that is where the lines written end, and also where a line that was being copied when the run died,
    // whatever part of it had reached the file, stops being read.
    const std::size_t headerEnd = text.find('\n');
    if (headerEnd == std::string_view::npos) return std::nullopt;
    TJournalRead read;
    if (!ReadJournalHeader(text.substr(0, headerEnd), list, read.StartedAt)) {
        if (!acceptDamagedHeader) return std::nullopt;
        read.HeaderRead = false;
        // Settled as a rename or move would be until the entries tell which; a copy's settling is not needed, as
        // such a job is never undone as a copy.
        list.UndoType = UndoTypeFiles;
        list.BatchMode = BatchModeMove;
    }
    TJournalLines lines(list, read);
    for (std::size_t start = headerEnd + 1; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) break;
        lines.Read(text.substr(start, end - start));
        start = end + 1;
    }
    if (!read.HeaderRead && !lines.AnyEntry()) return std::nullopt;
    lines.SettleAnnounced();
    if (!read.HeaderRead) {
        list.BatchMode = AssumedBatchMode(list);
        list.UndoType = AssumedUndoType(list);
    }
    return read;
}

} // namespace undo

std::string TUndoList::JournalPathFor(const std::string& undoFileName) {
    return undoFileName + std::string(undo::kJournalSuffix);
}

bool TUndoList::BeginJournal(const std::string& undoFileName) {
    EndJournal();
    // A journal that could not be read back would protect nothing (these raise for values out of range).
    undo::Json header = undo::Json::object();
    header[undo::kKeyRecordType] = undo::kTypeJournal;
    header[undo::kKeyDateTime] = FormatIsoDateTime(Now());
    header[undo::kKeyUndoType] = undo::UndoTypeWord(UndoType);
    header[undo::kKeyRecordBatchMode] = BatchModeName(BatchMode);
    const std::string path = JournalPathFor(undoFileName);
    if (journal_.Create(path, undo::DumpLine(header), undo::kMaxJournalBytes)) return true;
    if (journal_.Error() == EEXIST) return false;
    throw EUndoError("Cannot create the undo journal \"" + path + "\": " + std::strerror(journal_.Error()));
}

void TUndoList::RecordIntent(const std::string& oldFileName, const std::string& newFileName) {
    if (!journal_.IsOpen()) return;
    undo::JournalLine(journalLine_, oldFileName, newFileName, false);
    AppendJournal(journalLine_);
    intentPending_ = true;
}

void TUndoList::RecordFoldersMade(const std::vector<std::string>& folders) {
    if (!intentPending_ || folders.empty()) return;
    std::vector<std::string> kept = folders;
    undo::KeepExactFolders(kept);
    if (kept.empty()) return;
    undo::FoldersLine(journalLine_, undo::kKeyFoldersMade, kept);
    AppendJournal(journalLine_);
}

void TUndoList::RecordFailure() {
    if (!intentPending_) return;
    intentPending_ = false;
    AppendJournal(undo::kFailureLine);
}

// A journal that cannot take a line takes no more: what it holds stays true, and the run must stop before an
// operation goes unrecorded.
void TUndoList::AppendJournal(std::string_view line) {
    // The file stays open (and locked) so that no recovery takes the run for a dead one. Each line reaches the
    // page cache at once, which is what a killed process needs; syncing every line to the disk as well would
    // cost more than the rename it records.
    if (journal_.Append(line)) return;
    const int error = journal_.Error();
    throw EUndoError("Cannot write the undo journal \"" + journal_.Path() +
                     "\": " + (error != 0 ? std::strerror(error) : "it failed before"));
}

void TUndoList::EndJournal() {
    journal_.Remove();
    intentPending_ = false;
}

} // namespace qorv
