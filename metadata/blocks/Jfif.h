// The JFIF APP0 descriptor of JPEG files: version, density and thumbnail size.
#pragma once

#include "metadata/MetaData.h"

namespace qorv::blocks {

inline constexpr std::string_view kJfifIdentifier = "JFIF";

class TJFIF final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TJFIF";

    // Reads the descriptor that follows the identifier and its zero byte.
    void LoadFromStream(TReaderStream& stream) override;
};

} // namespace qorv::blocks
