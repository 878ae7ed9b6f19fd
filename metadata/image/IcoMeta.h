// The reader of icon and cursor files (".ico", ".cur"): how many pictures the file holds and the sizes of the
// largest and the smallest.
#pragma once

#include "metadata/MetaData.h"

namespace qorv::image {

class TIcoMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TIcoMeta";

    void LoadFromStream(TReaderStream& stream) override;

private:
    // True for an icon or a cursor header.
    bool ReadHeader(TReaderStream& stream);
    void ReadDirectory(TReaderStream& stream);
};

} // namespace qorv::image
