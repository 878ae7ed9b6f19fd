// MP3 files: the ID3v2 tag at the start (through a TID3 child) and the sample rate and channel mode of the
// first MPEG audio frame.
#pragma once

#include "metadata/MetaData.h"

namespace qorv::audio {

class TMp3Meta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TMp3Meta";

    void LoadFromStream(TReaderStream& stream) override;
    // For Fields, the frame header is looked for only when its sample rate or channel mode is asked for.
    bool ReadsByField() const override { return true; }

    // Moves to the second byte of the first frame header (a 0xFF byte followed by one with its three top bits
    // set); false when the stream ends first.
    static bool FindFrameSync(TReaderStream& stream);
    // Reads the frame header from its second byte.
    void ReadFrameHeader(TReaderStream& stream);
};

} // namespace qorv::audio
