#include "metadata/MetaData.h"

#include "base/DateTexts.h"
#include "metadata/MetaKeyRegistry.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>

namespace qorv {

namespace {

bool TryTextToInt32(std::string_view text, std::int32_t& value) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    if (pos == text.size()) return false;
    std::int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<std::int32_t>::max()) return false;
    value = static_cast<std::int32_t>(signedValue);
    return true;
}

bool IsPlainText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 32 && byte < 0x80;
    });
}

constexpr char32_t kReplacementCharacter = 0xFFFD;
// Utf8Next hands back a byte that starts no valid sequence as this base plus the byte.
constexpr char32_t kInvalidByteBase = 0xDC00;

// C0 and C1 control characters: never part of a name, each becomes a blank.
bool IsControlCharacter(char32_t cp) {
    return cp < 32 || (cp >= 0x80 && cp <= 0x9F);
}

// Direction marks, embeddings, overrides and isolates: invisible, yet they reorder what a name shows, so a value
// could make "photo" + U+202E + "gpj.exe" look like a picture. They are dropped.
bool IsDirectionControl(char32_t cp) {
    return cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// Keys are lowered before every lookup. A reader's values are looked up by the dozen for each file (every name a
// tag may ask for, at every level of the reader's children), and a fresh lowered copy each time was the largest
// single cost of reading a photo's metadata: a key is lowered only when it holds a capital, on the stack when it
// is short.
constexpr std::size_t kShortKey = 64;

template <typename Use> decltype(auto) WithLowerKey(std::string_view name, Use&& use) {
    const auto isCapital = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto lower = [&](char c) { return isCapital(c) ? static_cast<char>(c + ('a' - 'A')) : c; };
    if (std::none_of(name.begin(), name.end(), isCapital)) return use(name);
    if (name.size() <= kShortKey) {
        std::array<char, kShortKey> lowered;
        std::transform(name.begin(), name.end(), lowered.begin(), lower);
        return use(std::string_view(lowered.data(), name.size()));
    }
    std::string lowered(name.size(), '\0');
    std::transform(name.begin(), name.end(), lowered.begin(), lower);
    return use(std::string_view(lowered));
}

// The name as CleanMetaText would store it, without a copy when cleaning leaves it as it is (nearly every field
// name is printable ASCII).
template <typename Use> decltype(auto) WithCleanName(std::string_view name, Use&& use) {
    if (IsPlainText(name)) return use(name);
    const std::string clean = CleanMetaText(name);
    return use(std::string_view(clean));
}

// Buckets a dictionary takes with its first value. A reader stores about ten values, and a bucket array grown from
// one bucket is allocated and rehashed afresh several times on the way there.
constexpr std::size_t kFirstBuckets = 16;

// The bit of a lowered, non-empty key in a dictionary's key bits.
std::uint64_t KeyBit(std::string_view key) {
    const auto first = static_cast<unsigned char>(key.front());
    const auto last = static_cast<unsigned char>(key.back());
    return std::uint64_t{1} << ((key.size() * 5 + first + last * 3) & 63);
}

} // namespace

std::string CleanMetaText(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    if (IsPlainText(text)) return std::string(text);
    std::string clean;
    clean.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t cp = Utf8Next(text, pos);
        if (IsControlCharacter(cp))
            clean += ' ';
        else if (IsDirectionControl(cp))
            continue;
        else if (cp >= kInvalidByteBase + 0x80 && cp <= kInvalidByteBase + 0xFF)
            Utf8Append(clean, kReplacementCharacter);
        else
            Utf8Append(clean, cp);
    }
    return clean;
}

std::string MetaYearText(std::string_view dateText) {
    constexpr std::size_t kYearDigits = 4;
    const std::size_t start = dateText.find_first_not_of(' ');
    if (start == std::string_view::npos || dateText.size() - start < kYearDigits) return {};
    const std::string_view year = dateText.substr(start, kYearDigits);
    if (!std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; })) return {};
    // A fifth digit means a number, not a year at the start of a date.
    if (dateText.size() - start > kYearDigits && dateText[start + kYearDigits] >= '0' &&
        dateText[start + kYearDigits] <= '9')
        return {};
    return std::string(year);
}

TMetaFieldSet::TMetaFieldSet(std::vector<std::string> names) : names_(std::move(names)) {
    for (std::string& name : names_)
        name = AsciiLowerCase(name);
    std::sort(names_.begin(), names_.end());
    names_.erase(std::unique(names_.begin(), names_.end()), names_.end());
}

bool TMetaFieldSet::Has(std::string_view name) const {
    return WithLowerKey(name, [this](std::string_view key) {
        return std::binary_search(names_.begin(), names_.end(), key, std::less<>());
    });
}

TMetaNeed WiderMetaNeed(TMetaNeed a, TMetaNeed b) {
    if (a == TMetaNeed::Nothing) return b;
    if (b == TMetaNeed::Nothing || a == b) return a;
    return TMetaNeed::Everything;
}

TMetaRequest WiderMetaRequest(TMetaRequest a, const TMetaRequest& b) {
    a.Need = WiderMetaNeed(a.Need, b.Need);
    if (a.Need == TMetaNeed::Fields)
        a.Fields.insert(a.Fields.end(), b.Fields.begin(), b.Fields.end());
    else
        a.Fields.clear();
    return a;
}

bool MetaNeedHoldsKey(TMetaNeed need, std::string_view key, const TMetaFieldSet* fields) {
    // Every name the image and video dates and their sub-second texts are read from (whichever
    // "image.datefield" chooses), and the names the item stores them back under.
    static constexpr std::string_view kMediaDateKeys[] = {
        "createdate",
        "datetimeoriginal",
        "datecreated",
        "creationdate",
        "datetime",
        "subseccreatedate",
        "subsectimeoriginal",
        "timedigitized",
        "gpsdatetime",
        "modifydate",
        "subsectimedigitized",
        "datetaken",
        "datetakensubsecond",
        "mediacreatedate",
        "creationtime",
        "modifytime",
        "dateutc",
    };
    switch (need) {
    case TMetaNeed::Everything:
        return true;
    case TMetaNeed::Nothing:
        return false;
    case TMetaNeed::Fields:
        return fields != nullptr && fields->Has(key);
    case TMetaNeed::MediaDate:
        // Asked once for each EXIF entry of each photo: compared in place rather than lowered into a copy.
        return std::any_of(std::begin(kMediaDateKeys), std::end(kMediaDateKeys), [key](std::string_view wanted) {
            return std::equal(key.begin(), key.end(), wanted.begin(), wanted.end(), [](char a, char b) {
                return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + ('a' - 'A')) : a) == b;
            });
        });
    }
    return false;
}

std::int32_t MetaTextToInteger(std::string_view text) {
    std::int32_t value = 0;
    return TryTextToInt32(text, value) ? value : 0;
}

// ---- TMetaDataDictionary

void TMetaDataDictionary::AddValue(std::string_view name, std::string_view value) {
    AddCleanValue(name, CleanMetaText(value));
}

void TMetaDataDictionary::AddCleanValue(std::string_view name, std::string cleanValue) {
    WithCleanName(name, [&](std::string_view cleanName) {
        WithLowerKey(cleanName, [&](std::string_view key) {
            if (values_.empty()) values_.reserve(kFirstBuckets);
            // Nearly every key is new to its dictionary: one hash of it, not a lookup and then an insertion.
            const auto [entry, added] = values_.try_emplace(std::string(key));
            if (!added) return;
            if (!key.empty()) keyBits_ |= KeyBit(key);
            entry->second = std::move(cleanValue);
            RegisterKey(entry->first, cleanName);
        });
    });
}

void TMetaDataDictionary::ReplaceValue(std::string_view name, std::string_view value) {
    WithLowerKey(CleanMetaText(name), [&](std::string_view key) {
        const auto found = values_.find(key);
        if (found != values_.end()) found->second = CleanMetaText(value);
    });
}

const std::string* TMetaDataDictionary::Find(std::string_view name) const {
    // Most children of a reader hold nothing: no key to lower or hash for them.
    if (values_.empty()) return nullptr;
    return WithLowerKey(name, [this](std::string_view key) -> const std::string* {
        if (!key.empty() && (keyBits_ & KeyBit(key)) == 0) return nullptr;
        const auto found = values_.find(key);
        return found == values_.end() ? nullptr : &found->second;
    });
}

std::string TMetaDataDictionary::GetValue(std::string_view name) const {
    const std::string* value = Find(name);
    return value ? *value : std::string();
}

void TMetaDataDictionary::RegisterKey(std::string_view key, std::string_view name) const {
    RegisterMetaKey(key, name, Category);
}

std::vector<std::string> TMetaDataDictionary::GetDisplayList() const {
    std::vector<std::string> lines;
    lines.reserve(values_.size());
    for (const auto& [key, value] : values_) {
        const std::optional<TMetaKey> entry = FindMetaKey(key);
        lines.push_back((entry ? entry->DisplayName : key) + "=" + value);
    }
    std::sort(lines.begin(), lines.end(),
              [](const std::string& a, const std::string& b) { return CompareTextAscii(a, b) < 0; });
    return lines;
}

std::vector<std::string> TMetaDataDictionary::GetKeyNames() {
    return MetaKeyNames([](std::uint8_t categories, int) { return categories != kCategoryExifTool; }, 0);
}

std::vector<std::string> TMetaDataDictionary::GetCategoryKeyNames(int bit) {
    if (bit < 0 || bit > 7) return {};
    return MetaKeyNames([](std::uint8_t categories, int b) { return (categories >> b & 1) != 0; }, bit);
}

// ---- TMetaDataList

TMetaData* TMetaDataList::FindExact(const std::type_info& type) const {
    for (const auto& reader : readers_)
        if (typeid(*reader) == type) return reader.get();
    return nullptr;
}

void TMetaDataList::AddReader(std::unique_ptr<TMetaData> reader) {
    const std::int32_t priority = reader->Priority;
    const auto place = std::upper_bound(readers_.begin(), readers_.end(), priority,
                                        [](std::int32_t p, const auto& child) { return p < child->Priority; });
    readers_.insert(place, std::move(reader));
}

std::unique_ptr<TMetaData> TMetaDataList::TakeReader(const TMetaData& reader) {
    const auto found =
        std::find_if(readers_.begin(), readers_.end(), [&](const auto& child) { return child.get() == &reader; });
    if (found == readers_.end()) return nullptr;
    std::unique_ptr<TMetaData> taken = std::move(*found);
    readers_.erase(found);
    return taken;
}

// ---- TMetaData

TMetaData::TMetaData() = default;
TMetaData::~TMetaData() = default;

void TMetaData::SetCategory(std::uint8_t value) {
    Category = value;
    Values.Category = value;
    Children.Category = value;
}

void TMetaData::SetNeed(TMetaNeed value, TMetaFields fields) {
    if (value == TMetaNeed::Fields && (!fields || !ReadsByField())) value = TMetaNeed::Everything;
    if (value != TMetaNeed::Fields) fields = nullptr;
    Need = value;
    Children.Need = value;
    Children.Fields = fields;
    Fields = std::move(fields);
}

bool TMetaData::WantsField(std::string_view name) const {
    return Need != TMetaNeed::Fields || Fields->Has(name);
}

std::string TMetaData::NormalizeKey(std::string_view name) const {
    if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
    if (name == "#comment") return {};
    std::string key;
    key.reserve(name.size());
    bool upper = true;
    for (const char c : name) {
        if (c == '-' || c == '_') {
            upper = true;
            continue;
        }
        key += upper ? AsciiUpper(c) : c;
        upper = false;
    }
    return key;
}

void TMetaData::AddValue(std::string_view name, std::string_view value) {
    std::string clean = CleanMetaText(value);
    while (!clean.empty() && static_cast<unsigned char>(clean.back()) < 33)
        clean.pop_back();
    if (name.empty() || clean.empty()) return;
    Values.AddCleanValue(name, std::move(clean));
}

void TMetaData::AddInteger(std::string_view name, std::int32_t value) {
    if (name.empty() || value == 0) return;
    Values.AddCleanValue(name, std::to_string(value));
}

void TMetaData::LoadFromStream(TReaderStream& /*stream*/) {}

void TMetaData::LoadFromFile(const std::string& fileName) {
    TFileReaderStream stream(fileName);
    LoadFromStream(stream);
}

std::string TMetaData::GetValue(std::string_view name) const {
    // Lowered once here: the children then find the key lowered already.
    return WithLowerKey(name, [this](std::string_view key) -> std::string {
        if (const std::string* own = Values.Find(key)) return *own;
        for (const auto& child : Children) {
            std::string value = child->GetValue(key);
            if (!value.empty()) return value;
        }
        return {};
    });
}

std::int32_t TMetaData::GetInteger(std::string_view name) const {
    const std::string value = GetValue(name);
    return MetaTextToInteger(std::string_view(value).substr(0, value.find('.')));
}

namespace {

// The first value under the lowered key, in GetValue's order, that reads as a date: an XMP date no form reads
// gives way to the EXIF one of the same name, as an absent one does.
const std::string* FindMetaDateText(const TMetaData& reader, std::string_view key) {
    if (const std::string* own = reader.Values.Find(key); own && TMetaData::ParseDateText(*own) > 0) return own;
    for (const auto& child : reader.Children)
        if (const std::string* found = FindMetaDateText(*child, key)) return found;
    return nullptr;
}

} // namespace

TDateTime TMetaData::GetDateTime(std::string_view name) const {
    return WithLowerKey(name, [this](std::string_view key) -> TDateTime {
        const std::string* text = FindMetaDateText(*this, key);
        return text ? ParseDateText(*text) : 0;
    });
}

std::string TMetaData::GetFirstDateValue(std::initializer_list<std::string_view> names) const {
    for (std::string_view name : names) {
        const std::string* text =
            WithLowerKey(name, [this](std::string_view key) { return FindMetaDateText(*this, key); });
        if (text) return *text;
    }
    return GetFirstValue(names);
}

std::string TMetaData::GetFirstValue(std::initializer_list<std::string_view> names) const {
    for (std::string_view name : names) {
        std::string value = GetValue(name);
        if (!value.empty()) return value;
    }
    return {};
}

std::int32_t TMetaData::GetFirstInteger(std::initializer_list<std::string_view> names) const {
    return MetaTextToInteger(GetFirstValue(names));
}

std::unique_ptr<TMemoryReaderStream> TMetaData::ReadThumbnail(const std::string& fileName) const {
    if (!HasThumbnail() || ThumbnailOffset < 0 || ThumbnailLength < 0) return nullptr;
    TFileReaderStream file(fileName);
    if (ThumbnailOffset > file.Size() || ThumbnailLength > file.Size() - ThumbnailOffset) return nullptr;
    if (ThumbnailLength > kMaxStreamCopy) return nullptr;
    file.Seek(ThumbnailOffset);
    return file.CopyToMemory(ThumbnailLength);
}

TDateTime TMetaData::ParseDateText(std::string_view text) {
    if (text.size() != 10) return ParseMetaDateTime(text);
    std::int32_t year = 0, month = 0, day = 0;
    if (!TryTextToInt32(text.substr(0, 4), year) || !TryTextToInt32(text.substr(5, 2), month) ||
        !TryTextToInt32(text.substr(8, 2), day) || !IsValidDate(year, month, day))
        return 0;
    return EncodeDate(year, month, day);
}

} // namespace qorv
