// The reader of JPEG files and their relatives (MPO, JPS): image size and coding from the first frame header, and
// the application blocks (EXIF, XMP, IPTC, JFIF, stereo descriptors) handed to child readers, with the location of
// the EXIF thumbnail in the file.
#pragma once

#include "metadata/MetaData.h"

#include <string>

namespace qorv::image {

enum class TJpegMarkerKind { FrameHeader, Tables, Application, End };

class TJpegMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TJpegMeta";

    void LoadFromStream(TReaderStream& stream) override;

    // Reads 2 bytes; true when they are the start-of-image marker.
    static bool IsJpeg(TReaderStream& stream);
    // How the walk treats a marker; TMetaReadError "Invalid marker" when its first byte is not 0xFF.
    static TJpegMarkerKind MarkerKind(const unsigned char (&marker)[2]);
    // The bytes of block up to its first zero byte, the position left after it; without a zero byte, all but the
    // last byte. An empty block raises TMetaReadError.
    static std::string ReadIdentifier(TReaderStream& block);

private:
    void WalkMarkers(TReaderStream& stream);
    void ReadApplicationBlock(TReaderStream& stream, std::int64_t length);
    void ReadExifBlock(TReaderStream& block, std::int64_t blockFilePosition);
    void ReadPhotoshopBlock(TReaderStream& block);
    void ReadFrameHeader(TReaderStream& stream, unsigned char code);
    void ReadTrailer(TReaderStream& stream);
};

} // namespace qorv::image
