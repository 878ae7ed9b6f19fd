#include "metadata/image/GifMeta.h"

#include "base/ValueTexts.h"
#include "metadata/blocks/Xmp.h"
#include "metadata/toolkit/StreamText.h"

#include <cstdio>
#include <string>

namespace qorv::image {

// Header: "GIF", version "87a" or "89a". Logical screen descriptor: width (2, LE), height (2, LE), packed byte
// (bit 7: global colour table follows, bits 0-2: its size n, 3 * 2^(n+1) bytes), background colour index (1),
// pixel aspect ratio (1). Then blocks, each led by an introducer byte:
//   0x2C image descriptor: left, top, width, height (2 each), packed byte (bit 7 and bits 0-2 as above, for a
//        local colour table), then the LZW minimum code size (1) and data sub-blocks;
//   0x21 extension: label (1), then sub-blocks. Graphic control (0xF9): size 4, packed byte, delay (2, LE, in
//        hundredths of a second), transparent colour index. Application (0xFF): size 11, name (8), code (3);
//   0x3B trailer.
// Sub-blocks: a length byte (1-255) and that many bytes; a zero length ends the chain.
// XMP ("XMP DataXMP") is stored as raw bytes followed by a 258-byte trailer (0x01, 0xFF down to 0x00) that makes
// any byte of the packet read as a length lead to the final zero.

namespace {

constexpr std::int32_t kGifXmpPriority = 2;
constexpr std::string_view kXmpApplication = "XMP DataXMP";
constexpr std::uint8_t kGraphicControlSize = 4;
constexpr std::uint8_t kApplicationSize = 11;
// XMP packets of GIF files are a few KiB; a longer chain is damage.
constexpr std::int64_t kMaxXmpPacket = 16 * 1024 * 1024;

constexpr std::uint8_t kImageIntroducer = 0x2C;
constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::uint8_t kApplicationLabel = 0xFF;
constexpr std::uint8_t kColorTableFlag = 0x80;
constexpr std::uint8_t kColorTableSizeBits = 0x07;

void CheckBlockSize(TReaderStream& stream, std::uint8_t expected) {
    const std::uint8_t size = stream.ReadByte();
    if (size == expected) return;
    char message[80];
    std::snprintf(message, sizeof message, "Error reading extension size. Expected %d but got %d", expected, size);
    throw TMetaReadError(message);
}

} // namespace

void TGifMeta::LoadFromStream(TReaderStream& stream) {
    const std::string signature = stream.ReadAtMost(3);
    const std::string version = stream.ReadAtMost(3);
    if (signature != "GIF" || (version != "87a" && version != "89a")) return;

    Values.AddValue("GIFVersion", version);
    ReadLogicalScreen(stream);
    if (version == "87a") return;

    // Blocks are walked through the file stream itself: a large animation is never copied whole.
    bool expectIntroducer = true;
    while (stream.Position() < stream.Size()) {
        const std::uint8_t byte = stream.ReadByte();
        if (byte == 0) {
            expectIntroducer = true;
        } else if (!expectIntroducer) {
            SkipBytes(stream, byte);
        } else if (byte == kImageIntroducer) {
            ReadImageDescriptor(stream);
            expectIntroducer = false;
        } else if (byte == kExtensionIntroducer) {
            const std::uint8_t label = stream.ReadByte();
            if (label == kGraphicControlLabel)
                ReadGraphicControl(stream);
            else if (label == kApplicationLabel)
                ReadApplicationExtension(stream);
            expectIntroducer = false;
        } else if (byte == kTrailer) {
            stream.Seek(stream.Size());
        } else {
            char message[40];
            std::snprintf(message, sizeof message, "Unknown BlockIdentifier: 0x%02X", byte);
            throw TMetaReadError(message);
        }
    }
    Values.AddValue("FrameCount", std::to_string(GraphicControlCount));
    Values.AddValue("Duration", FormatGeneral(DelaySum / 100.0));
}

void TGifMeta::ReadLogicalScreen(TReaderStream& stream) {
    const std::uint16_t width = stream.ReadU16LE();
    const std::uint16_t height = stream.ReadU16LE();
    const std::uint8_t packed = stream.ReadByte();
    SkipBytes(stream, 2); // background colour index, pixel aspect ratio
    Values.AddValue("ImageWidth", std::to_string(width));
    Values.AddValue("ImageHeight", std::to_string(height));
    Values.AddValue("HasColorMap", (packed & kColorTableFlag) != 0 ? "1" : "0");
    if ((packed & kColorTableFlag) != 0) SkipColorTable(stream, packed & kColorTableSizeBits);
}

void TGifMeta::ReadImageDescriptor(TReaderStream& stream) {
    SkipBytes(stream, 8); // position and size
    const std::uint8_t packed = stream.ReadByte();
    if ((packed & kColorTableFlag) != 0) SkipColorTable(stream, packed & kColorTableSizeBits);
    SkipBytes(stream, 1); // LZW minimum code size
}

void TGifMeta::ReadGraphicControl(TReaderStream& stream) {
    CheckBlockSize(stream, kGraphicControlSize);
    SkipBytes(stream, 1); // packed byte
    const std::uint16_t delay = stream.ReadU16LE();
    SkipBytes(stream, 1); // transparent colour index
    ++GraphicControlCount;
    DelaySum += delay;
}

void TGifMeta::ReadApplicationExtension(TReaderStream& stream) {
    CheckBlockSize(stream, kApplicationSize);
    if (stream.ReadBytes(kApplicationSize) == kXmpApplication) ReadXmpData(stream);
}

void TGifMeta::ReadXmpData(TReaderStream& stream) {
    std::string packet;
    // Each length byte belongs to the packet; every round consumes at least that byte, so the chain ends.
    for (std::uint8_t length = stream.ReadByte(); length != 0; length = stream.ReadByte()) {
        SkipBytes(stream, -1);
        if (static_cast<std::int64_t>(packet.size()) + length > kMaxXmpPacket)
            throw TMetaReadError("GIF XMP packet too long");
        packet += stream.ReadBytes(length);
    }
    SkipBytes(stream, -1); // the walk reads the zero as the end of the chain
    if (packet.empty()) return;
    TMemoryReaderStream xmpStream(std::move(packet));
    Children.GetOrAddReader<blocks::TXmp>(kGifXmpPriority).LoadFromStream(xmpStream);
}

void TGifMeta::SkipColorTable(TReaderStream& stream, std::uint8_t sizeBits) {
    SkipBytes(stream, std::int64_t{3} << (sizeBits + 1));
}

} // namespace qorv::image
