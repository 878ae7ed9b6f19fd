#include "base/NameTexts.h"

#include "platform/PathParts.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <array>

namespace qorv {

namespace {

constexpr std::array<bool, 256> kForbiddenTable = [] {
    std::array<bool, 256> table{};
    for (const char c : kForbiddenNameChars)
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

} // namespace

bool IsForbiddenNameChar(char c) {
    return kForbiddenTable[static_cast<unsigned char>(c)];
}

bool HoldsForbiddenNameChar(std::string_view text) {
    // The table directly rather than through the function: every name and tag value of a run is scanned.
    for (const char c : text)
        if (kForbiddenTable[static_cast<unsigned char>(c)]) return true;
    return false;
}

std::string CleanNewName(std::string_view name) {
    while (!name.empty() && name.back() == '.')
        name.remove_suffix(1);
    std::string clean;
    clean.reserve(name.size());
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 32) clean.push_back(c);
    return clean;
}

namespace {

// The position of the extension's dot: the last "." of the last path part, unless it is that part's first
// byte (".profile" has no extension); npos when there is none.
std::size_t ExtensionDot(std::string_view name) {
    const std::string_view extension = ExtensionView(name);
    return extension.empty() ? std::string_view::npos : name.size() - extension.size();
}

} // namespace

std::string ChangeExtension(std::string_view name, std::string_view extension) {
    std::string result(name.substr(0, std::min(ExtensionDot(name), name.size())));
    if (extension.empty() || extension.front() != '.') result.push_back('.');
    return result.append(extension);
}

std::string ExtensionWithoutDot(std::string_view name) {
    const std::size_t dot = ExtensionDot(name);
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

bool IsAsciiControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

void AppendHexEscape(std::string& out, std::string_view prefix, unsigned value) {
    out += prefix;
    out += kHexDigits[(value >> 4) & 0xF];
    out += kHexDigits[value & 0xF];
}

// Appends the escape of the character at `pos` and moves `pos` past it; false (nothing done) when that
// character is printed as it is.
bool AppendEscapeAt(std::string_view text, std::size_t& pos, std::string& out) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
        if (!IsAsciiControl(c)) return false;
        ++pos;
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            AppendHexEscape(out, "\\x", c);
        return true;
    }
    std::size_t next = pos;
    const char32_t cp = Utf8Next(text, next);
    // From 0x80 on a valid character takes two bytes or more: one byte alone is not UTF-8.
    if (next == pos + 1)
        AppendHexEscape(out, "\\x", c);
    else if (cp <= 0x9F)
        AppendHexEscape(out, "\\u00", static_cast<unsigned>(cp));
    else
        return false;
    pos = next;
    return true;
}

// Whether the character at `pos` is printed beginning with a backslash or with a letter that follows the
// backslash of an escape.
bool PrintedLikeEscapeTail(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return false;
    const char c = text[pos];
    if (c == '\\' || c == 'n' || c == 'r' || c == 't' || c == 'x' || c == 'u') return true;
    std::string escape;
    return AppendEscapeAt(text, pos, escape);
}

bool NeedsNoEscape(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsAsciiControl(byte) || byte >= 0x80 || c == '\\') return false;
    }
    return true;
}

} // namespace

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        if (AppendEscapeAt(text, pos, out)) continue;
        const std::size_t length = Utf8CharLength(text, pos);
        out.append(text.substr(pos, length));
        if (text[pos] == '\\' && PrintedLikeEscapeTail(text, pos + 1)) out += '\\';
        pos += length;
    }
    return out;
}

std::string_view PrintableView(std::string_view text, std::string& storage) {
    if (NeedsNoEscape(text)) return text;
    storage = PrintableText(text);
    return storage;
}

} // namespace qorv
