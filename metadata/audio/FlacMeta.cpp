#include "metadata/audio/FlacMeta.h"

#include "metadata/audio/VorbisComment.h"
#include "metadata/toolkit/StreamText.h"
#include "platform/Unicode.h"

#include <cmath>
#include <limits>

namespace qorv::audio {

// File: "fLaC", then metadata blocks. Block header (4 bytes, big-endian): last-block flag (bit 7), block type
// (bits 6-0: 0 STREAMINFO, 4 VORBIS_COMMENT), data length (24 bits).
// STREAMINFO: minimum and maximum block size (2 + 2), minimum and maximum frame size (3 + 3), then in bits:
// sample rate (20), channels - 1 (3), bits per sample - 1 (5), total samples (36), MD5 (128).

namespace {

constexpr std::uint8_t kStreamInfo = 0;
constexpr std::uint8_t kVorbisComment = 4;

} // namespace

void TFlacMeta::LoadFromStream(TReaderStream& stream) {
    if (stream.ReadAtMost(4) != "fLaC") return;
    // Each block moves the position forward by at least its header, so the walk ends with the file.
    while (ReadMetadataBlock(stream)) {
    }
}

bool TFlacMeta::ReadMetadataBlock(TReaderStream& stream) {
    const std::uint32_t header = stream.ReadU32BE();
    const bool last = (header & 0x80000000u) != 0;
    const auto type = static_cast<std::uint8_t>(header >> 24 & 0x7Fu);
    const std::int64_t dataStart = stream.Position();
    const std::int64_t dataEnd = dataStart + (header & 0xFFFFFFu);
    if (type == kStreamInfo)
        ReadStreamInfo(stream);
    else if (type == kVorbisComment)
        ReadVorbisComment(stream, dataEnd);
    stream.Seek(dataEnd);
    return !last;
}

void TFlacMeta::ReadStreamInfo(TReaderStream& stream) {
    SkipBytes(stream, 10);
    const std::uint32_t format = stream.ReadU32BE();
    const auto sampleRate = static_cast<std::int32_t>(format >> 12);
    SkipBytes(stream, -1);
    const std::uint64_t totalSamples = stream.ReadU64BE() >> 24 & 0xFFFFFFFFFull;
    AddInteger("AudioSampleRate", sampleRate);
    // Kept as a 32-bit number: longer counts keep their low 32 bits.
    AddInteger("TotalSamples", static_cast<std::int32_t>(static_cast<std::uint32_t>(totalSamples)));
    AddInteger("AudioChannels", static_cast<std::int32_t>((format >> 9 & 0x7u) + 1));
    AddInteger("BitsPerSample", static_cast<std::int32_t>((format >> 4 & 0x1Fu) + 1));
    if (sampleRate > 0 && totalSamples > 0) {
        // 36 bits of samples at a low rate can exceed the 32-bit range of the stored seconds.
        const double seconds = std::nearbyint(static_cast<double>(totalSamples) / sampleRate);
        if (seconds <= std::numeric_limits<std::int32_t>::max())
            AddInteger("Duration", static_cast<std::int32_t>(seconds));
    }
}

void TFlacMeta::ReadVorbisComment(TReaderStream& stream, std::int64_t end) {
    ReadVorbisComments(stream, end, [this](std::string_view name, std::string_view value) {
        AddValue(NormalizeVorbisKey(name), value);
        if (IsVorbisDateName(name)) AddValue("Year", MetaYearText(value));
    });
}

std::string NormalizeVorbisKey(std::string_view name) {
    std::string key;
    key.reserve(name.size());
    bool upper = true;
    for (const char c : name) {
        if (c == '_') {
            upper = true;
            continue;
        }
        key += upper ? AsciiUpper(c) : AsciiLower(c);
        upper = false;
    }
    return key;
}

} // namespace qorv::audio
