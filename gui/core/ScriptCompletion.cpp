#include "gui/core/ScriptCompletion.h"

#include <QRegularExpression>

namespace qorv {

QString CompletionInsertText(const QString& entry) {
    static const QRegularExpression fromColon(QStringLiteral(":.*$"));
    static const QRegularExpression fromNonWord(QStringLiteral("\\W.*$"));
    QString text = entry;
    if (!text.contains('(')) return text.remove(fromNonWord);
    // The metadata entries name their key inside the parentheses: the key is the point of choosing them.
    if (text.startsWith(QStringLiteral("metadata("))) return text.remove(fromColon);
    return text.remove(fromNonWord) + QStringLiteral("()");
}

} // namespace qorv
