// Panasonic raw files (RW2, RWL): TIFF files whose header carries the magic number 85.
#pragma once

#include "metadata/image/TiffMeta.h"

namespace qorv::image {

class TRW2Meta final : public TTiffMeta {
public:
    static constexpr std::string_view kClassName = "TRW2Meta";

    std::uint16_t GetTiffMagic() const override;
};

} // namespace qorv::image
