#include "core/FolderListing.h"

#include "base/NaturalOrder.h"
#include "core/ItemFacts.h"
#include "platform/FolderEntries.h"
#include "platform/Parallel.h"
#include "platform/Regex.h"
#include "platform/Unicode.h"
#include "platform/Wildcard.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace qorv {

namespace {

using EntryKind = TFolderEntryKind;

// How folder counts count an entry: folders and links to folders are subfolders, everything else is a file.
void CountEntry(EntryKind kind, int& subfolders, int& files) {
    if (kind == EntryKind::Folder || kind == EntryKind::FolderLink)
        ++subfolders;
    else
        ++files;
}

std::string WithTrailingSlash(std::string_view folder) {
    std::string result(folder);
    if (result.back() != '/') result += '/';
    return result;
}

// A listing's folder as a report names it: without the trailing "/" that the listing works with.
std::string ReportedPath(const std::string& folder) {
    return folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
}

// Reads one folder of a listing; false when it could not be read to its end, which the report (when there is one)
// is told unless the folder is not there to read.
bool ReadListedFolder(const std::string& folder, bool followLink, TListingReport* report,
                      const std::function<void(std::string_view name, EntryKind kind)>& visit) {
    int reason = report && report->ReadFault ? report->ReadFault(ReportedPath(folder)) : 0;
    if (reason == 0) reason = ForEachFolderEntry(folder, followLink, visit);
    if (reason == 0) return true;
    if (report && reason != ENOENT && reason != ENOTDIR)
        report->UnreadableFolders.push_back({ReportedPath(folder), reason});
    return false;
}

bool NaturalLess(const std::string& a, const std::string& b) {
    const int order = NaturalCompare(a, b);
    // Names that compare equal naturally ("a1", "a01") still need a fixed order, or the result would depend
    // on the order the file system hands them out.
    return order != 0 ? order < 0 : a < b;
}

// The names of one folder reading, kept end to end in one buffer: a folder of a hundred thousand files then
// costs two allocations instead of one per name.
class TNameArena {
public:
    void Add(std::string_view name) {
        spans_.push_back({text_.size(), name.size()});
        text_.append(name);
    }
    std::size_t Count() const { return spans_.size(); }
    std::string_view operator[](std::size_t i) const {
        return std::string_view(text_).substr(spans_[i].Offset, spans_[i].Length);
    }

private:
    struct TSpan {
        std::size_t Offset, Length;
    };
    std::string text_;
    std::vector<TSpan> spans_;
};

struct TSortEntry {
    // The eight key bytes after the part all keys share, highest first and 0 past the end of the key: most
    // comparisons of names in one folder end there, without comparing the shared part again.
    std::uint64_t Head = 0;
    std::size_t Offset = 0; // of the key in the key buffer
    std::uint32_t Length = 0;
    std::uint32_t Index = 0; // of the name
};

// The positions of the names in the order of NaturalLess, through keys made once per name: a folder of a
// hundred thousand names needs about two million comparisons, which are plain byte comparisons of keys. The
// keys lie in one buffer, made by a few threads.
std::vector<std::uint32_t> NaturalOrder(const TNameArena& names) {
    const std::size_t count = names.Count();
    std::vector<std::uint32_t> order(count);
    if (count < 2) {
        if (count == 1) order[0] = 0;
        return order;
    }
    // Each key gets room for the longest it can be, so that keys are made side by side; the room is never
    // cleared, and only what is written is touched.
    std::vector<TSortEntry> entries(count);
    std::size_t room = 0;
    for (std::size_t i = 0; i < count; ++i) {
        entries[i].Offset = room;
        entries[i].Index = static_cast<std::uint32_t>(i);
        room += NaturalSortKeyRoom(names[i].size()) + 1 + names[i].size();
    }
    const std::unique_ptr<char[]> keys(new char[room]);
    ParallelFor(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const std::string_view name = names[i];
            char* key = keys.get() + entries[i].Offset;
            std::size_t length = WriteNaturalSortKey(name, key);
            // Where one name's key is the beginning of another's, the longer goes on with a byte above 0 (names
            // hold no 0 byte), so the plain name after a 0 only decides between names that compare equal
            // naturally, as in NaturalLess.
            key[length++] = '\0';
            std::memcpy(key + length, name.data(), name.size());
            entries[i].Length = static_cast<std::uint32_t>(length + name.size());
        }
    });
    const auto keyOf = [&keys](const TSortEntry& entry) {
        return std::string_view(keys.get() + entry.Offset, entry.Length);
    };
    const std::string_view first = keyOf(entries.front());
    std::size_t shared = first.size();
    for (const TSortEntry& entry : entries) {
        const std::string_view key = keyOf(entry);
        std::size_t common = 0;
        const std::size_t most = std::min(shared, key.size());
        while (common < most && key[common] == first[common])
            ++common;
        shared = common;
    }
    ParallelFor(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t e = begin; e < end; ++e) {
            TSortEntry& entry = entries[e];
            const std::string_view key = keyOf(entry);
            for (std::size_t i = shared; i < shared + 8; ++i)
                entry.Head = entry.Head << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
        }
    });
    ParallelSort(entries.begin(), entries.end(), [&keyOf](const TSortEntry& a, const TSortEntry& b) {
        if (a.Head != b.Head) return a.Head < b.Head;
        return keyOf(a) < keyOf(b);
    });
    for (std::size_t i = 0; i < count; ++i)
        order[i] = entries[i].Index;
    return order;
}

// The masks and the filter of one listing call; the expression is compiled once, when a file first needs it.
class FileFilter {
public:
    FileFilter(const std::vector<std::string>& masks, std::string_view expression, bool invert)
        : masks_(masks), expression_(expression), invert_(invert),
          // Every name has a dot by the time it meets the masks, so either of these takes them all.
          takesEveryName_(std::any_of(masks.begin(), masks.end(),
                                      [](const std::string& mask) { return mask == "*" || mask == "*.*"; })) {}

    bool Takes(std::string_view name) {
        if (!takesEveryName_) {
            // A name without a dot gets one for the masks, so that "*.*" and "*." also take "README".
            std::string testName(name);
            if (name.find('.') == std::string_view::npos) testName += '.';
            const auto decisive = std::find_if(masks_.begin(), masks_.end(),
                                               [&](const std::string& mask) { return MatchesMask(testName, mask); });
            if (decisive == masks_.end()) return false;
        }
        if (expression_.empty()) return true;
        return ExpressionFinds(name) != invert_;
    }

private:
    bool ExpressionFinds(std::string_view name) {
        if (!regex_) {
            RegExpr regex(expression_);
            regex.Compile();
            regex_.emplace(std::move(regex));
        }
        return regex_->Exec(name);
    }

    const std::vector<std::string>& masks_;
    std::string_view expression_;
    bool invert_;
    bool takesEveryName_;
    std::optional<RegExpr> regex_;
};

void ListFiles(const std::string& folder, bool followLink, bool recursive, std::vector<std::string>& output,
               FileFilter& filter, TFolderCountCache* countCache, TListingReport* report) {
    TNameArena files;
    std::vector<std::string> subfolders;
    // The listing sees every entry anyway: its counts spare each item loaded from it a second reading of the
    // folder (counted as CountFolderEntries counts).
    TItemCount counts;
    const bool read = ReadListedFolder(folder, followLink, report, [&](std::string_view name, EntryKind kind) {
        CountEntry(kind, counts.SubfolderCount, counts.FileCount);
        if (kind == EntryKind::Folder) {
            if (recursive) subfolders.emplace_back(name);
        } else if (kind == EntryKind::File && !IsShortcutFile(name) && filter.Takes(name)) {
            files.Add(name);
        }
    });
    if (read && countCache) countCache->FolderCounts.try_emplace(folder, counts);
    output.reserve(output.size() + files.Count());
    for (const std::uint32_t index : NaturalOrder(files)) {
        const std::string_view name = files[index];
        std::string& path = output.emplace_back();
        path.reserve(folder.size() + name.size());
        path.append(folder).append(name);
    }
    std::sort(subfolders.begin(), subfolders.end(), NaturalLess);
    for (const std::string& name : subfolders)
        ListFiles(folder + name + '/', false, recursive, output, filter, countCache, report);
}

void ListFolders(const std::string& folder, bool followLink, std::vector<std::string>& output, bool recursive,
                 TListingReport* report) {
    std::vector<std::pair<std::string, EntryKind>> subfolders;
    ReadListedFolder(folder, followLink, report, [&](std::string_view name, EntryKind kind) {
        if (kind == EntryKind::Folder || kind == EntryKind::FolderLink) subfolders.emplace_back(name, kind);
    });
    std::sort(subfolders.begin(), subfolders.end(),
              [](const auto& a, const auto& b) { return NaturalLess(a.first, b.first); });
    for (const auto& [name, kind] : subfolders) {
        output.push_back(folder + name);
        if (recursive && kind == EntryKind::Folder) ListFolders(folder + name + '/', false, output, recursive, report);
    }
}

} // namespace

void ListFolderFiles(std::string_view folder, bool recursive, std::vector<std::string>& output,
                     const std::vector<std::string>& masks, std::string_view expression, bool invert,
                     TFolderCountCache* countCache, TListingReport* report) {
    // An empty folder text names no folder; made into "/" it would list the whole file system.
    if (folder.empty()) return;
    FileFilter filter(masks, expression, invert);
    ListFiles(WithTrailingSlash(folder), true, recursive, output, filter, countCache, report);
}

void ListFolderFilesWithMask(std::string_view folder, bool recursive, std::vector<std::string>& output,
                             std::string_view mask, std::string_view expression, bool invert) {
    ListFolderFiles(folder, recursive, output, {std::string(mask)}, expression, invert);
}

void ListSubfolders(std::string_view folder, std::vector<std::string>& output, bool recursive, TListingReport* report) {
    if (folder.empty()) return;
    ListFolders(WithTrailingSlash(folder), true, output, recursive, report);
}

std::string FirstFileInFolder(std::string_view folder) {
    if (folder.empty()) return {};
    const std::string path = WithTrailingSlash(folder);
    std::optional<std::string> first;
    ForEachFolderEntry(path, true, [&](std::string_view name, EntryKind kind) {
        // The mask "*" takes every name, so only the kind and the shortcut rule decide.
        if (kind != EntryKind::File || IsShortcutFile(name)) return;
        std::string candidate(name);
        if (!first || NaturalLess(candidate, *first)) first = std::move(candidate);
    });
    return first ? path + *first : std::string();
}

FolderEntryCounts CountFolderEntries(std::string_view folder) {
    FolderEntryCounts counts;
    if (folder.empty()) return counts;
    ForEachFolderEntry(WithTrailingSlash(folder), true, [&](std::string_view, EntryKind kind) {
        CountEntry(kind, counts.SubfolderCount, counts.FileCount);
    });
    return counts;
}

bool IsShortcutFile(std::string_view name) {
    constexpr std::string_view kShortcutExtension = ".lnk";
    return name.size() >= kShortcutExtension.size() &&
           SameTextAscii(name.substr(name.size() - kShortcutExtension.size()), kShortcutExtension);
}

} // namespace qorv
