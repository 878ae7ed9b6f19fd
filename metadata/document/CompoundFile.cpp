#include "metadata/document/CompoundFile.h"

#include "metadata/toolkit/StreamText.h"

#include <algorithm>
#include <limits>

// Header (the first 512 bytes, little-endian; the fields used):
//   0    8    signature D0 CF 11 E0 A1 B1 1A E1 (the first 4 bytes checked)
//   30   2    sector shift: sector size = 2^shift (9 or 12)
//   32   2    mini sector shift (6)
//   44   4    number of FAT sectors
//   48   4    first directory sector
//   56   4    mini stream cutoff size (4096): smaller streams live in the mini stream
//   60   4    first mini FAT sector
//   64   4    number of mini FAT sectors
//   76   436  the first 109 FAT sector numbers
// Sector n lies at (n + 1) * sector size. A FAT entry holds the number of the next sector of a chain; 0xFFFFFFFE
// ends a chain, 0xFFFFFFFF is unused.
// Directory entry (128 bytes): name (64 bytes UTF-16LE with its terminator), name length in bytes with the
// terminator (2 at 64), object type (1 at 66; 2 = stream, 5 = root), first sector (4 at 116), size (8 at 120).
// The root entry's first sector and size describe the mini stream, cut in mini sectors that the mini FAT chains.

namespace qorv::document {

namespace {

constexpr std::uint8_t kSignature[] = {0xD0, 0xCF, 0x11, 0xE0};
constexpr std::int64_t kHeaderSize = 512;
constexpr std::uint16_t kSmallSectorShift = 9;
constexpr std::uint16_t kLargeSectorShift = 12;
constexpr std::uint16_t kMiniSectorShift = 6;
constexpr std::uint32_t kHeaderFatSectors = 109;
constexpr std::int64_t kHeaderFatOffset = 76;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kUnused = 0xFFFFFFFF;
constexpr std::size_t kEntrySize = 128;
constexpr std::size_t kMaxNameBytes = 64;
// Far beyond any message (a few hundred entries, a mini stream and mini FAT of some megabytes); larger
// structures are taken for damage rather than read into memory.
constexpr std::size_t kMaxDirectoryBytes = 8 * 1024 * 1024;
constexpr std::size_t kMaxMiniFatBytes = 4 * 1024 * 1024;
constexpr std::uint64_t kMaxMiniStreamBytes = 64 * 1024 * 1024;
constexpr std::uint64_t kMaxStreamBytes = 64 * 1024 * 1024;

std::uint16_t U16At(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                      static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

std::uint32_t U32At(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + 3])) << 24;
}

void AppendTableEntries(std::vector<std::uint32_t>& table, std::string_view sector) {
    for (std::size_t offset = 0; offset + 4 <= sector.size(); offset += 4)
        table.push_back(U32At(sector, offset));
}

std::string_view TrimEntryName(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

TCompoundEntry ParseEntry(std::string_view bytes) {
    TCompoundEntry entry;
    const std::size_t nameLength = std::min<std::size_t>(U16At(bytes, 64), kMaxNameBytes);
    entry.Name = std::string(TrimEntryName(DecodeText(bytes.substr(0, nameLength), TTextEncoding::Utf16LE)));
    entry.Type = static_cast<std::uint8_t>(bytes[66]);
    entry.FirstSector = U32At(bytes, 116);
    entry.Size = U32At(bytes, 120) | static_cast<std::uint64_t>(U32At(bytes, 124)) << 32;
    return entry;
}

} // namespace

std::optional<TCompoundFile> TCompoundFile::Open(TReaderStream& stream) {
    if (stream.Remaining() < kHeaderSize) return std::nullopt;
    TCompoundFile file(stream);
    file.base_ = stream.Position();
    const std::string header = stream.ReadBytes(kHeaderSize);
    if (!std::equal(std::begin(kSignature), std::end(kSignature), header.begin(),
                    [](std::uint8_t expected, char got) { return expected == static_cast<std::uint8_t>(got); }))
        return std::nullopt;

    const std::uint16_t sectorShift = U16At(header, 30);
    const std::uint16_t miniSectorShift = U16At(header, 32);
    // Other sizes do not occur in valid files; accepting them would let a header choose the size of every read.
    if ((sectorShift != kSmallSectorShift && sectorShift != kLargeSectorShift) || miniSectorShift != kMiniSectorShift)
        throw TMetaReadError("Compound file with an unknown sector size");
    file.sectorSize_ = 1u << sectorShift;
    file.miniSectorSize_ = 1u << miniSectorShift;
    file.miniStreamCutoff_ = U32At(header, 56);

    std::vector<std::uint32_t> fatSectors;
    const std::uint32_t fatSectorCount = std::min(U32At(header, 44), kHeaderFatSectors);
    for (std::uint32_t i = 0; i < fatSectorCount; ++i) {
        const std::uint32_t sector = U32At(header, static_cast<std::size_t>(kHeaderFatOffset) + 4 * i);
        if (sector == kUnused) break;
        fatSectors.push_back(sector);
    }
    file.ReadFat(fatSectors);
    file.ReadDirectory(U32At(header, 48));
    file.ReadMiniFat(U32At(header, 60), U32At(header, 64));
    if (!file.entries_.empty()) {
        const TCompoundEntry& root = file.entries_.front();
        std::optional<std::string> mini =
            file.ReadChain(root.FirstSector, std::min(root.Size, kMaxMiniStreamBytes), file.fat_.size());
        if (!mini) throw TMetaReadError("Compound file mini stream beyond the end of the file");
        file.miniStream_ = std::move(*mini);
    }
    return file;
}

std::optional<std::string> TCompoundFile::ReadStream(const TCompoundEntry& entry) const {
    if (entry.Size == 0) return std::string();
    if (entry.Size > kMaxStreamBytes) return std::nullopt;
    if (entry.Size < miniStreamCutoff_) return ReadMiniChain(entry.FirstSector, entry.Size);
    return ReadChain(entry.FirstSector, entry.Size, fat_.size());
}

std::optional<std::string> TCompoundFile::ReadSector(std::uint32_t sector) const {
    const std::int64_t offset = base_ + (static_cast<std::int64_t>(sector) + 1) * sectorSize_;
    if (offset > stream_->Size() || stream_->Size() - offset < sectorSize_) return std::nullopt;
    stream_->Seek(offset);
    return stream_->ReadBytes(sectorSize_);
}

// A chain ends at the end mark, at a number outside the table, and where it comes back to a sector it has been
// through: a looping chain would otherwise read the same sectors until the step limit.
std::vector<std::uint32_t> TCompoundFile::FollowChain(const std::vector<std::uint32_t>& table, std::uint32_t first,
                                                      std::size_t maxLength) {
    std::vector<std::uint32_t> chain;
    std::vector<bool> visited(table.size());
    for (std::uint32_t sector = first;
         sector != kEndOfChain && sector < table.size() && !visited[sector] && chain.size() < maxLength;
         sector = table[sector]) {
        visited[sector] = true;
        chain.push_back(sector);
    }
    return chain;
}

std::optional<std::string> TCompoundFile::ReadChain(std::uint32_t first, std::uint64_t size,
                                                    std::size_t maxSectors) const {
    std::string bytes;
    for (const std::uint32_t sector : FollowChain(fat_, first, maxSectors)) {
        if (bytes.size() >= size) break;
        std::optional<std::string> piece = ReadSector(sector);
        if (!piece) return std::nullopt;
        bytes += *piece;
    }
    if (bytes.size() > size) bytes.resize(static_cast<std::size_t>(size));
    return bytes;
}

std::optional<std::string> TCompoundFile::ReadMiniChain(std::uint32_t first, std::uint64_t size) const {
    std::string bytes;
    for (const std::uint32_t sector : FollowChain(miniFat_, first, miniFat_.size())) {
        if (bytes.size() >= size) break;
        const std::uint64_t offset = static_cast<std::uint64_t>(sector) * miniSectorSize_;
        if (offset > miniStream_.size()) return std::nullopt;
        const std::size_t start = static_cast<std::size_t>(offset);
        // The mini stream ends with the root entry's size, which need not fill its last mini sector.
        const std::size_t length = std::min<std::size_t>(
            miniSectorSize_, std::min<std::uint64_t>(size - bytes.size(), miniStream_.size() - start));
        if (length == 0) return std::nullopt;
        bytes.append(miniStream_, start, length);
    }
    return bytes;
}

// Only the FAT sectors the header lists are read: chains that run into sectors listed in DIFAT sectors end there.
void TCompoundFile::ReadFat(const std::vector<std::uint32_t>& fatSectors) {
    for (const std::uint32_t sector : fatSectors) {
        const std::optional<std::string> bytes = ReadSector(sector);
        if (!bytes) throw TMetaReadError("Compound file FAT sector beyond the end of the file");
        AppendTableEntries(fat_, *bytes);
    }
}

void TCompoundFile::ReadDirectory(std::uint32_t firstSector) {
    const std::size_t maxSectors = kMaxDirectoryBytes / sectorSize_;
    const std::vector<std::uint32_t> chain = FollowChain(fat_, firstSector, maxSectors + 1);
    if (chain.size() > maxSectors) throw TMetaReadError("Compound file directory too large");
    const std::optional<std::string> bytes =
        ReadChain(firstSector, std::numeric_limits<std::uint64_t>::max(), maxSectors);
    if (!bytes) throw TMetaReadError("Compound file directory beyond the end of the file");
    for (std::size_t offset = 0; offset + kEntrySize <= bytes->size(); offset += kEntrySize)
        entries_.push_back(ParseEntry(std::string_view(*bytes).substr(offset, kEntrySize)));
}

void TCompoundFile::ReadMiniFat(std::uint32_t firstSector, std::uint32_t sectorCount) {
    const std::vector<std::uint32_t> chain = FollowChain(fat_, firstSector, sectorCount);
    if (chain.size() > kMaxMiniFatBytes / sectorSize_) throw TMetaReadError("Compound file mini FAT too large");
    for (const std::uint32_t sector : chain) {
        const std::optional<std::string> bytes = ReadSector(sector);
        if (!bytes) throw TMetaReadError("Compound file mini FAT sector beyond the end of the file");
        AppendTableEntries(miniFat_, *bytes);
    }
}

} // namespace qorv::document
