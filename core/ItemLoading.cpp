#include "core/RenInfo.h"

#include "base/DateTexts.h"
#include "core/Config.h"
#include "core/FolderListing.h"
#include "core/ItemFacts.h"
#include "core/Lang.h"
#include "metadata/ExifToolMeta.h"
#include "metadata/MetaFileFactory.h"
#include "platform/Parallel.h"
#include "platform/PlatformUtils.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <functional>
#include <system_error>

namespace qorv {

// ---- Loading

void TRenInfo::LoadInfo(TItemLoadContext& context) {
    // One call for the type, the size and the times: a list of a million files is loaded one call per file.
    TFileFacts facts;
    const bool known = TPlatformUtils::GetFileFacts(FullPath, facts);
    LoadInfo(known, facts, context);
}

void TRenInfo::LoadInfo(bool known, const TFileFacts& facts, TItemLoadContext& context) {
    if (LoadFileFacts(known, facts, context)) LoadMetadata(context.MetaNeed, context.MetaFields);
}

bool TRenInfo::LoadFileFacts(bool known, const TFileFacts& facts, TItemLoadContext& context) {
    SourceFound = !known                              ? TSourceFound::Missing
                  : facts.IsRegular || facts.IsFolder ? TSourceFound::Present
                                                      : TSourceFound::NotFileOrFolder;
    SourceLocked = known && facts.Locked;
    if (known) {
        if (IsFile) SetSize(facts.IsRegular ? facts.Size : 0);
    } else {
        SetSize(0);
    }
    const FileTimes& times = facts.Times;
    SetCreated(times.Created);
    SetModified(times.Modified);
    Accessed = times.Accessed;
    SetNewCreated(Created);
    NewAccessed = Accessed;
    SetNewModified(Modified);

    const std::string& countedFolder = IsFile ? Folder : FullPath;
    auto [entry, added] = context.FolderCounts.try_emplace(countedFolder);
    if (added) {
        const FolderEntryCounts counts = CountFolderEntries(countedFolder);
        entry->second = {counts.SubfolderCount, counts.FileCount};
    }
    FileCount = entry->second.FileCount;
    SubfolderCount = entry->second.SubfolderCount;

    // Nothing is read from a pipe or a device: it may never answer.
    return SourceFound != TSourceFound::NotFileOrFolder;
}

bool TRenInfo::UsesExifTool() const {
    return dynamic_cast<const TExifToolMeta*>(Reader.get()) != nullptr;
}

void TRenInfo::LoadMetadata(TMetaNeed need, const TMetaFields& fields) {
    // Only the values derived for sound alone know which fields they are taken from.
    if (need == TMetaNeed::Fields && (!IsAudio || IsImage || IsVideo || IsDocument)) need = TMetaNeed::Everything;
    // ExifTool's formats are read whole whatever the need: ExifTool hands over every value at once.
    if (Reader) Reader->SetNeed(UsesExifTool() && need == TMetaNeed::MediaDate ? TMetaNeed::Everything : need, fields);
    if (need == TMetaNeed::Nothing) return;
    // Only a reader that reads by field keeps the need; the values derived from any other reader are all derived.
    if (need == TMetaNeed::Fields && (!Reader || Reader->Need != TMetaNeed::Fields)) need = TMetaNeed::Everything;
    // A damaged file must not keep the item out of the list: whatever the reader stored before failing stays,
    // and the item's status is not touched. ExifTool's formats are read for the whole list in one run.
    if (Reader && !IsKindSwitchedOff() && SourceFound == TSourceFound::Present && !MetadataPath().empty()) {
        if (!UsesExifTool()) {
            int unreadable = 0;
            TMetaFileFactory::LoadReader(*Reader, MetadataPath(), &unreadable);
            if (unreadable != 0 || HasDetails()) EditDetails().ContentError = unreadable;
        } else
            try {
                LoadExifToolValuesForList();
            } catch (const std::exception&) {
                // No ExifTool, or it failed: the item stays in the list without these values.
            }
    }
    if (IsImage) LoadImageInfo(need);
    if (IsAudio) LoadAudioInfo(need);
    if (IsVideo) LoadVideoInfo();
    if (IsDocument) LoadDocumentInfo();
}

namespace {

// In batches, so that the facts waiting for their items take little memory however long the list is.
constexpr std::size_t kLoadBatch = 65536;
// Fewer items than this are made and read on the calling thread alone.
constexpr std::size_t kMinBatchForReader = 512;

struct TFactsRead {
    bool Known = false;
    TFileStat Stat;
};

// Items made so far by the thread that makes them, for the threads that read their facts meanwhile.
class TMadeItems {
public:
    explicit TMadeItems(std::size_t made) : made_(made) {}
    // Every item below `count` is made (or the making was given up).
    void Publish(std::size_t count) {
        made_.store(count, std::memory_order_release);
        made_.notify_all();
    }
    void Abandon(std::size_t end) {
        abandoned_.store(true, std::memory_order_relaxed);
        Publish(end);
    }
    // Waits until every item below `end` is made; false when the making was given up.
    bool WaitFor(std::size_t end) const {
        std::size_t made = made_.load(std::memory_order_acquire);
        while (made < end) {
            made_.wait(made, std::memory_order_acquire);
            made = made_.load(std::memory_order_acquire);
        }
        return !abandoned_.load(std::memory_order_relaxed);
    }

private:
    std::atomic<std::size_t> made_;
    std::atomic<bool> abandoned_{false};
};

// The facts of items[first] to items[first + reads.size() - 1], read by a few threads, each item once it is made.
void ReadFacts(const TRenInfoList& items, std::size_t first, std::vector<TFactsRead>& reads,
               const TMadeItems* made = nullptr) {
    constexpr std::size_t kStatsPerThread = 256;
    ParallelFor(
        reads.size(),
        [&](std::size_t begin, std::size_t end) {
            if (made && !made->WaitFor(first + end)) return;
            TFolderHandle folder;
            for (std::size_t i = begin; i < end; ++i)
                reads[i].Known = TPlatformUtils::GetFileStat(folder, items[first + i]->FullPath, reads[i].Stat);
        },
        kStatsPerThread);
}

// Items not in a list yet see the items loaded with them as their siblings while they load, so that the first
// one of a format only ExifTool reads has one run read them all.
class TLentSiblings {
public:
    TLentSiblings(TRenInfoList& items, std::size_t first, std::size_t end) : items_(items) {
        for (std::size_t i = first; i < end; ++i)
            if (TRenInfo* item = items_[i].get(); item && !item->SiblingItems) {
                item->SiblingItems = &items_;
                lent_.push_back(item);
            }
    }
    ~TLentSiblings() {
        for (TRenInfo* item : lent_)
            item->SiblingItems = nullptr;
    }
    TLentSiblings(const TLentSiblings&) = delete;
    TLentSiblings& operator=(const TLentSiblings&) = delete;

private:
    TRenInfoList& items_;
    std::vector<TRenInfo*> lent_;
};

// Items whose metadata one thread reads at a time; few enough to share out evenly, enough to be worth a task.
constexpr std::size_t kMetadataTask = 16;

// False when LoadMetadata would leave the item as it is: no reader, and no media kind whose values are
// derived even without one (a document's are not). Lists of plain files then cost no metadata tasks at all.
bool HasMetadataToLoad(const TRenInfo& item) {
    return item.Reader || item.IsImage || item.IsAudio || item.IsVideo;
}

// Everything after the kernel calls. The facts are taken on the calling thread; the metadata, which costs far
// more per item (opening and reading the file), is read by a few threads at once.
void LoadFacts(TRenInfoList& items, std::size_t first, const std::vector<TFactsRead>& reads,
               TItemLoadContext& context) {
    TLentSiblings siblings(items, first, first + reads.size());
    TUnixToLocalConverter converter;
    std::vector<TRenInfo*> byReader, byExifTool;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        TFileFacts facts;
        if (reads[i].Known) TPlatformUtils::StatToFacts(reads[i].Stat, converter, facts);
        TRenInfo& item = *items[first + i];
        if (item.LoadFileFacts(reads[i].Known, facts, context) && HasMetadataToLoad(item))
            (item.UsesExifTool() ? byExifTool : byReader).push_back(&item);
    }
    ParallelTasks((byReader.size() + kMetadataTask - 1) / kMetadataTask, [&](std::size_t task) {
        const std::size_t begin = task * kMetadataTask;
        const std::size_t end = std::min(byReader.size(), begin + kMetadataTask);
        for (std::size_t i = begin; i < end; ++i)
            byReader[i]->LoadMetadata(context.MetaNeed, context.MetaFields);
    });
    for (TRenInfo* item : byExifTool)
        item->LoadMetadata(context.MetaNeed, context.MetaFields);
}

} // namespace

void LoadInfoOfItems(TRenInfoList& items, TItemLoadContext& context) {
    LoadInfoOfItems(items, 0, items.size(), context);
}

void LoadInfoOfItems(TRenInfoList& items, std::size_t first, std::size_t end, TItemLoadContext& context) {
    end = std::min(end, items.size());
    std::vector<TFactsRead> reads;
    for (; first < end; first += kLoadBatch) {
        reads.assign(std::min(kLoadBatch, end - first), TFactsRead{});
        ReadFacts(items, first, reads);
        LoadFacts(items, first, reads, context);
    }
}

namespace {

// Items made at a time before the threads reading their facts are told.
constexpr std::size_t kPublishEvery = 512;

// A folder named where files were asked for (in a files list, an items file, a list the desktop program loads) is
// a folder item all the same: a run renames, moves and refuses it as it does folders, finds the items below it
// where it went, and does not split its name at a dot. A "/" after its name only said it was a folder.
void MakeFoldersFolderItems(TRenInfoList& items, std::size_t first, const std::vector<TFactsRead>& reads) {
    for (std::size_t i = 0; i < reads.size(); ++i) {
        std::unique_ptr<TRenInfo>& item = items[first + i];
        if (!reads[i].Known || !reads[i].Stat.IsFolder || !item->IsFile) continue;
        std::string path = item->FullPath;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        item = std::make_unique<TRenInfo>(std::move(path), false);
    }
}

// The facts are read while this thread makes the items, each item's once it is made: both take about as long.
// The items are made here, not by the threads, since memory that threads take grows their own heaps a page at
// a time, each step a call that every thread of the process has to wait for. The paths move into the items.
TRenInfoList MakeAndLoad(std::vector<std::string>& paths, bool areFiles, TItemLoadContext& context) {
    TRenInfoList items(paths.size());
    std::vector<TFactsRead> reads;
    for (std::size_t first = 0; first < items.size(); first += kLoadBatch) {
        const std::size_t end = first + std::min(kLoadBatch, items.size() - first);
        reads.assign(end - first, TFactsRead{});
        const auto make = [&](std::size_t i) { items[i] = std::make_unique<TRenInfo>(std::move(paths[i]), areFiles); };
        // A short list is not worth a thread of its own.
        if (reads.size() < kMinBatchForReader) {
            for (std::size_t i = first; i < end; ++i)
                make(i);
            ReadFacts(items, first, reads);
            if (areFiles) MakeFoldersFolderItems(items, first, reads);
            LoadFacts(items, first, reads, context);
            continue;
        }
        TMadeItems made(first);
        std::exception_ptr failure;
        TBackgroundTask reader;
        try {
            reader = RunInBackground([&] {
                try {
                    ReadFacts(items, first, reads, &made);
                } catch (...) {
                    failure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to spare: the facts are read once all items are made.
        }
        try {
            for (std::size_t i = first; i < end; ++i) {
                make(i);
                if ((i + 1 - first) % kPublishEvery == 0) made.Publish(i + 1);
            }
            made.Publish(end);
        } catch (...) {
            made.Abandon(end);
            reader.Wait();
            throw;
        }
        if (reader.Waitable())
            reader.Wait();
        else
            ReadFacts(items, first, reads);
        if (failure) std::rethrow_exception(failure);
        if (areFiles) MakeFoldersFolderItems(items, first, reads);
        LoadFacts(items, first, reads, context);
    }
    return items;
}

} // namespace

void MakeFoldersFolderItems(TRenInfoList& items, std::size_t first, std::size_t end) {
    end = std::min(end, items.size());
    if (first >= end) return;
    std::vector<TFactsRead> reads(end - first);
    ReadFacts(items, first, reads);
    MakeFoldersFolderItems(items, first, reads);
}

TRenInfoList MakeLoadedItems(std::vector<std::string> paths, bool areFiles, TItemLoadContext& context) {
    return MakeAndLoad(paths, areFiles, context);
}

} // namespace qorv
