// Programs: minimal PE files built in code with a version resource, read through the file as the item list
// does, compared with exiftool where it reads them; files that are no PE program and damaged resource trees.
#include "metadata/program/ExeMeta.h"
#include "metadata/MetaFileFactory.h"

#include "support/ByteWriter.h"
#include "support/ErrorOf.h"
#include "support/MediaTools.h"
#include "support/TempDir.h"
#include "support/Utf16Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace qorv::program {
namespace {

using test::ByteWriter;
using ValuesExe = std::map<std::string, std::string>;
using Strings = std::vector<std::pair<std::string, std::string>>;

// The section's RVA serves both as the data directory entry and as the base for the data entry's
// RVA. kSectionFileOffset is where PeFile places the section when few headers precede it, and the
// damage test patches bytes relative to it.
constexpr std::uint32_t kSectionRva = 0x2000;
constexpr std::uint32_t kSectionFileOffset = 0x400;

void Align4(ByteWriter& out) {
    // Pads to the next multiple of 4; the outer modulo turns a full 4 into 0, so size 8 adds
    // nothing and size 6 adds 2.
    out.Fill((4 - out.Size() % 4) % 4);
}

// A version-resource node: header, key, value and children, each padded to 4 bytes.
std::string Node(const std::string& key, const std::string& value, std::uint16_t valueLength, std::uint16_t type,
                 const std::vector<std::string>& children = {}) {
    ByteWriter body;
    // Six placeholder bytes for length, value length and type, patched below once the size is
    // known; then the key in UTF-16 and a 16-bit terminator.
    body.Fill(6).Append(test::Utf16Bytes("", key, true)).U16LE(0);
    Align4(body);
    body.Append(value);
    for (const std::string& child : children) {
        Align4(body);
        body.Append(child);
    }
    std::string bytes = body.Str();
    // The length counts the whole node with its children but no padding after the last one; byte
    // 5, the type's high byte, stays zero.
    bytes[0] = static_cast<char>(bytes.size() & 0xFF);
    bytes[1] = static_cast<char>(bytes.size() >> 8);
    bytes[2] = static_cast<char>(valueLength & 0xFF);
    bytes[3] = static_cast<char>(valueLength >> 8);
    bytes[4] = static_cast<char>(type);
    return bytes;
}

std::string StringNode(const std::string& key, const std::string& value) {
    // A text value carries its own two-byte terminator, and its value length counts 16-bit units,
    // hence half the byte count.
    const std::string text = test::Utf16Bytes("", value, true) + std::string(2, '\0');
    return Node(key, text, static_cast<std::uint16_t>(text.size() / 2), 1);
}

std::string VersionResource(const std::vector<Strings>& languages) {
    std::vector<std::string> tables;
    // One string table per language, named by these ids in order, so languages holds at most three
    // entries.
    const char* ids[] = {"040904B0", "040704B0", "040C04B0"};
    for (std::size_t i = 0; i < languages.size(); ++i) {
        std::vector<std::string> strings;
        for (const auto& [key, value] : languages[i])
            strings.push_back(StringNode(key, value));
        tables.push_back(Node(ids[i], "", 0, 1, strings));
    }
    // The fixed part is the signature and 48 zero bytes, 52 bytes in all, which is passed as its
    // value length.
    const std::string fixed = ByteWriter().U32LE(0xFEEF04BD).Fill(48).Str();
    // A binary (type 0) language and code page pair; VarFileInfo comes before StringFileInfo, so
    // the strings are not the first child.
    const std::string translation = Node("Translation", ByteWriter().U16LE(0x409).U16LE(1200).Str(), 4, 0);
    return Node("VS_VERSION_INFO", fixed, 52, 0,
                {Node("VarFileInfo", "", 0, 1, {translation}), Node("StringFileInfo", "", 0, 1, tables)});
}

// The resource section: the tree type 16 > name 1 > language 0x409 > data entry, then the version resource.
std::string ResourceSection(const std::string& version, std::uint32_t typeId = 16) {
    ByteWriter out;
    // Each directory is 16 header bytes (12 zeros, no named entries, one ID entry) plus one 8-byte
    // entry, 24 bytes in all, so the levels sit at 0x00, 0x18 and 0x30 and the data entry at 0x48.
    const auto directory = [&](std::uint32_t id, std::uint32_t target) {
        out.Fill(12).U16LE(0).U16LE(1).U32LE(id).U32LE(target);
    };
    // The high bit marks a subdirectory offset; the language level points at 0x48 without it, so
    // that entry is a leaf.
    directory(typeId, 0x80000000u | 0x18);
    directory(1, 0x80000000u | 0x30);
    directory(0x409, 0x48);
    // The data entry gives the version data's RVA at section offset 0x58, right after this 16-byte
    // entry, then its size, a code page and a reserved word.
    out.U32LE(kSectionRva + 0x58).U32LE(static_cast<std::uint32_t>(version.size())).U32LE(0).U32LE(0);
    out.Fill(0x58 - out.Size()).Append(version);
    return out.Str();
}

// With `sectionsBefore` empty sections ahead of the resource section in the section table.
std::string PeFile(const std::string& resources, bool plus = false, std::uint16_t sectionsBefore = 0) {
    const std::uint16_t optionalSize = plus ? 240 : 224;
    ByteWriter out;
    // The DOS part ends at 0x3C, where the offset 0x40 of the PE signature is stored.
    out.Append("MZ").Fill(0x3A).U32LE(0x40);
    out.Append(std::string("PE\0\0", 4)).U16LE(plus ? 0x8664 : 0x14C).U16LE(sectionsBefore + 1);
    // Twelve zero bytes for time stamp, symbol table pointer and symbol count.
    out.Fill(12).U16LE(optionalSize);
    out.U16LE(0x0102);
    const std::size_t optionalStart = out.Size();
    // Magic, then zeros up to the count of data directories: 2 + 90 + 4 + 16·8 = 224 and 2 + 106 +
    // 4 + 128 = 240, as the check below confirms.
    out.U16LE(plus ? 0x20B : 0x10B).Fill(plus ? 106 : 90).U32LE(16);
    // Only directory 2, the resource table, is filled.
    for (int i = 0; i < 16; ++i)
        out.U32LE(i == 2 ? kSectionRva : 0).U32LE(i == 2 ? static_cast<std::uint32_t>(resources.size()) : 0);
    EXPECT_EQ(out.Size() - optionalStart, optionalSize);
    for (std::uint16_t i = 0; i < sectionsBefore; ++i)
        out.Append(".empty").Fill(2).U32LE(0).U32LE(0x1000).Fill(24);
    // Rounds up to 512 bytes, e.g. 0x1A3 to 0x200; an empty resource string gives 0.
    const std::uint32_t rawSize = static_cast<std::uint32_t>((resources.size() + 0x1FF) & ~0x1FFu);
    // The section starts at the first 512-byte boundary after the section table. With no sections
    // before it the headers end at 0x160, so the floor of 0x400 wins; 96 empty sections push it to
    // 0x1200.
    const auto fileOffset =
        std::max(kSectionFileOffset, static_cast<std::uint32_t>((out.Size() + 40 + 0x1FF) & ~std::size_t{0x1FF}));
    out.Append(".rsrc").Fill(3).U32LE(static_cast<std::uint32_t>(resources.size())).U32LE(kSectionRva);
    // Characteristics: initialized data, readable.
    out.U32LE(rawSize).U32LE(fileOffset).Fill(12).U32LE(0x40000040);
    out.Fill(fileOffset - out.Size()).Append(resources).Fill(rawSize - resources.size());
    return out.Str();
}

struct LoadedExe {
    ValuesExe Own;
    std::string Error;
};

LoadedExe LoadExe(const std::string& bytes, const std::string& name = "program.exe") {
    test::TempDir dir;
    const std::string path = dir.WriteFile(name, bytes);
    // The reader is chosen by the extension, as for any listed item, rather than named by type.
    std::unique_ptr<TMetaData> reader = TMetaFileFactory::CreateReader(".exe");
    LoadedExe loaded;
    // ErrorOf gives the message of a throw, or "(no error)" when there is none; values are copied
    // after either outcome so tests can see that a failure left nothing.
    loaded.Error = test::ErrorOf([&] { reader->LoadFromFile(path); });
    loaded.Own = {reader->Values.Values().begin(), reader->Values.Values().end()};
    return loaded;
}

const Strings kFullStrings = {{"CompanyName", "Example Ltd."},     {"FileDescription", "Example tool"},
                              {"FileVersion", "4.17.0.1 (build)"}, {"ProductName", "Example Suite"},
                              {"ProductVersion", "4.17.0.1"},      {"Comments", "not stored"}};

TEST(ExeMeta, VersionStringsOfTheFirstLanguage) {
    const ValuesExe expected = {{"product", "Example Suite"},
                                {"version", "4.17.0.1"},
                                {"versionmajor", "4"},
                                {"versionminor", "17"},
                                {"fileversion", "4.17.0.1 (build)"},
                                {"company", "Example Ltd."},
                                {"description", "Example tool"}};
    // The second table's product name must not replace the first's.
    const std::string version = VersionResource({kFullStrings, {{"ProductName", "Zweite Sprache"}}});
    for (const bool plus : {false, true}) {
        const LoadedExe loaded = LoadExe(PeFile(ResourceSection(version), plus));
        EXPECT_EQ(loaded.Error, "(no error)");
        // PE32 and PE32+ must give the same values; Comments is present in the strings but yields
        // no key.
        EXPECT_EQ(loaded.Own, expected) << plus;
    }
}

TEST(ExeMeta, ProductVersionParts) {
    const std::vector<std::pair<std::string, ValuesExe>> cases = {
        {"5", {{"version", "5"}, {"versionmajor", "5"}}},
        {"", {}},
        {"2.0", {{"version", "2.0"}, {"versionmajor", "2"}, {"versionminor", "0"}}},
        {"1, 2, 3", {{"version", "1, 2, 3"}, {"versionmajor", "1, 2, 3"}}},
    };
    // The major part is the text before the first dot and the minor the next; "1, 2, 3" has no
    // dot, so all of it becomes the major, and an empty version stores nothing.
    for (const auto& [productVersion, expected] : cases) {
        const LoadedExe loaded =
            LoadExe(PeFile(ResourceSection(VersionResource({{{"ProductVersion", productVersion}}}))));
        EXPECT_EQ(loaded.Own, expected) << productVersion;
    }
}

TEST(ExeMeta, FilesWithoutVersionResourceGiveNothing) {
    const std::string version = VersionResource({kFullStrings});
    std::string noPeHeader = PeFile(ResourceSection(version));
    // The PE header offset becomes 0xFFF0, past the end of the file.
    noPeHeader[0x3C] = static_cast<char>(0xF0);
    noPeHeader[0x3D] = static_cast<char>(0xFF);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"text", "This is no program at all, just a text file named .exe\n"},
        {"empty", ""},
        {"DOS program", ByteWriter().Append("MZ").Fill(0x3A).U32LE(0).Fill(64).Str()},
        {"PE header beyond the end", noPeHeader},
        {"icon resources only", PeFile(ResourceSection(version, 3))},
        {"no resource table", PeFile("")},
    };
    for (const auto& [name, bytes] : cases) {
        const LoadedExe loaded = LoadExe(bytes);
        EXPECT_EQ(loaded.Error, "(no error)") << name;
        EXPECT_TRUE(loaded.Own.empty()) << name;
    }
}

TEST(ExeMeta, DamagedResourcesStopTheReading) {
    const std::string good = PeFile(ResourceSection(VersionResource({kFullStrings})));
    std::string leafAsDirectory = good;
    // Sets the high byte of the language entry's target, so the leaf looks like a subdirectory.
    leafAsDirectory[kSectionFileOffset + 0x30 + 16 + 7] = static_cast<char>(0x80);
    std::string shortNode = good;
    // The version node's length becomes 2, shorter than its own header.
    shortNode[kSectionFileOffset + 0x58] = 2;
    shortNode[kSectionFileOffset + 0x59] = 0;
    // Cuts the file 8 bytes into the version resource.
    std::string cut = good.substr(0, kSectionFileOffset + 0x60);
    for (const std::string& bytes : {leafAsDirectory, shortNode, cut}) {
        const LoadedExe loaded = LoadExe(bytes);
        EXPECT_NE(loaded.Error, "(no error)");
        EXPECT_TRUE(loaded.Own.empty());
    }
}

TEST(ExeMeta, ResourcesInTheFirst96SectionsAreFoundAndBeyondThemNot) {
    const std::string version = VersionResource({kFullStrings});
    // 95 empty sections make the resource section the 96th; 96 make it the 97th.
    for (const std::uint16_t before : {std::uint16_t{95}, std::uint16_t{96}}) {
        const LoadedExe loaded = LoadExe(PeFile(ResourceSection(version), false, before));
        EXPECT_EQ(loaded.Error, "(no error)");
        EXPECT_EQ(loaded.Own.count("product"), before == 95 ? 1u : 0u) << before;
    }
}

TEST(ExeMeta, AgreesWithExifTool) {
    if (!test::HasTool("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    test::TempDir dir;
    // Here TExeMeta is used directly, so the comparison does not go through extension lookup.
    const std::string path = dir.WriteFile("tool.exe", PeFile(ResourceSection(VersionResource({kFullStrings}))));
    const nlohmann::json tags = test::ExifToolNumbers(path);
    TExeMeta reader;
    reader.LoadFromFile(path);
    // Each pair maps an exiftool tag name to this reader's key.
    const std::vector<std::pair<const char*, const char*>> pairs = {{"ProductName", "Product"},
                                                                    {"ProductVersion", "Version"},
                                                                    {"FileVersion", "FileVersion"},
                                                                    {"CompanyName", "Company"},
                                                                    {"FileDescription", "Description"}};
    for (const auto& [theirs, ours] : pairs) {
        ASSERT_TRUE(tags.contains(theirs)) << theirs << "\n" << tags.dump(1);
        EXPECT_EQ(reader.GetValue(ours), tags[theirs].get<std::string>()) << theirs;
    }
}

} // namespace
} // namespace qorv::program
