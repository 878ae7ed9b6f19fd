// Undoing ID3v2 unsynchronisation: a writer that sets it has put a zero byte after every 0xFF byte that could
// be mistaken for the start of an MPEG frame (FF Ex, FF 00), so the stored bytes are not the frame data.
#pragma once

#include "metadata/toolkit/ReaderStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qorv::audio {

// The bytes with the zero byte after each 0xFF removed (FF 00 gives FF; FF 00 00 gives FF 00).
std::string ResyncId3Bytes(std::string_view stored);

// The whole of another stream (from 0 to its size) as it reads with unsynchronisation undone: a version 2.2 or
// 2.3 tag whose header flag says so has every byte after the header unsynchronised, frame headers included,
// and its frame sizes count the undone bytes. The bytes are undone as they are read, a window at a time, so a
// tag of any size needs no copy; the stored stream is scanned once more at the start for the size.
class TResyncedStream final : public TReaderStream {
public:
    explicit TResyncedStream(TReaderStream& stored);

protected:
    bool FillWindow(std::int64_t position) override;
    std::size_t ReadDirect(std::int64_t position, void* buffer, std::size_t count) override;

private:
    static constexpr std::size_t kWindowBytes = 4096;
    static std::int64_t ResyncedSize(TReaderStream& stored);

    TReaderStream& stored_;
    // The undoing goes forward from where the last read ended; a read before that starts again at 0.
    std::int64_t storedPosition_ = 0;
    std::int64_t resyncedPosition_ = 0;
    bool afterFF_ = false;
    std::unique_ptr<char[]> windowBytes_;
    std::unique_ptr<char[]> chunk_;
};

} // namespace qorv::audio
