// The reader of the image editor files with the ".xcf" extension: canvas size, colour mode and compression from
// the header and the image properties, and the EXIF, XMP and tag-list parasites handed to child readers.
#pragma once

#include "metadata/MetaData.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qorv::image {

// A tag name of the image metadata list split into the key it is stored under and the group (the child reader)
// it belongs to.
struct TXcfTagName {
    std::string Key;
    std::string Group;
};

class TXcfMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TXcfMeta";

    // The header, then (when it is one this reader knows) the image property list. Layers are not read.
    void LoadFromStream(TReaderStream& stream) override;

    // "Exif.Image.Make" -> {"Make", "Exif"}: the key is the last dot-separated part with its first letter in upper
    // case (empty when it holds a "/"), the group the first part when it names one of the metadata blocks.
    static TXcfTagName SplitTagName(std::string_view name);

private:
    // Stores the version, the canvas size and the colour mode; false when the stream is not such a file.
    bool ReadHeader(TReaderStream& stream);
    void ReadProperties(TReaderStream& stream);
    void ReadCompression(TReaderStream& stream);
    // The parasites of one property payload of size bytes.
    void ReadParasites(TReaderStream& stream, std::uint32_t size);
    std::string ReadString(TReaderStream& stream);
    // Each parasite handler gets the parasite's data size; the caller moves past the data afterwards.
    void ReadExifParasite(TReaderStream& stream, std::uint32_t size);
    void ReadXmpParasite(TReaderStream& stream, std::uint32_t size);
    void ReadImageMetadata(TReaderStream& stream, std::uint32_t size);
    // Stores a tag of the image metadata list in the child reader of its group, or here when it has none.
    void StoreTag(std::string_view key, std::string_view value, std::string_view group);
};

} // namespace qorv::image
