// The regular-expression layer on PCRE2. It speaks the dialect the renaming methods, conditions, masks and
// position finders were written for: modifiers i, r, s, g, m, x (defaults: r, s and g on; i, m and x off),
// "$" only at the very end unless m is on, "{,n}" for "{0,n}", ASCII-only \w \d \b, iteration that steps
// one character past an empty match, and its own replacement-template expander.
// Subjects may be any bytes: names that are not valid UTF-8 still match wherever they can (no match ever
// covers an invalid byte, so "." skips it). Letter case is ignored in every script with i; \w \d \b and the
// POSIX classes know only ASCII. A match that runs into the backtracking limit counts as no match.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

// Compile errors read "Regex compile: <PCRE2's message> (pos N)", N the 1-based byte position in the expression
// as given (one past its end when it ends too early); an empty expression gives "Regex compile: empty
// expression". Callers that show the message as an item's detail remove the prefix (StripRegexCompilePrefix).
inline constexpr std::string_view kRegexCompileErrorPrefix = "Regex compile: ";

class ERegExprError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A moved-from RegExpr may only be assigned to or destroyed.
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
    // Raises ERegExprError for any other character, leaving the modifiers unchanged. Inline groups in the
    // expression ("(?i)", "(?-g)", "(?S:...)") take the same letters in any case.
    void SetModifierStr(std::string_view modifiers);

    // Compiles now; raises ERegExprError for an empty expression or one that cannot be compiled.
    void Compile();

    // Searches `input` (copied) from its first byte; false when there is no match.
    bool Exec(std::string_view input);
    // Searches the last input again from the 1-based byte position `offset` (0 counts as 1; past the end
    // plus one there is no match). Positions stay relative to the whole input.
    bool ExecPos(std::size_t offset);
    // The next match after the current one: the search starts where the current match ended, and after an
    // empty match one character (one UTF-8 sequence or one invalid byte) further. False without a current match.
    bool ExecNext();

    // Groups of the current match; 0 is the whole match. Positions are 1-based byte positions in the input.
    // A group that did not take part (or is beyond the expression's groups) has position -1, length -1 and
    // empty text.
    // The highest group number that took part; 0 when only the whole match; -1 when there is no current match.
    int SubExprMatchCount() const;
    long MatchPos(int group) const;
    long MatchLen(int group) const;
    std::string Match(int group) const;
    // Number of a named group; -1 when there is none of that name. Compiles when needed.
    int GroupNumber(std::string_view name);
    // Number of capturing groups of the expression. Compiles when needed.
    int GroupCount();

    // Expands a replacement template for the current match: $& and $0 the whole match; "$" and two digits
    // names that group when the expression has that many groups, else "$" and the first digit name a group and
    // the second digit is text ("$12" with 5 groups is group 1 then "2"); ${nn} (any number of digits) and
    // ${name}; a missing or unset group gives empty text; any other "$" is literal. "\n \t \r \f \a \e" give
    // their characters, "\xHH" and "\x{H...}" the character of that code point ("x" alone when the digits are
    // not valid); "\l" and "\u" change the case of the next character only, "\L" and "\U" of all that follows
    // until the next of these four (all scripts); a backslash before any other character gives that
    // character, a trailing backslash stays.
    std::string Substitute(std::string_view replacementTemplate) const;
    // The same expansion appended to `out`.
    void SubstituteInto(std::string_view replacementTemplate, std::string& out) const;

    // Replaces every match in `input`. With useSubstitution the replacement is a template, else literal.
    std::string Replace(std::string_view input, std::string_view replacement, bool useSubstitution);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// True when `expression` finds a match in `input` (compiled with the default modifiers).
bool ExecRegExpr(std::string_view expression, std::string_view input);

} // namespace qorv
