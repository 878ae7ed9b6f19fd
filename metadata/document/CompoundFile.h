// The compound file (structured storage) that holds Outlook messages: its header, allocation tables, directory and
// mini stream, read far enough to take single streams out of it by their directory entries.
#pragma once

#include "metadata/toolkit/ReaderStream.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qorv::document {

struct TCompoundEntry {
    static constexpr std::uint8_t kStreamType = 2;

    std::string Name; // UTF-8, without its terminating zero
    std::uint8_t Type = 0;
    std::uint32_t FirstSector = 0;
    std::uint64_t Size = 0;
};

class TCompoundFile {
public:
    // Reads the header at the stream's position (the start of the container) and the FAT, directory, mini FAT
    // and mini stream. nullopt when the stream does not begin with a compound-file header; TMetaReadError when
    // one of those structures is damaged or cut short. The stream must outlive the result.
    static std::optional<TCompoundFile> Open(TReaderStream& stream);

    // The directory entries in directory order; entry 0 is the root.
    const std::vector<TCompoundEntry>& Entries() const { return entries_; }
    // The bytes of a stream entry, from the mini stream or from regular sectors by its size; nullopt when its
    // sectors lie outside the file or the mini stream.
    std::optional<std::string> ReadStream(const TCompoundEntry& entry) const;

private:
    explicit TCompoundFile(TReaderStream& stream) : stream_(&stream) {}

    // Sector n of the container; nullopt when it does not lie wholly inside the stream.
    std::optional<std::string> ReadSector(std::uint32_t sector) const;
    // The sector numbers of the chain that starts at first, by the given table, at most maxLength of them.
    static std::vector<std::uint32_t> FollowChain(const std::vector<std::uint32_t>& table, std::uint32_t first,
                                                  std::size_t maxLength);
    // The bytes of the FAT chain that starts at first, cut to size, at most maxSectors sectors; nullopt when a
    // sector lies outside the file.
    std::optional<std::string> ReadChain(std::uint32_t first, std::uint64_t size, std::size_t maxSectors) const;
    std::optional<std::string> ReadMiniChain(std::uint32_t first, std::uint64_t size) const;
    void ReadFat(const std::vector<std::uint32_t>& fatSectors);
    void ReadDirectory(std::uint32_t firstSector);
    void ReadMiniFat(std::uint32_t firstSector, std::uint32_t sectorCount);

    TReaderStream* stream_;
    std::int64_t base_ = 0;
    std::uint32_t sectorSize_ = 512;
    std::uint32_t miniSectorSize_ = 64;
    std::uint32_t miniStreamCutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    std::vector<TCompoundEntry> entries_;
    std::string miniStream_;
};

} // namespace qorv::document
