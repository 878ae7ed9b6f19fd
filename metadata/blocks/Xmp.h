// The XMP packet parser and the assembler of extended XMP packets that JPEG files split over several segments.
#pragma once

#include "metadata/MetaData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pugi {
class xml_node;
}

namespace qorv::blocks {

// The APP1 identifiers of a standard and of an extended XMP packet, as JPEG segments carry them.
inline constexpr std::string_view kXmpIdentifier = "http://ns.adobe.com/xap/1.0/";
inline constexpr std::string_view kXmpExtendedIdentifier = "http://ns.adobe.com/xmp/extension/";

class TXmp final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TXmp";

    // Reads one packet from the stream's position to its end. Malformed XML raises TMetaReadError.
    void LoadFromStream(TReaderStream& stream) override;
    // Parses a packet given as text.
    void ParseXml(std::string_view text);
    // Reads the properties of an RDF element already parsed (the RDF inside an SVG metadata element).
    void ReadRdfNode(const pugi::xml_node& rdf);

private:
    // Stores the properties of one rdf:Description (or Work) element: its child elements and its attributes.
    void ReadDescription(const pugi::xml_node& description);
};

class TXmpExtended final : public TMetaData {
public:
    static constexpr std::string_view kClassName = "TXmpExtended";

    // Takes one chunk: the digest text, the full length, the chunk's offset and its data.
    void LoadFromStream(TReaderStream& stream) override;
    // After the last chunk: when the MD5 of the assembled packet matches its digest text, adds its values.
    void Assemble();

private:
    std::string ExtendedData;
    std::string ExtendedGuid;
    // The full length the first accepted chunk announced; chunks of another length are not part of its packet.
    std::optional<std::uint32_t> announcedLength_;
};

} // namespace qorv::blocks
