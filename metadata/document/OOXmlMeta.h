// Office Open XML packages (.docx, .xlsx, .pptx and their macro forms): the core, extended and custom document
// properties.
#pragma once

#include "metadata/MetaData.h"

#include <string>
#include <string_view>

namespace pugi {
class xml_node;
}

namespace qorv::document {

class TOOXmlMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TOOXmlMeta";

    // Opens the package itself; a file that is not a ZIP archive or a malformed member raises TMetaReadError.
    void LoadFromFile(const std::string& fileName) override;

    // One extracted member: rewound and read.
    void DoneStream(TMemoryReaderStream& stream, std::string_view member);
    void ReadXml(TReaderStream& stream, std::string_view memberName);
    // Each child of the root with text, under its normalised element name.
    void ReadProperties(const pugi::xml_node& root);
    // Each property with a name attribute, under that name as written.
    void ReadCustomProperties(const pugi::xml_node& root);
};

} // namespace qorv::document
