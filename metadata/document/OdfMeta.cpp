/*
 * Reads the document properties and statistics of an OpenDocument package. ExtractZipMembers hands
 * over the meta.xml member, DoneStream rewinds it and ReadXml parses it. Every child of every
 * top-level node goes to ReadMeta, which stores each of its children under a normalised name. The
 * statistics element is the exception: ReadStatistics stores each of its attributes.
 */
#include "metadata/document/OdfMeta.h"

#include "metadata/document/ZipPackage.h"
#include "metadata/toolkit/XmlText.h"

#include <pugixml.hpp>

// The package is a ZIP archive; the properties lie in its meta.xml member:
//   <office:document-meta …> <office:meta> <meta:generator>…</meta:generator> <dc:title>…</dc:title> …
//     <meta:document-statistic meta:page-count="3" meta:word-count="512" …/> </office:meta> </office:document-meta>
// The document body is never read.

namespace qorv::document {

namespace {

constexpr std::string_view kMetaMember = "meta.xml";

} // namespace

void TOdfMeta::LoadFromFile(const std::string& fileName) {
    ExtractZipMembers(fileName, {kMetaMember},
                      [this](std::string_view, TMemoryReaderStream& stream) { DoneStream(stream); });
}

// The rewind is needed because ReadXml reads only from the current position to the end.
void TOdfMeta::DoneStream(TMemoryReaderStream& stream) {
    stream.Seek(0);
    ReadXml(stream);
}

void TOdfMeta::ReadXml(TReaderStream& stream) {
    const std::string bytes = stream.ReadBytes(stream.Remaining(), kMaxZipMemberSize);
    pugi::xml_document document;
    ParseXmlBytes(document, bytes, kMetaMember);
    for (const pugi::xml_node& top : document.children())
        for (const pugi::xml_node& meta : top.children())
            ReadMeta(meta);
}

// Unlike the OOXML reader, this stores empty text as well.
void TOdfMeta::ReadMeta(const pugi::xml_node& meta) {
    for (const pugi::xml_node& child : meta.children()) {
        const std::string key = NormalizeKey(child.name());
        if (key == "DocumentStatistic")
            ReadStatistics(child);
        else
            AddValue(key, XmlTextContent(child));
    }
}

// For example, meta:page-count="3" is stored as "3" under the normalised name of
// "meta:page-count".
void TOdfMeta::ReadStatistics(const pugi::xml_node& statistics) {
    for (const pugi::xml_attribute& attribute : statistics.attributes())
        AddValue(NormalizeKey(attribute.name()), attribute.value());
}

} // namespace qorv::document
