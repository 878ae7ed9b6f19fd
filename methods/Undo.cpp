// The undo list's entries and its undo file: written from the entries, read back into them.
#include "methods/Undo.h"
#include "methods/UndoInternal.h"

#include "base/DateTexts.h"
#include "core/DataPaths.h"
#include "core/FileOperations.h"

#include <iterator>
#include <optional>
#include <string_view>

namespace qorv {

namespace undo {

namespace {

constexpr std::string_view kUndoTypeFilesWord = "files";
constexpr std::string_view kUndoTypeFoldersWord = "folders";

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

// Appends the entry that a JSON object of the undo file or of the journal holds; raises like TUndoList::Add.
void AddEntry(TUndoList& list, const Json& entry) {
    bool exact = true;
    std::string oldName = EntryName(entry, kKeyOldFileName, kKeyOldFileNameBytes, exact);
    std::string newName = EntryName(entry, kKeyNewFileName, kKeyNewFileNameBytes, exact);
    list.Add(std::move(oldName), std::move(newName), EntryFolders(entry));
    list.GetItem(list.Count() - 1).NamesExact = exact;
}

} // namespace

std::string UndoTypeWord(std::uint8_t undoType) {
    if (undoType == UndoTypeFiles) return std::string(kUndoTypeFilesWord);
    if (undoType == UndoTypeFolders) return std::string(kUndoTypeFoldersWord);
    throw EUndoError("Unknown undotype");
}

std::uint8_t ParseUndoType(const std::string& word) {
    if (word == kUndoTypeFilesWord) return UndoTypeFiles;
    if (word == kUndoTypeFoldersWord) return UndoTypeFolders;
    throw EUndoError("Unkown undotype: " + word);
}

TDateTime StoredDate(const Json& root) {
    try {
        return ParseIsoDateTime(StringOr(root, kKeyDateTime, ""));
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace undo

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
        undo::KeepExactFolders(createdFolders);
        items_.back()->CreatedFolders = std::move(createdFolders);
    }
    // The announced line stands for the entry: the next line written shows the operation finished, and the
    // hot path stays at one line per operation.
    if (intentPending_) {
        intentPending_ = false;
    } else if (journal_.IsOpen()) {
        undo::JournalLine(journalLine_, items_.back()->OldFileName, items_.back()->NewFileName, true);
        AppendJournal(journalLine_);
    }
    if (journal_.IsOpen() && !items_.back()->CreatedFolders.empty()) {
        undo::FoldersLine(journalLine_, undo::kKeyCreatedFolders, items_.back()->CreatedFolders);
        AppendJournal(journalLine_);
    }
}

bool TUndoList::Withdraw(const std::string& oldFileName, const std::string& newFileName) {
    // The entry is one of the run's last few: it is looked for from the end.
    auto entry = items_.end();
    while (entry != items_.begin()) {
        --entry;
        if ((*entry)->OldFileName != oldFileName || (*entry)->NewFileName != newFileName) continue;
        // Entries after it may have gone into the folders its operation made, which are then still there. They go
        // with the entry after it, the last of those to be undone.
        if (std::vector<std::string>& folders = (*entry)->CreatedFolders;
            !folders.empty() && entry + 1 != items_.end()) {
            std::vector<std::string>& next = (*(entry + 1))->CreatedFolders;
            next.insert(next.begin(), std::make_move_iterator(folders.begin()), std::make_move_iterator(folders.end()));
        }
        items_.erase(entry);
        if (journal_.IsOpen()) {
            undo::WithdrawalLine(journalLine_, oldFileName, newFileName);
            AppendJournal(journalLine_);
        }
        return true;
    }
    return false;
}

void TUndoList::Clear() {
    FileName.clear();
    DateTime = 0;
    items_.clear();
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
    const std::string undoType = undo::UndoTypeWord(UndoType);
    const std::string batchMode = BatchModeName(BatchMode);
    TAtomicFileWriter writer(fileName);
    std::string text;
    text.reserve(kPieceBytes + 8192);
    text += "{\n";
    undo::AppendStringMember(text, undo::kKeyRecordType, undo::kTypeUndo);
    undo::AppendStringMember(text, undo::kKeyDateTime, FormatIsoDateTime(savedAt));
    undo::AppendStringMember(text, undo::kKeyRecordProgram, ProductTitle);
    undo::AppendMemberKey(text, "  ", undo::kKeyRecordVersion);
    text += std::to_string(ProgramVersion);
    text += ",\n";
    undo::AppendStringMember(text, undo::kKeyUndoType, undoType);
    undo::AppendStringMember(text, undo::kKeyRecordBatchMode, batchMode);
    undo::AppendMemberKey(text, "  ", undo::kKeyFiles);
    if (items_.empty()) {
        text += "[]";
    } else {
        text += "[\n";
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (i > 0) text += ",\n";
            undo::AppendUndoEntry(text, *items_[i]);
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
    if (fileName.size() > undo::kJournalSuffix.size() &&
        std::string_view(fileName).substr(fileName.size() - undo::kJournalSuffix.size()) == undo::kJournalSuffix) {
        TJournalFile file;
        undo::OpenJournal(file, fileName);
        const std::optional<std::string> text = file.ReadUpToFirstZero(undo::kMaxJournalBytes);
        if (!text) throw EUndoError("Undo journal \"" + fileName + "\" cannot be read");
        if (const std::optional<undo::TJournalRead> read = undo::ParseJournal(*text, *this)) {
            FileName = fileName;
            DateTime = read->StartedAt;
            return;
        }
        // Not a journal: a job listed from its journal and then partly undone was saved under its name.
        Clear();
    }
    const undo::Json root = undo::ReadJobObject(fileName);
    FileName = fileName;
    DateTime = undo::StoredDate(root);
    UndoType = undo::ParseUndoType(undo::StringOr(root, undo::kKeyUndoType, ""));
    BatchMode = ParseBatchMode(undo::StringOr(root, undo::kKeyRecordBatchMode, "Rename"));
    const auto files = root.find(undo::kKeyFiles);
    if (files == root.end()) throw EUndoError("Undo file \"" + fileName + "\" has no \"files\"");
    if (!files->is_array()) throw EUndoError("Undo file \"" + fileName + "\": \"files\" is not an array");
    for (const undo::Json& entry : *files) {
        if (!entry.is_object()) throw EUndoError("Undo file \"" + fileName + "\": an entry is not an object");
        undo::AddEntry(*this, entry);
    }
}

std::string TUndoList::LoadReadable(const std::string& fileName) {
    int entries = 0;
    return undo::ReadJobFile(fileName, *this, true, entries);
}

TDateTime TUndoList::ReadDateTime(const std::string& fileName) {
    return ParseIsoDateTime(undo::StringOr(undo::ReadJobObject(fileName), undo::kKeyDateTime, ""));
}

} // namespace qorv
