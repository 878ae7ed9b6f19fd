// XML documents parsed from file bytes for the readers of XML formats, and the text below an element.
#pragma once

#include <string>
#include <string_view>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

namespace qorv {

// Parses bytes (their encoding taken from a byte-order mark or the declaration, UTF-8 otherwise) into document.
// Malformed XML raises TMetaReadError naming what was parsed.
void ParseXmlBytes(pugi::xml_document& document, std::string_view bytes, std::string_view what);

// All text below node in document order, joined; a text node's own text.
std::string XmlTextContent(const pugi::xml_node& node);

} // namespace qorv
