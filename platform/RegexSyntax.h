// The text side of the regular-expression layer, apart from PCRE2: the expression rewritten from the system's
// dialect into PCRE2's syntax, and the replacement-template expander. Only platform/Regex uses it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qorv::regex_syntax {

// The expression in PCRE2's syntax, with the position in the original expression of every byte so that
// PCRE2's error offsets point into what the user wrote.
struct Translation {
    std::string pattern;
    std::vector<std::size_t> sourcePos; // one entry per pattern byte, plus one for the end
};

// Rewrites what PCRE2 reads differently: inline modifier groups in any letter case (g, which PCRE2 lacks,
// becomes its inverse U; r is dropped; "(?R)" stays recursion) and "{,n}", a literal text for PCRE2 10.42.
// `extended` is the x modifier the expression starts with.
Translation TranslateExpression(std::string_view expression, bool extended);

// What a replacement template can name.
class TemplateGroups {
public:
    virtual ~TemplateGroups() = default;
    virtual int GroupCount() const = 0;                       // capturing groups of the expression
    virtual std::string_view Group(int group) const = 0;      // empty for a missing or unset group
    virtual int GroupNumber(std::string_view name) const = 0; // -1 when no group has that name
};

// Expands a replacement template by the rules stated with RegExpr::Substitute.
std::string ExpandTemplate(std::string_view replacementTemplate, const TemplateGroups& groups);

} // namespace qorv::regex_syntax
