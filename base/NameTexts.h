// Rules for the texts of new names: the forbidden characters, the cleaning of a computed name, extensions.
#pragma once

#include <string>
#include <string_view>

namespace qorv {

// The characters no new name may hold (the text of status 102 lists them).
inline constexpr std::string_view kForbiddenNameChars = "<>:\"/\\|*?";
bool IsForbiddenNameChar(char c);
// Whether text holds any of kForbiddenNameChars: one table lookup per byte, names being checked by the hundred
// thousand.
bool HoldsForbiddenNameChar(std::string_view text);

bool IsSubsequence(std::string_view text, std::string_view query);

// Trailing dots removed first, then every control character (below 32) wherever it stands.
std::string CleanNewName(std::string_view name);
// Replaces (or appends) the extension of name by extension, which gets a leading "." when it has none.
std::string ChangeExtension(std::string_view name, std::string_view extension);
// The extension of name without its dot; empty when there is none (".profile" has none).
std::string ExtensionWithoutDot(std::string_view name);

} // namespace qorv
