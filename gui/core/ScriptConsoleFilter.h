// What the script console shows of the last script run: the whole log, or the log lines of the items picked
// by number or by path.
#pragma once

#include "core/BatchList.h"

#include <QString>

namespace qorv {

// The console's filter choices, in the order of its list.
enum class TScriptConsoleFilter { Everything = 0, ItemNumber = 1, FilenameMatch = 2, FilenameRegex = 3 };

struct TScriptConsoleView {
    QString Text;
    // Beside the match box: the picked item's status, or how many items matched; empty for Everything.
    QString Description;
};

// `items` (may be null) are the list the run worked on; `match` is the path text or expression, `itemNumber`
// the 1-based item number as typed. Everything shows the run's log with the run's error, if any, first.
TScriptConsoleView ScriptConsoleView(const TBatchList* items, TScriptConsoleFilter filter, const QString& match,
                                     const QString& itemNumber);

} // namespace qorv
