// The reader of Windows programs: product name, versions, maker and description from the string values of the
// version resource's first language block, found through the PE section table and resource tree.
#pragma once

#include "metadata/MetaData.h"

namespace qorv::program {

class TExeMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TExeMeta";

    void LoadFromFile(const std::string& fileName) override;
};

} // namespace qorv::program
