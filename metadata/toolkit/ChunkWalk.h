// What the readers of chunked formats (RIFF, PNG, JPEG 2000 boxes, Ogg pages) share when they walk a file: which
// type could name a real chunk, and how far the walk goes on past the last real one through bytes that cannot be
// chunks (zeros a recorder or a copy left after the file, or a file cut short) before it gives up.
#pragma once

#include "metadata/toolkit/ReaderStream.h"

#include <cstdint>
#include <string_view>

namespace qorv {

// How far a walk goes on past the end of the last chunk that could be real: each empty "chunk" of zeros moves it
// on by a few bytes only, and real chunks follow one another, never that far apart.
inline constexpr std::int64_t kMaxChunkFiller = 1024 * 1024;

// Every writer names its chunks and boxes with four ASCII characters ("IHDR", "fmt ", "jp2c"): a type of other
// bytes (zeros above all) is filler or damage. Any printable character is taken, so an odd writer's chunk still
// counts.
bool CouldBeChunkType(std::string_view type);

// The end of the last chunk that could be real, as a walk over a stream goes on: the walk asks GoesOn before each
// chunk and tells Passed after it.
class TChunkWalk {
public:
    explicit TChunkWalk(const TReaderStream& stream) : stream_(stream), lastRealEnd_(stream.Position()) {}

    // False once the stream stands more than kMaxChunkFiller past the end of the last real chunk.
    bool GoesOn() const { return stream_.Position() - lastRealEnd_ <= kMaxChunkFiller; }
    // After a chunk: when it could be real, the walk measures from where the stream now stands.
    void Passed(bool couldBeReal) {
        if (couldBeReal) lastRealEnd_ = stream_.Position();
    }

private:
    const TReaderStream& stream_;
    std::int64_t lastRealEnd_;
};

} // namespace qorv
