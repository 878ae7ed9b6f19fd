// The RIFF reader on WAVE, AVI and WebP files built in code: PCM and fact durations, the AVI stream headers, the
// WebP image headers, INFO texts and embedded blocks, lists and damage.
#include "metadata/riff/RiffMeta.h"

#include "metadata/blocks/Exif.h"
#include "metadata/blocks/Xmp.h"
#include "support/ByteWriter.h"

#include <gtest/gtest.h>

namespace qorv::riff {
namespace {

using test::ByteOrder;
using test::ByteWriter;

std::string Riff(std::string_view form, const std::function<void(ByteWriter&)>& chunks) {
    ByteWriter body;
    chunks(body);
    ByteWriter file;
    file.Append("RIFF").U32LE(static_cast<std::uint32_t>(4 + body.Size())).Append(form).Append(body.Str());
    return file.Str();
}

std::string List(std::string_view type, const std::function<void(ByteWriter&)>& chunks) {
    ByteWriter inner;
    chunks(inner);
    return std::string(type) + inner.Str();
}

std::unique_ptr<TRiffMeta> LoadRiff(const std::string& bytes) {
    auto reader = std::make_unique<TRiffMeta>();
    TMemoryReaderStream stream(bytes);
    reader->LoadFromStream(stream);
    return reader;
}

std::string WaveFormat(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    const auto blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    ByteWriter fmt;
    fmt.U16LE(tag).U16LE(channels).U32LE(rate).U32LE(rate * blockAlign).U16LE(blockAlign).U16LE(bits);
    return fmt.Str();
}

// A data chunk header claiming size bytes that the file does not hold: only its size counts.
void DataHeader(ByteWriter& w, std::uint32_t size) {
    w.Append("data").U32LE(size);
}

TEST(RiffMeta, PcmDurationIsDataFramesOverRateRoundedHalfToEven) {
    const struct {
        std::uint32_t DataSize;
        const char* Duration;
    } cases[] = {{10584000, "60"}, {1058400, "6"}, {1146600, "6"}, {1234800, "7"}, {1323000, "8"}, {100, ""}};
    for (const auto& c : cases) {
        const auto wave = LoadRiff(Riff("WAVE", [&](ByteWriter& w) {
            w.Chunk("fmt ", WaveFormat(1, 2, 44100, 16));
            DataHeader(w, c.DataSize);
        }));
        SCOPED_TRACE(c.DataSize);
        EXPECT_EQ(wave->GetValue("AudioFormat"), "PCM");
        EXPECT_EQ(wave->GetValue("AudioChannels"), "2");
        EXPECT_EQ(wave->GetValue("AudioSampleRate"), "44100");
        EXPECT_EQ(wave->GetValue("BitsPerSample"), "16");
        EXPECT_EQ(wave->GetValue("Duration"), c.Duration);
    }
}

TEST(RiffMeta, OtherFormatsTakeTheirDurationFromTheFactChunk) {
    // An extensible format with 18 bytes of extension after the 16 read.
    const std::string extensible = WaveFormat(65534, 2, 48000, 24) + std::string(24, '\x01');
    const auto withoutFact = LoadRiff(Riff("WAVE", [&](ByteWriter& w) {
        w.Chunk("fmt ", extensible);
        DataHeader(w, 48000 * 6 * 10);
    }));
    EXPECT_EQ(withoutFact->GetValue("AudioFormat"), "Extensible");
    EXPECT_EQ(withoutFact->GetValue("BitsPerSample"), "24");
    EXPECT_EQ(withoutFact->GetValue("Duration"), "");

    const auto withFact = LoadRiff(Riff("WAVE", [&](ByteWriter& w) {
        w.Chunk("fmt ", WaveFormat(85, 2, 48000, 0)).Chunk("fact", ByteWriter().U32LE(48000 * 90 + 24000).Str());
        DataHeader(w, 100);
    }));
    EXPECT_EQ(withFact->GetValue("AudioFormat"), "MP3");
    EXPECT_EQ(withFact->GetValue("Duration"), "90");

    const auto unknownTag = LoadRiff(Riff("WAVE", [&](ByteWriter& w) { w.Chunk("fmt ", WaveFormat(2, 1, 8000, 4)); }));
    EXPECT_FALSE(unknownTag->Values.Find("AudioFormat"));
    EXPECT_EQ(unknownTag->GetValue("AudioChannels"), "1");

    // A format chunk below 16 bytes is not a format: the data after it gets no duration.
    const auto shortFormat = LoadRiff(Riff("WAVE", [&](ByteWriter& w) {
        w.Chunk("fmt ", WaveFormat(1, 2, 44100, 16).substr(0, 14));
        DataHeader(w, 10584000);
    }));
    EXPECT_EQ(shortFormat->Values.Count(), 0u);
}

TEST(RiffMeta, InfoTextsAnywhereAreTrimmedAndTheirPadByteSkipped) {
    const auto wave = LoadRiff(Riff("WAVE", [&](ByteWriter& w) {
        w.Chunk("fmt ", WaveFormat(1, 2, 44100, 16)).Chunk("data", std::string(8, '\0'));
        w.Chunk("LIST", List("INFO", [](ByteWriter& info) {
                    info.Chunk("INAM", std::string("  Night Train\0", 14)); // even
                    info.Chunk("IART", std::string("Band\0", 5));           // odd: a pad byte follows
                    info.Chunk("ICRD", "2024-05-01");
                    info.Chunk("ISFT", std::string("\0", 1));
                }));
        w.Chunk("IGNR", "Jazz");
    }));
    EXPECT_EQ(wave->GetValue("Title"), "Night Train");
    EXPECT_EQ(wave->GetValue("Artist"), "Band");
    EXPECT_EQ(wave->GetValue("DateCreated"), "2024-05-01");
    EXPECT_FALSE(wave->Values.Find("Software"));
    EXPECT_EQ(wave->GetValue("Genre"), "Jazz");
}

std::string AviHeader(std::uint32_t width, std::uint32_t height) {
    return ByteWriter().Fill(32).U32LE(width).U32LE(height).Fill(16).Str();
}

std::string VideoStreamHeader(std::string_view handler, std::uint32_t scale, std::uint32_t rate, std::uint32_t length) {
    return ByteWriter()
        .Append("vids")
        .Append(handler)
        .Fill(12)
        .U32LE(scale)
        .U32LE(rate)
        .Fill(4)
        .U32LE(length)
        .Fill(20)
        .Str();
}

std::string Avi(std::uint32_t scale, std::uint32_t rate, std::uint32_t length) {
    return Riff("AVI ", [&](ByteWriter& w) {
        w.Chunk("LIST", List("hdrl", [&](ByteWriter& hdrl) {
                    hdrl.Chunk("avih", AviHeader(640, 480));
                    hdrl.Chunk("LIST", List("strl", [&](ByteWriter& strl) {
                                   strl.Chunk("strh", VideoStreamHeader("XVID", scale, rate, length));
                                   // A bitmap header: its first bytes would read as an audio format of 40 channels.
                                   strl.Chunk("strf", ByteWriter().U32LE(40).U32LE(640).U32LE(480).Fill(28).Str());
                               }));
                    hdrl.Chunk("LIST", List("strl", [&](ByteWriter& strl) {
                                   strl.Chunk("strh", ByteWriter().Append("auds").Fill(52).Str());
                                   strl.Chunk("strf", WaveFormat(1, 2, 48000, 16));
                               }));
                }));
        // The frames are skipped unread: the text chunk inside them is not found.
        w.Chunk("LIST", List("movi", [](ByteWriter& movi) { movi.Chunk("INAM", "frame data"); }));
        w.Chunk("LIST", List("INFO", [](ByteWriter& info) { info.Chunk("ISFT", "Encoder 1.0"); }));
    });
}

TEST(RiffMeta, AviStreamHeadersGiveCodecFrameRateAndDuration) {
    const auto avi = LoadRiff(Avi(1001, 30000, 1800));
    EXPECT_EQ(avi->GetValue("ImageWidth"), "640");
    EXPECT_EQ(avi->GetValue("ImageHeight"), "480");
    EXPECT_EQ(avi->GetValue("Codec"), "XVID");
    EXPECT_EQ(avi->GetValue("FrameRate"), "30");
    EXPECT_EQ(avi->GetValue("Duration"), "60");
    EXPECT_EQ(avi->GetValue("AudioFormat"), "PCM");
    EXPECT_EQ(avi->GetValue("AudioChannels"), "2");
    EXPECT_EQ(avi->GetValue("AudioSampleRate"), "48000");
    EXPECT_EQ(avi->GetValue("Software"), "Encoder 1.0");
    EXPECT_FALSE(avi->Values.Find("Title"));
    EXPECT_FALSE(avi->Values.Find("BitsPerSample"));

    const auto noScale = LoadRiff(Avi(0, 30000, 1800));
    EXPECT_FALSE(noScale->Values.Find("FrameRate"));
    EXPECT_FALSE(noScale->Values.Find("Duration"));
    EXPECT_EQ(noScale->GetValue("Codec"), "XVID");
    EXPECT_EQ(noScale->GetValue("AudioSampleRate"), "48000");
    EXPECT_EQ(noScale->GetValue("Software"), "Encoder 1.0");

    // 25 frames per 2 seconds: 12.5 rounds to 12.
    EXPECT_EQ(LoadRiff(Avi(2, 25, 1200))->GetValue("FrameRate"), "12");
}

std::string Vp8(std::uint16_t width, std::uint16_t height) {
    // The scale bits above the 14 of each dimension are ignored.
    return ByteWriter()
        .Fill(3)
        .Bytes({0x9D, 0x01, 0x2A})
        .U16LE(static_cast<std::uint16_t>(width | 0x4000))
        .U16LE(static_cast<std::uint16_t>(height | 0x8000))
        .Fill(8)
        .Str();
}

std::string Vp8L(std::uint32_t width, std::uint32_t height) {
    return ByteWriter().U8(0x2F).U32LE((width - 1) | (height - 1) << 14 | 1u << 28).Fill(3).Str();
}

TEST(RiffMeta, WebPImageHeaders) {
    const auto lossy = LoadRiff(Riff("WEBP", [](ByteWriter& w) { w.Chunk("VP8 ", Vp8(1024, 768)); }));
    EXPECT_EQ(lossy->GetValue("ImageWidth"), "1024");
    EXPECT_EQ(lossy->GetValue("ImageHeight"), "768");

    const auto lossless = LoadRiff(Riff("WEBP", [](ByteWriter& w) { w.Chunk("VP8L", Vp8L(16384, 1)); }));
    EXPECT_EQ(lossless->GetValue("ImageWidth"), "16384");
    EXPECT_EQ(lossless->GetValue("ImageHeight"), "1");

    const auto extended = LoadRiff(Riff("WEBP", [](ByteWriter& w) {
        w.Chunk("VP8X", ByteWriter().U32LE(0x10).U24LE(3999).U24LE(2999).Str());
        w.Chunk("VP8 ", Vp8(1024, 768));
    }));
    EXPECT_EQ(extended->GetValue("ImageWidth"), "4000");
    EXPECT_EQ(extended->GetValue("ImageHeight"), "3000");

    // Wrong start code or signature: no size; the chunk is still passed.
    const auto wrong = LoadRiff(Riff("WEBP", [](ByteWriter& w) {
        w.Chunk("VP8 ", ByteWriter().Fill(10, 0x9D).Str());
        w.Chunk("VP8L", ByteWriter().U8(0x2E).U32LE(0).Str());
        w.Chunk("VP8 ", Vp8(320, 200));
    }));
    EXPECT_EQ(wrong->GetValue("ImageWidth"), "320");
}

TEST(RiffMeta, XmpAndExifChunksGoToChildReaders) {
    const std::string xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                            "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"4\"/></rdf:RDF></x:xmpmeta>";
    ByteWriter exif;
    exif.TiffHeader(ByteOrder::Little).Ifd(ByteOrder::Little, {test::IfdAscii(271, "Canon")});
    const auto webp = LoadRiff(Riff("WEBP", [&](ByteWriter& w) {
        w.Chunk("VP8X", ByteWriter().U32LE(0x0C).U24LE(99).U24LE(49).Str());
        w.Chunk("VP8 ", Vp8(100, 50)).Chunk("EXIF", exif.Str()).Chunk("XMP ", xmp);
    }));
    ASSERT_EQ(webp->Children.Count(), 2u);
    ASSERT_TRUE(webp->Children.FindReader<blocks::TXmp>());
    EXPECT_EQ(webp->Children.FindReader<blocks::TXmp>()->Priority, 2);
    ASSERT_TRUE(webp->Children.FindReader<blocks::TExif>());
    EXPECT_EQ(webp->Children.FindReader<blocks::TExif>()->Priority, 4);
    EXPECT_EQ(webp->GetValue("Rating"), "4");
    EXPECT_EQ(webp->GetValue("Make"), "Canon");
    EXPECT_EQ(webp->GetValue("ImageWidth"), "100");

    // Some converters keep the JPEG segment's "Exif" and two zeros before the TIFF block; offsets still count
    // from the byte-order mark. A chunk that holds the prefix alone gives nothing.
    ByteWriter bigEndian;
    bigEndian.TiffHeader(ByteOrder::Big).Ifd(ByteOrder::Big, {test::IfdAscii(271, "Nikon")});
    const std::string prefix("Exif\0\0", 6);
    const auto prefixed = LoadRiff(Riff("WEBP", [&](ByteWriter& w) { w.Chunk("EXIF", prefix + bigEndian.Str()); }));
    EXPECT_EQ(prefixed->GetValue("Make"), "Nikon");
    const auto prefixOnly = LoadRiff(Riff("WEBP", [&](ByteWriter& w) { w.Chunk("EXIF", prefix); }));
    EXPECT_EQ(prefixOnly->GetValue("Make"), "");
}

TEST(RiffMeta, OtherFilesGiveNoKeys) {
    for (const std::string& bytes : {Riff("CDXA", [](ByteWriter& w) { w.Chunk("INAM", "Title"); }),
                                     "RIFX" + Riff("WAVE", [](ByteWriter& w) { w.Chunk("INAM", "x"); }).substr(4),
                                     std::string("RIFF"), std::string()}) {
        const auto reader = LoadRiff(bytes);
        EXPECT_EQ(reader->Values.Count(), 0u);
        EXPECT_EQ(reader->Children.Count(), 0u);
    }
}

TEST(RiffMeta, DamagedListsKeepTheValuesReadBefore) {
    // A list holding three bytes after its last chunk: the cut header is an error.
    const std::string cut = Riff("WAVE", [](ByteWriter& w) {
        w.Chunk("fmt ", WaveFormat(1, 1, 8000, 8));
        w.Chunk("LIST", List("INFO", [](ByteWriter& info) { info.Chunk("INAM", "Kept").Append("IAR"); }));
        w.Chunk("IART", "Not reached");
    });
    TRiffMeta reader;
    TMemoryReaderStream stream(cut);
    EXPECT_THROW(reader.LoadFromStream(stream), TMetaReadError);
    EXPECT_EQ(reader.GetValue("Title"), "Kept");
    EXPECT_EQ(reader.GetValue("AudioSampleRate"), "8000");

    // A list claiming more than the file holds is read as far as it goes.
    std::string longList = Riff("WAVE", [](ByteWriter& w) {
        w.Chunk("LIST", List("INFO", [](ByteWriter& info) { info.Chunk("INAM", "Short"); }));
    });
    longList.replace(16, 4, ByteWriter().U32LE(0xFFFFFFF0).Str());
    EXPECT_EQ(LoadRiff(longList)->GetValue("Title"), "Short");

    // Lists nested far deeper than any real file: the innermost are skipped, nothing overflows.
    std::string nested = List("INFO", [](ByteWriter& info) { info.Chunk("INAM", "Deep"); });
    for (int i = 0; i < 200; ++i)
        nested = List("LEVL", [&](ByteWriter& w) { w.Chunk("LIST", nested); });
    const auto deep = LoadRiff(Riff("WAVE", [&](ByteWriter& w) { w.Chunk("LIST", nested).Chunk("IART", "After"); }));
    EXPECT_FALSE(deep->Values.Find("Title"));
    EXPECT_EQ(deep->GetValue("Artist"), "After");
}

TEST(RiffMeta, TextsBlocksAndListsAreReadUpToTheirLimits) {
    // INFO texts up to 64 KiB.
    for (const std::size_t length : {std::size_t{64 * 1024}, std::size_t{64 * 1024 + 1}}) {
        const auto info = LoadRiff(Riff("WAVE", [&](ByteWriter& w) {
            w.Chunk("LIST", List("INFO", [&](ByteWriter& i) { i.Chunk("INAM", std::string(length, 't')); }));
        }));
        EXPECT_EQ(info->GetValue("Title").size(), length == 64 * 1024 ? length : 0u) << length;
    }
    // An EXIF chunk that claims up to 16 MiB is read as far as the file holds it; a larger one is passed over.
    ByteWriter exif;
    exif.TiffHeader(ByteOrder::Little).Ifd(ByteOrder::Little, {test::IfdAscii(271, "Canon")});
    for (const std::uint32_t size : {std::uint32_t{16} << 20, (std::uint32_t{16} << 20) + 1}) {
        const auto webp =
            LoadRiff(Riff("WEBP", [&](ByteWriter& w) { w.Append("EXIF").U32LE(size).Append(exif.Str()); }));
        EXPECT_EQ(webp->GetValue("Make"), size == 16u << 20 ? "Canon" : "") << size;
    }
    // An INFO list inside seven lists is read; inside eight it is not.
    for (const int levels : {7, 8}) {
        std::string nested = List("INFO", [](ByteWriter& info) { info.Chunk("INAM", "Deep"); });
        for (int i = 0; i < levels; ++i)
            nested = List("LEVL", [&](ByteWriter& w) { w.Chunk("LIST", nested); });
        const auto deep = LoadRiff(Riff("WAVE", [&](ByteWriter& w) { w.Chunk("LIST", nested); }));
        EXPECT_EQ(deep->GetValue("Title"), levels == 7 ? "Deep" : "") << levels;
    }
}

// Zeros after a file, or a run of empty chunks, are walked for 1 MiB after the last chunk that could be; a chunk
// further on is not looked for, at the top or inside a list walked in the file. Real chunks, however large, are
// no such run.
TEST(RiffMeta, FillerIsWalkedForOneMiB) {
    const std::size_t mib = std::size_t{1} << 20;
    const std::string emptyChunk("PAD \0\0\0\0", 8);
    std::string emptyChunks;
    for (std::size_t size = 0; size <= mib; size += emptyChunk.size())
        emptyChunks += emptyChunk;
    const struct {
        const char* Label;
        std::string Filler;
        bool Found;
    } cases[] = {
        {"1 MiB of zeros", std::string(mib, '\0'), true},
        {"1 MiB and 8 bytes of zeros", std::string(mib + 8, '\0'), false},
        {"a few empty chunks", emptyChunks.substr(0, 24), true},
        {"over 1 MiB of empty chunks", emptyChunks, false},
        {"a 2 MiB chunk", ByteWriter().Chunk("JUNK", std::string(2 * mib, '\0')).Str(), true},
    };
    for (const auto& c : cases) {
        const auto wave = LoadRiff(Riff("WAVE", [&](ByteWriter& w) {
            w.Chunk("fmt ", WaveFormat(1, 2, 44100, 16)).Append(c.Filler).Chunk("IART", "Band");
        }));
        EXPECT_EQ(wave->GetValue("AudioSampleRate"), "44100") << c.Label;
        EXPECT_EQ(wave->GetValue("Artist"), c.Found ? "Band" : "") << c.Label;
    }
    // A list above the 16 MiB it may copy is walked in the file, within the same bound.
    for (const std::size_t gap : {mib, mib + 8}) {
        const auto wave = LoadRiff(Riff("WAVE", [&](ByteWriter& w) {
            w.Chunk("LIST", List("INFO", [&](ByteWriter& info) {
                        info.Chunk("INAM", "Song").Fill(gap).Chunk("IART", "Band").Fill(16 * mib);
                    }));
        }));
        EXPECT_EQ(wave->GetValue("Title"), "Song") << gap;
        EXPECT_EQ(wave->GetValue("Artist"), gap == mib ? "Band" : "") << gap;
    }
}

} // namespace
} // namespace qorv::riff
