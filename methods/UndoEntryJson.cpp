// An undo entry as JSON text, written the same way in the undo file and in the journal, and read back from either.
#include "methods/Undo.h"
#include "methods/UndoInternal.h"

#include <array>
#include <cstring>
#include <optional>

namespace qorv::undo {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD"; // U+FFFD
constexpr char kHexDigits[] = "0123456789abcdef";

// The short escapes JSON has, and \u00XX for the other control characters.
void AppendEscapedControl(std::string& out, unsigned char byte) {
    switch (byte) {
    case '\b':
        out += "\\b";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\r':
        out += "\\r";
        return;
    default:
        break;
    }
    out += "\\u00";
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
}

// The length of the well-formed UTF-8 sequence at the start of bytes (which starts with a byte above 0x7F), or
// minus the length of its longest well-formed beginning (at least 1) when it is not one: the bytes that one
// U+FFFD replaces. The second byte's range depends on the lead byte, which rules out overlong forms,
// surrogates and code points above U+10FFFF; later bytes are always 80..BF.
int Utf8SequenceLength(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        if (static_cast<std::size_t>(i) >= bytes.size()) return -i;
        const auto byte = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        if (byte < low || byte > high) return -i;
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

// The ASCII bytes that a JSON string holds as they stand.
constexpr auto kPlainAscii = [] {
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x80; ++byte)
        plain[static_cast<std::size_t>(byte)] = byte != '"' && byte != '\\';
    return plain;
}();

// True when all eight bytes of a word are in kPlainAscii. Paths are long and nearly always plain, and taking
// them a byte at a time was most of the undo record's instructions.
bool IsPlainWord(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    const auto hasZeroByte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighBits) != 0; };
    // With no high bit set, a borrow out of a byte marks a byte below 0x20.
    const bool hasControl = ((word - 0x20 * kOnes) & ~word & kHighBits) != 0;
    return (word & kHighBits) == 0 && !hasControl && !hasZeroByte(word ^ ('"' * kOnes)) &&
           !hasZeroByte(word ^ ('\\' * kOnes));
}

void AppendHex(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 0xF];
    }
}

int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexValue(hex[i]), low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// A key of this file's own (plain ASCII: nothing in it needs an escape) as a JSON string.
void AppendPlainKey(std::string& out, std::string_view key) {
    out += '"';
    out += key;
    out += '"';
}

} // namespace

std::string StringOr(const Json& object, const char* key, std::string_view fallback) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::string(fallback);
    return found->get<std::string>();
}

bool AppendJsonString(std::string& out, std::string_view text) {
    bool holdsReplacement = false;
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // What stands for itself goes in one piece: most names are nothing else.
        std::size_t plainEnd = i;
        while (plainEnd < text.size()) {
            if (std::uint64_t word; text.size() - plainEnd >= 8) {
                std::memcpy(&word, text.data() + plainEnd, 8);
                if (IsPlainWord(word)) {
                    plainEnd += 8;
                    continue;
                }
            } else if (text.size() >= 8) {
                // The last few bytes: the text's last eight, read again from before plainEnd, settle them at once.
                std::memcpy(&word, text.data() + text.size() - 8, 8);
                if (IsPlainWord(word)) {
                    plainEnd = text.size();
                    break;
                }
            }
            const auto byte = static_cast<unsigned char>(text[plainEnd]);
            if (kPlainAscii[byte]) {
                ++plainEnd;
            } else if (byte >= 0x80) {
                const int length = Utf8SequenceLength(text.substr(plainEnd));
                if (length < 0) break;
                if (length == 3 && text.substr(plainEnd, 3) == kReplacementCharacter) holdsReplacement = true;
                plainEnd += static_cast<std::size_t>(length);
            } else {
                break;
            }
        }
        out.append(text, i, plainEnd - i);
        i = plainEnd;
        if (i == text.size()) break;
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            out += kReplacementCharacter;
            holdsReplacement = true;
            i += static_cast<std::size_t>(-Utf8SequenceLength(text.substr(i)));
        } else if (byte < 0x20) {
            AppendEscapedControl(out, byte);
            ++i;
        } else {
            out += '\\';
            out += static_cast<char>(byte);
            ++i;
        }
    }
    out += '"';
    return holdsReplacement;
}

void AppendNameMember(std::string& out, const TEntryLayout& layout, std::string_view key, std::string_view bytesKey,
                      std::string_view name) {
    out += layout.Indent;
    AppendPlainKey(out, key);
    out += layout.Colon;
    if (!AppendJsonString(out, name)) return;
    out += layout.Comma;
    out += layout.Indent;
    AppendPlainKey(out, bytesKey);
    out += layout.Colon;
    out += '"';
    AppendHex(out, name);
    out += '"';
}

// The folders as a JSON array, laid out as the library's dump lays it out at that indent (none: one line).
void AppendFolderArray(std::string& out, std::string_view indent, const std::vector<std::string>& folders) {
    out += '[';
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (i > 0) out += ',';
        if (!indent.empty()) {
            out += '\n';
            out += indent;
            out += "  ";
        }
        AppendJsonString(out, folders[i]);
    }
    if (!indent.empty()) {
        out += '\n';
        out += indent;
    }
    out += ']';
}

void AppendEntryMembers(std::string& out, const TEntryLayout& layout, const TUndoItem& item) {
    AppendNameMember(out, layout, kKeyOldFileName, kKeyOldFileNameBytes, item.OldFileName);
    out += layout.Comma;
    AppendNameMember(out, layout, kKeyNewFileName, kKeyNewFileNameBytes, item.NewFileName);
    if (item.CreatedFolders.empty()) return;
    out += layout.Comma;
    out += layout.Indent;
    AppendJsonString(out, kKeyCreatedFolders);
    out += layout.Colon;
    AppendFolderArray(out, layout.Indent, item.CreatedFolders);
}

std::vector<std::string> EntryFolders(const Json& entry, const char* key) {
    std::vector<std::string> folders;
    const auto member = entry.find(key);
    if (member == entry.end() || !member->is_array()) return folders;
    for (const Json& folder : *member) {
        if (!folder.is_string()) break;
        folders.push_back(folder.get<std::string>());
    }
    return folders;
}

// The name an entry stores under key: its exact bytes when they are there and agree with the text; else the text,
// and exact becomes false when the text holds U+FFFD (which bytes it stood for is unknown) or the bytes disagree.
std::string EntryName(const Json& entry, const char* key, const char* bytesKey, bool& exact) {
    std::string text = StringOr(entry, key, "");
    const auto bytesMember = entry.find(bytesKey);
    if (bytesMember == entry.end()) {
        if (text.find(kReplacementCharacter) != std::string::npos) exact = false;
        return text;
    }
    std::optional<std::string> bytes;
    if (bytesMember->is_string()) bytes = FromHex(bytesMember->get_ref<const std::string&>());
    std::string written, expected;
    if (bytes) {
        AppendJsonString(written, *bytes);
        AppendJsonString(expected, text);
    }
    if (!bytes || written != expected) {
        exact = false;
        return text;
    }
    return std::move(*bytes);
}

void KeepExactFolders(std::vector<std::string>& folders) {
    std::string text;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        text.clear();
        if (!IsAbsolutePath(folders[i]) || AppendJsonString(text, folders[i])) {
            folders.resize(i);
            return;
        }
    }
}

} // namespace qorv::undo
