/*
 * Reads the size, title, description and embedded XMP of an SVG drawing. The whole stream, up to
 * kMaxSvgSize, is parsed, and each top-level node named exactly "svg" goes to ReadSize and then to
 * ReadChildren. ReadSize turns width and height into integers through ParseSvgLength. ReadChildren
 * stores Title and Desc and passes the metadata element to ReadMetadata, which hands each RDF
 * element to the XMP child reader.
 */
#include "metadata/document/SvgMeta.h"

#include "base/TextEdits.h"
#include "metadata/blocks/Xmp.h"
#include "metadata/toolkit/XmlText.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

// An SVG file is XML text:
//   <svg width="800px" height="600" ...> <title>…</title> <desc>…</desc>
//     <metadata> <rdf:RDF> <rdf:Description …/> </rdf:RDF> </metadata> … drawing … </svg>
// Only an unprefixed svg element at the top of the document is read.

namespace qorv::document {

namespace {

// Drawings with embedded bitmaps reach megabytes; beyond this the file is not read.
constexpr std::int64_t kMaxSvgSize = 64 * 1024 * 1024;
constexpr int kXmpPriority = 2;
constexpr std::string_view kPixelUnit = "px";

} // namespace

// "800px" gives 800, "600" gives 600 and "+7" gives 7. "12.5" and "13.5" round to 12 and 14 under
// the default rounding mode. "1e3" gives 1000, and "50%" gives 0 because from_chars stops before
// the "%".
std::int32_t ParseSvgLength(std::string_view text) {
    if (text.ends_with(kPixelUnit)) {
        text.remove_suffix(kPixelUnit.size());
        return MetaTextToInteger(text);
    }
    text = TrimBlanksAndControls(text);
    // The plus sign is removed because std::from_chars does not accept a leading "+".
    if (text.starts_with('+')) text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return 0;
    const double rounded = std::nearbyint(value);
    // The range check comes before the cast because converting an out-of-range double to int32 is
    // undefined.
    if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(rounded);
}

void TSvgMeta::LoadFromStream(TReaderStream& stream) {
    const std::string bytes = stream.ReadBytes(stream.Remaining(), kMaxSvgSize);
    pugi::xml_document document;
    ParseXmlBytes(document, bytes, "SVG file");
    for (const pugi::xml_node& node : document.children()) {
        if (std::string_view(node.name()) != "svg") continue;
        ReadSize(node);
        ReadChildren(node);
    }
}

// A value that does not parse is still stored, as 0.
void TSvgMeta::ReadSize(const pugi::xml_node& svg) {
    for (const pugi::xml_attribute& attribute : svg.attributes()) {
        const std::string_view name = attribute.name();
        if (name == "width")
            AddInteger("ImageWidth", ParseSvgLength(attribute.value()));
        else if (name == "height")
            AddInteger("ImageHeight", ParseSvgLength(attribute.value()));
    }
}

// Only children whose normalised name is Title, Desc or Metadata are used; the drawing itself is
// never walked.
void TSvgMeta::ReadChildren(const pugi::xml_node& svg) {
    for (const pugi::xml_node& child : svg.children()) {
        const std::string key = NormalizeKey(child.name());
        if (key == "Title" || key == "Desc")
            AddValue(key, XmlTextContent(child));
        else if (key == "Metadata")
            ReadMetadata(child);
    }
}

// Every RDF element found here is passed to the reader that GetOrAddReader returns for
// blocks::TXmp.
void TSvgMeta::ReadMetadata(const pugi::xml_node& metadata) {
    for (const pugi::xml_node& child : metadata.children())
        if (NormalizeKey(child.name()) == "RDF") Children.GetOrAddReader<blocks::TXmp>(kXmpPriority).ReadRdfNode(child);
}

} // namespace qorv::document
