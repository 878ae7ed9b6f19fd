#include "metadata/blocks/Xmp.h"

#include "base/Numbers.h"
#include "metadata/blocks/ExifNumberText.h"
#include "metadata/blocks/ExifTagNames.h"
#include "metadata/toolkit/StreamText.h"
#include "metadata/toolkit/XmlText.h"
#include "platform/Unicode.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An XMP packet is XML text, usually wrapped in processing instructions:
//   <?xpacket begin="BOM" id="..."?>  <x:xmpmeta> <rdf:RDF> <rdf:Description attributes> properties ...
//   </rdf:Description> </rdf:RDF> </x:xmpmeta> padding <?xpacket end="w"?>
// The packet is UTF-8 or, rarely, UTF-16; the byte-order mark that begin= holds tells which.

namespace qorv::blocks {

namespace {

// Packets of photos hold kilobytes; a few hold embedded previews. More than this is not metadata.
constexpr std::int64_t kMaxPacketSize = 16 * 1024 * 1024;

constexpr std::string_view kPacketBegin = "<?xpacket begin=";
constexpr std::string_view kPacketEnd = "<?xpacket end=";
constexpr std::string_view kXmpMetaBegin = "<x:xmpmeta";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kNamespaceDeclaration = "xmlns:";
constexpr std::string_view kXmpJoinSeparator = ", ";
constexpr std::string_view kRdfPrefix = "rdf:";
constexpr std::string_view kRdfDescription = "rdf:Description";
// The schemas whose properties copy EXIF's fields: EXIF, TIFF, and the CIPA extension of EXIF 2.3.
constexpr std::string_view kExifNamespaces[] = {"http://ns.adobe.com/exif/1.0/", "http://ns.adobe.com/tiff/1.0/",
                                                "http://cipa.jp/exif/1.0/"};
constexpr std::uint16_t kTagFlash = 37385;

// The detection window: the 16 characters of the begin marker in UTF-16 little-endian.
constexpr std::int64_t kDetectionSize = 32;
// After the UTF-16 marker: the quote character (2 bytes), then up to 4 bytes of byte-order mark.
constexpr std::int64_t kQuoteSize = 2;
constexpr std::int64_t kBomWindowSize = 4;

std::string Utf16LeMarker() {
    std::string marker;
    for (const char c : kPacketBegin) {
        marker += c;
        marker += '\0';
    }
    return marker;
}

// Which encoding the packet from the position on is in: UTF-8 unless a UTF-16 begin marker says otherwise;
// nullopt for a UTF-32 packet, which is not read. The position is left where it was.
std::optional<TTextEncoding> DetectEncoding(TReaderStream& stream) {
    const std::int64_t start = stream.Position();
    // A big-endian UTF-16 packet starts with a zero byte; passed over, the rest looks like the little-endian
    // marker shifted by one byte, so one comparison finds both forms. The byte-order mark after the quote, at
    // the same place in both, then tells them apart.
    if (stream.Remaining() > 0 && stream.ReadByte() != 0) SkipBytes(stream, -1);
    std::optional<TTextEncoding> encoding = TTextEncoding::Utf8;
    if (stream.ReadAtMost(kDetectionSize) == Utf16LeMarker()) {
        stream.Seek(start + kDetectionSize + kQuoteSize);
        const std::string bom = stream.ReadAtMost(kBomWindowSize);
        const std::string_view mark = bom;
        if (mark == std::string_view("\0\0\xFE\xFF", 4))
            encoding = std::nullopt;
        else if (mark.starts_with("\xFE\xFF"))
            encoding = TTextEncoding::Utf16BE;
        else if (mark.starts_with("\xFF\xFE"))
            encoding = TTextEncoding::Utf16LE;
    }
    stream.Seek(start);
    return encoding;
}

// The packet's XML: the text between the packet instructions, or a bare xmpmeta element; empty for anything
// else (an XML declaration first, or a packet whose end instruction is missing, which may be cut short).
std::string PacketXml(std::string text) {
    const bool wrapped = text.starts_with(kPacketBegin);
    if (wrapped) {
        const std::size_t close = text.find('>');
        if (close == std::string::npos) return {};
        text.erase(0, close + 1);
    } else if (!text.starts_with(kXmpMetaBegin)) {
        return {};
    }
    const std::size_t end = text.find(kPacketEnd);
    if (end != std::string::npos)
        text.resize(end);
    else if (wrapped)
        return {};
    return text;
}

bool IsTextNode(const pugi::xml_node& node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// A text node's text; for an element (an rdf:Seq, rdf:Bag, rdf:Alt or a structure) the texts of all its
// children joined, so every item and every language is kept.
std::string NodeValue(const pugi::xml_node& node) {
    if (IsTextNode(node)) return node.value();
    std::string value;
    bool first = true;
    for (const pugi::xml_node& child : node.children()) {
        if (!first) value += kXmpJoinSeparator;
        value += XmlTextContent(child);
        first = false;
    }
    return value;
}

bool IsNamespaceDeclaration(const pugi::xml_attribute& attribute) {
    return std::string_view(attribute.name()).starts_with(kNamespaceDeclaration);
}

std::string_view LocalName(std::string_view qualifiedName) {
    const std::size_t colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

// The namespace of a qualified name as declared on the node or one of its ancestors; empty when undeclared.
std::string_view NamespaceUri(const pugi::xml_node& node, std::string_view qualifiedName) {
    const std::size_t colon = qualifiedName.find(':');
    if (colon == std::string_view::npos) return {};
    const std::string declaration = std::string(kNamespaceDeclaration) + std::string(qualifiedName.substr(0, colon));
    for (pugi::xml_node scope = node; scope; scope = scope.parent())
        if (const pugi::xml_attribute uri = scope.attribute(declaration.c_str())) return uri.value();
    return {};
}

// Whether the name (of a property on that node) is in one of the namespaces that copy EXIF's fields. Other
// schemas use the same names for other things: Camera Raw's Contrast "25" is no EXIF contrast.
bool IsExifCopy(const pugi::xml_node& node, std::string_view qualifiedName) {
    const std::string_view uri = NamespaceUri(node, qualifiedName);
    return std::find(std::begin(kExifNamespaces), std::end(kExifNamespaces), uri) != std::end(kExifNamespaces);
}

// XMP writes EXIF's rationals as fractions ("10/1", "28/10") and its enumerated fields as their numbers ("6");
// they are stored as EXIF writes them ("10", "2.8", "Rotate 90 CW"; a number outside the field's list as
// nothing), since XMP answers before EXIF and a name must not change with the block a value came from.
std::string PropertyValue(std::string_view key, std::string value, bool exifCopy) {
    if (exifCopy)
        if (const std::optional<std::uint16_t> tag = EnumeratedExifTagNamed(key)) {
            const std::optional<std::int64_t> number = ParseInteger(value, {.Signs = TSignRule::None});
            if (!number || *number > std::numeric_limits<std::uint32_t>::max()) return value;
            return std::string(ExifValueText(*tag, static_cast<std::uint32_t>(*number)));
        }
    if (!IsExifRationalTag(key)) return value;
    const std::optional<double> quotient = ParseXmpRational(value);
    return quotient ? ExifRationalText(key, *quotient) : value;
}

// The fields of a structure by their local names: child elements (rdf:parseType="Resource"), the elements and
// attributes of an rdf:Description inside it (one level: a structure holds no deeper one), or the attributes of
// an empty property element.
void CollectStructureFields(const pugi::xml_node& node, bool inner,
                            std::vector<std::pair<std::string_view, std::string>>& fields) {
    for (const pugi::xml_attribute& attribute : node.attributes()) {
        const std::string_view name = attribute.name();
        if (!IsNamespaceDeclaration(attribute) && !name.starts_with(kRdfPrefix))
            fields.emplace_back(LocalName(name), attribute.value());
    }
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        if (child.name() != kRdfDescription)
            fields.emplace_back(LocalName(child.name()), XmlTextContent(child));
        else if (!inner)
            CollectStructureFields(child, true, fields);
    }
}

// The EXIF Flash number an XMP Flash structure stands for: Fired (bit 0), Return (bits 1-2), Mode (bits 3-4),
// Function (bit 5) and RedEyeMode (bit 6), each missing field 0. None when no field is there or one is no
// value of its kind.
std::optional<std::uint32_t> FlashStructureNumber(const pugi::xml_node& property) {
    struct TFlashField {
        std::string_view Name;
        int Shift;
        std::int64_t Largest; // 1 for the Boolean fields, "True" or "False"
    };
    constexpr TFlashField kFlashFields[] = {
        {"Fired", 0, 1}, {"Return", 1, 3}, {"Mode", 3, 3}, {"Function", 5, 1}, {"RedEyeMode", 6, 1}};
    std::vector<std::pair<std::string_view, std::string>> fields;
    CollectStructureFields(property, false, fields);
    std::uint32_t number = 0;
    bool any = false;
    for (const auto& [name, text] : fields)
        for (const TFlashField& field : kFlashFields) {
            if (name != field.Name) continue;
            std::optional<std::int64_t> value;
            if (field.Largest == 1 && SameTextAscii(text, "True"))
                value = 1;
            else if (field.Largest == 1 && SameTextAscii(text, "False"))
                value = 0;
            else if (field.Largest > 1)
                value = ParseInteger(text, {.Signs = TSignRule::None});
            if (!value || *value > field.Largest) return std::nullopt;
            number |= static_cast<std::uint32_t>(*value) << field.Shift;
            any = true;
        }
    if (!any) return std::nullopt;
    return number;
}

bool NameContains(const pugi::xml_node& node, std::string_view part) {
    return std::string_view(node.name()).find(part) != std::string_view::npos;
}

} // namespace

void TXmp::LoadFromStream(TReaderStream& stream) {
    const std::optional<TTextEncoding> encoding = DetectEncoding(stream);
    if (!encoding) return;
    std::string text = DecodeText(stream.ReadBytes(stream.Remaining(), kMaxPacketSize), *encoding);
    if (text.starts_with(kUtf8Bom)) text.erase(0, kUtf8Bom.size());
    const std::string xml = PacketXml(std::move(text));
    if (!xml.empty()) ParseXml(xml);
}

void TXmp::ParseXml(std::string_view text) {
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) throw TMetaReadError(std::string("XMP packet is not well-formed XML: ") + result.description());
    for (const pugi::xml_node& meta : document.children()) {
        if (!NameContains(meta, "xmpmeta") && !NameContains(meta, "xapmeta")) continue;
        for (const pugi::xml_node& rdf : meta.children())
            if (NameContains(rdf, "RDF")) ReadRdfNode(rdf);
    }
}

void TXmp::ReadRdfNode(const pugi::xml_node& rdf) {
    for (const pugi::xml_node& child : rdf.children()) {
        const std::string name = NormalizeKey(child.name());
        if (name == "Description" || name == "Work") ReadDescription(child);
    }
}

void TXmp::ReadDescription(const pugi::xml_node& description) {
    for (const pugi::xml_node& property : description.children()) {
        if (property.type() != pugi::node_element) continue;
        const std::string key = NormalizeKey(property.name());
        const bool exifCopy = IsExifCopy(property, property.name());
        // The Flash structure stands for one EXIF Flash value, whose text says it all ("Auto, Fired").
        const std::optional<std::uint32_t> flash =
            exifCopy && key == "Flash" ? FlashStructureNumber(property) : std::nullopt;
        if (flash) AddValue(key, ExifValueText(kTagFlash, *flash));
        if (property.first_child()) {
            if (!flash) AddValue(key, PropertyValue(key, NodeValue(property.last_child()), exifCopy));
            continue;
        }
        // An empty element carries its fields as attributes: exif:Flash with exif:Fired gives FlashFired.
        for (const pugi::xml_attribute& attribute : property.attributes()) {
            if (IsNamespaceDeclaration(attribute)) continue;
            const std::string field = NormalizeKey(attribute.name());
            if (!field.empty()) AddValue(key + field, attribute.value());
        }
    }
    for (const pugi::xml_attribute& attribute : description.attributes())
        if (!IsNamespaceDeclaration(attribute)) {
            const std::string key = NormalizeKey(attribute.name());
            AddValue(key, PropertyValue(key, attribute.value(), IsExifCopy(description, attribute.name())));
        }
}

} // namespace qorv::blocks
