/*
 * Checks the BMP reader and the TIFF-based raw readers. Bitmap builds just the headers needed for
 * the size fields. TiffFile builds a little-endian TIFF with Make and Model in its first directory
 * and a thumbnail pointed to from a second one. The raw readers differ only in the TIFF magic
 * number they accept besides 42. Their tags are stored in an Exif child reader that GetValue also
 * searches.
 */
#include "metadata/MetaFileFactory.h"
#include "metadata/blocks/Exif.h"
#include "metadata/image/BmpMeta.h"
#include "metadata/image/OrfMeta.h"
#include "metadata/image/Rw2Meta.h"
#include "metadata/image/TiffMeta.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace qorv::image {
namespace {

using test::ByteOrder;
using test::ByteWriter;
using test::IfdAscii;
using test::IfdEntry;
using test::IfdLong;

// Loads from memory; read errors reach the caller, which some tests expect.
template <class T> std::unique_ptr<T> LoadBmpTiff(const std::string& bytes) {
    auto reader = std::make_unique<T>();
    TMemoryReaderStream stream(bytes);
    reader->LoadFromStream(stream);
    return reader;
}

// File header, then a bitmap header of headerSize bytes that starts with the given width and height fields.
std::string Bitmap(std::uint32_t headerSize, std::string_view sizeFields) {
    ByteWriter bmp;
    bmp.Append("BM").U32LE(0).U32LE(0).U32LE(14 + headerSize).U32LE(headerSize).Append(sizeFields);
    return bmp.Fill(headerSize - 4 - sizeFields.size()).Str();
}

TEST(BmpMeta, SizesWithTheWidthsOfEachHeader) {
    struct Case {
        std::uint32_t HeaderSize;
        std::string SizeFields;
        const char* Width;
        const char* Height;
    };
    const std::string wide = ByteWriter().U32LE(640).U32LE(480).Str();
    const Case cases[] = {
        {40, wide, "640", "480"},
        // A top-down bitmap: the negative height gives the order of the rows, not the size.
        {40, ByteWriter().U32LE(640).U32LE(static_cast<std::uint32_t>(-480)).Str(), "640", "480"},
        {124, ByteWriter().U32LE(640).U32LE(0x80000000).Str(), "640", "2147483648"},
        {124, wide, "640", "480"},
        {16, wide, "640", "480"},
        {64, wide, "640", "480"},
        {12, ByteWriter().U16LE(65535).U16LE(480).Str(), "65535", "480"},
    };
    for (const Case& c : cases) {
        const auto bmp = LoadBmpTiff<TBmpMeta>(Bitmap(c.HeaderSize, c.SizeFields));
        EXPECT_EQ(bmp->GetValue("ImageWidth"), c.Width) << c.HeaderSize;
        EXPECT_EQ(bmp->GetValue("ImageHeight"), c.Height) << c.HeaderSize;
        EXPECT_EQ(bmp->Values.Count(), 2u);
    }
    // A signature other than "BM" gives no keys and no error. Cutting the file to 20 bytes leaves
    // the width incomplete and throws.
    EXPECT_EQ(LoadBmpTiff<TBmpMeta>("BA" + Bitmap(40, wide).substr(2))->Values.Count(), 0u);
    EXPECT_THROW(LoadBmpTiff<TBmpMeta>(Bitmap(40, wide).substr(0, 20)), TMetaReadError);
}

constexpr std::uint16_t kBmpTiffTagMake = 271, kBmpTiffTagModel = 272, kTagThumbnailOffset = 513,
                        kTagThumbnailLength = 514;

// A little-endian TIFF file with the given magic, Make and Model in its first directory, and a second directory
// that points to thumbnail bytes at the end of the file.
std::string TiffFile(std::uint16_t magic, std::string_view thumbnail = "\xFF\xD8 thumb \xFF\xD9") {
    const std::vector<IfdEntry> first = {IfdAscii(kBmpTiffTagMake, "Maker"), IfdAscii(kBmpTiffTagModel, "Camera 9")};
    const std::uint32_t secondOffset = static_cast<std::uint32_t>(8 + ByteWriter::IfdSize(first));
    const auto thumbnailEntries = [&](std::uint32_t offset) {
        return std::vector<IfdEntry>{
            IfdLong(ByteOrder::Little, kTagThumbnailOffset, offset),
            IfdLong(ByteOrder::Little, kTagThumbnailLength, static_cast<std::uint32_t>(thumbnail.size()))};
    };
    const auto thumbnailOffset = static_cast<std::uint32_t>(secondOffset + ByteWriter::IfdSize(thumbnailEntries(0)));
    ByteWriter tiff;
    tiff.Append("II").U16LE(magic).U32LE(8);
    tiff.Ifd(ByteOrder::Little, first, secondOffset).Ifd(ByteOrder::Little, thumbnailEntries(thumbnailOffset));
    return tiff.Append(thumbnail).Str();
}

TEST(TiffMeta, EachReaderAcceptsItsOwnMagicBesides42) {
    struct Case {
        const char* Extension;
        std::uint16_t Magic;
        bool Read;
    };
    const Case cases[] = {
        {".tif", 42, true},     {".tif", 85, false},     {".rw2", 85, true},  {".rwl", 42, true},
        {".orf", 0x4F52, true}, {".tif", 0x4F52, false}, {".orf", 85, false}, {".nef", 42, true},
    };
    // Each extension's reader loads the same file with a different magic number. Make and Model
    // must appear only in the Exif child, never in the top-level Values.
    for (const Case& c : cases) {
        const std::string bytes = TiffFile(c.Magic);
        const auto reader = TMetaFileFactory::CreateReader(c.Extension);
        ASSERT_NE(reader, nullptr);
        TMemoryReaderStream stream(bytes);
        reader->LoadFromStream(stream);
        const std::string label = std::string(c.Extension) + " " + std::to_string(c.Magic);
        EXPECT_EQ(reader->Values.Count(), 0u) << label;
        const auto* exif = reader->Children.FindReader<blocks::TExif>();
        // The Exif child exists even when the magic number is refused; it then holds no Model and
        // no thumbnail.
        ASSERT_NE(exif, nullptr) << label;
        EXPECT_EQ(exif->Priority, 4);
        EXPECT_EQ(reader->GetValue("Model"), c.Read ? "Camera 9" : "") << label;
        EXPECT_EQ(reader->HasThumbnail(), c.Read) << label;
    }
    // 20306 is the decimal form of the 0x4F52 magic used for the ORF case.
    EXPECT_EQ(TOrfMeta().GetTiffMagic(), 20306);
    EXPECT_EQ(TRW2Meta().GetTiffMagic(), 85);
    EXPECT_EQ(TTiffMeta().GetTiffMagic(), 42);
}

// ReadThumbnail opens the file again and returns the bytes at the offset and length from the
// second directory.
TEST(TiffMeta, ThumbnailReadsBackFromTheFile) {
    const test::TempDir dir;
    const std::string thumbnail = "\xFF\xD8 a small thumbnail \xFF\xD9";
    const std::string path = dir.WriteFile("photo.nef", TiffFile(42, thumbnail));
    const auto reader = TMetaFileFactory::CreateReaderForFile(path);
    reader->LoadFromFile(path);
    const auto read = reader->ReadThumbnail(path);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Bytes(), thumbnail);
}

} // namespace
} // namespace qorv::image
