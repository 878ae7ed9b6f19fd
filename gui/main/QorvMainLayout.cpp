// The window's layout: the tool strip (gui/main/ToolStrip) placed over the list or across the window, the left
// panel's pages, the status bar and the window's keys.
#include "gui/main/QorvMain.h"

#include "core/Config.h"
#include "gui/core/CommandRegistry.h"
#include "gui/core/GuiText.h"
#include "gui/core/ItemsTableModel.h"
#include "gui/core/ThemeColors.h"
#include "gui/dialogs/AddDirDialog.h"
#include "gui/dialogs/UndoWindow.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/FolderPanel.h"
#include "gui/main/ItemGridView.h"
#include "gui/main/ThemeIcons.h"
#include "gui/main/ToolStrip.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qorv {

namespace {

// The left panel's method editors are laid out for this width; narrower, their captions would overlap.
constexpr int kLeftPanelMinWidth = 200;

} // namespace

void TQorvMain::BuildActions() {
    for (const TCommandInfo& command : MainWindowCommands().All()) {
        auto* action = new QAction(Tr(command.CaptionKey.toStdString(), command.Caption.toStdString()), this);
        action->setObjectName(command.Id);
        action->setCheckable(command.Checkable);
        if (!command.Shortcut.isEmpty()) action->setShortcut(QKeySequence(command.Shortcut));
        if (!command.IconName.isEmpty()) action->setIcon(TThemeIcons::ThemeIcon(command.IconName));
        addAction(action);
        actions_[command.Id] = action;
    }
    Action("auto_test")->setChecked(true);
    Action("test_names")->setVisible(false);
    auto* sizing = new QActionGroup(this);
    for (const char* id : {"menu_sizing_normal", "menu_sizing_compact", "menu_sizing_supercompact"})
        sizing->addAction(Action(id));
    auto* modes = new QActionGroup(this);
    modes->addAction(Action("file_mode"));
    modes->addAction(Action("folder_mode"));
}

void TQorvMain::BuildWidgets() {
    auto* central = new QWidget(this);
    windowTop_ = new QVBoxLayout(central);
    windowTop_->setContentsMargins(4, 4, 4, 0);
    windowTop_->setSpacing(4);
    listMenu_ = BuildToolArea();

    splitter_ = new QSplitter(Qt::Horizontal, central);
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(BuildLeftPanel());

    listArea_ = new QWidget(splitter_);
    listArea_->setObjectName("Panel3");
    listArea_->installEventFilter(this);
    listTop_ = new QVBoxLayout(listArea_);
    listTop_->setContentsMargins(0, 0, 0, 0);
    listTop_->setSpacing(4);

    gettingStarted_ = new QFrame(listArea_);
    gettingStarted_->setObjectName("pnlHelpGettingStarted");
    auto* help = new QHBoxLayout(gettingStarted_);
    auto* helpButton = new QPushButton(Tr("lang.btnhelpgettingstartedfiles", "Need help getting started?"));
    auto* skip = new QCheckBox(Tr("lang.chkhelpgettingstartedfilesskip", "Don't show again"));
    help->addWidget(helpButton);
    help->addWidget(skip);
    help->addStretch();
    connect(helpButton, &QPushButton::clicked, this, [] { TAppGuiHelper::OpenUserGuide("gettingstarted"); });
    connect(skip, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) return;
        Config().HelpGettingStarted = false;
        try {
            Config().Save();
        } catch (const std::exception&) {
            // Hidden for this session all the same.
        }
        gettingStarted_->hide();
    });
    listTop_->addWidget(BuildCommandPaletteRow(listArea_));
    listTop_->addWidget(gettingStarted_);

    grid_ = new TItemGridView(listArea_);
    grid_->setObjectName("lstItems");
    listTop_->addWidget(grid_, 1);
    listTop_->addWidget(BuildSearchBar(listArea_));
    splitter_->addWidget(listArea_);
    splitter_->setStretchFactor(1, 1);
    windowTop_->addWidget(splitter_, 1);
    setCentralWidget(central);

    statusItems_ = new QLabel(this);
    statusErrors_ = new QLabel(this);
    statusStatus_ = new QLabel(this);
    statusBar()->addWidget(statusItems_);
    statusBar()->addWidget(statusErrors_);
    statusBar()->addWidget(statusStatus_);
    resize(1100, 700);
}

QWidget* TQorvMain::BuildToolArea() {
    toolStrip_ = new TToolStrip([this](const QString& id) { return Action(id); }, this);
    connect(toolStrip_, &TToolStrip::menuSettingsChanged, this, &TQorvMain::LayoutMenus);
    smallMenu_ = toolStrip_->SmallMenu();
    batchModeCombo_ = toolStrip_->BatchModeCombo();
    collisionCombo_ = toolStrip_->CollisionCombo();
    collisionSeparator_ = toolStrip_->CollisionSeparator();
    collisionPattern_ = toolStrip_->CollisionPattern();
    collisionStart_ = toolStrip_->CollisionStart();
    collisionSeparatorRow_ = toolStrip_->CollisionSeparatorRow();
    collisionPatternRow_ = toolStrip_->CollisionPatternRow();
    collisionStartRow_ = toolStrip_->CollisionStartRow();
    outputFolderLabel_ = toolStrip_->OutputFolderLabel();
    outputFolderEdit_ = toolStrip_->OutputFolderEdit();
    outputFolderSelect_ = toolStrip_->OutputFolderSelect();
    outputFolderTags_ = toolStrip_->OutputFolderTags();
    return toolStrip_;
}

QWidget* TQorvMain::BuildLeftPanel() {
    leftPanel_ = new QWidget;
    leftPanel_->setObjectName("pnlLeft");
    leftPanel_->setMinimumWidth(kLeftPanelMinWidth);
    auto* layout = new QVBoxLayout(leftPanel_);
    layout->setContentsMargins(0, 0, 0, 0);
    leftPageButtons_ = new QGridLayout;
    leftPageButtons_->setColumnStretch(4, 1);
    const auto addPageButton = [&](const char* name, const char* command) {
        auto* button = new QToolButton(leftPanel_);
        if (*name) button->setObjectName(name);
        button->setDefaultAction(Action(command));
        leftPageButtonList_.push_back(button);
    };
    addPageButton("", "left_methods");
    Action("left_methods")->setChecked(true);
    addPageButton("btnLeftPanelItemDetails", "left_details");
    addPageButton("btnLeftPanelFolders", "left_folders");
    addPageButton("btnLeftPanelPreview", "left_preview");
    ArrangeLeftPageButtons();
    leftPanel_->installEventFilter(this);
    layout->addLayout(leftPageButtons_);
    leftPages_ = new QStackedWidget(leftPanel_);
    auto* methodsPage = new QWidget(leftPages_);
    methodsPage->setObjectName("pnlMethodsOuter");
    auto* methodsLayout = new QVBoxLayout(methodsPage);
    methodsLayout->setContentsMargins(0, 0, 0, 0);
    methodsLayout->addWidget(BuildMethodListTitle(methodsPage));
    methodsLayout->addWidget(BuildMethodPanel(methodsPage));
    leftPages_->addWidget(methodsPage);
    folderPanel_ = new TFolderPanel(leftPages_);
    connect(folderPanel_, &TFolderPanel::addPaths, this, &TQorvMain::AddDroppedPaths);
    leftPages_->addWidget(folderPanel_);
    BuildItemPanels();
    layout->addWidget(leftPages_, 1);
    return leftPanel_;
}

// The four page buttons stand in one row while the panel is wide enough for them, else in two rows of two, so
// that no caption is cut off in a narrow panel.
void TQorvMain::ArrangeLeftPageButtons() {
    int needed = leftPageButtons_->contentsMargins().left() + leftPageButtons_->contentsMargins().right();
    for (const QToolButton* button : leftPageButtonList_)
        needed += button->sizeHint().width() + leftPageButtons_->horizontalSpacing();
    const bool twoRows = leftPanel_->width() < needed;
    if (leftPageButtons_->count() == int(leftPageButtonList_.size()) && twoRows == leftPageButtonsInTwoRows_) return;
    leftPageButtonsInTwoRows_ = twoRows;
    for (int i = 0; i < int(leftPageButtonList_.size()); ++i) {
        leftPageButtons_->removeWidget(leftPageButtonList_[i]);
        leftPageButtons_->addWidget(leftPageButtonList_[i], twoRows ? i / 2 : 0, twoRows ? i % 2 : i);
    }
}

void TQorvMain::ShowLeftPage(int page) {
    if (page < 0 || page >= leftPages_->count()) return;
    leftPages_->setCurrentIndex(page);
    Action("left_methods")->setChecked(page == 0);
    Action("left_folders")->setChecked(page == 1);
    Action("left_details")->setChecked(page == kLeftPageDetails);
    Action("left_preview")->setChecked(page == kLeftPagePreview);
    if (page == kLeftPageDetails || page == kLeftPagePreview) GiveCurrentItemToPanels();
}

void TQorvMain::ConnectActions() {
    connect(Action("add_files"), &QAction::triggered, this, &TQorvMain::AddFilesCommand);
    connect(Action("add_folders"), &QAction::triggered, this, &TQorvMain::AddFoldersCommand);
    connect(Action("list_load"), &QAction::triggered, this, &TQorvMain::LoadListCommand);
    connect(Action("list_clear"), &QAction::triggered, this, &TQorvMain::ClearItems);
    connect(Action("list_export"), &QAction::triggered, this, &TQorvMain::ExportListCommand);
    connect(Action("undo_batches"), &QAction::triggered, this, [this] { TUndoBatchForm::Show(this); });
    ConnectImportCommands();
    ConnectMetadataCommands();
    connect(Action("command_line"), &QAction::triggered, this, &TQorvMain::CommandLineCommand);
    connect(Action("settings"), &QAction::triggered, this, &TQorvMain::OpenSettings);
    connect(Action("list_top"), &QAction::triggered, this, [this] { grid_->Helper().MoveSelectionToTop(); });
    connect(Action("list_up"), &QAction::triggered, this, [this] { grid_->Helper().MoveSelectionUp(1); });
    connect(Action("list_down"), &QAction::triggered, this, [this] { grid_->Helper().MoveSelectionDown(1); });
    connect(Action("list_bottom"), &QAction::triggered, this, [this] { grid_->Helper().MoveSelectionToBottom(); });
    connect(Action("list_refresh"), &QAction::triggered, this, [this] {
        AnalyzeItems(0, currentList_->Count() - 1);
        if (!Action("auto_test")->isChecked()) RunBatch(true);
    });
    connect(Action("auto_test"), &QAction::toggled, this, &TQorvMain::AutoTestToggled);
    connect(Action("test_names"), &QAction::triggered, this, [this] { RunBatch(true); });
    connect(Action("start_batch"), &QAction::triggered, this, &TQorvMain::StartBatch);
    connect(Action("help_user_guide"), &QAction::triggered, this,
            [] { TAppGuiHelper::OpenUserGuide("gettingstarted"); });
    connect(Action("help_forum"), &QAction::triggered, this, [] { TAppGuiHelper::OpenWebPage("/forum_show"); });
    connect(Action("left_methods"), &QAction::triggered, this, [this] { ShowLeftPage(0); });
    connect(Action("left_folders"), &QAction::triggered, this, [this] { ShowLeftPage(1); });
    ConnectItemPanels();
    connect(Action("file_mode"), &QAction::triggered, this, [this] { SetFileMode(true); });
    connect(Action("folder_mode"), &QAction::triggered, this, [this] { SetFileMode(false); });
    connect(batchModeCombo_, &QComboBox::activated, this, &TQorvMain::BatchModeSelected);
    connect(collisionCombo_, &QComboBox::currentIndexChanged, this, &TQorvMain::CollisionRuleSelected);
    connect(collisionSeparator_, &QLineEdit::textChanged, this, [this](const QString& text) {
        ruleManager_->Separator = S(text);
        MarkChanged();
    });
    connect(collisionPattern_, &QLineEdit::textChanged, this, [this](const QString& text) {
        ruleManager_->Pattern = S(text);
        MarkChanged();
    });
    connect(collisionStart_, &QLineEdit::textChanged, this, [this](const QString& text) {
        ruleManager_->StartValue = S(text);
        MarkChanged();
    });
    connect(outputFolderSelect_, &QToolButton::clicked, this, [this] {
        const QString folder = TAddDir::SelectFolder(outputFolderEdit_->text(), this);
        if (!folder.isEmpty()) outputFolderEdit_->setText(folder);
    });
    connect(outputFolderEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        outputFolder_->OutputFolder = S(text);
        MarkChanged();
    });
    connect(grid_, &TItemGridView::checkChanged, this, [this] {
        if (Config().IncNrSkipUnchecked) MarkChanged();
        UpdateStatusCounts();
    });
    connect(grid_, &TItemGridView::itemsChanged, this, [this] { RefreshRows(false, false, -1, -1); });
    // Whatever changed what the grid shows may have changed a status: the counts follow, once per turn.
    connect(&grid_->ItemsModel(), &QAbstractItemModel::dataChanged, this, &TQorvMain::ScheduleStatusCounts);
}

void TQorvMain::LayoutMenus() {
    const std::string& position = Config().MenuPosition;
    if (position == "top")
        windowTop_->insertWidget(0, listMenu_);
    else if (position == "list")
        listTop_->insertWidget(0, listMenu_);
    toolStrip_->LayoutMenus();
    PlaceMenu();
}

void TQorvMain::PlaceMenu() {
    if (Config().MenuPosition != "auto") return;
    QVBoxLayout* target = listArea_->width() < toolStrip_->NeededWidth() ? windowTop_ : listTop_;
    if (listMenu_->parentWidget() != (target == windowTop_ ? centralWidget() : listArea_) ||
        target->indexOf(listMenu_) != 0)
        target->insertWidget(0, listMenu_);
}

bool TQorvMain::eventFilter(QObject* watched, QEvent* event) {
    // The place of the tool area follows the width of the list area; moving it changes only that area's
    // height, so this never swings back and forth.
    if (watched == listArea_ && event->type() == QEvent::Resize && listMenu_) PlaceMenu();
    if (watched == leftPanel_ && event->type() == QEvent::Resize) {
        ArrangeLeftPageButtons();
    }
    if (CommandPaletteEvent(watched, event)) return true;
    if (watched == searchEdit_ && event->type() == QEvent::KeyPress && SearchEditKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TQorvMain::RefreshColors() {
    TAppGuiHelper::InitThemeColors();
    for (QWidget* line : findChildren<QFrame*>("toolSeparator"))
        line->setStyleSheet(TAppGuiHelper::TextColorStyle(ThemeColors().Line));
    // Every other row: white less 10 in each channel in the light look, black plus 10 in the dark one.
    QPalette palette = grid_->palette();
    palette.setColor(QPalette::AlternateBase, ThemeColors().Dark ? QColor(10, 10, 10) : QColor(245, 245, 245));
    grid_->setPalette(palette);
    grid_->SetStripes(Config().ListStripes);
    methodPanel_->RefreshColors();
}

void TQorvMain::keyPressEvent(QKeyEvent* event) {
    const bool plain = event->modifiers() == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_F1) {
        TAppGuiHelper::ShowHelpForControl(this, QApplication::focusWidget());
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace qorv
