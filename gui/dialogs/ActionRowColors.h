// The colours of the rows of the windows that act on files (target-file actions, undo): a good row in the
// normal text colour with its status in green, a row in error wholly in the theme's error colour.
#pragma once

class QTreeWidgetItem;

namespace qorv {

void ColorActionRow(QTreeWidgetItem* row, bool good, int statusColumn);

} // namespace qorv
