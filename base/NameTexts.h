// Rules for the texts of names: the characters new names may not hold, the cleaning of a computed name,
// extensions, and the form in which a name is shown on a terminal.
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

// The text as it is printed for a reader: what a terminal would act on or could not show is written as an
// escape, so a name stays on its line and cannot recolour or rewrite the screen. Tab, line feed and carriage
// return become "\t", "\n", "\r"; the other controls below 32 and DEL "\xHH"; the controls U+0080 to U+009F
// "\u0080" to "\u009f"; a byte that is not part of valid UTF-8 "\xHH" (HH from 80 up). HH is lower-case hex.
// A backslash is doubled only where it would otherwise read as the start of an escape, that is when the next
// printed character is "\", "n", "r", "t", "x" or "u"; so "a\d" keeps its look, and every printed text reads
// back to exactly one text.
std::string PrintableText(std::string_view text);
// The same as a view: text itself when nothing in it needs an escape (most names), else the escaped form
// held in `storage`.
std::string_view PrintableView(std::string_view text, std::string& storage);

} // namespace qorv
