// The IPTC-IIM parser: captions, keywords, credits, dates and places of photos, under the dataset names.
#pragma once

#include "metadata/MetaData.h"

#include <cstdint>

namespace qorv::blocks {

class TIptc final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TIptc";

    // Reads datasets from the stream's position: at once when the first byte is 0x1C, else after the rest of a
    // 12-byte image-resource header.
    void LoadFromStream(TReaderStream& stream) override;

private:
    // Stores one dataset's value under its name, joined to the texts of earlier datasets of that name.
    void ReadDataset(std::int64_t size, std::uint8_t record, std::uint8_t dataset, TReaderStream& stream);
};

} // namespace qorv::blocks
