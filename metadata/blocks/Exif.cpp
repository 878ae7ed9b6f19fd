#include "metadata/blocks/Exif.h"

#include "base/ValueTexts.h"
#include "metadata/blocks/ExifNumberText.h"
#include "metadata/blocks/ExifTagNames.h"
#include "metadata/blocks/Iptc.h"
#include "metadata/blocks/MakerNote.h"
#include "metadata/blocks/Xmp.h"
#include "metadata/toolkit/StreamText.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <optional>
#include <vector>

// Layout of a TIFF block (every integer in the byte order of the mark, offsets from the mark's first byte):
//   header     "II" (little-endian) or "MM" (big-endian), magic u16 (42), offset of the first directory u32
//   directory  entry count u16, count × entry, offset of the next directory u32 (0: none)
//   entry      tag u16, type u16, count u32, value field (4 bytes): the value itself when it fits in four
//              bytes (left-aligned), else the offset of the value
//   rational   numerator u32, denominator u32 (signed for SRATIONAL)

namespace qorv::blocks {

namespace {

// Entry counts above this are taken for garbage rather than a directory.
constexpr std::uint16_t kMaxEntries = 254;
// Sub-directories nest one level in real files (IFD0 -> EXIF -> nothing); a deeper chain is damage.
constexpr int kMaxDirectoryDepth = 4;
// The most bytes of one text entry kept; longer texts are cut there.
constexpr std::int64_t kMaxTextBytes = 64 * 1024;
constexpr std::int64_t kValueFieldSize = 4;
constexpr std::int64_t kHeaderSize = 8;
constexpr std::uint16_t kTiffMagic = 42;
// The maker's prefix before a Nikon maker note's TIFF header: "Nikon", a zero byte and a version.
constexpr std::int64_t kNikonPrefixSize = 10;

constexpr std::int32_t kXmpPriority = 2;
constexpr std::int32_t kIptcPriority = 5;
constexpr std::int32_t kMakerNotePriority = 6;

constexpr std::uint8_t kKindMain = 0;
constexpr std::uint8_t kKindGps = 1;
constexpr std::uint8_t kExifKindMakerNote = 2;

enum TFieldType : std::uint16_t {
    kTypeByte = 1,
    kTypeAscii = 2,
    kTypeShort = 3,
    kTypeLong = 4,
    kTypeRational = 5,
    kTypeUndefined = 7,
    kTypeSLong = 9,
    kTypeSRational = 10,
    kTypeIfd = 13,
    kTypeUtf8 = 129,
};

constexpr std::uint16_t kTagThumbnailOffset = 513;
constexpr std::uint16_t kTagThumbnailLength = 514;
constexpr std::uint16_t kTagXmp = 700;
constexpr std::uint16_t kTagIptc = 33723;
constexpr std::uint16_t kTagExifPointer = 34665;
constexpr std::uint16_t kTagGpsPointer = 34853;
constexpr std::uint16_t kTagMakerNote = 37500;
constexpr std::uint16_t kTagUserComment = 37510;
constexpr std::uint16_t kGpsLatitude = 2;
constexpr std::uint16_t kGpsLongitude = 4;
constexpr std::uint16_t kGpsTimeStamp = 7;

// Bytes per value of a type; 0 for types whose values are never read.
std::uint64_t TypeSize(std::uint16_t type) {
    switch (type) {
    case kTypeByte:
    case kTypeAscii:
    case kTypeUndefined:
    case kTypeUtf8:
        return 1;
    case kTypeShort:
        return 2;
    case kTypeLong:
    case kTypeSLong:
    case kTypeIfd:
        return 4;
    case kTypeRational:
    case kTypeSRational:
        return 8;
    default:
        return 0;
    }
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [&](char a, char b) { return lower(a) == lower(b); });
}

// Bytes above 127 in an ASCII field are kept when they make valid UTF-8 (cameras write it); otherwise they are
// not text of any known encoding and become replacement characters.
std::string AsciiFieldText(std::string bytes) {
    if (IsValidUtf8(bytes)) return bytes;
    return DecodeText(bytes, TTextEncoding::Ascii);
}

// A user comment starts with an 8-byte character code: "ASCII", "UNICODE" (UTF-16 in the block's byte order),
// "JIS", or eight zero bytes for an undefined one. The code is never part of the text.
std::string UserCommentText(std::string_view bytes, bool bigEndian) {
    constexpr std::size_t kCodeSize = 8;
    if (bytes.size() < kCodeSize) return AsciiFieldText(std::string(bytes));
    const std::string_view code = bytes.substr(0, kCodeSize);
    const std::string_view text = bytes.substr(kCodeSize);
    if (code == std::string_view("UNICODE\0", kCodeSize)) {
        // A byte-order mark, where a writer put one, overrides the block's order.
        if (text.starts_with("\xFE\xFF")) return DecodeText(text.substr(2), TTextEncoding::Utf16BE);
        if (text.starts_with("\xFF\xFE")) return DecodeText(text.substr(2), TTextEncoding::Utf16LE);
        return DecodeText(text, bigEndian ? TTextEncoding::Utf16BE : TTextEncoding::Utf16LE);
    }
    const bool knownCode = code == std::string_view("ASCII\0\0\0", kCodeSize) ||
                           code == std::string_view("JIS\0\0\0\0\0", kCodeSize) ||
                           code == std::string_view("\0\0\0\0\0\0\0\0", kCodeSize);
    // A comment without any known code is taken whole: some writers leave the code out.
    return AsciiFieldText(std::string(knownCode ? text : bytes));
}

} // namespace

struct TExif::TEntry {
    std::uint16_t Tag = 0;
    std::uint16_t Type = 0;
    std::uint32_t Count = 0;
    std::int64_t FieldPosition = 0;
};

struct TExif::TEntryValue {
    std::string Text;
    // The number of a BYTE, SHORT or LONG entry (enumerations) and the quotient of a rational (APEX values).
    std::optional<std::uint32_t> Number;
    std::optional<double> Quotient;
};

void TExif::LoadFromStream(TReaderStream& stream) {
    visited_.clear();
    depth_ = 0;
    BasePosition = stream.Position();
    std::uint32_t firstOffset = 0;
    if (!ReadTiffHeader(stream, firstOffset)) return;
    visited_.insert(BasePosition + firstOffset);
    stream.Seek(BasePosition + firstOffset);
    if (!ReadDirectory(stream, DirectoryKind)) return;
    // Only the second directory of the chain is read: it describes the thumbnail; later ones are pages.
    const std::uint32_t nextOffset = ReadLong(stream);
    if (nextOffset != 0 && OffsetInStream(stream, nextOffset))
        VisitDirectory(stream, BasePosition + nextOffset, DirectoryKind);
}

bool TExif::ReadTiffHeader(TReaderStream& stream, std::uint32_t& firstOffset) {
    if (stream.Remaining() < kHeaderSize) return false;
    char mark[2];
    stream.ReadBuffer(mark, sizeof mark);
    if (mark[0] == 'I' && mark[1] == 'I')
        BigEndian = false;
    else if (mark[0] == 'M' && mark[1] == 'M')
        BigEndian = true;
    else
        return false;
    const std::uint16_t magic = ReadWord(stream);
    firstOffset = ReadLong(stream);
    const bool magicAccepted = magic == kTiffMagic || (TiffMagic != 0 && magic == TiffMagic);
    return magicAccepted && firstOffset >= kHeaderSize;
}

bool TExif::ReadDirectory(TReaderStream& stream, std::uint8_t kind) {
    const std::uint16_t count = ReadWord(stream);
    if (count > kMaxEntries) return false;
    for (std::uint16_t i = 0; i < count; ++i)
        ReadEntry(stream, kind);
    if (kind == kKindGps) {
        JoinGpsReference("gpslatitude", "gpslatituderef");
        JoinGpsReference("gpslongitude", "gpslongituderef");
    }
    return true;
}

std::uint16_t TExif::ReadWord(TReaderStream& stream) const {
    return BigEndian ? stream.ReadU16BE() : stream.ReadU16LE();
}

std::uint32_t TExif::ReadLong(TReaderStream& stream) const {
    return BigEndian ? stream.ReadU32BE() : stream.ReadU32LE();
}

void TExif::ReadEntry(TReaderStream& stream, std::uint8_t kind) {
    TEntry entry;
    entry.Tag = ReadWord(stream);
    entry.Type = ReadWord(stream);
    entry.Count = ReadLong(stream);
    entry.FieldPosition = stream.Position();
    if (kind != kKindMain || !FollowPointer(stream, entry)) {
        std::string_view name = ExifTagName(static_cast<TExifTable>(kind), entry.Tag);
        // Unnamed entries are never stored, so their data is not read either; nor are those the need leaves out.
        if (!name.empty() && !MetaNeedHoldsKey(Need, name)) name = {};
        if (!name.empty() && kind == kKindMain && entry.Tag == kTagUserComment && entry.Type == kTypeUndefined)
            AddValue(name, UserCommentText(ReadText(stream, entry), BigEndian));
        else if (!name.empty())
            if (std::optional<TEntryValue> value = ReadValue(stream, entry, kind)) {
                if (kind == kKindMain) {
                    if (IsEnumeratedExifTag(entry.Tag) && value->Number)
                        value->Text = ExifValueText(entry.Tag, *value->Number);
                    else if (value->Quotient)
                        value->Text = ExifRationalText(name, *value->Quotient);
                }
                AddValue(name, value->Text);
            }
    }
    // Whatever was read elsewhere, the next entry follows this one's value field.
    stream.Seek(entry.FieldPosition + kValueFieldSize);
}

bool TExif::FollowPointer(TReaderStream& stream, const TEntry& entry) {
    switch (entry.Tag) {
    case kTagThumbnailOffset:
        if (const auto offset = ReadNumber(stream, entry)) ThumbnailOffset = BasePosition + *offset;
        return true;
    case kTagThumbnailLength:
        if (const auto length = ReadNumber(stream, entry)) ThumbnailLength = *length;
        return true;
    case kTagExifPointer:
    case kTagGpsPointer:
        // The GPS directory names no date a partial read keeps (its date and time are two separate fields).
        if (entry.Tag == kTagGpsPointer && Need != TMetaNeed::Everything) return true;
        if (const auto offset = ReadNumber(stream, entry); offset && OffsetInStream(stream, *offset))
            VisitDirectory(stream, BasePosition + *offset, entry.Tag == kTagGpsPointer ? kKindGps : kKindMain);
        return true;
    case kTagXmp:
        if (const auto block = CopyEmbeddedBlock(stream, entry))
            Children.GetOrAddReader<TXmp>(kXmpPriority).LoadFromStream(*block);
        return true;
    case kTagIptc:
        if (const auto block = CopyEmbeddedBlock(stream, entry))
            Children.GetOrAddReader<TIptc>(kIptcPriority).LoadFromStream(*block);
        return true;
    case kTagMakerNote:
        // Nor does the maker note's table.
        if (Need == TMetaNeed::Everything) ReadMakerNote(stream, entry);
        return true;
    default:
        return false;
    }
}

void TExif::VisitDirectory(TReaderStream& stream, std::int64_t position, std::uint8_t kind) {
    // A pointer back to a directory already read (or a chain too deep to be real) would walk forever.
    if (depth_ >= kMaxDirectoryDepth || !visited_.insert(position).second) return;
    ++depth_;
    stream.Seek(position);
    ReadDirectory(stream, kind);
    --depth_;
}

void TExif::ReadMakerNote(TReaderStream& stream, const TEntry& entry) {
    // Only a maker note long enough to be stored at an offset can hold a header and a directory.
    constexpr std::uint32_t kMinMakerNoteCount = 5;
    if ((entry.Type != kTypeAscii && entry.Type != kTypeUndefined) || entry.Count < kMinMakerNoteCount) return;
    stream.Seek(entry.FieldPosition);
    const std::uint32_t offset = ReadLong(stream);
    if (!OffsetInStream(stream, offset) || !StartsWithNoCase(GetValue("make"), "nikon")) return;
    stream.Seek(BasePosition + offset + kNikonPrefixSize);
    TMakerNote& makerNote = Children.GetOrAddReader<TMakerNote>(kMakerNotePriority);
    makerNote.DirectoryKind = kExifKindMakerNote;
    makerNote.BasePosition = stream.Position();
    makerNote.LoadFromStream(stream);
}

std::unique_ptr<TMemoryReaderStream> TExif::CopyEmbeddedBlock(TReaderStream& stream, const TEntry& entry) {
    // The block's length is its count times the size of its type: an IPTC block may be stored as LONG values.
    const std::uint64_t length = entry.Count * TypeSize(entry.Type);
    if (length == 0) return nullptr;
    const std::optional<std::int64_t> position = DataPosition(stream, entry);
    if (!position) return nullptr;
    stream.Seek(*position);
    // A block cut short by the end of the stream is handed over as far as it goes.
    const std::int64_t available = std::min(static_cast<std::int64_t>(length), stream.Remaining());
    return stream.CopyToMemory(available);
}

std::optional<TExif::TEntryValue> TExif::ReadValue(TReaderStream& stream, const TEntry& entry, std::uint8_t kind) {
    switch (entry.Type) {
    case kTypeByte:
    case kTypeShort:
    case kTypeLong: {
        const std::optional<std::uint32_t> number = ReadNumber(stream, entry);
        if (!number) return std::nullopt;
        return TEntryValue{std::to_string(*number), number, std::nullopt};
    }
    case kTypeSLong: {
        const std::optional<std::uint32_t> number = ReadNumber(stream, entry);
        if (!number) return std::nullopt;
        return TEntryValue{std::to_string(static_cast<std::int32_t>(*number)), std::nullopt, std::nullopt};
    }
    case kTypeAscii:
    case kTypeUndefined:
        return TEntryValue{AsciiFieldText(ReadText(stream, entry)), std::nullopt, std::nullopt};
    case kTypeUtf8:
        return TEntryValue{ReadText(stream, entry), std::nullopt, std::nullopt};
    case kTypeRational:
    case kTypeSRational:
        return ReadRationals(stream, entry, kind);
    default:
        return std::nullopt;
    }
}

std::optional<std::uint32_t> TExif::ReadNumber(TReaderStream& stream, const TEntry& entry) {
    // Entries with several values keep only the first: the texts hold one number.
    const std::optional<std::int64_t> position = DataPosition(stream, entry);
    if (!position) return std::nullopt;
    stream.Seek(*position);
    switch (entry.Type) {
    case kTypeByte:
        return stream.ReadByte();
    case kTypeShort:
        return ReadWord(stream);
    case kTypeLong:
    case kTypeSLong:
    case kTypeIfd:
        return ReadLong(stream);
    default:
        return std::nullopt;
    }
}

std::optional<TExif::TEntryValue> TExif::ReadRationals(TReaderStream& stream, const TEntry& entry, std::uint8_t kind) {
    const std::optional<std::int64_t> position = DataPosition(stream, entry);
    if (!position) return std::nullopt;
    const bool gpsTriple = kind == kKindGps && entry.Count == 3 &&
                           (entry.Tag == kGpsLatitude || entry.Tag == kGpsLongitude || entry.Tag == kGpsTimeStamp);
    stream.Seek(*position);
    std::vector<double> quotients;
    for (std::uint32_t i = 0; i < (gpsTriple ? 3u : 1u); ++i) {
        const std::uint32_t numerator = ReadLong(stream);
        const std::uint32_t denominator = ReadLong(stream);
        // Cameras write 0/0 for values they do not know: that entry is left out, the rest of the block is read.
        if (denominator == 0) return std::nullopt;
        quotients.push_back(entry.Type == kTypeSRational
                                ? static_cast<double>(static_cast<std::int32_t>(numerator)) /
                                      static_cast<double>(static_cast<std::int32_t>(denominator))
                                : static_cast<double>(numerator) / denominator);
    }
    TEntryValue value;
    if (gpsTriple && entry.Tag == kGpsTimeStamp) {
        value.Text =
            FormatGeneral(quotients[0]) + ":" + FormatGeneral(quotients[1]) + ":" + FormatGeneral(quotients[2]);
    } else if (gpsTriple) {
        value.Text = FormatGeneral(quotients[0]) + " deg " + FormatGeneral(quotients[1]) + "' " +
                     FormatGeneral(quotients[2]) + "\"";
    } else {
        value.Text = FormatDecimals(quotients[0], 2);
        value.Quotient = quotients[0];
    }
    return value;
}

std::string TExif::ReadText(TReaderStream& stream, const TEntry& entry) {
    const std::optional<std::int64_t> position = DataPosition(stream, entry);
    if (!position) return {};
    stream.Seek(*position);
    // Text stored near the end of the stream gives the bytes that are there.
    return stream.ReadAtMost(std::min<std::int64_t>(entry.Count, kMaxTextBytes), kMaxTextBytes);
}

std::optional<std::int64_t> TExif::DataPosition(TReaderStream& stream, const TEntry& entry) {
    // A count of 0 still has a value field to read, as a count of 1.
    const std::uint64_t length = std::max<std::uint64_t>(entry.Count, 1) * TypeSize(entry.Type);
    if (length <= kValueFieldSize) return entry.FieldPosition;
    stream.Seek(entry.FieldPosition);
    const std::uint32_t offset = ReadLong(stream);
    if (!OffsetInStream(stream, offset)) return std::nullopt;
    return BasePosition + offset;
}

bool TExif::OffsetInStream(const TReaderStream& stream, std::uint32_t offset) const {
    return offset < stream.Size() - BasePosition;
}

void TExif::JoinGpsReference(std::string_view key, std::string_view referenceKey) {
    const std::string* position = Values.Find(key);
    const std::string* reference = Values.Find(referenceKey);
    if (position == nullptr || reference == nullptr) return;
    const std::string suffix = " " + *reference;
    // A second block with a GPS directory runs this again on the stored value, which already has the reference.
    if (position->ends_with(suffix)) return;
    Values.ReplaceValue(key, *position + suffix);
}

} // namespace qorv::blocks
