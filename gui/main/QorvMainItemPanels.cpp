// Ties the left panel's item pages to the item list: the selection restarts their timer, and every removal,
// clearing and switch of lists (all end in a refresh of the rows) empties a page whose item has gone.
#include "gui/main/QorvMain.h"

#include "gui/main/ItemGridView.h"

namespace qorv {

void TQorvMain::ConnectItemPanels() {
    connect(itemList_, &TItemListPanel::selectionChanged, &leftPages_->FileInfoTimer(), qOverload<>(&QTimer::start));
    connect(&grid_->Helper(), &TItemsListHelper::updated, leftPages_, &TLeftPanelPages::ClearPanelsOfGoneItems);
}

} // namespace qorv
