// The metadata model. A reader (a TMetaData subclass, one per file format) holds a dictionary from field name to
// text value, the child readers of the blocks embedded in its file (EXIF, XMP, IPTC … inside a JPEG), the media
// category of the file and the location of an embedded thumbnail. An item owns the reader of its file and asks it
// for values by field name: the reader's own values first, then its children by priority.
#pragma once

#include "metadata/MetaNeed.h"
#include "metadata/toolkit/ReaderStream.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace qorv {

// Media category bits. A video with sound is kCategoryVideo | kCategoryAudio (24).
inline constexpr std::uint8_t kCategoryUnknown = 1;
inline constexpr std::uint8_t kCategoryProgram = 2; // programs and fonts
inline constexpr std::uint8_t kCategoryImage = 4;
inline constexpr std::uint8_t kCategoryVideo = 8;
inline constexpr std::uint8_t kCategoryAudio = 16;
inline constexpr std::uint8_t kCategoryDocument = 32;
inline constexpr std::uint8_t kCategoryExifTool = 64; // only the ExifTool dictionary of an item

// A value as it may be stored: valid UTF-8 (invalid sequences become U+FFFD), cut at its first NUL byte, with
// every other control character (below 32, and U+0080 to U+009F) turned into a blank and the invisible
// direction controls (U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) removed. Values read from files end up
// in file names.
std::string CleanMetaText(std::string_view text);

// The year at the start of a date text ("2019", "2019-05-04", "2019-05-04T10:00:00Z" give "2019"): its first
// four characters when they are digits and no fifth digit follows; empty otherwise.
std::string MetaYearText(std::string_view dateText);

// Field name -> text value. Keys are stored with A to Z lowered (other bytes kept); the first value stored under
// a key stays, so a value the file itself holds is never overwritten by a derived one. Every key new to a
// dictionary is also entered in the process-wide key registry (metadata/MetaKeyRegistry.h) with this
// dictionary's category.
class TMetaDataDictionary {
public:
    // Looked up by std::string_view as well, so that a lookup need not copy its key.
    struct TKeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using TValues = std::unordered_map<std::string, std::string, TKeyHash, std::equal_to<>>;

    explicit TMetaDataDictionary(std::uint8_t category = 0) : Category(category) {}

    std::uint8_t Category = 0;

    // Stores value under the lower-cased name when that key is new; empty values are stored too.
    void AddValue(std::string_view name, std::string_view value);
    // AddValue of a value that CleanMetaText gave already: it is stored as it is, not cleaned again.
    void AddCleanValue(std::string_view name, std::string cleanValue);
    // Replaces the value of an existing key (nothing when absent); the key registry is not touched.
    void ReplaceValue(std::string_view name, std::string_view value);
    // The value under the lower-cased name; nullptr when absent.
    const std::string* Find(std::string_view name) const;
    // The value under the lower-cased name; empty when absent.
    std::string GetValue(std::string_view name) const;
    void Clear() {
        values_.clear();
        keyBits_ = 0;
    }
    std::size_t Count() const { return values_.size(); }
    // Every pair, keys in lower case.
    const TValues& Values() const { return values_; }

    // Enters a key in the process-wide registry: a new key with name as its display name and this
    // dictionary's category, a known one gains the category.
    void RegisterKey(std::string_view key, std::string_view name) const;
    // "DisplayName=value" per pair, the display names from the registry, sorted without regard to letter case.
    std::vector<std::string> GetDisplayList() const;
    // Display names of every registered key except those only ExifTool dictionaries produced, sorted.
    static std::vector<std::string> GetKeyNames();
    // Display names of the registered keys whose category mask has bit number `bit` (0-7) set, sorted.
    static std::vector<std::string> GetCategoryKeyNames(int bit);

private:
    TValues values_;
    // One bit for each stored key, taken from its length and its first and last letter: most names a reader is
    // asked for are not among its values, and a name whose bit is clear is known to be absent without hashing it.
    std::uint64_t keyBits_ = 0;
};

class TMetaData;

// The child readers of a reader, kept in ascending priority (lower is asked first); the list owns them.
class TMetaDataList {
public:
    std::uint8_t Category = 0;
    // Handed to each child added with AddReader<T>, as the category is.
    TMetaNeed Need = TMetaNeed::Everything;
    TMetaFields Fields;

    // A new child of class T with that priority and the list's category, put in priority order.
    template <class T> T& AddReader(std::int32_t priority);
    // The child of exactly class T (a subclass does not match); nullptr when there is none.
    template <class T> T* FindReader() const;
    // FindReader, else AddReader. An existing child keeps its priority, so several blocks of one kind in a
    // file feed one child.
    template <class T> T& GetOrAddReader(std::int32_t priority);

    // Puts a reader (a new one, or one taken from another list) in priority order.
    void AddReader(std::unique_ptr<TMetaData> reader);
    // Takes a child out of the list without freeing it; nullptr when it is not a child of this list.
    std::unique_ptr<TMetaData> TakeReader(const TMetaData& reader);

    std::size_t Count() const { return readers_.size(); }
    TMetaData& operator[](std::size_t index) const { return *readers_[index]; }
    auto begin() const { return readers_.begin(); }
    auto end() const { return readers_.end(); }

private:
    TMetaData* FindExact(const std::type_info& type) const;
    std::vector<std::unique_ptr<TMetaData>> readers_;
};

// Base of every metadata reader; reads nothing itself. A format reader overrides LoadFromStream (most) or
// LoadFromFile (those that open the file themselves, such as ZIP packages). Reading stops with TMetaReadError
// on short or damaged data; the values stored before stay.
class TMetaData {
public:
    // The name the details panel shows for the reader; each reader class declares its own.
    static constexpr std::string_view kClassName = "TMetaData";

    TMetaData();
    virtual ~TMetaData();
    TMetaData(const TMetaData&) = delete;
    TMetaData& operator=(const TMetaData&) = delete;

    TMetaDataList Children;
    std::int32_t Priority = 0; // place among the siblings; 0 for a top-level reader
    std::uint8_t Category = 0;
    // What this reader was asked to read; a reader that read less than Everything may lack values, and its
    // owner reads the file again when it is asked for one of them.
    TMetaNeed Need = TMetaNeed::Everything;
    // The names it reads for Fields; none for any other need.
    TMetaFields Fields;
    std::int64_t ThumbnailOffset = 0; // position of an embedded thumbnail in the stream read; 0 for none
    std::int64_t ThumbnailLength = 0;
    TMetaDataDictionary Values;

    std::string_view ClassName() const { return className_; }
    void SetClassName(std::string_view name) { className_ = name; }

    // Sets the category of the reader, of its values and of its children's list.
    void SetCategory(std::uint8_t value);
    // Sets what the reader and the children it adds from now on read. Fields (with the names) only for a
    // reader that ReadsByField, Everything for any other.
    void SetNeed(TMetaNeed value, TMetaFields fields = nullptr);
    // Whether the reader, and every child it adds, reads only the fields a Fields need names (and those it
    // derives them from). A reader that cannot tell which of its values a name needs reads everything.
    virtual bool ReadsByField() const { return false; }
    // Whether a Fields need asks for the name (any letter case); every name for any other need.
    bool WantsField(std::string_view name) const;

    // The stored form of a field name taken from a file: the text up to the first ":" dropped, "#comment"
    // empty, the first character and each one after "-" or "_" in upper case, then every "-" and "_" removed.
    virtual std::string NormalizeKey(std::string_view name) const;
    // Stores value with its trailing bytes below 33 (blanks, control characters) removed; nothing when that
    // leaves it empty or when name is empty.
    virtual void AddValue(std::string_view name, std::string_view value);
    // Stores the decimal text of value; nothing when value is 0 or name is empty.
    void AddInteger(std::string_view name, std::int32_t value);

    // Parses one format from the stream's position; the base reads nothing.
    virtual void LoadFromStream(TReaderStream& stream);
    // Opens the file read-only and calls LoadFromStream. Open and read errors raise TMetaReadError.
    virtual void LoadFromFile(const std::string& fileName);

    // The own value under the lower-cased name (even an empty one); when absent, the first non-empty value of
    // the children in priority order; empty when none has it.
    virtual std::string GetValue(std::string_view name) const;
    // GetValue cut before its first ".", as a 32-bit integer (leading blanks and a sign allowed); 0 otherwise.
    virtual std::int32_t GetInteger(std::string_view name) const;
    // The first value under the name that ParseDateText reads, looked for in GetValue's order (the own value,
    // then the children's); 0 when none is a date.
    virtual TDateTime GetDateTime(std::string_view name) const;

    // The first non-empty GetValue of the names, in order; empty when all are empty.
    std::string GetFirstValue(std::initializer_list<std::string_view> names) const;
    // The first value of the names, in order, that is a date as GetDateTime finds it; GetFirstValue when none is.
    std::string GetFirstDateValue(std::initializer_list<std::string_view> names) const;
    // GetFirstValue as a 32-bit integer, not cut at "." (so "7.5" gives 0).
    std::int32_t GetFirstInteger(std::initializer_list<std::string_view> names) const;

    bool HasThumbnail() const { return ThumbnailOffset != 0 && ThumbnailLength != 0; }
    // The embedded thumbnail's bytes read from the file, positioned at 0; nullptr without a thumbnail or when
    // its location lies beyond the end of the file. An error opening the file raises TMetaReadError.
    std::unique_ptr<TMemoryReaderStream> ReadThumbnail(const std::string& fileName) const;

    // "2021-06-30" (10 characters, separators not checked) at midnight; otherwise ParseMetaDateTime: the ISO
    // forms of XMP ("2021", "2021-06", "2021-06-30T14:05+02:00", the zone not applied) and a date and time of at
    // least 19 characters ("2021:06:30 14:05:09"), with a leading "UTC" meaning universal time converted to local
    // time as of that instant. 0 for anything else.
    static TDateTime ParseDateText(std::string_view text);

private:
    std::string_view className_ = kClassName;
};

// The standard text-to-integer conversion of metadata values: leading blanks, an optional sign, then decimal
// digits to the end, within the signed 32-bit range; 0 for anything else.
std::int32_t MetaTextToInteger(std::string_view text);

template <class T> T& TMetaDataList::AddReader(std::int32_t priority) {
    auto reader = std::make_unique<T>();
    T& added = *reader;
    reader->SetClassName(T::kClassName);
    reader->Priority = priority;
    reader->SetCategory(Category);
    reader->SetNeed(Need, Fields);
    AddReader(std::move(reader));
    return added;
}

template <class T> T* TMetaDataList::FindReader() const {
    return static_cast<T*>(FindExact(typeid(T)));
}

template <class T> T& TMetaDataList::GetOrAddReader(std::int32_t priority) {
    if (T* found = FindReader<T>()) return *found;
    return AddReader<T>(priority);
}

} // namespace qorv
