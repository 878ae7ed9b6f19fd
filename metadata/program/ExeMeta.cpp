#include "metadata/program/ExeMeta.h"

#include "metadata/toolkit/StreamText.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

// Program layout (little-endian; the fields used):
//   DOS header: "MZ" at 0; file offset of the PE header (4 bytes) at 0x3C.
//   PE header: "PE\0\0", then the COFF header (20 bytes): machine 2, number of sections 2, time 4, symbol table
//     4, symbol count 4, size of the optional header 2, characteristics 2.
//   Optional header: magic 0x10B (PE32) or 0x20B (PE32+); number of data directories (4 bytes) at 92 (PE32) or
//     108 (PE32+), then the directories (RVA 4, size 4 each); directory 2 is the resource table.
//   Section headers (40 bytes each) after the optional header: name 8, virtual size 4, virtual address 4, size
//     of raw data 4, pointer to raw data 4, ...
// Resource tree (offsets relative to the start of the resource table): a directory is characteristics 4, time
//   4, version 2 + 2, named entry count 2, ID entry count 2, then 8-byte entries: name or ID 4, offset 4 (high
//   bit set: a subdirectory). Level 1 is the type (16 = version), level 2 the name, level 3 the language, whose
//   entry points at a data entry: RVA 4, size 4, code page 4, reserved 4.
// Version resource: nested nodes of length 2, value length 2 (characters for text values, else bytes), type 2
//   (1 = text), key (UTF-16LE, zero-terminated), padding to 4 bytes, value, padding to 4, children up to the
//   length. "VS_VERSION_INFO" holds "StringFileInfo", which holds one string table per language ("040904B0"),
//   which holds the strings.

namespace qorv::program {

namespace {

constexpr std::uint16_t kDosSignature = 0x5A4D;    // "MZ"
constexpr std::uint32_t kPeSignature = 0x00004550; // "PE\0\0"
constexpr std::int64_t kPeOffsetField = 0x3C;
constexpr std::int64_t kCoffHeaderSize = 24; // with the signature
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kPe32DirectoryCountOffset = 92;
constexpr std::uint32_t kPe32PlusDirectoryCountOffset = 108;
constexpr std::uint32_t kResourceDirectory = 2;
constexpr std::int64_t kSectionHeaderSize = 40;
// The loader of current systems takes up to 96 sections; the rest of a larger table is not searched.
constexpr std::uint16_t kMaxSections = 96;
constexpr std::uint32_t kVersionType = 16;
constexpr std::uint32_t kSubdirectoryFlag = 0x80000000;
constexpr std::int64_t kResourceDirectorySize = 16;
constexpr std::int64_t kResourceEntrySize = 8;
// Node lengths are 16-bit: a version resource never holds more.
constexpr std::uint32_t kMaxVersionResource = 0x10000;
constexpr std::size_t kNodeHeaderSize = 6;
constexpr std::uint16_t kTextNode = 1;

struct TSection {
    std::uint32_t VirtualAddress = 0;
    std::uint32_t VirtualSize = 0;
    std::uint32_t RawSize = 0;
    std::uint32_t RawPointer = 0;
};

struct TFileSpan {
    std::int64_t Offset = 0;
    std::int64_t Length = 0; // the bytes the section holds from there
};

// The file bytes an RVA maps to: inside a section's raw data, which may be shorter than its virtual size.
std::optional<TFileSpan> MapRva(const std::vector<TSection>& sections, std::uint32_t rva) {
    for (const TSection& section : sections) {
        if (rva < section.VirtualAddress) continue;
        const std::uint32_t inSection = rva - section.VirtualAddress;
        if (inSection >= section.RawSize) continue;
        return TFileSpan{static_cast<std::int64_t>(section.RawPointer) + inSection,
                         static_cast<std::int64_t>(section.RawSize - inSection)};
    }
    return std::nullopt;
}

// The offset (relative to the resource table) an entry of the directory at dirOffset points to: the entry with
// that ID, or the first entry when id is empty.
std::optional<std::uint32_t> FindResourceEntry(TReaderStream& stream, std::int64_t tableStart, std::uint32_t dirOffset,
                                               std::optional<std::uint32_t> id) {
    stream.Seek(tableStart + dirOffset + 12);
    const std::uint32_t count = static_cast<std::uint32_t>(stream.ReadU16LE()) + stream.ReadU16LE();
    for (std::uint32_t i = 0; i < count; ++i) {
        stream.Seek(tableStart + dirOffset + kResourceDirectorySize +
                    static_cast<std::int64_t>(i) * kResourceEntrySize);
        const std::uint32_t name = stream.ReadU32LE();
        const std::uint32_t target = stream.ReadU32LE();
        if (!id || name == *id) return target;
    }
    return std::nullopt;
}

struct TNode {
    std::string Key;
    std::string_view Value;    // text nodes: the UTF-16LE text up to the node's end
    std::string_view Children; // the node's children, from the first to the node's end
};

std::size_t AlignTo4(std::size_t offset) {
    return (offset + 3) & ~static_cast<std::size_t>(3);
}

// The node at offset in block (offsets from the start of the resource, to which padding is aligned); nullopt when
// no whole node header is left. offset moves to the next sibling.
std::optional<TNode> ReadNode(std::string_view block, std::size_t& offset, std::size_t end) {
    if (offset > end || end - offset < kNodeHeaderSize) return std::nullopt;
    const auto u16At = [&](std::size_t at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(block[at]) |
                                          static_cast<unsigned char>(block[at + 1]) << 8);
    };
    const std::uint16_t length = u16At(offset);
    const std::uint16_t valueLength = u16At(offset + 2);
    const std::uint16_t type = u16At(offset + 4);
    // A length below the header would not move on to the next node; one past the parent's end is cut to it.
    if (length < kNodeHeaderSize) throw TMetaReadError("Version resource node too short");
    const std::size_t nodeEnd = std::min(end, offset + length);

    TNode node;
    std::size_t keyEnd = offset + kNodeHeaderSize;
    while (keyEnd + 2 <= nodeEnd && (block[keyEnd] != 0 || block[keyEnd + 1] != 0))
        keyEnd += 2;
    node.Key =
        DecodeText(block.substr(offset + kNodeHeaderSize, keyEnd - offset - kNodeHeaderSize), TTextEncoding::Utf16LE);
    const std::size_t valueStart = std::min(AlignTo4(keyEnd + 2), nodeEnd);
    const std::size_t valueBytes = type == kTextNode ? 2u * valueLength : valueLength;
    const std::size_t childrenStart = std::min(AlignTo4(std::min(valueStart + valueBytes, nodeEnd)), nodeEnd);
    // Writers disagree on whether a text value's length counts characters or bytes: the text runs to its zero.
    if (type == kTextNode && valueLength != 0) {
        std::size_t valueEnd = valueStart;
        while (valueEnd + 2 <= nodeEnd && (block[valueEnd] != 0 || block[valueEnd + 1] != 0))
            valueEnd += 2;
        node.Value = block.substr(valueStart, valueEnd - valueStart);
    }
    node.Children = block.substr(childrenStart, nodeEnd - childrenStart);
    offset = AlignTo4(nodeEnd);
    return node;
}

// The children of a node, each with its offset from the start of the resource.
std::vector<TNode> ReadChildren(std::string_view block, std::string_view children) {
    std::vector<TNode> nodes;
    std::size_t offset = static_cast<std::size_t>(children.data() - block.data());
    const std::size_t end = offset + children.size();
    while (std::optional<TNode> node = ReadNode(block, offset, end))
        nodes.push_back(std::move(*node));
    return nodes;
}

using TStrings = std::map<std::string, std::string>;

// The strings of the first string table, the first value of a name kept.
TStrings ReadStringFileInfo(std::string_view block) {
    TStrings strings;
    std::size_t offset = 0;
    const std::optional<TNode> root = ReadNode(block, offset, block.size());
    if (!root) return strings;
    for (const TNode& info : ReadChildren(block, root->Children)) {
        if (info.Key != "StringFileInfo") continue;
        const std::vector<TNode> tables = ReadChildren(block, info.Children);
        if (tables.empty()) break;
        for (const TNode& string : ReadChildren(block, tables.front().Children))
            strings.try_emplace(string.Key, DecodeText(string.Value, TTextEncoding::Utf16LE));
        break;
    }
    return strings;
}

// The version resource's bytes; empty when the file is no PE program or has none.
std::string ReadVersionResource(TReaderStream& stream) {
    if (stream.Size() < kPeOffsetField + 4 || stream.ReadU16LE() != kDosSignature) return {};
    stream.Seek(kPeOffsetField);
    const std::uint32_t peOffset = stream.ReadU32LE();
    // A DOS program, or one of the older 16-bit formats: no PE header to read.
    if (peOffset > stream.Size() || stream.Size() - peOffset < kCoffHeaderSize) return {};
    stream.Seek(peOffset);
    if (stream.ReadU32LE() != kPeSignature) return {};
    stream.ReadU16LE(); // machine
    const std::uint16_t sectionCount = stream.ReadU16LE();
    stream.SeekRelative(12);
    const std::uint16_t optionalSize = stream.ReadU16LE();
    stream.ReadU16LE(); // characteristics

    const std::int64_t optionalStart = static_cast<std::int64_t>(peOffset) + kCoffHeaderSize;
    const std::uint16_t magic = stream.ReadU16LE();
    if (magic != kPe32Magic && magic != kPe32PlusMagic) return {};
    const std::uint32_t countOffset = magic == kPe32Magic ? kPe32DirectoryCountOffset : kPe32PlusDirectoryCountOffset;
    const std::uint32_t resourceEntryEnd = countOffset + 4 + (kResourceDirectory + 1) * 8;
    if (optionalSize < resourceEntryEnd) return {};
    stream.Seek(optionalStart + countOffset);
    if (stream.ReadU32LE() <= kResourceDirectory) return {};
    stream.SeekRelative(kResourceDirectory * 8);
    const std::uint32_t resourceRva = stream.ReadU32LE();
    if (resourceRva == 0) return {};

    std::vector<TSection> sections;
    for (std::uint16_t i = 0; i < std::min(sectionCount, kMaxSections); ++i) {
        stream.Seek(optionalStart + optionalSize + i * kSectionHeaderSize + 8);
        TSection section;
        section.VirtualSize = stream.ReadU32LE();
        section.VirtualAddress = stream.ReadU32LE();
        section.RawSize = stream.ReadU32LE();
        section.RawPointer = stream.ReadU32LE();
        sections.push_back(section);
    }
    const std::optional<TFileSpan> table = MapRva(sections, resourceRva);
    if (!table) return {};

    // Three fixed steps down the tree: the version type, its first name, that name's first language, whose
    // entry points at the data entry rather than at a directory.
    std::uint32_t offset = 0;
    for (int level = 0; level < 3; ++level) {
        const std::optional<std::uint32_t> id = level == 0 ? std::optional<std::uint32_t>(kVersionType) : std::nullopt;
        const std::optional<std::uint32_t> target = FindResourceEntry(stream, table->Offset, offset, id);
        if (!target) return {};
        if (((*target & kSubdirectoryFlag) != 0) != (level < 2)) throw TMetaReadError("Damaged resource tree");
        offset = *target & ~kSubdirectoryFlag;
    }
    stream.Seek(table->Offset + offset);
    const std::uint32_t dataRva = stream.ReadU32LE();
    const std::uint32_t dataSize = stream.ReadU32LE();
    const std::optional<TFileSpan> data = MapRva(sections, dataRva);
    if (!data) return {};
    stream.Seek(data->Offset);
    return stream.ReadBytes(std::min<std::int64_t>({dataSize, data->Length, kMaxVersionResource}));
}

} // namespace

void TExeMeta::LoadFromFile(const std::string& fileName) {
    TFileReaderStream stream(fileName);
    const TStrings strings = ReadStringFileInfo(ReadVersionResource(stream));
    const auto get = [&](const std::string& name) {
        const auto found = strings.find(name);
        return found == strings.end() ? std::string() : found->second;
    };
    const std::string version = get("ProductVersion");
    AddValue("Product", get("ProductName"));
    AddValue("Version", version);
    const std::size_t firstDot = version.find('.');
    AddValue("VersionMajor", version.substr(0, firstDot));
    if (firstDot != std::string::npos) {
        const std::size_t secondDot = version.find('.', firstDot + 1);
        AddValue("VersionMinor",
                 version.substr(firstDot + 1, secondDot == std::string::npos ? secondDot : secondDot - firstDot - 1));
    }
    AddValue("FileVersion", get("FileVersion"));
    AddValue("Company", get("CompanyName"));
    AddValue("Description", get("FileDescription"));
}

} // namespace qorv::program
