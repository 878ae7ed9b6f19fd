#include "platform/Wildcard.h"

#include "platform/Unicode.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qorv {

namespace {

// A bracket group: single characters are stored as ranges of one.
struct CharRange {
    char32_t Low;
    char32_t High;
};

struct CharSet {
    std::vector<CharRange> Ranges;
    bool Negated = false;
};

enum class TokenKind { Literal, AnyChar, AnyRun, Set };

struct Token {
    TokenKind Kind;
    char32_t Char = 0;   // Literal: the lower-cased character
    std::size_t Set = 0; // Set: index into the parsed sets
};

struct ParsedMask {
    std::vector<Token> Tokens;
    std::vector<CharSet> Sets;
};

std::vector<char32_t> DecodeAll(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        out.push_back(Utf8Next(text, pos));
    return out;
}

// Parses the bracket group whose "[" is at mask[open]. Returns the index just past its "]", or 0 when the
// group is never closed (the "[" is then an ordinary character).
std::size_t ParseSet(const std::vector<char32_t>& mask, std::size_t open, CharSet& set) {
    std::size_t i = open + 1;
    if (i < mask.size() && mask[i] == U'!') {
        set.Negated = true;
        ++i;
    }
    for (; i < mask.size(); ++i) {
        const char32_t c = mask[i];
        if (c == U']') return i + 1;
        // "-" between two characters makes a range; at either end of the group it is itself a member.
        if (i + 2 < mask.size() && mask[i + 1] == U'-' && mask[i + 2] != U']') {
            set.Ranges.push_back({c, mask[i + 2]});
            i += 2;
        } else {
            set.Ranges.push_back({c, c});
        }
    }
    return 0;
}

ParsedMask ParseMask(std::string_view maskText) {
    const std::vector<char32_t> mask = DecodeAll(maskText);
    ParsedMask parsed;
    for (std::size_t i = 0; i < mask.size();) {
        const char32_t c = mask[i];
        if (c == U'*') {
            // Consecutive stars behave as one; keeping one keeps the backtracking cheap.
            if (parsed.Tokens.empty() || parsed.Tokens.back().Kind != TokenKind::AnyRun)
                parsed.Tokens.push_back({TokenKind::AnyRun});
            ++i;
        } else if (c == U'?') {
            parsed.Tokens.push_back({TokenKind::AnyChar});
            ++i;
        } else if (c == U'[') {
            CharSet set;
            const std::size_t next = ParseSet(mask, i, set);
            if (next == 0) {
                parsed.Tokens.push_back({TokenKind::Literal, UnicodeLower(c)});
                ++i;
            } else {
                parsed.Tokens.push_back({TokenKind::Set, 0, parsed.Sets.size()});
                parsed.Sets.push_back(std::move(set));
                i = next;
            }
        } else {
            parsed.Tokens.push_back({TokenKind::Literal, UnicodeLower(c)});
            ++i;
        }
    }
    return parsed;
}

bool InRange(char32_t c, const CharRange& range) {
    return c >= range.Low && c <= range.High;
}

// Letter case is ignored: the character matches a range when it, its lower-case or its upper-case form
// lies inside, so "[A-Z]" takes "q" and "[a-z]" takes "Q".
bool SetContains(const CharSet& set, char32_t c) {
    const char32_t lower = UnicodeLower(c);
    const char32_t upper = UnicodeUpper(c);
    bool found = false;
    for (const CharRange& range : set.Ranges) {
        if (InRange(c, range) || InRange(lower, range) || InRange(upper, range)) {
            found = true;
            break;
        }
    }
    return found != set.Negated;
}

bool TokenMatches(const ParsedMask& mask, const Token& token, char32_t c) {
    switch (token.Kind) {
    case TokenKind::Literal:
        return UnicodeLower(c) == token.Char;
    case TokenKind::AnyChar:
        return true;
    case TokenKind::Set:
        return SetContains(mask.Sets[token.Set], c);
    case TokenKind::AnyRun:
        break;
    }
    return false;
}

} // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
    // The masks of a plain folder listing, asked once per file: answered without parsing.
    if (mask == "*") return true;
    if (mask == "*.*" &&
        std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return name.find('.') != std::string_view::npos;
    const ParsedMask parsed = ParseMask(mask);
    const std::vector<char32_t> chars = DecodeAll(name);
    const std::vector<Token>& tokens = parsed.Tokens;

    // Greedy matching with one backtrack point: on a mismatch only the most recent star takes one more
    // character. Earlier stars never need to grow, so the work stays at most names times mask length.
    constexpr std::size_t kNoStar = static_cast<std::size_t>(-1);
    std::size_t t = 0, n = 0;
    std::size_t starToken = kNoStar, starChar = 0;
    while (n < chars.size()) {
        if (t < tokens.size() && tokens[t].Kind == TokenKind::AnyRun) {
            starToken = t++;
            starChar = n;
        } else if (t < tokens.size() && TokenMatches(parsed, tokens[t], chars[n])) {
            ++t;
            ++n;
        } else if (starToken != kNoStar) {
            t = starToken + 1;
            n = ++starChar;
        } else {
            return false;
        }
    }
    while (t < tokens.size() && tokens[t].Kind == TokenKind::AnyRun)
        ++t;
    return t == tokens.size();
}

} // namespace qorv
