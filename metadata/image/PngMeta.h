// The reader of PNG and animated PNG files: the image header, XMP and EXIF blocks handed to child readers, and
// for animations the frame count, plays and total duration. Image data is not read.
#pragma once

#include "metadata/MetaData.h"

#include <cstdint>

namespace qorv {
class TChunkWalk;
}

namespace qorv::image {

class TPngMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TPngMeta";

    // The sum of the frame delays of the last load, in milliseconds.
    std::uint32_t DurationMs = 0;

    void LoadFromStream(TReaderStream& stream) override;

    // False for a stream shorter than the signature; otherwise reads 8 bytes and compares the first four.
    static bool IsPng(TReaderStream& stream);

private:
    // Reads one chunk and tells the walk whether it could be a real one; true while the walk should go on.
    bool ReadChunk(TReaderStream& stream, TChunkWalk& walk);
    void ReadHeader(TReaderStream& stream);
    void ReadTextChunk(TReaderStream& stream, std::uint32_t length);
    void ReadAnimationControl(TReaderStream& stream);
    void ReadFrameControl(TReaderStream& stream);
};

} // namespace qorv::image
