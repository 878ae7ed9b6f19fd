/*
 * Fills a document the caller owns from raw bytes, turning a parse failure into TMetaReadError
 * with the parser's own description. It also joins the text found below a node of such a document.
 */
#include "metadata/toolkit/XmlText.h"

#include "metadata/toolkit/ReaderStream.h"

#include <pugixml.hpp>

namespace qorv {

namespace {

bool IsTextNode(const pugi::xml_node& node) {
    // CDATA counts as text just as character data does; comments and processing instructions add
    // nothing.
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

} // namespace

void ParseXmlBytes(pugi::xml_document& document, std::string_view bytes, std::string_view what) {
    const pugi::xml_parse_result result =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    if (!result) throw TMetaReadError(std::string(what) + " is not well-formed XML: " + result.description());
}

// Walked without recursion: the nesting depth is the file's choice.
std::string XmlTextContent(const pugi::xml_node& node) {
    if (IsTextNode(node)) return node.value();
    std::string text;
    pugi::xml_node current = node.first_child();
    while (current) {
        if (IsTextNode(current)) text += current.value();
        if (current.first_child()) {
            current = current.first_child();
            continue;
        }
        // With no child left, climbs until an ancestor has a next sibling or the walk is back at
        // node, so node's own siblings are never visited.
        while (current != node && !current.next_sibling())
            current = current.parent();
        if (current == node) break;
        current = current.next_sibling();
    }
    return text;
}

} // namespace qorv
