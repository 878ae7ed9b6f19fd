// Fujifilm raw files (RAF): the full-size JPEG preview the file carries becomes the item's thumbnail, and its EXIF
// block gives the camera's values.
#pragma once

#include "metadata/MetaData.h"

namespace qorv::image {

class TRafMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TRafMeta";

    void LoadFromStream(TReaderStream& stream) override;
};

} // namespace qorv::image
