#include "metadata/audio/OggMeta.h"

#include "base/ValueTexts.h"
#include "metadata/audio/VorbisComment.h"
#include "metadata/toolkit/ChunkWalk.h"
#include "metadata/toolkit/StreamText.h"
#include "platform/Unicode.h"

#include <cmath>

namespace qorv::audio {

// Page (little-endian): "OggS", version (1), header type (1: 1 continued packet, 2 first page, 4 last page),
// granule position (8), serial number (4), sequence number (4), checksum (4), segment count (1), segment table
// (one length byte per segment), data (the sum of the segment lengths). Pages of all logical streams are joined
// in file order; a page whose "continued" flag is clear begins a new packet.
// Header packets: 1 "vorbis": version (4), channels (1), sample rate (4). 0x80 "theora": version (3), macroblock
// width and height (2 + 2), picture width and height (3 + 3, big-endian), offsets (1 + 1), frame rate numerator
// and denominator (4 + 4, big-endian). "OpusHead": version (1), channels (1), pre-skip (2), input sample rate (4).
// Comment packets: 3 "vorbis", 0x81 "theora", "OpusTags", each followed by a Vorbis comment block.

namespace {

// Packets that grow beyond this are comment packets with cover art; they are dropped unread.
constexpr std::size_t kMaxPacketBytes = 1024 * 1024;
constexpr std::size_t kMinPacketBytes = 8;
constexpr std::int64_t kPageHeaderRest = 20; // granule position, serial and sequence numbers, checksum

enum class TPacketKind { Other, VorbisHeader, VorbisComments, TheoraHeader, TheoraComments, OpusHead, OpusTags };

struct TPacketSignature {
    std::string_view Bytes;
    TPacketKind Kind;
};

constexpr TPacketSignature kSignatures[] = {
    {"\x01vorbis", TPacketKind::VorbisHeader}, {"\x03vorbis", TPacketKind::VorbisComments},
    {"\x80theora", TPacketKind::TheoraHeader}, {"\x81theora", TPacketKind::TheoraComments},
    {"OpusHead", TPacketKind::OpusHead},       {"OpusTags", TPacketKind::OpusTags},
};

bool IsNameSeparator(char c) {
    return c == ' ' || c == ':' || c == '_';
}

} // namespace

TOggPage TOggMeta::ReadPage(TReaderStream& stream) {
    TOggPage page;
    // Anything else is stepped over four bytes at a time.
    if (stream.ReadAtMost(4) != "OggS") return page;
    SkipBytes(stream, 1); // version
    page.Flags = stream.ReadByte() & (TOggPage::kContinued | TOggPage::kFirst | TOggPage::kLast);
    SkipBytes(stream, kPageHeaderRest);
    const std::uint8_t segments = stream.ReadByte();
    const std::string table = stream.ReadAtMost(segments);
    if (table.size() < segments) return page;
    std::int64_t dataSize = 0;
    for (const char length : table)
        dataSize += static_cast<unsigned char>(length);
    // A truncated last page gives no data; its bytes are then read as a damaged region.
    if (dataSize > 0 && dataSize <= stream.Remaining()) page.Data = stream.ReadBytes(dataSize);
    return page;
}

void TOggMeta::LoadFromStream(TReaderStream& stream) {
    std::string packet;
    bool collecting = false;
    // Bytes that are no page (zeros left after the file, damage) are stepped over as far as filler goes: pages
    // follow one another. A page without data counts as none; repeated, such pages are no progress either.
    TChunkWalk walk(stream);
    while (!stream.AtEnd() && walk.GoesOn()) {
        const TOggPage page = ReadPage(stream);
        walk.Passed(!page.Data.empty());
        if ((page.Flags & TOggPage::kContinued) == 0) {
            if (collecting) ReadPacket(packet);
            packet.clear();
            collecting = true;
        }
        if (!collecting) continue;
        packet += page.Data;
        if (packet.size() > kMaxPacketBytes) {
            // The pages that continue it are dropped until one begins a new packet.
            packet = std::string();
            collecting = false;
        }
    }
    if (collecting) ReadPacket(packet);
}

void TOggMeta::ReadPacket(std::string_view packet) {
    if (packet.size() < kMinPacketBytes) return;
    TPacketKind kind = TPacketKind::Other;
    std::size_t signatureLength = 0;
    for (const TPacketSignature& signature : kSignatures) {
        if (packet.starts_with(signature.Bytes)) {
            kind = signature.Kind;
            signatureLength = signature.Bytes.size();
            break;
        }
    }
    if (kind == TPacketKind::Other) return;
    const auto body = TMemoryReaderStream::View(packet.substr(signatureLength));
    switch (kind) {
    case TPacketKind::VorbisHeader:
        ReadVorbisHeader(*body);
        break;
    case TPacketKind::TheoraHeader:
        ReadTheoraHeader(*body);
        break;
    case TPacketKind::OpusHead:
        ReadOpusHeader(*body);
        break;
    default:
        ReadComments(*body);
        break;
    }
}

void TOggMeta::ReadVorbisHeader(TReaderStream& packet) {
    SkipBytes(packet, 4); // version
    AddInteger("AudioChannels", packet.ReadByte());
    AddInteger("AudioSampleRate", packet.ReadI32LE());
}

void TOggMeta::ReadTheoraHeader(TReaderStream& packet) {
    SkipBytes(packet, 7); // version, macroblock width and height
    AddInteger("ImageWidth", static_cast<std::int32_t>(packet.ReadU24BE()));
    AddInteger("ImageHeight", static_cast<std::int32_t>(packet.ReadU24BE()));
    SkipBytes(packet, 2); // picture offsets
    const std::uint32_t numerator = packet.ReadU32BE();
    const std::uint32_t denominator = packet.ReadU32BE();
    if (denominator == 0) return;
    const double rate = std::nearbyint(static_cast<double>(numerator) / denominator * 1000) / 1000;
    AddValue("FrameRate", FormatGeneral(rate));
}

void TOggMeta::ReadOpusHeader(TReaderStream& packet) {
    SkipBytes(packet, 1); // version
    AddInteger("AudioChannels", packet.ReadByte());
    SkipBytes(packet, 2); // pre-skip
    AddInteger("AudioSampleRate", packet.ReadI32LE());
}

void TOggMeta::ReadComments(TReaderStream& packet) {
    ReadVorbisComments(packet, packet.Size(), [this](std::string_view name, std::string_view value) {
        std::string fieldName = FormatOggFieldName(name);
        // Cover art held as text: never a value for a name.
        if (!fieldName.starts_with("Coverart")) AddValue(fieldName, value);
        if (IsVorbisDateName(name)) AddValue("Year", MetaYearText(value));
    });
}

std::string FormatOggFieldName(std::string_view name) {
    std::string formatted;
    formatted.reserve(name.size());
    bool upper = true;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (i > 0 && i + 1 < name.size() && IsNameSeparator(c)) {
            upper = true;
            continue;
        }
        formatted += upper ? AsciiUpper(c) : AsciiLower(c);
        upper = false;
    }
    return formatted;
}

} // namespace qorv::audio
