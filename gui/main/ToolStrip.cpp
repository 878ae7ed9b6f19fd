/*
 * Builds the main window's command strip and keeps it fitted to its width. The constructor fills
 * one menu per group, then for each group in kGroups order a panel of buttons and a fold button
 * inside a flow layout in a scroll box, then the small menu, the collapse arrow and the batch area
 * (batch mode, output folder, Start). The per-group vectors (menus, panels, fold buttons, labels,
 * has-commands flags) are pushed in that order, so each vector's index is the kGroups index.
 * LayoutMenus applies Config's menu sizing: supercompact shows only the small menu, the other
 * sizings show the groups and scale their controls. FitRows then folds groups into drop-downs,
 * last group first, until at most two rows remain, and fixes the box's height; resize events on
 * the box and on the small menu refit them.
 */
#include "gui/main/ToolStrip.h"

#include "core/Config.h"
#include "gui/core/CommandRegistry.h"
#include "gui/core/GuiText.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/FlowLayout.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <iterator>

namespace qorv {

namespace {

// Tool buttons stand in columns of this many rows.
constexpr int kButtonRows = 3;
// Fixed height of every command and fold button; Start is at least twice this.
constexpr int kButtonHeight = 24;
// The two scale factors nearly undo each other, so going to compact and back restores the heights:
// 24 becomes lround(21.6) = 22, and 22 becomes lround(24.44) = 24.
constexpr double kCompactScale = 0.9;
constexpr double kNormalScale = 1.111;
// More rows of groups than this would push the item list off a small screen: the groups fold instead.
constexpr int kMostToolRows = 2;
constexpr int kGroupSpacing = 6;
constexpr int kRowSpacing = 2;
// Between Start and the batch-mode controls, at 96 dpi.
constexpr int kStartButtonGap = 8;

// One toolbar group: its command group, the translation key of its title and the English title
// passed to Tr with that key.
struct TGroupTitle {
    TCommandGroup Group;
    const char* Key;
    const char* English;
};

// The order here sets the panels' order, the index of every per-group vector and the folding
// order: FitRows folds from the end, so Help folds first.
constexpr TGroupTitle kGroups[] = {
    {TCommandGroup::Add, "lang.lbltoolbaradd", "Add"},
    {TCommandGroup::List, "lang.lbltoolbarlist", "List"},
    {TCommandGroup::Options, "lang.lbltoolbaroptions", "Options"},
    {TCommandGroup::NameCollisionRule, "lang.lbltoolbarnamecollisionrule", "Name collision rule"},
    {TCommandGroup::Tools, "lang.lbltoolbartools", "Tools"},
    {TCommandGroup::Help, "lang.lbltoolbarhelp", "Help"},
};
constexpr int kGroupCount = static_cast<int>(std::size(kGroups));

// groupIndex must lie in [0, kGroupCount); there is no range check.
QString GroupTitle(int groupIndex) {
    return Tr(kGroups[groupIndex].Key, kGroups[groupIndex].English);
}

// A button that mirrors one action; its object name is the action's name plus "_button", and its
// tooltip is the action's text without ampersands.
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
    // The button is the context object, so the connection ends when the button is destroyed.
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setVisible(action->isVisible()); });
    return button;
}

} // namespace

// groupMenus_ must be complete before ToolPanel, FoldButton and BuildSmallMenu run, because
// FoldButton and BuildSmallMenu index into it.
TToolStrip::TToolStrip(TActionLookup actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
    setObjectName("pnlListMenu");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kGroupCount; ++i) {
        QMenu* menu = nullptr;
        // The collision rule group gets no menu: its drop-downs open the rule dialog instead.
        if (kGroups[i].Group != TCommandGroup::NameCollisionRule) {
            menu = new QMenu(this);
            for (const TCommandInfo& command : MainWindowCommands().All())
                if (command.Group == kGroups[i].Group) menu->addAction(Action(command.Id));
        }
        // A group with no commands stores a null menu, which BuildSmallMenu skips and FoldButton
        // passes to setMenu as is.
        groupMenus_.push_back(menu && !menu->isEmpty() ? menu : nullptr);
    }
    toolPanels_ = new QWidget(this);
    // Groups that do not fit beside each other start a second row, and past two rows fold into drop-downs:
    // every command stays in sight, none is cut.
    auto* panels = new TFlowLayout(toolPanels_, kGroupSpacing, kRowSpacing);
    for (int i = 0; i < kGroupCount; ++i) {
        panels->addWidget(ToolPanel(i));
        panels->addWidget(FoldButton(i));
    }
    BuildSmallMenu();
    // It takes the room the batch area leaves, as the full groups do.
    layout->addWidget(smallMenu_, 1);
    // The panels' box is as high as its rows at its width (FitRows).
    toolScroll_ = new QScrollArea(this);
    toolScroll_->setObjectName("pnlListMenuScrollBox");
    toolScroll_->setFrameShape(QFrame::NoFrame);
    toolScroll_->setWidgetResizable(true);
    toolScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The box can never be narrower than the flow layout's minimum width.
    toolScroll_->setMinimumWidth(panels->minimumSize().width());
    toolScroll_->setWidget(toolPanels_);
    // Resizes of the box reach eventFilter, which calls FitRows.
    toolScroll_->installEventFilter(this);
    layout->addWidget(toolScroll_, 1);
    // The way from the full groups to the small menu, as the small menu's arrow is the way back.
    collapse_ = new QToolButton(this);
    collapse_->setObjectName("imgSmallMenuCollapse");
    collapse_->setArrowType(Qt::UpArrow);
    collapse_->setToolTip(WithoutAmpersands(Action("menu_sizing_supercompact")->text()));
    connect(collapse_, &QToolButton::clicked, this, [this] { SetMenuSizing("supercompact"); });
    layout->addWidget(collapse_, 0, Qt::AlignTop);
    layout->addWidget(BuildBatchArea());

    for (const auto& [id, sizing] : {std::pair{"menu_sizing_normal", "normal"},
                                     {"menu_sizing_compact", "compact"},
                                     {"menu_sizing_supercompact", "supercompact"}})
        connect(Action(id), &QAction::triggered, this, [this, sizing = QString(sizing)] { SetMenuSizing(sizing); });
    // Stores the "group names" choice and reports it; the strip does not relayout here.
    connect(Action("menu_group_names"), &QAction::triggered, this, [this](bool on) {
        Config().MenuGroupNames = on;
        emit menuSettingsChanged();
    });
    // The settings dialog's caption, so that the two places read alike.
    quickAddAction_ = new QAction(Tr("lang.chkshowmethodbuttonbar", "Show add method button bar"), this);
    quickAddAction_->setObjectName("mniShowMethodButtonBar");
    quickAddAction_->setCheckable(true);
    connect(quickAddAction_, &QAction::triggered, this, [this](bool on) {
        Config().MethodQuickAdd = on;
        emit quickAddChanged();
    });
    // A right click on the strip opens ShowLayoutMenu at that point.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &TToolStrip::ShowLayoutMenu);
}

// Must be called once per group, in index order: it pushes the label, the has-commands flag and
// the panel at that group's index.
QWidget* TToolStrip::ToolPanel(int groupIndex) {
    const TCommandGroup group = kGroups[groupIndex].Group;
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("pnlMenu%1").arg(groupIndex));
    // The separator belongs to the group, so that it goes along when the group starts a new row.
    auto* outer = new QHBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    // Every group but the first starts with a vertical line.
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
    auto* label = new QLabel(GroupTitle(groupIndex), panel);
    label->setAlignment(Qt::AlignHCenter);
    groupLabels_.push_back(label);
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    int index = 0;
    for (const TCommandInfo& command : MainWindowCommands().All()) {
        if (command.Group != group) continue;
        // The buttons fill column by column, three rows high: seven commands go to rows
        // 0,1,2,0,1,2,0 and columns 0,0,0,1,1,1,2.
        grid->addWidget(CommandButton(Action(command.Id), panel), index % kButtonRows, index / kButtonRows);
        ++index;
    }
    // The rule group shows a combo across two columns and three caption-and-edit rows, all three
    // rows hidden at first.
    if (group == TCommandGroup::NameCollisionRule) {
        collisionCombo_ = new QComboBox(panel);
        collisionCombo_->setObjectName("mnNameCollisionRule");
        grid->addWidget(collisionCombo_, 0, 0, 1, 2);
        // Fills in the edit pointer and the row's widget list passed by reference, so that the
        // rows can be shown or hidden together.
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
        // Makes the rule group count as having commands even when no command button was added.
        index = 1;
    }
    // FitRows and RowsFor skip groups whose flag is false, so such a group never shows as a panel
    // or as a fold button.
    groupHasCommands_.push_back(index > 0);
    // A group whose commands are not built yet takes no room.
    if (index == 0) panel->hide();
    layout->addWidget(label);
    layout->addLayout(grid);
    layout->addStretch();
    groupPanels_.push_back(panel);
    return panel;
}

// The group as one drop-down of its commands, shown in place of its panel when the strip is short of room. The
// rule group's drop-down opens the rule dialog, which edits what its panel shows.
QToolButton* TToolStrip::FoldButton(int groupIndex) {
    // Created hidden; FitRows shows it in place of its panel once the group is folded.
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("pnlMenu%1Folded").arg(groupIndex));
    // The title is set after the default action, so the button shows the group's title rather than
    // the action's text.
    if (kGroups[groupIndex].Group == TCommandGroup::NameCollisionRule) {
        button->setDefaultAction(Action("name_collision_rule"));
        button->setText(GroupTitle(groupIndex));
    } else {
        button->setText(GroupTitle(groupIndex));
        button->setPopupMode(QToolButton::InstantPopup);
        button->setMenu(groupMenus_[groupIndex]);
    }
    button->setAutoRaise(true);
    button->setFixedHeight(kButtonHeight);
    button->hide();
    foldButtons_.push_back(button);
    return button;
}

// The small menu has one drop-down per group with commands. The rule group gets a button for the
// rule dialog, the Import button comes just before Help, and a down arrow at the end leads back to
// the full groups.
void TToolStrip::BuildSmallMenu() {
    smallMenu_ = new QWidget(this);
    smallMenu_->setObjectName("pnlSmallMenu");
    // The buttons start a second row where the batch area leaves them too little room: in one row they made the
    // folded strip wider than the full groups, and a narrow window grew off the screen when they folded.
    auto* layout = new TFlowLayout(smallMenu_, kGroupSpacing, kRowSpacing);
    for (int i = 0; i < kGroupCount; ++i) {
        if (kGroups[i].Group == TCommandGroup::Help) layout->addWidget(SmallMenuImportButton());
        if (kGroups[i].Group == TCommandGroup::NameCollisionRule) {
            // The rule has no menu of its own: its button opens the rule dialog.
            auto* button = new QToolButton(smallMenu_);
            button->setObjectName("tbSmallMenuNameCollision");
            button->setDefaultAction(Action("name_collision_rule"));
            layout->addWidget(button);
            continue;
        }
        if (!groupMenus_[i]) continue;
        auto* button = new QToolButton(smallMenu_);
        button->setText(GroupTitle(i));
        button->setPopupMode(QToolButton::InstantPopup);
        button->setMenu(groupMenus_[i]);
        layout->addWidget(button);
    }
    auto* expand = new QToolButton(smallMenu_);
    expand->setObjectName("imgSmallMenuExpand");
    expand->setArrowType(Qt::DownArrow);
    connect(expand, &QToolButton::clicked, this, [this] {
        // Goes back to the sizing kept in MenuSizing2; when that is empty, the arrow does nothing.
        if (!Config().MenuSizing2.empty()) SetMenuSizing(Q(Config().MenuSizing2));
    });
    layout->addWidget(expand);
    // Its resizes reach eventFilter, which calls FitSmallMenuRows.
    smallMenu_->installEventFilter(this);
}

// The two CSV imports have a button of their own in the small menu, as the Import button drops them down
// among the full groups.
QToolButton* TToolStrip::SmallMenuImportButton() {
    QAction* import = Action("import");
    auto* menu = new QMenu(this);
    menu->setObjectName("PopupSmallMenuImport");
    menu->addAction(Action("import_files_csv"));
    menu->addAction(Action("import_data_csv"));
    auto* button = new QToolButton(smallMenu_);
    button->setObjectName("tbSmallMenuImport");
    button->setText(import->text());
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    button->setEnabled(import->isEnabled());
    connect(import, &QAction::changed, button, [button, import] { button->setEnabled(import->isEnabled()); });
    return button;
}

// A two-row grid (batch mode combo with the file and folder mode buttons; output folder label,
// edit, folder and tag buttons) with Start beside it, at index 1 of the outer row.
QWidget* TToolStrip::BuildBatchArea() {
    auto* area = new QWidget;
    batchArea_ = area;
    area->setObjectName("pnlBatchMode");
    auto* outer = new QHBoxLayout(area);
    outer->setContentsMargins(0, 0, 0, 0);
    // The gap between the grid and Start is kStartButtonGap taken as 96-dpi pixels and passed
    // through ScaleForDpi.
    outer->setSpacing(TAppGuiHelper::ScaleForDpi(kStartButtonGap, 96));
    batchModeInner_ = new QWidget(area);
    batchModeInner_->setObjectName("pnlBatchModeInner");
    auto* layout = new QGridLayout(batchModeInner_);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* inner = batchModeInner_;
    batchModeCombo_ = new QComboBox(inner);
    batchModeCombo_->setObjectName("cbBatchMode");
    auto* fileModeButton = new QToolButton(inner);
    fileModeButton->setDefaultAction(Action("file_mode"));
    auto* folderModeButton = new QToolButton(inner);
    folderModeButton->setDefaultAction(Action("folder_mode"));
    outputFolderLabel_ = new QLabel(Tr("lang.lbloutputfolder", "Output folder:"), inner);
    outputFolderEdit_ = new QLineEdit(inner);
    outputFolderEdit_->setObjectName("edtOutputFolder");
    // The edit gives way to the two buttons beside it, so the row fits however narrow the list area is.
    outputFolderEdit_->setMinimumWidth(40);
    outputFolderSelect_ = new QToolButton(inner);
    outputFolderSelect_->setObjectName("btnOutputFolderSelect");
    outputFolderSelect_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    outputFolderSelect_->setToolTip(Tr("lang.txtselectfolder", "Select folder"));
    outputFolderSelect_->setAutoRaise(true);
    outputFolderTags_ = MakeInsertTagButton(outputFolderEdit_, false, nullptr, inner);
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
    // Start spans both grid rows: at least 2 × 24 = 48 pixels high.
    startButton_->setMinimumHeight(2 * kButtonHeight);
    startButton_->setToolTip(Action("start_batch")->text() + " (F9)");
    layout->addWidget(batchModeCombo_, 0, 0);
    layout->addWidget(fileModeButton, 0, 1);
    layout->addWidget(folderModeButton, 0, 2);
    layout->addWidget(outputFolderLabel_, 1, 0);
    layout->addLayout(outputFolderRow, 1, 1, 1, 2);
    outer->addWidget(batchModeInner_);
    outer->addWidget(startButton_);
    return area;
}

// left puts Start at index 0 of the outer row, before the grid; otherwise at index 1. It returns
// at once when Start is already there.
void TToolStrip::SetStartButtonLeft(bool left) {
    // Relies on the outer layout being the QHBoxLayout made in BuildBatchArea.
    auto* outer = static_cast<QHBoxLayout*>(batchArea_->layout());
    const int wanted = left ? 0 : 1;
    if (outer->indexOf(startButton_) == wanted) return;
    outer->removeWidget(startButton_);
    outer->insertWidget(wanted, startButton_);
}

// Only stores the sizing and signals; the layout follows when LayoutMenus is called.
void TToolStrip::SetMenuSizing(const QString& sizing) {
    Config().SetMenuSizing(S(sizing));
    emit menuSettingsChanged();
}

// The checks are read from Config each time the menu opens. Group names are disabled in
// supercompact, where the small menu shows no group labels.
void TToolStrip::ShowLayoutMenu(const QPoint& at) {
    QMenu menu(this);
    Action("menu_group_names")->setChecked(Config().MenuGroupNames);
    Action("menu_group_names")->setEnabled(Config().MenuSizing != "supercompact");
    menu.addAction(Action("menu_group_names"));
    quickAddAction_->setChecked(Config().MethodQuickAdd);
    menu.addAction(quickAddAction_);
    QMenu* sizing = menu.addMenu(Tr("lang.lblmenusizing", "Menu sizing"));
    for (const char* id : {"menu_sizing_supercompact", "menu_sizing_compact", "menu_sizing_normal"})
        sizing->addAction(Action(id));
    menu.addSeparator();
    QAction* settings = Action("settings");
    // The entry triggers the settings action, its text without ampersands and with "..." added.
    menu.addAction(WithoutAmpersands(settings->text()) + "...", settings, &QAction::trigger);
    menu.exec(mapToGlobal(at));
}

// The sizing actions' checks are kept in step with Config. In supercompact only the small menu
// shows, and the groups are neither scaled nor fitted.
void TToolStrip::LayoutMenus() {
    const std::string& sizing = Config().MenuSizing;
    Action("menu_sizing_normal")->setChecked(sizing == "normal");
    Action("menu_sizing_compact")->setChecked(sizing == "compact");
    Action("menu_sizing_supercompact")->setChecked(sizing == "supercompact");
    if (sizing == "supercompact") {
        toolScroll_->hide();
        collapse_->hide();
        smallMenu_->show();
        return;
    }
    smallMenu_->hide();
    toolScroll_->show();
    collapse_->show();
    // Comparing controlScale_ with 1 keeps repeated calls from applying a factor twice: compact
    // scales down only from the normal size, and the others scale up only from the compact size.
    if (sizing == "compact" && controlScale_ > 1)
        ScaleMenuControls(kCompactScale);
    else if (sizing != "compact" && controlScale_ < 1)
        ScaleMenuControls(kNormalScale);
    for (QLabel* label : groupLabels_)
        label->setVisible(Config().MenuGroupNames);
    FitRows();
    // Once more when the sizes just set have reached every layout.
    QTimer::singleShot(0, this, &TToolStrip::FitRows);
}

// With two shown groups 100 and 120 wide, the sum is 100 + (120 + 6), plus the batch area, the
// collapse arrow and 15. In supercompact it is the batch area plus 1.3 times the small menu.
int TToolStrip::NeededWidth() const {
    int needed = batchArea_->sizeHint().width();
    if (Config().MenuSizing == "supercompact") return needed + static_cast<int>(smallMenu_->sizeHint().width() * 1.3);
    int shown = 0;
    for (int i = 0; i < kGroupCount; ++i)
        if (groupHasCommands_[i]) needed += groupPanels_[i]->sizeHint().width() + (shown++ ? kGroupSpacing : 0);
    return needed + collapse_->sizeHint().width() + 15;
}

// Only the tool buttons, combos and line edits in the group panels change. Each one's fixed
// maximum height is used, or its size hint when its maximum is unlimited, so 24 × 0.9 becomes 22.
void TToolStrip::ScaleMenuControls(double factor) {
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

// Counts the rows a flow of the shown groups would take at this width, with the last `folded`
// groups taken as their fold buttons. For width 300 and three items 120 wide, x runs 0, 126, 252,
// and the third item starts row 2.
int TToolStrip::RowsFor(int width, int folded) const {
    int rows = 0, x = 0;
    for (int i = 0; i < kGroupCount; ++i) {
        if (!groupHasCommands_[i]) continue;
        const QWidget* shown = i >= kGroupCount - folded ? static_cast<QWidget*>(foldButtons_[i]) : groupPanels_[i];
        const int itemWidth = shown->sizeHint().width();
        // The x > 0 test lets an item wider than the whole width take a row of its own instead of
        // adding an empty row.
        if (rows == 0 || (x > 0 && x + itemWidth > width)) {
            ++rows;
            x = 0;
        }
        x += itemWidth + kGroupSpacing;
    }
    return rows;
}

// Zero when the full groups are hidden, as in supercompact.
int TToolStrip::ToolRows() const {
    return toolScroll_->isHidden() ? 0 : RowsFor(toolScroll_->width(), folded_);
}

// fitting_ stops reentry: the changes of visibility and height made here can resize the box, and
// the resize comes back through eventFilter.
void TToolStrip::FitRows() {
    if (toolScroll_->isHidden() || fitting_) return;
    fitting_ = true;
    // The groups' own layouts first: their heights change with the menu size before they are laid out again.
    for (QWidget* panel : groupPanels_)
        if (panel->layout()) panel->layout()->activate();
    const int width = toolScroll_->width();
    int folded = 0;
    // Folds one more group at a time, from the last, until at most two rows remain or every group
    // is folded.
    while (folded < kGroupCount && RowsFor(width, folded) > kMostToolRows)
        ++folded;
    // Visibility changes only when the count of folded groups changes; groups without commands
    // stay hidden either way.
    if (folded != folded_) {
        folded_ = folded;
        for (int i = 0; i < kGroupCount; ++i) {
            const bool fold = i >= kGroupCount - folded_;
            groupPanels_[i]->setVisible(groupHasCommands_[i] && !fold);
            foldButtons_[i]->setVisible(groupHasCommands_[i] && fold);
        }
    }
    QLayout* rows = toolPanels_->layout();
    rows->invalidate();
    toolScroll_->setMinimumWidth(rows->minimumSize().width());
    const int height = rows->heightForWidth(width);
    // heightForWidth may return -1; the height is set only when positive and different, so an
    // unchanged height causes no extra resize.
    if (height > 0 && toolScroll_->height() != height) toolScroll_->setFixedHeight(height);
    fitting_ = false;
}

// Makes the small menu exactly as high as its flow layout needs at its current width.
void TToolStrip::FitSmallMenuRows() {
    const int height = smallMenu_->layout()->heightForWidth(smallMenu_->width());
    if (height > 0 && smallMenu_->height() != height) smallMenu_->setFixedHeight(height);
}

bool TToolStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == toolScroll_ && event->type() == QEvent::Resize) FitRows();
    if (watched == smallMenu_ && event->type() == QEvent::Resize) FitSmallMenuRows();
    // The event is passed on, never consumed: the watched widgets still handle their resizes.
    return QWidget::eventFilter(watched, event);
}

} // namespace qorv
