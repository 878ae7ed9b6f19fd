// Moving through a reader stream and reading counted or zero-terminated text in the encodings metadata formats
// use. Every text comes back as UTF-8. Counted reads never throw for lack of data: they return the bytes that
// were there and leave the stream at its end.
#pragma once

#include "metadata/toolkit/ReaderStream.h"

#include <cstdint>
#include <string>

namespace qorv {

enum class TTextEncoding { Ascii, Utf8, Utf16LE, Utf16BE, MacRoman, Ansi };

// Moves the position by count from where it is (back for a negative count); 0 does nothing. Past the end is
// allowed; later reads then fail.
void SkipBytes(TReaderStream& stream, std::int64_t count);
// True when the position is at or beyond the size.
bool IsEndOfStream(const TReaderStream& stream);

// Each reads len bytes (fewer at the end) and converts them to UTF-8.
std::string ReadAnsiText(TReaderStream& stream, std::uint32_t len); // the system's 8-bit code set
std::string ReadRawText(TReaderStream& stream, std::uint32_t len);  // unchanged
std::string ReadUtf16LeText(TReaderStream& stream, std::uint32_t len);
std::string ReadUtf16BeText(TReaderStream& stream, std::uint32_t len);
// UTF-16 with an optional byte-order mark (FE FF big-endian, FF FE little-endian), little-endian without one;
// the mark is not part of the text. The stream ends after the len bytes either way.
std::string ReadUtf16BomText(TReaderStream& stream, std::uint32_t len);
std::string ReadMacRomanText(TReaderStream& stream, std::uint32_t len);

// The bytes up to the first zero byte (or to the end of the stream), decoded; the zero byte is consumed. An empty
// text consumes its zero byte. Throws TMetaReadError when the stream is already at its end.
std::string ReadZeroTerminatedText(TReaderStream& stream, TTextEncoding encoding);
std::string ReadZeroTerminatedUtf8(TReaderStream& stream);
std::string ReadZeroTerminatedAscii(TReaderStream& stream);

// The conversions themselves, for bytes a reader already holds.
std::string DecodeText(std::string_view bytes, TTextEncoding encoding);

} // namespace qorv
