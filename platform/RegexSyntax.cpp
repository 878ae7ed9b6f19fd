#include "platform/RegexSyntax.h"

#include "platform/Unicode.h"

namespace qorv::regex_syntax {

namespace {

// "${nnnn}": more digits than this cannot name a group (PCRE2 allows 65535 groups).
constexpr std::size_t kMaxGroupDigits = 5;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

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

    std::size_t OpenClass(std::size_t i) {
        std::size_t j = i + 1;
        if (j < e_.size() && e_[j] == '^') ++j;
        if (j < e_.size() && e_[j] == ']') ++j; // a "]" right after the opening is a member
        Copy(i, j);
        inClass_ = true;
        return j;
    }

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
        std::string on, off;
        bool negated = false;
        bool anyLetter = false;
        std::size_t j = i + 2;
        for (; j < e_.size(); ++j) {
            const char c = AsciiLower(e_[j]);
            if (c == '-') {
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
        if (e_[j] == ')' && j == i + 3 && e_[i + 2] == 'R') return std::string_view::npos;

        const bool scoped = e_[j] == ':';
        bool extended = extended_;
        if (on.find('x') != std::string::npos) extended = true;
        if (off.find('x') != std::string::npos) extended = false;
        if (scoped) outerExtended_.push_back(extended_);
        extended_ = extended;

        if (on.empty() && off.empty() && !scoped) return j + 1; // only r: nothing left to say
        std::string group = "(?" + on;
        if (!off.empty()) group += "-" + off;
        group.push_back(e_[j]);
        for (char c : group)
            Put(c, i);
        return j + 1;
    }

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

    std::size_t CopyUntilLineEnd(std::size_t i) {
        std::size_t end = e_.find_first_of("\r\n", i);
        if (end == std::string_view::npos) end = e_.size();
        Copy(i, end);
        return end;
    }

    std::string_view e_;
    bool extended_;
    bool inClass_ = false;
    std::vector<bool> outerExtended_;
    Translation out_;
};

class TemplateExpander {
public:
    TemplateExpander(const TemplateGroups& groups, std::string_view tmpl) : groups_(groups), t_(tmpl) {}

    std::string Run() {
        std::size_t i = 0;
        while (i < t_.size()) {
            const std::size_t special = t_.find_first_of("$\\", i);
            if (special == std::string_view::npos) {
                Emit(t_.substr(i));
                break;
            }
            Emit(t_.substr(i, special - i));
            i = t_[special] == '$' ? GroupReference(special) : Escape(special);
        }
        return std::move(out_);
    }

private:
    // \l and \u act on the next character and then end; \L and \U last until the next case escape. The
    // order follows kCaseLetters.
    enum class CaseMode { Normal, OneLower, OneUpper, AllLower, AllUpper };
    static constexpr std::string_view kCaseLetters = "luLU";
    static constexpr std::string_view kControlLetters = "ntrfae";
    static constexpr std::string_view kControlChars = "\n\t\r\f\a\x1b";

    void Emit(std::string_view text) {
        if (text.empty()) return;
        switch (mode_) {
        case CaseMode::Normal:
            out_.append(text);
            break;
        case CaseMode::AllLower:
            out_ += Utf8LowerCase(text);
            break;
        case CaseMode::AllUpper:
            out_ += Utf8UpperCase(text);
            break;
        case CaseMode::OneLower:
        case CaseMode::OneUpper: {
            std::size_t pos = 0;
            const char32_t cp = Utf8Next(text, pos);
            Utf8Append(out_, mode_ == CaseMode::OneLower ? UnicodeLower(cp) : UnicodeUpper(cp));
            out_.append(text.substr(pos));
            mode_ = CaseMode::Normal;
            break;
        }
        }
    }

    // At a "$"; returns the index after what was consumed.
    std::size_t GroupReference(std::size_t i) {
        const std::size_t j = i + 1;
        if (j < t_.size() && t_[j] == '&') {
            Emit(groups_.Group(0));
            return j + 1;
        }
        if (j < t_.size() && IsDigit(t_[j])) {
            const int one = t_[j] - '0';
            if (j + 1 < t_.size() && IsDigit(t_[j + 1])) {
                const int two = one * 10 + (t_[j + 1] - '0');
                if (two <= groups_.GroupCount()) {
                    Emit(groups_.Group(two));
                    return j + 2;
                }
            }
            Emit(groups_.Group(one));
            return j + 1;
        }
        if (j < t_.size() && t_[j] == '{') {
            const std::size_t close = t_.find('}', j + 1);
            if (close != std::string_view::npos) {
                const std::string_view inside = t_.substr(j + 1, close - j - 1);
                if (!inside.empty() && inside.find_first_not_of("0123456789") == std::string_view::npos) {
                    if (inside.size() <= kMaxGroupDigits) Emit(groups_.Group(std::stoi(std::string(inside))));
                    return close + 1;
                }
                if (IsGroupName(inside)) {
                    Emit(groups_.Group(groups_.GroupNumber(inside)));
                    return close + 1;
                }
            }
        }
        Emit("$");
        return j;
    }

    // At a "\"; returns the index after what was consumed.
    std::size_t Escape(std::size_t i) {
        const std::size_t j = i + 1;
        if (j >= t_.size()) {
            Emit("\\");
            return j;
        }
        const char c = t_[j];
        if (const std::size_t k = kControlLetters.find(c); k != std::string_view::npos) {
            Emit(kControlChars.substr(k, 1));
            return j + 1;
        }
        if (const std::size_t k = kCaseLetters.find(c); k != std::string_view::npos) {
            mode_ = static_cast<CaseMode>(k + 1);
            return j + 1;
        }
        if (c == 'x') return HexEscape(j);
        const std::size_t length = Utf8CharLength(t_, j);
        Emit(t_.substr(j, length));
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
            Emit("x");
            return x + 1;
        }
        std::string encoded;
        Utf8Append(encoded, cp);
        Emit(encoded);
        return end;
    }

    const TemplateGroups& groups_;
    std::string_view t_;
    CaseMode mode_ = CaseMode::Normal;
    std::string out_;
};

} // namespace

Translation TranslateExpression(std::string_view expression, bool extended) {
    return ExpressionTranslator(expression, extended).Run();
}

std::string ExpandTemplate(std::string_view replacementTemplate, const TemplateGroups& groups) {
    return TemplateExpander(groups, replacementTemplate).Run();
}

} // namespace qorv::regex_syntax
