// The stereo descriptor of JPS images (APP3 "_JPSJPS_"): layout, type and comment.
#pragma once

#include "metadata/MetaData.h"

namespace qorv::blocks {

inline constexpr std::string_view kJpsIdentifier = "_JPSJPS_";

class TJPS final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TJPS";

    // Reads the descriptor that follows the identifier.
    void LoadFromStream(TReaderStream& stream) override;
};

} // namespace qorv::blocks
