// One entry of the item list: a file or a folder that a batch may rename, move or copy, with its path parts,
// the target the methods compute, its status, the facts read from the file system and from its metadata,
// and the values fetched only when first asked for (ExifTool values, place names, checksums).
#pragma once

#include "metadata/MetaData.h"
#include "platform/DateTime.h"
#include "platform/PlatformUtils.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

class TRenInfo;
struct TItemLoadContext;

// Present but neither a regular file nor a folder: a pipe, a socket or a device, which a copy or a metadata
// reader could wait on for ever.
enum class TSourceFound : std::uint8_t { NotRead = 0, Missing = 1, Present = 2, NotFileOrFolder = 3 };

// The item container of a list, in list order; the list owns the items.
using TRenInfoList = std::vector<std::unique_ptr<TRenInfo>>;

// The values of an item that most items never need: those derived from metadata, the GPS position and place,
// the ExifTool values, the caches of other modules, the script log and the name typed in the list. An item
// keeps them in a record allocated on the first write, so that a plain file costs little more than its paths
// and dates; a list of a million files must fit in memory.
struct TRenInfoDetails {
    // ---- Target
    std::string NameOverride; // a name the user typed in the list; replaces the methods' result when not empty

    // ---- Media kind and metadata
    // The system's error number of the last read of the item's content (its metadata source, for metadata or a
    // checksum) that could not open or read the file; 0 when none failed. Tags that need the content fail the
    // item with it rather than name the file as if it had no data.
    int ContentError = 0;
    std::string FileTypeName; // filled by GetFileTypeName
    std::int32_t Width = 0, Height = 0;
    std::int32_t XResolution = 0; // 72 once an image is loaded without a resolution in its metadata
    TDateTime MediaDate = 0;
    std::string MediaDateSubSecond;
    std::string FrameRate;
    std::string Year;
    std::int32_t Track = 0, TrackCount = 0, Disc = 0, DiscCount = 0;
    std::string ScriptLog;

    // ---- GPS position and place
    bool GpsRead = false;
    bool HasGps = false;
    bool LocationLookedUp = false;
    double LatDegrees = 0, LatMinutes = 0, LatSeconds = 0;
    std::string LatRef;
    double LonDegrees = 0, LonMinutes = 0, LonSeconds = 0;
    std::string LonRef;
    std::optional<double> Altitude; // none when the file gives no altitude
    std::string City, State, StateShort, Country, CountryShort;

    // ---- ExifTool values
    TMetaDataDictionary ExifToolValues{kCategoryExifTool};
    bool ExifToolLoaded = false;

    // ---- Caches kept for other modules
    std::string MD5Hex, SHA1Hex;
    std::string FileBytesValue, FileBytesKey;
    std::string FileLineValue, FileLineKey;
    std::int32_t ThumbnailId = 0;

    // A folder item's metadata source: the first file in it (empty when none). A file is its own source.
    std::string FolderMetadataPath;
};

class TRenInfo {
public:
    // A new item for a full path; nothing is read from the file system but the first file of a folder item
    // (its metadata source). Checked, no status, Size -1, dates 0 until LoadInfo.
    TRenInfo(std::string path, bool isFile);
    virtual ~TRenInfo();
    TRenInfo(const TRenInfo&) = delete;
    TRenInfo& operator=(const TRenInfo&) = delete;

    // ---- Identity and path: the path as given, split at the last "/" ----
    const std::string FullPath;
    const std::string Folder;    // up to and including the last "/"
    const std::string Extension; // from the last "." of the file name, with its dot; none for ".profile"
    const std::string Name;      // files: the file name without Extension; folders: the whole last element
    const bool IsFile;
    // Unique among every item this process ever made, never reused: windows that show an item keep this rather
    // than a pointer, so an item freed in the meantime is noticed instead of read.
    const std::uint64_t Id;

    // ---- Status (beside the path: every pass of a run reads both) ----
    bool Checked = true;
    bool DuplicateInBatch = false;
    // What LoadInfo found at FullPath; items that were never loaded are not checked for it.
    TSourceFound SourceFound = TSourceFound::NotRead;
    // LoadInfo found the entry immutable or append-only: the runner asks again before it refuses a rename.
    bool SourceLocked = false;
    std::int32_t Status = 0; // 100 to 130 once a run has prepared the item
    std::int32_t Index = 0;  // 0-based position in the current run
    std::string StatusDetail;

    // True when FullPath is plain ASCII, so that its lower case is A to Z lowered.
    bool IsAsciiPath() const { return asciiPath_; }
    // Derived from FullPath when asked for rather than stored with every item.
    std::string LowerFullPath() const;  // UTF-8 lower case of FullPath
    std::string LowerExtension() const; // Extension with A to Z lowered
    // The path handed to outside programs; Linux has no short form, so FullPath.
    const std::string& ShortPath() const { return FullPath; }
    // FullPath for a file, the first file in it for a folder (empty when none).
    const std::string& MetadataPath() const { return IsFile ? FullPath : Details().FolderMetadataPath; }

    // ---- Target, written by the runner and the methods ----
    std::string NewFolder; // with or without a trailing "/"
    std::string NewName;   // with its extension for files
    TDateTime NewCreated = 0, NewModified = 0, NewAccessed = 0;

    // ---- File facts, set by LoadInfo ----
    std::int64_t Size = -1; // folders keep -1
    TDateTime Created = 0, Modified = 0, Accessed = 0;
    // The type icon is drawn by the desktop program from the file type, so the engine keeps no index.
    std::int32_t IconIndex = -1;
    // Files and subfolders directly in the item's folder: the containing folder of a file, a folder item itself.
    std::int32_t FileCount = 0, SubfolderCount = 0;

    // ---- Media kind and metadata (the derived values are in Details) ----
    bool IsImage = false, IsVideo = false, IsAudio = false, IsDocument = false;
    std::unique_ptr<TMetaData> Reader;
    std::unique_ptr<std::vector<std::string>> CsvValues; // one value per imported CSV column; none until imported

    // Asked to fill the place names (and set LocationLookedUp) of this item, usually of the whole run at once.
    std::function<void(TRenInfo&)> OnLocationNeeded;
    // Asked to fill ExifToolValues (and set ExifToolLoaded), usually of the whole run at once.
    std::function<void(TRenInfo&)> OnExifToolNeeded;
    // The items of the list this item belongs to (not owned); lets one ExifTool run serve them all.
    const TRenInfoList* SiblingItems = nullptr;

    // ---- The rarely needed values ----

    // The item's record, or a shared empty one (all defaults) while the item has none.
    const TRenInfoDetails& Details() const;
    // The item's own record, allocated on the first call.
    TRenInfoDetails& EditDetails();
    bool HasDetails() const { return details_ != nullptr; }

    // ---- Display texts, made from the values when asked for ----

    // FileSizeText of Size for files with a Size of 0 or more; empty otherwise.
    std::string SizeText() const;
    std::string CreatedText() const;
    std::string ModifiedText() const;
    std::string NewCreatedText() const;
    std::string NewModifiedText() const;

    // ---- Loading ----

    // Reads size, dates and folder counts (through the context's cache), then (unless the item's kind is switched off
    // in the settings) the metadata and the values of each media kind. A missing path gives size 0 and zero dates;
    // every metadata error is swallowed, keeping what was read before it.
    void LoadInfo(TItemLoadContext& context);
    // LoadInfo with the facts of the entry already read (known false: it could not be read).
    void LoadInfo(bool known, const TFileFacts& facts, TItemLoadContext& context);
    // The two halves of LoadInfo. The first takes the file facts and the folder counts, and says whether the
    // metadata is to be read. The second reads it: it touches nothing but the item, so that the metadata of many
    // items can be read by several threads at once, except for the formats only ExifTool reads (UsesExifTool),
    // which fill their siblings too and are loaded by one thread.
    bool LoadFileFacts(bool known, const TFileFacts& facts, TItemLoadContext& context);
    // need narrows what is read (LoadInfo passes the context's MetaNeed, and its MetaFields for Fields); the rest
    // is read by CompleteMetadata.
    void LoadMetadata(TMetaNeed need = TMetaNeed::Everything, const TMetaFields& fields = nullptr);
    // Reads the file's metadata again in full when the reader read less than everything; nothing otherwise.
    // Whoever reads the reader or the values derived from it beyond what the load's need named calls this first
    // (GetMetaValue, GetMetaInt and GetMetaDateTime do so themselves).
    void CompleteMetadata();
    bool UsesExifTool() const;
    // Drops the reader and chooses a fresh one for MetadataPath, empty until the next LoadInfo.
    void ReloadMetadata();
    // Has ExifTool read the ExifTool values of every sibling not read yet (the item alone without siblings) in
    // one run. Every failure is swallowed; items ExifTool gave nothing for carry status 125.
    void LoadExifToolValues();
    // Fills the readers of the formats only ExifTool reads, of the siblings (or of the item alone) that are not
    // read yet, in one run; nothing when there is none. Failures reach the caller.
    void LoadExifToolValuesForList();
    // Forgets the ExifTool values and reads them again at once (after a field was written).
    void ReloadExifToolValues();

    // The values of each media kind, derived from the reader and stored back into it under fixed names.
    // With MediaDate only the media date and its sub-second text are derived. With Fields the audio values are
    // stored into the reader as ever, but not kept in the details: only the tags that read the details (which
    // need Everything) use them there.
    void LoadImageInfo(TMetaNeed need = TMetaNeed::Everything);
    void LoadAudioInfo(TMetaNeed need = TMetaNeed::Everything);
    void LoadVideoInfo();
    void LoadDocumentInfo();
    // Reads the GPS position once per item.
    void LoadGpsInfo();

    // ---- Setters ----

    // 100 also empties StatusDetail; other codes leave it.
    void SetStatus(std::int32_t code);
    // For a value taken from the content: when that content could not be read (ContentError), status 101 with
    // the system's reason ("Permission denied"), unless the item has an error already. A file the user may not
    // read still has its metadata and its checksum, so a name or a date made as if it had none would be wrong.
    void NoteUnreadableContent();
    // The same for a file a value was read from that could not be opened or read (error, the system's number;
    // 0 changes nothing).
    void NoteUnreadableFile(int error);
    void SetSize(std::int64_t value);
    void SetCreated(TDateTime value);
    void SetModified(TDateTime value);
    void SetNewCreated(TDateTime value);
    void SetNewModified(TDateTime value);

    // ---- Queries ----

    // NewFolder, a "/" when it lacks one, then NewName.
    std::string GetNewFullPath() const;
    std::string GetNewExtension() const;
    // GetNewExtension as a view into NewName, valid until NewName changes.
    std::string_view NewExtensionView() const;
    std::string GetNewBaseName() const;
    bool HasChanged() const;
    // The status text of 100 to 130, followed by ": " and StatusDetail when there is one; empty otherwise.
    std::string GetStatusText() const;
    void AppendStatusText(std::string& out) const; // GetStatusText's text, added to out
    // "video", "image", "audio", "document" or "other", tested in that order.
    std::string GetMediaType() const;
    bool IsMedia() const;
    // The description of the file's type ("JPEG image"); "Folder" for folders.
    std::string GetFileTypeName();
    // One folder name of the path: n = 1 the innermost folder, 2 its parent, and so on; n = -1 the root (which
    // has no name), -2 the first folder under it. 0 and numbers beyond the path give the innermost folder.
    std::string GetFolderPart(int n) const;
    // The n-th imported CSV value, n from 1; empty when there is none.
    std::string GetCsvValue(int n) const;
    std::string GetMetaValue(std::string_view key) const;
    std::int32_t GetMetaInt(std::string_view key) const;
    // The first value of the key that reads as a date (TMetaData::GetDateTime); 0 when there is none.
    TDateTime GetMetaDateTime(std::string_view key) const;
    // The ExifTool values, after asking OnExifToolNeeded as long as they are not loaded.
    TMetaDataDictionary& GetMetaDictionary();
    std::string ExifToolValue(std::string_view key);
    // Signed decimal degrees with four decimals and "." whatever the locale ("-33.8688").
    std::string GetLatitudeText() const;
    std::string GetLongitudeText() const;
    // Asks OnLocationNeeded once the item has a position that has not been looked up.
    void RequestLocation();
    std::string GetCity();
    std::string GetState();
    std::string GetStateShort();
    std::string GetCountry();
    std::string GetCountryShort();
    // Checksums of the content: MD5 in lower-case, SHA-1 in upper-case hexadecimal. Computed once; empty for
    // items with Size 0 or less and, without caching, for a file that cannot be read (whose reason goes to
    // ContentError).
    std::string GetMD5();
    std::string GetSHA1();

private:
    bool IsKindSwitchedOff() const;
    // CompleteMetadata, when the reader's need leaves out the key.
    void CompleteMetadataFor(std::string_view key) const;
    // The media kind flags from the bits of a media category.
    void SetMediaKind(std::uint8_t category);

    bool asciiPath_ = true;
    std::unique_ptr<TRenInfoDetails> details_;
};

// LoadInfo for every item, in order. The file facts of a large list are read by a few threads at once, since
// each read waits on the kernel; everything else (folder counts, metadata) happens on the calling thread.
void LoadInfoOfItems(TRenInfoList& items, TItemLoadContext& context);
// The same for items[first] to items[end - 1] only (end is clamped to the list's size).
void LoadInfoOfItems(TRenInfoList& items, std::size_t first, std::size_t end, TItemLoadContext& context);
// Items of the given full paths (files or folders), made and loaded as LoadInfoOfItems does, in path order. The
// paths move into the items: pass the list with std::move where it is not needed afterwards.
TRenInfoList MakeLoadedItems(std::vector<std::string> paths, bool areFiles, TItemLoadContext& context);
// Replaces every file item among items[first] to items[end - 1] whose path names a folder by a folder item, as
// MakeLoadedItems does for a files list: a folder is a folder item however it was named. For items made
// before they go into a list (an item in a list keeps its identity); nothing is loaded.
void MakeFoldersFolderItems(TRenInfoList& items, std::size_t first, std::size_t end);

// TExifToolUtil::ReadMetadata on a bridge of its own. The bridge reads and fills items, so it is defined with the
// bridge (core/ExifToolUtil.cpp) and the item reaches it only through this declaration. Raises EExifToolError
// when the program is missing.
void ReadItemsWithExifTool(const std::vector<TRenInfo*>& items);

// A companion of a pair group and the group's master, made by the runner for pair renaming; owns neither.
struct TRenInfoPair {
    TRenInfo* Companion = nullptr;
    TRenInfo* Master = nullptr;
};

// The item properties scripts see, with their types, as the script editor offers them.
inline constexpr std::array<std::string_view, 21> ItemProperties = {
    "createdDate: string", "checked: boolean",  "errorcode: integer",  "errorMessage: string", "ext: string",
    "filename: string",    "isAudio: boolean",  "isDocument: boolean", "isImage: boolean",     "isVideo: boolean",
    "GPSExists: boolean",  "mediaDate: string", "mediaType: string",   "modifiedDate: string", "name: string",
    "newBasename: string", "newExt: string",    "newName: string",     "newPath: string",      "path: string",
    "size: integer"};

} // namespace qorv
