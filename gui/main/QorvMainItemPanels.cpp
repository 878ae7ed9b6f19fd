// The item details and preview pages of the left panel: they take the grid's current item a moment after the
// selection settles, and are emptied the moment their item leaves the list, so neither reads a freed item.
#include "gui/main/QorvMain.h"

#include "gui/main/ItemDetails.h"
#include "gui/main/ItemGridView.h"
#include "gui/main/ItemPreview.h"

#include <QAction>
#include <QStackedWidget>

namespace qorv {

namespace {

// The selection may move through many rows (arrow keys held down); only where it stops is read.
constexpr int kFileInfoDelayMs = 200;

} // namespace

void TQorvMain::BuildItemPanels() {
    itemDetails_ = new TfrmItemDetails(leftPages_);
    itemDetails_->SetResolver([this](std::uint64_t id) { return ItemById(id); });
    itemDetails_->SetRunContext(context_);
    itemPreview_ = new TfrmItemPreview(leftPages_);
    // The folder panel keeps index 1; these two follow it.
    leftPages_->insertWidget(kLeftPageDetails, itemDetails_);
    leftPages_->insertWidget(kLeftPagePreview, itemPreview_);
}

void TQorvMain::ConnectItemPanels() {
    fileInfoTimer_.setSingleShot(true);
    fileInfoTimer_.setInterval(kFileInfoDelayMs);
    connect(&fileInfoTimer_, &QTimer::timeout, this, &TQorvMain::GiveCurrentItemToPanels);
    connect(Action("left_details"), &QAction::triggered, this, [this] { ShowLeftPage(kLeftPageDetails); });
    connect(Action("left_preview"), &QAction::triggered, this, [this] { ShowLeftPage(kLeftPagePreview); });
    // Every removal, clearing and switch of lists ends in a refresh of the rows.
    connect(&grid_->Helper(), &TItemsListHelper::updated, this, &TQorvMain::ClearPanelsOfGoneItems);
}

void TQorvMain::GiveCurrentItemToPanels() {
    fileInfoTimer_.stop();
    TRenInfo* current = grid_->Helper().CurrentItem();
    if (leftPages_->currentWidget() == itemDetails_) itemDetails_->SetItem(current);
    if (leftPages_->currentWidget() == itemPreview_) itemPreview_->SetItem(current);
}

void TQorvMain::ClearPanelsOfGoneItems() {
    if (itemDetails_->ItemId() != 0 && !ItemById(itemDetails_->ItemId())) itemDetails_->SetItem(nullptr);
    if (itemPreview_->ItemId() != 0 && !ItemById(itemPreview_->ItemId())) itemPreview_->SetItem(nullptr);
}

TRenInfo* TQorvMain::ItemById(std::uint64_t id) const {
    if (id == 0) return nullptr;
    // Mostly the panels show the grid's current item, which saves a walk through the list.
    if (TRenInfo* current = grid_->Helper().CurrentItem(); current && current->Id == id) return current;
    for (const auto& item : currentList_->Items())
        if (item->Id == id) return item.get();
    return nullptr;
}

} // namespace qorv
