// User data, item lists with their keys, XMP and Canon boxes of TQtffMeta.
//   "udta" children: size, type, then for text items a 16-bit length, a 16-bit language and Mac Roman text.
//   "meta": QuickTime meta boxes hold child boxes directly, ISO ones first a version-and-flags word.
//   "keys": version and flags, entry count, entries of size, namespace and key name.
//   "ilst": items named by a type or by a 1-based key index; each holds a "data" box: size, "data", type
//           indicator (1 UTF-8 text, 0 binary), locale, value.
//   Canon uuid box: child boxes CMT1 and CMT2 (TIFF blocks) and THMB (16-byte header, then a JPEG thumbnail).

#include "metadata/blocks/Exif.h"
#include "metadata/blocks/Xmp.h"
#include "metadata/isomedia/BoxShared.h"
#include "metadata/isomedia/IsoLocation.h"
#include "metadata/isomedia/QtffMeta.h"
#include "metadata/toolkit/StreamText.h"

#include <array>
#include <unordered_map>

namespace qorv::isomedia {

namespace {

constexpr std::size_t kMaxKeys = 65536;
constexpr std::size_t kMaxItemPairs = 65536;
constexpr std::int64_t kMaxKeyLength = 1024;
constexpr std::int64_t kUuidSize = 16;
constexpr std::int64_t kThumbnailHeader = 16;

constexpr std::array<unsigned char, 16> kCanonUuid = {0x85, 0xC0, 0xB6, 0x87, 0x82, 0x0F, 0x11, 0xE0,
                                                      0x81, 0x11, 0xF4, 0xCE, 0x46, 0x2B, 0x6A, 0x48};
constexpr std::array<unsigned char, 16> kXmpUuid = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8,
                                                    0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};

// Box type (raw bytes, "\xA9" standing for ©) -> field name, shared by user-data items and item-list entries.
const std::unordered_map<std::string, std::string_view>& BoxTypeFieldNames() {
    static const std::unordered_map<std::string, std::string_view> names = {
        {"\xA9inf", "Information"},
        {"\xA9"
         "cpy",
         "Copyright"},
        {"\xA9"
         "ART",
         "Artist"},
        {"\xA9"
         "fmt",
         "Format"},
        {"\xA9"
         "alb",
         "Album"},
        {"\xA9gen", "Genre"},
        {"\xA9mak", "Make"},
        {"\xA9mod", "Model"},
        {"\xA9too", "Encoder"},
        {"\xA9nam", "Title"},
        {"\xA9"
         "arg",
         "Arranger"},
        {"\xA9"
         "ark",
         "ArrangerKeywords"},
        {"\xA9"
         "cmt",
         "Comment"},
        {"\xA9swk", "SongWriterKeywords"},
        {"\xA9swr", "SoftwareVersion"},
        {"\xA9"
         "cok",
         "ComposerKeywords"},
        {"\xA9"
         "com",
         "Composer"},
        {"\xA9wrt", "Composer"},
        {"\xA9"
         "dir",
         "Director"},
        {"\xA9prf", "Performers"},
        {"\xA9prk", "PerformerKeywords"},
        {"\xA9snk", "SubtitleKeywords"},
        {"\xA9snm", "Subtitle"},
        {"\xA9src", "SourceCredits"},
        {"\xA9swf", "SongWriter"},
        {"\xA9trk", "Track"},
        {"\xA9xyz", "GPSCoordinates"},
        {"aART", "AlbumArtist"},
        {"trkn", "Track"},
        {"disk", "Disk"},
    };
    return names;
}

// "©day" holds the date of the recording or release ("2019", "2019-05-04T10:00:00Z"); the year is kept of it.
constexpr std::string_view kDayType = "\xA9"
                                      "day";

std::string_view FieldNameOf(const std::string& type) {
    const auto& names = BoxTypeFieldNames();
    const auto found = names.find(type);
    return found == names.end() ? std::string_view() : found->second;
}

// A user-data text item: length (16-bit), language code (16-bit), text. Codes below 0x400 are the old Macintosh
// language codes, whose texts are Mac Roman; from 0x400 on the code packs an ISO 639 language into three 5-bit
// letters, and the text is UTF-8 (what current cameras, phones and muxers write).
std::string ReadUserDataText(TReaderStream& stream, std::int64_t end) {
    constexpr std::uint16_t kFirstPackedLanguage = 0x400;
    const std::uint16_t length = stream.ReadU16BE();
    const std::uint16_t language = stream.ReadU16BE();
    const auto count = static_cast<std::uint32_t>(std::min<std::int64_t>(length, end - stream.Position()));
    if (language < kFirstPackedLanguage) return ReadMacRomanText(stream, count);
    return ReadRawText(stream, count);
}

bool SameUuid(const std::string& bytes, const std::array<unsigned char, 16>& uuid) {
    for (std::size_t i = 0; i < uuid.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) != uuid[i]) return false;
    return true;
}

std::string TrimText(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

std::string NormalizeQuickTimeKey(std::string key) {
    constexpr std::string_view kApplePrefix = "com.apple.quicktime.";
    if (key.starts_with(kApplePrefix)) key.erase(0, kApplePrefix.size());
    std::string result;
    bool upper = true;
    for (const char c : key) {
        if (c == '.') {
            upper = true;
            continue;
        }
        result += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return result;
}

void TQtffMeta::AddValue(std::string_view name, std::string_view value) {
    if (name != "LocationISO6709" && name != "GPSCoordinates") {
        TMetaData::AddValue(name, value);
        return;
    }
    TIsoLocation location;
    if (!ParseIso6709(value, location)) return;
    TMetaData::AddValue("GPSLatitude", location.Latitude);
    TMetaData::AddValue("GPSLongitude", location.Longitude);
    TMetaData::AddValue("GPSAltitude", location.Altitude);
}

void TQtffMeta::ReadUserData(TReaderStream& stream, const TBoxHeader& box) {
    TBoxHeader child;
    while (ReadBoxHeader(stream, box.End(), child)) {
        const std::string_view field = FieldNameOf(child.Type);
        const bool isDay = child.Type == kDayType;
        if (!field.empty() || isDay) {
            if (child.PayloadSize >= 4) {
                const std::string text = ReadUserDataText(stream, child.End());
                if (isDay)
                    AddValue("Year", MetaYearText(text));
                else
                    AddValue(field, text);
            }
        } else if (child.Type == "meta") {
            ReadMeta(stream, child);
        } else if (child.Type == "XMP_") {
            ReadXmpBlock(stream, child.PayloadSize);
        }
        stream.Seek(child.End());
    }
}

void TQtffMeta::ReadMeta(TReaderStream& stream, const TBoxHeader& box) {
    std::vector<std::string> keys;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<TItemInformation> infos;
    std::vector<TItemLocation> locations;
    // An ISO meta box starts with a version-and-flags word of zero, where a QuickTime one has its first child.
    if (box.PayloadSize >= 4 && stream.ReadU32BE() != 0) stream.SeekRelative(-4);
    TBoxHeader child;
    while (ReadBoxHeader(stream, box.End(), child)) {
        if (child.Type == "keys")
            ReadKeys(stream, child, keys);
        else if (child.Type == "ilst")
            ReadItemList(stream, child, pairs);
        else if (child.Type == "iinf")
            ReadItemInfo(stream, child, infos);
        else if (child.Type == "iloc")
            ReadItemLocations(stream, child, locations);
        else if (child.Type == "iprp")
            ReadItemProperties(stream, child);
        stream.Seek(child.End());
    }
    if (!pairs.empty()) AddItemListValues(keys, pairs);
    if (!infos.empty() && !locations.empty()) ReadItems(stream, infos, locations);
}

void TQtffMeta::ReadKeys(TReaderStream& stream, const TBoxHeader& box, std::vector<std::string>& keys) {
    if (box.PayloadSize < 8 || stream.ReadU32BE() != 0) return;
    SkipBytes(stream, 4);
    while (box.End() - stream.Position() >= 8 && keys.size() < kMaxKeys) {
        const std::uint32_t size = stream.ReadU32BE();
        if (size < 8 || size > box.End() - stream.Position() + 4) return;
        SkipBytes(stream, 4);
        keys.push_back(NormalizeQuickTimeKey(stream.ReadBytes(size - 8, kMaxKeyLength)));
    }
}

void TQtffMeta::ReadItemList(TReaderStream& stream, const TBoxHeader& box,
                             std::vector<std::pair<std::string, std::string>>& pairs) {
    TBoxHeader item;
    while (pairs.size() < kMaxItemPairs && ReadBoxHeader(stream, box.End(), item)) {
        std::string name = item.Type;
        if (name[0] == '\0') {
            std::uint32_t index = 0;
            for (const char c : name)
                index = (index << 8) | static_cast<unsigned char>(c);
            name = std::to_string(index);
        }
        std::string value;
        TBoxHeader data;
        if (ReadBoxHeader(stream, item.End(), data) && data.Type == "data" && data.PayloadSize >= 8) {
            const std::uint32_t indicator = stream.ReadU32BE();
            const std::uint32_t locale = stream.ReadU32BE();
            const std::int64_t dataBytes = data.PayloadSize - 8;
            if (locale == 0 && indicator == 1) {
                value = TrimText(stream.ReadBytes(dataBytes));
            } else if (locale == 0 && indicator == 0 && (name == "trkn" || name == "disk") && dataBytes >= 4) {
                SkipBytes(stream, 2);
                value = std::to_string(stream.ReadU16BE());
                if (dataBytes >= 6) value += " of " + std::to_string(stream.ReadU16BE());
            }
        }
        pairs.emplace_back(std::move(name), std::move(value));
        stream.Seek(item.End());
    }
}

void TQtffMeta::AddItemListValues(const std::vector<std::string>& keys,
                                  const std::vector<std::pair<std::string, std::string>>& pairs) {
    for (const auto& [name, value] : pairs) {
        if (name.size() == 4) {
            const std::string_view field = FieldNameOf(name);
            if (!field.empty()) AddValue(field, value);
            if (name == kDayType) AddValue("Year", MetaYearText(value));
            continue;
        }
        const std::int32_t index = MetaTextToInteger(name);
        if (index >= 1 && static_cast<std::size_t>(index) <= keys.size())
            AddValue(keys[static_cast<std::size_t>(index) - 1], value);
    }
}

void TQtffMeta::ReadXmpBlock(TReaderStream& stream, std::int64_t count) {
    const auto block = stream.CopyToMemory(count);
    Children.GetOrAddReader<blocks::TXmp>(kXmpReaderPriority).LoadFromStream(*block);
}

void TQtffMeta::ReadUuidBox(TReaderStream& stream, const TBoxHeader& box) {
    if (box.PayloadSize < kUuidSize) return;
    const std::string uuid = stream.ReadBytes(kUuidSize);
    if (SameUuid(uuid, kXmpUuid))
        ReadXmpBlock(stream, box.PayloadSize - kUuidSize);
    else if (SameUuid(uuid, kCanonUuid))
        ReadCanonBoxes(stream, box.End());
}

void TQtffMeta::ReadCanonBoxes(TReaderStream& stream, std::int64_t end) {
    TBoxHeader child;
    while (ReadBoxHeader(stream, end, child)) {
        if (child.Type == "CMT1" || child.Type == "CMT2") {
            const auto block = stream.CopyToMemory(child.PayloadSize);
            Children.GetOrAddReader<blocks::TExif>(kExifReaderPriority).LoadFromStream(*block);
        } else if (child.Type == "THMB" && child.PayloadSize > kThumbnailHeader) {
            ThumbnailOffset = stream.Position() + kThumbnailHeader;
            ThumbnailLength = child.PayloadSize - kThumbnailHeader;
        }
        stream.Seek(child.End());
    }
}

} // namespace qorv::isomedia
