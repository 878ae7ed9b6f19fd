/*
 * Builds the command palette of the main window: a search button and a line edit in the bar above
 * the list, and a result list that floats over the window below them. Fill walks the menus,
 * buttons and actions it is handed and registers each as a command with the TCommandPalette. Focus
 * entering the edit opens the palette, and typing refills the lines from the palette's filter.
 * Enter or a double click runs the selected line. Focus leaving both the edit and the list
 * collapses the bar again after a short delay.
 */
#include "gui/main/CommandPaletteBar.h"

#include "core/Config.h"
#include "gui/core/CommandPalette.h"
#include "gui/core/CommandRegistry.h"
#include "gui/core/GuiText.h"
#include "gui/main/ItemListPanel.h"
#include "gui/main/MethodPanel.h"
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

// Ten recent-list slots are registered whether or not that many recent method lists exist; a slot
// past the end of Config().RecentMethods yields an empty caption.
constexpr int kRecentListSlots = 10;
// Open clamps the edit between these widths: a bar 300 wide gives 284, a bar 90 wide gives 100.
constexpr int kClosedWidth = 100;
constexpr int kOpenWidth = 500;
constexpr int kVisibleLines = 20;

} // namespace

TCommandPaletteBar::TCommandPaletteBar(QWidget& window, QWidget* parent)
    : QWidget(parent), window_(window), palette_(std::make_unique<TCommandPalette>()) {
    setObjectName("pnlListTop");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(2);
    layout->addStretch();
    button_ = new QToolButton(this);
    button_->setObjectName("btnCommandPalette");
    button_->setIcon(TThemeIcons::ThemeIcon("system-search"));
    button_->setText(">");
    button_->setAutoRaise(true);
    button_->setToolTip(Tr("lang.btncommandpalette", "Command palette"));
    layout->addWidget(button_);
    edit_ = new QLineEdit(this);
    edit_->setObjectName("edtCommandPalette");
    // The edit takes focus by click, the button or Ctrl+P, never by Tab, so tabbing through the
    // window does not open the palette.
    edit_->setFocusPolicy(Qt::ClickFocus);
    edit_->setPlaceholderText(QKeySequence("Ctrl+P").toString(QKeySequence::NativeText));
    edit_->setFixedWidth(kClosedWidth);
    // Both widgets are filtered, because focus moving between them must neither close the palette
    // nor refill it.
    edit_->installEventFilter(this);
    layout->addWidget(edit_);

    // The list belongs to the window rather than the bar, so it can lie over the widgets below;
    // Open places it in window coordinates.
    list_ = new QListWidget(&window_);
    list_->setObjectName("lstCommandPalette");
    list_->setFocusPolicy(Qt::ClickFocus);
    list_->installEventFilter(this);
    list_->hide();

    // Moving focus from the edit into the list sends FocusOut before FocusIn. The delay lets
    // Collapse see the new holder of the focus and stay open.
    exitTimer_.setSingleShot(true);
    exitTimer_.setInterval(100);
    connect(&exitTimer_, &QTimer::timeout, this, &TCommandPaletteBar::Collapse);
    connect(button_, &QToolButton::clicked, this, [this] { edit_->setFocus(); });
    connect(edit_, &QLineEdit::textChanged, this, &TCommandPaletteBar::FillLines);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { RunLine(); });
    // Added to the window, so the shortcut works wherever the focus lies in it; focusing the edit
    // opens the palette through eventFilter.
    auto* open = new QAction(&window_);
    open->setShortcut(QKeySequence("Ctrl+P"));
    connect(open, &QAction::triggered, this, [this] { edit_->setFocus(); });
    window_.addAction(open);
}

TCommandPaletteBar::~TCommandPaletteBar() = default;

// Walks the menu recursively and joins submenu captions with " > ". A submenu with an empty
// caption adds its entries under the parent's prefix. Each leaf runs by triggering its action.
void TCommandPaletteBar::AddMenu(const QString& prefix, const QMenu& menu, const QList<const QAction*>& excluded,
                                 const QStringList& toggles) {
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || excluded.contains(action)) continue;
        // Listed once, by the tool menu's entry.
        if (action->property(TItemListPanel::kMirroredCommandProperty).isValid()) continue;
        // The toggles are added once, as toggles, at the end.
        if (toggles.contains(action->text())) continue;
        if (QMenu* sub = action->menu()) {
            const QString text = WithoutAmpersands(action->text());
            AddMenu(text.isEmpty() ? prefix : prefix.isEmpty() ? text : prefix + " > " + text, *sub, excluded, toggles);
            continue;
        }
        palette_->AddCommand(prefix, action->text(), [action] { action->trigger(); });
    }
}

// The toggles are skipped wherever they turn up in the menus, then added once under Options.
// LoadRecent runs last, after every command has been added.
void TCommandPaletteBar::Fill(const TSources& sources) {
    const auto action = sources.Action;
    const QStringList toggles{action("pair_renaming")->text(), action("auto_test")->text()};
    // A button without text is listed by its tool tip. A button with a menu contributes the menu's
    // entries; any other button is clicked.
    const auto addButton = [&](const QString& prefix, QToolButton* button) {
        const QString text = button->text().isEmpty() ? button->toolTip() : button->text();
        if (QMenu* menu = button->menu())
            AddMenu(prefix.isEmpty() ? WithoutAmpersands(text) : prefix + " > " + WithoutAmpersands(text), *menu, {},
                    toggles);
        else
            palette_->AddCommand(prefix, text, [button] { button->click(); });
    };

    // The web site's commands are not offered without a site (they are hidden then).
    QList<const QAction*> hidden;
    // Only the small-menu pass leaves out the hidden web-site actions.
    for (const QString& id : WebSiteCommands())
        if (!action(id)->isVisible()) hidden << action(id);
    for (QToolButton* button : sources.SmallMenu->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        // The imports are listed once, under Tools.
        if (button->text().isEmpty() || button->objectName() == "tbSmallMenuImport") continue;
        if (QMenu* menu = button->menu())
            AddMenu(WithoutAmpersands(button->text()), *menu, hidden, toggles);
        else
            addButton({}, button);
    }

    // The list popup's entries that the tool menus hold already are left out.
    const QList<const QAction*> listExcluded{sources.ListPopup->actions().value(0), action("list_export")};
    AddMenu(Tr("lang.lbltoolbarlist", "List"), *sources.ListPopup, listExcluded, toggles);

    const QString show = Tr("lang.txtshow", "Show");
    for (QToolButton* button : sources.PageButtons)
        if (!button->isHidden()) addButton(show, button);
    palette_->AddCommand({}, action("start_batch")->text(), [action] { action("start_batch")->trigger(); });
    TMethodPanel* methodPanel = sources.Methods;
    AddMenu(Tr("lang.btnaddmethod", "Add"), *methodPanel->AddMethodMenu(), {}, toggles);
    const QString methods = Tr("lang.txtmethods", "Methods");
    for (const char* id : {"method_delete", "method_clear", "method_top", "method_up", "method_down", "method_bottom"})
        palette_->AddCommand(methods, methodPanel->MethodAction(id)->text(),
                             [methodPanel, id] { methodPanel->MethodAction(id)->trigger(); });
    addButton({}, sources.LoadMethodsButton);
    addButton({}, sources.SaveMethodsButton);

    const QString load = WithoutAmpersands(sources.LoadMethodsButton->text());
    const QString recent = Tr("lang.txtrecent", "Recent");
    const auto openRecent = sources.OpenRecentMethodList;
    // The lambdas capture the slot number, not a path, so a slot reads Config().RecentMethods when
    // it is listed or run. With two recent paths, slot 3 gives an empty caption, and running it is
    // refused by the second bounds check.
    for (int index = 0; index < kRecentListSlots; ++index) {
        const auto slot = static_cast<std::size_t>(index);
        palette_->AddDynamic(
            load + " > " + recent + " > " + QString::number(index),
            [load, recent, slot] {
                const std::vector<std::string>& paths = Config().RecentMethods;
                if (slot >= paths.size()) return QString();
                const QString name = QFileInfo(Q(paths[slot])).fileName();
                return name.isEmpty() ? QString() : load + " > " + recent + " > " + name;
            },
            [openRecent, slot] {
                if (slot < Config().RecentMethods.size()) openRecent(Q(Config().RecentMethods[slot]));
            });
    }

    const QString options = Tr("lang.lbltoolbaroptions", "Options");
    const QString toggle = Tr("lang.txttoggle", "Toggle");
    for (const char* id : {"pair_renaming", "auto_test"})
        palette_->AddCommand(options, toggle + ' ' + WithoutAmpersands(action(id)->text()).toLower(),
                             [action, id] { action(id)->trigger(); });
    palette_->LoadRecent(Config().CommandPaletteRecent);
}

void TCommandPaletteBar::Open() {
    edit_->clear();
    const int width = std::max(kClosedWidth, std::min(kOpenWidth, this->width() - 16));
    edit_->setFixedWidth(width);
    button_->hide();
    // The layout is activated first, so the edit's new width and the hidden button are in place
    // before its position is mapped.
    layout()->activate();
    const QPoint below = edit_->mapTo(&window_, QPoint(0, edit_->height() + 2));
    // The height of 10 only holds the list until the lines are filled; a row's height can be
    // measured only once rows exist.
    list_->setGeometry(below.x(), below.y(), width, 10);
    list_->show();
    list_->raise();
    FillLines();
    // With no lines, sizeHintForRow(0) is no use, so the font height takes over. A line of 18
    // gives 20 × 18 + 4 = 364 pixels.
    const int line = std::max(list_->sizeHintForRow(0), list_->fontMetrics().height());
    list_->setFixedHeight(kVisibleLines * line + 4);
}

void TCommandPaletteBar::FillLines() {
    // Open clears the edit before the list is shown, and Collapse hides the list before it clears
    // the edit, so neither clear refills the lines.
    if (!list_->isVisible()) return;
    list_->setUpdatesEnabled(false);
    list_->clear();
    list_->addItems(palette_->Lines(edit_->text()));
    // The top match is made current so that Enter runs it at once.
    if (list_->count() > 0) list_->setCurrentRow(0);
    list_->setUpdatesEnabled(true);
}

bool TCommandPaletteBar::RunLine() {
    const QListWidgetItem* line = list_->currentItem();
    // After Up from the first row nothing is selected, and Enter then runs nothing.
    if (!line || !line->isSelected() || line->text().isEmpty()) return false;
    TCommand* command = palette_->FindByCaption(line->text());
    if (!command) return false;
    palette_->MarkUsed(command);
    // Focus leaves the palette before the command runs, so the started timer collapses it even
    // when the command opens a window of its own.
    if (focusAfter_) focusAfter_->setFocus();
    exitTimer_.start();
    command->Execute();
    return true;
}

void TCommandPaletteBar::Collapse() {
    exitTimer_.stop();
    // Focus returned to the edit or the list within the delay keeps the palette open.
    if (edit_->hasFocus() || list_->hasFocus()) return;
    edit_->setFixedWidth(kClosedWidth);
    list_->hide();
    edit_->clear();
    button_->show();
}

bool TCommandPaletteBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_ && watched != list_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // A click into the open list keeps its filter and lines: refilled under the click, the press would
        // land on whatever line came to lie there, and a double click would run a command nobody chose.
        if (watched == edit_) Open();
        return false;
    case QEvent::FocusOut:
        exitTimer_.start();
        return false;
    case QEvent::KeyPress:
        // Only keys in the edit are handled here; the list handles its own keys.
        return watched == edit_ && EditKeyPressed(static_cast<QKeyEvent*>(event)->key());
    default:
        return false;
    }
}

// Returns true for the keys it handles, so the line edit never sees them. Up and Down move the
// list's current row while the caret stays in the edit.
bool TCommandPaletteBar::EditKeyPressed(int key) {
    const int row = list_->currentRow();
    const bool selected = list_->currentItem() && list_->currentItem()->isSelected();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        RunLine();
        return true;
    case Qt::Key_Escape:
        if (focusAfter_) focusAfter_->setFocus();
        return true;
    case Qt::Key_Up:
        if (selected && row == 0)
            list_->setCurrentRow(-1);
        else if (selected)
            list_->setCurrentRow(row - 1);
        return true;
    case Qt::Key_Down:
        // With nothing selected, Down selects the current row again, or the first row when there
        // is no current row.
        if (!selected)
            list_->setCurrentRow(row < 0 ? 0 : row);
        else if (row < list_->count() - 1)
            list_->setCurrentRow(row + 1);
        return true;
    default:
        return false;
    }
}

} // namespace qorv
