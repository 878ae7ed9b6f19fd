/*
 * Reads a JPEG 2000 or JPEG XL box file. LoadFromStream checks the 12-byte signature box and then
 * hands the rest to ReadBoxes, which calls ReadBox once per box and feeds each verdict to a
 * TChunkWalk for as long as its GoesOn allows. ReadBox records the brand and image size, recurses
 * into "jp2h" through an in-memory copy, and flattens "xml " boxes through ReadXml and WalkXml. It
 * passes a whole "moov" box to a TQtffMeta child reader. XML text is gathered under space-joined
 * normalized element paths and added to Values in the order each path first appeared.
 */
#include "metadata/isomedia/Jpeg2000Meta.h"
#include "metadata/isomedia/BoxShared.h"

#include "metadata/isomedia/QtffMeta.h"
#include "metadata/toolkit/ChunkWalk.h"
#include "metadata/toolkit/StreamText.h"

#include <pugixml.hpp>

#include <array>
#include <string_view>

// Box layout (big-endian): length (4 bytes, header included), type (4 characters), body. A length of 8 or less
// (0 "to the end", 1 "64-bit length" included) has no body: the next header follows the 8 bytes.
// Signature box (the first 12 bytes): length 12, type "jP  " (JPEG 2000) or "JXL " (JPEG XL), 0D 0A 87 0A.
// "ftyp": major brand (4), minor version, compatible brands. "jp2h": a box container. "ihdr": height (4),
// width (4), components, depth, compression, flags. "xml ": an XML document. "moov": a movie box.

namespace qorv::isomedia {

namespace {

constexpr std::int64_t kJp2BoxHeaderSize = 8;
constexpr std::uint32_t kSignatureLength = 12;
constexpr std::uint32_t kSignatureContent = 0x0D0A870A;
// kMaxBoxDepth limits recursion into nested "jp2h" copies, and kMaxXmlDepth limits the recursion
// of WalkXml through nested elements.
constexpr int kMaxBoxDepth = 32;
constexpr int kMaxXmlDepth = 64;
constexpr std::int32_t kMovieReaderPriority = 4;

struct TBrandName {
    std::string_view Brand;
    std::string_view Name;
};

constexpr std::array<TBrandName, 6> kBrandNames = {{
    {"jp2", "JPEG 2000 Image"},
    {"jpm", "JPEG 2000 Compound Image"},
    {"jpx", "JPEG 2000 with extensions"},
    {"jxl", "JPEG XL Image"},
    {"jph", "High-throughput JPEG 2000"},
    {"mjp2", "Motion JPEG 2000"},
}};

} // namespace

std::string TJpeg2000Meta::NormalizeKey(std::string_view name) const {
    std::string key = TMetaData::NormalizeKey(name);
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        // Only ASCII letters change; digits, underscores and other bytes from the base rule pass
        // through as they are.
        if (i == 0 && c >= 'a' && c <= 'z')
            key[i] = static_cast<char>(c - 'a' + 'A');
        else if (i > 0 && c >= 'A' && c <= 'Z')
            key[i] = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

void TJpeg2000Meta::LoadFromStream(TReaderStream& stream) {
    const std::uint32_t length = stream.ReadU32BE();
    const std::string type = TrimBlanks(stream.ReadBytes(4));
    const std::uint32_t content = stream.ReadU32BE();
    // The type has been trimmed, so "jP  " arrives as "jP" and "JXL " as "JXL". Any mismatch of
    // length, type or the fixed content word leaves this reader with no values.
    if (length != kSignatureLength || (type != "jP" && type != "JXL") || content != kSignatureContent) return;
    ReadBoxes(stream, 0);
}

void TJpeg2000Meta::ReadBoxes(TReaderStream& stream, int depth) {
    // Zeros a copy left after the file are empty "boxes" of 8 bytes each, walked as far as filler goes.
    TChunkWalk walk(stream);
    while (!stream.AtEnd() && walk.GoesOn())
        walk.Passed(ReadBox(stream, depth));
}

bool TJpeg2000Meta::ReadBox(TReaderStream& stream, int depth) {
    const std::int64_t start = stream.Position();
    const std::uint32_t length = stream.ReadU32BE();
    const std::string type = stream.ReadBytes(4);
    // The stream already stands 8 bytes on, where the next header begins. The result says whether
    // the type bytes look like a chunk type, and that verdict drives the walk.
    if (length <= kJp2BoxHeaderSize) return CouldBeChunkType(type);
    const std::int64_t bodySize = length - kJp2BoxHeaderSize;
    if (type == "ftyp" && bodySize >= 4) {
        const std::string brand = TrimBlanks(stream.ReadBytes(4));
        std::string_view text = brand;
        for (const TBrandName& known : kBrandNames)
            if (known.Brand == brand) text = known.Name;
        AddValue("MajorBrand", text);
    } else if (type == "jp2h") {
        // The body is copied so that nested reads cannot run past the container. Past kMaxBoxDepth
        // the copy is still consumed but not walked.
        const auto body = stream.CopyToMemory(bodySize);
        if (depth < kMaxBoxDepth) ReadBoxes(*body, depth + 1);
    } else if (type == "ihdr" && bodySize >= 8) {
        const std::uint32_t height = stream.ReadU32BE();
        const std::uint32_t width = stream.ReadU32BE();
        if (width != 0) AddValue("ImageWidth", std::to_string(width));
        if (height != 0) AddValue("ImageHeight", std::to_string(height));
    } else if (type == "xml ") {
        ReadXml(stream.ReadBytes(bodySize));
    } else if (type == "moov") {
        // The child reader gets the box with its own header, because TQtffMeta::ReadFileType
        // accepts a stream that starts with a "moov" header.
        stream.Seek(start);
        const auto movie = stream.CopyToMemory(length);
        Children.GetOrAddReader<TQtffMeta>(kMovieReaderPriority).LoadFromStream(*movie);
    }
    // The seek counts from the box start, so boxes read partly (ftyp, ihdr) or not at all are
    // skipped whole.
    stream.Seek(start + length);
    return CouldBeChunkType(type);
}

void TJpeg2000Meta::ReadXml(const std::string& text) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    // A malformed XML box throws TMetaReadError instead of being skipped quietly.
    if (!parsed) throw TMetaReadError(std::string("XML box: ") + parsed.description());
    std::map<std::string, std::string> paths;
    std::vector<std::string> order;
    // The walk starts below each top-level node, so the root element's name is never part of a
    // path.
    for (const pugi::xml_node top : document.children())
        for (const pugi::xml_node child : top.children())
            WalkXml(child, std::string(), paths, order, 0);
    // The std::map sorts by path, so order is what keeps the values in document order.
    for (const std::string& path : order)
        Values.AddValue(path, paths[path]);
}

void TJpeg2000Meta::WalkXml(const pugi::xml_node& node, const std::string& path,
                            std::map<std::string, std::string>& paths, std::vector<std::string>& order,
                            int depth) const {
    if (node.type() == pugi::node_element) {
        // Empty elements and anything deeper than kMaxXmlDepth add nothing. Attributes are never
        // read.
        if (!node.first_child() || depth >= kMaxXmlDepth) return;
        const std::string name = NormalizeKey(node.name());
        // For example, <info><dc:title>Sun</dc:title></info> directly under the root gives the
        // path "Info Title" with the value "Sun".
        const std::string inner = path.empty() ? name : path + " " + name;
        for (const pugi::xml_node child : node.children())
            WalkXml(child, inner, paths, order, depth + 1);
    } else if ((node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) && !path.empty()) {
        // Repeated text under one path is joined: two sibling <b> elements holding "x" and "y"
        // give "x, y".
        const auto [found, added] = paths.try_emplace(path, node.value());
        if (added)
            order.push_back(path);
        else
            found->second += std::string(", ") + node.value();
    }
}

} // namespace qorv::isomedia
