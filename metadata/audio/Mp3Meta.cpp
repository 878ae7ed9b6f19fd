#include "metadata/audio/Mp3Meta.h"

#include "metadata/audio/Id3.h"
#include "metadata/toolkit/StreamText.h"

#include <algorithm>
#include <array>
#include <vector>

namespace qorv::audio {

// Frame header (4 bytes, big-endian bits): sync (11 bits set), version (2: 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5,
// 1 reserved), layer (2: 3 layer I, 2 layer II, 1 layer III, 0 reserved), protection (1) | bit-rate index (4),
// sample-rate index (2), padding (1), private (1) | channel mode (2: stereo, joint stereo, dual channel, mono),
// mode extension, copyright, original, emphasis. The frame, header included, is 144 × bit rate ÷ sample rate
// bytes (72 × in layer III of MPEG-2 and 2.5), plus 1 with padding; layer I counts 4-byte slots:
// (12 × bit rate ÷ sample rate + padding) × 4.

namespace {

constexpr std::int32_t kMp3Id3Priority = 1;
constexpr std::uint8_t kReservedVersion = 1;
constexpr unsigned kReservedLayer = 0;
constexpr unsigned kLayer1 = 3;
constexpr unsigned kLayer3 = 1;
constexpr unsigned kMpeg1 = 3;
// How far past the tag a frame is looked for. Audio follows the tag at once or after a little padding or junk; a
// file with no frame by then is not an MP3 worth reading to its end (a large file read byte by byte takes
// seconds).
constexpr std::int64_t kMaxFrameSearch = 1024 * 1024;
constexpr std::size_t kFirstSearchBlock = 1024;
constexpr std::size_t kLargestSearchBlock = 64 * 1024;
constexpr std::size_t kFrameHeaderSize = 4;
// Bits that every frame of a stream shares: sync, version, layer and sample-rate index.
constexpr std::uint32_t kStreamBits = 0xFFFE0C00;
constexpr std::int64_t kId3HeaderSize = 10;

// Sample rates by version bits, then sample-rate index; index 3 is reserved.
constexpr std::array<std::array<std::int32_t, 4>, 4> kSampleRates = {{
    {11025, 12000, 8000, 0},  // MPEG-2.5
    {0, 0, 0, 0},             // reserved
    {22050, 24000, 16000, 0}, // MPEG-2
    {44100, 48000, 32000, 0}, // MPEG-1
}};

constexpr std::array<std::string_view, 4> kChannelModes = {"Stereo", "Joint Stereo", "Dual Channel", "Mono"};

// Bit rates in kbit/s by bit-rate index (0 free format, 15 invalid: no frame length can be known).
constexpr std::array<std::int32_t, 16> kBitRatesMpeg1Layer1 = {0,   32,  64,  96,  128, 160, 192, 224,
                                                               256, 288, 320, 352, 384, 416, 448, 0};
constexpr std::array<std::int32_t, 16> kBitRatesMpeg1Layer2 = {0,   32,  48,  56,  64,  80,  96,  112,
                                                               128, 160, 192, 224, 256, 320, 384, 0};
constexpr std::array<std::int32_t, 16> kBitRatesMpeg1Layer3 = {0,   32,  40,  48,  56,  64,  80,  96,
                                                               112, 128, 160, 192, 224, 256, 320, 0};
constexpr std::array<std::int32_t, 16> kBitRatesMpeg2Layer1 = {0,   32,  48,  56,  64,  80,  96,  112,
                                                               128, 144, 160, 176, 192, 224, 256, 0};
constexpr std::array<std::int32_t, 16> kBitRatesMpeg2Layer23 = {0,  8,  16, 24,  32,  40,  48,  56,
                                                                64, 80, 96, 112, 128, 144, 160, 0};

std::uint32_t HeaderAt(const unsigned char* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// The length in bytes of the frame the header begins; 0 for a header that is no frame's (reserved version,
// layer or sample rate, free or invalid bit rate).
std::int64_t FrameLength(std::uint32_t header) {
    if ((header & 0xFFE00000u) != 0xFFE00000u) return 0;
    const unsigned version = header >> 19 & 3u;
    const unsigned layer = header >> 17 & 3u;
    const unsigned bitRateIndex = header >> 12 & 15u;
    const unsigned rateIndex = header >> 10 & 3u;
    const std::int64_t padding = header >> 9 & 1u;
    if (version == kReservedVersion || layer == kReservedLayer) return 0;
    const std::int64_t sampleRate = kSampleRates[version][rateIndex];
    const bool mpeg1 = version == kMpeg1;
    const auto& bitRates = layer == kLayer1 ? (mpeg1 ? kBitRatesMpeg1Layer1 : kBitRatesMpeg2Layer1)
                           : mpeg1          ? (layer == kLayer3 ? kBitRatesMpeg1Layer3 : kBitRatesMpeg1Layer2)
                                            : kBitRatesMpeg2Layer23;
    const std::int64_t bitRate = std::int64_t{bitRates[bitRateIndex]} * 1000;
    if (sampleRate == 0 || bitRate == 0) return 0;
    if (layer == kLayer1) return (12 * bitRate / sampleRate + padding) * 4;
    const std::int64_t factor = layer == kLayer3 && !mpeg1 ? 72 : 144;
    return factor * bitRate / sampleRate + padding;
}

// Whether the frame whose header is at position is followed by the next frame of the same stream, or ends the
// file: a lone FF Ex byte pair in junk or in a second tag seldom is.
bool IsConfirmedFrame(TReaderStream& stream, std::int64_t position, std::uint32_t header) {
    const std::int64_t length = FrameLength(header);
    if (length == 0) return false;
    const std::int64_t next = position + length;
    if (next == stream.Size()) return true;
    unsigned char bytes[kFrameHeaderSize];
    stream.Seek(next);
    if (stream.Read(bytes, sizeof bytes) != sizeof bytes) return false;
    return (HeaderAt(bytes) & kStreamBits) == (header & kStreamBits);
}

// Steps over ID3v2 tags that follow the first (some taggers add a tag in front of an old one): their bytes
// are no audio, and cover art in them holds byte pairs that look like frame headers.
void SkipFurtherTags(TReaderStream& stream) {
    while (stream.Remaining() >= kId3HeaderSize) {
        const std::int64_t start = stream.Position();
        unsigned char header[kId3HeaderSize];
        stream.ReadBuffer(header, sizeof header);
        const bool isTag = header[0] == 'I' && header[1] == 'D' && header[2] == '3' && header[3] >= 2 &&
                           header[3] <= 4 && (header[6] | header[7] | header[8] | header[9]) < 0x80;
        if (!isTag) {
            stream.Seek(start);
            return;
        }
        const std::int64_t size =
            std::int64_t{header[6]} << 21 | std::int64_t{header[7]} << 14 | std::int64_t{header[8]} << 7 | header[9];
        // A version 4 footer repeats the header after the tag.
        const std::int64_t footer = header[3] == 4 && (header[5] & 0x10) != 0 ? kId3HeaderSize : 0;
        stream.Seek(start + kId3HeaderSize + size + footer);
    }
}

} // namespace

void TMp3Meta::LoadFromStream(TReaderStream& stream) {
    if (stream.Remaining() < 3) return;
    const std::int64_t start = stream.Position();
    const bool tagged = stream.ReadBytes(3) == "ID3";
    stream.Seek(start);
    if (tagged) Children.GetOrAddReader<TID3>(kMp3Id3Priority).LoadFromStream(stream);
    // The search for the first frame reads on byte by byte; a run that asks for neither value spares it.
    if ((WantsField("AudioSampleRate") || WantsField("ChannelMode")) && FindFrameSync(stream)) ReadFrameHeader(stream);
}

bool TMp3Meta::FindFrameSync(TReaderStream& stream) {
    SkipFurtherTags(stream);
    const std::int64_t searchEnd = std::min(stream.Size(), stream.Position() + kMaxFrameSearch);
    // Blocks start small, since the first frame mostly follows the tag at once (a block within the stream's
    // first window costs no read of its own), and double up to a limit. Each is read with the 3 bytes after it,
    // so a header across two blocks is seen whole.
    std::vector<unsigned char> block;
    std::size_t blockSize = kFirstSearchBlock;
    for (std::int64_t blockStart = stream.Position(); blockStart < searchEnd;
         blockStart += static_cast<std::int64_t>(blockSize)) {
        if (block.size() >= kFirstSearchBlock && blockSize < kLargestSearchBlock) blockSize *= 2;
        block.resize(blockSize + kFrameHeaderSize - 1);
        stream.Seek(blockStart);
        const std::size_t got = stream.Read(block.data(), block.size());
        const auto candidates =
            static_cast<std::size_t>(std::min(static_cast<std::int64_t>(got), searchEnd - blockStart));
        for (std::size_t i = 0; i < candidates && i + kFrameHeaderSize <= got; ++i) {
            if (block[i] != 0xFF || (block[i + 1] & 0xE0) != 0xE0) continue;
            const std::int64_t position = blockStart + static_cast<std::int64_t>(i);
            if (IsConfirmedFrame(stream, position, HeaderAt(&block[i]))) {
                stream.Seek(position + 1);
                return true;
            }
        }
    }
    return false;
}

void TMp3Meta::ReadFrameHeader(TReaderStream& stream) {
    const unsigned version = (stream.ReadByte() & 0x18u) >> 3;
    if (version == kReservedVersion) return;
    const unsigned rateIndex = (stream.ReadByte() & 0x0Cu) >> 2;
    AddInteger("AudioSampleRate", kSampleRates[version][rateIndex]);
    AddValue("ChannelMode", kChannelModes[stream.ReadByte() >> 6]);
}

} // namespace qorv::audio
