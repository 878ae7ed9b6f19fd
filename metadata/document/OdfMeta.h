// OpenDocument packages (.odt, .odp, .ods): the document properties and statistics of the meta.xml member.
#pragma once

#include "metadata/MetaData.h"

#include <string>
#include <string_view>

namespace pugi {
class xml_node;
}

namespace qorv::document {

class TOdfMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TOdfMeta";

    // Opens the package itself; a file that is not a ZIP archive or malformed XML raises TMetaReadError.
    void LoadFromFile(const std::string& fileName) override;

    // The extracted member: rewound and read.
    void DoneStream(TMemoryReaderStream& stream);
    void ReadXml(TReaderStream& stream);
    // The children of office:meta under their normalised names; the statistics element by its attributes.
    void ReadMeta(const pugi::xml_node& meta);
    void ReadStatistics(const pugi::xml_node& statistics);
};

} // namespace qorv::document
