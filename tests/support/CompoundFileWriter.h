// Writes compound files (structured storage) in code: a root entry, then the given streams and storages in
// directory order, small streams in the mini stream and the others in regular sectors, with a FAT that the
// header lists in full. Enough for readers of such containers to be tested on files whose layout the test shows.
#pragma once

#include "support/ByteWriter.h"
#include "support/Utf16Text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qorv::test {

// One directory entry below the root. Storages (Type 1) and empty streams get no sectors, and
// their start stays kEndOfChain.
struct CompoundEntry {
    std::string Name;
    std::string Data;
    std::uint8_t Type = 2; // 1 storage, 2 stream
};

class CompoundFileWriter {
public:
    // These FAT values mark the last sector of a chain, an unused sector, and a sector that holds
    // the FAT itself.
    static constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
    static constexpr std::uint32_t kFree = 0xFFFFFFFF;
    static constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
    // Streams shorter than kMiniCutoff bytes go into the mini stream, in 64-byte mini sectors.
    static constexpr std::uint32_t kMiniCutoff = 4096;
    static constexpr std::uint32_t kMiniSector = 64;

    // A shift of 9 gives 512-byte sectors and a shift of 12 gives 4096-byte sectors.
    explicit CompoundFileWriter(int sectorShift = 9) : shift_(sectorShift), size_(1u << sectorShift) {}

    // The file's bytes. Sectors in order: FAT, directory, mini FAT, mini stream, then each large stream.
    std::string Write(const std::vector<CompoundEntry>& entries) const {
        std::string miniStream;
        std::vector<std::uint32_t> miniFat;
        std::vector<std::uint32_t> miniStart(entries.size(), kEndOfChain);
        std::vector<std::uint32_t> largeSectors(entries.size(), 0);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string& data = entries[i].Data;
            if (entries[i].Type != 2 || data.empty()) continue;
            // Each small stream takes consecutive mini sectors, each linked to the next and the
            // last to kEndOfChain. A 100-byte stream starting at mini sector 0 gives mini FAT
            // entries [1, kEndOfChain], and the mini stream is padded to 128 bytes.
            if (data.size() < kMiniCutoff) {
                miniStart[i] = static_cast<std::uint32_t>(miniFat.size());
                const std::uint32_t count = Sectors(data.size(), kMiniSector);
                for (std::uint32_t k = 0; k < count; ++k)
                    miniFat.push_back(k + 1 == count ? kEndOfChain : miniStart[i] + k + 1);
                miniStream += data;
                miniStream.resize(miniFat.size() * kMiniSector, '\0');
            } else {
                largeSectors[i] = Sectors(data.size(), size_);
            }
        }
        // Each directory entry takes 128 bytes, and the root adds one entry. Three entries need
        // 512 bytes, which is one 512-byte sector.
        const std::uint32_t dirSectors = Sectors((entries.size() + 1) * 128, size_);
        const std::uint32_t miniFatSectors = Sectors(miniFat.size() * 4, size_);
        const std::uint32_t miniStreamSectors = Sectors(miniStream.size(), size_);
        std::uint32_t others = dirSectors + miniFatSectors + miniStreamSectors;
        for (const std::uint32_t n : largeSectors)
            others += n;
        // The FAT must also map its own sectors, and each FAT sector holds size_/4 entries. With
        // 200 other sectors at 512 bytes, 1 FAT sector gives 128 slots, fewer than 201, so the
        // loop settles on 2 (256 slots for 202 sectors).
        std::uint32_t fatSectors = 1;
        while (fatSectors * (size_ / 4) < fatSectors + others)
            ++fatSectors;

        std::vector<std::uint32_t> fat(fatSectors * (size_ / 4), kFree);
        std::uint32_t next = 0;
        // Hands out count consecutive sectors from next, linking each to the following one and the
        // last to kEndOfChain. It returns the first sector, or kEndOfChain when count is 0.
        const auto chain = [&](std::uint32_t count) {
            if (count == 0) return kEndOfChain;
            const std::uint32_t first = next;
            for (std::uint32_t k = 0; k < count; ++k, ++next)
                fat[next] = k + 1 == count ? kEndOfChain : next + 1;
            return first;
        };
        // The FAT takes sectors 0 to fatSectors-1, which is the list the header's 109 slots give.
        for (std::uint32_t k = 0; k < fatSectors; ++k)
            fat[next++] = kFatSector;
        // The order of these chain() calls must match the order of the appends below, or the
        // recorded starts would point at the wrong bytes.
        const std::uint32_t dirStart = chain(dirSectors);
        const std::uint32_t miniFatStart = chain(miniFatSectors);
        const std::uint32_t miniStreamStart = chain(miniStreamSectors);
        std::vector<std::uint32_t> largeStart(entries.size(), kEndOfChain);
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (largeSectors[i] != 0) largeStart[i] = chain(largeSectors[i]);

        ByteWriter file;
        file.Bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}).Fill(16);
        file.U16LE(0x3E).U16LE(shift_ == 9 ? 3 : 4).U16LE(0xFFFE).U16LE(static_cast<std::uint16_t>(shift_));
        // The count of directory sectors is written only for the larger sectors; with 512-byte
        // sectors it is 0.
        file.U16LE(6).Fill(6).U32LE(shift_ == 9 ? 0 : dirSectors).U32LE(fatSectors).U32LE(dirStart).U32LE(0);
        file.U32LE(kMiniCutoff).U32LE(miniFatStart).U32LE(miniFatSectors).U32LE(kEndOfChain).U32LE(0);
        for (std::uint32_t k = 0; k < 109; ++k)
            file.U32LE(k < fatSectors ? k : kFree);
        // Pads the header to one sector, so sector 0 (the first FAT sector) starts right after it.
        file.Fill(size_ - file.Size());

        for (const std::uint32_t entry : fat)
            file.U32LE(entry);
        ByteWriter directory;
        // The root is entry 0. Its child is entry 1 when there are any entries, and its start and
        // size describe the whole mini stream.
        Entry(directory, "Root Entry", 5, entries.empty() ? kFree : 1, miniStreamStart, miniStream.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Entry i sits at directory index i+1 and links to i+2 as its right sibling, the last
            // to kFree, so all entries form one right-leaning chain under the root.
            const bool mini = entries[i].Data.size() < kMiniCutoff;
            Entry(directory, entries[i].Name, entries[i].Type, kFree, mini ? miniStart[i] : largeStart[i],
                  entries[i].Data.size(), i + 1 < entries.size() ? static_cast<std::uint32_t>(i + 2) : kFree);
        }
        // Pad keeps each region on a sector boundary, so the sector numbers given out by chain()
        // line up with the file offsets.
        Pad(file.Append(directory.Str()));
        ByteWriter miniFatBytes;
        for (const std::uint32_t entry : miniFat)
            miniFatBytes.U32LE(entry);
        Pad(file.Append(miniFatBytes.Str()));
        Pad(file.Append(miniStream));
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (largeSectors[i] != 0) Pad(file.Append(entries[i].Data));
        return file.Str();
    }

private:
    // Rounds up: 100 bytes in 64-byte units gives 2, and 0 bytes gives 0.
    static std::uint32_t Sectors(std::size_t bytes, std::uint32_t size) {
        return static_cast<std::uint32_t>((bytes + size - 1) / size);
    }
    // The outer modulo makes an already aligned size add no bytes.
    void Pad(ByteWriter& file) const { file.Fill((size_ - file.Size() % size_) % size_); }

    static void Entry(ByteWriter& out, const std::string& name, std::uint8_t type, std::uint32_t child,
                      std::uint32_t start, std::size_t size, std::uint32_t right = kFree) {
        // The name bytes plus two zero bytes fill a 64-byte field, followed by their length
        // including those zeros. The left sibling is kFree, and the zero fills cover the remaining
        // fixed-size fields before the start sector and the 64-bit size.
        const std::string utf16 = Utf16Bytes("", name, true) + std::string(2, '\0');
        out.Append(utf16).Fill(64 - utf16.size()).U16LE(static_cast<std::uint16_t>(utf16.size()));
        out.U8(type).U8(1).U32LE(kFree).U32LE(right).U32LE(child).Fill(16 + 4 + 16);
        out.U32LE(start).U64LE(size);
    }

    int shift_;
    // Sector size in bytes, always 1 << shift_.
    std::uint32_t size_;
};

} // namespace qorv::test
