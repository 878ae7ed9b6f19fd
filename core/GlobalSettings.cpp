#include "core/GlobalSettings.h"

#include "base/Numbers.h"
#include "core/DataPaths.h"
#include "platform/Unicode.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace qorv {

namespace {

// The file is read with a small line reader of our own rather than GKeyFile: GKeyFile refuses a whole file
// for one line it does not know (a ";" comment, a stray word), and a refused file would silently switch a
// portable installation back to the per-user folder.
constexpr std::string_view GlobalSection = "globalsettings";
constexpr std::string_view LocationKey = "location";
constexpr std::string_view LicenseSection = "license";
constexpr std::string_view AcceptedKey = "accepted";

enum class TTextEncoding { Utf8, Utf8Bom, Utf16Le, Utf16Be };

struct TDecodedText {
    TTextEncoding Encoding = TTextEncoding::Utf8;
    std::string Text; // UTF-8
};

// The C library's converter: the file is read at every start, and GLib's (a wrapper of the same converter) would
// load GLib into every run of a program whose file is kept in UTF-16. Any byte that is not of the encoding, a
// character cut off at the end, or a character the target cannot hold fails the whole text.
std::optional<std::string> Convert(std::string_view bytes, const char* to, const char* from) {
    const iconv_t converter = ::iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    struct Closer {
        iconv_t Converter;
        ~Closer() { ::iconv_close(Converter); }
    } closer{converter};
    std::string result;
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[4096];
    for (;;) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        // Once every byte is in, a call without input ends the text (writing what a stateful encoding still owes).
        const bool ending = inLeft == 0;
        const std::size_t count = ending ? ::iconv(converter, nullptr, nullptr, &out, &outLeft)
                                         : ::iconv(converter, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        result.append(buffer, static_cast<std::size_t>(out - buffer));
        if (count == static_cast<std::size_t>(-1)) {
            if (error == E2BIG) continue;
            return std::nullopt;
        }
        if (count > 0) return std::nullopt; // characters replaced by a stand-in
        if (ending) return result;
    }
}

std::optional<TDecodedText> Decode(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return TDecodedText{TTextEncoding::Utf8Bom, std::string(bytes.substr(3))};
    if (bytes.starts_with("\xFF\xFE")) {
        auto text = Convert(bytes.substr(2), "UTF-8", "UTF-16LE");
        if (!text) return std::nullopt;
        return TDecodedText{TTextEncoding::Utf16Le, std::move(*text)};
    }
    if (bytes.starts_with("\xFE\xFF")) {
        auto text = Convert(bytes.substr(2), "UTF-8", "UTF-16BE");
        if (!text) return std::nullopt;
        return TDecodedText{TTextEncoding::Utf16Be, std::move(*text)};
    }
    return TDecodedText{TTextEncoding::Utf8, std::string(bytes)};
}

std::string Encode(const TDecodedText& decoded) {
    switch (decoded.Encoding) {
    case TTextEncoding::Utf8:
        return decoded.Text;
    case TTextEncoding::Utf8Bom:
        return "\xEF\xBB\xBF" + decoded.Text;
    case TTextEncoding::Utf16Le:
    case TTextEncoding::Utf16Be: {
        const bool little = decoded.Encoding == TTextEncoding::Utf16Le;
        auto bytes = Convert(decoded.Text, little ? "UTF-16LE" : "UTF-16BE", "UTF-8");
        if (!bytes) throw EDataFileError("Unable to convert the text of \"globalsettings\"");
        return (little ? std::string("\xFF\xFE") : std::string("\xFE\xFF")) + *bytes;
    }
    }
    return decoded.Text;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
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

// The section name of a "[name]" line, or nullopt for any other line.
std::optional<std::string_view> SectionOf(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    return Trim(line.substr(1, line.size() - 2));
}

// The key of a "key=value" line (comments excluded), or nullopt.
std::optional<std::string_view> KeyOf(std::string_view line, std::string_view* value = nullptr) {
    line = Trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') return std::nullopt;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    if (value) *value = Trim(line.substr(equals + 1));
    return Trim(line.substr(0, equals));
}

// The first value of `key` in the first section named `section` (names compared without letter case, as INI
// files have always been read).
std::optional<std::string_view> FindValue(std::string_view text, std::string_view section, std::string_view key) {
    bool inSection = false;
    bool sectionSeen = false;
    for (std::string_view line : SplitLines(text)) {
        if (auto name = SectionOf(line)) {
            if (inSection) return std::nullopt;
            inSection = !sectionSeen && SameTextAscii(*name, section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        std::string_view value;
        if (auto name = KeyOf(line, &value); inSection && name && SameTextAscii(*name, key)) return value;
    }
    return std::nullopt;
}

std::optional<std::string> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// `text` with "location" of the first "globalsettings" section set to `location`; every other line kept.
std::string WithLocation(std::string_view text, int location) {
    const std::string newline = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    const std::string entry = std::string(LocationKey) + "=" + std::to_string(location);
    const std::vector<std::string_view> lines = SplitLines(text);
    std::string out;
    std::size_t index = 0;
    bool found = false;
    for (; index < lines.size() && !found; ++index) {
        out += lines[index];
        if (auto name = SectionOf(lines[index])) found = SameTextAscii(*name, GlobalSection);
    }
    if (!found) {
        if (!out.empty() && out.back() != '\n') out += newline;
        return out + "[" + std::string(GlobalSection) + "]" + newline + entry + newline;
    }
    if (!out.empty() && out.back() != '\n') out += newline;
    // Within the section: replace the first "location" line, or add one after the section's last entry.
    std::size_t insertAt = out.size();
    for (; index < lines.size(); ++index) {
        if (SectionOf(lines[index])) break;
        if (auto name = KeyOf(lines[index]); name && SameTextAscii(*name, LocationKey)) {
            out += entry + newline;
            for (++index; index < lines.size(); ++index)
                out += lines[index];
            return out;
        }
        out += lines[index];
        if (!Trim(lines[index]).empty()) insertAt = out.size();
    }
    if (insertAt == out.size() && !out.empty() && out.back() != '\n') {
        out += newline;
        insertAt = out.size();
    }
    out.insert(insertAt, entry + newline);
    for (; index < lines.size(); ++index)
        out += lines[index];
    return out;
}

} // namespace

TGlobalSettingsValues ReadGlobalSettingsFile(const std::string& path) {
    TGlobalSettingsValues values;
    const auto bytes = ReadBytes(path);
    if (!bytes) return values;
    const auto decoded = Decode(*bytes);
    if (!decoded) return values;
    if (auto location = FindValue(decoded->Text, GlobalSection, LocationKey))
        values.Location = ParseInteger32(*location, {.Signs = TSignRule::PlusThenMinus}).value_or(0);
    if (auto accepted = FindValue(decoded->Text, LicenseSection, AcceptedKey))
        values.InstallerAccepted = *accepted == "install";
    return values;
}

void WriteGlobalSettingsLocation(const std::string& path, int location) {
    TDecodedText decoded;
    const auto bytes = ReadBytes(path);
    if (!bytes && ::access(path.c_str(), F_OK) == 0)
        throw EDataFileError("Unable to open file \"" + path + "\": " + std::strerror(errno));
    if (bytes) {
        auto read = Decode(*bytes);
        if (!read) throw EDataFileError("Unable to read file \"" + path + "\": its text cannot be decoded");
        decoded = std::move(*read);
    }
    decoded.Text = WithLocation(decoded.Text, location);
    WriteFileAtomically(path, Encode(decoded));
}

void TGlobalSettings::EnsureLoaded() {
    if (!Loaded) Reload();
}

void TGlobalSettings::Reload() {
    const TGlobalSettingsValues values = ReadGlobalSettingsFile(GetDataPath(TDataPathKind::GlobalSettings));
    Location = values.Location;
    InstallerAccepted = values.InstallerAccepted;
    Loaded = true;
}

} // namespace qorv
