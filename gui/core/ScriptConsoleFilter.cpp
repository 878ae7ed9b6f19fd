/*
 * Chooses which script output the console shows. It can show the whole run's error and log lines,
 * the log of one item picked by its 1-based number, or the logs of the items whose path contains a
 * text or matches an expression. Each view pairs that text with a description: the item's status
 * for one item, a match count for the two filename filters, and nothing for the whole log.
 */
#include "gui/core/ScriptConsoleFilter.h"

#include "gui/core/GuiText.h"
#include "methods/Script.h"

#include <QRegularExpression>

#include <functional>

namespace qorv {

namespace {

QString ItemLog(const TRenInfo& item) {
    // Items without details add nothing to the console.
    return item.HasDetails() ? Q(item.Details().ScriptLog) : QString();
}

QString WholeLog() {
    QStringList lines;
    // The script error, when there is one, comes before the log lines.
    if (!ScriptError().empty()) lines << Q(ScriptError());
    for (const std::string& line : ScriptLogLines())
        lines << Q(line);
    return lines.join('\n');
}

// The logs of the items `matches` picks, one after the other, and how many it picked.
TScriptConsoleView MatchingLogs(const TBatchList* items, const std::function<bool(const TRenInfo&)>& matches) {
    TScriptConsoleView view;
    int count = 0;
    // A null list gives zero matches, described as "0 matches".
    for (int i = 0; items && i < items->Count(); ++i) {
        const TRenInfo& item = items->GetItem(i);
        if (!matches(item)) continue;
        ++count;
        // The logs are joined with no separator between them.
        view.Text += ItemLog(item);
    }
    view.Description = QStringLiteral("%1 %2").arg(count).arg(Tr("lang.txtmatches", "Matches").toLower());
    return view;
}

} // namespace

TScriptConsoleView ScriptConsoleView(const TBatchList* items, TScriptConsoleFilter filter, const QString& match,
                                     const QString& itemNumber) {
    switch (filter) {
    case TScriptConsoleFilter::Everything:
        return {WholeLog(), {}};
    case TScriptConsoleFilter::ItemNumber: {
        bool isNumber = false;
        // The text is trimmed, so " 3 " picks index 2. A non-number, 0, or a number past the count
        // gives an empty view.
        const int index = itemNumber.trimmed().toInt(&isNumber) - 1;
        if (!isNumber || !items || index < 0 || index >= items->Count()) return {};
        const TRenInfo& item = items->GetItem(index);
        return {ItemLog(item), Q(item.GetStatusText())};
    }
    case TScriptConsoleFilter::FilenameMatch: {
        const std::string pattern = S(match.toLower());
        return MatchingLogs(items, [&pattern](const TRenInfo& item) {
            // Lowering both sides makes this case-insensitive. An empty text matches nothing, so
            // the view reads "0 matches".
            return !pattern.empty() && item.LowerFullPath().find(pattern) != std::string::npos;
        });
    }
    case TScriptConsoleFilter::FilenameRegex: {
        const QRegularExpression expression(match, QRegularExpression::CaseInsensitiveOption);
        // An expression still being typed is often not valid yet: it matches nothing rather than complaining.
        const bool usable = !match.isEmpty() && expression.isValid();
        return MatchingLogs(
            items, [&](const TRenInfo& item) { return usable && expression.match(Q(item.FullPath)).hasMatch(); });
    }
    }
    // Reached only for a value outside the enum.
    return {};
}

} // namespace qorv
