/*
 * Default file decoding: reads the whole file, at most kMaxEncodedPictureBytes, raises
 * EImageDecodeError naming the path when ReadWholeFile gives nothing, and decodes the bytes.
 */
#include "platform/ImageDecoder.h"

#include "platform/FileReads.h"

#include <optional>

namespace qorv {

TBitmap TImageDecoder::DecodeFile(const std::string& path, int boxWidth, int boxHeight) const {
    const std::optional<std::string> bytes = ReadWholeFile(path, kMaxEncodedPictureBytes);
    if (!bytes) throw EImageDecodeError("Cannot read picture: " + path);
    return Decode(*bytes, boxWidth, boxHeight);
}

} // namespace qorv
