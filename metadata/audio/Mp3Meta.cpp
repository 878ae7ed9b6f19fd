#include "metadata/audio/Mp3Meta.h"

#include "metadata/audio/Id3.h"
#include "metadata/toolkit/StreamText.h"

#include <array>

namespace qorv::audio {

// Frame header (4 bytes, big-endian bits): sync (11 bits set), version (2: 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5,
// 1 reserved), layer (2), protection (1) | bit-rate index (4), sample-rate index (2), padding (1), private (1) |
// channel mode (2: stereo, joint stereo, dual channel, mono), mode extension, copyright, original, emphasis.

namespace {

constexpr std::int32_t kMp3Id3Priority = 1;
constexpr std::uint8_t kReservedVersion = 1;

// Sample rates by version bits, then sample-rate index; index 3 is reserved.
constexpr std::array<std::array<std::int32_t, 4>, 4> kSampleRates = {{
    {11025, 12000, 8000, 0},  // MPEG-2.5
    {0, 0, 0, 0},             // reserved
    {22050, 24000, 16000, 0}, // MPEG-2
    {44100, 48000, 32000, 0}, // MPEG-1
}};

constexpr std::array<std::string_view, 4> kChannelModes = {"Stereo", "Joint Stereo", "Dual Channel", "Mono"};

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
    // No further check of the header: the first such pair after the tag counts as the frame.
    while (!stream.AtEnd()) {
        if (stream.ReadByte() != 0xFF || stream.AtEnd()) continue;
        if ((stream.ReadByte() & 0xE0) == 0xE0) {
            SkipBytes(stream, -1);
            return true;
        }
        SkipBytes(stream, -1);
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
