/*
 * Keeps the left panel's pages in a stack under a grid of page buttons, which run the host's
 * checkable commands that switch pages. The folder, details and preview pages are added here,
 * while the methods page is inserted later through SetMethodsPage. The details and preview pages
 * get the host's current item only while they are shown: GiveCurrentItemToPanels runs when such a
 * page is shown or when fileInfoTimer_ fires. ClearPanelsOfGoneItems empties a page whose item id
 * the host no longer finds.
 */
#include "gui/main/LeftPanelPages.h"

#include "gui/main/FolderPanel.h"
#include "gui/main/ItemDetails.h"
#include "gui/main/ItemPreview.h"

#include <QAction>
#include <QGridLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace qorv {

namespace {

// The panel's least width; where its buttons or the open method editors need more, they get it.
constexpr int kLeftPanelMinWidth = 200;
// The selection may move through many rows (arrow keys held down); only where it stops is read.
constexpr int kFileInfoDelayMs = 200;

} // namespace

TLeftPanelPages::TLeftPanelPages(TLeftPagesHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName("pnlLeft");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pageButtons_ = new QGridLayout;
    pageButtons_->setColumnStretch(4, 1);
    const auto addPageButton = [&](const char* name, const char* command) {
        auto* button = new QToolButton(this);
        // The methods button is given no object name.
        if (*name) button->setObjectName(name);
        button->setDefaultAction(host_.Command(command));
        pageButtonList_.push_back(button);
    };
    addPageButton("", "left_methods");
    // The methods command starts checked, matching SetMethodsPage, which makes that page current.
    host_.Command("left_methods")->setChecked(true);
    addPageButton("btnLeftPanelItemDetails", "left_details");
    addPageButton("btnLeftPanelFolders", "left_folders");
    addPageButton("btnLeftPanelPreview", "left_preview");
    ArrangePageButtons();
    layout->addLayout(pageButtons_);
    pages_ = new QStackedWidget(this);
    folderPanel_ = new TFolderPanel(pages_);
    connect(folderPanel_, &TFolderPanel::addPaths, this, &TLeftPanelPages::addPaths);
    pages_->addWidget(folderPanel_);
    itemDetails_ = new TfrmItemDetails(pages_);
    // The details page looks items up by id through the host, so it can tell when its item has
    // left the list.
    itemDetails_->SetResolver([this](std::uint64_t id) { return host_.ItemById(id); });
    itemDetails_->SetRunContext(host_.ListContext());
    itemPreview_ = new TfrmItemPreview(pages_);
    pages_->addWidget(itemDetails_);
    pages_->addWidget(itemPreview_);
    layout->addWidget(pages_, 1);

    // Single-shot: each restart pushes the read back, so the panels are updated only after the
    // selection rests for 200 ms; GiveCurrentItemToPanels stops it, cancelling a pending read.
    fileInfoTimer_.setSingleShot(true);
    fileInfoTimer_.setInterval(kFileInfoDelayMs);
    connect(&fileInfoTimer_, &QTimer::timeout, this, &TLeftPanelPages::GiveCurrentItemToPanels);
    connect(host_.Command("left_methods"), &QAction::triggered, this, [this] { ShowPage(kPageMethods); });
    connect(host_.Command("left_folders"), &QAction::triggered, this, [this] { ShowPage(kPageFolders); });
    connect(host_.Command("left_details"), &QAction::triggered, this, [this] { ShowPage(kPageDetails); });
    connect(host_.Command("left_preview"), &QAction::triggered, this, [this] { ShowPage(kPagePreview); });
}

TLeftPanelPages::~TLeftPanelPages() = default;

QWidget* TLeftPanelPages::PageParent() const {
    return pages_;
}

void TLeftPanelPages::SetMethodsPage(QWidget* page) {
    pages_->insertWidget(kPageMethods, page);
    pages_->setCurrentIndex(kPageMethods);
}

// The width the page buttons take in rows of `columns` buttons.
int TLeftPanelPages::PageButtonsWidth(int columns) const {
    // Button i goes to column i % columns, and each column is as wide as its widest button; widths
    // 60, 80, 70, 50 in two columns give 70 and 80, plus the margins and one spacing per column.
    std::vector<int> widest(columns, 0);
    for (int i = 0; i < int(pageButtonList_.size()); ++i)
        widest[i % columns] = std::max(widest[i % columns], pageButtonList_[i]->sizeHint().width());
    int needed = pageButtons_->contentsMargins().left() + pageButtons_->contentsMargins().right();
    for (int width : widest)
        needed += width + pageButtons_->horizontalSpacing();
    return needed;
}

QSize TLeftPanelPages::minimumSizeHint() const {
    // The button rows' layout would count the one row of four; in two rows they go narrower.
    const int width = std::max({kLeftPanelMinWidth, PageButtonsWidth(2), pages_->minimumSizeHint().width()});
    return {width, QWidget::minimumSizeHint().height()};
}

// The four page buttons stand in one row while the panel is wide enough for them, else in two rows of two, so
// that no caption is cut off in a narrow panel.
void TLeftPanelPages::ArrangePageButtons() {
    const bool twoRows = width() < PageButtonsWidth(int(pageButtonList_.size()));
    // In the constructor the grid is still empty, so the first call always places the buttons;
    // after that, they move only when the row count changes.
    if (pageButtons_->count() == int(pageButtonList_.size()) && twoRows == pageButtonsInTwoRows_) return;
    pageButtonsInTwoRows_ = twoRows;
    for (int i = 0; i < int(pageButtonList_.size()); ++i) {
        pageButtons_->removeWidget(pageButtonList_[i]);
        // In two rows, buttons 0 and 1 fill row 0 and buttons 2 and 3 fill row 1.
        pageButtons_->addWidget(pageButtonList_[i], twoRows ? i / 2 : 0, twoRows ? i % 2 : i);
    }
}

void TLeftPanelPages::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangePageButtons();
}

void TLeftPanelPages::ShowPage(int page) {
    if (page < 0 || page >= pages_->count()) return;
    pages_->setCurrentIndex(page);
    // Each command's check is set from whether its page is the one shown.
    host_.Command("left_methods")->setChecked(page == kPageMethods);
    host_.Command("left_folders")->setChecked(page == kPageFolders);
    host_.Command("left_details")->setChecked(page == kPageDetails);
    host_.Command("left_preview")->setChecked(page == kPagePreview);
    // The details and preview pages are updated at once rather than waiting for the timer.
    if (page == kPageDetails || page == kPagePreview) GiveCurrentItemToPanels();
}

void TLeftPanelPages::GiveCurrentItemToPanels() {
    fileInfoTimer_.stop();
    TRenInfo* current = host_.CurrentItem();
    // Only the visible page is updated; a hidden page keeps its older item until ShowPage brings
    // it up to date.
    if (pages_->currentWidget() == itemDetails_) itemDetails_->SetItem(current);
    if (pages_->currentWidget() == itemPreview_) itemPreview_->SetItem(current);
}

void TLeftPanelPages::ClearPanelsOfGoneItems() {
    // An id of 0 means the page is empty; a page whose item the host no longer resolves is
    // cleared.
    if (itemDetails_->ItemId() != 0 && !host_.ItemById(itemDetails_->ItemId())) itemDetails_->SetItem(nullptr);
    if (itemPreview_->ItemId() != 0 && !host_.ItemById(itemPreview_->ItemId())) itemPreview_->SetItem(nullptr);
}

} // namespace qorv
