// The window's layout: tool panels above the item list in three sizes, placed over the list or across the
// window, the collapsed small menu, the left panel's pages, the status bar and the window's keys.
#include "gui/main/QorvMain.h"

#include "core/Config.h"
#include "gui/core/CommandRegistry.h"
#include "gui/core/GuiText.h"
#include "gui/core/ItemsTableModel.h"
#include "gui/core/ThemeColors.h"
#include "gui/dialogs/AddDirDialog.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/UndoWindow.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/FlowLayout.h"
#include "gui/main/FolderPanel.h"
#include "gui/main/ItemGridView.h"
#include "gui/main/ThemeIcons.h"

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
#include <QResizeEvent>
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

namespace {

// Tool buttons stand in columns of this many rows.
constexpr int kButtonRows = 3;
constexpr int kButtonHeight = 24;
constexpr double kCompactScale = 0.9;
constexpr double kNormalScale = 1.111;

struct TGroupTitle {
    TCommandGroup Group;
    const char* Key;
    const char* English;
};

constexpr TGroupTitle kGroups[] = {
    {TCommandGroup::Add, "lang.lbltoolbaradd", "Add"},
    {TCommandGroup::List, "lang.lbltoolbarlist", "List"},
    {TCommandGroup::Options, "lang.lbltoolbaroptions", "Options"},
    {TCommandGroup::NameCollisionRule, "lang.lbltoolbarnamecollisionrule", "Name collision rule"},
    {TCommandGroup::Tools, "lang.lbltoolbartools", "Tools"},
    {TCommandGroup::Help, "lang.lbltoolbarhelp", "Help"},
};

QToolButton* CommandButton(QAction* action, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(action->objectName() + "_button");
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFixedHeight(kButtonHeight);
    button->setToolTip(QString(action->text()).remove('&'));
    // A hidden command takes no room in its panel.
    button->setVisible(action->isVisible());
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setVisible(action->isVisible()); });
    return button;
}

// The tool panels' box takes the height of the rows its groups need at its width.
void FitToolRows(QScrollArea* box, QWidget* panels) {
    if (!box || box->isHidden()) return;
    // The groups' own layouts first: their heights change with the menu size before they are laid out again.
    for (QWidget* group : panels->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (group->layout()) group->layout()->activate();
    QLayout* rows = panels->layout();
    rows->invalidate();
    box->setMinimumWidth(rows->minimumSize().width());
    const int height = rows->heightForWidth(box->width());
    if (height > 0 && box->height() != height) box->setFixedHeight(height);
}

// The quick-add buttons stand in as many columns (three at most) as the panel's width holds whole; each column
// takes its share of the width by its widest caption.
void ArrangeQuickAddButtons(QWidget* box, int width) {
    constexpr int kMostColumns = 3;
    auto* grid = box ? qobject_cast<QGridLayout*>(box->layout()) : nullptr;
    if (!grid) return;
    QList<QWidget*> buttons;
    for (int i = 0; i < grid->count(); ++i)
        if (QWidget* button = grid->itemAt(i)->widget()) buttons << button;
    const auto widest = [&buttons](int column, int columns) {
        int most = 0;
        for (int i = column; i < buttons.size(); i += columns)
            most = std::max(most, buttons[i]->sizeHint().width());
        return most;
    };
    int columns = kMostColumns;
    for (; columns > 1; --columns) {
        int needed = (columns - 1) * grid->horizontalSpacing();
        for (int column = 0; column < columns; ++column)
            needed += widest(column, columns);
        if (needed <= width) break;
    }
    if (box->property("columns").toInt() == columns) return;
    box->setProperty("columns", columns);
    for (QWidget* button : buttons)
        grid->removeWidget(button);
    for (int i = 0; i < buttons.size(); ++i)
        grid->addWidget(buttons[i], i / columns, i % columns);
    for (int column = 0; column < kMostColumns; ++column)
        grid->setColumnStretch(column, column < columns ? widest(column, columns) : 0);
}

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

    itemList_ = new TItemListPanel(*this, listArea_);
    grid_ = &itemList_->Grid();
    listTop_->addWidget(itemList_, 1);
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

QWidget* TQorvMain::ToolPanel(int groupIndex, const QString& title) {
    const TCommandGroup group = kGroups[groupIndex].Group;
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("pnlMenu%1").arg(groupIndex));
    // The separator belongs to the group, so that it goes along when the group starts a new row.
    auto* outer = new QHBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    if (groupIndex > 0) {
        auto* line = new QFrame(panel);
        line->setFrameShape(QFrame::VLine);
        line->setObjectName("toolSeparator");
        outer->addWidget(line);
    }
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    outer->addLayout(layout);
    auto* label = new QLabel(title, panel);
    label->setAlignment(Qt::AlignHCenter);
    groupLabels_.push_back(label);
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    int index = 0;
    for (const TCommandInfo& command : MainWindowCommands().All()) {
        if (command.Group != group) continue;
        grid->addWidget(CommandButton(Action(command.Id), panel), index % kButtonRows, index / kButtonRows);
        ++index;
    }
    if (group == TCommandGroup::NameCollisionRule) {
        collisionCombo_ = new QComboBox(panel);
        collisionCombo_->setObjectName("mnNameCollisionRule");
        grid->addWidget(collisionCombo_, 0, 0, 1, 2);
        const auto row = [&](int at, const QString& caption, QLineEdit*& edit, std::vector<QWidget*>& widgets) {
            auto* text = new QLabel(caption, panel);
            edit = new QLineEdit(panel);
            grid->addWidget(text, at, 0);
            grid->addWidget(edit, at, 1);
            widgets = {text, edit};
        };
        row(1, Tr("lang.lblnamecollisionruleseparator", "Separator:"), collisionSeparator_, collisionSeparatorRow_);
        row(2, Tr("lang.lblnamecollisionrulepattern", "Pattern:"), collisionPattern_, collisionPatternRow_);
        row(3, Tr("lang.lblnamecollisionrulestart", "Start:"), collisionStart_, collisionStartRow_);
        for (auto* widgets : {&collisionSeparatorRow_, &collisionPatternRow_, &collisionStartRow_})
            for (QWidget* widget : *widgets)
                widget->hide();
        index = 1;
    }
    if (index == 0) {
        // A group whose commands are not built yet takes no room.
        panel->hide();
    }
    layout->addWidget(label);
    layout->addLayout(grid);
    layout->addStretch();
    groupPanels_.push_back(panel);
    return panel;
}

QWidget* TQorvMain::BuildToolArea() {
    auto* area = new QWidget(this);
    area->setObjectName("pnlListMenu");
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    toolPanels_ = new QWidget(area);
    // Groups that do not fit beside each other start a second row: every command stays in sight, none is cut.
    auto* panels = new TFlowLayout(toolPanels_, 6, 2);
    for (int i = 0; i < static_cast<int>(std::size(kGroups)); ++i)
        panels->addWidget(ToolPanel(i, Tr(kGroups[i].Key, kGroups[i].English)));
    BuildSmallMenu();
    smallMenu_->setParent(area);
    layout->addWidget(smallMenu_);
    // The panels' box (pnlListMenuScrollBox) is as high as its rows at its width (LayoutMenuPanels).
    toolScroll_ = new QScrollArea(area);
    toolScroll_->setObjectName("pnlListMenuScrollBox");
    toolScroll_->setFrameShape(QFrame::NoFrame);
    toolScroll_->setWidgetResizable(true);
    toolScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolScroll_->setMinimumWidth(panels->minimumSize().width());
    toolScroll_->setWidget(toolPanels_);
    toolScroll_->installEventFilter(this);
    layout->addWidget(toolScroll_, 1);
    layout->addWidget(BuildBatchArea());
    return area;
}

void TQorvMain::BuildSmallMenu() {
    smallMenu_ = new QWidget;
    smallMenu_->setObjectName("pnlSmallMenu");
    auto* layout = new QHBoxLayout(smallMenu_);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const TGroupTitle& title : kGroups) {
        if (title.Group == TCommandGroup::NameCollisionRule) {
            // The rule has no menu of its own: its button opens the rule dialog.
            auto* button = new QToolButton(smallMenu_);
            button->setObjectName("tbSmallMenuNameCollision");
            button->setDefaultAction(Action("name_collision_rule"));
            layout->addWidget(button);
            continue;
        }
        auto* menu = new QMenu(smallMenu_);
        for (const TCommandInfo& command : MainWindowCommands().All())
            if (command.Group == title.Group) menu->addAction(Action(command.Id));
        if (menu->isEmpty()) continue;
        auto* button = new QToolButton(smallMenu_);
        button->setText(Tr(title.Key, title.English));
        button->setPopupMode(QToolButton::InstantPopup);
        button->setMenu(menu);
        layout->addWidget(button);
    }
    auto* expand = new QToolButton(smallMenu_);
    expand->setObjectName("imgSmallMenuExpand");
    expand->setArrowType(Qt::DownArrow);
    connect(expand, &QToolButton::clicked, this, [this] {
        if (!Config().MenuSizing2.empty()) SetMenuSizing(Q(Config().MenuSizing2));
    });
    layout->addWidget(expand);
    layout->addStretch();
}

QWidget* TQorvMain::BuildBatchArea() {
    auto* area = new QWidget;
    batchArea_ = area;
    area->setObjectName("pnlBatchMode");
    auto* layout = new QGridLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    batchModeCombo_ = new QComboBox(area);
    batchModeCombo_->setObjectName("cbBatchMode");
    fileModeButton_ = new QToolButton(area);
    fileModeButton_->setDefaultAction(Action("file_mode"));
    folderModeButton_ = new QToolButton(area);
    folderModeButton_->setDefaultAction(Action("folder_mode"));
    outputFolderLabel_ = new QLabel(Tr("lang.lbloutputfolder", "Output folder:"), area);
    outputFolderEdit_ = new QLineEdit(area);
    outputFolderEdit_->setObjectName("edtOutputFolder");
    // The edit gives way to the two buttons beside it, so the row fits however narrow the list area is.
    outputFolderEdit_->setMinimumWidth(40);
    outputFolderSelect_ = new QToolButton(area);
    outputFolderSelect_->setObjectName("btnOutputFolderSelect");
    outputFolderSelect_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    outputFolderSelect_->setToolTip(Tr("lang.txtselectfolder", "Select folder"));
    outputFolderSelect_->setAutoRaise(true);
    outputFolderTags_ = MakeInsertTagButton(outputFolderEdit_, false, nullptr, area);
    outputFolderTags_->setObjectName("btnOutputFolderTags");
    auto* outputFolderRow = new QHBoxLayout;
    outputFolderRow->setContentsMargins(0, 0, 0, 0);
    outputFolderRow->setSpacing(2);
    outputFolderRow->addWidget(outputFolderEdit_, 1);
    outputFolderRow->addWidget(outputFolderSelect_);
    outputFolderRow->addWidget(outputFolderTags_);
    startButton_ = new QToolButton(area);
    startButton_->setObjectName("btnStartBatch");
    startButton_->setDefaultAction(Action("start_batch"));
    startButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    startButton_->setMinimumHeight(2 * kButtonHeight);
    startButton_->setToolTip(Action("start_batch")->text() + " (F9)");
    layout->addWidget(batchModeCombo_, 0, 0);
    layout->addWidget(fileModeButton_, 0, 1);
    layout->addWidget(folderModeButton_, 0, 2);
    layout->addWidget(outputFolderLabel_, 1, 0);
    layout->addLayout(outputFolderRow, 1, 1, 1, 2);
    layout->addWidget(startButton_, 0, 3, 2, 1);
    return area;
}

QWidget* TQorvMain::BuildLeftPanel() {
    leftPages_ = new TLeftPanelPages(*this);
    leftPanel_ = leftPages_;
    leftPanel_->installEventFilter(this);
    auto* methodsPage = new QWidget(leftPages_->PageParent());
    methodsPage->setObjectName("pnlMethodsOuter");
    auto* methodsLayout = new QVBoxLayout(methodsPage);
    methodsLayout->setContentsMargins(0, 0, 0, 0);
    methodsLayout->addWidget(BuildMethodListTitle(methodsPage));
    methodsLayout->addWidget(BuildMethodPanel(methodsPage));
    leftPages_->SetMethodsPage(methodsPage);
    folderPanel_ = &leftPages_->FolderPanel();
    connect(leftPages_, &TLeftPanelPages::addPaths, this, &TQorvMain::AddDroppedPaths);
    return leftPanel_;
}

void TQorvMain::ConnectActions() {
    connect(Action("add_files"), &QAction::triggered, itemList_, &TItemListPanel::AddFilesCommand);
    connect(Action("add_folders"), &QAction::triggered, itemList_, &TItemListPanel::AddFoldersCommand);
    connect(Action("list_load"), &QAction::triggered, itemList_, &TItemListPanel::LoadListCommand);
    connect(Action("list_clear"), &QAction::triggered, itemList_, &TItemListPanel::ClearItems);
    connect(Action("list_export"), &QAction::triggered, itemList_, &TItemListPanel::ExportListCommand);
    connect(itemList_, &TItemListPanel::addStarted, gettingStarted_, &QWidget::hide);
    connect(itemList_, &TItemListPanel::addEnded, this, &TQorvMain::TakePendingPaths);
    connect(itemList_, &TItemListPanel::moreColumnsRequested, this, &TQorvMain::MoreColumnsCommand);
    connect(Action("undo_batches"), &QAction::triggered, this, [this] { TUndoBatchForm::Show(this); });
    ConnectImportCommands();
    ConnectMetadataCommands();
    connect(Action("command_line"), &QAction::triggered, this, &TQorvMain::CommandLineCommand);
    connect(Action("settings"), &QAction::triggered, this, &TQorvMain::OpenSettings);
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
    connect(Action("menu_sizing_normal"), &QAction::triggered, this, [this] { SetMenuSizing("normal"); });
    connect(Action("menu_sizing_compact"), &QAction::triggered, this, [this] { SetMenuSizing("compact"); });
    connect(Action("menu_sizing_supercompact"), &QAction::triggered, this, [this] { SetMenuSizing("supercompact"); });
    connect(Action("menu_group_names"), &QAction::triggered, this, [this](bool on) {
        Config().MenuGroupNames = on;
        LayoutMenus();
    });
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
    // The layout menu of the tool area.
    listMenu_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(listMenu_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        Action("menu_group_names")->setChecked(Config().MenuGroupNames);
        Action("menu_group_names")->setEnabled(Config().MenuSizing != "supercompact");
        menu.addAction(Action("menu_group_names"));
        QMenu* sizing = menu.addMenu(Tr("lang.lblmenusizing", "Menu sizing"));
        for (const char* id : {"menu_sizing_supercompact", "menu_sizing_compact", "menu_sizing_normal"})
            sizing->addAction(Action(id));
        menu.addSeparator();
        menu.addAction(WithoutAmpersands(Action("settings")->text()) + "...", this, &TQorvMain::OpenSettings);
        menu.exec(listMenu_->mapToGlobal(at));
    });
}

void TQorvMain::SetMenuSizing(const QString& sizing) {
    Config().SetMenuSizing(S(sizing));
    LayoutMenus();
}

void TQorvMain::LayoutMenus() {
    const std::string& sizing = Config().MenuSizing;
    Action("menu_sizing_normal")->setChecked(sizing == "normal");
    Action("menu_sizing_compact")->setChecked(sizing == "compact");
    Action("menu_sizing_supercompact")->setChecked(sizing == "supercompact");
    const std::string& position = Config().MenuPosition;
    if (position == "top")
        windowTop_->insertWidget(0, listMenu_);
    else if (position == "list")
        listTop_->insertWidget(0, listMenu_);
    if (sizing == "supercompact") {
        toolScroll_->hide();
        smallMenu_->show();
    } else {
        smallMenu_->hide();
        toolScroll_->show();
        if (sizing == "compact" && controlScale_ > 1)
            ScaleMenuControls(kCompactScale);
        else if (sizing != "compact" && controlScale_ < 1)
            ScaleMenuControls(kNormalScale);
        LayoutMenuPanels();
    }
    PlaceMenu();
}

void TQorvMain::LayoutMenuPanels() {
    for (QLabel* label : groupLabels_)
        label->setVisible(Config().MenuGroupNames);
    FitToolRows(toolScroll_, toolPanels_);
    // Once more when the sizes just set have reached every layout.
    QTimer::singleShot(0, this, [this] { FitToolRows(toolScroll_, toolPanels_); });
}


void TQorvMain::ScaleMenuControls(double factor) {
    for (QWidget* panel : groupPanels_)
        for (QWidget* control : panel->findChildren<QWidget*>()) {
            if (!qobject_cast<QToolButton*>(control) && !qobject_cast<QComboBox*>(control) &&
                !qobject_cast<QLineEdit*>(control))
                continue;
            const int height =
                control->maximumHeight() < QWIDGETSIZE_MAX ? control->maximumHeight() : control->sizeHint().height();
            control->setFixedHeight(static_cast<int>(std::lround(height * factor)));
        }
    controlScale_ = factor;
}

void TQorvMain::PlaceMenu() {
    if (Config().MenuPosition != "auto") return;
    // The batch-mode controls stand in the same row as the tool panels here, so they count too.
    int needed = batchArea_->sizeHint().width();
    if (Config().MenuSizing == "supercompact")
        needed += static_cast<int>(smallMenu_->sizeHint().width() * 1.3);
    else
        needed += toolPanels_->layout()->sizeHint().width() + 15;
    QVBoxLayout* target = listArea_->width() < needed ? windowTop_ : listTop_;
    if (listMenu_->parentWidget() != (target == windowTop_ ? centralWidget() : listArea_) ||
        target->indexOf(listMenu_) != 0)
        target->insertWidget(0, listMenu_);
}

bool TQorvMain::eventFilter(QObject* watched, QEvent* event) {
    // The place of the tool area follows the width of the list area; moving it changes only that area's
    // height, so this never swings back and forth.
    if (watched == listArea_ && event->type() == QEvent::Resize && listMenu_) PlaceMenu();
    if (watched == leftPanel_ && event->type() == QEvent::Resize) {
        // Less the method panel's margins and those of the quick-add box.
        ArrangeQuickAddButtons(methodQuickAdd_, static_cast<QResizeEvent*>(event)->size().width() - 8);
    }
    if (watched == toolScroll_ && event->type() == QEvent::Resize) FitToolRows(toolScroll_, toolPanels_);
    if (CommandPaletteEvent(watched, event)) return true;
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
    methodList_->RefreshAll();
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
