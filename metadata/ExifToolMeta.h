// The reader of the formats only ExifTool reads: it has no code of its own; the item fills its values from
// ExifTool's output.
#pragma once

#include "metadata/MetaData.h"

namespace qorv {

class TExifToolMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TExifToolMeta";
};

} // namespace qorv
