/*
 * Undoes ID3 unsynchronisation in two ways: ResyncId3Bytes for bytes held in memory, and
 * TResyncedStream as a stream over another stream. The constructor scans the stored stream once to
 * learn the undone size. Reads then undo forward from where the last read stopped, keeping the
 * stored and undone positions and whether the last byte was 0xFF.
 */
#include "metadata/audio/Id3Unsync.h"

#include <algorithm>

namespace qorv::audio {

std::string ResyncId3Bytes(std::string_view stored) {
    std::string bytes;
    bytes.reserve(stored.size());
    bool afterFF = false;
    for (const char c : stored) {
        const auto byte = static_cast<unsigned char>(c);
        // The dropped zero clears the flag, so a 0xFF after it starts a new pair.
        if (afterFF && byte == 0) {
            afterFF = false;
            continue;
        }
        afterFF = byte == 0xFF;
        bytes += c;
    }
    return bytes;
}

std::int64_t TResyncedStream::ResyncedSize(TReaderStream& stored) {
    char chunk[kWindowBytes];
    std::int64_t dropped = 0;
    bool afterFF = false;
    stored.Seek(0);
    for (std::size_t got; (got = stored.Read(chunk, sizeof chunk)) > 0;)
        for (std::size_t i = 0; i < got; ++i) {
            const auto byte = static_cast<unsigned char>(chunk[i]);
            if (afterFF && byte == 0) {
                ++dropped;
                afterFF = false;
            } else {
                afterFF = byte == 0xFF;
            }
        }
    // For example, 10 stored bytes holding two FF 00 pairs give a size of 8.
    return stored.Size() - dropped;
}

TResyncedStream::TResyncedStream(TReaderStream& stored)
    : TReaderStream(ResyncedSize(stored)), stored_(stored), windowBytes_(new char[kWindowBytes]),
      chunk_(new char[kWindowBytes]) {
    directReadSize_ = kWindowBytes;
}

bool TResyncedStream::FillWindow(std::int64_t position) {
    const std::size_t got = ReadDirect(position, windowBytes_.get(), kWindowBytes);
    window_ = std::string_view(windowBytes_.get(), got);
    windowStart_ = position;
    return got > 0;
}

std::size_t TResyncedStream::ReadDirect(std::int64_t position, void* buffer, std::size_t count) {
    if (position < 0 || position >= Size()) return 0;
    // Going back means undoing again from 0, since the FF state at an earlier point is not kept.
    if (position < resyncedPosition_) {
        storedPosition_ = 0;
        resyncedPosition_ = 0;
        afterFF_ = false;
    }
    auto* out = static_cast<char*>(buffer);
    std::size_t written = 0;
    while (written < count) {
        stored_.Seek(storedPosition_);
        const std::size_t got = stored_.Read(chunk_.get(), kWindowBytes);
        if (got == 0) break;
        std::size_t used = 0;
        for (; used < got && written < count; ++used) {
            const auto byte = static_cast<unsigned char>(chunk_[used]);
            if (afterFF_ && byte == 0) {
                afterFF_ = false;
                continue;
            }
            afterFF_ = byte == 0xFF;
            // Bytes before position are undone but not copied, so afterFF_ stays right for the
            // first byte wanted.
            if (resyncedPosition_ >= position) out[written++] = static_cast<char>(byte);
            ++resyncedPosition_;
        }
        // Only consumed bytes advance; a chunk cut short by count is read again from there next
        // time.
        storedPosition_ += static_cast<std::int64_t>(used);
    }
    return written;
}

} // namespace qorv::audio
