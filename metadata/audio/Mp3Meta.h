// MP3 files: the ID3v2 tag at the start (through a TID3 child) and the sample rate and channel mode of the
// first MPEG audio frame.
#pragma once

#include "metadata/MetaData.h"

#include <cstdint>

namespace qorv::audio {

class TMp3Meta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TMp3Meta";

    void LoadFromStream(TReaderStream& stream) override;
    // For Fields, the frame header is looked for only when its sample rate or channel mode is asked for.
    bool ReadsByField() const override { return true; }

    // Moves to the second byte of the first frame header: a header whose frame is followed by the header of the
    // next frame (or by the end of the file), found within the first MiB after any further ID3v2 tags. false when
    // there is none; the position is then unspecified.
    static bool FindFrameSync(TReaderStream& stream);
    // Reads the frame header from its second byte.
    void ReadFrameHeader(TReaderStream& stream);
};

} // namespace qorv::audio
