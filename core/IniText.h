// Reading INI files kept as text in one of several encodings: the byte-order mark decides, a file without one
// is taken in the encoding its kind has always been written in. Lines are "[section]" and "key=value";
// sections and keys are found without regard to letter case.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

enum class TTextEncoding { Utf8, Utf8Bom, Utf16Le, Utf16Be };

struct TDecodedText {
    TTextEncoding Encoding = TTextEncoding::Utf8;
    std::string Text; // UTF-8
};

// The bytes of a file; nullopt when it cannot be opened or read, or when it is larger than `maxSize`.
std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t maxSize);

// `bytes` as UTF-8 text. A byte-order mark (UTF-8, UTF-16 little- or big-endian) decides the encoding and is
// dropped; without one the bytes are read as `withoutMark` (UTF-8 or UTF-16, never one of the marked forms).
// nullopt when UTF-16 bytes are not valid UTF-16. UTF-8 bytes are taken as they stand.
std::optional<TDecodedText> DecodeText(std::string_view bytes, TTextEncoding withoutMark);
// The bytes of `decoded` in its encoding, with its byte-order mark; nullopt when the text cannot be converted.
std::optional<std::string> EncodeText(const TDecodedText& decoded);

std::string_view TrimIniText(std::string_view text);
// The lines of `text`, each with its line break.
std::vector<std::string_view> SplitIniLines(std::string_view text);
// The section name of a "[name]" line, or nullopt for any other line.
std::optional<std::string_view> IniSectionOf(std::string_view line);
// The key of a "key=value" line (comments excluded), or nullopt; `value` receives the trimmed value.
std::optional<std::string_view> IniKeyOf(std::string_view line, std::string_view* value = nullptr);
// The first value of `key` in the first section named `section`.
std::optional<std::string_view> FindIniValue(std::string_view text, std::string_view section, std::string_view key);

} // namespace qorv
