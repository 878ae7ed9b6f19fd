// The case routines of the New Case method, shared with the case modifiers of tags: lower, upper, inverse and
// title case of a text, and of its first letter or the first letter of each word.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qorv {

// The stored words are "lower", "upper", "inverse" and "title".
enum class TNewCaseType : std::uint8_t { Lower = 0, Upper = 1, Inverse = 2, Title = 3 };

// Lower and upper case map every script; inverse swaps the case of each letter, but returns text unchanged
// when either mapping would change its byte length; title is TitleCase. Any other value returns text.
std::string ChangeCase(std::string_view text, TNewCaseType caseType);

// Upper-cases the first byte of the text and of every word (bytes a to z only; nothing is lower-cased), a
// word starting after a byte of the "rename.wordseparator" set. A word listed in "rename.titlecaseexceptions"
// keeps its first letter, unless it starts the text or the separator that ends it is the text's last byte.
std::string TitleCase(std::string_view text);

// ChangeCase of the first character; the rest unchanged.
std::string ChangeFirstLetter(std::string_view text, TNewCaseType caseType);
// ChangeCase of every character that starts a word: the first, and each one after a character that occurs in
// the text of "rename.wordseparator".
std::string ChangeWordFirstLetters(std::string_view text, TNewCaseType caseType);

} // namespace qorv
