/*
 * Reads the document properties of an Office Open XML package. ExtractZipMembers calls DoneStream
 * once for each of the three property members found in the archive; DoneStream rewinds the stream
 * and hands it to ReadXml. ReadXml parses the member and sends each top-level node of custom.xml
 * to ReadCustomProperties, and those of the other two to ReadProperties. A member that is absent
 * is simply not read.
 */
#include "metadata/document/OOXmlMeta.h"

#include "metadata/document/ZipPackage.h"
#include "metadata/toolkit/XmlText.h"

#include <pugixml.hpp>

// The package is a ZIP archive; its properties lie in three small XML members:
//   docProps/core.xml    <cp:coreProperties> <dc:title>…</dc:title> <dcterms:modified …>…</dcterms:modified> …
//   docProps/app.xml     <Properties> <Application>…</Application> <Pages>3</Pages> <HeadingPairs>…</HeadingPairs>
//   docProps/custom.xml  <Properties> <property fmtid="…" pid="2" name="Project"><vt:lpwstr>…</vt:lpwstr></property>
// The document body is never read.

namespace qorv::document {

namespace {

constexpr std::string_view kCoreMember = "docProps/core.xml";
constexpr std::string_view kAppMember = "docProps/app.xml";
constexpr std::string_view kCustomMember = "docProps/custom.xml";

} // namespace

void TOOXmlMeta::LoadFromFile(const std::string& fileName) {
    ExtractZipMembers(fileName, {kCoreMember, kAppMember, kCustomMember},
                      [this](std::string_view name, TMemoryReaderStream& stream) { DoneStream(stream, name); });
}

// ReadXml reads only the bytes from the current position, so the rewind makes the whole member
// count.
void TOOXmlMeta::DoneStream(TMemoryReaderStream& stream, std::string_view member) {
    stream.Seek(0);
    ReadXml(stream, member);
}

void TOOXmlMeta::ReadXml(TReaderStream& stream, std::string_view memberName) {
    const std::string bytes = stream.ReadBytes(stream.Remaining(), kMaxZipMemberSize);
    pugi::xml_document document;
    ParseXmlBytes(document, bytes, memberName);
    // A member is told apart by its name alone, not by its root element.
    for (const pugi::xml_node& root : document.children()) {
        if (memberName == kCustomMember)
            ReadCustomProperties(root);
        else
            ReadProperties(root);
    }
}

// Children whose text is empty are skipped, and element names such as "dc:title" are passed
// through NormalizeKey.
void TOOXmlMeta::ReadProperties(const pugi::xml_node& root) {
    for (const pugi::xml_node& child : root.children()) {
        const std::string text = XmlTextContent(child);
        if (!text.empty()) AddValue(NormalizeKey(child.name()), text);
    }
}

// The value is the text of the property's last child (the typed value element), or of the property
// itself when it has no child. Empty values are stored too.
void TOOXmlMeta::ReadCustomProperties(const pugi::xml_node& root) {
    for (const pugi::xml_node& property : root.children()) {
        const pugi::xml_attribute name = property.attribute("name");
        if (!name) continue;
        const pugi::xml_node typed = property.last_child();
        AddValue(name.value(), XmlTextContent(typed ? typed : property));
    }
}

} // namespace qorv::document
