// The reader of MPEG-1 and MPEG-2 video elementary streams: picture size and frame rate from the sequence header
// at the start of the file.
#pragma once

#include "metadata/MetaData.h"

namespace qorv::video {

class TMpegMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TMpegMeta";

    void LoadFromStream(TReaderStream& stream) override;
};

} // namespace qorv::video
