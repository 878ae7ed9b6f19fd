// Building blocks of the audio reader tests: ID3v2 frames and tags in every version, and a reader loaded from
// bytes in memory.
#pragma once

#include "metadata/MetaData.h"
#include "tests/support/ByteWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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

template <class T> std::unique_ptr<T> LoadFromBytes(const std::string& bytes) {
    auto reader = std::make_unique<T>();
    TMemoryReaderStream stream(bytes);
    reader->LoadFromStream(stream);
    return reader;
}

} // namespace qorv::test
