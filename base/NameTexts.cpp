#include "base/NameTexts.h"

#include "platform/PathParts.h"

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

} // namespace qorv
