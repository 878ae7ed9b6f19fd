// The short texts a method's title bar shows: the caption rule ("3: Replace: abc") and the summary of each
// method kind's settings, plus the item texts of the drop-down lists those summaries quote, so that the
// editor frames fill their lists from the same place.
#pragma once

#include "core/Config.h"
#include "methods/BatchMethod.h"
#include "methods/Timestamp.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qorv {

// Items of the New Case frame's lists, index = the method's value.
QStringList NewCaseTypeCaptions();
QStringList NewCaseLocationCaptions();
// Items of the Remove frame's lists, index = the method's value.
QStringList RemoveTypeCaptions();
QStringList RemoveLocationCaptions();

// The Timestamp frame's "Set to" list: its order is not the order of the change values.
struct TTimestampSetToItem {
    QString Caption;
    TTimestampChange Change;
};
std::vector<TTimestampSetToItem> TimestampSetToItems();

// The summary of a method's settings; empty for kinds that have none (List, List replace, Trim, Script).
QString MethodSummary(const TBatchMethod& method);

struct TMethodCaption {
    QString Text; // what the title bar draws
    QString Hint; // its tooltip
};

// The title of the method at 0-based `index`. `kindCount` is how many methods of its kind are listed;
// `summary` is absent when the method has no editor frame to ask.
TMethodCaption MethodCaption(int index, const TBatchMethod& method, TMethodDescriptionMode mode, int kindCount,
                             const std::optional<QString>& summary);

} // namespace qorv
