/*
 * Maps whole texts or chosen characters to a new case. Lower and upper case go to the Unicode
 * mappers. Inverse compares each byte against both full mappings. Title case raises ASCII word
 * starts, using the separator bit set and exception words of the shared configuration. The
 * first-letter routines cut out whole UTF-8 characters with Utf8CharLength and pass each piece
 * through ChangeCase.
 */
#include "core/CaseRoutines.h"

#include "base/TextEdits.h"
#include "core/Config.h"
#include "platform/Unicode.h"

namespace qorv {

namespace {

std::string InverseCase(std::string_view text) {
    const std::string upper = Utf8UpperCase(text);
    const std::string lower = Utf8LowerCase(text);
    // The byte-by-byte pairing below needs all three strings to have the same length; a mapping
    // that changes the length would pair unrelated bytes.
    if (upper.size() != text.size() || lower.size() != text.size()) return std::string(text);
    std::string result(text);
    // Example: "aB" gives upper "AB" and lower "ab". Byte 0 differs from its upper form, so it
    // takes 'A'. Byte 1 equals its upper form, so it takes 'b'. The result is "Ab".
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = text[i] != upper[i] ? upper[i] : lower[i];
    return result;
}

} // namespace

std::string ChangeCase(std::string_view text, TNewCaseType caseType) {
    switch (caseType) {
    case TNewCaseType::Lower:
        return Utf8LowerCase(text);
    case TNewCaseType::Upper:
        return Utf8UpperCase(text);
    case TNewCaseType::Inverse:
        return InverseCase(text);
    case TNewCaseType::Title:
        return TitleCase(text);
    }
    // Reached only for a value outside the four named enumerators.
    return std::string(text);
}

std::string TitleCase(std::string_view text) {
    const TConfig& config = Config();
    auto isSeparator = [&](char ch) { return config.WordSeparatorSet.test(static_cast<unsigned char>(ch)); };
    std::string result(text);
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (i == 0) {
            result[i] = AsciiUpper(result[i]);
            continue;
        }
        // Only a byte right after a separator byte starts a word. Example: "war of worlds" becomes
        // "War of Worlds", because "of" is an exception and no byte is ever lowered.
        if (!isSeparator(result[i - 1])) continue;
        // The word is read from the result, as earlier words may already have changed.
        const WordRead word = ReadWord(result, i + 1, config.WordSeparator);
        if (word.SeparatorIsLast || !config.TitleCaseExceptions.count(AsciiLowerCase(word.Word)))
            result[i] = AsciiUpper(result[i]);
    }
    return result;
}

std::string ChangeFirstLetter(std::string_view text, TNewCaseType caseType) {
    const std::size_t length = Utf8CharLength(text, 0);
    return ChangeCase(text.substr(0, length), caseType) + std::string(text.substr(length));
}

std::string ChangeWordFirstLetters(std::string_view text, TNewCaseType caseType) {
    const std::string& separators = Config().WordSeparator;
    std::string result;
    result.reserve(text.size());
    bool wordStart = true;
    std::size_t pos = 0;
    // Output ends at the first NUL byte; anything after it is dropped.
    while (pos < text.size() && text[pos] != '\0') {
        const std::size_t length = Utf8CharLength(text, pos);
        const std::string_view character = text.substr(pos, length);
        // This is a substring search of the separator text, so a multi-byte character counts when
        // its bytes appear together in that text.
        const bool separator = separators.find(character) != std::string::npos;
        if (!separator && wordStart)
            result += ChangeCase(character, caseType);
        else
            result += character;
        // Example with Upper on "ab-cd": 'a' starts the text and becomes 'A', '-' marks the next
        // character as a start, and 'c' becomes 'C', giving "Ab-Cd".
        wordStart = separator;
        pos += length;
    }
    return result;
}

} // namespace qorv
