// Windows and OS/2 bitmaps: the image width and height from the bitmap header.
#pragma once

#include "metadata/MetaData.h"

namespace qorv::image {

class TBmpMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TBmpMeta";

    void LoadFromStream(TReaderStream& stream) override;
};

} // namespace qorv::image
