// The PNG reader on files built chunk by chunk: header keys, animation counts and duration, XMP and EXIF blocks,
// and how a file cut short ends the walk.
#include "metadata/image/PngMeta.h"

#include "metadata/blocks/Exif.h"
#include "metadata/blocks/Xmp.h"
#include "support/ByteWriter.h"

#include <gtest/gtest.h>

using namespace qorv;
using namespace qorv::image;
using namespace qorv::test;

namespace {

const std::string kSignature = FromHex("89 50 4E 47 0D 0A 1A 0A");

std::string PngChunk(std::string_view type, std::string_view data) {
    ByteWriter w;
    // The CRC field holds a fixed 0xDEADBEEF, so these tests pass only if the reader does not
    // verify chunk CRCs.
    w.U32BE(static_cast<std::uint32_t>(data.size())).Append(type).Append(data).U32BE(0xDEADBEEF);
    return w.Str();
}

std::string HeaderPng(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colorType,
                      std::uint8_t interlace = 0) {
    // IHDR data: width, height, bit depth, colour type, compression 0, filter 0 and the interlace
    // method.
    return PngChunk("IHDR", ByteWriter().U32BE(width).U32BE(height).Bytes({depth, colorType, 0, 0, interlace}).Str());
}

std::string FrameControl(std::uint16_t numerator, std::uint16_t denominator) {
    // fcTL data: 20 zero bytes for the sequence number, size and offsets, then the delay's
    // numerator and denominator, then dispose and blend.
    return PngChunk("fcTL", ByteWriter().Fill(20).U16BE(numerator).U16BE(denominator).Bytes({0, 0}).Str());
}

const std::string kPngEnd = PngChunk("IEND", "");

std::unique_ptr<TPngMeta> LoadPng(const std::string& bytes) {
    auto reader = std::make_unique<TPngMeta>();
    TMemoryReaderStream stream(bytes);
    reader->LoadFromStream(stream);
    return reader;
}

} // namespace

TEST(PngMeta, HeaderKeys) {
    const auto reader = LoadPng(kSignature + HeaderPng(800, 600, 8, 6) + PngChunk("IDAT", "xx") + kPngEnd);
    const TMetaDataDictionary::TValues expected = {{"imagewidth", "800"},
                                                   {"imageheight", "600"},
                                                   {"bitdepth", "8"},
                                                   {"colortype", "RGB with Alpha"},
                                                   {"compression", "Deflate/Inflate"},
                                                   {"filter", "Adaptive"},
                                                   {"interlace", "Noninterlaced"}};
    // Values() holds the keys in lower case, while GetValue elsewhere finds them by mixed-case
    // names.
    EXPECT_EQ(reader->Values.Values(), expected);

    const struct {
        std::uint8_t ColorType, Interlace;
        std::string_view Color, Interlaced;
    } cases[] = {{0, 1, "Grayscale", "Adam7 Interlace"},
                 {3, 2, "Palette", "2"},
                 {4, 0, "Grayscale with Alpha", "Noninterlaced"},
                 {5, 0, "5", "Noninterlaced"}};
    // Values with no name fall back to the number: colour type 5 and interlace 2 come out as '5'
    // and '2'.
    for (const auto& c : cases) {
        const auto other = LoadPng(kSignature + HeaderPng(1, 2, 16, c.ColorType, c.Interlace) + kPngEnd);
        EXPECT_EQ(other->Values.GetValue("ColorType"), c.Color);
        EXPECT_EQ(other->Values.GetValue("Interlace"), c.Interlaced);
    }
    // Only the first four signature bytes count; a text chunk gives nothing.
    const auto loose = LoadPng(FromHex("89 50 4E 47 00 00 00 00") + PngChunk("tEXt", std::string("Title\0Sea", 9)) +
                               HeaderPng(4, 4, 8, 2) + kPngEnd);
    EXPECT_EQ(loose->Values.GetValue("ColorType"), "RGB");
    EXPECT_EQ(loose->Values.Find("title"), nullptr);
    // A wrong fourth signature byte stores nothing, and a stream of just four signature bytes
    // stores nothing either.
    EXPECT_EQ(LoadPng(FromHex("89 50 4E 46 0D 0A 1A 0A") + HeaderPng(4, 4, 8, 2) + kPngEnd)->Values.Count(), 0u);
    EXPECT_EQ(LoadPng(FromHex("89 50 4E 47"))->Values.Count(), 0u);
}

TEST(PngMeta, AnimationFramesPlaysAndDuration) {
    std::string frames;
    for (int i = 0; i < 10; ++i)
        frames += FrameControl(1, 10) + PngChunk("fdAT", "data");
    const auto looping = LoadPng(kSignature + HeaderPng(8, 8, 8, 2) +
                                 PngChunk("acTL", ByteWriter().U32BE(10).U32BE(0).Str()) + frames + kPngEnd);
    // acTL holds 10 frames and 0 plays, which reads as infinite; ten delays of 1/10 s sum to 1000
    // ms, shown as 1.
    EXPECT_EQ(looping->Values.GetValue("FrameCount"), "10");
    EXPECT_EQ(looping->Values.GetValue("Plays"), "infinite");
    EXPECT_EQ(looping->DurationMs, 1000u);
    EXPECT_EQ(looping->Values.GetValue("Duration"), "1");

    // 0/0 adds nothing, 1/0 is 10 ms, 1/1000 (1 ms) is not counted, 3/2000 rounds half to even (2 ms), 5/2 2500 ms.
    const auto mixed =
        LoadPng(kSignature + PngChunk("acTL", ByteWriter().U32BE(5).U32BE(3).Str()) + FrameControl(0, 0) +
                FrameControl(1, 0) + FrameControl(1, 1000) + FrameControl(3, 2000) + FrameControl(5, 2) + kPngEnd);
    EXPECT_EQ(mixed->Values.GetValue("Plays"), "3");
    // 0 + 10 + 0 + 2 + 2500 = 2512 ms.
    EXPECT_EQ(mixed->DurationMs, 2512u);
    EXPECT_EQ(mixed->Values.GetValue("Duration"), "2.512");

    const auto still = LoadPng(kSignature + HeaderPng(8, 8, 8, 2) + FrameControl(0, 0) + kPngEnd);
    // A single 0/0 delay sums to 0 ms, and no Duration key is stored.
    EXPECT_EQ(still->Values.Find("duration"), nullptr);
}

TEST(PngMeta, XmpAndExifBlocksReachTheirChildren) {
    const std::string xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                            "rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"4\"/>"
                            "</rdf:RDF></x:xmpmeta>";
    // The iTXt keyword and its zero, the compression flag and method, then empty language and
    // translated keywords with their zeros: 17 characters and 5 zeros, 22 bytes in all.
    const std::string text = std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + xmp;
    ByteWriter exif;
    exif.TiffHeader(ByteOrder::Little).Ifd(ByteOrder::Little, {{271, 2, 4, std::string("Cam\0", 4)}});
    // An iTXt with any other keyword makes no child.
    const std::string other = std::string("Description\0\0\0\0\0", 16) + std::string(20, 'x');
    const auto reader = LoadPng(kSignature + HeaderPng(8, 8, 8, 2) + PngChunk("iTXt", other) + PngChunk("iTXt", text) +
                                PngChunk("eXIf", exif.Str()) + kPngEnd);
    EXPECT_EQ(reader->GetValue("Rating"), "4");
    EXPECT_EQ(reader->GetValue("Make"), "Cam");
    // Only the XMP iTXt and the eXIf chunk make children, in the order they appear in the file.
    ASSERT_EQ(reader->Children.Count(), 2u);
    EXPECT_EQ(reader->Children[0].ClassName(), "TXmp");
    EXPECT_EQ(reader->Children[1].ClassName(), "TExif");
}

TEST(PngMeta, ChunkPastTheEndKeepsWhatWasRead) {
    const std::string head = kSignature + HeaderPng(640, 480, 8, 2);
    // eXIf declares 0x1000 bytes, but only 'II*' and 12 zeros follow.
    const std::string cutExif = FromHex("00 00 10 00") + "eXIf" + "II*";
    // An iTXt that declares close to 2 GiB after a full XMP keyword header.
    const std::string cutXmp = FromHex("7F FF FF F0") + "iTXt" + std::string("XML:com.adobe.xmp\0\0\0\0\0", 22);
    for (const std::string& tail : {cutExif, cutXmp}) {
        TPngMeta reader;
        TMemoryReaderStream stream(head + tail + std::string(12, '\0'));
        // Both declared lengths run past the end of the stream, which raises, while the width read
        // from IHDR survives.
        EXPECT_THROW(reader.LoadFromStream(stream), TMetaReadError);
        EXPECT_EQ(reader.Values.GetValue("ImageWidth"), "640");
    }
    // A file that simply ends without IEND is not an error.
    EXPECT_EQ(LoadPng(head)->Values.GetValue("ImageHeight"), "480");
}

// Zeros after a file cut short before IEND are walked for 1 MiB after the last chunk that could be one; a chunk
// further on is not looked for. Real chunks, however large, and empty ones with a name, are no such run.
TEST(PngMeta, FillerIsWalkedForOneMiB) {
    const std::size_t mib = std::size_t{1} << 20;
    // Zeros step 12 bytes at a time: the most that fits in 1 MiB, and one step more.
    const std::size_t zerosWithin = mib - mib % 12;
    std::string namedEmptyChunks;
    // Sizes 0 to 1,048,572 in steps of 12 give 87,382 empty chunks named 'zzZz', 1,048,584 bytes
    // in all, just over 1 MiB.
    for (std::size_t size = 0; size <= mib; size += 12)
        namedEmptyChunks += PngChunk("zzZz", "");
    const struct {
        const char* Label;
        std::string Filler;
        bool Found;
    } cases[] = {
        {"1 MiB of zeros", std::string(zerosWithin, '\0'), true},
        {"1 MiB and 12 bytes of zeros", std::string(zerosWithin + 12, '\0'), false},
        {"a 2 MiB chunk", PngChunk("IDAT", std::string(2 * mib, '\0')), true},
        {"over 1 MiB of empty named chunks", namedEmptyChunks, true},
    };
    const std::string exif =
        ByteWriter().TiffHeader(ByteOrder::Little).Ifd(ByteOrder::Little, {{271, 2, 4, std::string("Cam\0", 4)}}).Str();
    for (const auto& c : cases) {
        const auto reader =
            LoadPng(kSignature + HeaderPng(8, 8, 8, 2) + c.Filler + PngChunk("eXIf", exif) + std::string(64, '\0'));
        EXPECT_EQ(reader->GetValue("ImageWidth"), "8") << c.Label;
        // Found says whether the eXIf chunk placed after the filler is reached.
        EXPECT_EQ(reader->GetValue("Make"), c.Found ? "Cam" : "") << c.Label;
    }
}
