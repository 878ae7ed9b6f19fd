/*
 * Checks a typed pattern in two stages. Tag balance comes first; then, only with regular
 * expressions on, a trial compile whose error message, with its compile prefix stripped, becomes
 * the status. A pattern with unbalanced tags is never compiled. AddSavedPattern keeps the saved
 * list newest first and free of exact repeats.
 */
#include "gui/core/PatternCheck.h"

#include "base/TextEdits.h"
#include "core/Lang.h"
#include "gui/core/GuiText.h"
#include "platform/Regex.h"
#include "tags/PreparedTags.h"

namespace qorv {

QString PatternStatus(const QString& pattern, bool useRegularExpressions) {
    if (pattern.isEmpty()) return {};
    const std::string text = S(pattern);
    if (!TPreparedTags::TagsBalanced(text)) return "* " + Q(StatusText(kStatusInvalidTag));
    if (!useRegularExpressions) return {};
    try {
        RegExpr expression;
        expression.SetExpression(text);
        expression.Compile();
    } catch (const ERegExprError& error) {
        return " * " + Tr("lang.txtregexerror", "Regular expression error:") + ' ' +
               Q(StripRegexCompilePrefix(error.what()));
    }
    return {};
}

bool AddSavedPattern(QStringList& patterns, const QString& pattern) {
    // The repeat check is case-sensitive, so "Abc" and "abc" can both be saved.
    if (pattern.isEmpty() || patterns.contains(pattern)) return false;
    patterns.prepend(pattern);
    return true;
}

} // namespace qorv
