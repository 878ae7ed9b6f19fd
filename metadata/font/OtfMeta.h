// OpenType and TrueType fonts: the names of the naming table (family, style, full name, version, copyright …).
#pragma once

#include "metadata/MetaData.h"

#include <cstdint>
#include <string_view>

namespace qorv::font {

class TOtfMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TOtfMeta";

    void LoadFromStream(TReaderStream& stream) override;

    // True for a font; tableCount then holds the number of table records that follow.
    bool ReadOffsetTable(TReaderStream& stream, std::uint16_t& tableCount);
    // Reads one table record and leaves the position after it; false once it was the name table, which was
    // read then.
    bool ReadTableRecord(TReaderStream& stream);
    // The name table of length bytes at the position.
    void ReadNameTable(TReaderStream& stream, std::uint32_t length);
};

// The key of a name id; empty for ids that are not stored.
std::string_view NameIdFieldName(std::uint16_t nameId);

} // namespace qorv::font
