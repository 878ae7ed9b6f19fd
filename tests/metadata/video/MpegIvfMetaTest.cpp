// The two header-only video readers: MPEG sequence headers and IVF file headers built in code, files that begin
// with something else, and headers cut short.
#include "metadata/video/IvfMeta.h"
#include "metadata/video/MpegMeta.h"

#include "support/ByteWriter.h"
#include "support/ErrorOf.h"

#include <gtest/gtest.h>

#include <map>

namespace qorv::video {
namespace {

using test::ByteWriter;
using ValuesMpegIvf = std::map<std::string, std::string>;

// Runs one reader over bytes held in memory and returns its stored values as a map, so whole
// results compare in one check. The ErrorOf text goes to error when given, and the tests expect
// "(no error)" for a clean load.
template <class TReader> ValuesMpegIvf LoadMpegIvf(const std::string& bytes, std::string* error = nullptr) {
    TReader reader;
    auto stream = TMemoryReaderStream::View(bytes);
    const std::string message = test::ErrorOf([&] { reader.LoadFromStream(*stream); });
    if (error) *error = message;
    return {reader.Values.Values().begin(), reader.Values.Values().end()};
}

// Builds a sixteen-byte header: the four-byte marker, then width and height as 12 bits each in
// three big-endian bytes, then the rate code in the low bits of one byte, then eight filler bytes.
// For example, 720x576 packs to 0x2D0240.
std::string SequenceHeader(std::uint32_t width, std::uint32_t height, std::uint8_t rateCode) {
    return ByteWriter()
        .U32BE(0x000001B3)
        .U24BE((width << 12) | height)
        .U8(static_cast<std::uint8_t>(0x20 | rateCode))
        .Fill(8, 0xFF)
        .Str();
}

TEST(MpegMeta, SequenceHeaders) {
    struct Case {
        std::string Bytes;
        ValuesMpegIvf Expected;
    };
    // Rate codes 1, 3, 4, 7 and 8 give the rates shown, while codes 0 and 9 store no framerate. A
    // height of 0 stores no imageheight, and 4095 is the largest value 12 bits hold.
    const Case cases[] = {
        {SequenceHeader(720, 576, 3), {{"imagewidth", "720"}, {"imageheight", "576"}, {"framerate", "25"}}},
        {SequenceHeader(353, 240, 1), {{"imagewidth", "353"}, {"imageheight", "240"}, {"framerate", "23.976"}}},
        {SequenceHeader(4095, 4095, 4), {{"imagewidth", "4095"}, {"imageheight", "4095"}, {"framerate", "29.97"}}},
        {SequenceHeader(352, 288, 7), {{"imagewidth", "352"}, {"imageheight", "288"}, {"framerate", "59.94"}}},
        {SequenceHeader(352, 0, 8), {{"imagewidth", "352"}, {"framerate", "60"}}},
        {SequenceHeader(640, 480, 0), {{"imagewidth", "640"}, {"imageheight", "480"}}},
        {SequenceHeader(640, 480, 9), {{"imagewidth", "640"}, {"imageheight", "480"}}},
        // A program stream: its pack header comes first and the reader looks no further.
        {ByteWriter().U32BE(0x000001BA).Fill(10).Append(SequenceHeader(720, 576, 3)).Str(), {}},
        {ByteWriter().U8(0).U32BE(0x000001B3).Str(), {}},
        {std::string("\0\0\1", 3), {}},
        {"", {}},
    };
    // Input that does not begin with the marker, or is too short to hold it, is not an error; it
    // just stores nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(test::ToHex(c.Bytes.substr(0, 12)));
        std::string error;
        EXPECT_EQ(LoadMpegIvf<TMpegMeta>(c.Bytes, &error), c.Expected);
        EXPECT_EQ(error, "(no error)");
    }
}

TEST(MpegMeta, HeaderCutShortIsAReadError) {
    std::string error;
    // Seven bytes keep the marker and the size but not the rate byte. The read must fail and keep
    // none of the values already decoded.
    EXPECT_EQ(LoadMpegIvf<TMpegMeta>(SequenceHeader(720, 576, 3).substr(0, 7), &error), ValuesMpegIvf{});
    EXPECT_NE(error, "(no error)");
}

// Builds a 32-byte header with a fixed 320x240 size. The rate divided by the scale, rounded
// half-even, is the frame rate the reader is expected to store.
std::string IvfHeader(std::uint16_t headerLength, std::uint32_t rate, std::uint32_t scale,
                      std::string_view signature = "DKIF") {
    return ByteWriter()
        .Append(signature)
        .U16LE(0)
        .U16LE(headerLength)
        .Append("VP80")
        .U16LE(320)
        .U16LE(240)
        .U32LE(rate)
        .U32LE(scale)
        .U32LE(50)
        .U32LE(0)
        .Str();
}

TEST(IvfMeta, FileHeaders) {
    const ValuesMpegIvf size = {{"imagewidth", "320"}, {"imageheight", "240"}};
    const auto withRate = [&size](std::string rate) {
        ValuesMpegIvf values = size;
        values["framerate"] = std::move(rate);
        return values;
    };
    struct Case {
        std::string Bytes;
        ValuesMpegIvf Expected;
    };
    // 30000/1001 gives 30 and 5/2 gives 2. A zero scale, or a rate that rounds to 0, keeps only
    // the size. A header length of 16 or a wrong signature stores nothing, while 64 is accepted. A
    // seven-byte file ends quietly, with no error.
    const Case cases[] = {
        {IvfHeader(32, 30000, 1001), withRate("30")},
        {IvfHeader(32, 25, 1), withRate("25")},
        {IvfHeader(32, 5, 2), withRate("2")}, // halves to even
        {IvfHeader(32, 7, 2), withRate("4")},
        {IvfHeader(32, 4'294'967'295, 1), withRate("4294967295")},
        {IvfHeader(32, 1, 3), size}, // rounds to 0, which stores nothing
        {IvfHeader(32, 30, 0), size},
        {IvfHeader(64, 30, 1), withRate("30")},
        {IvfHeader(16, 30, 1), {}},
        {IvfHeader(32, 30, 1, "DKIG"), {}},
        {std::string("DKIF\0\0\x20", 7), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::ToHex(c.Bytes.substr(0, 24)));
        std::string error;
        EXPECT_EQ(LoadMpegIvf<TIvfMeta>(c.Bytes, &error), c.Expected);
        EXPECT_EQ(error, "(no error)");
    }
}

TEST(IvfMeta, HeaderCutShortIsAReadErrorAndStoresNothing) {
    // 8 bytes end before the codec, 20 end after the size, and 31 are one byte short. Each must be
    // a read error that stores nothing, not even a size already passed.
    for (const std::size_t length : {8u, 20u, 31u}) {
        std::string error;
        EXPECT_EQ(LoadMpegIvf<TIvfMeta>(IvfHeader(32, 30, 1).substr(0, length), &error), ValuesMpegIvf{}) << length;
        EXPECT_NE(error, "(no error)") << length;
    }
}

} // namespace
} // namespace qorv::video
