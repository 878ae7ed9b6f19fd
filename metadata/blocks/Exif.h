// The EXIF and TIFF directory parser: turns a TIFF-structured block (an "Exif" APP1 segment, a whole TIFF or
// TIFF-based raw file, the EXIF block of a PNG, WebP, HEIF, PSD or XCF file) into named values, records where the
// embedded JPEG thumbnail lies, and hands embedded XMP, IPTC and Nikon maker-note data to child readers.
#pragma once

#include "metadata/MetaData.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace qorv::blocks {

class TExif : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TExif";

    // A second accepted TIFF magic number besides 42 (the raw readers set theirs); 0 for none.
    std::uint16_t TiffMagic = 0;
    // Which name table and rules apply: 0 image directories and the EXIF sub-directory, 1 GPS, 2 maker note.
    std::uint8_t DirectoryKind = 0;
    // Stream position of the byte-order mark; every offset of the block counts from it.
    std::int64_t BasePosition = 0;
    bool BigEndian = false;

    // Parses the block whose TIFF header starts at the stream's position. A header that does not match gives no
    // values and no error; damaged data raises TMetaReadError, keeping the values stored before.
    void LoadFromStream(TReaderStream& stream) override;

protected:
    // The byte-order mark (sets BigEndian), the magic and the first directory's offset at the stream's position;
    // false when they do not make a TIFF header this parser accepts.
    bool ReadTiffHeader(TReaderStream& stream, std::uint32_t& firstOffset);
    // The entries of the directory at the stream's position, named from the kind's table. False when its entry
    // count is refused (0 entries is a valid, empty directory); the stream then stays after the count.
    bool ReadDirectory(TReaderStream& stream, std::uint8_t kind);
    std::uint16_t ReadWord(TReaderStream& stream) const;
    std::uint32_t ReadLong(TReaderStream& stream) const;

private:
    struct TEntry;
    struct TEntryValue;

    void ReadEntry(TReaderStream& stream, std::uint8_t kind);
    // The tags the parser follows instead of storing them; false for every other tag.
    bool FollowPointer(TReaderStream& stream, const TEntry& entry);
    void VisitDirectory(TReaderStream& stream, std::int64_t position, std::uint8_t kind);
    void ReadMakerNote(TReaderStream& stream, const TEntry& entry);
    std::unique_ptr<TMemoryReaderStream> CopyEmbeddedBlock(TReaderStream& stream, const TEntry& entry);

    std::optional<TEntryValue> ReadValue(TReaderStream& stream, const TEntry& entry, std::uint8_t kind);
    std::optional<std::uint32_t> ReadNumber(TReaderStream& stream, const TEntry& entry);
    std::optional<TEntryValue> ReadRationals(TReaderStream& stream, const TEntry& entry, std::uint8_t kind);
    std::string ReadText(TReaderStream& stream, const TEntry& entry);
    // Where the entry's data lies: in its value field when it fits there, else at the offset the field holds;
    // none when that offset is not inside the stream.
    std::optional<std::int64_t> DataPosition(TReaderStream& stream, const TEntry& entry);
    bool OffsetInStream(const TReaderStream& stream, std::uint32_t offset) const;
    void JoinGpsReference(std::string_view key, std::string_view referenceKey);

    // Directories read in this load, so that pointers leading back end the walk.
    std::set<std::int64_t> visited_;
    int depth_ = 0;
};

} // namespace qorv::blocks
