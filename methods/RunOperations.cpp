// What a real run writes: the undo journal, made while the methods work and kept while the files are operated on,
// the undo file at the end, and each item's file operation (announced in the journal first) and new times.
#include "methods/BatchRunner.h"

#include "core/DataPaths.h"
#include "core/FileOperations.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/BatchFileStore.h"
#include "methods/BatchRunnerParts.h"
#include "methods/Undo.h"
#include "platform/EntryOperations.h"
#include "platform/Parallel.h"
#include "platform/PlatformUtils.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>
#include <system_error>
#include <vector>

namespace qorv {

namespace {

// Attempts at taking a free undo-file name when runs of other processes take names at the same moment.
constexpr int kUndoNameAttempts = 100;

// Seconds from 1970-01-01 00:00 to the local time now, the local time read as if it were universal time.
std::int64_t LocalSecondsAsUniversal() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return static_cast<std::int64_t>(::timegm(&local));
}

// folder + seconds + ".json", or with 2, 3, ... appended to the number, as the first name that neither a
// saved job nor the journal of a run still going holds.
std::string FreeUndoFileName(const std::string& folder, std::int64_t seconds) {
    const std::string stem = folder + std::to_string(seconds);
    for (std::uint64_t n = 1;; ++n) {
        std::string candidate = n == 1 ? stem + ".json" : stem + std::to_string(n) + ".json";
        if (!EntryExists(candidate) && !EntryExists(TUndoList::JournalPathFor(candidate))) return candidate;
    }
}

// No record, no rename: a folder that cannot be made is reported with the reason it could not, which the
// journal's creation inside it would only hide behind "No such file or directory".
std::string ReadyUndoFolder() {
    const std::string folder = GetDataPath(TDataPathKind::UndoFolder);
    if (!CreateFolderPath(folder))
        throw EUndoError("Cannot create the undo folder \"" + folder + "\": " + std::strerror(errno));
    return folder;
}

} // namespace

// The journal keeps every operation on disk while the run goes on, so that a run that dies part-way still
// leaves an undo job. It takes the undo file's name now, before the first operation; a run that cannot have
// one raises here and touches nothing.
void TBatchRunner::BeginUndoJournal() {
    TUndoList& undoList = *run_->UndoList;
    undoList.BatchMode = BatchMode;
    run_->UndoFolder = ReadyUndoFolder();
    const std::int64_t seconds = LocalSecondsAsUniversal();
    // BeginJournal fails without raising only for a name another run took meanwhile.
    for (int attempt = 0; attempt < kUndoNameAttempts; ++attempt) {
        const std::string name = FreeUndoFileName(run_->UndoFolder, seconds);
        if (undoList.BeginJournal(name)) {
            run_->UndoFileName = name;
            return;
        }
    }
    throw EUndoError("Cannot create the undo journal in \"" + run_->UndoFolder + "\": other runs take every name");
}

// Making the journal durable (its first line and its entry in the folder) takes a few milliseconds of waiting
// for the disk, which the methods' work covers. Nothing is renamed before it is done.
void TBatchRunner::StartUndoJournal() {
    try {
        run_->JournalMaking = RunInBackground([this] { BeginUndoJournal(); });
    } catch (const std::system_error&) {
        // No thread to spare: the journal is made just before the first operation.
    }
}

void TBatchRunner::FinishUndoJournal() {
    if (run_->JournalMaking.Waitable())
        run_->JournalMaking.Wait();
    else
        BeginUndoJournal();
}

// A run that ends before its first operation (not confirmed, or failed in its methods) leaves no journal.
void TBatchRunner::DropUndoJournal() noexcept {
    if (!run_) return;
    try {
        run_->JournalMaking.Wait();
    } catch (...) {
        // It could not be made: there is nothing to remove.
    }
    if (run_->UndoList) run_->UndoList->EndJournal();
}

void TBatchRunner::WriteUndoFile() {
    TUndoList& undoList = *run_->UndoList;
    undoList.BatchMode = BatchMode;
    // A run in which nothing succeeded writes its job too, with no entry: the list of runs then holds every real
    // run, and undoing such a job only removes it.
    const std::string fileName =
        run_->UndoFileName.empty() ? FreeUndoFileName(run_->UndoFolder, LocalSecondsAsUniversal()) : run_->UndoFileName;
    undoList.SaveToFile(fileName);
    TBatchFileStore::ClearCache();
}

// ---- An item's operation and times

bool TBatchRunner::TimesSettable(TRenInfo& item) {
    if (!IsNonErrorStatus(item.Status) || !runner::TimesChange(item)) return true;
    const int refusal = run_->TimesJudge.Refusal(item.FullPath);
    if (refusal == 0) return true;
    item.SetStatus(kStatusUnknownError);
    if (refusal == EACCES)
        item.StatusDetail = item.IsFile ? kFileNotOpenedForTimes : kPathNotOpenedForTimes;
    else
        item.StatusDetail = kTimestampNotChanged;
    return false;
}

bool TBatchRunner::SetItemTimes(TRenInfo& item, const std::string& path) {
    if (!IsNonErrorStatus(item.Status) || !runner::TimesChange(item)) return true;
    const bool createdAsked = item.NewCreated != item.Created;

    // Linux cannot set a creation time: the entry's own one is passed on unless a change was asked for, which a
    // copy made just now does not share with its original.
    FileTimes current;
    const bool known = TPlatformUtils::GetFileTimes(path, current);
    const TDateTime ownCreated = known ? current.Created : item.Created;
    const auto write = [&](TDateTime created) {
        if (item.IsFile)
            TPlatformUtils::SetFileTimes(path, created, item.NewAccessed, item.NewModified);
        else
            TPlatformUtils::SetFolderTimes(path, created, item.NewModified);
    };
    std::string failure;
    try {
        write(createdAsked ? item.NewCreated : ownCreated);
    } catch (const std::exception& error) {
        failure = error.what();
        if (createdAsked && known) {
            try {
                write(ownCreated);
            } catch (const std::exception&) {
                // The first failure names what was asked for; the item reports that one.
            }
        }
    }
    if (failure.empty()) return true;
    item.SetStatus(kStatusUnknownError);
    item.StatusDetail = failure;
    return false;
}

bool TBatchRunner::DoFileOperation(TUndoList& undoList, const std::string& source, std::string target, TRenInfo& item) {
    // Recorded before it is done: a run that dies during the operation, or right after it, still leaves its
    // pair, which recovery settles from the file system.
    undoList.RecordIntent(source, target);
    errno = 0;
    std::vector<std::string> createdFolders;
    const int fault = OperationFault ? OperationFault(source, target) : 0;
    const bool done =
        fault == 0 && ApplyFileOperation(BatchMode, source, target, run_->Folder, &createdFolders,
                                         [&undoList](const auto& folders) { undoList.RecordFoldersMade(folders); });
    const int error = fault != 0 ? fault : errno;
    // A folder renamed or moved may lie on the path of the folder kept open.
    if (!item.IsFile) run_->Folder.Close();
    if (done) {
        undoList.Add(source, std::move(target), std::move(createdFolders));
        return true;
    }
    // The system's reason, so that the user learns why ("Permission denied"), not only that it failed.
    item.SetStatus(kStatusUnknownError);
    item.StatusDetail = error != 0 ? std::strerror(error) : "Error";
    undoList.RecordFailure();
    return false;
}

} // namespace qorv
