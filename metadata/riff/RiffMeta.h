// RIFF files: WAVE audio, AVI video and WebP images. One walk over the chunk tree stores the audio format, the
// stream and image facts and the INFO texts, and hands embedded XMP and EXIF blocks to child readers.
#pragma once

#include "metadata/MetaData.h"

#include <cstdint>
#include <string>

namespace qorv::riff {

class TRiffMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TRiffMeta";

    void LoadFromStream(TReaderStream& stream) override;

    // True for a RIFF file of form type AVI, WAVE or WEBP; the position is then at the first chunk.
    bool ReadHeader(TReaderStream& stream);
    // Reads one chunk at the position and moves past it and its pad byte. depth counts the lists around it.
    // False when the chunk cannot be one a writer made (a walk over filler), true otherwise.
    bool ReadChunk(TReaderStream& stream, int depth);
    // The data of a "LIST" chunk of size bytes, the position after its size field.
    void ReadList(TReaderStream& stream, std::uint32_t size, int depth);

    // The WAVE format tag of "fmt " or of an audio stream's "strf".
    std::uint16_t FormatTag = 0;
    // The type of the last AVI stream header ("vids", "auds" …), for the stream format chunk after it.
    std::string StreamType;
    std::uint16_t BlockAlign = 0;
    std::uint32_t SampleRate = 0;
    std::uint32_t FactSampleLength = 0;
    // A "fmt " chunk of at least 16 bytes was read.
    bool FormatSeen = false;

private:
    // The sub-chunks of a list from the position up to end.
    void ReadChunks(TReaderStream& stream, std::int64_t end, int depth);
    void ReadAviHeader(TReaderStream& stream, std::uint32_t size);
    void ReadStreamHeader(TReaderStream& stream, std::uint32_t size);
    void ReadStreamFormat(TReaderStream& stream, std::uint32_t size);
    void ReadWaveFormat(TReaderStream& stream, std::uint32_t size);
    void ReadWaveData(std::uint32_t size);
    void ReadVp8X(TReaderStream& stream, std::uint32_t size);
    void ReadVp8(TReaderStream& stream, std::uint32_t size);
    void ReadVp8L(TReaderStream& stream, std::uint32_t size);
    template <class TChild> void ReadBlock(TReaderStream& stream, std::uint32_t size, std::int32_t priority);
    void AddAudioFormat();
};

// The name stored as "AudioFormat" for a WAVE format tag; empty for tags without one.
std::string_view AudioFormatName(std::uint16_t formatTag);

} // namespace qorv::riff
