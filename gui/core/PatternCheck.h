// The live check of a pattern typed into the text field value dialog: unbalanced tags, and with regular
// expressions on, the expression's own error with its position in the text as typed. Also the saved-patterns
// list's rule for adding.
#pragma once

#include <QString>
#include <QStringList>

namespace qorv {

// Empty when there is nothing to report (no pattern, or a sound one); else "* Invalid tag" or " * " followed by
// "Regular expression error: " and the expression's message.
QString PatternStatus(const QString& pattern, bool useRegularExpressions);
// A non-empty pattern not yet in the list goes to its top; returns whether it was added.
bool AddSavedPattern(QStringList& patterns, const QString& pattern);

} // namespace qorv
