// The records of the item boxes of a HEIF "meta" box: which items exist ("iinf") and where their bytes lie
// ("iloc"). They live while their "meta" box is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qorv::isomedia {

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

} // namespace qorv::isomedia
