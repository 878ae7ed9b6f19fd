// AIFF and AIFF-C files: the stream facts of the COMM chunk, the name, author and copyright chunks and an
// embedded ID3 tag (through a TID3 child).
#pragma once

#include "metadata/MetaData.h"

namespace qorv::audio {

class TAiffMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TAiffMeta";

    void LoadFromStream(TReaderStream& stream) override;

    // Reads one form and its chunks; false when it is not an AIFF or AIFF-C form.
    bool ReadForm(TReaderStream& stream);
    // Reads one chunk and moves past it (and its pad byte).
    void ReadChunk(TReaderStream& stream);
    void ReadCommon(TReaderStream& stream);
};

// An 80-bit IEEE extended float (big-endian); 0 when fewer than 10 bytes are left.
double ReadExtendedFloat(TReaderStream& stream);

} // namespace qorv::audio
