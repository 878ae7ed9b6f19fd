// The reader of files in the ISO base media box format and its relatives: QuickTime movies, MPEG-4 video and
// audio, Canon CR3 raws and HEIF/AVIF still images. It walks the box tree, jumping over media data, and collects
// movie, track and sample facts, user-data and item-list texts, locations, image sizes and the embedded Exif and
// XMP blocks (handed to child readers).
#pragma once

#include "metadata/MetaData.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qorv::isomedia {

// One box header as read: the payload lies at [PayloadStart, PayloadStart + PayloadSize).
struct TBoxHeader {
    std::string Type; // the four raw bytes
    std::int64_t PayloadStart = 0;
    std::int64_t PayloadSize = 0;
    std::int64_t End() const { return PayloadStart + PayloadSize; }
};

// Reads the box header at the stream's position for a box that must end by parentEnd. A size of 0 means the box
// runs to parentEnd, 1 announces a 64-bit size. False (the position then at parentEnd) when fewer than 8 bytes
// are left before parentEnd, for sizes 2 to 7, a 64-bit size below 16, or a box that runs past parentEnd.
bool ReadBoxHeader(TReaderStream& stream, std::int64_t parentEnd, TBoxHeader& header);

// A "keys" box key as a field name: "com.apple.quicktime." dropped, the first letter and each one after a "."
// upper-cased, the points removed (com.apple.quicktime.location.ISO6709 -> LocationISO6709).
std::string NormalizeQuickTimeKey(std::string key);

// The records of the item boxes of a HEIF "meta" box: which items exist ("iinf") and where their bytes lie
// ("iloc"). They live while their "meta" box is read.
struct TItemInformation {
    std::uint8_t InfoVersion = 0;
    std::string ItemType; // "Exif", "mime", … trailing blanks cut; empty for versions 0 and 1
    std::string ItemName;
    std::string ContentType; // "application/rdf+xml" for an XMP packet
    std::string ContentEncoding;
    std::uint16_t ProtectionIndex = 0;
    std::uint32_t ItemID = 0;
};

struct TItemLocationExtent {
    std::uint64_t ExtentIndex = 0;
    std::uint64_t ExtentOffset = 0;
    std::uint64_t ExtentLength = 0;
};

struct TItemLocation {
    std::uint64_t BaseOffset = 0;
    std::uint8_t LocationVersion = 0;
    std::uint32_t ItemID = 0;
    std::uint16_t DataReferenceIndex = 0;
    std::uint8_t ConstructionMethod = 0;
    std::vector<TItemLocationExtent> Extents;
};

class TQtffMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TQtffMeta";

    void LoadFromStream(TReaderStream& stream) override;
    // Location texts ("LocationISO6709", "GPSCoordinates") become GPS keys; every other name is stored as usual.
    void AddValue(std::string_view name, std::string_view value) override;
    // Keeps the largest size: both values are replaced when either dimension is larger than the stored one.
    void SetImageSize(std::uint32_t width, std::uint32_t height);

private:
    bool ReadFileType(TReaderStream& stream);
    void ReadBox(TReaderStream& stream, std::int64_t parentEnd);
    void ReadContainer(TReaderStream& stream, std::int64_t end);

    // Movie and track facts.
    void ReadMovieHeader(TReaderStream& stream, const TBoxHeader& box);
    void ReadTrackHeader(TReaderStream& stream, const TBoxHeader& box);
    void ReadMedia(TReaderStream& stream, const TBoxHeader& box);
    void ReadMediaHeader(TReaderStream& stream);
    void ReadHandler(TReaderStream& stream, const TBoxHeader& box);
    void ReadSampleDescription(TReaderStream& stream, const TBoxHeader& box);
    void ReadAudioEntry(TReaderStream& stream, const std::string& format, std::int64_t end);
    void ReadVisualEntry(TReaderStream& stream, const std::string& format, std::int64_t end);
    void ReadDescriptor(TReaderStream& stream, const TBoxHeader& box);
    void ReadBitRate(TReaderStream& stream, const TBoxHeader& box);
    void ReadSampleSizes(TReaderStream& stream, const TBoxHeader& box);
    void ReadTimeToSample(TReaderStream& stream, const TBoxHeader& box);
    void AddBitRate(std::uint32_t maximum, std::uint32_t average);

    // User data, item lists, XMP and Canon boxes.
    void ReadUserData(TReaderStream& stream, const TBoxHeader& box);
    void ReadMeta(TReaderStream& stream, const TBoxHeader& box);
    void ReadKeys(TReaderStream& stream, const TBoxHeader& box, std::vector<std::string>& keys);
    void ReadItemList(TReaderStream& stream, const TBoxHeader& box,
                      std::vector<std::pair<std::string, std::string>>& pairs);
    void AddItemListValues(const std::vector<std::string>& keys,
                           const std::vector<std::pair<std::string, std::string>>& pairs);
    void ReadXmpBlock(TReaderStream& stream, std::int64_t count);
    void ReadUuidBox(TReaderStream& stream, const TBoxHeader& box);
    void ReadCanonBoxes(TReaderStream& stream, std::int64_t end);

    // HEIF items and image properties.
    void ReadItemInfo(TReaderStream& stream, const TBoxHeader& box, std::vector<TItemInformation>& infos);
    void ReadItemLocations(TReaderStream& stream, const TBoxHeader& box, std::vector<TItemLocation>& locations);
    void ReadItemProperties(TReaderStream& stream, const TBoxHeader& box);
    void ReadItems(TReaderStream& stream, const std::vector<TItemInformation>& infos,
                   const std::vector<TItemLocation>& locations);
    void ReadExifItem(TReaderStream& block);

    // The media box being read: its handler ("soun", "vide" or empty) and time scales.
    std::string HandlerType;
    std::uint32_t VideoTimeScale = 0;
    std::uint32_t MediaTimeScale = 0;
    int depth_ = 0;
};

} // namespace qorv::isomedia
