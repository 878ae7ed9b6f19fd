/*
 * Builds GIF files byte by byte with ByteWriter and checks the keys TGifMeta reads from them:
 * header and screen keys, a frame count and summed delay from graphic control extensions, an XMP
 * application block handed to a TXmp child, and the errors that damaged blocks raise. GifHead
 * writes the header and logical screen, GraphicControl and Image append blocks, and each test ends
 * the stream with the 0x3B trailer before loading it from memory. The damaged cases also check
 * that keys stored before an error stay in Values.
 */
#include "metadata/image/GifMeta.h"

#include "metadata/blocks/Xmp.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

namespace qorv::image {
namespace {

using test::ByteWriter;
using test::ErrorOf;

// Header and logical screen; a global colour table of 2^(sizeBits+1) entries when sizeBits is given.
ByteWriter GifHead(std::string_view version, std::uint16_t width, std::uint16_t height, int sizeBits = -1) {
    ByteWriter gif;
    gif.Append("GIF").Append(version).U16LE(width).U16LE(height);
    // With no table the packed byte is zero, so the colour-table flag is clear and no table bytes
    // follow; the background index and aspect ratio bytes are zero too.
    if (sizeBits < 0) return std::move(gif.U8(0x00).U8(0).U8(0));
    // 0x80 sets the global colour table flag and the low three bits carry sizeBits, so sizeBits
    // must lie in 0..7.
    gif.U8(static_cast<std::uint8_t>(0x80 | sizeBits)).U8(0).U8(0);
    // Each entry is three bytes, so the table is 3 << (sizeBits + 1) bytes: sizeBits 1 gives 4
    // entries and 12 bytes, sizeBits 7 gives 256 entries and 768 bytes.
    return std::move(gif.Fill(std::size_t{3} << (sizeBits + 1), 0x11));
}

// A graphic control extension with the delay in hundredths of a second.
void GraphicControl(ByteWriter& gif, std::uint16_t delay, std::uint8_t blockSize = 4) {
    // Introducer 0x21 and label 0xF9, the block size, a packed byte, the little-endian delay, a
    // transparent index and the zero terminator; a blockSize other than 4 gives a malformed block.
    gif.U8(0x21).U8(0xF9).U8(blockSize).U8(0x04).U16LE(delay).U8(0).U8(0);
}

// An image descriptor, optionally with a local colour table, and two data sub-blocks.
void Image(ByteWriter& gif, int localSizeBits = -1) {
    // Separator 0x2C, then eight bytes of 0x01 for left, top, width and height, two bytes each.
    gif.U8(0x2C).Fill(8, 0x01);
    if (localSizeBits < 0) {
        gif.U8(0x00);
    } else {
        // The local table is filled with 0x2C, the image separator, so a walk that read table
        // bytes as blocks would count false images.
        gif.U8(static_cast<std::uint8_t>(0x80 | localSizeBits)).Fill(std::size_t{3} << (localSizeBits + 1), 0x2C);
    }
    // 0x02 is the LZW minimum code size; the first sub-block holds the separator, introducer and
    // trailer bytes, then comes a one-byte sub-block holding 0x00 and the zero terminator.
    gif.U8(0x02).U8(3).Bytes({0x2C, 0x21, 0x3B}).U8(1).U8(0x00).U8(0);
}

std::unique_ptr<TGifMeta> LoadGif(const std::string& bytes) {
    auto gif = std::make_unique<TGifMeta>();
    TMemoryReaderStream stream(bytes);
    gif->LoadFromStream(stream);
    return gif;
}

TEST(GifMeta, AnimationCountsFramesAndSumsDelays) {
    // Local colour tables and image data full of introducer bytes must not disturb the walk; a comment's text is
    // skipped as sub-blocks, and bytes after the trailer are never read.
    for (const int localSizeBits : {-1, 0, 7}) {
        ByteWriter gif = GifHead("89a", 320, 200, 1);
        // A comment extension (0xFE) with one five-byte sub-block whose text holds the trailer,
        // introducer and separator characters.
        gif.U8(0x21).U8(0xFE).U8(5).Append("hi;!,").U8(0);
        for (int frame = 0; frame < 12; ++frame) {
            GraphicControl(gif, 8);
            Image(gif, localSizeBits);
        }
        // The 0x2A after the trailer would raise as an unknown block if the walk went on past
        // 0x3B.
        gif.U8(0x3B).Append("\x2A junk");
        const auto meta = LoadGif(gif.Str());
        EXPECT_EQ(meta->GetValue("GIFVersion"), "89a");
        EXPECT_EQ(meta->GetValue("ImageWidth"), "320");
        EXPECT_EQ(meta->GetValue("ImageHeight"), "200");
        EXPECT_EQ(meta->GetValue("HasColorMap"), "1");
        EXPECT_EQ(meta->GetValue("FrameCount"), "12") << localSizeBits;
        // Twelve delays of 8 hundredths sum to 96, shown as 0.96 seconds.
        EXPECT_EQ(meta->GetValue("Duration"), "0.96") << localSizeBits;
        EXPECT_EQ(meta->GraphicControlCount, 12u);
        EXPECT_EQ(meta->DelaySum, 96u);
    }
}

TEST(GifMeta, StillImagesStoreZeroFramesOnlyFor89a) {
    ByteWriter still = GifHead("89a", 1, 1);
    Image(still);
    still.U8(0x3B);
    const auto meta89 = LoadGif(still.Str());
    EXPECT_EQ(meta89->GetValue("HasColorMap"), "0");
    EXPECT_EQ(meta89->GetValue("FrameCount"), "0");
    EXPECT_EQ(meta89->GetValue("Duration"), "0");

    ByteWriter old = GifHead("87a", 16, 9, 2);
    Image(old);
    old.U8(0x3B);
    const auto meta87 = LoadGif(old.Str());
    // A count of 4 leaves no room for frame keys beside the version, size and colour-map keys.
    EXPECT_EQ(meta87->Values.Count(), 4u);
    EXPECT_EQ(meta87->GetValue("GIFVersion"), "87a");
    EXPECT_EQ(meta87->GetValue("ImageWidth"), "16");
    EXPECT_EQ(meta87->GetValue("HasColorMap"), "1");
    EXPECT_EQ(meta87->Values.Find("FrameCount"), nullptr);
}

TEST(GifMeta, OtherSignaturesGiveNoKeys) {
    // An unknown version, a header cut short, an empty stream and a non-GIF signature all store
    // nothing, and none of them raises, since LoadGif lets any error through.
    for (const std::string bytes : {"GIF90a\x01\x00\x01\x00\x00\x00\x00", "GIF87", "", "BM89a\x01\x00\x01\x00"})
        EXPECT_EQ(LoadGif(bytes)->Values.Count(), 0u) << bytes;
}

TEST(GifMeta, DamagedBlocksRaiseAndKeepTheScreenKeys) {
    ByteWriter unknown = GifHead("89a", 5, 6);
    GraphicControl(unknown, 10);
    // 0x2A is neither an introducer, a separator nor the trailer.
    unknown.U8(0x2A).U8(0x3B);
    ByteWriter badSize = GifHead("89a", 5, 6);
    // Block size 5 where a graphic control extension has 4.
    GraphicControl(badSize, 10, 5);
    ByteWriter badApplication = GifHead("89a", 5, 6);
    // An application extension whose block size is 10 instead of 11, followed by eleven filler
    // bytes.
    badApplication.U8(0x21).U8(0xFF).U8(10).Fill(11);
    ByteWriter truncated = GifHead("89a", 5, 6, 3);
    // An image descriptor cut after four of its bytes; for this case only the error type is
    // checked, not its text.
    truncated.U8(0x2C).Fill(4);
    const std::pair<const ByteWriter*, const char*> cases[] = {
        {&unknown, "Unknown BlockIdentifier: 0x2A"},
        {&badSize, "Error reading extension size. Expected 4 but got 5"},
        {&badApplication, "Error reading extension size. Expected 11 but got 10"},
    };
    for (const auto& [bytes, message] : cases) {
        TGifMeta meta;
        TMemoryReaderStream stream(bytes->Str());
        EXPECT_EQ(ErrorOf([&] { meta.LoadFromStream(stream); }), message);
        // The screen keys are stored before the walk fails, so they survive, while FrameCount is
        // not stored when the walk raises.
        EXPECT_EQ(meta.GetValue("ImageHeight"), "6");
        EXPECT_EQ(meta.Values.Find("FrameCount"), nullptr);
    }
    TGifMeta meta;
    TMemoryReaderStream stream(truncated.Str());
    EXPECT_THROW(meta.LoadFromStream(stream), TMetaReadError);
    EXPECT_EQ(meta.GetValue("ImageWidth"), "5");
}

// The packet as GIF writers store it: raw bytes, then the trailer that turns any byte of it read as a length
// into a path to the final zero.
std::string XmpApplicationBlock(std::string_view packet) {
    ByteWriter block;
    block.U8(0x21).U8(0xFF).U8(11).Append("XMP DataXMP").Append(packet).U8(0x01);
    // Writes every byte value from 0xFF down to 0x00, so together with the 0x01 before it the
    // trailer is 257 bytes long.
    for (int b = 0xFF; b >= 0; --b)
        block.U8(static_cast<std::uint8_t>(b));
    return block.Str();
}

TEST(GifMeta, XmpPacketGoesToTheXmpChild) {
    const std::string packet =
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about=''"
        " xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:format>image/gif</dc:format></rdf:Description>"
        "</rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    ByteWriter gif = GifHead("89a", 2, 2);
    gif.Append(XmpApplicationBlock(packet));
    GraphicControl(gif, 25);
    Image(gif);
    gif.U8(0x3B);
    const auto meta = LoadGif(gif.Str());
    ASSERT_NE(meta->Children.FindReader<blocks::TXmp>(), nullptr);
    // The XMP child has Priority 2, and Format reaches the parent's GetValue from its dc:format
    // element.
    EXPECT_EQ(meta->Children.FindReader<blocks::TXmp>()->Priority, 2);
    EXPECT_EQ(meta->GetValue("Format"), "image/gif");
    // The walk resumes after the packet's trailer.
    EXPECT_EQ(meta->GetValue("FrameCount"), "1");
    // A delay of 25 hundredths is 0.25 seconds.
    EXPECT_EQ(meta->GetValue("Duration"), "0.25");
}

TEST(GifMeta, XmpPacketsUpTo16MiBAreTakenAndLongerOnesRaise) {
    // Bytes of 0xFF walk as sub-blocks of 255; the trailer adds 256 bytes to the packet.
    const std::size_t atLimit = (std::size_t{16} << 20) - 256;
    for (const std::string& packet : {std::string(atLimit, '\xFF'), std::string(atLimit, '\xFF') + '\x01'}) {
        ByteWriter gif = GifHead("89a", 2, 2);
        gif.Append(XmpApplicationBlock(packet)).U8(0x3B);
        TGifMeta meta;
        TMemoryReaderStream stream(gif.Str());
        const std::string error = ErrorOf([&] { meta.LoadFromStream(stream); });
        // At the limit only the length message is ruled out, so any other outcome of the load is
        // accepted.
        if (packet.size() == atLimit)
            EXPECT_NE(error, "GIF XMP packet too long");
        else
            EXPECT_EQ(error, "GIF XMP packet too long");
    }
}

} // namespace
} // namespace qorv::image
