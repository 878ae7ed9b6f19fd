#include "metadata/audio/VorbisComment.h"

#include "metadata/toolkit/StreamText.h"

#include <algorithm>

namespace qorv::audio {

// Block layout (little-endian): vendor length (4), vendor string, comment count (4), then per comment its
// length (4) and that many bytes of UTF-8 "NAME=value".

namespace {

// Longer comments (embedded cover art) are stepped over unread: their values never make a name.
constexpr std::int64_t kMaxCommentBytes = 1024 * 1024;

} // namespace

void ReadVorbisComments(TReaderStream& stream, std::int64_t end, const TVorbisCommentHandler& onComment) {
    end = std::min(end, stream.Size());
    const auto bytesLeft = [&] { return end - stream.Position(); };
    if (bytesLeft() < 4) return;
    const std::uint32_t vendorLength = stream.ReadU32LE();
    if (vendorLength > bytesLeft()) return;
    SkipBytes(stream, vendorLength);
    if (bytesLeft() < 4) return;
    std::uint32_t count = stream.ReadU32LE();
    // Each comment takes at least its 4 length bytes, so the loop ends with the block whatever the count says.
    for (; count > 0 && bytesLeft() >= 4; --count) {
        const std::uint32_t length = stream.ReadU32LE();
        if (length > bytesLeft()) return;
        if (length > kMaxCommentBytes) {
            SkipBytes(stream, length);
            continue;
        }
        const std::string comment = stream.ReadBytes(length, kMaxCommentBytes);
        const std::size_t equals = comment.find('=');
        if (equals == std::string::npos) continue;
        onComment(std::string_view(comment).substr(0, equals), std::string_view(comment).substr(equals + 1));
    }
}

bool IsVorbisDateName(std::string_view name) {
    constexpr std::string_view kDate = "date";
    return name.size() == kDate.size() && std::equal(name.begin(), name.end(), kDate.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
}

} // namespace qorv::audio
