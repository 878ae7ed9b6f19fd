#include "core/MoCatalog.h"

#include "platform/FileReads.h"

#include <algorithm>

namespace qorv {

namespace {

// File layout (all fields 32-bit, in the byte order the magic number reveals):
//   0  magic 0x950412de
//   4  revision (major in the high 16 bits; 0 and 1 share this layout)
//   8  N, the number of strings
//  12  O, offset of the table of original strings
//  16  T, offset of the table of translated strings
//  20  S and 24 H, size and offset of a hash table (not needed: lookups use the sorted entries)
// Each table holds N descriptors {length, offset}; a string is `length` bytes at `offset`, followed by a zero
// byte that the length does not count.
constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kMagicSwapped = 0xde120495;
constexpr std::size_t kHeaderSize = 28;
constexpr std::uint32_t kMaxMajorRevision = 1;
constexpr std::size_t kDescriptorSize = 8;

class CatalogueBytes {
public:
    CatalogueBytes(std::string_view bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

    std::uint32_t U32At(std::uint64_t offset) const {
        if (offset > bytes_.size() || bytes_.size() - offset < 4) throw EMoCatalogError("Catalogue truncated");
        const auto byte = [&](std::uint64_t i) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[i]));
        };
        if (bigEndian_) return byte(offset) << 24 | byte(offset + 1) << 16 | byte(offset + 2) << 8 | byte(offset + 3);
        return byte(offset + 3) << 24 | byte(offset + 2) << 16 | byte(offset + 1) << 8 | byte(offset);
    }

    // Checks that the table of `count` descriptors at `tableOffset` lies inside the file.
    void CheckTable(std::uint64_t tableOffset, std::uint64_t count) const {
        if (tableOffset > bytes_.size() || count > (bytes_.size() - tableOffset) / kDescriptorSize)
            throw EMoCatalogError("Catalogue string table out of bounds");
    }

    // Reads descriptor `index` of a checked table and checks its string, zero byte included.
    void ReadString(std::uint64_t tableOffset, std::uint32_t index, std::uint32_t& offset,
                    std::uint32_t& length) const {
        const std::uint64_t at = tableOffset + std::uint64_t{index} * kDescriptorSize;
        length = U32At(at);
        offset = U32At(at + 4);
        if (offset >= bytes_.size() || length >= bytes_.size() - offset)
            throw EMoCatalogError("Catalogue string out of bounds");
        if (bytes_[std::size_t{offset} + length] != '\0') throw EMoCatalogError("Catalogue string not terminated");
    }

private:
    std::string_view bytes_;
    bool bigEndian_;
};

bool IsBigEndianCatalogue(std::string_view bytes) {
    if (bytes.size() < kHeaderSize) throw EMoCatalogError("Catalogue too short");
    const std::uint32_t little = CatalogueBytes(bytes, false).U32At(0);
    if (little == kMagic) return false;
    if (little == kMagicSwapped) return true;
    throw EMoCatalogError("Not a message catalogue");
}

} // namespace

TMoCatalog TMoCatalog::FromBytes(std::string bytes) {
    if (bytes.size() > kMaxFileSize) throw EMoCatalogError("Catalogue too large");
    const CatalogueBytes reader(bytes, IsBigEndianCatalogue(bytes));
    if (reader.U32At(4) >> 16 > kMaxMajorRevision) throw EMoCatalogError("Unsupported catalogue revision");
    const std::uint32_t count = reader.U32At(8);
    const std::uint32_t originals = reader.U32At(12);
    const std::uint32_t translations = reader.U32At(16);
    reader.CheckTable(originals, count);
    reader.CheckTable(translations, count);

    TMoCatalog catalogue;
    catalogue.entries_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Entry entry{};
        reader.ReadString(originals, i, entry.originalOffset, entry.originalLength);
        reader.ReadString(translations, i, entry.translationOffset, entry.translationLength);
        if (entry.originalLength > 0) catalogue.entries_.push_back(entry);
    }
    catalogue.bytes_ = std::move(bytes);

    const auto byOriginal = [&catalogue](const Entry& a, const Entry& b) {
        return catalogue.OriginalOf(a) < catalogue.OriginalOf(b);
    };
    std::stable_sort(catalogue.entries_.begin(), catalogue.entries_.end(), byOriginal);
    const auto sameOriginal = [&catalogue](const Entry& a, const Entry& b) {
        return catalogue.OriginalOf(a) == catalogue.OriginalOf(b);
    };
    catalogue.entries_.erase(std::unique(catalogue.entries_.begin(), catalogue.entries_.end(), sameOriginal),
                             catalogue.entries_.end());
    return catalogue;
}

TMoCatalog TMoCatalog::LoadFromFile(const std::string& path) {
    std::string bytes;
    switch (ReadWholeFileInto(path, kMaxFileSize, bytes)) {
    case TWholeFileRead::Done:
        return FromBytes(std::move(bytes));
    case TWholeFileRead::CannotOpen:
        throw EMoCatalogError("Cannot open catalogue " + path);
    case TWholeFileRead::TooLarge:
        throw EMoCatalogError("Catalogue too large: " + path);
    case TWholeFileRead::NotAFile:
    case TWholeFileRead::ReadFailed:
        break;
    }
    throw EMoCatalogError("Cannot read catalogue " + path);
}

std::string_view TMoCatalog::OriginalOf(const Entry& entry) const {
    return std::string_view(bytes_).substr(entry.originalOffset, entry.originalLength);
}

std::string_view TMoCatalog::TranslationOf(const Entry& entry) const {
    return std::string_view(bytes_).substr(entry.translationOffset, entry.translationLength);
}

std::optional<std::string_view> TMoCatalog::Lookup(std::string_view original) const {
    if (original.empty()) return std::nullopt;
    const auto found =
        std::lower_bound(entries_.begin(), entries_.end(), original,
                         [this](const Entry& entry, std::string_view text) { return OriginalOf(entry) < text; });
    if (found == entries_.end() || OriginalOf(*found) != original) return std::nullopt;
    const std::string_view translation = TranslationOf(*found);
    if (translation.empty()) return std::nullopt;
    return translation;
}

std::optional<std::string_view> TMoCatalog::Lookup(std::string_view context, std::string_view original) const {
    std::string key;
    key.reserve(context.size() + 1 + original.size());
    key.append(context).push_back(kContextSeparator);
    key.append(original);
    return Lookup(key);
}

} // namespace qorv
