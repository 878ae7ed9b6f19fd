/*
 * Runs each reading behaviour of TReaderStream against the same bytes held two ways, in memory and
 * in a temporary file, so both kinds must agree. The Streams fixture builds the pair, each test
 * loops over them, and SCOPED_TRACE names the kind in any failure. The file stream is also tested
 * on its own for reads that cross the 65536-byte window, and for which paths it refuses to open.
 * Across every test, a read that cannot be met throws TMetaReadError, and a refused read or seek
 * leaves the position where it was.
 */
#include "metadata/toolkit/ReaderStream.h"

#include "support/ByteWriter.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>

using namespace qorv;
using namespace qorv::test;

namespace {

// Bytes whose value tells their offset apart from near neighbours, and that hold no zero byte.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(1 + i % 251);
    return bytes;
}

// The same bytes as a memory stream and as a file stream, so every behaviour is checked on both.
struct Streams {
    // Declared before All, so the folder exists when the constructor writes the file and is
    // removed only after the streams that hold it are destroyed.
    TempDir Dir;
    std::vector<std::unique_ptr<TReaderStream>> All;
    explicit Streams(const std::string& bytes) {
        All.push_back(std::make_unique<TMemoryReaderStream>(bytes));
        All.push_back(std::make_unique<TFileReaderStream>(Dir.WriteFile("data.bin", bytes)));
    }
};

const char* KindOf(const TReaderStream& stream) {
    // Anything that is not a memory stream is reported as "file", which is only right because
    // Streams builds just these two kinds.
    return dynamic_cast<const TMemoryReaderStream*>(&stream) ? "memory" : "file";
}

} // namespace

TEST(ReaderStream, IntegersAreAssembledInTheirByteOrder) {
    Streams streams(FromHex("01 02 03 04 05 06 07 08 FF FE"));
    for (auto& s : streams.All) {
        SCOPED_TRACE(KindOf(*s));
        EXPECT_EQ(s->Size(), 10);
        EXPECT_EQ(s->ReadU16BE(), 0x0102u);
        s->Seek(0);
        // The first read left the position at 2, so this assembles bytes 03 04 05.
        EXPECT_EQ(s->ReadU16LE(), 0x0201u);
        EXPECT_EQ(s->ReadU24BE(), 0x030405u);
        s->Seek(0);
        EXPECT_EQ(s->ReadU32BE(), 0x01020304u);
        s->Seek(0);
        EXPECT_EQ(s->ReadU32LE(), 0x04030201u);
        s->Seek(0);
        EXPECT_EQ(s->ReadU64BE(), 0x0102030405060708u);
        s->Seek(0);
        EXPECT_EQ(s->ReadU64LE(), 0x0807060504030201u);
        // ReadU64LE left the position at 8, so this reads FF FE, which is 0xFFFE and -2 as a
        // signed 16-bit value.
        EXPECT_EQ(s->ReadI16BE(), -2);
        EXPECT_TRUE(s->AtEnd());
        EXPECT_THROW(s->ReadByte(), TMetaReadError);
        s->Seek(8);
        // The same two bytes read little-endian give 0xFEFF, which is -257.
        EXPECT_EQ(s->ReadI16LE(), -257);
        s->Seek(7);
        // From offset 7 only 3 of the 4 needed bytes remain, so the whole read is refused.
        EXPECT_THROW(s->ReadU32BE(), TMetaReadError);
    }
}

TEST(ReaderStream, FileReadsAcrossTheWindowEdgeAndLargeReads) {
    const std::string bytes = Pattern(300 * 1024);
    TempDir dir;
    TFileReaderStream file(dir.WriteFile("big.bin", bytes));
    ASSERT_EQ(file.Size(), static_cast<std::int64_t>(bytes.size()));

    // A read that starts in the window and ends beyond it; integers split by the window's end.
    file.Seek(65536 - 5);
    std::string got(10, '\0');
    // Covers offsets 65531 to 65540, five bytes on each side of the edge.
    EXPECT_EQ(file.Read(got.data(), got.size()), 10u);
    EXPECT_EQ(got, bytes.substr(65536 - 5, 10));
    file.Seek(0);
    // Refilling the window from offset 0 puts its end at 65536, so the next integer starts two
    // bytes before that end.
    file.ReadByte();
    file.Seek(65536 - 2);
    const auto at = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    EXPECT_EQ(file.ReadU32BE(), at(65534) << 24 | at(65535) << 16 | at(65536) << 8 | at(65537));

    // Larger than the window, from the middle of it, and to the end of the file.
    for (const std::int64_t start : {std::int64_t{100}, std::int64_t{70000}, std::int64_t{0}}) {
        file.Seek(start);
        std::string large(200 * 1024, '\0');
        ASSERT_EQ(file.Read(large.data(), large.size()), large.size());
        EXPECT_EQ(large, bytes.substr(static_cast<std::size_t>(start), large.size())) << start;
        EXPECT_EQ(file.Position(), start + static_cast<std::int64_t>(large.size()));
    }
    file.Seek(1000);
    // The cap is far above the 306200 bytes that remain, so the call returns exactly the rest of
    // the file.
    EXPECT_EQ(file.ReadAtMost(1 << 20), bytes.substr(1000));
    EXPECT_TRUE(file.AtEnd());

    // Backwards after forwards: the window is refilled, not trusted.
    file.Seek(3);
    // The window was last filled near the end of the file, so this byte has to be read from the
    // file again.
    EXPECT_EQ(file.ReadByte(), static_cast<std::uint8_t>(bytes[3]));
}

TEST(ReaderStream, PositionsPastTheEndAndNegativeOnes) {
    Streams streams("abcdef");
    for (auto& s : streams.All) {
        SCOPED_TRACE(KindOf(*s));
        // Seeking past the end is allowed; only reads that need bytes fail there.
        s->Seek(100);
        EXPECT_TRUE(s->AtEnd());
        EXPECT_EQ(s->Remaining(), 0);
        char buffer[4];
        EXPECT_EQ(s->Read(buffer, sizeof buffer), 0u);
        EXPECT_EQ(s->ReadAtMost(4), "");
        EXPECT_THROW(s->ReadByte(), TMetaReadError);
        EXPECT_THROW(s->ReadBytes(1), TMetaReadError);
        // The failed strict reads leave the position at 100.
        EXPECT_EQ(s->Position(), 100);
        // 100 - 97 = 3, the offset of 'd'.
        s->SeekRelative(-97);
        EXPECT_EQ(s->ReadByte(), 'd');
        EXPECT_THROW(s->Seek(-1), TMetaReadError);
        EXPECT_THROW(s->SeekRelative(-5), TMetaReadError);
        EXPECT_THROW(s->SeekRelative(INT64_MAX), TMetaReadError);
        EXPECT_THROW(s->SeekRelative(INT64_MIN), TMetaReadError);
        // Reading 'd' moved the position to 4; none of the refused seeks, whether negative or
        // overflowing, moved it.
        EXPECT_EQ(s->Position(), 4);
    }
}

TEST(ReaderStream, CountedReadsCheckBeforeTheyAllocate) {
    Streams streams("abcdef");
    for (auto& s : streams.All) {
        SCOPED_TRACE(KindOf(*s));
        s->Seek(2);
        char buffer[8];
        // ReadBuffer needs every byte: 5 from offset 2 with 4 left throws, while the plain Read
        // below returns the 4 it has.
        EXPECT_THROW(s->ReadBuffer(buffer, 5), TMetaReadError);
        s->Seek(2);
        EXPECT_EQ(s->Read(buffer, 8), 4u);
        s->Seek(2);
        // More than is left: refused before anything is allocated (2^62 bytes would abort the sanitizer build).
        for (const std::int64_t count : {std::int64_t{1} << 62, INT64_MAX, std::int64_t{5}}) {
            // The second argument caps the count; INT64_MAX never binds, so each refusal here
            // comes from the 4 bytes that remain.
            EXPECT_THROW(s->ReadBytes(count, INT64_MAX), TMetaReadError) << count;
            EXPECT_THROW(s->CopyToMemory(count, INT64_MAX), TMetaReadError) << count;
        }
        // With its default cap, ReadAtMost refuses a count of 2^62 even though it would return
        // only what remains.
        EXPECT_THROW(s->ReadAtMost(std::int64_t{1} << 62), TMetaReadError);
        EXPECT_THROW(s->ReadBytes(-1), TMetaReadError);
        EXPECT_THROW(s->ReadAtMost(-1), TMetaReadError);
        // Here the cap of 2 is what refuses the read, although 3 bytes are left.
        EXPECT_THROW(s->ReadBytes(3, 2), TMetaReadError);
        // None of the refused reads moved the position.
        EXPECT_EQ(s->Position(), 2);
        EXPECT_EQ(s->ReadBytes(3), "cde");
        EXPECT_EQ(s->ReadBytes(0), "");
        EXPECT_EQ(s->ReadAtMost(1 << 20, INT64_MAX), "f");
        // At the end, with the cap lifted, a huge count returns an empty string instead of
        // throwing.
        EXPECT_EQ(s->ReadAtMost(std::int64_t{1} << 40, INT64_MAX), "");
    }
}

TEST(ReaderStream, CopyToMemoryHandsOverABlock) {
    Streams streams("headBLOCKtail");
    for (auto& s : streams.All) {
        SCOPED_TRACE(KindOf(*s));
        s->Seek(4);
        // Takes bytes 4 to 8 into a stream of their own and moves the parent past them.
        const auto child = s->CopyToMemory(5);
        EXPECT_EQ(s->Position(), 9);
        EXPECT_EQ(child->Position(), 0);
        EXPECT_EQ(child->Size(), 5);
        EXPECT_EQ(child->Bytes(), "BLOCK");
        child->Seek(3);
        // The child has 2 bytes left after offset 3, so the larger count returns just "CK".
        EXPECT_EQ(child->ReadAtMost(10), "CK");
    }
    const std::string held = "view";
    const auto view = TMemoryReaderStream::View(held);
    // The equal data pointers show that View refers to held's bytes instead of copying them, so
    // held must outlive the view.
    EXPECT_EQ(view->Bytes().data(), held.data());
    EXPECT_EQ(view->ReadBytes(4), "view");
}

// A part in the middle of a stream that goes on after it: the part's bytes through its window and by reads
// larger than it, its end where the part ends, and the stream under it read no further than that end.
TEST(ReaderStream, APartReadsItsOwnBytesAndNoneAfterThem) {
    const std::string bytes = Pattern(20000);
    constexpr std::int64_t kStart = 5000;
    constexpr std::int64_t kCount = 9000;
    const std::string own = bytes.substr(kStart, kCount);
    Streams streams(bytes);
    for (auto& whole : streams.All) {
        SCOPED_TRACE(KindOf(*whole));
        // The part covers offsets 5000 to 13999 of a 20000-byte stream, so bytes go on after its
        // end.
        TStreamPart part(*whole, kStart, kCount);
        EXPECT_EQ(part.Size(), kCount);
        EXPECT_EQ(part.ReadBytes(4), own.substr(0, 4));
        part.Seek(kCount - 10);
        // From 8990 only 10 bytes belong to the part, so asking for 100 returns those 10.
        EXPECT_EQ(part.ReadAtMost(100), own.substr(kCount - 10));
        // 5000 + 9000 = 14000: the underlying stream stopped at the part's end.
        EXPECT_EQ(whole->Position(), kStart + kCount) << "the stream was read past the part's end";
        EXPECT_TRUE(part.AtEnd());
        EXPECT_THROW(part.ReadByte(), TMetaReadError);
        part.Seek(kCount - 3);
        // Three bytes are left but four are needed.
        EXPECT_THROW(part.ReadU32BE(), TMetaReadError);

        part.Seek(0);
        EXPECT_EQ(part.ReadAtMost(kCount + 1000), own);
        EXPECT_EQ(whole->Position(), kStart + kCount);
        part.Seek(100);
        // A read of 6000 bytes from offset 100 stays inside the part, and it is larger than the
        // window checked next to it.
        EXPECT_EQ(part.ReadBytes(6000), own.substr(100, 6000));
    }
}

TEST(ReaderStream, ReadUntilZeroScansAcrossTheWindow) {
    // 70000 nonzero bytes, then a zero at 70000, then "tail" at 70001 to 70004 with no terminator.
    std::string bytes = Pattern(70000);
    bytes += '\0';
    bytes += "tail";
    Streams streams(bytes);
    for (auto& s : streams.All) {
        SCOPED_TRACE(KindOf(*s));
        s->Seek(10);
        // The string stops before the zero, and the position moves past the zero to 70001.
        EXPECT_EQ(s->ReadUntilZero(), bytes.substr(10, 70000 - 10));
        EXPECT_EQ(s->Position(), 70001);
        // The end of the stream ends a string that has bytes; the next call, which has none left,
        // throws.
        EXPECT_EQ(s->ReadUntilZero(), "tail");
        EXPECT_THROW(s->ReadUntilZero(), TMetaReadError);
        s->Seek(70001);
        // The limit counts string bytes: 4 admits "tail" and 3 refuses it.
        EXPECT_EQ(s->ReadUntilZero(4), "tail");
        s->Seek(70001);
        EXPECT_THROW(s->ReadUntilZero(3), TMetaReadError);
        s->Seek(0);
        // The 70000-byte string is longer than the 65536 limit.
        EXPECT_THROW(s->ReadUntilZero(65536), TMetaReadError);
    }
}

TEST(ReaderStream, OnlyRegularFilesAreOpened) {
    TempDir dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading would wait for a writer if it were not refused first.
    EXPECT_EQ(ErrorOf([&] { TFileReaderStream stream(fifo); }), "Cannot read \"" + fifo + "\": not a regular file");
    const std::string folder = dir.MakeDir("folder");
    EXPECT_EQ(ErrorOf([&] { TFileReaderStream stream(folder); }),
              "Cannot read \"" + folder + "\": " + std::strerror(EISDIR));
    const std::string missing = dir / "missing";
    EXPECT_EQ(ErrorOf([&] { TFileReaderStream stream(missing); }),
              "Cannot read \"" + missing + "\": " + std::strerror(ENOENT));
    // A character device is refused like the FIFO.
    EXPECT_THROW(TFileReaderStream("/dev/null"), TMetaReadError);
    EXPECT_EQ(TFileReaderStream(dir.WriteFile("empty")).Size(), 0);
}

namespace {

// A record as a reader would read it: a 16-bit count, a zero-terminated name, a 32-bit value and count bytes.
struct Record {
    std::string Name;
    std::uint32_t Value = 0;
    std::string Block;
};

Record ReadRecord(TReaderStream& s) {
    Record record;
    // The count is read first but used last, after the name and the value.
    const std::uint16_t count = s.ReadU16BE();
    record.Name = s.ReadUntilZero();
    record.Value = s.ReadU32LE();
    record.Block = s.ReadBytes(count);
    return record;
}

} // namespace

TEST(ReaderStream, EveryTruncatedPrefixFailsCleanly) {
    // 2 + 4 + 1 + 4 + 3 = 14 bytes.
    const std::string whole = ByteWriter().U16BE(3).Append("name").U8(0).U32LE(7).Append("xyz").Str();
    TempDir dir;
    // Lengths 0 to 14 cut the record inside every field in turn, and the last length is the whole
    // record.
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        const std::string prefix = whole.substr(0, length);
        TMemoryReaderStream memory(prefix);
        // Each length gets its own file name, so no file is rewritten while an earlier stream
        // still has it open.
        TFileReaderStream file(dir.WriteFile("prefix" + std::to_string(length), prefix));
        for (TReaderStream* s : {static_cast<TReaderStream*>(&memory), static_cast<TReaderStream*>(&file)}) {
            if (length < whole.size()) {
                // At length 6 the name is read up to the end without its zero, and the value read
                // after it is what throws.
                EXPECT_THROW(ReadRecord(*s), TMetaReadError);
            } else {
                const Record record = ReadRecord(*s);
                EXPECT_EQ(record.Name, "name");
                EXPECT_EQ(record.Value, 7u);
                EXPECT_EQ(record.Block, "xyz");
                EXPECT_TRUE(s->AtEnd());
            }
        }
    }
}
