/*
 * Accepts a chunk type only when it is exactly four bytes, each a printable ASCII character (0x20
 * to 0x7E).
 */
#include "metadata/toolkit/ChunkWalk.h"

#include <algorithm>

namespace qorv {

bool CouldBeChunkType(std::string_view type) {
    return type.size() == 4 && std::all_of(type.begin(), type.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

} // namespace qorv
