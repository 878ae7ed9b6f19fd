#include "metadata/blocks/Xmp.h"

#include "platform/FileDigest.h"
#include "platform/Unicode.h"

#include <string>

// One chunk of an extended XMP packet, the payload of an APP1 segment after its identifier and zero byte:
//   digest text  32 bytes, the MD5 of the whole packet in hexadecimal
//   full length  32-bit big-endian, the length of the whole packet
//   offset       32-bit big-endian, where this chunk's data belongs in the packet
//   data         the rest of the segment
// Chunks may arrive in any order; the digest tells whether they add up to the packet.

namespace qorv::blocks {

namespace {

constexpr std::int64_t kDigestTextSize = 32;
// The packet's buffer is sized from the file: never more than this, whatever the file announces.
constexpr std::uint32_t kMaxExtendedSize = 64 * 1024 * 1024;

} // namespace

void TXmpExtended::LoadFromStream(TReaderStream& stream) {
    std::string digestText = stream.ReadBytes(kDigestTextSize);
    const std::uint32_t fullLength = stream.ReadU32BE();
    const std::uint32_t offset = stream.ReadU32BE();
    const std::int64_t dataLength = stream.Remaining();

    // Chunks that cannot belong to the packet announced first, or would not fit in it, are dropped before
    // anything is allocated: the buffer is written only inside its announced length.
    if (fullLength > kMaxExtendedSize) return;
    if (announcedLength_ && *announcedLength_ != fullLength) return;
    if (offset > fullLength || dataLength > fullLength - offset) return;

    announcedLength_ = fullLength;
    ExtendedGuid = std::move(digestText);
    if (ExtendedData.size() != fullLength) ExtendedData.resize(fullLength);
    stream.ReadBuffer(ExtendedData.data() + offset, static_cast<std::size_t>(dataLength));
}

void TXmpExtended::Assemble() {
    if (!announcedLength_) return;
    const std::string digest = DigestHex(ExtendedData, TDigestAlgorithm::MD5, true);
    if (digest.empty() || !SameTextAscii(digest, ExtendedGuid)) return;

    TXmp packet;
    packet.SetCategory(Category);
    packet.ParseXml(ExtendedData);
    for (const auto& [key, value] : packet.Values.Values())
        Values.AddValue(key, value);
    ExtendedData.clear();
    ExtendedData.shrink_to_fit();
}

} // namespace qorv::blocks
