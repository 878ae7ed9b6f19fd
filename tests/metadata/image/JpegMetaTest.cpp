// The JPEG reader on files built segment by segment: which block reaches which child, the frame header keys, the
// thumbnail location, the trailer, and how damaged files end the walk.
#include "metadata/image/JpegMeta.h"

#include "metadata/blocks/Exif.h"
#include "metadata/blocks/Iptc.h"
#include "metadata/blocks/Jfif.h"
#include "metadata/blocks/Jps.h"
#include "metadata/blocks/Xmp.h"
#include "platform/FileDigest.h"
#include "support/ByteWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace qorv;
using namespace qorv::image;
using namespace qorv::test;

namespace {

std::string SegmentJpeg(std::uint8_t code, std::string_view payload) {
    ByteWriter w;
    // Marker 0xFF and the code, then a big-endian length that counts its own two bytes but not the
    // marker: a 14-byte payload gives length 16.
    w.U8(0xFF).U8(code).U16BE(static_cast<std::uint16_t>(payload.size() + 2)).Append(payload);
    return w.Str();
}

std::string FrameHeader(std::uint8_t code, std::uint8_t precision, std::uint16_t width, std::uint16_t height) {
    ByteWriter w;
    // Precision, then height before width, as the frame header orders them, three components and
    // nine bytes of component specifications, three for each.
    w.U8(precision).U16BE(height).U16BE(width).U8(3).Fill(9, 0x11);
    return SegmentJpeg(code, w.Str());
}

const std::string kSoi = FromHex("FF D8");
const std::string kScan = FromHex("FF DA 00 08 01 01 00 00 3F 00 12 34 56 FF D9");

std::string XmpPacket(std::string_view attributes) {
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\""
           " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" " +
           std::string(attributes) + "/></rdf:RDF></x:xmpmeta>";
}

std::string XmpSegment(std::string_view attributes) {
    // The XMP namespace identifier and its zero terminator come before the packet in the APP1
    // (0xE1) payload.
    std::string payload(blocks::kXmpIdentifier);
    payload += '\0';
    payload += XmpPacket(attributes);
    return SegmentJpeg(0xE1, payload);
}

std::string LongValue(std::uint32_t value) {
    return ByteWriter().U32BE(value).Str();
}

// A big-endian EXIF block: IFD0 with Make and ImageWidth, IFD1 pointing at the thumbnail bytes behind it.
std::string ExifSegmentJpeg(std::string_view make, std::string_view thumbnail) {
    const std::vector<IfdEntry> ifd0 = {
        {256, 3, 1, ByteWriter().U16BE(999).Str()},
        {271, 2, static_cast<std::uint32_t>(make.size() + 1), std::string(make) + '\0'}};
    // IFD1 starts after the 8-byte TIFF header and IFD0, so its offset is 8 plus IFD0's size.
    const auto ifd1Offset = static_cast<std::uint32_t>(8 + ByteWriter::IfdSize(ifd0));
    // Same entry count and types as ifd1 but with zero values, so IFD1's size can be measured
    // before the thumbnail offset is known.
    const std::vector<IfdEntry> ifd1Sizes = {{513, 4, 1, LongValue(0)}, {514, 4, 1, LongValue(0)}};
    // The thumbnail follows IFD1 directly, so its offset is IFD1's offset plus IFD1's size; tags
    // 513 and 514 then hold that offset and the thumbnail's length.
    const auto thumbnailOffset = static_cast<std::uint32_t>(ifd1Offset + ByteWriter::IfdSize(ifd1Sizes));
    const std::vector<IfdEntry> ifd1 = {{513, 4, 1, LongValue(thumbnailOffset)},
                                        {514, 4, 1, LongValue(static_cast<std::uint32_t>(thumbnail.size()))}};
    ByteWriter tiff;
    tiff.TiffHeader(ByteOrder::Big).Ifd(ByteOrder::Big, ifd0, ifd1Offset).Ifd(ByteOrder::Big, ifd1).Append(thumbnail);
    // The six-byte prefix comes before the TIFF header, and the TIFF offsets above count from that
    // header, not from the segment.
    return SegmentJpeg(0xE1, std::string("Exif\0\0", 6) + tiff.Str());
}

std::string IptcCaption(std::string_view caption) {
    ByteWriter w;
    // IPTC dataset marker 0x1C, record 2, dataset 120, a big-endian length, then the text.
    w.Bytes({0x1C, 2, 120}).U16BE(static_cast<std::uint16_t>(caption.size())).Append(caption);
    return w.Str();
}

std::string ResourceJpeg(std::uint16_t id, std::string_view name, std::string_view data) {
    ByteWriter w;
    w.Append("8BIM").U16BE(id).U8(static_cast<std::uint8_t>(name.size())).Append(name);
    // The name's length byte plus its text must come to an even count, so an even-length name gets
    // a pad: an empty name takes two bytes, 'ab' takes four.
    if (name.size() % 2 == 0) w.U8(0);
    w.U32BE(static_cast<std::uint32_t>(data.size())).Append(data);
    // Data is padded to an even length, while the size field keeps the unpadded count.
    if (data.size() % 2 != 0) w.U8(0);
    return w.Str();
}

std::string PhotoshopSegment(std::string_view resources) {
    // The APP13 (0xED) payload begins with the 14-byte identifier, its terminating zero included.
    return SegmentJpeg(0xED, std::string("Photoshop 3.0\0", 14) + std::string(resources));
}

std::unique_ptr<TJpegMeta> LoadJpeg(const std::string& bytes) {
    auto reader = std::make_unique<TJpegMeta>();
    TMemoryReaderStream stream(bytes);
    reader->LoadFromStream(stream);
    return reader;
}

} // namespace

TEST(JpegMeta, CameraBlocksReachTheirChildrenInPriorityOrder) {
    const std::string thumbnail = FromHex("FF D8 01 02 03 04 05 FF D9");
    const std::string head = kSoi + SegmentJpeg(0xE0, FromHex("4A 46 49 46 00 01 01 01 00 48 00 48 00 00")) +
                             ExifSegmentJpeg("ExifMake", thumbnail);
    const std::string bytes =
        head + XmpSegment("tiff:Make=\"XmpMake\" xmp:Rating=\"3\"") +
        PhotoshopSegment(ResourceJpeg(0x03ED, "", "abcd") + ResourceJpeg(0x0404, "ab", IptcCaption("Harbour"))) +
        SegmentJpeg(0xE3, std::string(blocks::kJpsIdentifier) + '\0' + FromHex("04 00 01 02 01 00 00")) +
        SegmentJpeg(0xE2, std::string("ICC_PROFILE\0", 12) + "xxxx") + FrameHeader(0xC2, 8, 640, 480) + kScan;
    const auto reader = LoadJpeg(bytes);

    std::vector<std::string_view> order;
    for (const auto& child : reader->Children)
        order.push_back(child->ClassName());
    // ICC gives no child, and XMP comes before EXIF here even though its segment follows EXIF's in
    // the file, so the order comes from the reader and not from the file.
    EXPECT_EQ(order, (std::vector<std::string_view>{"TJFIF", "TXmp", "TExif", "TIptc", "TJPS"}));
    EXPECT_EQ(reader->GetValue("Make"), "XmpMake");             // XMP is asked before EXIF
    EXPECT_EQ(reader->GetValue("ImageWidth"), "640");           // the frame header before EXIF's 999
    EXPECT_EQ(reader->GetValue("Caption-Abstract"), "Harbour"); // IPTC as the second resource
    EXPECT_EQ(reader->GetValue("XResolution"), "72");
    EXPECT_EQ(reader->GetValue("JPSType"), "Stereo");
    EXPECT_EQ(reader->GetValue("EncodingProcess"), "Progressive DCT, Huffman coding");

    // The thumbnail lies after the EXIF segment's header (4 bytes), "Exif\0\0" and the TIFF data before it.
    ASSERT_TRUE(reader->HasThumbnail());
    EXPECT_EQ(reader->ThumbnailLength, static_cast<std::int64_t>(thumbnail.size()));
    // Taking the thumbnail from the whole file's bytes at ThumbnailOffset shows that the offset
    // counts from the file's start, not from the TIFF header.
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(reader->ThumbnailOffset), thumbnail.size()), thumbnail);
    TempDir dir;
    // ReadThumbnail reads from a path, so the same bytes that were loaded are first written to
    // disk.
    const auto read = reader->ReadThumbnail(dir.WriteFile("camera.jpg", bytes));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Bytes(), thumbnail);
}

TEST(JpegMeta, FrameHeaderKeys) {
    struct Case {
        std::uint8_t Code;
        std::uint8_t Precision;
        std::string_view Process;
    };
    // The process text follows from the SOF code alone, and the precision is copied into
    // BitsPerSample.
    const Case cases[] = {{0xC0, 8, "Baseline DCT, Huffman coding"},
                          {0xC3, 12, "Lossless, Huffman coding"},
                          {0xC7, 16, "Lossless, Differential Huffman coding"},
                          {0xCF, 8, "Lossless, differential arithmetic coding"}};
    for (const Case& c : cases) {
        const auto reader = LoadJpeg(kSoi + FrameHeader(c.Code, c.Precision, 320, 0) + kScan);
        EXPECT_EQ(reader->Values.GetValue("EncodingProcess"), c.Process);
        EXPECT_EQ(reader->Values.GetValue("BitsPerSample"), std::to_string(c.Precision));
        EXPECT_EQ(reader->Values.GetValue("ImageWidth"), "320");
        EXPECT_EQ(reader->Values.GetValue("ImageHeight"), "0"); // stored, not trimmed away
        EXPECT_EQ(reader->Values.GetValue("ColorComponents"), "3");
    }
    // A frame header segment too short for its fields is skipped; DHT (0xC4) is a table, not a frame.
    const auto skipped = LoadJpeg(kSoi + SegmentJpeg(0xC0, "abcde") + SegmentJpeg(0xC4, "12345678") + kScan);
    // Five bytes cannot hold precision, height, width and component count, which take six, so
    // neither segment stores a key.
    EXPECT_EQ(skipped->Values.Count(), 0u);
}

TEST(JpegMeta, MultiPictureFileGivesTheFirstImageOnly) {
    const std::string first = kSoi + FrameHeader(0xC0, 8, 1920, 1080) + kScan;
    const std::string second = kSoi + FrameHeader(0xC2, 8, 640, 360) + kScan;
    // The second image's SOI follows the first's scan; the first frame header wins, giving 1920
    // and baseline rather than 640 and progressive.
    const auto reader = LoadJpeg(first + second);
    EXPECT_EQ(reader->Values.GetValue("ImageWidth"), "1920");
    EXPECT_EQ(reader->Values.GetValue("EncodingProcess"), "Baseline DCT, Huffman coding");
}

TEST(JpegMeta, ExtendedXmpInTwoBlocksIsAssembled) {
    const std::string packet = XmpPacket("xmp:Label=\"Extended\"");
    // The MD5 of the whole packet, in hex, ties both chunks to the same packet.
    const std::string digest = DigestHex(packet, TDigestAlgorithm::MD5, true);
    const auto half = static_cast<std::uint32_t>(packet.size() / 2);
    const auto chunk = [&](std::uint32_t offset, std::string_view data) {
        ByteWriter w;
        w.Append(blocks::kXmpExtendedIdentifier).U8(0).Append(digest);
        // The full packet length and this chunk's offset within it, both big-endian, follow the
        // identifier, a zero and the digest.
        w.U32BE(static_cast<std::uint32_t>(packet.size())).U32BE(offset).Append(data);
        return SegmentJpeg(0xE1, w.Str());
    };
    // The second half arrives first, so assembly must place each chunk by its offset, not by the
    // order it arrives in.
    const auto reader = LoadJpeg(kSoi + XmpSegment("xmp:Rating=\"5\"") + chunk(half, packet.substr(half)) +
                                 chunk(0, packet.substr(0, half)) + kScan);
    EXPECT_EQ(reader->GetValue("Rating"), "5");
    EXPECT_EQ(reader->GetValue("Label"), "Extended");
    // The assembled packet becomes a TXmpExtended child with Priority 3, while Rating still comes
    // from the main packet.
    EXPECT_EQ(reader->Children.FindReader<blocks::TXmpExtended>()->Priority, 3);
}

TEST(JpegMeta, TrailerGivesIptcWhenNoBlockWasFound) {
    const std::string image = kSoi + FrameHeader(0xC0, 8, 8, 8) + kScan;
    const std::string trailer = "IPTC" + std::string(8, '\0') + IptcCaption("From the trailer");
    const auto offset = static_cast<std::uint32_t>(image.size() - 12);
    // The tail holds 'AXS!', a big-endian offset of the image's length less 12, and four more
    // bytes; with that offset the IPTC block placed right after the image is found.
    const std::string tail = ByteWriter().Append("AXS!").U32BE(offset).Append("tail").Str();
    const auto reader = LoadJpeg(image + trailer + tail);
    EXPECT_EQ(reader->GetValue("Caption-Abstract"), "From the trailer");

    // An offset whose block would begin after its end is no trailer.
    const std::string far = ByteWriter().Append("AXS!").U32BE(0x7FFFFFF0).Append("tail").Str();
    // No child is made at all, not even an empty IPTC one.
    EXPECT_EQ(LoadJpeg(image + trailer + far)->Children.Count(), 0u);
    // A file with an application block does not look for a trailer.
    const std::string withBlock = kSoi + XmpSegment("xmp:Rating=\"1\"") + FrameHeader(0xC0, 8, 8, 8) + kScan;
    EXPECT_EQ(LoadJpeg(withBlock + trailer + tail)->GetValue("Caption-Abstract"), "");
}

TEST(JpegMeta, DamagedFilesEndTheWalkAndKeepWhatWasRead) {
    // A non-JPEG start and an empty stream store nothing and do not raise.
    EXPECT_EQ(LoadJpeg("GIF89a")->Values.Count(), 0u);
    EXPECT_EQ(LoadJpeg("")->Values.Count(), 0u);

    TJpegMeta junk;
    TMemoryReaderStream junkStream(kSoi + "junk after the start");
    try {
        // Bytes after SOI where a marker should be raise 'Invalid marker' before any key is
        // stored.
        junk.LoadFromStream(junkStream);
        ADD_FAILURE() << "no error";
    } catch (const TMetaReadError& error) {
        EXPECT_STREQ(error.what(), "Invalid marker");
    }
    EXPECT_EQ(junk.Values.Count(), 0u);

    const std::string whole = kSoi + FrameHeader(0xC0, 8, 100, 50) + XmpSegment("xmp:Rating=\"2\"") + kScan;
    for (const std::size_t cut : {whole.size() - kScan.size() - 10, std::size_t{kSoi.size() + 3}}) {
        TJpegMeta reader;
        TMemoryReaderStream stream(whole.substr(0, cut));
        EXPECT_THROW(reader.LoadFromStream(stream), TMetaReadError) << cut;
        // The first cut lies inside the XMP segment after the frame header was read, so width 100
        // is kept; the second, at byte 5, falls inside the frame header's length field, so nothing
        // is stored.
        EXPECT_EQ(reader.Values.GetValue("ImageWidth"), cut > 20 ? "100" : "") << cut;
    }
    // Segment lengths that would move the walk backwards, and an empty application block.
    for (const std::string& bad : {kSoi + FromHex("FF E1 00 00") + kScan, kSoi + FromHex("FF FE 00 01") + kScan,
                                   kSoi + FromHex("FF E1 00 02") + kScan}) {
        // Lengths 0 and 1 are smaller than the two length bytes themselves, and length 2 leaves an
        // APP1 with no payload; each of the three raises.
        TJpegMeta reader;
        TMemoryReaderStream stream(bad);
        EXPECT_THROW(reader.LoadFromStream(stream), TMetaReadError) << ToHex(bad);
    }
}

TEST(JpegMeta, IdentifierAndMarkerRules) {
    const struct {
        std::string Block;
        std::string Identifier;
        std::int64_t Position;
    } cases[] = {{std::string("Exif\0\0", 6), "Exif", 5}, {"JFIF", "JFI", 4}, {std::string("\0a", 2), "", 1}};
    // ReadIdentifier returns the text before the first zero and stops just after it: 'Exif\0\0'
    // gives 'Exif' at position 5. Without a zero, 'JFIF' is read to its end (position 4) and gives
    // 'JFI'. A leading zero gives an empty identifier at position 1, and an empty stream raises.
    for (const auto& c : cases) {
        TMemoryReaderStream block(c.Block);
        EXPECT_EQ(TJpegMeta::ReadIdentifier(block), c.Identifier);
        EXPECT_EQ(block.Position(), c.Position);
    }
    TMemoryReaderStream empty("");
    EXPECT_THROW(TJpegMeta::ReadIdentifier(empty), TMetaReadError);

    const unsigned char app[2] = {0xFF, 0xE7}, sof[2] = {0xFF, 0xCA}, dht[2] = {0xFF, 0xC4}, rst[2] = {0xFF, 0xD3},
                        bad[2] = {0xFE, 0xE1};
    // 0xE7 is an APPn code, 0xCA an SOF code, 0xC4 (DHT) a table and 0xD3, a restart marker,
    // counts as an end; a first byte other than 0xFF raises.
    EXPECT_EQ(TJpegMeta::MarkerKind(app), TJpegMarkerKind::Application);
    EXPECT_EQ(TJpegMeta::MarkerKind(sof), TJpegMarkerKind::FrameHeader);
    EXPECT_EQ(TJpegMeta::MarkerKind(dht), TJpegMarkerKind::Tables);
    EXPECT_EQ(TJpegMeta::MarkerKind(rst), TJpegMarkerKind::End);
    EXPECT_THROW(TJpegMeta::MarkerKind(bad), TMetaReadError);
}

TEST(JpegMeta, IptcAmongTheFirst1000PhotoshopResourcesIsFoundAndLaterNot) {
    for (const int before : {999, 1000}) {
        std::string resources;
        for (int i = 0; i < before; ++i)
            resources += ResourceJpeg(0x03ED, "", "");
        // With 999 empty resources before it the IPTC resource is the 1000th and is found; with
        // 1000 before it, it is the 1001st and is not looked at.
        resources += ResourceJpeg(0x0404, "", IptcCaption("Harbour"));
        const auto reader = LoadJpeg(kSoi + PhotoshopSegment(resources) + FrameHeader(0xC0, 8, 640, 480) + kScan);
        EXPECT_EQ(reader->GetValue("Caption-Abstract"), before == 999 ? "Harbour" : "") << before;
    }
}
