#include "metadata/audio/AiffMeta.h"

#include "metadata/audio/Id3.h"
#include "metadata/toolkit/StreamText.h"

#include <cmath>
#include <limits>

namespace qorv::audio {

// Form (big-endian): "FORM", size (4, counting what follows), form type "AIFF" or "AIFC", then chunks: id (4),
// size (4), data, and a pad byte after data of odd size. COMM: channels (2, signed), sample frames (4), sample
// size (2), sample rate (80-bit extended float). "NAME", "AUTH" and "(c) " hold Mac Roman text.

namespace {

constexpr std::int32_t kAiffId3Priority = 1;

// A rate or a duration read from the file becomes an integer only when it is a finite number that fits.
bool FitsInt32(double value) {
    return std::isfinite(value) && value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

void TAiffMeta::LoadFromStream(TReaderStream& stream) {
    while (!stream.AtEnd() && ReadForm(stream)) {
    }
}

bool TAiffMeta::ReadForm(TReaderStream& stream) {
    const std::string id = stream.ReadBytes(4);
    const std::uint32_t size = stream.ReadU32BE();
    const std::int64_t formStart = stream.Position();
    const std::string type = stream.ReadBytes(4);
    if (id != "FORM" || (type != "AIFF" && type != "AIFC")) return false;
    // Every chunk moves the position forward by at least its 8 header bytes.
    while (!stream.AtEnd() && stream.Position() < formStart + size)
        ReadChunk(stream);
    return true;
}

void TAiffMeta::ReadChunk(TReaderStream& stream) {
    const std::string id = stream.ReadBytes(4);
    const std::int32_t size = stream.ReadI32BE();
    const std::int64_t dataStart = stream.Position();
    if (size == 0) return;
    if (size < 0) {
        // A size this large is damage: nothing after it can be found.
        stream.Seek(stream.Size());
        return;
    }
    const auto length = static_cast<std::uint32_t>(size);
    if (id == "COMM")
        ReadCommon(stream);
    else if (id == "ID3 ")
        Children.GetOrAddReader<TID3>(kAiffId3Priority).LoadFromStream(stream);
    else if (id == "NAME")
        AddValue("Name", ReadMacRomanText(stream, length));
    else if (id == "AUTH")
        AddValue("Author", ReadMacRomanText(stream, length));
    else if (id == "(c) ")
        AddValue("Copyright", ReadMacRomanText(stream, length));
    stream.Seek(dataStart + size + (size & 1));
}

void TAiffMeta::ReadCommon(TReaderStream& stream) {
    const std::int16_t channels = stream.ReadI16BE();
    const std::uint32_t frames = stream.ReadU32BE();
    SkipBytes(stream, 2); // sample size
    const double rate = ReadExtendedFloat(stream);
    AddInteger("AudioChannels", channels);
    const double roundedRate = std::nearbyint(rate);
    if (FitsInt32(roundedRate)) AddInteger("AudioSampleRate", static_cast<std::int32_t>(roundedRate));
    if (frames != 0 && rate > 0) {
        const double seconds = std::nearbyint(frames / rate);
        if (FitsInt32(seconds)) AddInteger("Duration", static_cast<std::int32_t>(seconds));
    }
}

double ReadExtendedFloat(TReaderStream& stream) {
    if (stream.Remaining() < 10) {
        SkipBytes(stream, stream.Remaining());
        return 0;
    }
    const std::uint16_t signAndExponent = stream.ReadU16BE();
    const std::uint64_t mantissa = stream.ReadU64BE();
    const int exponent = signAndExponent & 0x7FFF;
    if (exponent == 0 && mantissa == 0) return 0;
    // ldexp saturates to infinity or zero for exponents out of range; the callers check the result.
    const double value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    return (signAndExponent & 0x8000) != 0 ? -value : value;
}

} // namespace qorv::audio
