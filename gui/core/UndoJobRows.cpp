#include "gui/core/UndoJobRows.h"

#include "base/DateTexts.h"
#include "core/FileOperations.h"
#include "gui/core/GuiText.h"
#include "platform/EntryOperations.h"
#include "platform/OpenedFiles.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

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

namespace {

// What is at a path as an undo entry sees it: a file or a folder that can be an entry, or something else that only
// takes the name (a dangling symbolic link, a device), as any entry stops a rename back in a run.
enum class TUndoneKind { Nothing, File, Folder, Other };

// The disk as it will be when the entries after the one being judged have been undone: an undo walks the job
// from its last entry to its first, so in a chain (1 renamed to 2, 2 to 3, ...) the name an earlier entry
// goes back to is taken now but free by the time that entry comes undone. The paths the undone entries freed
// and took are kept in an index, each with where on the disk its entry is now (or nothing): a path is judged by
// the deepest of itself and its folders that the index holds, as a folder takes what it holds along. Each look-up
// costs a few hash look-ups instead of a walk back through every entry undone before, which made opening a long
// job take time growing with the square of its entries.
class TUndoneView {
public:
    TUndoneKind Kind(const std::string& path) const {
        std::string moved;
        const std::string* where = OnDisk(path, moved);
        // Most old names are free: one look, without following a link, settles them.
        if (!where || !EntryExists(*where)) return TUndoneKind::Nothing;
        if (IsRegularFile(*where)) return TUndoneKind::File;
        return IsExistingFolder(*where) ? TUndoneKind::Folder : TUndoneKind::Other;
    }
    // The undo of a rename or move brings `newName` back to `oldName`; that of a copy removes `newName`.
    void Undo(bool copy, const std::string& oldName, const std::string& newName) {
        if (!copy && oldName == newName) return;
        std::string moved;
        const std::string* where = OnDisk(newName, moved);
        std::optional<std::string> taken;
        if (where) taken = *where;
        // What the index says about paths inside newName goes along with it, to inside oldName.
        std::vector<std::pair<std::string, std::optional<std::string>>> inside;
        for (const std::string& path : TakeInside(newName)) {
            const auto found = where_.find(path);
            if (!copy) inside.emplace_back(oldName + path.substr(newName.size()), std::move(found->second));
            where_.erase(found);
        }
        Set(newName, std::nullopt);
        if (copy) return;
        // Whatever stood at oldName (nothing, for an entry judged OK) is replaced, with all it held.
        for (const std::string& path : TakeInside(oldName))
            where_.erase(path);
        Set(oldName, std::move(taken));
        for (auto& [path, to] : inside)
            Set(std::move(path), std::move(to));
    }

private:
    struct THash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    static std::size_t Depth(std::string_view path) {
        return static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'));
    }

    void Set(std::string path, std::optional<std::string> where) {
        if (paths_.insert(path).second) {
            const std::size_t depth = Depth(path);
            if (depth >= depthCounts_.size()) depthCounts_.resize(depth + 1);
            ++depthCounts_[depth];
        }
        where_.insert_or_assign(std::move(path), std::move(where));
    }
    // Takes the paths of the index that lie inside folder (not folder itself) out of it, to be put back or not.
    std::vector<std::string> TakeInside(const std::string& folder) {
        std::vector<std::string> taken;
        const std::string start = folder + '/';
        auto it = paths_.lower_bound(start);
        while (it != paths_.end() && it->starts_with(start)) {
            --depthCounts_[Depth(*it)];
            taken.push_back(*it);
            it = paths_.erase(it);
        }
        return taken;
    }

    // Where the entry at path is on the disk now (path itself, or moved when it was elsewhere); null when undoing
    // has taken it away. Only the depths some indexed path has are looked up.
    const std::string* OnDisk(const std::string& path, std::string& moved) const {
        std::size_t depth = Depth(path);
        for (std::size_t end = path.size(); end > 0 && end != std::string::npos;
             end = path.rfind('/', end - 1), --depth) {
            if (depth >= depthCounts_.size() || depthCounts_[depth] == 0) continue;
            const auto found = where_.find(std::string_view(path).substr(0, end));
            if (found == where_.end()) continue;
            if (!found->second) return nullptr;
            moved = *found->second + path.substr(end);
            return &moved;
        }
        return &path;
    }

    std::unordered_map<std::string, std::optional<std::string>, THash, std::equal_to<>> where_;
    std::set<std::string> paths_;  // the same paths in order, where those inside a folder follow one another
    std::vector<int> depthCounts_; // how many of them have each number of "/"
};

// ok is UndoOkText(), looked up once for a whole job. An entry is judged by what it is: a files job holds the
// folders named among its files too (and a folders job whatever file was named among folders), so what stands at
// the new name tells; an entry that is gone counts as one of the job's kind.
QString EntryCheck(const TUndoneView& disk, std::uint8_t batchMode, std::uint8_t undoType, const std::string& oldName,
                   const std::string& newName, const QString& ok) {
    const bool copy = batchMode == BatchModeCopy;
    const TUndoneKind renamed = disk.Kind(newName);
    const bool found = renamed == TUndoneKind::File || renamed == TUndoneKind::Folder;
    const bool files = found ? renamed == TUndoneKind::File : undoType == UndoTypeFiles;
    if (!found) {
        if (files) {
            if (batchMode == BatchModeMove) return Tr("lang.undo_movedfilenotfound", "Moved file could not be found");
            if (copy) return Tr("lang.undo_copiedfilenotfound", "Copied file could not be found");
            return Tr("lang.undo_renamedfilenotfound", "Renamed file could not be found");
        }
        if (batchMode == BatchModeMove) return Tr("lang.undo_movedfoldernotfound", "Moved folder could not be found");
        if (copy) return Tr("lang.undo_copiedfoldernotfound", "Copied folder could not be found");
        return Tr("lang.undo_renamedfoldernotfound", "Renamed folder could not be found");
    }
    const TUndoneKind original = disk.Kind(oldName);
    // Going back, anything at the old name takes it, of whatever kind; a copy is removed only beside its
    // original, which must be what the copy is.
    if (!copy && original != TUndoneKind::Nothing && Q(oldName).compare(Q(newName), Qt::CaseInsensitive) != 0)
        return files ? Tr("lang.undo_originalfilestillexists", "Original file still exists")
                     : Tr("lang.undo_originalfolderstillexists", "Original folder still exists");
    if (copy && original != renamed)
        return files ? Tr("lang.undo_originalfilenotfound", "Original file not found")
                     : Tr("lang.undo_originalfoldernotfound", "Original folder not found");
    return ok;
}

} // namespace

QString UndoEntryCheck(std::uint8_t batchMode, std::uint8_t undoType, const std::string& oldName,
                       const std::string& newName) {
    return EntryCheck(TUndoneView(), batchMode, undoType, oldName, newName, UndoOkText());
}

std::vector<QString> UndoEntryChecks(const TUndoList& list) {
    std::vector<QString> checks(static_cast<std::size_t>(list.Count()));
    TUndoneView disk;
    const QString ok = UndoOkText();
    for (std::size_t i = checks.size(); i-- > 0;) {
        const TUndoItem& entry = *list.Items()[i];
        checks[i] = EntryCheck(disk, list.BatchMode, list.UndoType, entry.OldFileName, entry.NewFileName, ok);
        // An entry that cannot come undone leaves the disk as it is for the ones before it.
        if (checks[i] == ok) disk.Undo(list.BatchMode == BatchModeCopy, entry.OldFileName, entry.NewFileName);
    }
    return checks;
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
TUndoJobRows::TUndoJobRows(TUndoJobRows&&) noexcept = default;
TUndoJobRows& TUndoJobRows::operator=(TUndoJobRows&&) noexcept = default;

void TUndoJobRows::Load(const std::string& fileName) {
    Clear();
    try {
        list_->LoadReadable(fileName);
    } catch (...) {
        list_->Clear();
        throw;
    }
    std::vector<QString> checks = UndoEntryChecks(*list_);
    rows_.reserve(static_cast<std::size_t>(list_->Count()));
    for (const auto& entry : list_->Items()) {
        TUndoRow& row = rows_.emplace_back();
        row.Status = std::move(checks[rows_.size() - 1]);
        row.Entry = entry.get();
        row.OriginalItem = NamePart(entry->OldFileName);
        row.RenamedItem = NamePart(entry->NewFileName);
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
        RemoveFileIfPresent(fileName);
        list_->FileName = fileName;
        outcome.FileDeleted = true;
    } else {
        // Still the job of its own run: a newer date would list it above the runs that came after it.
        list_->SaveKeepingDate(fileName);
    }
    return outcome;
}

} // namespace qorv
