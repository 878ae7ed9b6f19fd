#include "metadata/image/XcfMeta.h"

#include "metadata/blocks/Exif.h"
#include "metadata/blocks/Iptc.h"
#include "metadata/blocks/Xmp.h"
#include "metadata/toolkit/StreamText.h"
#include "metadata/video/MediaFacts.h"

#include <pugixml.hpp>

#include <array>

// Layout (numbers 32-bit big-endian):
//   "gimp xcf " (9 bytes), version tag "file" (version 0) or "v" and three digits, a zero byte
//   canvas width, canvas height, base type (0 RGB, 1 grayscale, 2 indexed); from version 4 on a precision field
//   image properties: type, payload size, payload; type 0 ends the list
//     17 compression: one byte (0 none, 1 RLE, 2 zlib, 3 fractal)
//     21 parasites: name (string), flags (4), data size (4), data; repeated to the payload's end
//   string: length counting the terminating zero byte, UTF-8 text, zero byte
// Parasites read: "exif-data" ("Exif", two zero bytes, a TIFF block), "gimp-metadata" (an XMP packet, raw or
// after "GIMP_XMP_1") and "gimp-image-metadata" (XML: <metadata><tag name="Exif.Image.Make">…</tag>…</metadata>).

namespace qorv::image {

namespace {

constexpr std::string_view kXcfSignature = "gimp xcf ";
constexpr std::string_view kVersionZeroTag = "file";
constexpr std::uint32_t kFirstVersionWithPrecision = 4;

constexpr std::uint32_t kPropertyEnd = 0;
constexpr std::uint32_t kPropertyCompression = 17;
constexpr std::uint32_t kPropertyParasites = 21;

// Parasite names are short identifiers; packets and tag lists hold kilobytes, EXIF blocks at most 64 KiB.
constexpr std::int64_t kMaxStringLength = 64 * 1024;
constexpr std::int64_t kMaxParasiteSize = 16 * 1024 * 1024;

constexpr std::string_view kExifParasite = "exif-data";
constexpr std::string_view kXmpParasite = "gimp-metadata";
constexpr std::string_view kImageMetadataParasite = "gimp-image-metadata";
constexpr std::string_view kExifHeader = "Exif";
constexpr std::int64_t kExifPrefixSize = 6; // "Exif" and a 16-bit zero
constexpr std::int64_t kXmpHeaderSize = 10;
constexpr std::string_view kXmpGimpHeader = "GIMP_XMP_1";
constexpr std::array<std::string_view, 2> kXmpRawHeaders = {"<?xpacket ", "<x:xmpmeta"};

constexpr std::int32_t kXcfXmpPriority = 2;
constexpr std::int32_t kXcfExifPriority = 4;
constexpr std::int32_t kXcfIptcPriority = 5;

constexpr std::array<std::string_view, 3> kColorModes = {"GRB", "Grayscale", "Indexed"};
constexpr std::array<std::string_view, 4> kCompressions = {"None", "RLE", "Zlib", "Fractal"};

int DigitValue(char c) {
    if (c < '0' || c > '9') throw TMetaReadError("XCF version tag is not a number");
    return c - '0';
}

} // namespace

void TXcfMeta::LoadFromStream(TReaderStream& stream) {
    if (ReadHeader(stream)) ReadProperties(stream);
}

bool TXcfMeta::ReadHeader(TReaderStream& stream) {
    if (stream.ReadAtMost(static_cast<std::int64_t>(kXcfSignature.size())) != kXcfSignature) return false;
    const std::string tag = stream.ReadAtMost(4);
    if (tag != kVersionZeroTag && !(tag.size() == 4 && tag.starts_with("v0"))) return false;
    if (stream.ReadByte() != 0) return false;
    const std::uint32_t version =
        tag == kVersionZeroTag ? 0 : static_cast<std::uint32_t>(DigitValue(tag[2]) * 10 + DigitValue(tag[3]));
    const std::uint32_t width = stream.ReadU32BE();
    const std::uint32_t height = stream.ReadU32BE();
    const std::uint32_t baseType = stream.ReadU32BE();
    if (version >= kFirstVersionWithPrecision) SkipBytes(stream, 4);
    AddValue("XCFVersion", std::to_string(version));
    video::AddUnsigned(*this, "ImageWidth", width);
    video::AddUnsigned(*this, "ImageHeight", height);
    if (baseType < kColorModes.size()) AddValue("ColorMode", kColorModes[baseType]);
    return true;
}

void TXcfMeta::ReadProperties(TReaderStream& stream) {
    // Each property moves the position on by at least its 8 header bytes, so the walk ends with the stream.
    for (;;) {
        const std::uint32_t type = stream.ReadU32BE();
        if (type == kPropertyEnd) return;
        const std::uint32_t size = stream.ReadU32BE();
        if (size > stream.Remaining()) throw TMetaReadError("XCF property reaches past the end of the file");
        const std::int64_t payloadStart = stream.Position();
        // An empty compression payload would otherwise take its byte from the next property.
        if (type == kPropertyCompression && size > 0)
            ReadCompression(stream);
        else if (type == kPropertyParasites)
            ReadParasites(stream, size);
        stream.Seek(payloadStart + size);
    }
}

void TXcfMeta::ReadCompression(TReaderStream& stream) {
    const std::uint8_t compression = stream.ReadByte();
    if (compression < kCompressions.size()) AddValue("Compression", kCompressions[compression]);
}

void TXcfMeta::ReadParasites(TReaderStream& stream, std::uint32_t size) {
    const std::int64_t end = stream.Position() + size;
    while (stream.Position() < end) {
        const std::string name = ReadString(stream);
        SkipBytes(stream, 4); // flags
        const std::uint32_t dataSize = stream.ReadU32BE();
        if (dataSize > stream.Remaining() || dataSize > kMaxParasiteSize)
            throw TMetaReadError("XCF parasite size out of range");
        const std::int64_t dataStart = stream.Position();
        if (dataSize == 0) continue;
        if (name == kExifParasite)
            ReadExifParasite(stream, dataSize);
        else if (name == kXmpParasite)
            ReadXmpParasite(stream, dataSize);
        else if (name == kImageMetadataParasite)
            ReadImageMetadata(stream, dataSize);
        stream.Seek(dataStart + dataSize);
    }
}

std::string TXcfMeta::ReadString(TReaderStream& stream) {
    const std::uint32_t length = stream.ReadU32BE();
    if (length == 0) return {};
    std::string text = stream.ReadBytes(length - 1, kMaxStringLength);
    SkipBytes(stream, 1);
    return text;
}

void TXcfMeta::ReadExifParasite(TReaderStream& stream, std::uint32_t size) {
    if (size < kExifPrefixSize || stream.ReadBytes(4) != kExifHeader || stream.ReadU16BE() != 0) return;
    const auto block = stream.CopyToMemory(size - kExifPrefixSize);
    Children.GetOrAddReader<blocks::TExif>(kXcfExifPriority).LoadFromStream(*block);
}

void TXcfMeta::ReadXmpParasite(TReaderStream& stream, std::uint32_t size) {
    if (size < kXmpHeaderSize) return;
    const std::int64_t start = stream.Position();
    const std::string header = stream.ReadBytes(kXmpHeaderSize);
    std::int64_t packetStart = 0;
    if (header == kXmpGimpHeader)
        packetStart = start + kXmpHeaderSize;
    else if (header == kXmpRawHeaders[0] || header == kXmpRawHeaders[1])
        packetStart = start;
    else
        return;
    stream.Seek(packetStart);
    const auto packet = stream.CopyToMemory(start + size - packetStart);
    Children.GetOrAddReader<blocks::TXmp>(kXcfXmpPriority).LoadFromStream(*packet);
}

void TXcfMeta::ReadImageMetadata(TReaderStream& stream, std::uint32_t size) {
    const std::string xml = stream.ReadBytes(size - 1); // without the terminating zero byte
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) throw TMetaReadError(std::string("XCF metadata list is not well-formed XML: ") + result.description());
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "metadata") return;
    for (const pugi::xml_node& tag : root.children("tag")) {
        const pugi::xml_attribute name = tag.attribute("name");
        if (!name) continue;
        const TXcfTagName split = SplitTagName(name.value());
        StoreTag(split.Key, tag.text().get(), split.Group);
    }
}

void TXcfMeta::StoreTag(std::string_view key, std::string_view value, std::string_view group) {
    if (key.empty() || value.empty()) return;
    TMetaDataDictionary* target = &Values;
    if (group == "Xmp")
        target = &Children.GetOrAddReader<blocks::TXmp>(kXcfXmpPriority).Values;
    else if (group == "Exif")
        target = &Children.GetOrAddReader<blocks::TExif>(kXcfExifPriority).Values;
    else if (group == "Iptc")
        target = &Children.GetOrAddReader<blocks::TIptc>(kXcfIptcPriority).Values;
    target->AddValue(key, value);
}

TXcfTagName TXcfMeta::SplitTagName(std::string_view name) {
    TXcfTagName split;
    const std::size_t lastDot = name.rfind('.');
    std::string key(lastDot == std::string_view::npos ? name : name.substr(lastDot + 1));
    if (!key.empty() && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 'a' + 'A');
    if (key.find('/') == std::string::npos) split.Key = std::move(key);
    if (lastDot != std::string_view::npos) {
        const std::string_view first = name.substr(0, name.find('.'));
        if (first == "Exif" || first == "Xmp" || first == "Iptc") split.Group = first;
    }
    return split;
}

} // namespace qorv::image
