/*
 * Rewrites expressions from the dialect into PCRE2 syntax and turns replacement templates into
 * step lists that are expanded once per match. TranslateExpression makes one pass over the
 * expression with ExpressionTranslator. It emits the rewritten pattern together with sourcePos,
 * which records for each output byte the expression byte it came from, plus one closing entry.
 * TemplateProgram reads a template once through TemplateReader, resolving group references against
 * TemplateGroups; ExpandInto then replays the steps against a match's groups, applying the case
 * escapes. The translator tracks class state in inClass_ and the x state of each open group on the
 * outerExtended_ stack.
 */
#include "platform/RegexSyntax.h"

#include "platform/Unicode.h"

namespace qorv::regex_syntax {

namespace {

// "${nnnn}": more digits than this cannot name a group (PCRE2 allows 65535 groups).
constexpr std::size_t kMaxGroupDigits = 5;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Either letter case is accepted; -1 marks a non-hex byte, and callers test for it before using
// the value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Letters, digits and "_" but not a leading digit, so "${1a}" and "${}" are not references and the
// "$" stays literal.
bool IsGroupName(std::string_view text) {
    if (text.empty() || !IsNameStart(text[0])) return false;
    for (char c : text)
        if (!IsNameStart(c) && !IsDigit(c)) return false;
    return true;
}

// Rewrites what PCRE2 reads differently: inline modifier groups in any letter case (g, which PCRE2 lacks,
// becomes its inverse U; r is dropped) and "{,n}" (a literal text for PCRE2 10.42). Only syntax positions are
// rewritten: escapes, \Q...\E, character classes and comments are copied as they stand. Whether "#" starts a
// comment depends on x, which inline groups switch per group, so the translator follows the group nesting.
class ExpressionTranslator {
public:
    ExpressionTranslator(std::string_view expression, bool extended) : e_(expression), extended_(extended) {}

    // Escapes are checked before the class state, so "\]" inside a class never closes it; inside a
    // class "(", "{" and "#" are plain members.
    Translation Run() {
        std::size_t i = 0;
        while (i < e_.size()) {
            const char c = e_[i];
            if (c == '\\')
                i = CopyEscape(i);
            else if (inClass_)
                i = ClassChar(i);
            else if (c == '[')
                i = OpenClass(i);
            else if (c == '(')
                i = OpenGroup(i);
            else if (c == ')')
                i = CloseGroup(i);
            else if (c == '{')
                i = Brace(i);
            else if (c == '#' && extended_)
                i = CopyUntilLineEnd(i);
            else
                Put(c, i++);
        }
        // The extra entry maps the end of the pattern to one past the expression, so a PCRE2 error
        // at the pattern's end reports that position.
        out_.sourcePos.push_back(e_.size());
        return std::move(out_);
    }

private:
    void Put(char c, std::size_t source) {
        out_.pattern.push_back(c);
        out_.sourcePos.push_back(source);
    }
    void Copy(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && i < e_.size(); ++i)
            Put(e_[i], i);
    }
    // Index just past the first `terminator` found from `from`, or npos.
    std::size_t After(std::string_view terminator, std::size_t from) const {
        const std::size_t at = e_.find(terminator, from);
        return at == std::string_view::npos ? at : at + terminator.size();
    }

    // A trailing backslash is copied alone, and "\Q" runs past its "\E" or to the end. For x o p P
    // g k N followed by "{" the copy reaches the "}", so "\x{41}" never reaches Brace; with no "}"
    // only the two bytes are copied. Any other escape is two bytes.
    std::size_t CopyEscape(std::size_t i) {
        if (i + 1 >= e_.size()) {
            Put('\\', i);
            return i + 1;
        }
        const char kind = e_[i + 1];
        std::size_t end = i + 2;
        if (kind == 'Q') {
            end = After("\\E", i + 2);
        } else if (i + 2 < e_.size() && e_[i + 2] == '{' &&
                   std::string_view("xopPgkN").find(kind) != std::string_view::npos) {
            // \x{...}, \p{...}, \g{...} and the like: the braces belong to the escape.
            end = After("}", i + 3);
            if (end == std::string_view::npos) end = i + 2;
        }
        if (end == std::string_view::npos) end = e_.size();
        Copy(i, end);
        return end;
    }

    // "[]a]" and "[^]a]" copy the leading "]" before the class opens, so that "]" does not end the
    // class.
    std::size_t OpenClass(std::size_t i) {
        std::size_t j = i + 1;
        if (j < e_.size() && e_[j] == '^') ++j;
        if (j < e_.size() && e_[j] == ']') ++j; // a "]" right after the opening is a member
        Copy(i, j);
        inClass_ = true;
        return j;
    }

    // "[:alpha:]", "[.x.]" and "[=x=]" are copied whole so their "]" does not end the class;
    // without a terminator the "[" is an ordinary member.
    std::size_t ClassChar(std::size_t i) {
        const char c = e_[i];
        if (c == ']') {
            inClass_ = false;
        } else if (c == '[' && i + 1 < e_.size() && (e_[i + 1] == ':' || e_[i + 1] == '.' || e_[i + 1] == '=')) {
            const char terminator[] = {e_[i + 1], ']', '\0'};
            const std::size_t end = After(terminator, i + 2);
            if (end != std::string_view::npos) {
                Copy(i, end); // [:alpha:] and its kin
                return end;
            }
        }
        Put(c, i);
        return i + 1;
    }

    // "(?#...)" is copied up to its ")" or to the end. Any other group, including "(?:",
    // lookarounds and "(?R)", pushes the current x state so that its ")" restores it.
    std::size_t OpenGroup(std::size_t i) {
        if (i + 2 < e_.size() && e_[i + 1] == '?') {
            if (e_[i + 2] == '#') {
                std::size_t end = After(")", i + 3);
                if (end == std::string_view::npos) end = e_.size();
                Copy(i, end);
                return end;
            }
            const std::size_t end = ModifierGroup(i);
            if (end != std::string_view::npos) return end;
        }
        outerExtended_.push_back(extended_);
        Put('(', i);
        return i + 1;
    }

    // A ")" with no open group leaves the x state alone and is passed to PCRE2 as written.
    std::size_t CloseGroup(std::size_t i) {
        if (!outerExtended_.empty()) {
            extended_ = outerExtended_.back();
            outerExtended_.pop_back();
        }
        Put(')', i);
        return i + 1;
    }

    // "(?is-g)" or "(?i-x:" at `i`; npos when the text there is something else ("(?R)" is recursion).
    std::size_t ModifierGroup(std::size_t i) {
        // Worked example: "(?i-g)" puts i on, then "-g" switches ungreedy on, giving on "iU" and
        // output "(?iU)"; "(?G)" lowercases to g and gives "(?-U)". Duplicate letters are written
        // once.
        std::string on, off;
        bool negated = false;
        bool anyLetter = false;
        std::size_t j = i + 2;
        for (; j < e_.size(); ++j) {
            const char c = AsciiLower(e_[j]);
            if (c == '-') {
                // A second "-" means this is not a modifier group, so it is handled as a plain
                // "(".
                if (negated) return std::string_view::npos;
                negated = true;
                continue;
            }
            if (std::string_view("irsgmx").find(c) == std::string_view::npos) break;
            anyLetter = true;
            // PCRE2 has no g: greedy on is "not ungreedy".
            const bool switchOn = c == 'g' ? negated : !negated;
            const char letter = c == 'g' ? 'U' : c;
            std::string& target = switchOn ? on : off;
            if (c != 'r' && target.find(letter) == std::string::npos) target.push_back(letter);
        }
        if (!anyLetter || j >= e_.size() || (e_[j] != ')' && e_[j] != ':')) return std::string_view::npos;
        // "(?R)" lowercases to an r-only group, so it is excluded here and kept as recursion;
        // "(?r)" is still dropped.
        if (e_[j] == ')' && j == i + 3 && e_[i + 2] == 'R') return std::string_view::npos;

        // "(?x:" saves the outer state for its own ")". "(?x)" changes the state until the
        // enclosing group's ")" pops the state saved at its "(".
        const bool scoped = e_[j] == ':';
        bool extended = extended_;
        if (on.find('x') != std::string::npos) extended = true;
        if (off.find('x') != std::string::npos) extended = false;
        if (scoped) outerExtended_.push_back(extended_);
        extended_ = extended;

        // "(?r:" still emits "(?:" so the parentheses stay paired. Every byte of the rewritten
        // group maps back to its "(".
        if (on.empty() && off.empty() && !scoped) return j + 1; // only r: nothing left to say
        std::string group = "(?" + on;
        if (!off.empty()) group += "-" + off;
        group.push_back(e_[j]);
        for (char c : group)
            Put(c, i);
        return j + 1;
    }

    // "{,5}" becomes "{0,5}", with the inserted "0" mapped to the comma. "{,}" and "{,5" emit only
    // the "{", and the main loop copies the rest as it stands.
    std::size_t Brace(std::size_t i) {
        std::size_t j = i + 2;
        if (i + 1 < e_.size() && e_[i + 1] == ',') {
            while (j < e_.size() && IsDigit(e_[j]))
                ++j;
            if (j > i + 2 && j < e_.size() && e_[j] == '}') {
                Put('{', i);
                Put('0', i + 1);
                Copy(i + 1, j + 1);
                return j + 1;
            }
        }
        Put('{', i);
        return i + 1;
    }

    // The line end itself is left to the main loop.
    std::size_t CopyUntilLineEnd(std::size_t i) {
        std::size_t end = e_.find_first_of("\r\n", i);
        if (end == std::string_view::npos) end = e_.size();
        Copy(i, end);
        return end;
    }

    std::string_view e_;
    bool extended_;
    bool inClass_ = false;
    // Holds one entry per open group: the x state to restore at its ")".
    std::vector<bool> outerExtended_;
    // Moved out by Run, so a translator is run only once.
    Translation out_;
};

// Reads a template into the steps of a TemplateProgram. Group references are resolved here, once: what they
// name depends only on the expression, not on the match.
class TemplateReader {
public:
    TemplateReader(const TemplateGroups& groups, std::string_view tmpl, std::vector<TemplateStep>& steps)
        : groups_(groups), t_(tmpl), steps_(steps) {}

    void Run() {
        std::size_t i = 0;
        while (i < t_.size()) {
            // Text between special characters becomes a separate Text step.
            const std::size_t special = t_.find_first_of("$\\", i);
            if (special == std::string_view::npos) {
                Text(t_.substr(i));
                break;
            }
            Text(t_.substr(i, special - i));
            i = t_[special] == '$' ? GroupReference(special) : Escape(special);
        }
    }

private:
    // Escape maps the letter at index k to TemplateCase value k+1, so this order and the enum's
    // order after Normal must agree. kControlChars is indexed in parallel with kControlLetters.
    static constexpr std::string_view kCaseLetters = "luLU";
    static constexpr std::string_view kControlLetters = "ntrfae";
    static constexpr std::string_view kControlChars = "\n\t\r\f\a\x1b";

    // Each piece stays a step of its own, as case changes act on pieces (see TemplateProgram::ExpandInto).
    void Text(std::string_view text) {
        if (text.empty()) return;
        steps_.push_back({TemplateStep::Kind::Text, std::string(text), 0, TemplateCase::Normal});
    }
    void Group(int group) { steps_.push_back({TemplateStep::Kind::Group, {}, group, TemplateCase::Normal}); }

    // At a "$"; returns the index after what was consumed.
    std::size_t GroupReference(std::size_t i) {
        const std::size_t j = i + 1;
        if (j < t_.size() && t_[j] == '&') {
            Group(0);
            return j + 1;
        }
        if (j < t_.size() && IsDigit(t_[j])) {
            const int one = t_[j] - '0';
            if (j + 1 < t_.size() && IsDigit(t_[j + 1])) {
                const int two = one * 10 + (t_[j + 1] - '0');
                if (two <= groups_.GroupCount()) {
                    Group(two);
                    return j + 2;
                }
            }
            Group(one);
            return j + 1;
        }
        if (j < t_.size() && t_[j] == '{') {
            const std::size_t close = t_.find('}', j + 1);
            if (close != std::string_view::npos) {
                const std::string_view inside = t_.substr(j + 1, close - j - 1);
                if (!inside.empty() && inside.find_first_not_of("0123456789") == std::string_view::npos) {
                    if (inside.size() <= kMaxGroupDigits) Group(std::stoi(std::string(inside)));
                    return close + 1;
                }
                if (IsGroupName(inside)) {
                    Group(groups_.GroupNumber(inside));
                    return close + 1;
                }
            }
        }
        // Scanning resumes right after the "$", so "${foo" or "$x" keep the remaining bytes as
        // text.
        Text("$");
        return j;
    }

    // At a "\"; returns the index after what was consumed.
    std::size_t Escape(std::size_t i) {
        const std::size_t j = i + 1;
        if (j >= t_.size()) {
            Text("\\");
            return j;
        }
        const char c = t_[j];
        if (const std::size_t k = kControlLetters.find(c); k != std::string_view::npos) {
            Text(kControlChars.substr(k, 1));
            return j + 1;
        }
        if (const std::size_t k = kCaseLetters.find(c); k != std::string_view::npos) {
            steps_.push_back({TemplateStep::Kind::Case, {}, 0, static_cast<TemplateCase>(k + 1)});
            return j + 1;
        }
        if (c == 'x') return HexEscape(j);
        const std::size_t length = Utf8CharLength(t_, j);
        Text(t_.substr(j, length));
        return j + length;
    }

    // At the "x" of "\xHH" or "\x{H...}"; without valid hex digits the "x" stands for itself.
    std::size_t HexEscape(std::size_t x) {
        char32_t cp = 0;
        std::size_t end = x + 1;
        bool valid = false;
        if (end < t_.size() && t_[end] == '{') {
            const std::size_t close = t_.find('}', end + 1);
            const std::size_t digits = close == std::string_view::npos ? 0 : close - end - 1;
            valid = digits >= 1 && digits <= 6;
            for (std::size_t k = end + 1; valid && k < close; ++k) {
                valid = HexValue(t_[k]) >= 0;
                cp = cp * 16 + (valid ? HexValue(t_[k]) : 0);
            }
            end = close + 1;
        } else if (end + 1 < t_.size() && HexValue(t_[end]) >= 0 && HexValue(t_[end + 1]) >= 0) {
            cp = HexValue(t_[end]) * 16 + HexValue(t_[end + 1]);
            valid = true;
            end += 2;
        }
        if (!valid || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            Text("x");
            return x + 1;
        }
        std::string encoded;
        Utf8Append(encoded, cp);
        Text(encoded);
        return end;
    }

    const TemplateGroups& groups_;
    std::string_view t_;
    std::vector<TemplateStep>& steps_;
};

} // namespace

Translation TranslateExpression(std::string_view expression, bool extended) {
    return ExpressionTranslator(expression, extended).Run();
}

TemplateProgram::TemplateProgram(std::string_view replacementTemplate, const TemplateGroups& groups) {
    TemplateReader(groups, replacementTemplate, steps_).Run();
}

// \l and \u act on the first character of the next non-empty piece and then end; \L and \U last until the
// next case escape.
void TemplateProgram::ExpandInto(const TemplateGroups& groups, std::string& out) const {
    // A Case step replaces the mode. After \U then \l, one lowered character returns the mode to
    // Normal, not to \U: "\Uab\lCD" expands to "ABcD".
    TemplateCase mode = TemplateCase::Normal;
    for (const TemplateStep& step : steps_) {
        std::string_view text;
        switch (step.kind) {
        case TemplateStep::Kind::Case:
            mode = step.caseMode;
            continue;
        case TemplateStep::Kind::Text:
            text = step.text;
            break;
        case TemplateStep::Kind::Group:
            text = groups.Group(step.group);
            break;
        }
        // Empty pieces, such as an unset group, consume no one-character mode.
        if (text.empty()) continue;
        switch (mode) {
        case TemplateCase::Normal:
            out.append(text);
            break;
        case TemplateCase::AllLower:
            out += Utf8LowerCase(text);
            break;
        case TemplateCase::AllUpper:
            out += Utf8UpperCase(text);
            break;
        case TemplateCase::OneLower:
        case TemplateCase::OneUpper: {
            // Utf8Next decodes the first code point and leaves pos after it; the rest of the piece
            // is appended unchanged.
            std::size_t pos = 0;
            const char32_t cp = Utf8Next(text, pos);
            Utf8Append(out, mode == TemplateCase::OneLower ? UnicodeLower(cp) : UnicodeUpper(cp));
            out.append(text.substr(pos));
            mode = TemplateCase::Normal;
            break;
        }
        }
    }
}

} // namespace qorv::regex_syntax
