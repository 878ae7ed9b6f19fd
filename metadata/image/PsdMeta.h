// The reader of layered image editor documents with the ".psd" extension: picture size and colour mode from the
// file header, and the IPTC, EXIF and XMP blocks among the image resources, handed to child readers.
#pragma once

#include "metadata/MetaData.h"

namespace qorv::image {

class TPsdMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TPsdMeta";

    void LoadFromStream(TReaderStream& stream) override;

private:
    // Stores the size and colour mode; false for anything but a version-1 document.
    bool ReadHeader(TReaderStream& stream);
    void ReadImageResources(TReaderStream& stream);
};

} // namespace qorv::image
