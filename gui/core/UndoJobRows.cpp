#include "gui/core/UndoJobRows.h"

#include "base/DateTexts.h"
#include "core/FileOperations.h"
#include "gui/core/GuiText.h"
#include "platform/EntryOperations.h"
#include "platform/OpenedFiles.h"

#include <cstdio>

namespace qorv {

namespace {

QString NamePart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return Q(slash == std::string::npos ? path : path.substr(slash + 1));
}

QString FolderPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return Q(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
}

} // namespace

QString UndoOkText() {
    return Tr("lang.undo_ok", "OK");
}
QString UndoRevertedText() {
    return Tr("lang.undo_itemrevertedok", "Item reverted OK");
}
QString UndoFailedText() {
    return Tr("lang.undo_couldnotrevertitem", "Could not revert item");
}

bool IsGoodUndoStatus(const QString& status) {
    return status == UndoOkText() || status == UndoRevertedText();
}

QString UndoEntryCheck(std::uint8_t batchMode, std::uint8_t undoType, const std::string& oldName,
                       const std::string& newName) {
    const bool copy = batchMode == BatchModeCopy;
    const bool files = undoType == UndoTypeFiles;
    const auto exists = files ? IsRegularFile : IsExistingFolder;
    if (!exists(newName)) {
        if (files) {
            if (batchMode == BatchModeMove) return Tr("lang.undo_movedfilenotfound", "Moved file could not be found");
            if (copy) return Tr("lang.undo_copiedfilenotfound", "Copied file could not be found");
            return Tr("lang.undo_renamedfilenotfound", "Renamed file could not be found");
        }
        if (batchMode == BatchModeMove) return Tr("lang.undo_movedfoldernotfound", "Moved folder could not be found");
        if (copy) return Tr("lang.undo_copiedfoldernotfound", "Copied folder could not be found");
        return Tr("lang.undo_renamedfoldernotfound", "Renamed folder could not be found");
    }
    const bool oldExists = exists(oldName);
    if (!copy && oldExists && Q(oldName).compare(Q(newName), Qt::CaseInsensitive) != 0)
        return files ? Tr("lang.undo_originalfilestillexists", "Original file still exists")
                     : Tr("lang.undo_originalfolderstillexists", "Original folder still exists");
    if (copy && !oldExists)
        return files ? Tr("lang.undo_originalfilenotfound", "Original file not found")
                     : Tr("lang.undo_originalfoldernotfound", "Original folder not found");
    return UndoOkText();
}

QString UndoItemCaption(std::uint8_t batchMode) {
    if (batchMode == BatchModeMove) return Tr("lang.undo_moveditem", "Moved item");
    if (batchMode == BatchModeCopy) return Tr("lang.undo_copieditem", "Copied item");
    return Tr("lang.undo_renameditem", "Renamed item");
}

QString UndoItemPathCaption(std::uint8_t batchMode) {
    if (batchMode == BatchModeMove) return Tr("lang.undo_moveditempath", "Moved item path");
    if (batchMode == BatchModeCopy) return Tr("lang.undo_copieditempath", "Copied item path");
    return Tr("lang.undo_renameditempath", "Renamed item path");
}

QString UndoJobCaption(const TUndoJob& job) {
    return Q(FormatDisplayDateTime(job.DateTime));
}

TUndoJobRows::TUndoJobRows() : list_(std::make_unique<TUndoList>()) {}

TUndoJobRows::~TUndoJobRows() = default;

void TUndoJobRows::Load(const std::string& fileName) {
    Clear();
    try {
        list_->LoadReadable(fileName);
    } catch (...) {
        list_->Clear();
        throw;
    }
    rows_.reserve(static_cast<std::size_t>(list_->Count()));
    for (const auto& entry : list_->Items()) {
        TUndoRow& row = rows_.emplace_back();
        row.Entry = entry.get();
        row.OriginalItem = NamePart(entry->OldFileName);
        row.RenamedItem = NamePart(entry->NewFileName);
        row.Status = UndoEntryCheck(list_->BatchMode, list_->UndoType, entry->OldFileName, entry->NewFileName);
        row.OriginalFolder = FolderPart(entry->OldFileName);
        row.RenamedFolder = FolderPart(entry->NewFileName);
    }
}

void TUndoJobRows::Clear() {
    rows_.clear();
    list_->Clear();
}

void TUndoJobRows::SetAllChecked(bool checked) {
    for (TUndoRow& row : rows_)
        row.Checked = checked;
}

void TUndoJobRows::UncheckErroneous() {
    for (TUndoRow& row : rows_)
        if (!IsGoodUndoStatus(row.Status)) row.Checked = false;
}

TUndoJobRows::TRevertOutcome TUndoJobRows::RevertChecked() {
    TRevertOutcome outcome;
    // Rows that still hold an entry hold them in list order, so one pass with a cursor finds each row's own.
    std::vector<std::pair<TUndoRow*, int>> pending;
    int cursor = 0;
    for (TUndoRow& row : rows_) {
        if (!row.Entry) {
            row.Checked = false;
            continue;
        }
        while (list_->Items()[static_cast<std::size_t>(cursor)].get() != row.Entry)
            ++cursor;
        if (row.Checked) pending.emplace_back(&row, cursor);
    }
    // Last first: where the run renamed a to b and then c to a, a must be free again before c can go back.
    std::string reason;
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        TUndoRow& row = *it->first;
        if (list_->RevertItem(it->second, reason)) {
            row.Status = UndoRevertedText();
            row.Entry = nullptr;
            row.Checked = false;
            ++outcome.Reverted;
        } else {
            row.Status = reason.empty() ? UndoFailedText() : UndoFailedText() + ": " + Q(reason);
            ++outcome.Failed;
        }
    }

    // The entries left are copied into a fresh list rather than deleted one by one, which would move the
    // tail of a long job once per reverted entry.
    auto remaining = std::make_unique<TUndoList>();
    remaining->UndoType = list_->UndoType;
    remaining->BatchMode = list_->BatchMode;
    remaining->DateTime = list_->DateTime;
    for (TUndoRow& row : rows_) {
        if (!row.Entry) continue;
        remaining->Add(row.Entry->OldFileName, row.Entry->NewFileName, row.Entry->CreatedFolders);
        TUndoItem& kept = remaining->GetItem(remaining->Count() - 1);
        kept.NamesExact = row.Entry->NamesExact;
        row.Entry = &kept;
    }
    const std::string fileName = list_->FileName;
    list_ = std::move(remaining);
    if (list_->Count() == 0) {
        std::remove(fileName.c_str());
        list_->FileName = fileName;
        outcome.FileDeleted = true;
    } else {
        // Still the job of its own run: a newer date would list it above the runs that came after it.
        list_->SaveKeepingDate(fileName);
    }
    return outcome;
}

} // namespace qorv
