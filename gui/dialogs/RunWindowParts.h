// What the windows around a real run share: keys held down that must not act in them, and the lists of items
// they report.
#pragma once

#include <QStringList>

class QTreeWidget;
class QWidget;

namespace qorv {

// Makes `window` and the widgets in it deaf to the automatic repeats of Return, Enter, Space and Escape, so that
// a key held down since before the window opened can neither accept nor stop anything in it.
void IgnoreRepeatedKeys(QWidget* window);

// A read-only list of whole rows under `headers`, one row per reported item.
QTreeWidget* MakeReportList(QWidget* parent, const QStringList& headers);

} // namespace qorv
