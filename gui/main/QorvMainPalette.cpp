// The command palette of the main window: every command of its menus and buttons found by typing some of its
// letters in order, opened from the button above the list or Ctrl+P.
#include "gui/main/QorvMain.h"

#include "core/Config.h"
#include "gui/core/CommandPalette.h"
#include "gui/core/GuiText.h"
#include "gui/main/ItemGridView.h"
#include "gui/main/ThemeIcons.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace qorv {

namespace {

// Number of recent-method-list entries the palette registers; a slot past the end of
// Config().RecentMethods yields an empty caption. For example, with 3 recent paths, slots 3 to 9
// give an empty string.
constexpr int kRecentListSlots = 10;
// Width of the edit while the palette is closed, and the lower bound when it opens.
constexpr int kClosedWidth = 100;
// Upper bound of the open width. OpenCommandPalette takes the row width minus 16, clamped between
// the two: a row of 400 gives 384, a row of 1000 gives 500, and a row of 90 gives 100.
constexpr int kOpenWidth = 500;
// The open list is this many line heights tall plus 4. With 18-pixel lines that is 20 * 18 + 4 =
// 364.
constexpr int kVisibleLines = 20;

} // namespace

// The edit and the list both get this window as their event filter, so their focus and key events
// reach the window before the widgets themselves.
QWidget* TQorvMain::BuildCommandPaletteRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName("pnlListTop");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(2);
    // The stretch comes first, so the button and the edit sit at the right end of the row.
    layout->addStretch();
    paletteButton_ = new QToolButton(row);
    paletteButton_->setObjectName("btnCommandPalette");
    paletteButton_->setIcon(TThemeIcons::ThemeIcon("system-search"));
    paletteButton_->setText(">");
    paletteButton_->setAutoRaise(true);
    paletteButton_->setToolTip(Tr("lang.btncommandpalette", "Command palette"));
    layout->addWidget(paletteButton_);
    paletteEdit_ = new QLineEdit(row);
    paletteEdit_->setObjectName("edtCommandPalette");
    // Focus reaches the edit only from a click, the button or Ctrl+P, not from Tab.
    paletteEdit_->setFocusPolicy(Qt::ClickFocus);
    paletteEdit_->setPlaceholderText(QKeySequence("Ctrl+P").toString(QKeySequence::NativeText));
    paletteEdit_->setFixedWidth(kClosedWidth);
    paletteEdit_->installEventFilter(this);
    layout->addWidget(paletteEdit_);

    // The list's parent is the window, not the row, so it can be placed over the grid at the
    // window coordinates worked out in OpenCommandPalette.
    paletteList_ = new QListWidget(this);
    paletteList_->setObjectName("lstCommandPalette");
    paletteList_->setFocusPolicy(Qt::ClickFocus);
    paletteList_->installEventFilter(this);
    paletteList_->hide();

    // Moving focus between the edit and the list sends a FocusOut before the other widget's
    // FocusIn. The 100 ms delay lets CollapseCommandPalette see the new focus holder and stay
    // open.
    paletteExitTimer_.setSingleShot(true);
    paletteExitTimer_.setInterval(100);
    connect(&paletteExitTimer_, &QTimer::timeout, this, &TQorvMain::CollapseCommandPalette);
    connect(paletteButton_, &QToolButton::clicked, this, [this] { paletteEdit_->setFocus(); });
    connect(paletteEdit_, &QLineEdit::textChanged, this, &TQorvMain::FillCommandPalette);
    connect(paletteList_, &QListWidget::itemDoubleClicked, this, [this] { RunCommandPaletteLine(); });
    // The shortcut sits on the window, so Ctrl+P works wherever focus is inside it.
    auto* open = new QAction(this);
    open->setShortcut(QKeySequence("Ctrl+P"));
    connect(open, &QAction::triggered, this, [this] { paletteEdit_->setFocus(); });
    addAction(open);
    return row;
}

// Recurses into submenus and joins their texts with " > ". For example, prefix "List" and submenu
// "Sort" give "List > Sort", and an empty prefix gives just "Sort". A submenu without text keeps
// its parent's prefix. Each leaf action becomes a command that triggers it.
void TQorvMain::AddMenuToPalette(const QString& prefix, const QMenu& menu, const QList<const QAction*>& excluded) {
    // The toggles are matched by text, so any action bearing the same text is skipped as well.
    const QString pairRenaming = Action("pair_renaming")->text();
    const QString autoTest = Action("auto_test")->text();
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || excluded.contains(action)) continue;
        // The two toggles are added once, as toggles, at the end.
        if (action->text() == pairRenaming || action->text() == autoTest) continue;
        // A submenu adds no command of its own, only those of its leaf actions.
        if (QMenu* sub = action->menu()) {
            const QString text = WithoutAmpersands(action->text());
            AddMenuToPalette(text.isEmpty() ? prefix : prefix.isEmpty() ? text : prefix + " > " + text, *sub, excluded);
            continue;
        }
        // The caption is the action's raw text, whereas submenu texts in the prefix go through
        // WithoutAmpersands.
        palette_->AddCommand(prefix, action->text(), [action] { action->trigger(); });
    }
}

// Each call replaces palette_ with a new, empty palette and registers every command again. The
// recent-use list from the configuration is loaded last.
void TQorvMain::BuildCommandPalette() {
    palette_ = std::make_unique<TCommandPalette>();
    // A button's caption is its text, or its tooltip when the text is empty. A button with a menu
    // contributes that menu's entries; any other button becomes a single command that clicks it.
    const auto addButton = [this](const QString& prefix, QToolButton* button) {
        const QString text = button->text().isEmpty() ? button->toolTip() : button->text();
        if (QMenu* menu = button->menu())
            AddMenuToPalette(prefix.isEmpty() ? WithoutAmpersands(text) : prefix + " > " + WithoutAmpersands(text),
                             *menu, {});
        else
            palette_->AddCommand(prefix, text, [button] { button->click(); });
    };

    // Only direct children of smallMenu_ that have both a text and a menu are taken.
    for (QToolButton* button : smallMenu_->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (!button->text().isEmpty() && button->menu()) addButton({}, button);

    // The list popup's entries that the tool menus hold already are left out.
    const QList<const QAction*> listExcluded{ListPopup()->actions().value(0), Action("add_files"), Action("list_load"),
                                             Action("list_clear"), Action("list_export")};
    // The list popup is filed under "List", minus the entries excluded above.
    AddMenuToPalette(Tr("lang.lbltoolbarlist", "List"), *ListPopup(), listExcluded);

    const QString show = Tr("lang.txtshow", "Show");
    for (const char* id : {"left_methods"})
        palette_->AddCommand(show, Action(id)->text(), [this, id] { Action(id)->trigger(); });
    palette_->AddCommand({}, Action("start_batch")->text(), [this] { Action("start_batch")->trigger(); });
    AddMenuToPalette(Tr("lang.btnaddmethod", "Add"), *methodPanel_->AddMethodMenu(), {});
    const QString methods = Tr("lang.txtmethods", "Methods");
    for (const char* id : {"method_delete", "method_clear", "method_top", "method_up", "method_down", "method_bottom"})
        palette_->AddCommand(methods, methodPanel_->MethodAction(id)->text(),
                             [this, id] { methodPanel_->MethodAction(id)->trigger(); });
    addButton({}, loadMethodsButton_);
    addButton({}, saveMethodsButton_);

    const QString load = WithoutAmpersands(loadMethodsButton_->text());
    const QString recent = Tr("lang.txtrecent", "Recent");
    // The ten recent slots are dynamic: each caption is computed from Config().RecentMethods
    // whenever it is asked for. For example, a path ending in "one.txt" in slot 0 gives "Load >
    // Recent > one.txt" when the button reads "Load".
    for (int index = 0; index < kRecentListSlots; ++index) {
        // The slot is unsigned so that it compares directly with paths.size().
        const auto slot = static_cast<std::size_t>(index);
        palette_->AddDynamic(
            load + " > " + recent + " > " + QString::number(index),
            [load, recent, slot] {
                const std::vector<std::string>& paths = Config().RecentMethods;
                if (slot >= paths.size()) return QString();
                const QString name = QFileInfo(Q(paths[slot])).fileName();
                return name.isEmpty() ? QString() : load + " > " + recent + " > " + name;
            },
            [this, slot] {
                // The bound is checked again at run time, because the recent list may have changed
                // since the caption was read.
                if (slot < Config().RecentMethods.size()) OpenRecentMethodList(Q(Config().RecentMethods[slot]));
            });
    }

    const QString options = Tr("lang.lbltoolbaroptions", "Options");
    const QString toggle = Tr("lang.txttoggle", "Toggle");
    // The two toggles are registered here, after everything else, as "Toggle" plus their
    // lowercased text.
    for (const char* id : {"pair_renaming", "auto_test"})
        palette_->AddCommand(options, toggle + ' ' + WithoutAmpersands(Action(id)->text()).toLower(),
                             [this, id] { Action(id)->trigger(); });
    palette_->LoadRecent(Config().CommandPaletteRecent);
}

// Widens the edit, hides the button and places the list 2 pixels below the edit. The list's real
// height is set only after filling, since sizeHintForRow(0) needs a row; with no rows the font
// height is used instead.
void TQorvMain::OpenCommandPalette() {
    paletteEdit_->clear();
    QWidget* row = paletteEdit_->parentWidget();
    const int width = std::max(kClosedWidth, std::min(kOpenWidth, row->width() - 16));
    paletteEdit_->setFixedWidth(width);
    paletteButton_->hide();
    // The layout is applied at once so that mapTo reads the edit's new position rather than its
    // closed one.
    row->layout()->activate();
    const QPoint below = paletteEdit_->mapTo(this, QPoint(0, paletteEdit_->height() + 2));
    paletteList_->setGeometry(below.x(), below.y(), width, 10);
    paletteList_->show();
    paletteList_->raise();
    // Filling has to follow show(), because FillCommandPalette does nothing while the list is
    // hidden.
    FillCommandPalette();
    const int line = std::max(paletteList_->sizeHintForRow(0), paletteList_->fontMetrics().height());
    paletteList_->setFixedHeight(kVisibleLines * line + 4);
}

void TQorvMain::FillCommandPalette() {
    // While the list is hidden, edits are ignored; this includes the textChanged sent by clear()
    // in CollapseCommandPalette.
    if (!paletteList_->isVisible()) return;
    paletteList_->setUpdatesEnabled(false);
    paletteList_->clear();
    paletteList_->addItems(palette_->Lines(paletteEdit_->text()));
    // The first match is made current and selected, so Enter runs it straight away.
    if (paletteList_->count() > 0) paletteList_->setCurrentRow(0);
    paletteList_->setUpdatesEnabled(true);
}

// Runs the current line only if it is also selected; Up from the first row leaves it current but
// unselected. The command is found again by its caption text. Focus moves to the grid before the
// command runs, so the collapse started by the timer finds neither palette widget focused.
bool TQorvMain::RunCommandPaletteLine() {
    const QListWidgetItem* line = paletteList_->currentItem();
    if (!line || !line->isSelected() || line->text().isEmpty()) return false;
    TCommand* command = palette_->FindByCaption(line->text());
    if (!command) return false;
    palette_->MarkUsed(command);
    grid_->setFocus();
    paletteExitTimer_.start();
    command->Execute();
    return true;
}

void TQorvMain::CollapseCommandPalette() {
    // The timer is stopped because this method can also be called directly.
    paletteExitTimer_.stop();
    // If focus is still in the palette (for example, a click moved it from the edit to the list),
    // the palette stays open.
    if (paletteEdit_->hasFocus() || paletteList_->hasFocus()) return;
    paletteEdit_->setFixedWidth(kClosedWidth);
    paletteList_->hide();
    paletteEdit_->clear();
    paletteButton_->show();
}

// Focus events on either widget open or schedule closing the palette. Keys are handled only for
// the edit, which keeps focus while steering the list. A return of true consumes the key.
bool TQorvMain::CommandPaletteEvent(QObject* watched, QEvent* event) {
    if (watched != paletteEdit_ && watched != paletteList_) return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        OpenCommandPalette();
        // Returning false lets the widget still receive its own focus event.
        return false;
    case QEvent::FocusOut:
        paletteExitTimer_.start();
        return false;
    case QEvent::KeyPress:
        break;
    default:
        return false;
    }
    // Keys pressed in the list itself go to the list unchanged.
    if (watched != paletteEdit_) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const int row = paletteList_->currentRow();
    const bool selected = paletteList_->currentItem() && paletteList_->currentItem()->isSelected();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        RunCommandPaletteLine();
        return true;
    case Qt::Key_Escape:
        // Moving focus away triggers the FocusOut branch, whose timer then closes the palette.
        grid_->setFocus();
        return true;
    case Qt::Key_Up:
        // Up from a selected row 0 sets row -1, so nothing is selected and Enter does nothing.
        if (selected && row == 0)
            paletteList_->setCurrentRow(-1);
        else if (selected)
            paletteList_->setCurrentRow(row - 1);
        return true;
    case Qt::Key_Down:
        // With nothing selected, Down selects the current row, or row 0 when there is none. From a
        // selected row it moves down but stops at the last one; with 5 lines, row 4 stays at 4.
        if (!selected)
            paletteList_->setCurrentRow(row < 0 ? 0 : row);
        else if (row < paletteList_->count() - 1)
            paletteList_->setCurrentRow(row + 1);
        return true;
    // Returning false passes every other key, including typed letters, on to the edit.
    default:
        return false;
    }
}

} // namespace qorv
