// Ties the left panel's item pages to the item list: the selection restarts their timer, and every removal,
// clearing and switch of lists (all end in a refresh of the rows) empties a page whose item has gone, and the
// errors bar once the list is empty.
#include "gui/main/QorvMain.h"

#include "gui/main/ItemGridView.h"

namespace qorv {

void TQorvMain::ConnectItemPanels() {
    connect(itemList_, &TItemListPanel::selectionChanged, &leftPages_->FileInfoTimer(), qOverload<>(&QTimer::start));
    connect(&grid_->Helper(), &TItemsListHelper::updated, leftPages_, &TLeftPanelPages::ClearPanelsOfGoneItems);
    // The bar of existing targets speaks of the items of the last test; an empty list has none, and no test runs
    // on it that would take the bar away.
    connect(&grid_->Helper(), &TItemsListHelper::updated, this, [this] {
        if (currentList_->Count() == 0 && ErrorsPanelShown()) ShowErrorsPanel(false);
    });
}

} // namespace qorv
