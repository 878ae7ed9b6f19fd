// Builds the bytes of test files in code: integers of either byte order, ID3 sync-safe integers, Matroska
// variable-size integers, ISO boxes, RIFF/AIFF chunks and TIFF directories, so a reader test shows the layout it
// feeds in rather than an opaque fixture.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qorv::test {

enum class ByteOrder { Big, Little };

// One entry of a TIFF directory: the value's bytes already in the file's byte order (see the Ifd* helpers).
struct IfdEntry {
    std::uint16_t Tag = 0;
    std::uint16_t Type = 0;
    std::uint32_t Count = 0;
    std::string Value;
};

class ByteWriter {
public:
    const std::string& Str() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }

    ByteWriter& Append(std::string_view bytes) {
        bytes_ += bytes;
        return *this;
    }
    ByteWriter& Bytes(std::initializer_list<std::uint8_t> bytes) {
        for (const std::uint8_t b : bytes)
            bytes_ += static_cast<char>(b);
        return *this;
    }
    ByteWriter& Fill(std::size_t count, std::uint8_t value = 0) {
        bytes_.append(count, static_cast<char>(value));
        return *this;
    }

    // The low `width` bytes of value in the given order.
    ByteWriter& Uint(std::uint64_t value, int width, ByteOrder order) {
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (order == ByteOrder::Big ? width - 1 - i : i);
            bytes_ += static_cast<char>((value >> shift) & 0xFF);
        }
        return *this;
    }
    ByteWriter& U8(std::uint8_t v) { return Uint(v, 1, ByteOrder::Big); }
    ByteWriter& U16BE(std::uint16_t v) { return Uint(v, 2, ByteOrder::Big); }
    ByteWriter& U16LE(std::uint16_t v) { return Uint(v, 2, ByteOrder::Little); }
    ByteWriter& U24BE(std::uint32_t v) { return Uint(v, 3, ByteOrder::Big); }
    ByteWriter& U24LE(std::uint32_t v) { return Uint(v, 3, ByteOrder::Little); }
    ByteWriter& U32BE(std::uint32_t v) { return Uint(v, 4, ByteOrder::Big); }
    ByteWriter& U32LE(std::uint32_t v) { return Uint(v, 4, ByteOrder::Little); }
    ByteWriter& U64BE(std::uint64_t v) { return Uint(v, 8, ByteOrder::Big); }
    ByteWriter& U64LE(std::uint64_t v) { return Uint(v, 8, ByteOrder::Little); }

    // ID3v2 sizes: 28 bits in four bytes of seven, the top bit of each byte clear.
    ByteWriter& SyncSafe32(std::uint32_t value) {
        if (value >= (1u << 28)) throw std::invalid_argument("sync-safe integers hold 28 bits");
        for (int shift = 21; shift >= 0; shift -= 7)
            bytes_ += static_cast<char>((value >> shift) & 0x7F);
        return *this;
    }

    // A Matroska element size: a leading 1 bit after length-1 zero bits marks the length (1 to 8 bytes), the
    // remaining bits hold the value. length 0 picks the shortest; the value with all bits set is reserved for
    // "unknown size" and is refused.
    ByteWriter& EbmlSize(std::uint64_t value, int length = 0) {
        const auto fits = [value](int n) { return value < (std::uint64_t{1} << (7 * n)) - 1; };
        if (length == 0)
            for (length = 1; length < 8 && !fits(length); ++length) {
            }
        if (length < 1 || length > 8 || !fits(length)) throw std::invalid_argument("EBML size does not fit");
        return Uint((std::uint64_t{1} << (7 * length)) | value, length, ByteOrder::Big);
    }
    // The unknown-size marker of the given length (all value bits set).
    ByteWriter& EbmlUnknownSize(int length = 1) {
        return Uint((std::uint64_t{1} << (7 * length + 1)) - 1, length, ByteOrder::Big);
    }
    // An element id keeps its length marker, so it is written as its significant bytes (0x1A45DFA3 as 4 bytes).
    ByteWriter& EbmlId(std::uint32_t id) {
        int length = 1;
        while (length < 4 && id >= (std::uint32_t{1} << (8 * length)))
            ++length;
        return Uint(id, length, ByteOrder::Big);
    }
    ByteWriter& EbmlElement(std::uint32_t id, std::string_view payload) {
        return EbmlId(id).EbmlSize(payload.size()).Append(payload);
    }

    // An ISO box: 32-bit size (header included) and type, or with largeSize the size 1 followed by the 64-bit
    // size after the type.
    ByteWriter& Box(std::string_view type, std::string_view payload, bool largeSize = false) {
        CheckFourCc(type);
        if (largeSize) return U32BE(1).Append(type).U64BE(16 + payload.size()).Append(payload);
        return U32BE(static_cast<std::uint32_t>(8 + payload.size())).Append(type).Append(payload);
    }
    // A box whose payload the callback writes (child boxes, usually).
    ByteWriter& Box(std::string_view type, const std::function<void(ByteWriter&)>& children, bool largeSize = false) {
        ByteWriter inner;
        children(inner);
        return Box(type, inner.Str(), largeSize);
    }
    // A "full" box: version and 24-bit flags before the payload.
    ByteWriter& FullBox(std::string_view type, std::uint8_t version, std::uint32_t flags, std::string_view payload) {
        ByteWriter inner;
        inner.U8(version).U24BE(flags).Append(payload);
        return Box(type, inner.Str());
    }

    // A RIFF (little-endian size) or AIFF (big-endian size) chunk: id, payload size, payload and a pad byte that
    // keeps the next chunk at an even offset; the size does not count the pad.
    ByteWriter& Chunk(std::string_view id, std::string_view payload, ByteOrder sizeOrder = ByteOrder::Little) {
        CheckFourCc(id);
        Append(id).Uint(payload.size(), 4, sizeOrder).Append(payload);
        if (payload.size() % 2 != 0) U8(0);
        return *this;
    }
    ByteWriter& Chunk(std::string_view id, const std::function<void(ByteWriter&)>& content,
                      ByteOrder sizeOrder = ByteOrder::Little) {
        ByteWriter inner;
        content(inner);
        return Chunk(id, inner.Str(), sizeOrder);
    }

    // A TIFF header: "II" or "MM", 42 and the offset of the first directory. Offsets in a TIFF block count from
    // its header, so a block is built in a writer of its own.
    ByteWriter& TiffHeader(ByteOrder order, std::uint32_t firstIfdOffset = 8) {
        Append(order == ByteOrder::Little ? "II" : "MM").Uint(42, 2, order);
        return Uint(firstIfdOffset, 4, order);
    }
    // A TIFF directory at the current end of the writer: entry count, 12-byte entries, the next directory's offset
    // (0: none), then the values longer than four bytes, each at an even offset the entry points to. Values of
    // four bytes or fewer sit left-aligned in the entry.
    ByteWriter& Ifd(ByteOrder order, const std::vector<IfdEntry>& entries, std::uint32_t nextIfdOffset = 0) {
        std::size_t dataOffset = Size() + 2 + 12 * entries.size() + 4;
        std::string data;
        Uint(entries.size(), 2, order);
        for (const IfdEntry& entry : entries) {
            Uint(entry.Tag, 2, order).Uint(entry.Type, 2, order).Uint(entry.Count, 4, order);
            if (entry.Value.size() <= 4) {
                Append(entry.Value).Fill(4 - entry.Value.size());
            } else {
                Uint(dataOffset + data.size(), 4, order);
                data += entry.Value;
                if (data.size() % 2 != 0) data += '\0';
            }
        }
        return Uint(nextIfdOffset, 4, order).Append(data);
    }
    // The bytes Ifd() writes for these entries, to compute the offsets of what follows a directory.
    static std::size_t IfdSize(const std::vector<IfdEntry>& entries) {
        std::size_t size = 2 + 12 * entries.size() + 4;
        for (const IfdEntry& entry : entries)
            if (entry.Value.size() > 4) size += entry.Value.size() + entry.Value.size() % 2;
        return size;
    }

private:
    static void CheckFourCc(std::string_view id) {
        if (id.size() != 4) throw std::invalid_argument("a box type or chunk id has four characters");
    }

    std::string bytes_;
};

// "41 42 00" -> "AB\0"; blanks between bytes are optional. Byte rows in tests read best in hex.
inline std::string FromHex(std::string_view hex) {
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw std::invalid_argument("not a hex digit");
    };
    std::string bytes;
    for (std::size_t i = 0; i < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        if (i + 1 >= hex.size()) throw std::invalid_argument("odd number of hex digits");
        bytes += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
        i += 2;
    }
    return bytes;
}

// The bytes as upper-case hex pairs separated by blanks, the form FromHex reads.
inline std::string ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        if (!hex.empty()) hex += ' ';
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    return hex;
}

// TIFF field types.
inline constexpr std::uint16_t kIfdAscii = 2, kIfdShort = 3, kIfdLong = 4, kIfdRational = 5, kIfdUndefined = 7;

inline IfdEntry IfdShorts(ByteOrder order, std::uint16_t tag, std::initializer_list<std::uint16_t> values) {
    ByteWriter value;
    for (const std::uint16_t v : values)
        value.Uint(v, 2, order);
    return {tag, kIfdShort, static_cast<std::uint32_t>(values.size()), value.Str()};
}
inline IfdEntry IfdLong(ByteOrder order, std::uint16_t tag, std::uint32_t v) {
    return {tag, kIfdLong, 1, ByteWriter().Uint(v, 4, order).Str()};
}
// The text with its terminating zero, which the count includes.
inline IfdEntry IfdAscii(std::uint16_t tag, std::string_view text) {
    std::string value(text);
    value += '\0';
    return {tag, kIfdAscii, static_cast<std::uint32_t>(value.size()), value};
}
inline IfdEntry IfdRational(ByteOrder order, std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator) {
    return {tag, kIfdRational, 1, ByteWriter().Uint(numerator, 4, order).Uint(denominator, 4, order).Str()};
}
inline IfdEntry IfdUndefined(std::uint16_t tag, std::string_view bytes) {
    return {tag, kIfdUndefined, static_cast<std::uint32_t>(bytes.size()), std::string(bytes)};
}

// The smallest JPEG a reader takes for a photo: an EXIF segment whose first directory holds the entries (big
// endian), then an empty scan.
inline std::string JpegWithExif(const std::vector<IfdEntry>& entries) {
    ByteWriter tiff;
    tiff.TiffHeader(ByteOrder::Big).Ifd(ByteOrder::Big, entries);
    const std::string payload = std::string("Exif\0\0", 6) + tiff.Str();
    ByteWriter jpeg;
    jpeg.Bytes({0xFF, 0xD8, 0xFF, 0xE1}).U16BE(static_cast<std::uint16_t>(payload.size() + 2)).Append(payload);
    return jpeg.Bytes({0xFF, 0xDA}).U16BE(2).Bytes({0xFF, 0xD9}).Str();
}

} // namespace qorv::test
