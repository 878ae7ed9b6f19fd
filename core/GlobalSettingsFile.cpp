#include "core/GlobalSettingsFile.h"

#include "base/Numbers.h"
#include "core/IniText.h"
#include "platform/Unicode.h"

#include <limits>
#include <optional>
#include <string_view>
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

std::optional<std::string> ReadBytes(const std::string& path) {
    return ReadFileBytes(path, std::numeric_limits<std::size_t>::max());
}

std::optional<TDecodedText> Decode(std::string_view bytes) {
    return DecodeText(bytes, TTextEncoding::Utf8);
}

} // namespace

TGlobalSettingsValues ReadGlobalSettingsFile(const std::string& path) {
    TGlobalSettingsValues values;
    const auto bytes = ReadBytes(path);
    if (!bytes) return values;
    const auto decoded = Decode(*bytes);
    if (!decoded) return values;
    if (auto location = FindIniValue(decoded->Text, GlobalSection, LocationKey))
        values.Location = ParseInteger32(*location, {.Signs = TSignRule::PlusThenMinus}).value_or(0);
    if (auto accepted = FindIniValue(decoded->Text, LicenseSection, AcceptedKey))
        values.InstallerAccepted = *accepted == "install";
    return values;
}

// The text with "location" of the first "globalsettings" section set to `location`; every other line kept.
std::string WithGlobalSettingsLocation(std::string_view text, int location) {
    const std::string newline = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    const std::string entry = std::string(LocationKey) + "=" + std::to_string(location);
    const std::vector<std::string_view> lines = SplitIniLines(text);
    std::string out;
    std::size_t index = 0;
    bool found = false;
    for (; index < lines.size() && !found; ++index) {
        out += lines[index];
        if (auto name = IniSectionOf(lines[index])) found = SameTextAscii(*name, GlobalSection);
    }
    if (!found) {
        if (!out.empty() && out.back() != '\n') out += newline;
        return out + "[" + std::string(GlobalSection) + "]" + newline + entry + newline;
    }
    if (!out.empty() && out.back() != '\n') out += newline;
    // Within the section: replace the first "location" line, or add one after the section's last entry.
    std::size_t insertAt = out.size();
    for (; index < lines.size(); ++index) {
        if (IniSectionOf(lines[index])) break;
        if (auto name = IniKeyOf(lines[index]); name && SameTextAscii(*name, LocationKey)) {
            out += entry + newline;
            for (++index; index < lines.size(); ++index)
                out += lines[index];
            return out;
        }
        out += lines[index];
        if (!TrimIniText(lines[index]).empty()) insertAt = out.size();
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

} // namespace qorv
