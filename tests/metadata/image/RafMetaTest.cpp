#include "metadata/image/RafMeta.h"
#include "metadata/MetaFileFactory.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qorv::image {
namespace {

using test::ByteOrder;
using test::ByteWriter;
using test::IfdAscii;
using test::IfdEntry;

template <class T> std::unique_ptr<T> LoadRaf(const std::string& bytes) {
    auto reader = std::make_unique<T>();
    TMemoryReaderStream stream(bytes);
    reader->LoadFromStream(stream);
    return reader;
}

constexpr std::uint16_t kRafTagMake = 271, kRafTagModel = 272, kTagDateTime = 306;

// A RAF header: signature, version, camera id and name, then the preview's location at position 84, the file
// padded to at least 95 bytes; the preview follows at its offset.
std::string RafFile(std::string_view signature, std::uint32_t offset, std::uint32_t length,
                    std::string_view preview = {}) {
    ByteWriter raf;
    raf.Append(signature).Append("0201").Append("FF129502").Append("X-T1").Fill(84 - raf.Size());
    raf.U32BE(offset).U32BE(length).Fill(12);
    if (!preview.empty()) raf.Fill(offset - raf.Size()).Append(preview);
    return raf.Str();
}

// A JPEG holding an EXIF segment with Make, Model and a date.
std::string JpegWithExif() {
    return test::JpegWithExif({IfdAscii(kRafTagMake, "FUJIFILM"), IfdAscii(kRafTagModel, "X-T1"),
                               IfdAscii(kTagDateTime, "2021:06:30 14:05:09")});
}

TEST(RafMeta, PreviewGivesThumbnailAndExifValues) {
    const test::TempDir dir;
    const std::string jpeg = JpegWithExif();
    const std::string path =
        dir.WriteFile("shot.raf", RafFile("FUJIFILMCCD-RAW ", 160, std::uint32_t(jpeg.size()), jpeg));
    const auto raf = TMetaFileFactory::CreateReaderForFile(path);
    raf->LoadFromFile(path);
    EXPECT_EQ(raf->GetValue("Make"), "FUJIFILM");
    EXPECT_EQ(raf->GetValue("Model"), "X-T1");
    EXPECT_EQ(raf->GetValue("DateTime"), "2021:06:30 14:05:09");
    ASSERT_EQ(raf->Children.Count(), 1u);
    EXPECT_EQ(raf->Children[0].Priority, 4);
    EXPECT_EQ(raf->ThumbnailOffset, 160);
    const auto thumbnail = raf->ReadThumbnail(path);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->Bytes(), jpeg);

    // A length past the end of the file gives the bytes that are there.
    const auto longer = LoadRaf<TRafMeta>(RafFile("FUJIFILMCCD-RAW ", 160, 0x7FFFFFFF, jpeg));
    EXPECT_EQ(longer->GetValue("Model"), "X-T1");
    EXPECT_EQ(longer->ThumbnailLength, 0x7FFFFFFF);
}

// Previews of up to 64 MiB are copied (a sparse file here); a longer one is refused before it is read.
TEST(RafMeta, PreviewsUpTo64MiBAreRead) {
    const test::TempDir dir;
    const std::uint32_t cap = 64u << 20;
    for (const std::uint32_t length : {cap, cap + 1}) {
        const std::string path = dir.WriteFile("shot.raf", RafFile("FUJIFILMCCD-RAW ", 160, length, JpegWithExif()));
        std::filesystem::resize_file(path, 160 + std::uintmax_t{cap} + 1);
        TRafMeta raf;
        const std::string error = test::ErrorOf([&] { raf.LoadFromFile(path); });
        EXPECT_EQ(raf.GetValue("DateTime"), length == cap ? "2021:06:30 14:05:09" : "") << length;
        EXPECT_EQ(error, length == cap ? "(no error)" : "Byte count 67108865 exceeds the limit of 67108864");
    }
}

TEST(RafMeta, OtherHeadersGiveNothing) {
    const std::string jpeg = JpegWithExif();
    for (const auto& [offset, length] : {std::pair<std::uint32_t, std::uint32_t>{0, 500}, {160, 0}}) {
        const auto raf = LoadRaf<TRafMeta>(RafFile("FUJIFILMCCD-RAW ", offset, length) + jpeg);
        EXPECT_EQ(raf->ThumbnailOffset, offset);
        EXPECT_EQ(raf->ThumbnailLength, length);
        EXPECT_EQ(raf->Children.Count(), 0u);
    }
    const std::string good = RafFile("FUJIFILMCCD-RAW ", 160, std::uint32_t(jpeg.size()), jpeg);
    for (const std::string& bytes : {RafFile("FUJIFILMCCD-RAW_", 160, std::uint32_t(jpeg.size()), jpeg),
                                     good.substr(0, 94), std::string("FUJIFILMCCD-RAW")}) {
        const auto raf = LoadRaf<TRafMeta>(bytes);
        EXPECT_EQ(raf->Children.Count(), 0u);
        EXPECT_EQ(raf->ThumbnailOffset, 0);
    }
}

} // namespace
} // namespace qorv::image
