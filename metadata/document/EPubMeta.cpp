#include "metadata/document/EPubMeta.h"

#include "metadata/document/ZipPackage.h"
#include "metadata/toolkit/XmlText.h"

#include <pugixml.hpp>

// The book is a ZIP archive; its package document, at one of two fixed places, holds
//   <package …> <metadata> <dc:title>…</dc:title> <dc:creator>…</dc:creator> <meta property="…">…</meta> …
//   </metadata> <manifest>…</manifest> <spine>…</spine> </package>
// A package document elsewhere (named only by META-INF/container.xml) is not looked for.

namespace qorv::document {

namespace {

constexpr std::string_view kOebpsPackage = "OEBPS/content.opf";
constexpr std::string_view kEpubPackage = "epub/content.opf";

} // namespace

void TEPubMeta::LoadFromFile(const std::string& fileName) {
    ExtractZipMembers(fileName, {kOebpsPackage, kEpubPackage},
                      [this](std::string_view, TMemoryReaderStream& stream) { ReadPackage(stream); });
}

void TEPubMeta::ReadPackage(TMemoryReaderStream& stream) {
    stream.Seek(0);
    const std::string bytes = stream.ReadBytes(stream.Remaining(), kMaxZipMemberSize);
    pugi::xml_document document;
    ParseXmlBytes(document, bytes, "EPUB package document");
    for (const pugi::xml_node& child : document.first_child().children())
        if (std::string_view(child.name()) == "metadata") ReadMetadata(child);
}

void TEPubMeta::ReadMetadata(const pugi::xml_node& metadata) {
    for (const pugi::xml_node& element : metadata.children()) {
        if (element.type() != pugi::node_element) continue;
        const std::string text = XmlTextContent(element);
        if (text.empty()) continue;
        const std::string key = NormalizeKey(element.name());
        if (key != "Meta") AddValue(key, text);
    }
}

} // namespace qorv::document
