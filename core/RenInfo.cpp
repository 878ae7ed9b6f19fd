#include "core/RenInfo.h"

#include "core/FolderListing.h"
#include "core/ItemFacts.h"
#include "core/Stuff.h"
#include "core/lang.h"
#include "core/uConfig.h"
#include "platform/Parallel.h"
#include "platform/PlatformUtils.h"
#include "platform/SharedLibrary.h"
#include "platform/Unicode.h"

#include <gio/gio.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace qorv {

namespace {

// ---- Path parts: only "/" separates; the file name is what follows the last one.

std::size_t FileNameStart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string FolderPartOf(std::string_view path) {
    return std::string(path.substr(0, FileNameStart(path)));
}

// From the last "." of the file name, except that a name whose only dot leads it (".profile") has none.
std::string_view ExtensionView(std::string_view path) {
    const std::string_view fileName = path.substr(FileNameStart(path));
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return fileName.substr(dot);
}

std::string ExtensionOf(std::string_view path) {
    return std::string(ExtensionView(path));
}

std::string NameOf(std::string_view path, std::size_t extensionLength) {
    const std::string_view fileName = path.substr(FileNameStart(path));
    return std::string(fileName.substr(0, fileName.size() - extensionLength));
}

// ---- Checksums

std::string HexText(const unsigned char* bytes, unsigned int length, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

enum class TDigestAlgorithm { MD5, SHA1 };

struct TDigestFunctions {
    decltype(&EVP_MD_CTX_new) NewContext;
    decltype(&EVP_MD_CTX_free) FreeContext;
    decltype(&EVP_DigestInit_ex) Init;
    decltype(&EVP_DigestUpdate) Update;
    decltype(&EVP_DigestFinal_ex) Final;
    decltype(&EVP_md5) MD5;
    decltype(&EVP_sha1) SHA1;
};

// libcrypto's digest functions, looked up once; null when libcrypto or any of them is missing.
const TDigestFunctions* DigestFunctions() {
    static const TDigestFunctions functions{QORV_LIBRARY_FUNCTION(CryptoLibrary(), EVP_MD_CTX_new),
                                            QORV_LIBRARY_FUNCTION(CryptoLibrary(), EVP_MD_CTX_free),
                                            QORV_LIBRARY_FUNCTION(CryptoLibrary(), EVP_DigestInit_ex),
                                            QORV_LIBRARY_FUNCTION(CryptoLibrary(), EVP_DigestUpdate),
                                            QORV_LIBRARY_FUNCTION(CryptoLibrary(), EVP_DigestFinal_ex),
                                            QORV_LIBRARY_FUNCTION(CryptoLibrary(), EVP_md5),
                                            QORV_LIBRARY_FUNCTION(CryptoLibrary(), EVP_sha1)};
    static const bool complete = functions.NewContext && functions.FreeContext && functions.Init && functions.Update &&
                                 functions.Final && functions.MD5 && functions.SHA1;
    return complete ? &functions : nullptr;
}

// The digest of a regular file's content in hexadecimal; empty when it cannot be opened or read, or when
// libcrypto is missing, so that a failure is never mistaken for the checksum of empty data.
std::string FileDigestHex(const std::string& path, TDigestAlgorithm algorithm, bool upperCase) {
    const TDigestFunctions* crypto = DigestFunctions();
    if (!crypto) return {};
    // O_NONBLOCK: a pipe put in the file's place must not stall the program; it is refused below anyway.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    struct Closer {
        int Fd;
        ~Closer() { close(Fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return {};

    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(crypto->NewContext(), crypto->FreeContext);
    const EVP_MD* digestType = algorithm == TDigestAlgorithm::MD5 ? crypto->MD5() : crypto->SHA1();
    if (!context || crypto->Init(context.get(), digestType, nullptr) != 1) return {};
    std::vector<unsigned char> buffer(64 * 1024);
    for (;;) {
        const ssize_t count = read(fd, buffer.data(), buffer.size());
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            return {};
        }
        if (crypto->Update(context.get(), buffer.data(), static_cast<std::size_t>(count)) != 1) return {};
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (crypto->Final(context.get(), digest, &length) != 1) return {};
    return HexText(digest, length, upperCase);
}

// ---- File-type names from shared-mime-info, by the name alone (the file is not opened).

struct TContentTypeFunctions {
    decltype(&g_content_type_guess) Guess;
    decltype(&g_content_type_get_description) Describe;
    decltype(&g_free) Free;
};

// GIO's content-type functions, looked up once; null when GIO or any of them is missing.
const TContentTypeFunctions* ContentTypeFunctions() {
    static const TContentTypeFunctions functions{QORV_LIBRARY_FUNCTION(GioLibrary(), g_content_type_guess),
                                                 QORV_LIBRARY_FUNCTION(GioLibrary(), g_content_type_get_description),
                                                 QORV_LIBRARY_FUNCTION(GioLibrary(), g_free)};
    static const bool complete = functions.Guess && functions.Describe && functions.Free;
    return complete ? &functions : nullptr;
}

std::string FileTypeNameOf(const std::string& path, const std::string& extension) {
    std::string result;
    if (const TContentTypeFunctions* gio = ContentTypeFunctions()) {
        gboolean uncertain = FALSE;
        gchar* type = gio->Guess(path.c_str(), nullptr, 0, &uncertain);
        // An unknown name comes back as an uncertain "application/octet-stream" described as "unknown"; the
        // extension itself says more.
        if (type && !uncertain) {
            gchar* description = gio->Describe(type);
            if (description) result = description;
            gio->Free(description);
        }
        gio->Free(type);
    }
    return result.empty() ? AsciiUpperCase(extension) : result;
}

std::string DegreesText(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// ---- Kind values: each reads the reader's fields, stores the result back under a fixed name and returns it.

std::int32_t StoreFirstInteger(TMetaData* reader, std::string_view name,
                               std::initializer_list<std::string_view> sources) {
    if (!reader) return 0;
    const std::int32_t value = reader->GetFirstInteger(sources);
    reader->AddInteger(name, value);
    return value;
}

std::string StoreFirstValue(TMetaData* reader, std::string_view name, std::initializer_list<std::string_view> sources) {
    if (!reader) return {};
    std::string value = reader->GetFirstValue(sources);
    reader->AddValue(name, value);
    return value;
}

void StoreChannelFacts(TMetaData* reader) {
    if (!reader) return;
    StoreFirstInteger(reader, "Channels", {"audiochannels", "channels"});
    StoreFirstInteger(reader, "SampleRate", {"audiosamplerate", "samplerate"});
    const std::int32_t channels = reader->GetInteger("audiochannels");
    if (channels > 0) reader->AddValue("AudioChannelsText", AudioChannelsText(channels));
}

struct NumberPair {
    bool Present = false;
    std::int32_t First = 0;
    std::int32_t Second = 0;
};

// "3/12", "3\12", "3 of 12" and "3 12" give 3 and 12; "3" gives 3 and 0, and so does "3/12/x": only a text of
// exactly two parts has a total.
NumberPair ReadNumberPair(std::string_view text) {
    NumberPair pair;
    if (text.empty()) return pair;
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t separator = 0;
        if (text[pos] == '/' || text[pos] == '\\')
            separator = 1;
        else if (text.substr(pos, 4) == " of ")
            separator = 4;
        else if (text[pos] == ' ')
            separator = 1;
        if (separator == 0) {
            ++pos;
            continue;
        }
        parts.push_back(text.substr(start, pos - start));
        pos += separator;
        start = pos;
    }
    parts.push_back(text.substr(start));
    pair.Present = true;
    pair.First = MetaTextToInteger(parts[0]);
    if (parts.size() == 2) pair.Second = MetaTextToInteger(parts[1]);
    return pair;
}

struct DateFieldNames {
    std::string_view Date;
    std::string_view SubSecond;
};

// By "image.datefield": the field MediaDate is read from, and the one that holds its sub-second text.
constexpr DateFieldNames kImageDateFields[] = {
    {"DateTaken", "DateTakenSubSecond"},
    {"TimeDigitized", "SubSecTimeDigitized"},
    {"DateTimeOriginal", "SubSecTimeOriginal"},
    {"GPSDateTime", ""},
    {"ModifyDate", ""},
    {"DateCreated", ""},
    {"CreateDate", "SubSecCreateDate"},
};

} // namespace

TRenInfo::TRenInfo(std::string path, bool isFile)
    : FullPath(std::move(path)), Folder(FolderPartOf(FullPath)), Extension(ExtensionOf(FullPath)),
      Name(NameOf(FullPath, isFile ? Extension.size() : 0)), IsFile(isFile),
      asciiPath_(
          std::all_of(FullPath.begin(), FullPath.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    if (!IsFile) EditDetails().FolderMetadataPath = FirstFileInFolder(FullPath);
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

// ---- Loading

void TRenInfo::LoadInfo() {
    // One call for the type, the size and the times: a list of a million files is loaded one call per file.
    TFileFacts facts;
    const bool known = TPlatformUtils::GetFileFacts(FullPath, facts);
    LoadInfo(known, facts);
}

void TRenInfo::LoadInfo(bool known, const TFileFacts& facts) {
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
    auto [entry, added] = FolderCounts.try_emplace(countedFolder);
    if (added) {
        const FolderEntryCounts counts = CountFolderEntries(countedFolder);
        entry->second = {counts.SubfolderCount, counts.FileCount};
    }
    FileCount = entry->second.FileCount;
    SubfolderCount = entry->second.SubfolderCount;

    // A damaged file must not keep the item out of the list: whatever the reader stored before failing stays.
    try {
        if (Reader && !IsKindSwitchedOff()) Reader->LoadFromFile(MetadataPath());
        if (IsImage) LoadImageInfo();
        if (IsAudio) LoadAudioInfo();
        if (IsVideo) LoadVideoInfo();
        if (IsDocument) LoadDocumentInfo();
    } catch (...) {
    }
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
    ParallelFor(reads.size(), [&](std::size_t begin, std::size_t end) {
        if (made && !made->WaitFor(first + end)) return;
        TFolderHandle folder;
        for (std::size_t i = begin; i < end; ++i)
            reads[i].Known = TPlatformUtils::GetFileStat(folder, items[first + i]->FullPath, reads[i].Stat);
    });
}

// Everything after the kernel calls, on the calling thread.
void LoadFacts(TRenInfoList& items, std::size_t first, const std::vector<TFactsRead>& reads) {
    TUnixToLocalConverter converter;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        TFileFacts facts;
        if (reads[i].Known) TPlatformUtils::StatToFacts(reads[i].Stat, converter, facts);
        items[first + i]->LoadInfo(reads[i].Known, facts);
    }
}

} // namespace

void LoadInfoOfItems(TRenInfoList& items) {
    std::vector<TFactsRead> reads;
    for (std::size_t first = 0; first < items.size(); first += kLoadBatch) {
        reads.assign(std::min(kLoadBatch, items.size() - first), TFactsRead{});
        ReadFacts(items, first, reads);
        LoadFacts(items, first, reads);
    }
}

namespace {

// Items made at a time before the threads reading their facts are told.
constexpr std::size_t kPublishEvery = 2048;

// The facts are read while this thread makes the items, each item's once it is made: both take about as long.
// The items are made here, not by the threads, since memory that threads take grows their own heaps a page at
// a time, each step a call that every thread of the process has to wait for. The paths move into the items.
TRenInfoList MakeAndLoad(std::vector<std::string>& paths, bool areFiles) {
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
            LoadFacts(items, first, reads);
            continue;
        }
        TMadeItems made(first);
        std::exception_ptr failure;
        std::thread reader;
        try {
            reader = std::thread([&] {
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
            if (reader.joinable()) reader.join();
            throw;
        }
        if (reader.joinable())
            reader.join();
        else
            ReadFacts(items, first, reads);
        if (failure) std::rethrow_exception(failure);
        LoadFacts(items, first, reads);
    }
    return items;
}

} // namespace

TRenInfoList MakeLoadedItems(std::vector<std::string> paths, bool areFiles) {
    return MakeAndLoad(paths, areFiles);
}

bool TRenInfo::IsKindSwitchedOff() const {
    const TConfig& config = Config();
    return (IsImage && config.ImageDontAnalyze) || (IsAudio && config.MusicDontAnalyze) ||
           (IsVideo && config.VideoDontAnalyze) || (IsDocument && config.DocumentDontAnalyze);
}

void TRenInfo::ReloadMetadata() {
    // No reader is chosen by extension yet, so a reload leaves the item without one.
    Reader.reset();
}

void TRenInfo::LoadImageInfo() {
    TMetaData* reader = Reader.get();
    TRenInfoDetails& details = EditDetails();
    details.Width = StoreFirstInteger(reader, "Width", {"width", "pixelxdimension", "imagewidth"});
    details.Height = StoreFirstInteger(reader, "Height", {"height", "pixelydimension", "imageheight", "imagelength"});
    StoreFirstValue(reader, "Author", {"artist", "author", "creator"});
    StoreFirstValue(reader, "Copyright", {"copyright", "copyrightnotice", "rights"});
    StoreFirstValue(reader, "Subject", {"subject", "imagedescription"});
    StoreFirstValue(reader, "Title", {"title", "imagedescription", "description"});
    StoreFirstValue(reader, "Model", {"model", "cameramodel"});
    StoreFirstValue(reader, "DateTaken", {"createdate", "datetimeoriginal", "datecreated", "creationdate", "datetime"});
    StoreFirstValue(reader, "DateTakenSubSecond", {"subseccreatedate", "subsectimeoriginal"});

    const std::int32_t resolution = reader ? reader->GetInteger("xresolution") : 0;
    details.XResolution = resolution == 0 ? 72 : resolution;

    const auto choice = static_cast<std::size_t>(Config().ImageDateField);
    const DateFieldNames& fields = kImageDateFields[choice < std::size(kImageDateFields) ? choice : 0];
    details.MediaDate = reader ? reader->GetDateTime(fields.Date) : 0;
    details.MediaDateSubSecond =
        reader && !fields.SubSecond.empty() ? reader->GetValue(fields.SubSecond) : std::string();

    LoadGpsInfo();
}

void TRenInfo::LoadAudioInfo() {
    TMetaData* reader = Reader.get();
    if (!reader) return;
    TRenInfoDetails& details = EditDetails();
    details.Year = reader->GetValue("Year");

    const NumberPair track = ReadNumberPair(reader->GetFirstValue({"track", "tracknumber", "track number"}));
    if (track.Present) {
        details.Track = track.First;
        details.TrackCount = track.Second;
    }
    reader->AddInteger("Track", details.Track);
    reader->AddInteger("TrackCount", details.TrackCount);

    const NumberPair disc = ReadNumberPair(reader->GetFirstValue({"disc", "disknumber", "partofset"}));
    if (disc.Present) {
        details.Disc = disc.First;
        details.DiscCount = disc.Second;
    }
    reader->AddInteger("Disc", details.Disc);
    reader->AddInteger("DiscCount", details.DiscCount);

    StoreFirstValue(reader, "Artist", {"artist", "lead performer", "author"});
    StoreFirstValue(reader, "Album", {"album", "albumtitle"});
    StoreChannelFacts(reader);
}

void TRenInfo::LoadVideoInfo() {
    TMetaData* reader = Reader.get();
    TRenInfoDetails& details = EditDetails();
    details.Width = StoreFirstInteger(reader, "Width", {"imagewidth", "sourceimagewidth", "width"});
    details.Height = StoreFirstInteger(reader, "Height", {"imageheight", "sourceimageheight", "height"});
    details.FrameRate = StoreFirstValue(reader, "FrameRate", {"videoframerate", "framerate"});
    StoreFirstValue(reader, "DateTaken",
                    {"mediacreatedate", "createdate", "datetimeoriginal", "creationtime", "modifytime"});
    details.MediaDate = reader ? reader->GetDateTime("DateTaken") : 0;
    StoreChannelFacts(reader);
    LoadGpsInfo();
}

void TRenInfo::LoadDocumentInfo() {
    StoreFirstInteger(Reader.get(), "Pages", {"pages", "pagecount", "slides"});
}

void TRenInfo::LoadGpsInfo() {
    if (Details().GpsRead) return;
    TRenInfoDetails& d = EditDetails();
    d.GpsRead = true;
    if (!Reader) return;
    const std::string latitude = Reader->GetValue("GPSLatitude");
    const std::string longitude = Reader->GetValue("GPSLongitude");
    d.HasGps = !latitude.empty() && !longitude.empty();
    if (!d.HasGps) return;

    const TGpsCoordinate lat = ParseGpsCoordinate(latitude);
    const TGpsCoordinate lon = ParseGpsCoordinate(longitude);
    d.LatDegrees = lat.Degrees;
    d.LatMinutes = lat.Minutes;
    d.LatSeconds = lat.Seconds;
    d.LatRef = lat.Ref;
    d.LonDegrees = lon.Degrees;
    d.LonMinutes = lon.Minutes;
    d.LonSeconds = lon.Seconds;
    d.LonRef = lon.Ref;
    // A position at exactly 0,0 is what cameras write when they have no fix.
    const auto roundsToZero = [](double value) { return std::nearbyint(value) == 0; };
    if (roundsToZero(d.LatDegrees) && roundsToZero(d.LatMinutes) && roundsToZero(d.LatSeconds) &&
        roundsToZero(d.LonDegrees) && roundsToZero(d.LonMinutes) && roundsToZero(d.LonSeconds))
        d.HasGps = false;
    d.Altitude = ParseAltitude(Reader->GetValue("GPSAltitude"));
}

// ---- Setters

void TRenInfo::SetStatus(std::int32_t code) {
    Status = code;
    if (code == 100) StatusDetail.clear();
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
    return ExtensionOf(NewName);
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
        EditDetails().FileTypeName = IsFile ? FileTypeNameOf(FullPath, Extension) : LangText("lang.txtfolder");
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

std::string TRenInfo::GetMetaValue(std::string_view key) const {
    return Reader ? Reader->GetValue(key) : std::string();
}

std::int32_t TRenInfo::GetMetaInt(std::string_view key) const {
    return Reader ? Reader->GetInteger(key) : 0;
}

TMetaDataDictionary& TRenInfo::GetMetaDictionary() {
    if (!Details().ExifToolLoaded && OnExifToolNeeded) OnExifToolNeeded(*this);
    return EditDetails().ExifToolValues;
}

std::string TRenInfo::ExifToolValue(std::string_view key) {
    return GetMetaDictionary().GetValue(key);
}

std::string TRenInfo::GetLatitudeText() const {
    const TRenInfoDetails& d = Details();
    return DegreesText(GpsToDecimal(d.LatDegrees, d.LatMinutes, d.LatSeconds, d.LatRef));
}

std::string TRenInfo::GetLongitudeText() const {
    const TRenInfoDetails& d = Details();
    return DegreesText(GpsToDecimal(d.LonDegrees, d.LonMinutes, d.LonSeconds, d.LonRef));
}

void TRenInfo::RequestLocation() {
    if (Details().HasGps && !Details().LocationLookedUp && OnLocationNeeded) OnLocationNeeded(*this);
}

std::string TRenInfo::GetCity() {
    RequestLocation();
    return Details().City;
}

std::string TRenInfo::GetState() {
    RequestLocation();
    return Details().State;
}

std::string TRenInfo::GetStateShort() {
    RequestLocation();
    return Details().StateShort;
}

std::string TRenInfo::GetCountry() {
    RequestLocation();
    return Details().Country;
}

std::string TRenInfo::GetCountryShort() {
    RequestLocation();
    return Details().CountryShort;
}

std::string TRenInfo::GetMD5() {
    if (Details().MD5Hex.empty() && Size > 0) {
        std::string digest = FileDigestHex(FullPath, TDigestAlgorithm::MD5, false);
        if (!digest.empty()) EditDetails().MD5Hex = std::move(digest);
    }
    return Details().MD5Hex;
}

std::string TRenInfo::GetSHA1() {
    if (Details().SHA1Hex.empty() && Size > 0) {
        std::string digest = FileDigestHex(FullPath, TDigestAlgorithm::SHA1, true);
        if (!digest.empty()) EditDetails().SHA1Hex = std::move(digest);
    }
    return Details().SHA1Hex;
}

} // namespace qorv
