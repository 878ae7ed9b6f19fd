#include "gui/main/LeftPanelPages.h"

#include "gui/main/FolderPanel.h"
#include "gui/main/ItemDetails.h"
#include "gui/main/ItemPreview.h"

#include <QAction>
#include <QGridLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorv {

namespace {

// The left panel's method editors are laid out for this width; narrower, their captions would overlap.
constexpr int kLeftPanelMinWidth = 200;
// The selection may move through many rows (arrow keys held down); only where it stops is read.
constexpr int kFileInfoDelayMs = 200;

} // namespace

TLeftPanelPages::TLeftPanelPages(TLeftPagesHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName("pnlLeft");
    setMinimumWidth(kLeftPanelMinWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pageButtons_ = new QGridLayout;
    pageButtons_->setColumnStretch(4, 1);
    const auto addPageButton = [&](const char* name, const char* command) {
        auto* button = new QToolButton(this);
        if (*name) button->setObjectName(name);
        button->setDefaultAction(host_.Command(command));
        pageButtonList_.push_back(button);
    };
    addPageButton("", "left_methods");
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
    itemDetails_->SetResolver([this](std::uint64_t id) { return host_.ItemById(id); });
    itemDetails_->SetRunContext(host_.ListContext());
    itemPreview_ = new TfrmItemPreview(pages_);
    pages_->addWidget(itemDetails_);
    pages_->addWidget(itemPreview_);
    layout->addWidget(pages_, 1);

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

// The four page buttons stand in one row while the panel is wide enough for them, else in two rows of two, so
// that no caption is cut off in a narrow panel.
void TLeftPanelPages::ArrangePageButtons() {
    int needed = pageButtons_->contentsMargins().left() + pageButtons_->contentsMargins().right();
    for (const QToolButton* button : pageButtonList_)
        needed += button->sizeHint().width() + pageButtons_->horizontalSpacing();
    const bool twoRows = width() < needed;
    if (pageButtons_->count() == int(pageButtonList_.size()) && twoRows == pageButtonsInTwoRows_) return;
    pageButtonsInTwoRows_ = twoRows;
    for (int i = 0; i < int(pageButtonList_.size()); ++i) {
        pageButtons_->removeWidget(pageButtonList_[i]);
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
    host_.Command("left_methods")->setChecked(page == kPageMethods);
    host_.Command("left_folders")->setChecked(page == kPageFolders);
    host_.Command("left_details")->setChecked(page == kPageDetails);
    host_.Command("left_preview")->setChecked(page == kPagePreview);
    if (page == kPageDetails || page == kPagePreview) GiveCurrentItemToPanels();
}

void TLeftPanelPages::GiveCurrentItemToPanels() {
    fileInfoTimer_.stop();
    TRenInfo* current = host_.CurrentItem();
    if (pages_->currentWidget() == itemDetails_) itemDetails_->SetItem(current);
    if (pages_->currentWidget() == itemPreview_) itemPreview_->SetItem(current);
}

void TLeftPanelPages::ClearPanelsOfGoneItems() {
    if (itemDetails_->ItemId() != 0 && !host_.ItemById(itemDetails_->ItemId())) itemDetails_->SetItem(nullptr);
    if (itemPreview_->ItemId() != 0 && !host_.ItemById(itemPreview_->ItemId())) itemPreview_->SetItem(nullptr);
}

} // namespace qorv
