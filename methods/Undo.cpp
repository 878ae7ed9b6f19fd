#include "methods/Undo.h"

#include "core/DataPaths.h"
#include "core/FileOperations.h"
#include "core/FolderListing.h"
#include "core/Stuff.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

// Keys of the undo file, in the order they are written.
constexpr const char* kKeyType = "type";
constexpr const char* kKeyDateTime = "datetime";
constexpr const char* kKeyProgram = "program";
constexpr const char* kKeyVersion = "version";
constexpr const char* kKeyUndoType = "undotype";
constexpr const char* kKeyBatchMode = "batchmode";
constexpr const char* kKeyFiles = "files";
constexpr const char* kKeyOldFileName = "oldfilename";
constexpr const char* kKeyNewFileName = "newfilename";

constexpr std::string_view kTypeUndo = "undo";
constexpr std::string_view kTypeJournal = "undojournal";
constexpr std::string_view kUndoTypeFilesWord = "files";
constexpr std::string_view kUndoTypeFoldersWord = "folders";
constexpr std::string_view kJournalSuffix = ".journal";

constexpr int kExpiryDays = 30;
// A journal holds one short line per renamed item; anything far beyond that is not one of ours.
constexpr off_t kMaxJournalBytes = off_t(1) << 30;

// A missing key, or a value of another JSON type, gives the default.
std::string StringOr(const Json& object, const char* key, std::string_view fallback) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::string(fallback);
    return found->get<std::string>();
}

// Invalid UTF-8 is written as U+FFFD rather than failing the whole record, as every data file is.
std::string DumpLine(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

// A text as a JSON string, as DumpLine writes it. Paths are mostly printable ASCII without quotes or
// backslashes, which stand for themselves; anything else is left to the JSON library.
void AppendJsonString(std::string& out, const std::string& text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\';
    });
    if (!plain) {
        out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

// One journal line, {"oldfilename":...,"newfilename":...}, written once per renamed item without building a
// JSON object for it.
std::string JournalLine(const TUndoItem& item) {
    std::string line;
    line.reserve(item.OldFileName.size() + item.NewFileName.size() + 40);
    line += "{\"";
    line += kKeyOldFileName;
    line += "\":";
    AppendJsonString(line, item.OldFileName);
    line += ",\"";
    line += kKeyNewFileName;
    line += "\":";
    AppendJsonString(line, item.NewFileName);
    line += "}\n";
    return line;
}

std::string UndoTypeWord(std::uint8_t undoType) {
    if (undoType == UndoTypeFiles) return std::string(kUndoTypeFilesWord);
    if (undoType == UndoTypeFolders) return std::string(kUndoTypeFoldersWord);
    throw EUndoError("Unknown undotype");
}

// Letter case counts: "Files" is not a known word.
std::uint8_t ParseUndoType(const std::string& word) {
    if (word == kUndoTypeFilesWord) return UndoTypeFiles;
    if (word == kUndoTypeFoldersWord) return UndoTypeFolders;
    throw EUndoError("Unkown undotype: " + word);
}

bool WriteAllBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// The saving date of a file that is an undo job; none for any other file, which the expiry must not touch.
std::optional<TDateTime> UndoJobDateTime(const std::string& path) {
    try {
        const Json root = LoadJsonObjectFromFile(path);
        if (StringOr(root, kKeyType, "") != kTypeUndo) return std::nullopt;
        return ParseIsoDateTime(StringOr(root, kKeyDateTime, ""));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// ---- Journal recovery

class LockedFile {
public:
    explicit LockedFile(int fd) : fd_(fd) {}
    ~LockedFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// The journal at path, locked, when no live run holds it and it is still the file of that name (a run that
// just finished may have removed it while this was waiting).
bool LockAbandonedJournal(const std::string& path, const LockedFile& file) {
    if (file.Get() < 0 || ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) return false;
    struct stat opened {};
    struct stat named {};
    return ::fstat(file.Get(), &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

std::optional<std::string> ReadJournalText(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size > kMaxJournalBytes) return std::nullopt;
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    text.resize(done);
    return text;
}

// Fills list from a journal's text and gives the time its run started; none when the text is not a journal. A line cut
// short by the end of the run (or anything after it) is ignored: every line before it was complete and synced.
std::optional<TDateTime> ParseJournal(std::string_view text, TUndoList& list) {
    const std::size_t headerEnd = text.find('\n');
    if (headerEnd == std::string_view::npos) return std::nullopt;
    const Json header = Json::parse(text.substr(0, headerEnd), nullptr, false);
    if (!header.is_object() || StringOr(header, kKeyType, "") != kTypeJournal) return std::nullopt;
    TDateTime startedAt = 0;
    try {
        list.UndoType = ParseUndoType(StringOr(header, kKeyUndoType, ""));
        list.BatchMode = ParseBatchMode(StringOr(header, kKeyBatchMode, "Rename"));
        startedAt = ParseIsoDateTime(StringOr(header, kKeyDateTime, ""));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    for (std::size_t start = headerEnd + 1; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) break;
        const Json entry = Json::parse(text.substr(start, end - start), nullptr, false);
        if (!entry.is_object()) break;
        try {
            list.Add(StringOr(entry, kKeyOldFileName, ""), StringOr(entry, kKeyNewFileName, ""));
        } catch (const EUndoError&) {
            break;
        }
        start = end + 1;
    }
    return startedAt;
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

} // namespace

// ---- TUndoItem

TUndoItem::TUndoItem(std::string oldFileName, std::string newFileName) {
    if (oldFileName.empty()) throw EUndoError("Old filename cannot be blank");
    if (newFileName.empty()) throw EUndoError("New filename cannot be blank");
    NewFileName = std::move(newFileName);
    OldFileName = std::move(oldFileName);
}

// ---- TUndoList: entries

TUndoList::~TUndoList() {
    if (journalFd_ >= 0) ::close(journalFd_);
}

TUndoItem& TUndoList::GetItem(int index) {
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return *items_[static_cast<std::size_t>(index)];
}

const TUndoItem& TUndoList::GetItem(int index) const {
    return const_cast<TUndoList*>(this)->GetItem(index);
}

void TUndoList::Delete(int index) {
    GetItem(index);
    items_.erase(items_.begin() + index);
}

void TUndoList::Add(const std::string& oldFileName, const std::string& newFileName) {
    items_.push_back(std::make_unique<TUndoItem>(oldFileName, newFileName));
    if (journalFd_ >= 0 && !journalFailed_) AppendJournal(*items_.back());
}

void TUndoList::Clear() {
    FileName.clear();
    items_.clear();
}

// ---- TUndoList: the undo file

void TUndoList::SaveToFile(const std::string& fileName) {
    WriteFile(fileName, Now());
    EndJournal();
}

void TUndoList::WriteFile(const std::string& fileName, TDateTime savedAt) {
    const std::string undoType = UndoTypeWord(UndoType);
    const std::string batchMode = BatchModeName(BatchMode);
    Json root = Json::object();
    root[kKeyType] = kTypeUndo;
    root[kKeyDateTime] = FormatIsoDateTime(savedAt);
    root[kKeyProgram] = ProductTitle;
    root[kKeyVersion] = ProgramVersion;
    root[kKeyUndoType] = undoType;
    root[kKeyBatchMode] = batchMode;
    Json files = Json::array();
    for (const auto& item : items_) {
        Json entry = Json::object();
        entry[kKeyOldFileName] = item->OldFileName;
        entry[kKeyNewFileName] = item->NewFileName;
        files.push_back(std::move(entry));
    }
    root[kKeyFiles] = std::move(files);
    FileName = fileName;
    SaveJsonObjectToFile(fileName, root);
}

void TUndoList::LoadFromFile(const std::string& fileName) {
    Clear();
    const Json root = LoadJsonObjectFromFile(fileName);
    FileName = fileName;
    UndoType = ParseUndoType(StringOr(root, kKeyUndoType, ""));
    BatchMode = ParseBatchMode(StringOr(root, kKeyBatchMode, "Rename"));
    const auto files = root.find(kKeyFiles);
    if (files == root.end()) throw EUndoError("Undo file \"" + fileName + "\" has no \"files\"");
    if (!files->is_array()) throw EUndoError("Undo file \"" + fileName + "\": \"files\" is not an array");
    for (const Json& entry : *files) {
        if (!entry.is_object()) throw EUndoError("Undo file \"" + fileName + "\": an entry is not an object");
        Add(StringOr(entry, kKeyOldFileName, ""), StringOr(entry, kKeyNewFileName, ""));
    }
}

TDateTime TUndoList::ReadDateTime(const std::string& fileName) {
    return ParseIsoDateTime(StringOr(LoadJsonObjectFromFile(fileName), kKeyDateTime, ""));
}

void TUndoList::PruneFolder(const std::string&) {}

// ---- TUndoList: journal

std::string TUndoList::JournalPathFor(const std::string& undoFileName) {
    return undoFileName + std::string(kJournalSuffix);
}

bool TUndoList::BeginJournal(const std::string& undoFileName) {
    EndJournal();
    // A journal that could not be read back would protect nothing.
    if (UndoType > UndoTypeFolders || BatchMode > BatchModeCopy) return false;
    Json header = Json::object();
    header[kKeyType] = kTypeJournal;
    header[kKeyDateTime] = FormatIsoDateTime(Now());
    header[kKeyUndoType] = UndoTypeWord(UndoType);
    header[kKeyBatchMode] = BatchModeName(BatchMode);
    const std::string path = JournalPathFor(undoFileName);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX) != 0 || !WriteAllBytes(fd, DumpLine(header)) || ::fdatasync(fd) != 0) {
        ::unlink(path.c_str());
        ::close(fd);
        return false;
    }
    SyncFolderOf(path);
    journalPath_ = path;
    journalFd_ = fd;
    return true;
}

// A journal that cannot take an entry stops taking more; what it holds stays true, and the undo file written
// at the end of the run holds everything anyway.
void TUndoList::AppendJournal(const TUndoItem& item) {
    // The file stays open (and locked) so that no recovery takes the run for a dead one. Each line goes to the
    // kernel at once, which is what a killed process needs; syncing every line to the disk as well would cost
    // more than the rename it records.
    if (!WriteAllBytes(journalFd_, JournalLine(item))) journalFailed_ = true;
}

void TUndoList::EndJournal() {
    if (journalPath_.empty()) return;
    // Removed while still locked, so that no recovery can take it for the journal of a dead run.
    ::unlink(journalPath_.c_str());
    if (journalFd_ >= 0) ::close(journalFd_);
    journalFd_ = -1;
    journalFailed_ = false;
    journalPath_.clear();
}

void TUndoList::RecoverJournals(const std::string& folder) {
    std::vector<std::string> journals;
    ListFolderFilesWithMask(folder, false, journals, "*" + std::string(kJournalSuffix));
    for (const std::string& path : journals) {
        const LockedFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!LockAbandonedJournal(path, file)) continue;
        const std::optional<std::string> text = ReadJournalText(file.Get());
        if (!text) continue;
        TUndoList recovered;
        const std::optional<TDateTime> startedAt = ParseJournal(*text, recovered);
        if (!startedAt) continue;
        const std::string undoFileName = path.substr(0, path.size() - kJournalSuffix.size());
        if (recovered.Count() > 0 && !UndoFileHoldsJournal(undoFileName, recovered)) {
            try {
                recovered.WriteFile(MakeUniquePath(undoFileName), *startedAt);
            } catch (const std::exception&) {
                continue; // keep the journal for a later attempt
            }
        }
        ::unlink(path.c_str());
    }
}

// ---- TUndoJobList

void TUndoJobList::Load() {
    Load(GetDataPath(TDataPathKind::UndoFolder));
}

void TUndoJobList::Load(const std::string& folder) {
    Clear();
    TUndoList::RecoverJournals(folder);
    const TDateTime cutOff = Now() - kExpiryDays;
    std::vector<std::string> files;
    ListFolderFilesWithMask(folder, false, files, "*.json");
    // Backwards: the runner's names (seconds since 1970, all of one length) then come newest first.
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        const std::optional<TDateTime> savedAt = UndoJobDateTime(*file);
        if (!savedAt) continue;
        if (*savedAt > cutOff)
            jobs_.push_back(std::make_unique<TUndoJob>(*file, *savedAt));
        else
            ::unlink(file->c_str());
    }
}

const TUndoJob& TUndoJobList::GetItem(int index) const {
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return *jobs_[static_cast<std::size_t>(index)];
}

} // namespace qorv
