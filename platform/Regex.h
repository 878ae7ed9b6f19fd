// The regular-expression layer on PCRE2. It speaks the dialect the renaming methods, conditions, masks and
// position finders were written for: modifiers i, r, s, g, m, x (defaults: r, s and g on; i, m and x off),
// "$" only at the very end unless m is on, "{,n}" for "{0,n}", ASCII-only \w \d \b, iteration that steps
// one character past an empty match, and its own replacement-template expander.
// Subjects may be any bytes: names that are not valid UTF-8 still match wherever they can.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

// Compile errors read "Regex compile: <PCRE2's message> (pos N)"; callers that show the message as an item's
// detail remove the prefix (StripRegexCompilePrefix).
inline constexpr std::string_view kRegexCompileErrorPrefix = "Regex compile: ";

class ERegExpr : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RegExpr {
public:
    RegExpr();
    explicit RegExpr(std::string_view expression);
    ~RegExpr();
    RegExpr(RegExpr&&) noexcept;
    RegExpr& operator=(RegExpr&&) noexcept;
    RegExpr(const RegExpr&) = delete;
    RegExpr& operator=(const RegExpr&) = delete;

    // Changing the expression or a modifier drops the compiled form; the next Exec compiles again.
    void SetExpression(std::string_view expression);
    const std::string& Expression() const;
    void SetModifierI(bool on); // letter case ignored
    void SetModifierR(bool on); // accepted and ignored (Russian ranges)
    void SetModifierS(bool on); // "." matches line ends too
    void SetModifierG(bool on); // off: quantifiers are lazy
    void SetModifierM(bool on); // "^" and "$" at every line
    void SetModifierX(bool on); // blanks and "#" comments ignored
    bool ModifierI() const;
    bool ModifierS() const;
    bool ModifierG() const;
    bool ModifierM() const;
    bool ModifierX() const;
    // "i", "-g", "is-x": letters after "-" are switched off; letter case of the letters is ignored.
    // Raises ERegExpr for any other character.
    void SetModifierStr(std::string_view modifiers);

    // Compiles now; raises ERegExpr for an empty expression or one that cannot be compiled.
    void Compile();

    // Searches `input` (copied) from its first byte; false when there is no match.
    bool Exec(std::string_view input);
    // Searches the last input again from the 1-based byte position `offset`.
    bool ExecPos(std::size_t offset);
    // The next match after the current one; after an empty match the search starts one character further.
    bool ExecNext();

    // Groups of the current match; 0 is the whole match. Positions are 1-based byte positions in the input.
    // A group that did not take part (or is beyond the expression's groups) has position -1, length -1 and
    // empty text.
    int SubExprMatchCount() const; // the highest group number that took part; 0 when only the whole match
    long MatchPos(int group) const;
    long MatchLen(int group) const;
    std::string Match(int group) const;
    // Number of a named group; -1 when there is none of that name. Compiles when needed.
    int GroupNumber(std::string_view name);
    // Number of capturing groups of the expression. Compiles when needed.
    int GroupCount();

    // Expands a replacement template for the current match: $& and $0 the whole match, $n and $nn groups
    // (two digits when such a group exists, else one), ${nn} and ${name}; a missing or unset group gives
    // empty text; any other "$" is literal. "\n \t \r \f \a \e \xHH \x{HHHH}" give their characters,
    // "\l \u" change the case of the next character, "\L \U" of all that follows (all scripts);
    // a backslash before any other character gives that character, a trailing backslash stays.
    std::string Substitute(std::string_view replacementTemplate) const;

    // Replaces every match in `input`. With useSubstitution the replacement is a template, else literal.
    std::string Replace(std::string_view input, std::string_view replacement, bool useSubstitution);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// True when `expression` finds a match in `input` (compiled with the default modifiers).
bool ExecRegExpr(std::string_view expression, std::string_view input);

} // namespace qorv
