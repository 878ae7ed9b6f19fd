// Ogg files: the header packets of Vorbis, Opus and Theora streams (channels, sample rate, picture size, frame
// rate) and their comment packets.
#pragma once

#include "metadata/MetaData.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qorv::audio {

// One page as read: its header-type flags and its data.
struct TOggPage {
    static constexpr std::uint8_t kContinued = 1;
    static constexpr std::uint8_t kFirst = 2;
    static constexpr std::uint8_t kLast = 4;

    std::uint8_t Flags = 0;
    std::string Data;
};

class TOggMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TOggMeta";

    // Joins the pages of the whole stream into packets, in file order, and reads the header packets. The walk
    // ends 1 MiB into a region without pages.
    void LoadFromStream(TReaderStream& stream) override;

    // The page at the stream's position; a page without flags or data where there is no page.
    static TOggPage ReadPage(TReaderStream& stream);
    // Reads a packet when it is a header packet this reader knows; others are ignored.
    void ReadPacket(std::string_view packet);

private:
    void ReadVorbisHeader(TReaderStream& packet);
    void ReadTheoraHeader(TReaderStream& packet);
    void ReadOpusHeader(TReaderStream& packet);
    void ReadComments(TReaderStream& packet);
};

// The stored name of a comment: the first character in upper case; each blank, ":" or "_" (but a last one)
// dropped with the character after it in upper case; the rest in lower case ("album artist" gives AlbumArtist).
std::string FormatOggFieldName(std::string_view name);

} // namespace qorv::audio
