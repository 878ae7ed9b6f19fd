// EPUB e-books: the publication metadata (title, creator, language, dates …) of the package document.
#pragma once

#include "metadata/MetaData.h"

#include <string>
#include <string_view>

namespace pugi {
class xml_node;
}

namespace qorv::document {

class TEPubMeta final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TEPubMeta";

    // Opens the book itself; a file that is not a ZIP archive or a malformed package document raises
    // TMetaReadError.
    void LoadFromFile(const std::string& fileName) override;

    // One package document, parsed from the stream's start.
    void ReadPackage(TMemoryReaderStream& stream);
    // The children of a metadata element, refinements (meta elements) left out.
    void ReadMetadata(const pugi::xml_node& metadata);
};

} // namespace qorv::document
