// FLAC files: the stream facts of the STREAMINFO block and the Vorbis comments.
#pragma once

#include "metadata/MetaData.h"

#include <string>
#include <string_view>

namespace qorv::audio {

class TFlacMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TFlacMeta";

    void LoadFromStream(TReaderStream& stream) override;

    // Reads one metadata block and moves past it; true while more blocks follow.
    bool ReadMetadataBlock(TReaderStream& stream);
    void ReadStreamInfo(TReaderStream& stream);
    // The comment block whose data ends at end (a position).
    void ReadVorbisComment(TReaderStream& stream, std::int64_t end);
};

// The stored name of a comment: lower case with the first character and each one after "_" in upper case, the
// "_" removed (ALBUM_ARTIST gives AlbumArtist).
std::string NormalizeVorbisKey(std::string_view name);

} // namespace qorv::audio
