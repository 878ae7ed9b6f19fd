#include "metadata/blocks/Iptc.h"

#include "metadata/toolkit/StreamText.h"
#include "platform/Unicode.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Layout of an IPTC-IIM block, optionally after a 12-byte image-resource header ("8BIM", resource number, an
// empty padded name, 32-bit size) that is passed over unchecked:
//   dataset: 0x1C marker, record number (1 byte), dataset number (1 byte), data size (16-bit big-endian)
//            a size with its top bit set is extended: its low 15 bits count the bytes that follow and hold the
//            real size (big-endian)
//   data:    size bytes
// The datasets run to the end of the block; anything but a marker where a dataset starts ends them.

namespace qorv::blocks {

namespace {

constexpr std::uint8_t kDatasetMarker = 0x1C;
constexpr std::int64_t kResourceHeaderRest = 11;
constexpr std::int64_t kDatasetHeaderSize = 5;
constexpr std::uint16_t kExtendedSizeFlag = 0x8000;
// An extended size wider than 32 bits could not describe data in a block of a few megabytes at most.
constexpr std::uint16_t kMaxExtendedSizeBytes = 4;
// Longer texts are not names, captions or keywords anyone renames by; they are skipped.
constexpr std::int64_t kMaxTextSize = 256;

constexpr std::string_view kIptcJoinSeparator = ", ";

struct TDatasetName {
    std::uint8_t Record;
    std::uint8_t Dataset;
    std::string_view Name;
};

constexpr auto kDatasetNames = std::to_array<TDatasetName>({
    {1, 1, "Envelope"},
    {1, 2, "Application"},
    {1, 3, "NewsPhoto"},
    {1, 7, "PreObjectData"},
    {1, 8, "ObjectData"},
    {1, 9, "PostObjectData"},
    {1, 240, "FotoStation"},
    {2, 0, "ApplicationRecordVersion"},
    {2, 3, "ObjectTypeReference"},
    {2, 4, "ObjectAttributeReference"},
    {2, 5, "ObjectName"},
    {2, 7, "EditStatus"},
    {2, 8, "EditorialUpdate"},
    {2, 10, "Urgency"},
    {2, 12, "SubjectReference"},
    {2, 15, "Category"},
    {2, 20, "SupplementalCategories"},
    {2, 22, "FixtureIdentifier"},
    {2, 25, "Keywords"},
    {2, 26, "ContentLocationCode"},
    {2, 27, "ContentLocationName"},
    {2, 30, "ReleaseDate"},
    {2, 35, "ReleaseTime"},
    {2, 37, "ExpirationDate"},
    {2, 38, "ExpirationTime"},
    {2, 40, "SpecialInstructions"},
    {2, 42, "ActionAdvised"},
    {2, 45, "ReferenceService"},
    {2, 47, "ReferenceDate"},
    {2, 50, "ReferenceNumber"},
    {2, 55, "DateCreated"},
    {2, 60, "TimeCreated"},
    {2, 62, "DigitalCreationDate"},
    {2, 63, "DigitalCreationTime"},
    {2, 65, "OriginatingProgram"},
    {2, 70, "ProgramVersion"},
    {2, 75, "ObjectCycle"},
    {2, 80, "By-line"},
    {2, 85, "By-lineTitle"},
    {2, 90, "City"},
    {2, 92, "Sub-location"},
    {2, 95, "Province-State"},
    {2, 100, "Country-PrimaryLocationCode"},
    {2, 101, "Country-PrimaryLocationName"},
    {2, 103, "OriginalTransmissionReference"},
    {2, 105, "Headline"},
    {2, 110, "Credit"},
    {2, 115, "Source"},
    {2, 116, "CopyrightNotice"},
    {2, 118, "Contact"},
    {2, 120, "Caption-Abstract"},
    {2, 121, "LocalCaption"},
    {2, 122, "Writer-Editor"},
    {2, 130, "ImageType"},
    {2, 131, "ImageOrientation"},
    {2, 135, "LanguageIdentifier"},
    {2, 150, "AudioType"},
    {2, 151, "AudioSamplingRate"},
    {2, 152, "AudioSamplingResolution"},
    {2, 153, "AudioDuration"},
    {2, 154, "AudioOutcue"},
    {2, 184, "JobID"},
    {2, 185, "MasterDocumentID"},
    {2, 186, "ShortDocumentID"},
    {2, 187, "UniqueDocumentID"},
    {2, 188, "OwnerID"},
    {2, 221, "Prefs"},
    {2, 225, "ClassifyState"},
    {2, 228, "SimilarityIndex"},
    {2, 230, "DocumentNotes"},
    {2, 231, "DocumentHistory"},
    {2, 232, "ExifCameraInfo"},
    {3, 0, "NewsPhotoVersion"},
    {3, 10, "PictureNumber"},
    {3, 20, "ImageWidth"},
    {3, 30, "ImageHeight"},
    {3, 40, "PixelWidth"},
    {3, 50, "PixelHeight"},
    {3, 55, "SupplementalType"},
    {3, 60, "ColorRepresentation"},
    {3, 64, "InterchangeColorSpace"},
    {3, 65, "ColorSequence"},
    {3, 84, "NumIndexEntries"},
    {3, 86, "BitsPerSample"},
    {3, 90, "SampleStructure"},
    {3, 100, "ScanningDirection"},
    {3, 102, "ImageRotation"},
    {3, 120, "QuantizationMethod"},
    {3, 130, "ExcursionTolerance"},
    {3, 135, "BitsPerComponent"},
    {3, 140, "MaximumDensityRange"},
    {3, 145, "GammaCompensatedValue"},
});

template <std::size_t N> bool OneOf(std::uint8_t value, const std::array<std::uint8_t, N>& set) {
    for (const std::uint8_t member : set)
        if (member == value) return true;
    return false;
}

constexpr std::array<std::uint8_t, 9> kRecord3ShortNumbers = {20, 30, 40, 50, 60, 84, 86, 140, 145};
constexpr std::array<std::uint8_t, 9> kRecord3ByteNumbers = {55, 64, 65, 90, 100, 102, 120, 130, 135};
constexpr std::array<std::uint8_t, 4> kRecord2Dates = {30, 37, 55, 62};
constexpr std::array<std::uint8_t, 4> kRecord2Times = {35, 38, 60, 63};
constexpr std::uint8_t kObjectCycle = 75;
constexpr std::uint8_t kImageOrientation = 131;

struct TCodeText {
    std::string_view Code;
    std::string_view Text;
};
constexpr std::array<TCodeText, 3> kObjectCycles = {{{"a", "morning"}, {"p", "evening"}, {"b", "both"}}};
constexpr std::array<TCodeText, 3> kOrientations = {{{"P", "Portrait"}, {"L", "Landscape"}, {"S", "Square"}}};

std::string TextForCode(std::string text, const std::array<TCodeText, 3>& codes) {
    for (const TCodeText& code : codes)
        if (text == code.Code) return std::string(code.Text);
    return text;
}

// CCYYMMDD -> CCYY-MM-DD
std::string FormatDate(std::string text) {
    if (Utf8Length(text) != 8) return text;
    return Utf8Substr(text, 0, 4) + "-" + Utf8Substr(text, 4, 2) + "-" + Utf8Substr(text, 6, 2);
}

// HHMMSS±HHMM -> HH:MM:SS±HH:MM
std::string FormatTime(std::string text) {
    if (Utf8Length(text) != 11) return text;
    return Utf8Substr(text, 0, 2) + ":" + Utf8Substr(text, 2, 2) + ":" + Utf8Substr(text, 4, 2) +
           Utf8Substr(text, 6, 3) + ":" + Utf8Substr(text, 9, 2);
}

// The datasets are meant to be 7-bit text. Writers that put UTF-8 there are taken at their word; other 8-bit
// bytes have no known code set and become replacement characters.
std::string DecodeDatasetText(const std::string& bytes) {
    return IsValidUtf8(bytes) ? bytes : DecodeText(bytes, TTextEncoding::Ascii);
}

std::string_view DatasetName(std::uint8_t record, std::uint8_t dataset) {
    for (const TDatasetName& entry : kDatasetNames)
        if (entry.Record == record && entry.Dataset == dataset) return entry.Name;
    return {};
}

// The value of one dataset; consumes exactly size bytes (moving past the end of the stream when the dataset is
// cut short).
std::string ReadDatasetValue(std::uint8_t record, std::uint8_t dataset, std::int64_t size, TReaderStream& stream) {
    if (dataset == 0 || (record == 3 && OneOf(dataset, kRecord3ShortNumbers))) {
        const std::uint16_t number = stream.ReadU16BE();
        if (size > 2) SkipBytes(stream, size - 2);
        return std::to_string(number);
    }
    if (record == 3 && OneOf(dataset, kRecord3ByteNumbers)) {
        const std::uint8_t number = stream.ReadByte();
        SkipBytes(stream, size - 1);
        return std::to_string(number);
    }
    if (size >= kMaxTextSize) {
        SkipBytes(stream, size);
        return {};
    }
    const std::string bytes = stream.ReadAtMost(size);
    // A dataset cut short by the end of the block gives what is there; the position still moves by its size.
    SkipBytes(stream, size - static_cast<std::int64_t>(bytes.size()));
    std::string text = DecodeDatasetText(bytes);
    if (record != 2) return text;
    if (OneOf(dataset, kRecord2Dates)) return FormatDate(std::move(text));
    if (OneOf(dataset, kRecord2Times)) return FormatTime(std::move(text));
    if (dataset == kObjectCycle) return TextForCode(std::move(text), kObjectCycles);
    if (dataset == kImageOrientation) return TextForCode(std::move(text), kOrientations);
    return text;
}

// The real size of an extended dataset: the count of size bytes is checked against a cap and the size against
// the bytes left, so a damaged size can neither move the position backwards nor beyond the block.
std::int64_t ReadExtendedSize(std::uint16_t sizeField, TReaderStream& stream) {
    const std::uint16_t sizeBytes = sizeField & static_cast<std::uint16_t>(~kExtendedSizeFlag);
    if (sizeBytes == 0 || sizeBytes > kMaxExtendedSizeBytes) throw TMetaReadError("IPTC extended size is damaged");
    std::int64_t size = 0;
    for (std::uint16_t i = 0; i < sizeBytes; ++i)
        size = size << 8 | stream.ReadByte();
    if (size > stream.Remaining()) throw TMetaReadError("IPTC dataset exceeds its block");
    return size;
}

} // namespace

void TIptc::LoadFromStream(TReaderStream& stream) {
    if (stream.ReadByte() == kDatasetMarker)
        SkipBytes(stream, -1);
    else
        SkipBytes(stream, kResourceHeaderRest);

    while (stream.Position() + kDatasetHeaderSize < stream.Size()) {
        const std::uint8_t marker = stream.ReadByte();
        const std::uint8_t record = stream.ReadByte();
        const std::uint8_t dataset = stream.ReadByte();
        const std::uint16_t sizeField = stream.ReadU16BE();
        if (marker != kDatasetMarker) {
            stream.Seek(stream.Size());
            break;
        }
        const std::int64_t size =
            (sizeField & kExtendedSizeFlag) != 0 ? ReadExtendedSize(sizeField, stream) : sizeField;
        ReadDataset(size, record, dataset, stream);
    }
}

void TIptc::ReadDataset(std::int64_t size, std::uint8_t record, std::uint8_t dataset, TReaderStream& stream) {
    const std::string_view name = DatasetName(record, dataset);
    if (name.empty()) {
        SkipBytes(stream, size);
        return;
    }
    const std::string value = ReadDatasetValue(record, dataset, size, stream);
    if (value.empty()) return;
    if (const std::string* stored = Values.Find(name); stored && !stored->empty())
        Values.ReplaceValue(name, *stored + std::string(kIptcJoinSeparator) + value);
    else
        AddValue(name, value);
}

} // namespace qorv::blocks
