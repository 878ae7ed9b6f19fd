// The comment block FLAC and Ogg files share: a vendor string, then "NAME=value" texts. Each format stores the
// fields under names of its own making, so the block reader hands them out one by one.
#pragma once

#include "metadata/toolkit/ReaderStream.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace qorv::audio {

using TVorbisCommentHandler = std::function<void(std::string_view name, std::string_view value)>;

// Reads the block from the stream's position up to end (a position) and calls onComment for each comment that
// has an "=", split at the first one. Reading stops quietly where the count or the bytes run out.
void ReadVorbisComments(TReaderStream& stream, std::int64_t end, const TVorbisCommentHandler& onComment);

// True for the comment name that holds the date of the recording ("DATE", in any letter case), whose first four
// digits are also the file's year.
bool IsVorbisDateName(std::string_view name);

} // namespace qorv::audio
