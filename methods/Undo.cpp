#include "methods/Undo.h"

#include "base/DateTexts.h"
#include "core/DataPaths.h"
#include "core/FileOperations.h"
#include "core/FolderListing.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <string_view>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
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
// The journal's file is reserved and mapped this much at a time (a multiple of every page size), so that a
// 100 000-item run maps a handful of regions.
constexpr std::size_t kJournalRegionBytes = std::size_t(4) << 20;
// Journal bytes written through the mapping between two hand-overs to the disk.
constexpr std::int64_t kJournalFlushBytes = std::int64_t(256) << 10;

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

// The short escapes JSON has, and \u00XX for the other control characters.
void AppendEscapedControl(std::string& out, unsigned char byte) {
    switch (byte) {
    case '\b':
        out += "\\b";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\r':
        out += "\\r";
        return;
    default:
        break;
    }
    constexpr char kHex[] = "0123456789abcdef";
    out += "\\u00";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// The length of the well-formed UTF-8 sequence at the start of bytes (which starts with a byte above 0x7F), or
// minus the length of its longest well-formed beginning (at least 1) when it is not one: the bytes that one
// U+FFFD replaces. The second byte's range depends on the lead byte, which rules out overlong forms,
// surrogates and code points above U+10FFFF; later bytes are always 80..BF.
int Utf8SequenceLength(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        if (static_cast<std::size_t>(i) >= bytes.size()) return -i;
        const auto byte = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        if (byte < low || byte > high) return -i;
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

// The ASCII bytes that a JSON string holds as they stand.
constexpr auto kPlainAscii = [] {
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x80; ++byte)
        plain[static_cast<std::size_t>(byte)] = byte != '"' && byte != '\\';
    return plain;
}();

// A text as a JSON string, byte for byte as the JSON library's dump with error_handler replace writes it (the
// undo file and the journal must read back alike): '"', '\\' and control characters escaped, everything
// else, DEL and '/' included, as it stands; each ill-formed UTF-8 piece becomes U+FFFD.
void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // What stands for itself goes in one piece: most names are nothing else.
        std::size_t plainEnd = i;
        while (plainEnd < text.size()) {
            const auto byte = static_cast<unsigned char>(text[plainEnd]);
            if (kPlainAscii[byte]) {
                ++plainEnd;
            } else if (byte >= 0x80) {
                const int length = Utf8SequenceLength(text.substr(plainEnd));
                if (length < 0) break;
                plainEnd += static_cast<std::size_t>(length);
            } else {
                break;
            }
        }
        out.append(text, i, plainEnd - i);
        i = plainEnd;
        if (i == text.size()) break;
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            out += "\xEF\xBF\xBD";
            i += static_cast<std::size_t>(-Utf8SequenceLength(text.substr(i)));
        } else if (byte < 0x20) {
            AppendEscapedControl(out, byte);
            ++i;
        } else {
            out += '\\';
            out += static_cast<char>(byte);
            ++i;
        }
    }
    out += '"';
}

// One journal line, {"oldfilename":...,"newfilename":...}, written once per renamed item without building a
// JSON object for it.
void JournalLine(std::string& line, const TUndoItem& item) {
    line.clear();
    line += "{\"";
    line += kKeyOldFileName;
    line += "\":";
    AppendJsonString(line, item.OldFileName);
    line += ",\"";
    line += kKeyNewFileName;
    line += "\":";
    AppendJsonString(line, item.NewFileName);
    line += "}\n";
}

// ---- The undo file's text, laid out as the JSON library's dump with an indent of 2 lays out the same object.

void AppendMemberKey(std::string& out, std::string_view indent, std::string_view key) {
    out += indent;
    AppendJsonString(out, key);
    out += ": ";
}

void AppendStringMember(std::string& out, std::string_view key, std::string_view value) {
    AppendMemberKey(out, "  ", key);
    AppendJsonString(out, value);
    out += ",\n";
}

void AppendUndoEntry(std::string& out, const TUndoItem& item) {
    out += "    {\n";
    AppendMemberKey(out, "      ", kKeyOldFileName);
    AppendJsonString(out, item.OldFileName);
    out += ",\n";
    AppendMemberKey(out, "      ", kKeyNewFileName);
    AppendJsonString(out, item.NewFileName);
    out += "\n    }";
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

bool WriteAllBytesAt(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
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
// short by the end of the run (or anything after it) is ignored: every line before it was complete.
std::optional<TDateTime> ParseJournal(std::string_view text, TUndoList& list) {
    // The file is reserved ahead of its lines, and zero where none was written yet. No line holds a NUL (a NUL
    // in a name is written escaped), so the text ends at the first one: that is also where a line that was
    // being copied when the run died, whatever part of it had reached the file, stops being read.
    text = text.substr(0, text.find('\0'));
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
    UnmapJournal();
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

void TUndoList::Add(std::string oldFileName, std::string newFileName) {
    items_.push_back(std::make_unique<TUndoItem>(std::move(oldFileName), std::move(newFileName)));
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

// The text is written straight from the entries, a piece at a time: a JSON tree of a 100 000-item run would cost
// more than the whole file's writing, and so would the whole text, fresh memory for every byte of it.
void TUndoList::WriteFile(const std::string& fileName, TDateTime savedAt) {
    constexpr std::size_t kPieceBytes = 256 * 1024;
    const std::string undoType = UndoTypeWord(UndoType);
    const std::string batchMode = BatchModeName(BatchMode);
    TAtomicFileWriter writer(fileName);
    std::string text;
    text.reserve(kPieceBytes + 8192);
    text += "{\n";
    AppendStringMember(text, kKeyType, kTypeUndo);
    AppendStringMember(text, kKeyDateTime, FormatIsoDateTime(savedAt));
    AppendStringMember(text, kKeyProgram, ProductTitle);
    AppendMemberKey(text, "  ", kKeyVersion);
    text += std::to_string(ProgramVersion);
    text += ",\n";
    AppendStringMember(text, kKeyUndoType, undoType);
    AppendStringMember(text, kKeyBatchMode, batchMode);
    AppendMemberKey(text, "  ", kKeyFiles);
    if (items_.empty()) {
        text += "[]";
    } else {
        text += "[\n";
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (i > 0) text += ",\n";
            AppendUndoEntry(text, *items_[i]);
            if (text.size() >= kPieceBytes) {
                writer.Write(text);
                text.clear();
            }
        }
        text += "\n  ]";
    }
    text += "\n}";
    writer.Write(text);
    writer.Commit();
    FileName = fileName;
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
    // Read and write: a shared mapping needs both.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string headerLine = DumpLine(header);
    if (::flock(fd, LOCK_EX) != 0 || !WriteAllBytes(fd, headerLine) || ::fdatasync(fd) != 0) {
        ::unlink(path.c_str());
        ::close(fd);
        return false;
    }
    SyncFolderOf(path);
    journalPath_ = path;
    journalFd_ = fd;
    journalEnd_ = static_cast<std::int64_t>(headerLine.size());
    journalFlushedTo_ = journalEnd_;
    MapJournalRegion(0);
    return true;
}

// Reserves the file from the page that holds the journal's end on and maps that region, when it has room for
// lineBytes more. The blocks are allocated before the mapping is written, so a full disk fails here rather than
// as a SIGBUS on a page fault; fallocate rather than posix_fallocate, whose emulation on file systems that cannot
// reserve only writes zeros and promises nothing for later writes through a mapping. Never reserves past
// kMaxJournalBytes, which recovery would refuse.
bool TUndoList::MapJournalRegion(std::size_t lineBytes) {
    // Only where a reservation really holds for later writes: a copy-on-write file system (Btrfs with a
    // snapshot, say) may still need new blocks for them, and a full disk would then kill the run.
    struct statfs fileSystem {};
    if (::fstatfs(journalFd_, &fileSystem) != 0) return false;
    constexpr unsigned long kReservingFileSystems[] = {0xEF53 /* ext2-4 */, 0x58465342 /* XFS */,
                                                       0x01021994 /* tmpfs */};
    if (std::find(std::begin(kReservingFileSystems), std::end(kReservingFileSystems),
                  static_cast<unsigned long>(fileSystem.f_type)) == std::end(kReservingFileSystems))
        return false;
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    if (pageBytes <= 0) return false;
    const std::int64_t start = journalEnd_ - journalEnd_ % pageBytes;
    const std::int64_t end = std::min<std::int64_t>(start + static_cast<std::int64_t>(kJournalRegionBytes),
                                                    static_cast<std::int64_t>(kMaxJournalBytes));
    if (end - journalEnd_ < static_cast<std::int64_t>(lineBytes) || end <= journalEnd_) return false;
    int reserved;
    do {
        reserved = ::fallocate(journalFd_, 0, start, end - start);
    } while (reserved != 0 && errno == EINTR);
    if (reserved != 0) return false;
    void* region =
        ::mmap(nullptr, static_cast<std::size_t>(end - start), PROT_READ | PROT_WRITE, MAP_SHARED, journalFd_, start);
    if (region == MAP_FAILED) return false;
    // A first write to each page of a file mapping is a fault that asks the file system for the page (a few
    // microseconds each, in among the renames); the region's pages are asked for in one call instead. Kernels
    // without the call leave them to the faults.
    ::madvise(region, static_cast<std::size_t>(end - start), MADV_POPULATE_WRITE);
    journalMap_ = static_cast<char*>(region);
    journalMapBytes_ = static_cast<std::size_t>(end - start);
    journalMapStart_ = start;
    return true;
}

void TUndoList::UnmapJournal() {
    if (journalMap_ != nullptr) ::munmap(journalMap_, journalMapBytes_);
    journalMap_ = nullptr;
    journalMapBytes_ = 0;
}

// A journal that cannot take an entry stops taking more; what it holds stays true, and the undo file written
// at the end of the run holds everything anyway.
void TUndoList::AppendJournal(const TUndoItem& item) {
    // The file stays open (and locked) so that no recovery takes the run for a dead one. Each line reaches the
    // page cache at once, through a shared mapping as through write(), which is what a killed process needs;
    // syncing every line to the disk as well would cost more than the rename it records. A mapping saves the
    // system call per line that write() would cost.
    JournalLine(journalLine_, item);
    if (journalMap_ != nullptr && journalEnd_ + static_cast<std::int64_t>(journalLine_.size()) >
                                      journalMapStart_ + static_cast<std::int64_t>(journalMapBytes_)) {
        UnmapJournal();
        // Without a new region, write() takes this line and the rest of the run's, at the end of the last line
        // and so over the reservation's zeros: no gap of zeros may end the journal early.
        MapJournalRegion(journalLine_.size());
    }
    if (journalMap_ != nullptr) {
        std::memcpy(journalMap_ + (journalEnd_ - journalMapStart_), journalLine_.data(), journalLine_.size());
    } else if (!WriteAllBytesAt(journalFd_, journalLine_, static_cast<off_t>(journalEnd_))) {
        journalFailed_ = true;
        return;
    }
    journalEnd_ += static_cast<std::int64_t>(journalLine_.size());
    // Lines written through the mapping reach the disk only when the system writes dirty pages back, which can
    // be long after the renames they record are on the disk; a line written with write() went there with them.
    // So every so often the lines so far are handed to the disk (without waiting), which keeps what a power
    // failure can lose about where it was.
    if (journalMap_ != nullptr && journalEnd_ - journalFlushedTo_ >= kJournalFlushBytes) {
        ::sync_file_range(journalFd_, journalFlushedTo_, journalEnd_ - journalFlushedTo_, SYNC_FILE_RANGE_WRITE);
        journalFlushedTo_ = journalEnd_;
    }
}

void TUndoList::EndJournal() {
    if (journalPath_.empty()) return;
    UnmapJournal();
    // Removed while still locked, so that no recovery can take it for the journal of a dead run.
    ::unlink(journalPath_.c_str());
    if (journalFd_ >= 0) ::close(journalFd_);
    journalFd_ = -1;
    journalFailed_ = false;
    journalPath_.clear();
    journalEnd_ = 0;
    journalFlushedTo_ = 0;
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
