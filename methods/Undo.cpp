#include "methods/Undo.h"

#include "base/DateTexts.h"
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

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>

namespace qorv {

namespace {

using Json = nlohmann::ordered_json;

// Keys of the undo file, in the order they are written.
constexpr const char* kKeyRecordType = "type";
constexpr const char* kKeyDateTime = "datetime";
constexpr const char* kKeyRecordProgram = "program";
constexpr const char* kKeyRecordVersion = "version";
constexpr const char* kKeyUndoType = "undotype";
constexpr const char* kKeyRecordBatchMode = "batchmode";
constexpr const char* kKeyFiles = "files";
constexpr const char* kKeyOldFileName = "oldfilename";
constexpr const char* kKeyNewFileName = "newfilename";
// Beside a name whose text holds U+FFFD: the name's exact bytes in hex (see AppendNameMember).
constexpr const char* kKeyOldFileNameBytes = "oldfilename_bytes";
constexpr const char* kKeyNewFileNameBytes = "newfilename_bytes";
// Journal lines only: an entry whose operation was finished when it was written, and the failure of the
// operation announced just before.
constexpr const char* kKeyDone = "done";
// Optional in an entry of the undo file, and a journal line of its own after the entry it belongs to: the
// folders the operation made. Files and journals without it read as before.
constexpr const char* kKeyCreatedFolders = "createdfolders";
constexpr const char* kKeyFailed = "failed";
// A journal line of its own between an entry's announcement and its outcome: the folders the operation made for its
// target before it started, so that a run killed during a long copy still tells which folders were its own.
constexpr const char* kKeyFoldersMade = "preparedfolders";
constexpr std::string_view kFailureLine = "{\"failed\":true}\n";

constexpr std::string_view kTypeUndo = "undo";
constexpr std::string_view kTypeJournal = "undojournal";
constexpr std::string_view kUndoTypeFilesWord = "files";
constexpr std::string_view kUndoTypeFoldersWord = "folders";
constexpr std::string_view kJournalSuffix = ".journal";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD"; // U+FFFD
constexpr char kHexDigits[] = "0123456789abcdef";

constexpr int kExpiryDays = 30;
constexpr double kUnixEpochDateTime = 25569; // 1970-01-01 as a TDateTime
// A journal holds one short line per renamed item; anything far beyond that is not one of ours.
constexpr std::int64_t kMaxJournalBytes = std::int64_t(1) << 30;

// Only an absolute path names the entry the run worked on; any other would be taken from the folder the undoing
// program happens to run in.
bool IsAbsolutePath(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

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
    out += "\\u00";
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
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

// True when all eight bytes of a word are in kPlainAscii. Paths are long and nearly always plain, and taking
// them a byte at a time was most of the undo record's instructions.
bool IsPlainWord(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    const auto hasZeroByte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighBits) != 0; };
    // With no high bit set, a borrow out of a byte marks a byte below 0x20.
    const bool hasControl = ((word - 0x20 * kOnes) & ~word & kHighBits) != 0;
    return (word & kHighBits) == 0 && !hasControl && !hasZeroByte(word ^ ('"' * kOnes)) &&
           !hasZeroByte(word ^ ('\\' * kOnes));
}

// A text as a JSON string, byte for byte as the JSON library's dump with error_handler replace writes it (the
// undo file and the journal must read back alike): '"', '\\' and control characters escaped, everything
// else, DEL and '/' included, as it stands; each ill-formed UTF-8 piece becomes U+FFFD. True when the string
// written holds U+FFFD, one put in for ill-formed bytes or one the text held: only then may it not read back
// as the text's bytes.
bool AppendJsonString(std::string& out, std::string_view text) {
    bool holdsReplacement = false;
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // What stands for itself goes in one piece: most names are nothing else.
        std::size_t plainEnd = i;
        while (plainEnd < text.size()) {
            if (std::uint64_t word; text.size() - plainEnd >= 8) {
                std::memcpy(&word, text.data() + plainEnd, 8);
                if (IsPlainWord(word)) {
                    plainEnd += 8;
                    continue;
                }
            } else if (text.size() >= 8) {
                // The last few bytes: the text's last eight, read again from before plainEnd, settle them at once.
                std::memcpy(&word, text.data() + text.size() - 8, 8);
                if (IsPlainWord(word)) {
                    plainEnd = text.size();
                    break;
                }
            }
            const auto byte = static_cast<unsigned char>(text[plainEnd]);
            if (kPlainAscii[byte]) {
                ++plainEnd;
            } else if (byte >= 0x80) {
                const int length = Utf8SequenceLength(text.substr(plainEnd));
                if (length < 0) break;
                if (length == 3 && text.substr(plainEnd, 3) == kReplacementCharacter) holdsReplacement = true;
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
            out += kReplacementCharacter;
            holdsReplacement = true;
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
    return holdsReplacement;
}

// ---- Names as they are stored in an entry, in the undo file and in the journal alike

void AppendHex(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 0xF];
    }
}

int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexValue(hex[i]), low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// How the members of an entry are laid out: as the JSON library's dump with an indent of 2 (the undo file) or
// without one (the journal).
struct TEntryLayout {
    std::string_view Indent; // before each key
    std::string_view Colon;  // between a key and its value
    std::string_view Comma;  // between two members
};
constexpr TEntryLayout kFileEntryLayout{"      ", ": ", ",\n"};
constexpr TEntryLayout kJournalEntryLayout{"", ":", ","};

// A key of this file's own (plain ASCII: nothing in it needs an escape) as a JSON string.
void AppendPlainKey(std::string& out, std::string_view key) {
    out += '"';
    out += key;
    out += '"';
}

// The name under key, and, when its text holds U+FFFD, its exact bytes under bytesKey: a name that is not valid
// UTF-8 cannot be a JSON string, and U+FFFD in its place would let an undo rename whatever file carries the
// replacement character instead. A name that really holds U+FFFD gets its bytes too, so that an entry with U+FFFD
// and no bytes is known to come from a file written before the bytes were kept.
void AppendNameMember(std::string& out, const TEntryLayout& layout, std::string_view key, std::string_view bytesKey,
                      std::string_view name) {
    out += layout.Indent;
    AppendPlainKey(out, key);
    out += layout.Colon;
    if (!AppendJsonString(out, name)) return;
    out += layout.Comma;
    out += layout.Indent;
    AppendPlainKey(out, bytesKey);
    out += layout.Colon;
    out += '"';
    AppendHex(out, name);
    out += '"';
}

// The folders as a JSON array, laid out as the library's dump lays it out at that indent (none: one line).
void AppendFolderArray(std::string& out, std::string_view indent, const std::vector<std::string>& folders) {
    out += '[';
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (i > 0) out += ',';
        if (!indent.empty()) {
            out += '\n';
            out += indent;
            out += "  ";
        }
        AppendJsonString(out, folders[i]);
    }
    if (!indent.empty()) {
        out += '\n';
        out += indent;
    }
    out += ']';
}

void AppendEntryMembers(std::string& out, const TEntryLayout& layout, const TUndoItem& item) {
    AppendNameMember(out, layout, kKeyOldFileName, kKeyOldFileNameBytes, item.OldFileName);
    out += layout.Comma;
    AppendNameMember(out, layout, kKeyNewFileName, kKeyNewFileNameBytes, item.NewFileName);
    if (item.CreatedFolders.empty()) return;
    out += layout.Comma;
    out += layout.Indent;
    AppendJsonString(out, kKeyCreatedFolders);
    out += layout.Colon;
    AppendFolderArray(out, layout.Indent, item.CreatedFolders);
}

// The folder names of an entry's "createdfolders", up to the first that is not a string; none when it is missing.
std::vector<std::string> EntryFolders(const Json& entry, const char* key = kKeyCreatedFolders) {
    std::vector<std::string> folders;
    const auto member = entry.find(key);
    if (member == entry.end() || !member->is_array()) return folders;
    for (const Json& folder : *member) {
        if (!folder.is_string()) break;
        folders.push_back(folder.get<std::string>());
    }
    return folders;
}

// The name an entry stores under key: its exact bytes when they are there and agree with the text; else the text,
// and exact becomes false when the text holds U+FFFD (which bytes it stood for is unknown) or the bytes disagree.
std::string EntryName(const Json& entry, const char* key, const char* bytesKey, bool& exact) {
    std::string text = StringOr(entry, key, "");
    const auto bytesMember = entry.find(bytesKey);
    if (bytesMember == entry.end()) {
        if (text.find(kReplacementCharacter) != std::string::npos) exact = false;
        return text;
    }
    std::optional<std::string> bytes;
    if (bytesMember->is_string()) bytes = FromHex(bytesMember->get_ref<const std::string&>());
    std::string written, expected;
    if (bytes) {
        AppendJsonString(written, *bytes);
        AppendJsonString(expected, text);
    }
    if (!bytes || written != expected) {
        exact = false;
        return text;
    }
    return std::move(*bytes);
}

// Appends the entry that a JSON object of the undo file or of the journal holds; raises like TUndoList::Add.
void AddEntry(TUndoList& list, const Json& entry) {
    bool exact = true;
    std::string oldName = EntryName(entry, kKeyOldFileName, kKeyOldFileNameBytes, exact);
    std::string newName = EntryName(entry, kKeyNewFileName, kKeyNewFileNameBytes, exact);
    list.Add(std::move(oldName), std::move(newName), EntryFolders(entry));
    list.GetItem(list.Count() - 1).NamesExact = exact;
}

// One journal line, {"oldfilename":...,"newfilename":...} (with the names' exact bytes where their text holds
// U+FFFD, and "done":true for an operation already finished), written once per renamed item without building a
// JSON object for it.
void JournalLine(std::string& line, std::string_view oldFileName, std::string_view newFileName, bool done) {
    line.assign("{");
    AppendNameMember(line, kJournalEntryLayout, kKeyOldFileName, kKeyOldFileNameBytes, oldFileName);
    line += kJournalEntryLayout.Comma;
    AppendNameMember(line, kJournalEntryLayout, kKeyNewFileName, kKeyNewFileNameBytes, newFileName);
    if (done) {
        line += ",\"";
        line += kKeyDone;
        line += "\":true";
    }
    line += "}\n";
}

// Cuts folders off at the first whose name would not come back exactly from JSON (not valid UTF-8, or holding
// U+FFFD), or that is not absolute: an undo must never remove a folder other than the one the run made. Each folder
// lies inside the one before it, so what is cut holds no kept folder.
void KeepExactFolders(std::vector<std::string>& folders) {
    std::string text;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        text.clear();
        if (!IsAbsolutePath(folders[i]) || AppendJsonString(text, folders[i])) {
            folders.resize(i);
            return;
        }
    }
}

// One journal line that gives the folders the operation announced last made: under kKeyCreatedFolders once it
// was done, under kKeyFoldersMade before it starts.
void FoldersLine(std::string& line, const char* key, const std::vector<std::string>& folders) {
    line.assign("{\"");
    line += key;
    line += "\":";
    AppendFolderArray(line, "", folders);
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
    AppendEntryMembers(out, kFileEntryLayout, item);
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

// The date and time an undo file stores; 0 when it is missing or is no date.
TDateTime StoredDate(const Json& root) {
    try {
        return ParseIsoDateTime(StringOr(root, kKeyDateTime, ""));
    } catch (const std::exception&) {
        return 0;
    }
}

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

// ---- Journal recovery

// A batch mode for entries whose file does not say: rename when every entry stays in its folder, else move. Never
// copy: undoing a copy removes a file, undoing a rename or move only gives a name back and never replaces anything.
std::uint8_t AssumedBatchMode(const TUndoList& list) {
    for (const auto& item : list.Items())
        if (FolderPartOf(item->OldFileName) != FolderPartOf(item->NewFileName)) return BatchModeMove;
    return BatchModeRename;
}

// The kind of items for entries whose file does not say: what the file system holds at the first entry's new name.
std::uint8_t AssumedUndoType(const TUndoList& list) {
    for (const auto& item : list.Items())
        if (IsAbsolutePath(item->NewFileName) && EntryExists(item->NewFileName))
            return IsExistingFolder(item->NewFileName) ? UndoTypeFolders : UndoTypeFiles;
    return UndoTypeFiles;
}

// The date of a file whose own date cannot be read: when it was last written, which for an undo file or a journal
// is when its run ended or died.
TDateTime FileDate(const std::string& path) {
    FileTimes times;
    return TPlatformUtils::GetFileTimes(path, times) ? times.Modified : Now();
}

// What a journal's text gave besides its entries.
struct TJournalRead {
    TDateTime StartedAt = 0;
    bool HeaderRead = true; // false: batch mode, kind of items and date were not in it and are assumed
    int DamagedLines = 0;   // complete lines that hold no line of ours
};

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

// Fills list from a journal's text; none when the text is not a journal. A line cut short by the end of the run (or
// anything after it) is ignored: every line before it was complete. Every complete line stands on its own, so a
// damaged one costs only what it held. With acceptDamagedHeader, a text whose first line cannot be read is still a
// journal when any later line is an entry of one.
std::optional<TJournalRead> ParseJournal(std::string_view text, TUndoList& list, bool acceptDamagedHeader = false) {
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
    // Each operation was announced before it was started; its line is an entry once a later line shows the
    // runner went on after it (only a failure line says otherwise). The operation announced last may have been
    // under way when the run died: the file system tells whether it was done.
    struct TAnnounced {
        std::string OldFileName, NewFileName;
        bool Exact = true;
        std::vector<std::string> CreatedFolders;
    };
    std::optional<TAnnounced> announced;
    bool anyEntry = false;
    const auto keepAnnounced = [&] {
        if (announced) {
            list.Add(std::move(announced->OldFileName), std::move(announced->NewFileName),
                     std::move(announced->CreatedFolders));
            list.GetItem(list.Count() - 1).NamesExact = announced->Exact;
        }
        announced.reset();
    };
    // When nothing in the journal tells how the announced operation went, the file system does. One that was not
    // done may have left a hidden partial copy (a copy, or a move to another file system) and the folders made
    // for it: nobody holds them any more.
    const auto settleAnnounced = [&] {
        if (!announced) return;
        if (TUndoList::SettleAnnounced(list.BatchMode, announced->OldFileName, announced->NewFileName)) {
            keepAnnounced();
            return;
        }
        if (IsAbsolutePath(announced->NewFileName)) {
            TPlatformUtils::RemoveAbandonedPartialCopies(FolderPartOf(announced->NewFileName));
            RemoveCreatedFolders(announced->CreatedFolders);
        }
        announced.reset();
    };
    for (std::size_t start = headerEnd + 1; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) break;
        const Json entry = Json::parse(text.substr(start, end - start), nullptr, false);
        start = end + 1;
        if (!entry.is_object()) {
            ++read.DamagedLines;
            settleAnnounced();
            continue;
        }
        if (entry.contains(kKeyFailed)) {
            announced.reset();
            continue;
        }
        if (entry.contains(kKeyFoldersMade) && !entry.contains(kKeyOldFileName)) {
            // Written before the operation started: its outcome is still to come.
            if (announced) {
                announced->CreatedFolders = EntryFolders(entry, kKeyFoldersMade);
                KeepExactFolders(announced->CreatedFolders);
            }
            continue;
        }
        // Written only once the operation it follows was done.
        if (entry.contains(kKeyCreatedFolders) && !entry.contains(kKeyOldFileName)) {
            if (announced) {
                announced->CreatedFolders = EntryFolders(entry);
                KeepExactFolders(announced->CreatedFolders);
                keepAnnounced();
            } else if (list.Count() > 0) {
                TUndoItem& last = list.GetItem(list.Count() - 1);
                last.CreatedFolders = EntryFolders(entry);
                KeepExactFolders(last.CreatedFolders);
            }
            continue;
        }
        bool exact = true;
        std::string oldFileName = EntryName(entry, kKeyOldFileName, kKeyOldFileNameBytes, exact);
        std::string newFileName = EntryName(entry, kKeyNewFileName, kKeyNewFileNameBytes, exact);
        if (oldFileName.empty() || newFileName.empty()) {
            ++read.DamagedLines;
            settleAnnounced();
            continue;
        }
        anyEntry = true;
        keepAnnounced();
        announced.emplace(TAnnounced{std::move(oldFileName), std::move(newFileName), exact, {}});
        const auto done = entry.find(kKeyDone);
        if (done != entry.end() && done->is_boolean() && done->get<bool>()) keepAnnounced();
    }
    if (!read.HeaderRead && !anyEntry) return std::nullopt;
    settleAnnounced();
    if (!read.HeaderRead) {
        list.BatchMode = AssumedBatchMode(list);
        list.UndoType = AssumedUndoType(list);
    }
    return read;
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

// The JSON object a job file holds; raises EDataFileError when it holds none.
Json ReadJobObject(const std::string& fileName) {
    Json root = Json::parse(ReadJobText(fileName), nullptr, false);
    if (root.is_discarded()) throw EDataFileError("Invalid JSON in file \"" + fileName + "\"");
    if (!root.is_object()) throw EDataFileError("Invalid type cast: \"" + fileName + "\" does not hold a JSON object");
    return root;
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

void OpenJournal(TJournalFile& file, const std::string& path) {
    if (!file.OpenAbandoned(path)) throw EUndoError(JournalNotOpened(path, file.Error()));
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

// ---- TUndoItem

TUndoItem::TUndoItem(std::string oldFileName, std::string newFileName) {
    if (oldFileName.empty()) throw EUndoError("Old filename cannot be blank");
    if (newFileName.empty()) throw EUndoError("New filename cannot be blank");
    NewFileName = std::move(newFileName);
    OldFileName = std::move(oldFileName);
}

// ---- TUndoList: entries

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

void TUndoList::Add(std::string oldFileName, std::string newFileName, std::vector<std::string> createdFolders) {
    items_.push_back(std::make_unique<TUndoItem>(std::move(oldFileName), std::move(newFileName)));
    if (!createdFolders.empty()) {
        KeepExactFolders(createdFolders);
        items_.back()->CreatedFolders = std::move(createdFolders);
    }
    // The announced line stands for the entry: the next line written shows the operation finished, and the
    // hot path stays at one line per operation.
    if (intentPending_) {
        intentPending_ = false;
    } else if (journal_.IsOpen()) {
        JournalLine(journalLine_, items_.back()->OldFileName, items_.back()->NewFileName, true);
        AppendJournal(journalLine_);
    }
    if (journal_.IsOpen() && !items_.back()->CreatedFolders.empty()) {
        FoldersLine(journalLine_, kKeyCreatedFolders, items_.back()->CreatedFolders);
        AppendJournal(journalLine_);
    }
}

void TUndoList::Clear() {
    FileName.clear();
    DateTime = 0;
    items_.clear();
}

bool TUndoList::RevertItem(int index, std::string& reason) const {
    const TUndoItem& item = GetItem(index);
    reason.clear();
    if (!item.NamesExact) {
        reason = "Not undone: the undo file kept this entry's names without their exact bytes";
        return false;
    }
    if (!IsAbsolutePath(item.OldFileName) || !IsAbsolutePath(item.NewFileName)) {
        reason = "Not undone: the undo file gives this entry a path that is not absolute";
        return false;
    }
    errno = 0;
    if (RevertFileOperation(BatchMode, item.NewFileName, item.OldFileName)) {
        // A folder that holds anything else (another entry not undone, a file put there since) stays.
        RemoveCreatedFolders(item.CreatedFolders);
        return true;
    }
    // The two usual causes in words a user reads in the undo window; the system's text for the rest.
    if (errno == EEXIST || errno == ENOTEMPTY)
        reason = "a newer file has that name";
    else if (errno == ENOENT)
        reason = "file not found";
    else
        reason = errno != 0 ? std::strerror(errno) : "Could not be undone";
    return false;
}

// ---- TUndoList: the undo file

void TUndoList::SaveToFile(const std::string& fileName) {
    WriteFile(fileName, Now());
    EndJournal();
}

void TUndoList::SaveKeepingDate(const std::string& fileName) {
    WriteFile(fileName, DateTime != 0 ? DateTime : Now());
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
    AppendStringMember(text, kKeyRecordType, kTypeUndo);
    AppendStringMember(text, kKeyDateTime, FormatIsoDateTime(savedAt));
    AppendStringMember(text, kKeyRecordProgram, ProductTitle);
    AppendMemberKey(text, "  ", kKeyRecordVersion);
    text += std::to_string(ProgramVersion);
    text += ",\n";
    AppendStringMember(text, kKeyUndoType, undoType);
    AppendStringMember(text, kKeyRecordBatchMode, batchMode);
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
    DateTime = savedAt;
}

void TUndoList::LoadFromFile(const std::string& fileName) {
    Clear();
    if (fileName.size() > kJournalSuffix.size() &&
        std::string_view(fileName).substr(fileName.size() - kJournalSuffix.size()) == kJournalSuffix) {
        TJournalFile file;
        OpenJournal(file, fileName);
        const std::optional<std::string> text = file.ReadUpToFirstZero(kMaxJournalBytes);
        if (!text) throw EUndoError("Undo journal \"" + fileName + "\" cannot be read");
        if (const std::optional<TJournalRead> read = ParseJournal(*text, *this)) {
            FileName = fileName;
            DateTime = read->StartedAt;
            return;
        }
        // Not a journal: a job listed from its journal and then partly undone was saved under its name.
        Clear();
    }
    const Json root = ReadJobObject(fileName);
    FileName = fileName;
    DateTime = StoredDate(root);
    UndoType = ParseUndoType(StringOr(root, kKeyUndoType, ""));
    BatchMode = ParseBatchMode(StringOr(root, kKeyRecordBatchMode, "Rename"));
    const auto files = root.find(kKeyFiles);
    if (files == root.end()) throw EUndoError("Undo file \"" + fileName + "\" has no \"files\"");
    if (!files->is_array()) throw EUndoError("Undo file \"" + fileName + "\": \"files\" is not an array");
    for (const Json& entry : *files) {
        if (!entry.is_object()) throw EUndoError("Undo file \"" + fileName + "\": an entry is not an object");
        AddEntry(*this, entry);
    }
}

std::string TUndoList::LoadReadable(const std::string& fileName) {
    int entries = 0;
    return ReadJobFile(fileName, *this, true, entries);
}

TDateTime TUndoList::ReadDateTime(const std::string& fileName) {
    return ParseIsoDateTime(StringOr(ReadJobObject(fileName), kKeyDateTime, ""));
}

// ---- TUndoList: journal

std::string TUndoList::JournalPathFor(const std::string& undoFileName) {
    return undoFileName + std::string(kJournalSuffix);
}

bool TUndoList::BeginJournal(const std::string& undoFileName) {
    EndJournal();
    // A journal that could not be read back would protect nothing (these raise for values out of range).
    Json header = Json::object();
    header[kKeyRecordType] = kTypeJournal;
    header[kKeyDateTime] = FormatIsoDateTime(Now());
    header[kKeyUndoType] = UndoTypeWord(UndoType);
    header[kKeyRecordBatchMode] = BatchModeName(BatchMode);
    const std::string path = JournalPathFor(undoFileName);
    if (journal_.Create(path, DumpLine(header), kMaxJournalBytes)) return true;
    if (journal_.Error() == EEXIST) return false;
    throw EUndoError("Cannot create the undo journal \"" + path + "\": " + std::strerror(journal_.Error()));
}

void TUndoList::RecordIntent(const std::string& oldFileName, const std::string& newFileName) {
    if (!journal_.IsOpen()) return;
    JournalLine(journalLine_, oldFileName, newFileName, false);
    AppendJournal(journalLine_);
    intentPending_ = true;
}

void TUndoList::RecordFoldersMade(const std::vector<std::string>& folders) {
    if (!intentPending_ || folders.empty()) return;
    std::vector<std::string> kept = folders;
    KeepExactFolders(kept);
    if (kept.empty()) return;
    FoldersLine(journalLine_, kKeyFoldersMade, kept);
    AppendJournal(journalLine_);
}

void TUndoList::RecordFailure() {
    if (!intentPending_) return;
    intentPending_ = false;
    AppendJournal(kFailureLine);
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

bool TUndoList::SettleAnnounced(std::uint8_t batchMode, const std::string& oldFileName,
                                const std::string& newFileName) {
    if (batchMode != BatchModeCopy) return EntryExists(newFileName) && !EntryExists(oldFileName);
    // A copy leaves its original; one of another kind or size is not the run's copy (or not a finished one).
    return IsCompleteCopy(oldFileName, newFileName);
}

void TUndoList::RecoverJournals(const std::string& folder,
                                std::vector<std::pair<std::string, TDateTime>>* unconverted) {
    std::vector<std::string> journals;
    ListFolderFilesWithMask(folder, false, journals, "*" + std::string(kJournalSuffix));
    for (const std::string& path : journals) {
        TJournalFile file;
        if (!file.OpenAbandoned(path)) continue;
        // Its run died before writing the first line: it records nothing, and would read as damaged for ever.
        if (file.RemoveIfEmpty()) continue;
        const std::optional<std::string> text = file.ReadUpToFirstZero(kMaxJournalBytes);
        if (!text) continue;
        TUndoList recovered;
        const std::optional<TJournalRead> read = ParseJournal(*text, recovered);
        // Not a journal (a job listed from its journal and then partly undone is saved under the journal's name), or
        // one with damaged lines: the job list reads it as it is and says why, and it stays for a closer look.
        if (!read || read->DamagedLines > 0) continue;
        const std::string undoFileName = path.substr(0, path.size() - kJournalSuffix.size());
        if (recovered.Count() > 0 && !UndoFileHoldsJournal(undoFileName, recovered)) {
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
    const TDateTime cutOff = Now() - kExpiryDays;
    std::vector<std::unique_ptr<TUndoJob>> jobs;
    for (const std::string& file : JobFilesIn(folder)) {
        const auto left = std::find_if(unconverted.begin(), unconverted.end(),
                                       [&file](const auto& journal) { return journal.first == file; });
        if (left != unconverted.end()) {
            problems_.push_back("The undo journal \"" + file +
                                "\" could not be saved as an undo file (is the disk full?); it is listed as it is");
            jobs.push_back(std::make_unique<TUndoJob>(file, left->second, problems_.back()));
            continue;
        }
        if (file.ends_with(kJournalSuffix)) {
            TJournalFile probe;
            if (!probe.OpenAbandoned(file)) {
                // A journal whose run has just ended is gone; its job is the undo file.
                if (probe.Error() != ENOENT || EntryExists(file))
                    problems_.push_back(JournalNotOpened(file, probe.Error()));
                continue;
            }
        }
        TUndoList job;
        int entries = 0;
        std::string problem;
        try {
            problem = ReadJobFile(file, job, false, entries);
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
    std::vector<std::pair<TJobOrder, std::unique_ptr<TUndoJob>>> ordered;
    for (auto& job : jobs) {
        TJobOrder order(*job);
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
