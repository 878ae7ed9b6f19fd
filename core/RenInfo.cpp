#include "core/RenInfo.h"

#include "base/DateTexts.h"
#include "base/ValueTexts.h"
#include "core/FolderListing.h"
#include "core/Lang.h"
#include "metadata/MetaFileFactory.h"
#include "platform/AsciiLower.h"
#include "platform/PathParts.h"
#include "platform/PlatformUtils.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace qorv {

namespace {

// The parts of an item's path, found with the C library's backward search rather than a byte at a time: every
// item of a list is split once, and a loop over the path's bytes was a tenth of making an item.
std::size_t NameStartOf(std::string_view path) {
    const auto* slash = static_cast<const char*>(memrchr(path.data(), '/', path.size()));
    return slash ? static_cast<std::size_t>(slash - path.data()) + 1 : 0;
}

// The path's size when the name has no extension; a dot that leads the name (".profile") starts none.
std::size_t ExtensionStartOf(std::string_view path, std::size_t nameStart) {
    const std::string_view name = path.substr(nameStart);
    const auto* dot = static_cast<const char*>(memrchr(name.data(), '.', name.size()));
    return dot && dot != name.data() ? static_cast<std::size_t>(dot - path.data()) : path.size();
}

std::string NameOf(const std::string& path, bool isFile) {
    const std::size_t start = NameStartOf(path);
    const std::size_t end = isFile ? ExtensionStartOf(path, start) : path.size();
    return path.substr(start, end - start);
}

// Items may be made on several threads at once (MakeLoadedItems).
std::uint64_t NextItemId() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

TRenInfo::TRenInfo(std::string path, bool isFile)
    : FullPath(std::move(path)), Folder(FullPath, 0, NameStartOf(FullPath)),
      Extension(FullPath, ExtensionStartOf(FullPath, Folder.size())), Name(NameOf(FullPath, isFile)), IsFile(isFile),
      Id(NextItemId()), asciiPath_(IsAscii(FullPath)) {
    if (IsFile) {
        // A file's reader and its own extension's category come from one look-up of the reader table.
        std::uint8_t category = 0;
        Reader = TMetaFileFactory::CreateReaderForFile(FullPath, category);
        SetMediaKind(Reader ? Reader->Category : category);
        return;
    }
    EditDetails().FolderMetadataPath = FirstFileInFolder(FullPath);
    Reader = TMetaFileFactory::CreateReaderForFile(MetadataPath());
    SetMediaKind(Reader ? Reader->Category : TMetaFileFactory::GetCategory(LowerExtension()));
}

void TRenInfo::SetMediaKind(std::uint8_t category) {
    IsImage = (category & kCategoryImage) != 0;
    IsVideo = (category & kCategoryVideo) != 0;
    IsAudio = (category & kCategoryAudio) != 0;
    IsDocument = (category & kCategoryDocument) != 0;
}

TRenInfo::~TRenInfo() = default;

const TRenInfoDetails& TRenInfo::Details() const {
    static const TRenInfoDetails none;
    return details_ ? *details_ : none;
}

TRenInfoDetails& TRenInfo::EditDetails() {
    if (!details_) details_ = std::make_unique<TRenInfoDetails>();
    return *details_;
}

std::string TRenInfo::LowerFullPath() const {
    return Utf8LowerCase(FullPath);
}

std::string TRenInfo::LowerExtension() const {
    return AsciiLowerCase(Extension);
}

// ---- Setters

void TRenInfo::SetStatus(std::int32_t code) {
    Status = code;
    if (code == kStatusOk) StatusDetail.clear();
}

void TRenInfo::NoteUnreadableContent() {
    NoteUnreadableFile(Details().ContentError);
}

void TRenInfo::NoteUnreadableFile(int error) {
    if (error == 0 || !IsNonErrorStatus(Status)) return;
    SetStatus(kStatusUnknownError);
    StatusDetail = std::strerror(error);
}

void TRenInfo::SetSize(std::int64_t value) {
    Size = value;
}

void TRenInfo::SetCreated(TDateTime value) {
    Created = value;
}

void TRenInfo::SetModified(TDateTime value) {
    Modified = value;
}

void TRenInfo::SetNewCreated(TDateTime value) {
    NewCreated = value;
}

void TRenInfo::SetNewModified(TDateTime value) {
    NewModified = value;
}

// ---- Display texts

std::string TRenInfo::SizeText() const {
    return IsFile && Size >= 0 ? FileSizeText(Size) : std::string();
}

std::string TRenInfo::CreatedText() const {
    return FormatDisplayDateTime(Created);
}

std::string TRenInfo::ModifiedText() const {
    return FormatDisplayDateTime(Modified);
}

std::string TRenInfo::NewCreatedText() const {
    return FormatDisplayDateTime(NewCreated);
}

std::string TRenInfo::NewModifiedText() const {
    return FormatDisplayDateTime(NewModified);
}

// ---- Queries

std::string TRenInfo::GetNewFullPath() const {
    std::string path;
    path.reserve(NewFolder.size() + 1 + NewName.size());
    path = NewFolder;
    if (path.empty() || path.back() != '/') path += '/';
    path += NewName;
    return path;
}

std::string TRenInfo::GetNewExtension() const {
    return std::string(ExtensionView(NewName));
}

std::string_view TRenInfo::NewExtensionView() const {
    return ExtensionView(NewName);
}

std::string TRenInfo::GetNewBaseName() const {
    return NewName.substr(0, NewName.size() - NewExtensionView().size());
}

bool TRenInfo::HasChanged() const {
    return GetNewFullPath() != FullPath || NewFolder != Folder || NewModified != Modified || NewCreated != Created ||
           NewAccessed != Accessed;
}

std::string TRenInfo::GetStatusText() const {
    std::string text;
    AppendStatusText(text);
    return text;
}

void TRenInfo::AppendStatusText(std::string& out) const {
    if (Status < kFirstStatusCode || Status >= kFirstStatusCode + kStatusCodeCount) return;
    out += StatusText(Status);
    if (StatusDetail.empty()) return;
    out += ": ";
    out += StatusDetail;
}

std::string TRenInfo::GetMediaType() const {
    if (IsVideo) return "video";
    if (IsImage) return "image";
    if (IsAudio) return "audio";
    if (IsDocument) return "document";
    return "other";
}

bool TRenInfo::IsMedia() const {
    return IsImage || IsVideo || IsAudio;
}

std::string TRenInfo::GetFileTypeName() {
    if (Details().FileTypeName.empty())
        EditDetails().FileTypeName = IsFile ? TMetaFileFactory::GetFileTypeName(FullPath) : LangText("lang.txtfolder");
    return Details().FileTypeName;
}

// The folder part is split at "/" into the names of its folders; the root has no name, so it is no element.
std::string TRenInfo::GetFolderPart(int n) const {
    // The root stands where a drive would: it is element 0, and it has no name. Keeping it as an element keeps
    // the numbering users know (-2 the first folder under the root, 1 the innermost folder).
    std::string_view folder = Folder;
    if (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    std::vector<std::string_view> elements;
    std::size_t start = 0;
    for (std::size_t slash; (slash = folder.find('/', start)) != std::string_view::npos; start = slash + 1)
        elements.push_back(folder.substr(start, slash - start));
    elements.push_back(folder.substr(start));

    const auto count = static_cast<std::int64_t>(elements.size());
    std::int64_t index = n < 0 ? -std::int64_t{n} - 1 : count - n;
    if (n == 0 || index < 0 || index >= count) index = count - 1;
    return std::string(elements[static_cast<std::size_t>(index)]);
}

std::string TRenInfo::GetCsvValue(int n) const {
    if (!CsvValues || n < 1 || static_cast<std::size_t>(n) > CsvValues->size()) return {};
    return (*CsvValues)[static_cast<std::size_t>(n) - 1];
}

} // namespace qorv
