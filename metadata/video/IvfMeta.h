// The reader of IVF files, the plain container of VP8, VP9 and AV1 frames: picture size and frame rate from the
// file header.
#pragma once

#include "metadata/MetaData.h"

namespace qorv::video {

class TIvfMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TIvfMeta";

    void LoadFromStream(TReaderStream& stream) override;
};

} // namespace qorv::video
