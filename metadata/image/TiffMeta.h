// TIFF files and the TIFF-based raw formats: the whole file is one TIFF structure, read by a TExif child that
// also locates the embedded JPEG thumbnail.
#pragma once

#include "metadata/MetaData.h"

#include <cstdint>

namespace qorv::image {

class TTiffMeta : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TTiffMeta";

    void LoadFromStream(TReaderStream& stream) override;
    // The magic number the TIFF header may carry besides 42; raw formats with a header of their own override it.
    virtual std::uint16_t GetTiffMagic() const;
};

} // namespace qorv::image
