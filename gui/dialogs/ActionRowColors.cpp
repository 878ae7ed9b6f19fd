/*
 * Colours every column of a result row from its good flag: the error colour for all columns of a
 * bad row, the theme's good colour for the status column of a good row, and a reset brush for its
 * other columns.
 */
#include "gui/dialogs/ActionRowColors.h"

#include "gui/main/AppGuiHelper.h"

#include "gui/core/ThemeColors.h"

#include <QBrush>
#include <QColor>
#include <QTreeWidgetItem>

namespace qorv {

void ColorActionRow(QTreeWidgetItem* row, bool good, int statusColumn) {
    const TThemeColors& colors = ThemeColors();
    // Built once, before the loop, and used for every column of a bad row.
    const QBrush error(TAppGuiHelper::Color(colors.Error));
    for (int column = 0; column < row->columnCount(); ++column) {
        if (!good)
            row->setForeground(column, error);
        else if (column == statusColumn)
            row->setForeground(column, QBrush(TAppGuiHelper::Color(colors.Good)));
        else
            row->setForeground(column, QBrush()); // the view's own text colour
    }
}

} // namespace qorv
