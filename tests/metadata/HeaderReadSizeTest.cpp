// Readers read the headers and tags they need, never the media data: on large sparse files (the head written, the
// rest a hole) the file stream counts only a few KiB fetched.
#include "metadata/audio/Mp3Meta.h"
#include "metadata/audio/OggMeta.h"
#include "metadata/image/PngMeta.h"
#include "metadata/isomedia/Jpeg2000Meta.h"
#include "metadata/riff/RiffMeta.h"
#include "metadata/video/MatroskaMeta.h"

#include "support/ByteWriter.h"
#include "support/TempDir.h"
#include "tests/metadata/audio/AudioTestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace qorv {
namespace {

using test::ByteWriter;

// The upper bound on bytes a header-only read may fetch; the files here range from tens of
// megabytes to a gigabyte.
constexpr std::int64_t kFewKiB = 16 * 1024;

// The head written, then the file extended to size without writing the rest.
std::string SparseFile(const test::TempDir& dir, const std::string& name, const std::string& head, off_t size) {
    // truncate grows the file past the head without writing, so the rest reads as zeros. A failing
    // truncate fails the test, but the path is still returned.
    const std::string path = dir.WriteFile(name, head);
    EXPECT_EQ(::truncate(path.c_str(), size), 0);
    return path;
}

std::string Id3TextFrame(std::string_view id, std::string_view text) {
    // A 10-byte frame header (four-character id, 32-bit size, two flag bytes), then encoding byte
    // 0 and the text, so the size is 1 + the text length. For example, "Title" gives size 6 and a
    // 16-byte frame.
    return ByteWriter().Append(id).U32BE(static_cast<std::uint32_t>(1 + text.size())).U16BE(0).U8(0).Append(text).Str();
}

TEST(HeaderReadSize, Mp3TagAndFirstFrameOfA100MBFile) {
    const std::string frames = Id3TextFrame("TIT2", "Title") + Id3TextFrame("TPE1", "Artist") +
                               Id3TextFrame("COMM", std::string("eng\0", 4) + std::string(1000, 'c'));
    ByteWriter head;
    // The tag's size covers the frames plus the 512 padding bytes after them, so the audio frames
    // start right after the padding.
    head.Append("ID3").Bytes({3, 0, 0}).SyncSafe32(static_cast<std::uint32_t>(frames.size() + 512));
    // Only this head is real data; the file is then extended to 100 MiB. The reader must take the
    // sample rate from the first frame without scanning the rest.
    head.Append(frames).Fill(512).Append(test::MpegFrames("FF FB 90 C4", 417, 2));
    const test::TempDir dir;
    const std::string path = SparseFile(dir, "big.mp3", head.Str(), 100 * 1024 * 1024);

    audio::TMp3Meta reader;
    TFileReaderStream stream(path);
    reader.LoadFromStream(stream);
    EXPECT_EQ(reader.GetValue("Lead performer"), "Artist");
    EXPECT_EQ(reader.GetValue("AudioSampleRate"), "44100");
    EXPECT_LE(stream.BytesRead(), kFewKiB);
}

// Cover art is stepped over where it lies: a tag of 8 MB whose text frames lie before and after its picture is
// read for those frames alone.
TEST(HeaderReadSize, Mp3TagWithLargeCoverArt) {
    // The picture frame declares 8 MiB, but only its header, MIME type and one byte are written;
    // the rest of its body lies in the hole.
    const std::string picture =
        ByteWriter().Append("APIC").U32BE(8 * 1024 * 1024).U16BE(0).U8(0).Append("image/jpeg").Fill(1).Str();
    ByteWriter head;
    const std::string before = Id3TextFrame("TIT2", "Title");
    const std::string after = Id3TextFrame("TPE1", "Artist");
    const std::string firstFrame = test::MpegFrames("FF FB 90 C4", 417, 2);
    // Tag size = first frame + picture header 10 + picture body 8 MiB + last frame, so the tag
    // ends right after the frame written into the hole below.
    const std::uint32_t tagSize = static_cast<std::uint32_t>(before.size() + 10 + 8 * 1024 * 1024 + after.size());
    head.Append("ID3").Bytes({3, 0, 0}).SyncSafe32(tagSize).Append(before).Append(picture);
    const test::TempDir dir;
    const std::string path = SparseFile(dir, "art.mp3", head.Str(), 64 * 1024 * 1024);
    {
        // The frame after the picture, and the first audio frame after the tag, written into the hole.
        const std::int64_t at = 10 + static_cast<std::int64_t>(before.size()) + 10 + 8 * 1024 * 1024;
        // The offset is tag header 10 + first frame + picture header 10 + picture body: the byte
        // just past the end of the picture's declared size.
        FILE* file = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fseek(file, at, SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(after.data(), 1, after.size(), file), after.size());
        ASSERT_EQ(std::fwrite(firstFrame.data(), 1, firstFrame.size(), file), firstFrame.size());
        std::fclose(file);
    }

    audio::TMp3Meta reader;
    TFileReaderStream stream(path);
    reader.LoadFromStream(stream);
    EXPECT_EQ(reader.GetValue("Title"), "Title");
    EXPECT_EQ(reader.GetValue("Lead performer"), "Artist");
    EXPECT_EQ(reader.GetValue("AudioSampleRate"), "44100");
    // Passes only if the reader seeks over the picture body instead of reading it.
    EXPECT_LE(stream.BytesRead(), kFewKiB);
}

// A file without any frame header (300 MB of zeros named .mp3) is searched for 1 MiB after its tag, not to its
// end.
TEST(HeaderReadSize, Mp3WithoutFramesIsSearchedOneMiB) {
    const test::TempDir dir;
    const std::string tag = ByteWriter().Append("ID3").Bytes({3, 0, 0}).SyncSafe32(0).Str();
    // Tag size 0, so the search for a frame header starts at byte 10 and meets only zeros.
    const std::string path = SparseFile(dir, "zeros.mp3", tag, 300 * 1024 * 1024);
    audio::TMp3Meta reader;
    TFileReaderStream stream(path);
    reader.LoadFromStream(stream);
    EXPECT_EQ(reader.GetValue("AudioSampleRate"), "");
    // 1 MiB of searching plus 128 KiB of slack for buffered reads.
    EXPECT_LE(stream.BytesRead(), 1024 * 1024 + 128 * 1024);
}

std::string RiffHeaderReadSize(std::string_view form, const std::string& chunks) {
    // The RIFF size counts the four-byte form type plus the chunks, not the eight-byte RIFF header
    // itself.
    return ByteWriter().Append("RIFF").U32LE(static_cast<std::uint32_t>(4 + chunks.size())).Append(form).Str() + chunks;
}

std::string OggPageHeaderReadSize(std::uint8_t flags, const std::string& data) {
    // Capture pattern, version 0, the header-type flags, 20 zero bytes for the page's remaining
    // fixed fields, then one segment whose lacing value is the data size. data must therefore be
    // under 255 bytes to form a single packet.
    return ByteWriter().Append("OggS").U8(0).U8(flags).Fill(20).U8(1).U8(static_cast<std::uint8_t>(data.size())).Str() +
           data;
}

// A WAVE, an AVI, an Ogg, a JPEG 2000 and a PNG file cut before its end followed by 64 MB of zeros (as a copy or a
// recorder may leave them) are walked 1 MiB into the zeros, not to their end.
TEST(HeaderReadSize, FilesFollowedByZerosAreWalkedOneMiB) {
    // PCM format chunk: format tag 1, two channels, 44100 Hz, byte rate 176400 = 44100 * 4, block
    // align 4, 16 bits.
    const std::string fmt =
        ByteWriter().Append("fmt ").U32LE(16).U16LE(1).U16LE(2).U32LE(44100).U32LE(176400).U16LE(4).U16LE(16).Str();
    const std::string wave = RiffHeaderReadSize("WAVE", fmt + ByteWriter().Append("data").U32LE(4).Fill(4).Str());
    // Stream header with scale 1, rate 25 and length 250, so the expected duration is 250 / 25 =
    // 10 seconds.
    const std::string streamHeader =
        ByteWriter().Append("vids").Append("H264").Fill(12).U32LE(1).U32LE(25).Fill(4).U32LE(250).Fill(20).Str();
    const std::string strl = ByteWriter().Append("strl").Chunk("strh", streamHeader).Str();
    const std::string hdrl = ByteWriter().Append("hdrl").Chunk("LIST", strl).Str();
    const std::string avi = RiffHeaderReadSize(
        "AVI ", ByteWriter().Chunk("LIST", hdrl).Chunk("LIST", ByteWriter().Append("movi").Fill(64).Str()).Str());
    const std::string vorbis = ByteWriter().Append("\x01vorbis").U32LE(0).U8(2).U32LE(48000).Fill(15).Str();
    const std::string comments =
        ByteWriter().Append("\x03vorbis").U32LE(0).U32LE(1).U32LE(10).Append("TITLE=Song").Str();
    // Flags 2 mark the first page as the start of the stream. The second page holds the comment
    // header, whose one 10-byte entry is "TITLE=Song".
    const std::string ogg = OggPageHeaderReadSize(2, vorbis) + OggPageHeaderReadSize(0, comments);
    // A 12-byte signature box and a file-type box with brand "jp2 ", then a codestream box of 64
    // filler bytes.
    const std::string jp2 =
        ByteWriter().U32BE(12).Append("jP  ").U32BE(0x0D0A870A).Box("ftyp", std::string("jp2 \0\0\0\0", 8)).Str() +
        ByteWriter().Box("jp2c", std::string(64, '\x55')).Str();
    // PNG signature and an IHDR chunk of 640 x 480, depth 8, colour type 2, with a zero CRC. The
    // zeros after it hold nothing that could name a chunk.
    const std::string png = ByteWriter()
                                .Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})
                                .U32BE(13)
                                .Append("IHDR")
                                .U32BE(640)
                                .U32BE(480)
                                .Bytes({8, 2, 0, 0, 0})
                                .U32BE(0)
                                .Str();

    const struct {
        const char* Name;
        std::string Head;
        // A factory, so each case gets a fresh reader.
        std::function<std::unique_ptr<TMetaData>()> Reader;
        const char* Key;
        const char* Value;
    } cases[] = {
        {"zeros.wav", wave, [] { return std::make_unique<riff::TRiffMeta>(); }, "AudioSampleRate", "44100"},
        {"zeros.avi", avi, [] { return std::make_unique<riff::TRiffMeta>(); }, "Duration", "10"},
        {"zeros.ogg", ogg, [] { return std::make_unique<audio::TOggMeta>(); }, "Title", "Song"},
        {"zeros.jp2", jp2, [] { return std::make_unique<isomedia::TJpeg2000Meta>(); }, "MajorBrand", "JPEG 2000 Image"},
        {"zeros.png", png, [] { return std::make_unique<image::TPngMeta>(); }, "ImageWidth", "640"},
    };
    const test::TempDir dir;
    for (const auto& c : cases) {
        const std::string path = SparseFile(dir, c.Name, c.Head, 64 * 1024 * 1024);
        const std::unique_ptr<TMetaData> reader = c.Reader();
        TFileReaderStream stream(path);
        reader->LoadFromStream(stream);
        EXPECT_EQ(reader->GetValue(c.Key), c.Value) << c.Name;
        // 1 MiB into the zeros plus 128 KiB of slack.
        EXPECT_LE(stream.BytesRead(), 1024 * 1024 + 128 * 1024) << c.Name;
    }
}

std::string ElHeaderReadSize(std::uint32_t id, std::string_view payload) {
    return ByteWriter().EbmlElement(id, payload).Str();
}

TEST(HeaderReadSize, MatroskaInfoAndTagsOfA1GBFile) {
    // 1 GiB.
    constexpr std::int64_t kFileSize = std::int64_t{1} << 30;
    const std::string ebml = ElHeaderReadSize(0x1A45DFA3, ElHeaderReadSize(0x4282, "matroska"));
    const std::string info = ElHeaderReadSize(
        0x1549A966, ElHeaderReadSize(0x2AD7B1, ByteWriter().U32BE(1'000'000).Str()) + ElHeaderReadSize(0x7BA9, "Film"));
    // Only the nesting matters here: the expectations show that the info element yields the title
    // "Film" and the tags yield the artist "Director".
    const std::string tags = ElHeaderReadSize(
        0x1254C367, ElHeaderReadSize(0x7373, ElHeaderReadSize(0x67C8, ElHeaderReadSize(0x45A3, "ARTIST") +
                                                                          ElHeaderReadSize(0x4487, "Director"))));
    const std::string seekHead = ElHeaderReadSize(0x114D9B74, std::string(60, '\xEC'));
    std::string children = seekHead + info + tags;
    // One cluster holds the rest of the segment: the frames.
    const std::int64_t segmentStart = static_cast<std::int64_t>(ebml.size()) + 12;
    // The cluster gets every remaining byte: the file size minus the segment start, the children
    // before the cluster, and the cluster's own 4-byte id and 8-byte size. The segment and the
    // cluster therefore both end at 1 GiB.
    const std::int64_t clusterSize = kFileSize - segmentStart - static_cast<std::int64_t>(children.size()) - 12;
    children += ByteWriter().EbmlId(0x1F43B675).EbmlSize(static_cast<std::uint64_t>(clusterSize), 8).Str();
    // 4096 bytes of frame data are written at the cluster's start; everything after them is the
    // hole.
    const std::string head = ebml + ByteWriter().EbmlId(0x18538067).EbmlSize(kFileSize - segmentStart, 8).Str() +
                             children + std::string(4096, '\x55');
    const test::TempDir dir;
    const std::string path = SparseFile(dir, "big.mkv", head, kFileSize);

    video::TMatroskaMeta reader;
    TFileReaderStream stream(path);
    reader.LoadFromStream(stream);
    EXPECT_EQ(reader.GetValue("Title"), "Film");
    EXPECT_EQ(reader.GetValue("Artist"), "Director");
    // Passes only if the reader skips the cluster by its size rather than walking its content.
    EXPECT_LE(stream.BytesRead(), kFewKiB);
}

} // namespace
} // namespace qorv
