/*
 * Maps a file's extension to the metadata reader that reads it and the category of the extension's
 * row, and gives files a type description. The static row list fills a process-wide table once:
 * each row becomes one entry kept in a deque, and every extension of the row points at that entry.
 * RegisterReader and GetFileTypeName can add entries later, and each addition bumps a generation
 * counter. CreateReaderAndCategory keeps a per-thread copy of its last answer and trusts it only
 * while the generation is unchanged. LoadReader turns a reader's exceptions into a false result,
 * so a bad file never ends the caller's run.
 */
#include "metadata/MetaFileFactory.h"

#include "metadata/ExifToolMeta.h"
#include "metadata/audio/AiffMeta.h"
#include "metadata/audio/FlacMeta.h"
#include "metadata/audio/Mp3Meta.h"
#include "metadata/audio/OggMeta.h"
#include "metadata/document/EPubMeta.h"
#include "metadata/document/EmlMeta.h"
#include "metadata/document/MsgMeta.h"
#include "metadata/document/OOXmlMeta.h"
#include "metadata/document/OdfMeta.h"
#include "metadata/document/SvgMeta.h"
#include "metadata/font/OtfMeta.h"
#include "metadata/image/BmpMeta.h"
#include "metadata/image/GifMeta.h"
#include "metadata/image/IcoMeta.h"
#include "metadata/image/JpegMeta.h"
#include "metadata/image/OrfMeta.h"
#include "metadata/image/PngMeta.h"
#include "metadata/image/PsdMeta.h"
#include "metadata/image/RafMeta.h"
#include "metadata/image/Rw2Meta.h"
#include "metadata/image/TiffMeta.h"
#include "metadata/image/XcfMeta.h"
#include "metadata/isomedia/Jpeg2000Meta.h"
#include "metadata/isomedia/QtffMeta.h"
#include "metadata/program/ExeMeta.h"
#include "metadata/riff/RiffMeta.h"
#include "metadata/video/AsfMeta.h"
#include "metadata/video/IvfMeta.h"
#include "metadata/video/MatroskaMeta.h"
#include "metadata/video/MpegMeta.h"
#include "platform/FileTypeNames.h"
#include "platform/PathParts.h"
#include "platform/Unicode.h"

#include <atomic>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <system_error>
#include <unordered_map>

namespace qorv {

namespace {

// One row of the reader table, shared by all extensions of its group.
struct TMetaFileFactoryEntry {
    // Copied out by Find, so callers never hold a pointer into the table.
    TReaderClass ReaderClass;
    std::uint8_t Category = 0;
    std::string Description; // the description last found for an extension of the row
};

// Only a compile-time description of a row; TReaderTable turns each one into an entry.
struct TReaderRow {
    std::initializer_list<std::string_view> Extensions;
    TReaderClass ReaderClass;
    std::uint8_t Category;
};

// In the order the table is filled; a class may serve several rows with different categories, since the
// category belongs to the row.
const std::initializer_list<TReaderRow>& ReaderRows() {
    // A function-local static, so the list is built once and thread-safely on first call.
    static const std::initializer_list<TReaderRow> rows = {
        {{".jpg", ".jpeg", ".jpe", ".jif", ".jfif", ".jfi", ".mpo", ".jps"}, TReaderClass::Of<image::TJpegMeta>(), 4},
        {{".png", ".apng"}, TReaderClass::Of<image::TPngMeta>(), 4},
        {{".gif"}, TReaderClass::Of<image::TGifMeta>(), 4},
        {{".bmp"}, TReaderClass::Of<image::TBmpMeta>(), 4},
        {{".tiff", ".tif", ".dng", ".cr2", ".3fr", ".arw", ".srf", ".sr2", ".pef", ".dcr", ".kdc", ".erf", ".nrw",
          ".nef", ".fff", ".srw"},
         TReaderClass::Of<image::TTiffMeta>(),
         4},
        {{".orf"}, TReaderClass::Of<image::TOrfMeta>(), 4},
        {{".rw2", ".rwl"}, TReaderClass::Of<image::TRW2Meta>(), 4},
        {{".wmv", ".asf"}, TReaderClass::Of<video::TAsfMeta>(), 8},
        {{".wma"}, TReaderClass::Of<video::TAsfMeta>(), 16},
        {{".avi"}, TReaderClass::Of<riff::TRiffMeta>(), 8},
        {{".webp"}, TReaderClass::Of<riff::TRiffMeta>(), 4},
        {{".wav", ".wave"}, TReaderClass::Of<riff::TRiffMeta>(), 16},
        {{".mov", ".m4v", ".qt"}, TReaderClass::Of<isomedia::TQtffMeta>(), 8},
        {{".m4a", ".m4b", ".m4p", ".aax"}, TReaderClass::Of<isomedia::TQtffMeta>(), 16},
        {{".heic", ".cr3", ".heif", ".hif", ".avci", ".avif"}, TReaderClass::Of<isomedia::TQtffMeta>(), 4},
        {{".mp4"}, TReaderClass::Of<isomedia::TQtffMeta>(), 24},
        {{".ico", ".cur"}, TReaderClass::Of<image::TIcoMeta>(), 4},
        {{".psd"}, TReaderClass::Of<image::TPsdMeta>(), 4},
        {{".mp3"}, TReaderClass::Of<audio::TMp3Meta>(), 16},
        {{".xcf"}, TReaderClass::Of<image::TXcfMeta>(), 4},
        {{".svg"}, TReaderClass::Of<document::TSvgMeta>(), 4},
        {{".flac"}, TReaderClass::Of<audio::TFlacMeta>(), 16},
        {{".docx", ".docm", ".pptx", ".pptm", ".xlsx", ".xlsm"}, TReaderClass::Of<document::TOOXmlMeta>(), 32},
        {{".odt", ".odp", ".ods"}, TReaderClass::Of<document::TOdfMeta>(), 32},
        {{".aif", ".aiff", ".aifc"}, TReaderClass::Of<audio::TAiffMeta>(), 16},
        {{".exe"}, TReaderClass::Of<program::TExeMeta>(), 2},
        {{".otf", ".ttf"}, TReaderClass::Of<font::TOtfMeta>(), 2},
        {{".jp2", ".jxl", ".jpf", ".jpx", ".jpm"}, TReaderClass::Of<isomedia::TJpeg2000Meta>(), 4},
        {{".mj2", ".mjp2"}, TReaderClass::Of<isomedia::TJpeg2000Meta>(), 8},
        {{".ogg", ".opus"}, TReaderClass::Of<audio::TOggMeta>(), 16},
        {{".ogv"}, TReaderClass::Of<audio::TOggMeta>(), 8},
        {{".mkv", ".webm"}, TReaderClass::Of<video::TMatroskaMeta>(), 8},
        {{".mka"}, TReaderClass::Of<video::TMatroskaMeta>(), 16},
        {{".mpg", ".mpeg", ".m2v"}, TReaderClass::Of<video::TMpegMeta>(), 8},
        {{".ivf"}, TReaderClass::Of<video::TIvfMeta>(), 8},
        {{".epub"}, TReaderClass::Of<document::TEPubMeta>(), 32},
        {{".eml"}, TReaderClass::Of<document::TEmlMeta>(), 32},
        {{".msg"}, TReaderClass::Of<document::TMsgMeta>(), 32},
        {{".raf"}, TReaderClass::Of<image::TRafMeta>(), 4},
        {{".ai", ".arq", ".bpg", ".ciff", ".crw", ".flif", ".k25", ".lif", ".mrw", ".pcd", ".pct", ".pcx", ".psp",
          ".rwz"},
         TReaderClass::Of<TExifToolMeta>(),
         4},
        {{".aa", ".ape", ".wv"}, TReaderClass::Of<TExifToolMeta>(), 16},
        {{".crm", ".mts", ".m2ts"}, TReaderClass::Of<TExifToolMeta>(), 8},
        {{".pdf", ".doc", ".xls", ".ppt", ".dot", ".rtf"}, TReaderClass::Of<TExifToolMeta>(), 32},
        {{".txt", ".csv"}, TReaderClass{}, 32},
    };
    // The static keeps the list's backing array alive for the whole process, so the reference
    // stays valid.
    return rows;
}

struct TExtensionHash {
    using is_transparent = void;
    // Transparent together with std::equal_to<>, so lookups by string_view need no temporary
    // std::string.
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

class TReaderTable {
public:
    TReaderTable() {
        for (const TReaderRow& row : ReaderRows()) {
            // Each row gets one entry, and every extension of the row points at it; if an
            // extension were listed twice, emplace would keep its first row.
            TMetaFileFactoryEntry& entry = rows_.emplace_back(TMetaFileFactoryEntry{row.ReaderClass, row.Category, {}});
            for (std::string_view extension : row.Extensions)
                entries_.emplace(std::string(extension), &entry);
        }
        // Only the description map is filled here; Description reads it and nothing shown here
        // adds to it.
        descriptions_.emplace(".jps", "JPEG Stereo image");
    }

    // The row's class and category, copied under the lock: rows may be added meanwhile.
    bool Find(std::string_view lowerExtension, TReaderClass& readerClass, std::uint8_t& category) const {
        const std::lock_guard lock(mutex_);
        const auto found = entries_.find(lowerExtension);
        // The key must already be lowered; callers lower it before calling.
        if (found == entries_.end()) return false;
        readerClass = found->second->ReaderClass;
        category = found->second->Category;
        return true;
    }

    void Add(std::string_view lowerExtension, TReaderClass readerClass, std::uint8_t category) {
        const std::lock_guard lock(mutex_);
        // The first row for an extension wins: a repeated Add changes nothing and leaves the
        // generation as it was.
        if (entries_.find(lowerExtension) != entries_.end()) return;
        // emplace_back on a deque never moves existing elements, so the pointers held in entries_
        // stay valid.
        TMetaFileFactoryEntry& entry = rows_.emplace_back(TMetaFileFactoryEntry{readerClass, category, {}});
        entries_.emplace(std::string(lowerExtension), &entry);
        // Bumped after the insert, under the lock; the release order makes the new entry visible
        // to a thread that then sees the new generation.
        generation_.fetch_add(1, std::memory_order_release);
    }

    // Changes whenever a row is added; an answer remembered under the same generation is still the table's.
    std::uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }

    std::string Description(std::string_view lowerExtension) const {
        const auto found = descriptions_.find(lowerExtension);
        return found == descriptions_.end() ? std::string() : found->second;
    }

    void StoreDescription(std::string_view lowerExtension, const std::string& description) {
        const std::lock_guard lock(mutex_);
        // An extension without an entry is ignored, so a description is only kept for an extension
        // that has a row.
        if (const auto found = entries_.find(lowerExtension); found != entries_.end())
            found->second->Description = description;
    }

private:
    mutable std::mutex mutex_;
    std::atomic<std::uint64_t> generation_{0};
    std::deque<TMetaFileFactoryEntry> rows_; // a deque keeps the rows in place as more are added
    // Extension to entry; several keys can share one entry.
    std::unordered_map<std::string, TMetaFileFactoryEntry*, TExtensionHash, std::equal_to<>> entries_;
    std::unordered_map<std::string, std::string, TExtensionHash, std::equal_to<>> descriptions_;
};

// Made on first use and never freed: items may ask for readers until the very end of the process.
TReaderTable& Table() {
    // Deliberately leaked, so no destructor runs during static teardown while other threads may
    // still look up readers.
    static TReaderTable* table = new TReaderTable;
    return *table;
}

std::string LowerExtensionOf(std::string_view fileName) {
    // The result is lowered so it matches the table's keys, which are all lower case.
    return AsciiLowerCase(ExtensionView(fileName));
}

} // namespace

namespace {

// The reader of the extension's row and the row's category (kCategoryUnknown without a row).
// The last extension this thread looked up, exactly as written, and the table's answer. The files of a list
// mostly share one extension; each would otherwise lower it, lock the table and hash it.
struct TLastLookup {
    // Kept exactly as the caller wrote it, so ".JPG" and ".jpg" count as different cached keys.
    std::string Extension;
    std::uint64_t Generation = 0;
    // False until a lookup has finished, so a throw part-way through Find leaves no half-written
    // answer behind.
    bool Valid = false;
    // Whether the table had a row at all; a row without a reader still counts as found.
    bool Found = false;
    TReaderClass ReaderClass;
    std::uint8_t Category = 0;
};

std::unique_ptr<TMetaData> CreateReaderAndCategory(std::string_view extension, std::uint8_t& category) {
    TReaderTable& table = Table();
    thread_local TLastLookup last;
    // Read before Find. If a row is added in between, the older generation is cached, and the next
    // call looks the extension up again.
    const std::uint64_t generation = table.Generation();
    // Example: three ".jpg" files in a row cost one Find; after a RegisterReader, the generation
    // differs and the fourth call looks it up again.
    if (!last.Valid || last.Generation != generation || last.Extension != extension) {
        last.Valid = false;
        last.Found = table.Find(AsciiLowerCase(extension), last.ReaderClass, last.Category);
        last.Extension.assign(extension);
        last.Generation = generation;
        last.Valid = true;
    }
    // With no row, the category becomes kCategoryUnknown rather than 0, which is the category
    // GetFileTypeName gives.
    if (!last.Found) {
        category = kCategoryUnknown;
        return nullptr;
    }
    category = last.Category;
    const TReaderClass readerClass = last.ReaderClass;
    // A row without a reader, such as ".txt", still reports its category (32) but gives no reader.
    if (!readerClass.Create) return nullptr;
    std::unique_ptr<TMetaData> reader = readerClass.Create();
    // The new reader is told its class name and its row's category, not just made.
    reader->SetClassName(readerClass.Name);
    reader->SetCategory(category);
    return reader;
}

} // namespace

std::unique_ptr<TMetaData> TMetaFileFactory::CreateReader(std::string_view extension) {
    std::uint8_t category = 0;
    // The category is worked out but dropped here.
    return CreateReaderAndCategory(extension, category);
}

std::unique_ptr<TMetaData> TMetaFileFactory::CreateReaderForFile(std::string_view fileName) {
    // The extension is lowered later, inside CreateReaderAndCategory.
    return CreateReader(ExtensionView(fileName));
}

std::unique_ptr<TMetaData> TMetaFileFactory::CreateReaderForFile(std::string_view fileName, std::uint8_t& category) {
    return CreateReaderAndCategory(ExtensionView(fileName), category);
}

std::uint8_t TMetaFileFactory::GetCategory(std::string_view extension) {
    TReaderClass readerClass;
    std::uint8_t category = 0;
    // Skips the per-thread cache and lowers and locks on every call.
    return Table().Find(AsciiLowerCase(extension), readerClass, category) ? category : kCategoryUnknown;
}

std::string TMetaFileFactory::GetFileTypeName(std::string_view fileName) {
    const std::string extension = LowerExtensionOf(fileName);
    TReaderTable& table = Table();
    // Example: the first ".xyz" file adds a row with no reader and category 0. From then on,
    // CreateReader finds that row and reports category 0 instead of kCategoryUnknown.
    table.Add(extension, TReaderClass{}, 0);
    std::string description = GetShellTypeName(fileName);
    if (description.empty()) description = table.Description(extension);
    // The last fallback: ".xyz" becomes ".XYZ".
    if (description.empty()) description = AsciiUpperCase(extension);
    // Stored on the extension's entry, which the Add above ensures exists.
    table.StoreDescription(extension, description);
    return description;
}

std::string TMetaFileFactory::GetShellTypeName(std::string_view fileName) {
    return ShellTypeNameOf(std::string(fileName));
}

bool TMetaFileFactory::LoadReader(TMetaData& reader, const std::string& fileName, int* unreadable) {
    // Cleared before reading, so a successful load or a read error leaves 0.
    if (unreadable) *unreadable = 0;
    try {
        reader.LoadFromFile(fileName);
        return true;
    } catch (const TMetaFileError& error) {
        if (unreadable) *unreadable = error.Error;
        return false;
    } catch (const TMetaReadError&) {
        return false;
    } catch (const std::exception&) {
        // Not a reader's own failure but a fault in one; the item must still keep what was read.
        return false;
    }
}

void TMetaFileFactory::RegisterReader(std::string_view extension, TReaderClass readerClass, std::uint8_t category) {
    // Lowered here, so callers may pass any letter case.
    Table().Add(AsciiLowerCase(extension), readerClass, category);
}

} // namespace qorv
