// Building blocks of the audio reader tests: ID3v2 frames and tags in every version, and a reader loaded from
// bytes in memory.
#pragma once

#include "metadata/MetaData.h"
#include "tests/support/ByteWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qorv::test {

// A frame with the header of its version: 2 (id of 3, size of 3), 3 (plain size, flags) or 4 (sync-safe size).
inline std::string Id3Frame(int version, std::string_view id, std::string_view body, std::uint8_t formatFlags = 0,
                            std::int64_t declaredSize = -1) {
    const auto size = static_cast<std::uint32_t>(declaredSize < 0 ? std::int64_t(body.size()) : declaredSize);
    ByteWriter frame;
    frame.Append(id);
    if (version <= 2)
        frame.U24BE(size);
    else if (version == 3)
        frame.U32BE(size).U8(0).U8(formatFlags);
    else
        frame.SyncSafe32(size).U8(0).U8(formatFlags);
    return frame.Append(body).Str();
}

// A text frame in ISO-8859-1 (encoding byte 0).
inline std::string Id3Text(int version, std::string_view id, std::string_view text) {
    return Id3Frame(version, id, std::string(1, '\0') + std::string(text));
}

// A tag of the given version around the frames; declaredSize replaces the true size of the frames.
inline std::string Id3Tag(int version, std::string_view frames, std::uint8_t flags = 0,
                          std::int64_t declaredSize = -1) {
    const auto size = static_cast<std::uint32_t>(declaredSize < 0 ? std::int64_t(frames.size()) : declaredSize);
    return ByteWriter()
        .Append("ID3")
        .U8(static_cast<std::uint8_t>(version))
        .U8(0)
        .U8(flags)
        .SyncSafe32(size)
        .Append(frames)
        .Str();
}

// The bytes unsynchronised as an ID3 writer stores them: a zero byte after every 0xFF (writers add it only where
// the next byte is 0 or from 0xE0 on; the reader drops it after every 0xFF alike).
inline std::string Unsynchronised(std::string_view bytes) {
    std::string stored;
    for (const char c : bytes) {
        stored += c;
        if (c == '\xFF') stored += '\0';
    }
    return stored;
}

// count MPEG audio frames of frameLength bytes each, every one beginning with the 4-byte header (hex) and
// filled with zeros.
inline std::string MpegFrames(std::string_view headerHex, std::size_t frameLength, int count) {
    std::string frames;
    for (int i = 0; i < count; ++i)
        frames += FromHex(headerHex) + std::string(frameLength - 4, '\0');
    return frames;
}

template <class T> std::unique_ptr<T> LoadFromBytes(const std::string& bytes) {
    auto reader = std::make_unique<T>();
    TMemoryReaderStream stream(bytes);
    reader->LoadFromStream(stream);
    return reader;
}

// LoadFromBytes for a run that reads by field: only the named fields (and what they derive from).
template <class T> std::unique_ptr<T> LoadFieldsFromBytes(const std::string& bytes, std::vector<std::string> names) {
    auto reader = std::make_unique<T>();
    reader->SetNeed(TMetaNeed::Fields, std::make_shared<const TMetaFieldSet>(std::move(names)));
    TMemoryReaderStream stream(bytes);
    reader->LoadFromStream(stream);
    return reader;
}

} // namespace qorv::test
