// The size caps of the compound-file container: a directory, a mini FAT and a stream each read up to their cap
// and refused one sector (or byte) past it.
#include "metadata/document/CompoundFile.h"

#include "support/CompoundFileWriter.h"
#include "support/ErrorOf.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qorv::document {
namespace {

using test::CompoundEntry;
using test::CompoundFileWriter;

// The caps, as the container reader keeps them.
constexpr std::size_t kDirectoryCap = 8 * 1024 * 1024;
constexpr std::size_t kMiniFatCap = 4 * 1024 * 1024;
constexpr std::uint64_t kStreamCap = 64 * 1024 * 1024;
constexpr std::uint32_t kSector = 4096; // sector shift 12

std::string OpenError(const std::string& bytes, std::size_t* entries = nullptr) {
    auto stream = TMemoryReaderStream::View(bytes);
    return test::ErrorOf([&] {
        std::optional<TCompoundFile> file = TCompoundFile::Open(*stream);
        if (entries && file) *entries = file->Entries().size();
    });
}

void PutU32CompoundFile(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
}

std::uint32_t U32(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    return value;
}

TEST(CompoundFileCaps, DirectoryUpToItsCap) {
    // Each entry takes 128 bytes, the root one of them: 65 536 entries fill exactly the cap.
    const std::size_t atCap = kDirectoryCap / 128 - 1;
    for (const std::size_t streams : {atCap, atCap + 1}) {
        SCOPED_TRACE(streams);
        const std::vector<CompoundEntry> entries(streams, CompoundEntry{"s", ""});
        std::size_t read = 0;
        const std::string error = OpenError(CompoundFileWriter(12).Write(entries), &read);
        if (streams == atCap) {
            EXPECT_EQ(error, "(no error)");
            EXPECT_EQ(read, atCap + 1);
        } else {
            EXPECT_EQ(error, "Compound file directory too large");
        }
    }
}

TEST(CompoundFileCaps, MiniFatUpToItsCap) {
    // A regular stream of exactly the cap's sector count, whose chain the header then names as the mini FAT.
    const std::uint32_t capSectors = kMiniFatCap / kSector;
    const std::string bytes = CompoundFileWriter(12).Write({{"big", std::string((capSectors + 1) * kSector, 'm')}});
    // The stream's first sector, from its directory entry (the second, right after the root).
    const std::uint32_t directoryStart = U32(bytes, 48);
    const std::size_t entry = (directoryStart + 1) * kSector + 128;
    const std::uint32_t streamStart = U32(bytes, entry + 116);
    for (const std::uint32_t count : {capSectors, capSectors + 1}) {
        SCOPED_TRACE(count);
        std::string patched = bytes;
        PutU32CompoundFile(patched, 60, streamStart);
        PutU32CompoundFile(patched, 64, count);
        const std::string error = OpenError(patched);
        EXPECT_EQ(error, count == capSectors ? "(no error)" : "Compound file mini FAT too large");
    }
}

TEST(CompoundFileCaps, StreamLargerThanTheCapIsNotRead) {
    const std::string data(2 * kSector, 's');
    std::string bytes = CompoundFileWriter(12).Write({{"data", data}});
    const std::uint32_t directoryStart = U32(bytes, 48);
    const std::size_t sizeField = (directoryStart + 1) * kSector + 128 + 120;
    for (const std::uint64_t size : {std::uint64_t{data.size()}, kStreamCap + 1}) {
        SCOPED_TRACE(size);
        PutU32CompoundFile(bytes, sizeField, static_cast<std::uint32_t>(size));
        PutU32CompoundFile(bytes, sizeField + 4, static_cast<std::uint32_t>(size >> 32));
        auto stream = TMemoryReaderStream::View(bytes);
        std::optional<TCompoundFile> file = TCompoundFile::Open(*stream);
        ASSERT_TRUE(file);
        ASSERT_GE(file->Entries().size(), 2u);
        const std::optional<std::string> read = file->ReadStream(file->Entries()[1]);
        if (size == data.size())
            EXPECT_EQ(read, data);
        else
            EXPECT_FALSE(read);
    }
}

} // namespace
} // namespace qorv::document
