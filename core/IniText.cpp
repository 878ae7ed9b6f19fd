#include "core/IniText.h"

#include "platform/CodeSets.h"
#include "platform/FileReads.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>

namespace qorv {

namespace {

// The C library's converter: the files are read at start-up, and GLib's (a wrapper of the same converter) would
// load GLib into every run of a program whose file is kept in UTF-16. Any byte that is not of the encoding, a
// character cut off at the end, or a character the target cannot hold fails the whole text.
std::optional<std::string> Convert(std::string_view bytes, const char* to, const char* from) {
    TCodeSetConverter converter(to, from);
    if (!converter.Ok()) return std::nullopt;
    std::string result;
    int error = 0;
    // A count other than 0 is a failure or characters replaced by a stand-in. Once every byte is in, the end of
    // the text writes what a stateful encoding still owes.
    if (converter.Convert(bytes, result, error) != 0 || converter.Finish(result, error) != 0) return std::nullopt;
    return result;
}

std::optional<TDecodedText> FromUtf16(std::string_view bytes, TTextEncoding encoding) {
    auto text = Convert(bytes, "UTF-8", encoding == TTextEncoding::Utf16Le ? "UTF-16LE" : "UTF-16BE");
    if (!text) return std::nullopt;
    return TDecodedText{encoding, std::move(*text)};
}

} // namespace

std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t maxSize) {
    // One below the largest count, which the reader goes one byte past to see a file that grew meanwhile.
    constexpr std::size_t kLargest = std::numeric_limits<std::int64_t>::max() - 1;
    return ReadWholeFile(path, static_cast<std::int64_t>(std::min(maxSize, kLargest)));
}

std::optional<TDecodedText> DecodeText(std::string_view bytes, TTextEncoding withoutMark) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return TDecodedText{TTextEncoding::Utf8Bom, std::string(bytes.substr(3))};
    if (bytes.starts_with("\xFF\xFE")) return FromUtf16(bytes.substr(2), TTextEncoding::Utf16Le);
    if (bytes.starts_with("\xFE\xFF")) return FromUtf16(bytes.substr(2), TTextEncoding::Utf16Be);
    if (withoutMark == TTextEncoding::Utf16Le || withoutMark == TTextEncoding::Utf16Be)
        return FromUtf16(bytes, withoutMark);
    return TDecodedText{TTextEncoding::Utf8, std::string(bytes)};
}

std::optional<std::string> EncodeText(const TDecodedText& decoded) {
    switch (decoded.Encoding) {
    case TTextEncoding::Utf8:
        return decoded.Text;
    case TTextEncoding::Utf8Bom:
        return "\xEF\xBB\xBF" + decoded.Text;
    case TTextEncoding::Utf16Le:
    case TTextEncoding::Utf16Be: {
        const bool little = decoded.Encoding == TTextEncoding::Utf16Le;
        auto bytes = Convert(decoded.Text, little ? "UTF-16LE" : "UTF-16BE", "UTF-8");
        if (!bytes) return std::nullopt;
        return (little ? std::string("\xFF\xFE") : std::string("\xFE\xFF")) + *bytes;
    }
    }
    return decoded.Text;
}

std::string_view TrimIniText(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::vector<std::string_view> SplitIniLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos) {
            lines.push_back(text);
            break;
        }
        lines.push_back(text.substr(0, end + 1));
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::optional<std::string_view> IniSectionOf(std::string_view line) {
    line = TrimIniText(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    return TrimIniText(line.substr(1, line.size() - 2));
}

std::optional<std::string_view> IniKeyOf(std::string_view line, std::string_view* value) {
    line = TrimIniText(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') return std::nullopt;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    if (value) *value = TrimIniText(line.substr(equals + 1));
    return TrimIniText(line.substr(0, equals));
}

std::optional<std::string_view> FindIniValue(std::string_view text, std::string_view section, std::string_view key) {
    bool inSection = false;
    bool sectionSeen = false;
    for (std::string_view line : SplitIniLines(text)) {
        if (auto name = IniSectionOf(line)) {
            if (inSection) return std::nullopt;
            inSection = !sectionSeen && SameTextAscii(*name, section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        std::string_view value;
        if (auto name = IniKeyOf(line, &value); inSection && name && SameTextAscii(*name, key)) return value;
    }
    return std::nullopt;
}

} // namespace qorv
