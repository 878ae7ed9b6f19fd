// The EXIF and TIFF directory parser: turns a TIFF-structured block (an "Exif" APP1 segment, a whole TIFF or
// TIFF-based raw file, the EXIF block of a PNG, WebP, HEIF, PSD or XCF file) into named values, records where the
// embedded JPEG thumbnail lies, and hands embedded XMP, IPTC and Nikon maker-note data to child readers.
#pragma once

#include "metadata/MetaData.h"

#include <cstdint>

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
};

} // namespace qorv::blocks
