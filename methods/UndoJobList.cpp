// The list of saved undo jobs: the journals of dead runs turned into jobs, every job file of the undo folder read
// as far as it can be read, the expired ones deleted, and the rest ordered newest first.
#include "methods/Undo.h"
#include "methods/UndoInternal.h"

#include "base/NaturalOrder.h"
#include "core/DataPaths.h"
#include "core/FileOperations.h"
#include "core/FolderListing.h"
#include "platform/EntryOperations.h"
#include "platform/FileReads.h"
#include "platform/FolderEntries.h"
#include "platform/PathParts.h"
#include "platform/PlatformUtils.h"
#include "platform/ReplacementFile.h"
#include "platform/Wildcard.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>

namespace qorv {

namespace undo {

namespace {

constexpr int kExpiryDays = 30;
// The date of a file whose own date cannot be read: when it was last written, which for an undo file or a journal
// is when its run ended or died.
TDateTime FileDate(const std::string& path) {
    FileTimes times;
    return TPlatformUtils::GetFileTimes(path, times) ? times.Modified : Now();
}

// What a job whose batch mode is unknown is undone as, and why that is safe.
constexpr std::string_view kAsRenames = "as renames and moves (files a copy made are not removed)";

std::string ListedWith(int entries) {
    if (entries == 0) return "No entry could be read from it";
    if (entries == 1) return "It is listed with the one entry that could be read";
    return "It is listed with the " + std::to_string(entries) + " entries that could be read";
}

// Why a journal read by ParseJournal is not whole, as a sentence; empty when it is.
std::string JournalProblem(const std::string& path, const TJournalRead& read, const TUndoList& list) {
    std::vector<std::string> reasons;
    if (!read.HeaderRead)
        reasons.push_back("its first line is damaged, so it is dated by the file and undone " +
                          std::string(kAsRenames));
    if (read.DamagedLines > 0)
        reasons.push_back(std::to_string(read.DamagedLines) +
                          (read.DamagedLines == 1 ? " line is damaged" : " lines are damaged"));
    if (reasons.empty()) return {};
    std::string text = "The undo journal \"" + path + "\" cannot be read whole: ";
    for (std::size_t i = 0; i < reasons.size(); ++i)
        text += (i > 0 ? "; " : "") + reasons[i];
    return text + ". " + ListedWith(list.Count());
}

// True when the undo file at path holds the journal's entries (in order, at its start): the run finished
// and only the removal of its journal was cut short.
bool UndoFileHoldsJournal(const std::string& path, const TUndoList& journal) {
    TUndoList saved;
    try {
        saved.LoadFromFile(path);
    } catch (const std::exception&) {
        return false;
    }
    if (saved.BatchMode != journal.BatchMode || saved.UndoType != journal.UndoType || saved.Count() < journal.Count())
        return false;
    for (int i = 0; i < journal.Count(); ++i) {
        if (saved.GetItem(i).OldFileName != journal.GetItem(i).OldFileName ||
            saved.GetItem(i).NewFileName != journal.GetItem(i).NewFileName)
            return false;
    }
    return true;
}

// Builds the JSON value of a text as far as the text is well-formed, so that a file cut short or damaged still gives
// every member and array element that was complete before the fault. An array element still open at the fault is
// left out (an entry without its end may lack a name); a member still open keeps what it got. The elements of the
// top-level "files" array go to OnEntry, each once it is complete, and are not kept: a job of 100 000 entries never
// becomes a tree of 100 000 objects beside its text.
class TPartialJson {
public:
    Json Root;
    std::string Error; // where the text stops being JSON; empty when the whole text was read
    std::function<void(const Json&)> OnEntry;

    bool null() { return Add(nullptr); }
    bool boolean(bool value) { return Add(value); }
    bool number_integer(Json::number_integer_t value) { return Add(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return Add(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return Add(value); }
    bool string(Json::string_t& value) { return Add(std::move(value)); }
    bool binary(Json::binary_t& value) { return Add(Json::binary(std::move(value))); }
    bool key(Json::string_t& name) {
        key_ = std::move(name);
        return true;
    }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t position, const std::string&, const Json::exception&) {
        // The parser's own message quotes the bytes around the fault, which read badly in a window.
        Error = "at byte " + std::to_string(position);
        // Only the innermost open value can be written to, so the pointers to the values around it still hold.
        for (std::size_t i = open_.size(); i-- > 1;)
            if (open_[i - 1]->is_array()) open_[i - 1]->erase(open_[i - 1]->size() - 1);
        open_.clear();
        entries_ = nullptr;
        return false;
    }

private:
    Json* Place(Json&& value) {
        if (open_.empty()) {
            Root = std::move(value);
            return &Root;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        Json& member = parent[key_];
        member = std::move(value);
        return &member;
    }
    bool Add(Json value) {
        if (entries_ != nullptr && open_.back() == entries_) {
            OnEntry(value);
            return true;
        }
        Place(std::move(value));
        return true;
    }
    bool Open(Json&& container) {
        const bool entries =
            OnEntry && open_.size() == 1 && Root.is_object() && container.is_array() && key_ == kKeyFiles;
        open_.push_back(Place(std::move(container)));
        if (entries) entries_ = open_.back();
        return true;
    }
    bool Close() {
        Json* closed = open_.back();
        open_.pop_back();
        if (closed == entries_) {
            entries_ = nullptr;
        } else if (entries_ != nullptr && open_.back() == entries_) {
            OnEntry(entries_->back());
            entries_->erase(entries_->size() - 1);
        }
        return true;
    }

    std::vector<Json*> open_;
    std::string key_;
    Json* entries_ = nullptr; // the top-level "files" array while it is open
};

// The text of a job file in the undo folder, up to the size a journal may have. Raises EDataFileError with why it
// cannot be read: a folder, a pipe or a device named like a job, a link that leads nowhere, a file too large.
std::string ReadJobText(const std::string& fileName) {
    std::string text;
    const TWholeFileRead read = ReadWholeFileInto(fileName, kMaxJournalBytes, text);
    if (read == TWholeFileRead::Done) return text;
    std::string why;
    if (read == TWholeFileRead::NotAFile)
        why = errno == EISDIR ? "it is a folder" : "it is not a regular file";
    else if (read == TWholeFileRead::TooLarge)
        why = "it is larger than 1 GiB";
    else
        why = std::strerror(errno);
    throw EDataFileError("The file \"" + fileName + "\" in the undo folder cannot be read: " + why);
}

// Why a journal could not be opened (TJournalFile::OpenAbandoned), as a sentence.
std::string JournalNotOpened(const std::string& path, int error) {
    if (error == EWOULDBLOCK)
        return "The undo journal \"" + path +
               "\" belongs to a run still going: its job is listed once that run has ended";
    std::string why;
    if (error == EISDIR)
        why = "it is a folder";
    else if (error == EINVAL)
        why = "it is not a regular file";
    else
        why = std::strerror(error);
    return "The undo journal \"" + path + "\" cannot be read: " + why;
}

// Reads an undo file as far as it can be read (TUndoList::LoadReadable); entries counts the entries read, which
// only go into list with keepEntries.
std::string ReadUndoJson(const std::string& fileName, TUndoList& list, bool keepEntries, int& entries) {
    const std::string text = ReadJobText(fileName);
    int unreadable = 0;
    TPartialJson json;
    json.OnEntry = [&](const Json& entry) {
        bool exact = true;
        std::string oldName, newName;
        if (entry.is_object()) {
            oldName = EntryName(entry, kKeyOldFileName, kKeyOldFileNameBytes, exact);
            newName = EntryName(entry, kKeyNewFileName, kKeyNewFileNameBytes, exact);
        }
        if (oldName.empty() || newName.empty()) {
            ++unreadable;
            return;
        }
        ++entries;
        if (!keepEntries) return;
        list.Add(std::move(oldName), std::move(newName), EntryFolders(entry));
        list.GetItem(list.Count() - 1).NamesExact = exact;
    };
    Json::sax_parse(text, &json);
    const Json& root = json.Root;
    const auto notAJob = [&fileName](const std::string& why) {
        return EUndoError("The file \"" + fileName + "\" in the undo folder holds no undo job: " + why);
    };
    const std::string damage = json.Error.empty() ? "" : "it is cut short or damaged " + json.Error;
    if (!root.is_object()) throw notAJob(damage.empty() ? "it is not a JSON object" : damage);
    const std::string type = StringOr(root, kKeyRecordType, "");
    const auto files = root.find(kKeyFiles);
    if (type != kTypeUndo && files == root.end())
        throw notAJob(damage.empty() ? "its \"type\" is not \"undo\"" : damage);

    std::vector<std::string> reasons;
    if (!damage.empty()) reasons.push_back(damage);
    if (type != kTypeUndo) reasons.push_back("its \"type\" is not \"undo\"");
    list.FileName = fileName;
    list.DateTime = StoredDate(root);
    if (list.DateTime == 0) {
        reasons.emplace_back("its date cannot be read, so it is dated by the file");
        list.DateTime = FileDate(fileName);
    }
    bool undoTypeRead = true, batchModeRead = true;
    try {
        list.UndoType = ParseUndoType(StringOr(root, kKeyUndoType, ""));
    } catch (const std::exception&) {
        undoTypeRead = false;
    }
    try {
        list.BatchMode = ParseBatchMode(StringOr(root, kKeyRecordBatchMode, "Rename"));
    } catch (const std::exception&) {
        batchModeRead = false;
        list.BatchMode = BatchModeMove;
    }
    if (files == root.end() || !files->is_array()) reasons.emplace_back("it has no list of entries");
    if (unreadable > 0)
        reasons.push_back(std::to_string(unreadable) +
                          (unreadable == 1 ? " entry cannot be read" : " entries cannot be read"));
    if (!batchModeRead) {
        if (keepEntries) list.BatchMode = AssumedBatchMode(list);
        reasons.push_back("its batch mode cannot be read, so it is undone " + std::string(kAsRenames));
    }
    if (!undoTypeRead) {
        list.UndoType = AssumedUndoType(list);
        reasons.emplace_back("its kind of items cannot be read");
    }
    if (reasons.empty()) return {};
    std::string problem = "The undo job \"" + fileName + "\" cannot be read whole: ";
    for (std::size_t i = 0; i < reasons.size(); ++i)
        problem += (i > 0 ? "; " : "") + reasons[i];
    return problem + ". " + ListedWith(entries);
}

constexpr double kUnixEpochDateTime = 25569; // 1970-01-01 as a TDateTime

// Orders jobs newest first. The runner names a job after the local seconds since 1970 when its run started, with
// 2, 3, ... appended to the number when that name was taken; as text "17971284814" would come after
// "1797128482". Within one stored second a job is placed by those two numbers, the seconds taking as many digits
// as the stored date and time has as seconds since 1970.
struct TJobOrder {
    TDateTime DateTime = 0;
    std::uint64_t Seconds = 0; // 0 with Counter for a name that is not the runner's
    std::uint64_t Counter = 0; // 1 for a name without one
    std::string Name;

    explicit TJobOrder(const TUndoJob& job) : DateTime(job.DateTime) {
        const std::size_t slash = job.FileName.rfind('/');
        Name = job.FileName.substr(slash == std::string::npos ? 0 : slash + 1);
        const std::string_view stem = std::string_view(Name).substr(0, Name.rfind('.'));
        const auto secondsNow = std::llround((DateTime - kUnixEpochDateTime) * 86400);
        const std::size_t secondsDigits = secondsNow > 0 ? std::to_string(secondsNow).size() : 1;
        const auto readNumber = [](std::string_view digits, std::uint64_t& value) {
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            return !digits.empty() && error == std::errc() && end == digits.data() + digits.size();
        };
        const std::string_view secondsPart = stem.substr(0, secondsDigits);
        const std::string_view counterPart = stem.size() > secondsDigits ? stem.substr(secondsDigits) : "1";
        if (!readNumber(secondsPart, Seconds) || !readNumber(counterPart, Counter)) Seconds = Counter = 0;
    }

    bool NewerThan(const TJobOrder& other) const {
        if (DateTime != other.DateTime) return DateTime > other.DateTime;
        if (Seconds != other.Seconds) return Seconds > other.Seconds;
        if (Counter != other.Counter) return Counter > other.Counter;
        return Name > other.Name;
    }
};

// Every entry of folder named like an undo job or a journal, whatever it is (a folder, a pipe, a link that leads
// nowhere are named with why they hold no job, never passed over): undo files first, then journals, each in natural
// order.
std::vector<std::string> JobFilesIn(const std::string& folder) {
    const std::string path = folder.ends_with('/') ? folder : folder + '/';
    std::vector<std::string> files, journals;
    ForEachFolderEntry(path, true, [&](std::string_view name, TFolderEntryKind) {
        if (MatchesMask(name, "*.json"))
            files.emplace_back(name);
        else if (MatchesMask(name, "*" + std::string(kJournalSuffix)))
            journals.emplace_back(name);
    });
    const auto natural = [](const std::string& a, const std::string& b) { return NaturalCompare(a, b) < 0; };
    std::sort(files.begin(), files.end(), natural);
    std::sort(journals.begin(), journals.end(), natural);
    std::vector<std::string> paths;
    for (const auto* names : {&files, &journals})
        for (const std::string& name : *names)
            paths.push_back(path + name);
    return paths;
}

} // namespace

std::uint8_t AssumedBatchMode(const TUndoList& list) {
    for (const auto& item : list.Items())
        if (FolderPartOf(item->OldFileName) != FolderPartOf(item->NewFileName)) return BatchModeMove;
    return BatchModeRename;
}

std::uint8_t AssumedUndoType(const TUndoList& list) {
    for (const auto& item : list.Items())
        if (IsAbsolutePath(item->NewFileName) && EntryExists(item->NewFileName))
            return IsExistingFolder(item->NewFileName) ? UndoTypeFolders : UndoTypeFiles;
    return UndoTypeFiles;
}

Json ReadJobObject(const std::string& fileName) {
    Json root = Json::parse(ReadJobText(fileName), nullptr, false);
    if (root.is_discarded()) throw EDataFileError("Invalid JSON in file \"" + fileName + "\"");
    if (!root.is_object()) throw EDataFileError("Invalid type cast: \"" + fileName + "\" does not hold a JSON object");
    return root;
}

void OpenJournal(TJournalFile& file, const std::string& path) {
    if (!file.OpenAbandoned(path)) throw EUndoError(JournalNotOpened(path, file.Error()));
}

std::string ReadJobFile(const std::string& fileName, TUndoList& list, bool keepEntries, int& entries) {
    list.Clear();
    list.DateTime = 0;
    entries = 0;
    if (fileName.ends_with(kJournalSuffix)) {
        TJournalFile file;
        OpenJournal(file, fileName);
        const std::optional<std::string> text = file.ReadUpToFirstZero(kMaxJournalBytes);
        if (!text)
            throw EUndoError("The undo journal \"" + fileName +
                             "\" cannot be read: it is larger than 1 GiB or cannot be opened for reading");
        if (const std::optional<TJournalRead> read = ParseJournal(*text, list, true)) {
            list.FileName = fileName;
            list.DateTime = read->HeaderRead ? read->StartedAt : FileDate(fileName);
            entries = list.Count();
            return JournalProblem(fileName, *read, list);
        }
        // A job listed from its journal and then partly undone is saved under the journal's name.
        list.Clear();
    }
    return ReadUndoJson(fileName, list, keepEntries, entries);
}

} // namespace undo

void TUndoList::RecoverJournals(const std::string& folder,
                                std::vector<std::pair<std::string, TDateTime>>* unconverted) {
    std::vector<std::string> journals;
    ListFolderFilesWithMask(folder, false, journals, "*" + std::string(undo::kJournalSuffix));
    for (const std::string& path : journals) {
        TJournalFile file;
        if (!file.OpenAbandoned(path)) continue;
        // Its run died before writing the first line: it records nothing, and would read as damaged for ever.
        if (file.RemoveIfEmpty()) continue;
        const std::optional<std::string> text = file.ReadUpToFirstZero(undo::kMaxJournalBytes);
        if (!text) continue;
        TUndoList recovered;
        const std::optional<undo::TJournalRead> read = undo::ParseJournal(*text, recovered);
        // Not a journal (a job listed from its journal and then partly undone is saved under the journal's name), or
        // one with damaged lines: the job list reads it as it is and says why, and it stays for a closer look.
        if (!read || read->DamagedLines > 0) continue;
        const std::string undoFileName = path.substr(0, path.size() - undo::kJournalSuffix.size());
        if (recovered.Count() > 0 && !undo::UndoFileHoldsJournal(undoFileName, recovered)) {
            try {
                recovered.WriteFile(MakeUniquePath(undoFileName), read->StartedAt);
            } catch (const std::exception&) {
                // Kept for a later attempt; meanwhile the journal itself is the job, which needs no free space.
                if (unconverted) unconverted->emplace_back(path, read->StartedAt);
                continue;
            }
        }
        file.Remove();
    }
}

// ---- TUndoJobList

void TUndoJobList::Load() {
    Load(GetDataPath(TDataPathKind::UndoFolder));
}

void TUndoJobList::Load(const std::string& folder) {
    Clear();
    // The new file of a save that its process did not live to finish; never listed, so never removed otherwise.
    RemoveAbandonedReplacementFiles(folder, ".json");
    std::vector<std::pair<std::string, TDateTime>> unconverted;
    TUndoList::RecoverJournals(folder, &unconverted);
    const TDateTime cutOff = Now() - undo::kExpiryDays;
    std::vector<std::unique_ptr<TUndoJob>> jobs;
    for (const std::string& file : undo::JobFilesIn(folder)) {
        const auto left = std::find_if(unconverted.begin(), unconverted.end(),
                                       [&file](const auto& journal) { return journal.first == file; });
        if (left != unconverted.end()) {
            problems_.push_back("The undo journal \"" + file +
                                "\" could not be saved as an undo file (is the disk full?); it is listed as it is");
            jobs.push_back(std::make_unique<TUndoJob>(file, left->second, problems_.back()));
            continue;
        }
        if (file.ends_with(undo::kJournalSuffix)) {
            TJournalFile probe;
            if (!probe.OpenAbandoned(file)) {
                // A journal whose run has just ended is gone; its job is the undo file.
                if (probe.Error() != ENOENT || EntryExists(file))
                    problems_.push_back(undo::JournalNotOpened(file, probe.Error()));
                continue;
            }
        }
        TUndoList job;
        int entries = 0;
        std::string problem;
        try {
            problem = undo::ReadJobFile(file, job, false, entries);
        } catch (const std::exception& error) {
            problems_.emplace_back(error.what());
            continue;
        }
        if (job.DateTime <= cutOff) {
            RemoveFileIfPresent(file);
            continue;
        }
        if (!problem.empty()) {
            problems_.push_back(problem);
            if (entries == 0) continue;
        }
        jobs.push_back(std::make_unique<TUndoJob>(file, job.DateTime, problem));
    }
    std::vector<std::pair<undo::TJobOrder, std::unique_ptr<TUndoJob>>> ordered;
    for (auto& job : jobs) {
        undo::TJobOrder order(*job);
        ordered.emplace_back(std::move(order), std::move(job));
    }
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first.NewerThan(b.first); });
    for (auto& [order, job] : ordered)
        jobs_.push_back(std::move(job));
}

const TUndoJob& TUndoJobList::GetItem(int index) const {
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return *jobs_[static_cast<std::size_t>(index)];
}

} // namespace qorv
