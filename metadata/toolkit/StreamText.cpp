/*
 * Reads raw bytes from a TReaderStream and passes them to DecodeText, which returns UTF-8. A
 * counted read is cut off where the stream ends, and a zero-terminated read takes the bytes up to
 * the zero. DecodeText picks one conversion for each encoding. UTF-16 and ASCII are converted
 * here, while MacRoman and ANSI go through ConvertCodeSetToUtf8 with a code set name. In the
 * UTF-16 and ASCII conversions, input that cannot be decoded becomes U+FFFD instead of raising an
 * error. ReadRawText returns the bytes without any decoding.
 */
#include "metadata/toolkit/StreamText.h"

#include "metadata/toolkit/AnsiCodeSet.h"
#include "platform/Unicode.h"

#include <algorithm>

namespace qorv {

namespace {

// Stands in for each UTF-16 unit or ASCII byte that has no code point of its own.
constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    const auto unitAt = [&](std::size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        // Two bytes form one unit in the stream's byte order: 41 00 gives 0x0041 when
        // little-endian and 0x4100 when big-endian.
        return bigEndian ? char32_t(first) << 8 | second : char32_t(second) << 8 | first;
    };
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    // The test needs both bytes of a unit, so an odd last byte ends the loop with i one short of
    // the size.
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t unit = unitAt(i);
        if (IsHighSurrogate(unit) && i + 3 < bytes.size() && IsLowSurrogate(unitAt(i + 2))) {
            // A surrogate pair gives one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600.
            Utf8Append(text, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00));
            // Steps over the low surrogate, while the loop's own step covers the high one.
            i += 2;
        } else {
            // A high surrogate with no low one after it, or a low one on its own, becomes U+FFFD.
            Utf8Append(text, IsHighSurrogate(unit) || IsLowSurrogate(unit) ? kReplacement : unit);
        }
    }
    // The odd byte left over is half a unit.
    if (i < bytes.size()) Utf8Append(text, kReplacement);
    return text;
}

std::string AsciiToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x80)
            text += c;
        else
            Utf8Append(text, kReplacement);
    }
    return text;
}

// A counted read: the len bytes, or those up to the end of the stream.
std::string ReadCounted(TReaderStream& stream, std::uint32_t len) {
    // With len 100 and 40 bytes left, 40 bytes are read.
    return stream.ReadAtMost(std::min<std::int64_t>(len, stream.Remaining()));
}

} // namespace

void SkipBytes(TReaderStream& stream, std::int64_t count) {
    if (count != 0) stream.SeekRelative(count);
}

bool IsEndOfStream(const TReaderStream& stream) {
    return stream.AtEnd();
}

std::string ReadAnsiText(TReaderStream& stream, std::uint32_t len) {
    return DecodeText(ReadCounted(stream, len), TTextEncoding::Ansi);
}

std::string ReadRawText(TReaderStream& stream, std::uint32_t len) {
    return ReadCounted(stream, len);
}

std::string ReadUtf16LeText(TReaderStream& stream, std::uint32_t len) {
    return DecodeText(ReadCounted(stream, len), TTextEncoding::Utf16LE);
}

std::string ReadUtf16BeText(TReaderStream& stream, std::uint32_t len) {
    return DecodeText(ReadCounted(stream, len), TTextEncoding::Utf16BE);
}

std::string ReadUtf16BomText(TReaderStream& stream, std::uint32_t len) {
    const std::string bytes = ReadCounted(stream, len);
    const std::string_view view = bytes;
    if (view.starts_with("\xFE\xFF")) return DecodeText(view.substr(2), TTextEncoding::Utf16BE);
    if (view.starts_with("\xFF\xFE")) return DecodeText(view.substr(2), TTextEncoding::Utf16LE);
    return DecodeText(view, TTextEncoding::Utf16LE);
}

std::string ReadMacRomanText(TReaderStream& stream, std::uint32_t len) {
    return DecodeText(ReadCounted(stream, len), TTextEncoding::MacRoman);
}

std::string ReadZeroTerminatedText(TReaderStream& stream, TTextEncoding encoding) {
    return DecodeText(stream.ReadUntilZero(), encoding);
}

std::string ReadZeroTerminatedUtf8(TReaderStream& stream) {
    return ReadZeroTerminatedText(stream, TTextEncoding::Utf8);
}

std::string ReadZeroTerminatedAscii(TReaderStream& stream) {
    return ReadZeroTerminatedText(stream, TTextEncoding::Ascii);
}

std::string DecodeText(std::string_view bytes, TTextEncoding encoding) {
    switch (encoding) {
    case TTextEncoding::Ascii:
        return AsciiToUtf8(bytes);
    case TTextEncoding::Utf8:
        // Passed through as it is, with no check that the bytes are valid UTF-8.
        return std::string(bytes);
    case TTextEncoding::Utf16LE:
        return Utf16ToUtf8(bytes, false);
    case TTextEncoding::Utf16BE:
        return Utf16ToUtf8(bytes, true);
    case TTextEncoding::MacRoman:
        return ConvertCodeSetToUtf8(bytes, "MACINTOSH");
    case TTextEncoding::Ansi:
        return ConvertCodeSetToUtf8(bytes, AnsiCodeSetName());
    }
    // Reached only by a value outside the listed encodings, which gets its bytes back unchanged.
    return std::string(bytes);
}

} // namespace qorv
