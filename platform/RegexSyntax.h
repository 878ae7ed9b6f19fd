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

// The order follows the letters of the escapes "\l \u \L \U".
enum class TemplateCase : unsigned char { Normal, OneLower, OneUpper, AllLower, AllUpper };

struct TemplateStep {
    enum class Kind : unsigned char { Text, Group, Case };
    Kind kind;
    std::string text; // Text
    int group;        // Group; a number the expression lacks gives empty text
    TemplateCase caseMode;
};

// A replacement template read once for one expression, so that a list of names expanded against the same
// expression reads the template only once.
class TemplateProgram {
public:
    // Group names and two-digit references are resolved against the expression `groups` belongs to.
    TemplateProgram(std::string_view replacementTemplate, const TemplateGroups& groups);
    // Appends the expansion for the match `groups` holds.
    void ExpandInto(const TemplateGroups& groups, std::string& out) const;

private:
    std::vector<TemplateStep> steps_;
};

} // namespace qorv::regex_syntax
