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
#include "gui/main/CommandPaletteBar.h"
#include "gui/main/FolderPanel.h"
#include "gui/main/ItemGridView.h"
#include "gui/main/ThemeIcons.h"
#include "gui/main/ToolStrip.h"
#include "gui/main/UpdateChecker.h"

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
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qorv {

// Turns every command from MainWindowCommands into a QAction owned by the window and stored in
// actions_ under its Id, which is what Action(id) looks up. So this must run before anything else
// asks for an action, and a command missing from the registry has no action here.
void TQorvMain::BuildActions() {
    for (const TCommandInfo& command : MainWindowCommands().All()) {
        auto* action = new QAction(Tr(command.CaptionKey.toStdString(), command.Caption.toStdString()), this);
        action->setObjectName(command.Id);
        action->setCheckable(command.Checkable);
        if (!command.Shortcut.isEmpty()) action->setShortcut(QKeySequence(command.Shortcut));
        if (!command.IconName.isEmpty()) action->setIcon(TThemeIcons::ThemeIcon(command.IconName));
        // Added to the window itself, an action's shortcut works while the window is active even
        // when no menu or button shows the action.
        addAction(action);
        // Stored by Id: a second command with the same Id would replace the first in the map,
        // though both stay on the window.
        actions_[command.Id] = action;
    }
    // Auto test starts on; while it is on, list_refresh does not run the test itself (see its
    // handler in ConnectActions).
    Action("auto_test")->setChecked(true);
    Action("test_names")->setVisible(false);
    // A QActionGroup is exclusive by default, so checking one sizing entry unchecks the other two;
    // the same holds for the two modes below.
    auto* sizing = new QActionGroup(this);
    for (const char* id : {"menu_sizing_normal", "menu_sizing_compact", "menu_sizing_supercompact"})
        sizing->addAction(Action(id));
    auto* modes = new QActionGroup(this);
    modes->addAction(Action("file_mode"));
    modes->addAction(Action("folder_mode"));
}

// Builds the window's body: a vertical layout holding a splitter of the left panel and the list
// area, then the status labels. The order matters where one widget needs another: grid_ comes from
// the item list panel and must be set before the palette is told to hand focus to it.
void TQorvMain::BuildWidgets() {
    auto* central = new QWidget(this);
    windowTop_ = new QVBoxLayout(central);
    // No bottom margin: the status bar sits right under the splitter.
    windowTop_->setContentsMargins(4, 4, 4, 0);
    windowTop_->setSpacing(4);
    // The tool area is only built here, not put in a layout; LayoutMenus and PlaceMenu insert it
    // at the top of windowTop_ or listTop_ later.
    listMenu_ = BuildToolArea();

    splitter_ = new QSplitter(Qt::Horizontal, central);
    // Neither side can be dragged down to nothing.
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(BuildLeftPanel());

    listArea_ = new QWidget(splitter_);
    listArea_->setObjectName("Panel3");
    // Lets eventFilter see the list area's resizes, which drive the "auto" placement of the tool
    // area.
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
    // Only ticking the box acts; unticking it again does not turn the help back on.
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
    // Insertion order gives palette, getting-started frame, then item list; the tool area may
    // later go in at index 0 above them all.
    palette_ = new TCommandPaletteBar(*this, listArea_);
    listTop_->addWidget(palette_);
    listTop_->addWidget(gettingStarted_);

    // grid_ points into the panel and is owned by it, not by the window.
    itemList_ = new TItemListPanel(*this, listArea_);
    grid_ = &itemList_->Grid();
    palette_->SetFocusAfter(*grid_);
    // Stretch 1 gives the item list all the spare height.
    listTop_->addWidget(itemList_, 1);
    splitter_->addWidget(listArea_);
    // Index 1 is the list area: a wider window widens the list, not the left panel.
    splitter_->setStretchFactor(1, 1);
    windowTop_->addWidget(splitter_, 1);
    setCentralWidget(central);

    statusItems_ = new QLabel(this);
    statusItems_->setObjectName("lblStatusItems");
    statusErrors_ = new QLabel(this);
    statusStatus_ = new QLabel(this);
    statusBar()->addWidget(statusItems_);
    statusBar()->addWidget(statusErrors_);
    statusBar()->addWidget(statusStatus_);
    resize(1100, 700);
}

QWidget* TQorvMain::BuildToolArea() {
    // The strip reaches the window's actions only through this lookup by id.
    toolStrip_ = new TToolStrip([this](const QString& id) { return Action(id); }, this);
    // A change of the menu settings in the strip re-runs LayoutMenus.
    connect(toolStrip_, &TToolStrip::menuSettingsChanged, this, &TQorvMain::LayoutMenus);
    connect(toolStrip_, &TToolStrip::quickAddChanged, this,
            [this] { methodPanel_->ShowQuickAdd(Config().MethodQuickAdd); });
    smallMenu_ = toolStrip_->SmallMenu();
    return toolStrip_;
}

QWidget* TQorvMain::BuildLeftPanel() {
    // leftPages_ and leftPanel_ name the same widget, one as its own type and one as a plain
    // QWidget.
    leftPages_ = new TLeftPanelPages(*this);
    leftPanel_ = leftPages_;
    leftPanel_->installEventFilter(this);
    updates_ = new TUpdateChecker(*leftPanel_, this);
    auto* methodsPage = new QWidget(leftPages_->PageParent());
    methodsPage->setObjectName("pnlMethodsOuter");
    auto* methodsLayout = new QVBoxLayout(methodsPage);
    methodsLayout->setContentsMargins(0, 0, 0, 0);
    // The methods page stacks the method-list file bar over the method panel, both flush with the
    // page's edges.
    methodFiles_ = new TMethodListFiles(*this, methodsPage);
    methodsLayout->addWidget(methodFiles_);
    methodsLayout->addWidget(BuildMethodPanel(methodsPage));
    leftPages_->SetMethodsPage(methodsPage);
    folderPanel_ = &leftPages_->FolderPanel();
    // Paths from the left panel's pages, such as the folder panel's, take the same way as a drop,
    // including its wait for a run to end.
    connect(leftPages_, &TLeftPanelPages::addPaths, this, &TQorvMain::AddDroppedPaths);
    return leftPanel_;
}

// Wires actions and widgets together, so it needs BuildActions and BuildWidgets done first: it
// dereferences itemList_, grid_ and toolStrip_ right away and in its handlers.
void TQorvMain::ConnectActions() {
    connect(Action("add_files"), &QAction::triggered, itemList_, &TItemListPanel::AddFilesCommand);
    connect(Action("add_folders"), &QAction::triggered, itemList_, &TItemListPanel::AddFoldersCommand);
    connect(Action("list_load"), &QAction::triggered, itemList_, &TItemListPanel::LoadListCommand);
    connect(Action("list_clear"), &QAction::triggered, itemList_, &TItemListPanel::ClearItems);
    connect(Action("list_export"), &QAction::triggered, itemList_, &TItemListPanel::ExportListCommand);
    connect(itemList_, &TItemListPanel::addStarted, this, [this] {
        // An add hides the getting-started frame for this session only; the config flag is left
        // alone.
        gettingStarted_->hide();
        // The result speaks of the list as the run left it, which an add changes.
        if (LastResultPanelShown()) ShowLastResultPanel(false);
    });
    // Paths handed over while the add was under way are taken once it ends.
    connect(itemList_, &TItemListPanel::addEnded, this, &TQorvMain::TakePendingPaths);
    connect(itemList_, &TItemListPanel::moreColumnsRequested, this, &TQorvMain::MoreColumnsCommand);
    connect(Action("undo_batches"), &QAction::triggered, this, [this] { TUndoBatchForm::Show(this); });
    ConnectImportCommands();
    ConnectMetadataCommands();
    connect(Action("command_line"), &QAction::triggered, this, &TQorvMain::CommandLineCommand);
    connect(Action("settings"), &QAction::triggered, this, &TQorvMain::OpenSettings);
    connect(Action("list_refresh"), &QAction::triggered, this, [this] {
        // Re-analyzes every row, 0 to Count()-1; an empty list gives the range 0 to -1. With auto
        // test off, the test then runs by hand.
        itemList_->AnalyzeItems(0, currentList_->Count() - 1);
        if (!Action("auto_test")->isChecked()) RunBatch(true);
    });
    connect(Action("auto_test"), &QAction::toggled, this, &TQorvMain::AutoTestToggled);
    connect(Action("test_names"), &QAction::triggered, this, [this] { RunBatch(true); });
    connect(Action("start_batch"), &QAction::triggered, this, &TQorvMain::StartBatch);
    connect(Action("help_user_guide"), &QAction::triggered, this,
            [] { TAppGuiHelper::OpenUserGuide("gettingstarted"); });
    connect(Action("help_forum"), &QAction::triggered, this, [] { TAppGuiHelper::OpenWebPage("/forum_show"); });
    ConnectItemPanels();
    connect(Action("file_mode"), &QAction::triggered, this, [this] { SetFileMode(true); });
    connect(Action("folder_mode"), &QAction::triggered, this, [this] { SetFileMode(false); });
    // activated fires only on a choice made by the user, while currentIndexChanged below also
    // fires when code sets the index.
    connect(toolStrip_->BatchModeCombo(), &QComboBox::activated, this, &TQorvMain::BatchModeSelected);
    connect(toolStrip_->CollisionCombo(), &QComboBox::currentIndexChanged, this, &TQorvMain::CollisionRuleSelected);
    // Each edit writes through to the rule manager and marks the method list changed on every
    // change of text, including one made by code.
    connect(toolStrip_->CollisionSeparator(), &QLineEdit::textChanged, this, [this](const QString& text) {
        ruleManager_->Separator = S(text);
        MarkChanged();
    });
    connect(toolStrip_->CollisionPattern(), &QLineEdit::textChanged, this, [this](const QString& text) {
        ruleManager_->Pattern = S(text);
        MarkChanged();
    });
    connect(toolStrip_->CollisionStart(), &QLineEdit::textChanged, this, [this](const QString& text) {
        ruleManager_->StartValue = S(text);
        MarkChanged();
    });
    connect(toolStrip_->OutputFolderSelect(), &QToolButton::clicked, this, [this] {
        // An empty result leaves the edit as it was; a chosen folder reaches outputFolder_ through
        // the edit's textChanged handler below.
        const QString folder = TAddDir::SelectFolder(toolStrip_->OutputFolderEdit()->text(), this);
        if (!folder.isEmpty()) toolStrip_->OutputFolderEdit()->setText(folder);
    });
    connect(toolStrip_->OutputFolderEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        outputFolder_->OutputFolder = S(text);
        MarkChanged();
    });
    connect(grid_, &TItemGridView::checkChanged, this, [this] {
        // A check change counts as a change to save only when IncNrSkipUnchecked is set; the
        // counts follow in any case.
        if (Config().IncNrSkipUnchecked) MarkChanged();
        UpdateStatusCounts();
    });
    connect(grid_, &TItemGridView::itemsChanged, this, [this] { RefreshRows(false, false, -1, -1); });
    // Whatever changed what the grid shows may have changed a status: the counts follow, once per turn.
    connect(&grid_->ItemsModel(), &QAbstractItemModel::dataChanged, this, &TQorvMain::ScheduleStatusCounts);
    // A change that had waited on the list guard updates the counts, unless a run is still going.
    connect(&ListGuard(), &TListGuard::waitingChangeMade, this, [this] {
        if (!runs_->Running()) UpdateStatusCounts();
    });
}

// Puts the tool area at index 0 of the window's layout for "top" or of the list area's for "list";
// any other value, such as "auto", leaves the choice to PlaceMenu.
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
    // Only the "auto" position is placed here; any other keeps what LayoutMenus chose.
    if (Config().MenuPosition != "auto") return;
    // With the list area 600 pixels wide and the strip needing 800, the strip goes across the
    // whole window; at 900 it goes over the list.
    QVBoxLayout* target = listArea_->width() < toolStrip_->NeededWidth() ? windowTop_ : listTop_;
    // Reinserts only when the strip is not already first in the target under the matching parent,
    // so a resize that changes nothing causes no relayout.
    if (listMenu_->parentWidget() != (target == windowTop_ ? centralWidget() : listArea_) ||
        target->indexOf(listMenu_) != 0)
        target->insertWidget(0, listMenu_);
}

bool TQorvMain::eventFilter(QObject* watched, QEvent* event) {
    // The place of the tool area follows the width of the list area; moving it changes only that area's
    // height, so this never swings back and forth.
    if (watched == listArea_ && event->type() == QEvent::Resize && listMenu_) PlaceMenu();
    return QMainWindow::eventFilter(watched, event);
}

void TQorvMain::RefreshColors() {
    // Theme colors are set up first, since the separators, the stripes and the method panel all
    // read them.
    TAppGuiHelper::InitThemeColors();
    for (QWidget* line : findChildren<QFrame*>("toolSeparator"))
        line->setStyleSheet(TAppGuiHelper::TextColorStyle(ThemeColors().Line));
    // Every other row: white less 10 in each channel in the light look, black plus 10 in the dark one.
    QPalette palette = grid_->palette();
    palette.setColor(QPalette::AlternateBase, ThemeColors().Dark ? QColor(10, 10, 10) : QColor(245, 245, 245));
    grid_->setPalette(palette);
    // The config switches the stripes on or off; the alternate color above is set either way.
    grid_->SetStripes(Config().ListStripes);
    methodPanel_->RefreshColors();
}

void TQorvMain::keyPressEvent(QKeyEvent* event) {
    // Only F1 with no modifier at all opens help; any other key, Shift+F1 included, goes on to
    // QMainWindow.
    const bool plain = event->modifiers() == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_F1) {
        // Help for whichever widget has focus; the event is not passed on.
        TAppGuiHelper::ShowHelpForControl(this, QApplication::focusWidget());
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace qorv
