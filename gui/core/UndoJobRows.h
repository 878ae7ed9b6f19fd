// The undo window without its widgets: the rows of one undo job, each tied to its own entry for as long as the
// job stays open, what each row says about its files on disk, reverting the checked rows, and what becomes of
// the job's file afterwards.
#pragma once

#include "methods/Undo.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qorv {

// The texts of a row that mark it as good: the entry looked fine, or it was reverted.
QString UndoOkText();
QString UndoRevertedText();
QString UndoFailedText();
bool IsGoodUndoStatus(const QString& status);

// The first of the checks below that applies to one entry, else UndoOkText(). An entry is what stands at its new
// name, a file or a folder, whatever the job's kind (a folder named among files is in a files job); one that is
// gone counts as of the job's kind. Anything at the old name, of either kind, takes it, as it stops the rename
// back. The old and new names are compared without regard to letter case, so a change of case alone never reads
// as the original still being there.
QString UndoEntryCheck(std::uint8_t batchMode, std::uint8_t undoType, const std::string& oldName,
                       const std::string& newName);

// UndoEntryCheck for every entry of a job, each judged against the disk as undoing the entries after it will
// leave it (the undo goes from the last entry to the first): in a chain of renames the name an entry goes back
// to is still taken now, yet free when its turn comes.
std::vector<QString> UndoEntryChecks(const TUndoList& list);

// Captions of the two columns that name the operation: "Renamed item", "Moved item" or "Copied item", and the
// same followed by " path".
QString UndoItemCaption(std::uint8_t batchMode);
QString UndoItemPathCaption(std::uint8_t batchMode);

// The job's saving time as a list shows dates.
QString UndoJobCaption(const TUndoJob& job);

struct TUndoRow {
    // The entry this row stands for, owned by the job's undo list; null once the entry has been reverted and
    // left the list, so that a row can never be paired with a neighbour's entry.
    const TUndoItem* Entry = nullptr;
    bool Checked = true;
    QString OriginalItem;   // the file name part of the old full name
    QString RenamedItem;    // the file name part of the new full name
    QString Status;         // the check's text, later the revert's outcome
    QString OriginalFolder; // the folder part of the old full name, ending in "/"
    QString RenamedFolder;
};

class TUndoJobRows {
public:
    TUndoJobRows();
    ~TUndoJobRows();
    TUndoJobRows(const TUndoJobRows&) = delete;
    TUndoJobRows& operator=(const TUndoJobRows&) = delete;
    // The rows keep pointing at the entries they stand for: the entries move with the list that owns them.
    TUndoJobRows(TUndoJobRows&&) noexcept;
    TUndoJobRows& operator=(TUndoJobRows&&) noexcept;

    // Reads one undo file, as much of it as can be read, and makes one checked row per entry, in entry order.
    // Raises like TUndoList::LoadReadable and leaves no rows then. Touches nothing but this object, the file and
    // the disk it checks, so it may run off the window's thread.
    void Load(const std::string& fileName);
    void Clear();

    const TUndoList& List() const { return *list_; }
    std::vector<TUndoRow>& Rows() { return rows_; }
    const std::vector<TUndoRow>& Rows() const { return rows_; }

    void SetAllChecked(bool checked);
    // Unchecks every row whose status is not a good one.
    void UncheckErroneous();

    struct TRevertOutcome {
        int Reverted = 0;
        int Failed = 0;
        bool FileDeleted = false; // nothing was left to undo, so the job's file is gone
    };
    // Reverts the entry of every checked row, from the last row to the first (the reverse of the run's order,
    // so that a chain of names comes undone). A reverted row reads UndoRevertedText, is unchecked and leaves its
    // entry; a failed one reads UndoFailedText followed by the reason, and keeps it for a later attempt. A checked row
    // whose entry was reverted earlier has nothing left to do and is only unchecked. Afterwards the job's file
    // holds the entries that remain (with the folders each made, and the job's own date), or is deleted when none
    // remains and nothing failed. Raises EDataFileError
    // when the file cannot be written.
    TRevertOutcome RevertChecked();

private:
    std::unique_ptr<TUndoList> list_;
    std::vector<TUndoRow> rows_;
};

} // namespace qorv
