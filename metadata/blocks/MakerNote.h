// The Nikon maker note: a TIFF header and one directory of the camera's private settings inside the EXIF
// MakerNote tag, read with the maker-note name table.
#pragma once

#include "metadata/blocks/Exif.h"

namespace qorv::blocks {

class TMakerNote final : public TExif {
public:
    static constexpr std::string_view kClassName = "TMakerNote";

    // Reads from the maker note's TIFF header; BasePosition is set by the creator and kept.
    void LoadFromStream(TReaderStream& stream) override;
};

} // namespace qorv::blocks
