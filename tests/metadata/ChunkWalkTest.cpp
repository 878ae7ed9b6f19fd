#include "metadata/toolkit/ChunkWalk.h"

#include <gtest/gtest.h>

#include <string>

using namespace qorv;

namespace {

// Four printable ASCII characters name a chunk; zeros, other control bytes, DEL and the bytes of other encodings
// are filler or damage, which a walk gives up on after a while.
TEST(ChunkWalk, OnlyFourPrintableAsciiCharactersCouldNameAChunk) {
    const struct {
        std::string Type;
        bool Real;
    } rows[] = {
        {"IHDR", true},
        {"fmt ", true},
        {"jp2c", true},
        {"~!@ ", true},
        {std::string(4, '\0'), false},
        {"\x01\x02\x03\x04", false},
        {"ab\x1F"
         "c",
         false},
        {"abc\x7F", false},
        {"ab\xC3\xA9", false},
        {"\xFF\xFF\xFF\xFF", false},
        {"abc", false},
        {"abcde", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CouldBeChunkType(row.Type), row.Real) << testing::PrintToString(row.Type);
}

} // namespace
