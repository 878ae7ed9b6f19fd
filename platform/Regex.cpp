#include "platform/Regex.h"

#include "platform/RegexSyntax.h"
#include "platform/Unicode.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace qorv {

// The PCRE2 objects' owners. Outside the anonymous namespace, as RegExpr::Impl holds them: a type of the
// anonymous namespace in a member of a class with linkage draws a warning when this file is compiled within a unit.
namespace regex_handles {

struct CodeFree {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextFree {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct CompileContextFree {
    void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
using CodePtr = std::unique_ptr<pcre2_code, CodeFree>;
using MatchDataPtr = std::unique_ptr<pcre2_match_data, MatchDataFree>;
using MatchContextPtr = std::unique_ptr<pcre2_match_context, MatchContextFree>;
using CompileContextPtr = std::unique_ptr<pcre2_compile_context, CompileContextFree>;

} // namespace regex_handles

namespace {

// A hostile expression (nested quantifiers over a long name) must end in bounded time and memory. A name
// needs a few thousand steps at most; a million is about ten milliseconds of backtracking.
constexpr std::uint32_t kMatchLimit = 1'000'000;
constexpr std::uint32_t kSearchesBeforeJit = 64;
constexpr std::uint32_t kHeapLimitKiB = 16 * 1024;

// The current match as a replacement template sees it.
class MatchGroups final : public regex_syntax::TemplateGroups {
public:
    MatchGroups(const pcre2_code* code, std::string_view subject, const PCRE2_SIZE* ovector, int setPairs)
        : code_(code), subject_(subject), ovector_(ovector), setPairs_(setPairs) {}

    int GroupCount() const override {
        std::uint32_t count = 0;
        if (code_) pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &count);
        return static_cast<int>(count);
    }
    std::string_view Group(int group) const override {
        if (group < 0 || group >= setPairs_ || ovector_[2 * group] == PCRE2_UNSET) return {};
        return subject_.substr(ovector_[2 * group], ovector_[2 * group + 1] - ovector_[2 * group]);
    }
    int GroupNumber(std::string_view name) const override {
        if (!code_) return -1;
        const std::string zeroTerminated(name);
        const int number =
            pcre2_substring_number_from_name(code_, reinterpret_cast<PCRE2_SPTR>(zeroTerminated.c_str()));
        return number < 0 ? -1 : number;
    }

private:
    const pcre2_code* code_;
    std::string_view subject_;
    const PCRE2_SIZE* ovector_; // pairs of byte offsets; only setPairs_ of them are filled in
    int setPairs_;              // 0 when there is no current match
};

} // namespace

// One compiled form and one match-data block per object, made when the expression is first used and kept until
// the expression or a modifier changes, so a run over many names compiles once and allocates nothing per
// match. JIT compiling waits for the object's 64th search: callers often make an object per name, and for a
// handful of names as short as these the compile costs more than the matches it speeds up.
struct RegExpr::Impl {
    std::string expression;
    bool modifierI = false;
    bool modifierS = true;
    bool modifierG = true;
    bool modifierM = false;
    bool modifierX = false;
    regex_handles::CodePtr code;
    regex_handles::MatchDataPtr matchData;
    // Searches with the current code; once it is clearly reused (one expression over a whole list) it is
    // compiled to machine code, which an expression compiled anew for every name would not repay.
    std::uint32_t searches = 0;
    regex_handles::MatchContextPtr matchContext;
    bool jitCompiled = false;
    // The last replacement template read for the current code; callers expand the same one for every name.
    std::string templateText;
    std::unique_ptr<regex_syntax::TemplateProgram> templateProgram;
    std::string input;
    int matchResult = 0; // pcre2_match's count of filled pairs; 0 when there is no current match

    void Drop() {
        templateProgram.reset();
        matchData.reset();
        code.reset();
        matchResult = 0;
        searches = 0;
        jitCompiled = false;
    }

    void ChangeModifier(bool& modifier, bool on) {
        if (modifier == on) return;
        modifier = on;
        Drop();
    }

    void Compile();
    void EnsureCompiled() {
        if (!code) Compile();
    }
    bool Search(std::size_t start);

    const PCRE2_SIZE* Ovector() const { return pcre2_get_ovector_pointer(matchData.get()); }
    bool GroupSpan(int group, std::size_t& start, std::size_t& end) const {
        if (matchResult <= 0 || group < 0 || group >= matchResult) return false;
        const PCRE2_SIZE* ovector = Ovector();
        if (ovector[2 * group] == PCRE2_UNSET) return false;
        start = ovector[2 * group];
        end = ovector[2 * group + 1];
        return true;
    }
    MatchGroups Groups() const {
        return MatchGroups(code.get(), input, matchResult > 0 ? Ovector() : nullptr, matchResult);
    }
};

void RegExpr::Impl::Compile() {
    Drop();
    if (expression.empty()) throw ERegExprError(std::string(kRegexCompileErrorPrefix) + "empty expression");
    const regex_syntax::Translation translation = regex_syntax::TranslateExpression(expression, modifierX);

    // Names need not be valid UTF-8; \w \d \b and the POSIX classes stay ASCII (no PCRE2_UCP).
    std::uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (modifierI) options |= PCRE2_CASELESS;
    if (modifierS) options |= PCRE2_DOTALL;
    if (modifierX) options |= PCRE2_EXTENDED;
    if (!modifierG) options |= PCRE2_UNGREEDY;
    options |= modifierM ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY;

    const regex_handles::CompileContextPtr compileContext(pcre2_compile_context_create(nullptr));
    if (!compileContext) throw std::bad_alloc();
    // Every line separator ends a line for "^", "$" (with m) and ".", CR LF counting as one.
    pcre2_set_newline(compileContext.get(), PCRE2_NEWLINE_ANY);

    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    regex_handles::CodePtr compiled(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translation.pattern.data()),
                                                  translation.pattern.size(), options, &errorCode, &errorOffset,
                                                  compileContext.get()));
    if (!compiled) {
        PCRE2_UCHAR message[256];
        if (pcre2_get_error_message(errorCode, message, sizeof message) < 0) message[0] = '\0';
        const std::size_t position =
            errorOffset < translation.sourcePos.size() ? translation.sourcePos[errorOffset] : expression.size();
        throw ERegExprError(std::string(kRegexCompileErrorPrefix) + reinterpret_cast<const char*>(message) + " (pos " +
                            std::to_string(position + 1) + ")");
    }
    regex_handles::MatchDataPtr data(pcre2_match_data_create_from_pattern(compiled.get(), nullptr));
    if (!data) throw std::bad_alloc();
    if (!matchContext) {
        matchContext.reset(pcre2_match_context_create(nullptr));
        if (!matchContext) throw std::bad_alloc();
        pcre2_set_match_limit(matchContext.get(), kMatchLimit);
        pcre2_set_heap_limit(matchContext.get(), kHeapLimitKiB);
    }
    code = std::move(compiled);
    matchData = std::move(data);
}

bool RegExpr::Impl::Search(std::size_t start) {
    matchResult = 0;
    if (start > input.size()) return false;
    if (++searches == kSearchesBeforeJit) jitCompiled = pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE) == 0;
    // The machine code is entered directly: pcre2_match would only check its options and pass it on.
    const auto subject = reinterpret_cast<PCRE2_SPTR>(input.data());
    int result = jitCompiled
                     ? pcre2_jit_match(code.get(), subject, input.size(), start, 0, matchData.get(), matchContext.get())
                     : pcre2_match(code.get(), subject, input.size(), start, 0, matchData.get(), matchContext.get());
    // The machine code has a stack of its own, smaller than what the interpreter may take: that limit must not
    // make a match the interpreter finds come out as none.
    if (result == PCRE2_ERROR_JIT_STACKLIMIT)
        result =
            pcre2_match(code.get(), subject, input.size(), start, PCRE2_NO_JIT, matchData.get(), matchContext.get());
    // Below zero is no match, or a limit that a hostile expression ran into: that counts as no match too, so
    // one name cannot stop a run.
    if (result <= 0) return false;
    const PCRE2_SIZE* ovector = Ovector();
    if (ovector[1] < ovector[0]) return false;
    matchResult = result;
    return true;
}

RegExpr::RegExpr() : impl_(std::make_unique<Impl>()) {}

RegExpr::RegExpr(std::string_view expression) : RegExpr() {
    impl_->expression = expression;
}

RegExpr::~RegExpr() = default;
RegExpr::RegExpr(RegExpr&&) noexcept = default;
RegExpr& RegExpr::operator=(RegExpr&&) noexcept = default;

void RegExpr::SetExpression(std::string_view expression) {
    if (impl_->expression == expression) return;
    impl_->expression = expression;
    impl_->Drop();
}

const std::string& RegExpr::Expression() const {
    return impl_->expression;
}

void RegExpr::SetModifierI(bool on) {
    impl_->ChangeModifier(impl_->modifierI, on);
}
void RegExpr::SetModifierS(bool on) {
    impl_->ChangeModifier(impl_->modifierS, on);
}
void RegExpr::SetModifierG(bool on) {
    impl_->ChangeModifier(impl_->modifierG, on);
}
void RegExpr::SetModifierM(bool on) {
    impl_->ChangeModifier(impl_->modifierM, on);
}
void RegExpr::SetModifierX(bool on) {
    impl_->ChangeModifier(impl_->modifierX, on);
}
bool RegExpr::ModifierI() const {
    return impl_->modifierI;
}
bool RegExpr::ModifierS() const {
    return impl_->modifierS;
}
bool RegExpr::ModifierG() const {
    return impl_->modifierG;
}
bool RegExpr::ModifierM() const {
    return impl_->modifierM;
}
bool RegExpr::ModifierX() const {
    return impl_->modifierX;
}

void RegExpr::SetModifierStr(std::string_view modifiers) {
    // Parsed into a copy first: an unknown letter leaves every modifier as it was.
    bool i = impl_->modifierI, s = impl_->modifierS, g = impl_->modifierG, m = impl_->modifierM, x = impl_->modifierX;
    bool on = true;
    for (char c : modifiers) {
        switch (AsciiLower(c)) {
        case '-':
            on = false;
            break;
        case 'i':
            i = on;
            break;
        case 'r':
            break;
        case 's':
            s = on;
            break;
        case 'g':
            g = on;
            break;
        case 'm':
            m = on;
            break;
        case 'x':
            x = on;
            break;
        default:
            throw ERegExprError("Regex: unsupported modifier \"" + std::string(1, c) + "\"");
        }
    }
    SetModifierI(i);
    SetModifierS(s);
    SetModifierG(g);
    SetModifierM(m);
    SetModifierX(x);
}

void RegExpr::Compile() {
    impl_->Compile();
}

bool RegExpr::Exec(std::string_view input) {
    impl_->EnsureCompiled();
    impl_->input.assign(input);
    return impl_->Search(0);
}

bool RegExpr::ExecPos(std::size_t offset) {
    impl_->EnsureCompiled();
    return impl_->Search(offset == 0 ? 0 : offset - 1);
}

// A search goes on where the previous match ended, so an empty match right after a non-empty one is found;
// only after an empty match does it start one character (one UTF-8 sequence, or one invalid byte) further,
// which is what moves it past that spot. "\d*" on "12a" thus finds "12", "" before "a" and "" at the end, and
// replacing each by "X" gives "XXaX".
bool RegExpr::ExecNext() {
    std::size_t start = 0, end = 0;
    if (!impl_->GroupSpan(0, start, end)) return false;
    std::size_t next = end;
    if (start == end) {
        if (end >= impl_->input.size()) {
            impl_->matchResult = 0;
            return false;
        }
        next += Utf8CharLength(impl_->input, end);
    }
    return impl_->Search(next);
}

int RegExpr::SubExprMatchCount() const {
    return impl_->matchResult - 1;
}

long RegExpr::MatchPos(int group) const {
    std::size_t start = 0, end = 0;
    return impl_->GroupSpan(group, start, end) ? static_cast<long>(start) + 1 : -1;
}

long RegExpr::MatchLen(int group) const {
    std::size_t start = 0, end = 0;
    return impl_->GroupSpan(group, start, end) ? static_cast<long>(end - start) : -1;
}

std::string RegExpr::Match(int group) const {
    std::size_t start = 0, end = 0;
    return impl_->GroupSpan(group, start, end) ? impl_->input.substr(start, end - start) : std::string();
}

int RegExpr::GroupNumber(std::string_view name) {
    impl_->EnsureCompiled();
    return impl_->Groups().GroupNumber(name);
}

int RegExpr::GroupCount() {
    impl_->EnsureCompiled();
    return impl_->Groups().GroupCount();
}

std::string RegExpr::Substitute(std::string_view replacementTemplate) const {
    std::string out;
    SubstituteInto(replacementTemplate, out);
    return out;
}

void RegExpr::SubstituteInto(std::string_view replacementTemplate, std::string& out) const {
    Impl& impl = *impl_;
    const MatchGroups groups = impl.Groups();
    if (!impl.templateProgram || impl.templateText != replacementTemplate) {
        impl.templateProgram = std::make_unique<regex_syntax::TemplateProgram>(replacementTemplate, groups);
        impl.templateText = replacementTemplate;
    }
    impl.templateProgram->ExpandInto(groups, out);
}

std::string RegExpr::Replace(std::string_view input, std::string_view replacement, bool useSubstitution) {
    if (!Exec(input)) return std::string(input);
    const std::string& subject = impl_->input;
    std::string result;
    result.reserve(subject.size());
    std::size_t copied = 0;
    do {
        const PCRE2_SIZE* ovector = impl_->Ovector();
        if (ovector[0] > copied) result.append(subject, copied, ovector[0] - copied);
        if (useSubstitution)
            SubstituteInto(replacement, result);
        else
            result.append(replacement);
        copied = std::max<std::size_t>(copied, ovector[1]);
    } while (ExecNext());
    result.append(subject, copied);
    return result;
}

bool ExecRegExpr(std::string_view expression, std::string_view input) {
    RegExpr regex(expression);
    return regex.Exec(input);
}

} // namespace qorv
