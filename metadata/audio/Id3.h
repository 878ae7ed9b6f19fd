// The ID3v2 tag (versions 2.2 to 2.4) that MP3 files carry at their start and AIFF files in a chunk: the text of
// the frames it knows, stored under descriptive field names (metadata/audio/Id3FrameNames.h). A child reader:
// its parent hands it the stream positioned at the tag.
#pragma once

#include "metadata/MetaData.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qorv::audio {

class TID3 final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TID3";

    std::uint8_t MajorVersion = 0; // 1 to 4, from the tag header
    std::uint8_t Revision = 0;

    // Reads the tag at the stream's position and leaves the stream right after it; a stream that holds no tag
    // there is left where the header test stopped and gives no values.
    void LoadFromStream(TReaderStream& stream) override;
    // For Fields, only the frames whose field names are asked for are decoded (and the recording time for a year).
    bool ReadsByField() const override { return true; }

private:
    // One frame of the tag's copy; false at the padding or a frame too small for its own prefix bytes.
    bool ReadFrame(TReaderStream& frames);

    // Version 4 with the header's unsynchronisation flag: every frame is stored unsynchronised.
    bool everyFrameUnsynchronised_ = false;
};

} // namespace qorv::audio
