// The reader of ASF files (Windows Media video and audio): duration and creation date, the name/value
// descriptors media players write (album, genre, year …), which media kinds the streams carry and the image size.
#pragma once

#include "metadata/MetaData.h"

namespace qorv::video {

class TAsfMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TAsfMeta";

    void LoadFromStream(TReaderStream& stream) override;

    // Reads 16 bytes and tells whether they are the header object's GUID.
    static bool IsAsfHeader(TReaderStream& stream);

private:
    // Each reads one header object's data from the copy of the header.
    void ReadFileProperties(TReaderStream& object);
    void ReadExtendedContent(TReaderStream& object);
    void ReadStreamProperties(TReaderStream& object);
};

} // namespace qorv::video
