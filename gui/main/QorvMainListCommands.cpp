// The main window's commands on the item list: the list and column popups, marking, removing, sorting,
// copying, searching, overriding a new name, opening an item's folder, pair renaming and thumbnails.
#include "gui/main/QorvMain.h"

#include "core/Config.h"
#include "core/ItemSort.h"
#include "core/Lang.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/core/ThemeColors.h"
#include "gui/dialogs/InsertTagWindow.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/ItemGridView.h"
#include "gui/main/ThemeIcons.h"
#include "tags/PreparedTags.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <random>

namespace qorv {

namespace {

// Shows the file selected in the desktop's file manager; a desktop without the file-manager service opens the
// folder instead.
void ShowInFileManager(const QString& path) {
    // Asks the desktop's file manager over the session bus to show the file; the arguments are a
    // list of one file URL and an empty startup id.
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Blocks for up to 3000 milliseconds; an error reply or a timeout gives a type other than
    // ReplyMessage, and the fallback then opens the file's folder without selecting the file.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace

// OpenContainingFolder goes only through this function object, so assigning another callable to it
// changes how every item's folder is shown.
std::function<void(const QString& path)> TQorvMain::FolderOpener = ShowInFileManager;

// Runs the tag window on a line edit and check box that live only for this call; the box is
// offered only when the caller passes a flag. Cancel gives nullopt and leaves the flag as it was,
// while an accepted empty text comes back as an empty string, which callers can tell apart from
// cancel.
std::optional<QString> TQorvMain::AskPattern(const QString& caption, const QString& value, bool* regularExpression) {
    QLineEdit edit(value);
    QCheckBox regex;
    if (regularExpression) regex.setChecked(*regularExpression);
    if (!TInsertTagWnd::Execute(&edit, false, regularExpression ? &regex : nullptr, this, caption)) return std::nullopt;
    if (regularExpression) *regularExpression = regex.isChecked();
    return edit.text();
}

void TQorvMain::BuildListCommands() {
    // Helper for the popups' own entries: adds the action, names it, connects a lambda or member
    // function, and records it in listActions_, where the pattern commands read their captions and
    // ListAction finds them. Reusing a name would replace the earlier entry in the map.
    const auto add = [this](QMenu* menu, const char* name, const QString& text, auto handler) {
        auto* action = menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
        listActions_[name] = action;
        return action;
    };

    // The list popup mixes the window's actions, whose enabled and checked state shows here as
    // well, with entries of its own made by add.
    listPopup_ = new QMenu(this);
    listPopup_->setObjectName("PopupList");
    QMenu* move = listPopup_->addMenu(Tr("lang.mnimoveselected", "Move Selected"));
    // These four are enabled only while there is a current item, as SelectionChanged sets them.
    for (const char* id : {"list_top", "list_up", "list_down", "list_bottom"})
        move->addAction(Action(id));

    QMenu* mark = listPopup_->addMenu(Tr("lang.mnimark", "Mark"));
    // The second argument is true for the entries acting on the selection and false for those
    // acting on the whole list.
    add(mark, "mniMarkSelected", Tr("lang.mnimarkselected", "Mark selected"),
        [this] { grid_->Helper().SetChecked(true, true); });
    add(mark, "mniUnmarkSelected", Tr("lang.mniunmarkselected", "Unmark selected"),
        [this] { grid_->Helper().SetChecked(false, true); });
    add(mark, "mniMarkAll", Tr("lang.mnimarkall", "Mark all"), [this] { grid_->Helper().SetChecked(true, false); });
    add(mark, "mniMarkNone", Tr("lang.mnimarknone", "Mark none"), [this] { grid_->Helper().SetChecked(false, false); });
    add(mark, "mniInverseMarks", Tr("lang.mniinversemarks", "Inverse marks"), &TQorvMain::InverseMarks);
    mark->addSeparator();
    // The caption is read from the action when it is triggered, so the dialog's title is the
    // translated menu text without its & marks.
    add(mark, "mniMarkByPattern", Tr("lang.mnimarkbypattern", "Mark by pattern..."),
        [this] { MarkByPattern(false, false, WithoutAmpersands(listActions_["mniMarkByPattern"]->text())); });
    add(mark, "mniUnmarkByPattern", Tr("lang.mniunmarkbypattern", "Unmark by pattern..."),
        [this] { MarkByPattern(true, false, WithoutAmpersands(listActions_["mniUnmarkByPattern"]->text())); });
    add(mark, "mniMarkNotMatchingPattern", Tr("lang.mnimarknotmatchingpattern", "Mark not matching pattern..."),
        [this] { MarkByPattern(false, true, WithoutAmpersands(listActions_["mniMarkNotMatchingPattern"]->text())); });
    add(mark, "mniUnmarkItemsErrors", Tr("lang.mniunmarkitemserrors", "Unmark items with errors"),
        [this] { grid_->Helper().SetCheckedOfErrorItems(false); });

    QMenu* select = listPopup_->addMenu(Tr("lang.mniselect", "Select"));
    add(select, "mniSelectAll", Tr("lang.mniselectall", "Select all"), [this] { grid_->Helper().SelectAll(); });
    add(select, "mniSelectNone", Tr("lang.mniselectnone", "Select none"),
        [this] { grid_->selectionModel()->clearSelection(); });

    QMenu* sort = listPopup_->addMenu(Tr("lang.mnisortby", "Sort by"));
    sortByColumnMenu_ = sort->addMenu(Tr("lang.mnisortbycolumn", "Column"));
    sortByColumnMenu_->setObjectName("mniSortByColumn");
    add(sort, "mniRandomizeSorting", Tr("lang.mnirandomizesorting", "Random"), &TQorvMain::RandomizeSorting);
    add(sort, "mniSortByPattern", Tr("lang.mnisortbypattern", "Pattern..."), &TQorvMain::SortByPatternCommand);

    QMenu* copy = listPopup_->addMenu(Tr("lang.mnicopy", "Copy"));
    add(copy, "mniListCopyRows", Tr("lang.mnilistcopyrows", "Selected rows"), [this] { grid_->CopySelectedRows(); });
    add(copy, "mniListCopyColumn", Tr("lang.mnilistcopycolumn", "Column"), [this] { grid_->CopyCurrentColumn(); });
    add(copy, "mniListCopyTable", Tr("lang.mnilistcopytable", "Table"), [this] { grid_->CopyTable(); });
    listPopup_->addSeparator();

    listPopup_->addAction(Action("add_files"));
    // Each removal is followed by SelectionChanged, since the current item may be gone: the move
    // entries are disabled then and the info timer starts again.
    QAction* remove = add(listPopup_, "Remove1", Tr("lang.mniremove", "Remove"), [this] {
        grid_->Helper().DeleteSelectedItems();
        SelectionChanged();
    });
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut); // the grid handles the key itself
    QMenu* special = listPopup_->addMenu(Tr("lang.mniremovespecial", "Remove special"));
    add(special, "mniRemoveErrors", Tr("lang.mniremoveerrors", "Remove items with errors"), [this] {
        grid_->Helper().DeleteErrorItems();
        SelectionChanged();
    });
    add(special, "mniRemoveUnchangedItems", Tr("lang.mniremoveunchangeditems", "Remove unchanged items"), [this] {
        grid_->Helper().DeleteUnchangedItems();
        SelectionChanged();
    });
    add(special, "mniRemoveUnmarked", Tr("lang.mniremoveunmarked", "Remove unmarked items"), [this] {
        grid_->Helper().DeleteUncheckedItems();
        SelectionChanged();
    });
    add(special, "mniRemoveByPattern", Tr("lang.mniremovebypattern", "Remove by pattern..."),
        &TQorvMain::RemoveByPatternCommand);
    listPopup_->addSeparator();

    add(listPopup_, "Open1", Tr("lang.mniopen", "Run"), [this] { grid_->OpenCurrentItem(); });
    add(listPopup_, "mniOpenContainingFolder", Tr("lang.mniopencontainingfolder", "Open containing folder"),
        &TQorvMain::OpenContainingFolder);
    listPopup_->addSeparator();
    // F2 belongs to the grid: in the method panel or an edit it keeps its own meaning.
    QAction* override = add(listPopup_, "mniOverrideNewName", Tr("lang.mnioverridenewname", "Override new filename..."),
                            &TQorvMain::OverrideNewNameCommand);
    override->setShortcut(Qt::Key_F2);
    override->setShortcutContext(Qt::WidgetShortcut);
    // Added to the grid as well as the popup, which is what lets the WidgetShortcut fire while the
    // grid has focus.
    grid_->addAction(override);
    listPopup_->addSeparator();
    listPopup_->addAction(Action("list_load"));
    listPopup_->addAction(Action("list_export"));
    listPopup_->addAction(Action("list_clear"));
    listPopup_->addSeparator();
    listPopup_->addAction(Action("list_find"));
    listPopup_->addAction(Action("list_refresh"));
    // The column submenu is rebuilt each time the popup opens, so it lists the grid's columns as
    // they are then.
    connect(listPopup_, &QMenu::aboutToShow, this, &TQorvMain::FillSortByColumnMenu);
    connect(grid_, &TItemGridView::itemMenuRequested, this, [this](QPoint at) { listPopup_->popup(at); });

    columnPopup_ = new QMenu(this);
    columnPopup_->setObjectName("PopupColumns");
    add(columnPopup_, "mniFitColumns", Tr("lang.mnifitcolumns", "Fit Columns"), [this] { grid_->FitColumns(); });
    columnPopup_->addSeparator();
    add(columnPopup_, "mniMoreColumns", Tr("lang.mnimorecolumns", "More..."), &TQorvMain::MoreColumnsCommand);
    connect(columnPopup_, &QMenu::aboutToShow, this, &TQorvMain::FillColumnPopup);
    // The header's menu request opens the column popup, which is filled just before it shows.
    connect(grid_, &TItemGridView::columnMenuRequested, this, [this](QPoint at) { columnPopup_->popup(at); });

    connect(Action("list_find"), &QAction::triggered, this, &TQorvMain::ToggleSearchBar);
    connect(Action("pair_renaming"), &QAction::triggered, this, &TQorvMain::TogglePairRenaming);
    // largeRowsChanged keeps the check in step when the row size changes elsewhere; setChecked
    // emits toggled, not triggered, so this does not loop back.
    connect(Action("thumbnails"), &QAction::triggered, this, [this](bool on) { grid_->Helper().SetLargeRows(on); });
    connect(&grid_->Helper(), &TItemsListHelper::largeRowsChanged, this,
            [this](bool large) { Action("thumbnails")->setChecked(large); });
    connect(grid_, &TItemGridView::currentItemChanged, this, &TQorvMain::SelectionChanged);
    // Sets the pair-renaming check and the move entries once at build time.
    ShowPairRenaming();
    SelectionChanged();
}

QWidget* TQorvMain::BuildSearchBar(QWidget* parent) {
    searchBar_ = new QWidget(parent);
    searchBar_->setObjectName("pnlSearch");
    auto* layout = new QHBoxLayout(searchBar_);
    layout->setContentsMargins(2, 2, 2, 2);
    searchEdit_ = new QLineEdit(searchBar_);
    searchEdit_->setObjectName("edtSearch");
    // Key presses in the edit pass through this window's eventFilter.
    searchEdit_->installEventFilter(this);
    layout->addWidget(searchEdit_, 1);
    searchColumn_ = new QComboBox(searchBar_);
    searchColumn_->setObjectName("cbSearchColumn");
    layout->addWidget(searchColumn_);
    auto* find = new QPushButton(Tr("lang.btnsearch", "Find"), searchBar_);
    find->setObjectName("btnSearch");
    layout->addWidget(find);
    searchNoResults_ = new QLabel(Tr("lang.lblsearchnoresults", "No more results"), searchBar_);
    searchNoResults_->setObjectName("lblSearchNoResults");
    searchNoResults_->setStyleSheet(TAppGuiHelper::TextColorStyle(ThemeColors().Error));
    searchNoResults_->hide();
    layout->addWidget(searchNoResults_);
    auto* close = new QToolButton(searchBar_);
    close->setObjectName("btnSearchClose");
    close->setIcon(TThemeIcons::ThemeIcon("window-close"));
    close->setText("x");
    close->setAutoRaise(true);
    layout->addWidget(close);
    connect(find, &QPushButton::clicked, this, &TQorvMain::SearchNext);
    connect(close, &QToolButton::clicked, this, &TQorvMain::CloseSearchBar);
    // A column change makes the next search start afresh; the index is -1 while the combo is being
    // cleared.
    connect(searchColumn_, &QComboBox::currentIndexChanged, this, [this](int index) {
        searchPosition_ = -1;
        if (index >= 0) grid_->Helper().SetSearchColumnIndex(index);
    });
    searchBar_->hide();
    return searchBar_;
}

// Returns true for the keys it handles, Enter and Escape, so the caller can swallow them. Any key
// hides the no-results label; a key without Shift, Ctrl or Alt also resets the position, so typing
// a new text searches from the start.
bool TQorvMain::SearchEditKey(QKeyEvent* key) {
    searchNoResults_->hide();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        SearchNext();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        CloseSearchBar();
        return true;
    }
    if (!(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) searchPosition_ = -1;
    return false;
}

// Each showing fills the column combo anew with its signals blocked, so clearing and refilling it
// pushes no index to the helper; a -1 from the helper becomes the first entry.
void TQorvMain::ToggleSearchBar() {
    searchPosition_ = -1;
    searchNoResults_->hide();
    searchBar_->setVisible(!searchBar_->isVisible());
    if (!searchBar_->isVisible()) return;
    const QSignalBlocker block(searchColumn_);
    searchColumn_->clear();
    searchColumn_->addItems(grid_->Helper().SearchColumnEntries());
    searchColumn_->setCurrentIndex(std::max(0, grid_->Helper().SearchColumnIndex()));
    searchEdit_->setFocus();
}

void TQorvMain::CloseSearchBar() {
    searchBar_->hide();
    grid_->setFocus();
}

bool TQorvMain::SearchNext() {
    TItemsListHelper& helper = grid_->Helper();
    // A combo at -1 searches the first column.
    helper.SetSearchColumnIndex(std::max(0, searchColumn_->currentIndex()));
    // Searches from searchPosition_; on a hit the found row becomes the position, so the next call
    // goes on from there, while a miss keeps the position and shows the label.
    const bool found = helper.FindText(searchEdit_->text(), searchPosition_, helper.SearchColumn());
    searchNoResults_->setVisible(!found);
    if (found) searchPosition_ = helper.CurrentRow();
    return found;
}

void TQorvMain::SelectionChanged() {
    // The timer restarts on each call, so a quick run of selection changes ends in one timeout.
    fileInfoTimer_.start();
    const bool current = grid_->Helper().CurrentItem() != nullptr;
    for (const char* id : {"list_top", "list_up", "list_down", "list_bottom"})
        Action(id)->setEnabled(current);
}

// Flips every item's mark, then UpdateRowCount has the grid show the new marks.
void TQorvMain::InverseMarks() {
    auto& items = currentList_->Items();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        (*it)->Checked = !(*it)->Checked;
    grid_->Helper().UpdateRowCount();
}

void TQorvMain::MarkByPattern(bool unmark, bool notMatching, const QString& caption) {
    // The regex choice starts off at each call; the user may switch it in the dialog.
    bool regex = false;
    const auto pattern = AskPattern(caption, QString(), &regex);
    if (!pattern) return;
    // An error from MarkByMask is shown, and the rows are refreshed either way.
    try {
        currentList_->MarkByMask(unmark, notMatching, S(*pattern), regex);
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
    }
    grid_->Helper().UpdateRowCount();
}

void TQorvMain::RemoveByPatternCommand() {
    // An empty list returns before the dialog is shown.
    if (currentList_->Count() == 0) return;
    bool regex = false;
    const auto pattern = AskPattern(WithoutAmpersands(listActions_["mniRemoveByPattern"]->text()), QString(), &regex);
    if (!pattern) return;
    try {
        // On an error the function returns before SetItems, leaving the grid as it was; on success
        // the grid is handed the list again, since items may have gone.
        currentList_->DeleteByMask(S(*pattern), regex);
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
        return;
    }
    grid_->Helper().SetItems(currentList_);
    SelectionChanged();
}

void TQorvMain::SortByPatternCommand() {
    const auto pattern = AskPattern(WithoutAmpersands(listActions_["mniSortByPattern"]->text()), QString(), nullptr);
    // An empty pattern counts as cancel.
    if (!pattern || pattern->isEmpty()) return;
    const TPreparedTagsPtr prepared = TPreparedTags::GetPrepared(S(*pattern));
    // A pattern that does not prepare as tags gives the invalid-tag status as an error and leaves
    // the order alone.
    if (!prepared) {
        ShowError(Q(StatusText(kStatusInvalidTag)));
        return;
    }
    std::vector<std::string> texts;
    texts.reserve(currentList_->Items().size());
    // One text per item, in the list's order, so texts[i] belongs to Items()[i] when
    // SortItemsByTexts pairs them; each is evaluated with index 0 and the window's context.
    for (const auto& item : currentList_->Items())
        texts.push_back(prepared->Evaluate(*item, 0, context_));
    SortItemsByTexts(currentList_->Items(), std::move(texts));
    RefreshRows(true, false, -1, -1);
}

void TQorvMain::RandomizeSorting() {
    // The selection is cleared and the sort column forgotten before the shuffle, so neither speaks
    // of the old order.
    grid_->selectionModel()->clearSelection();
    context_.SortColumn.reset();
    // A shuffle: a comparison that answers at random would break the sort's own rules.
    std::shuffle(currentList_->Items().begin(), currentList_->Items().end(), std::mt19937(std::random_device{}()));
    RefreshRows(true, false, -1, -1);
}

void TQorvMain::FillSortByColumnMenu() {
    // clear() drops the previous entries; each new one captures its own copy of the TColumn.
    sortByColumnMenu_->clear();
    TColumnList* columns = grid_->Helper().Columns();
    // Without a column list the submenu stays empty.
    if (!columns) return;
    for (int i = 0; i < columns->Count(); ++i) {
        const TColumn column = columns->GetItem(i);
        connect(sortByColumnMenu_->addAction(Q(column.Caption())), &QAction::triggered, this,
                [this, column] { grid_->Helper().SortByColumn(column); });
    }
}

void TQorvMain::FillColumnPopup() {
    // The fixed entries stay: the first two (fit, separator) and the last (more).
    const QList<QAction*> actions = columnPopup_->actions();
    // Keeps the fixed entries: with fit, separator, two columns, a separator and More (six
    // actions), i runs 2 to 4 and removes the two columns and the separator added last time.
    for (int i = 2; i < actions.size() - 1; ++i) {
        columnPopup_->removeAction(actions[i]);
        // deleteLater removes the actions once control is back in the event loop.
        actions[i]->deleteLater();
    }
    TColumnList* columns = grid_->Helper().Columns();
    if (!columns) return;
    QAction* more = listActions_["mniMoreColumns"];
    // The available columns depend on the mode; each shows checked when the grid already has a
    // column of the same type and field.
    const TColumnList available = TColumnList::CreateAvailable(!fileMode_);
    for (int i = 0; i < available.Count(); ++i) {
        const TColumn column = available.GetItem(i);
        auto* action = new QAction(Q(column.Caption()), columnPopup_);
        action->setCheckable(true);
        action->setChecked(columns->IndexOfType(column.ColumnType(), column.Field()) >= 0);
        // triggered carries the new check state: ticking adds the column, unticking removes it.
        connect(action, &QAction::triggered, this, [this, column](bool add) { ToggleColumn(column, add); });
        columnPopup_->insertAction(more, action);
    }
    columnPopup_->insertSeparator(more);
}

// Adding puts in a copy of the column; removing takes out the first column of the same type and
// field, and a column not present leaves the list alone. The grid's columns are updated either
// way, but an absent column list returns first.
void TQorvMain::ToggleColumn(const TColumn& column, bool add) {
    TColumnList* columns = grid_->Helper().Columns();
    if (!columns) return;
    if (add) {
        columns->Add(TColumn::CreateCopy(column));
    } else if (const int index = columns->IndexOfType(column.ColumnType(), column.Field()); index >= 0) {
        columns->Extract(index);
    }
    grid_->Helper().UpdateColumns();
}

void TQorvMain::OpenContainingFolder() {
    // Does nothing without a current item; otherwise hands its full path to FolderOpener.
    if (const TRenInfo* item = grid_->Helper().CurrentItem()) FolderOpener(Q(item->FullPath));
}

void TQorvMain::OverrideNewNameCommand() {
    const TRenInfo* item = grid_->Helper().CurrentItem();
    if (!item) return;
    // The edit starts with the item's existing override when it has details, empty otherwise.
    const QString current = item->HasDetails() ? Q(item->Details().NameOverride) : QString();
    const auto pattern = AskPattern(WithoutAmpersands(listActions_["mniOverrideNewName"]->text()), current, nullptr);
    if (!pattern) return;
    try {
        // An error from OverrideNewNames is shown, and the method list is then not marked changed.
        grid_->Helper().OverrideNewNames(S(*pattern));
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
        return;
    }
    MarkChanged();
}

void TQorvMain::TogglePairRenaming() {
    // Only the flag in the config changes here; the action's check follows through
    // ShowPairRenaming.
    Config().PairRename = !Config().PairRename;
    ShowPairRenaming();
    MarkChanged();
}

void TQorvMain::ShowPairRenaming() {
    // setChecked does not emit triggered, so this never re-enters TogglePairRenaming.
    Action("pair_renaming")->setChecked(Config().PairRename);
}

QAction* TQorvMain::ListAction(const QString& name) const {
    // Returns nullptr for a name the add helper never recorded.
    const auto found = listActions_.find(name);
    return found == listActions_.end() ? nullptr : found->second;
}

} // namespace qorv
