// Olympus raw files (ORF): TIFF files with the byte-order mark "II" and the magic number 0x4F52 ("RO").
#pragma once

#include "metadata/image/TiffMeta.h"

namespace qorv::image {

class TOrfMeta final : public TTiffMeta {
public:
    static constexpr std::string_view kClassName = "TOrfMeta";

    std::uint16_t GetTiffMagic() const override;
};

} // namespace qorv::image
