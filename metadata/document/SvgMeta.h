// SVG drawings: the size, title and description of the outermost svg element and the XMP of its metadata.
#pragma once

#include "metadata/MetaData.h"

#include <cstdint>
#include <string_view>

namespace pugi {
class xml_node;
}

namespace qorv::document {

class TSvgMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TSvgMeta";

    // Malformed XML raises TMetaReadError.
    void LoadFromStream(TReaderStream& stream) override;

    // "width" and "height" of the svg element as ImageWidth and ImageHeight.
    void ReadSize(const pugi::xml_node& svg);
    // Title, Desc and the metadata element among the svg element's children.
    void ReadChildren(const pugi::xml_node& svg);
    // Each RDF element in the metadata element feeds the XMP child.
    void ReadMetadata(const pugi::xml_node& metadata);
};

// A length in whole pixels: "800px" by its integer part only ("10.5px" gives 0), a bare number rounded half to
// even with "." as separator in any locale; 0 for anything else (units, percentages).
std::int32_t ParseSvgLength(std::string_view text);

} // namespace qorv::document
