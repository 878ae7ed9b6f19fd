/*
 * Edits the ListReplace method as a two-column grid of search texts and replacements, with regex
 * and case options and an apply-to row. Grid changes start a single-shot timer whose timeout runs
 * ControlChanged, which rebuilds both lists from every row and writes them back. The check boxes
 * and the combo write back at once. A cell delegate pushes each keystroke into its cell, so the
 * timer sees typing before the cell is left. In the larger window the frame also shows row-move
 * buttons and a find row, and ShowInWindow flushes any pending write before the copy is made.
 */
#include "gui/dialogs/MethodFrameListReplace.h"

#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/dialogs/FindRow.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/GridRightClick.h"
#include "gui/dialogs/MethodPanelWindow.h"
#include "gui/main/AppGuiHelper.h"

#include <nlohmann/json.hpp>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qorv {

namespace {

// Column indices used by every grid read and write; the search text is on the left.
constexpr int kSearchColumn = 0;
constexpr int kReplacementColumn = 1;

// The cell editor hands every edit to its cell, so the frame's timer writes the pairs back a moment after the last
// keystroke rather than only when the cell is left. Escape still gives the cell the text it had before.
class TLiveCellDelegate final : public QStyledItemDelegate {
public:
    // The view is kept so that the Escape handling can reach its model.
    explicit TLiveCellDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Only line-edit editors get the live commit; any other editor is returned as the base
        // delegate made it.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line) return editor;
        // Remembers the one open editor, its cell and the cell's text before editing, for the
        // Escape check.
        editor_ = line;
        editedCell_ = index;
        textBefore_ = index.data(Qt::EditRole).toString();
        // createEditor is const but commitData is a signal of the delegate, so the connection goes
        // through a non-const pointer. textEdited fires only for user edits, not for setText, so
        // refilling the editor does not commit again.
        auto* self = const_cast<TLiveCellDelegate*>(this);
        connect(line, &QLineEdit::textEdited, self, [self, line] { emit self->commitData(line); });
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The cell's text came from this editor: setting it again would throw the caret to the end of the text.
        const auto* line = qobject_cast<QLineEdit*>(editor);
        if (line && line->text() == index.data(Qt::EditRole).toString()) return;
        QStyledItemDelegate::setEditorData(editor, index);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // On Escape the base filter closes the editor without committing, but the live commits
        // have already changed the cell. The text from before editing is therefore written back
        // through the model first, and only when it differs.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            object == editor_ && editedCell_.isValid() && editedCell_.data(Qt::EditRole).toString() != textBefore_)
            view_->model()->setData(editedCell_, textBefore_);
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    QAbstractItemView* view_;
    // The grid edits one cell at a time.
    mutable QPointer<QLineEdit> editor_;
    // Both members are mutable because createEditor, which sets them, is const. A persistent index
    // follows its cell when rows move and turns invalid when its row is removed, which the Escape
    // check tests.
    mutable QPersistentModelIndex editedCell_;
    mutable QString textBefore_;
};

} // namespace

// ---- TReplaceValuesGrid

TReplaceValuesGrid::TReplaceValuesGrid(QWidget* parent) : QTableWidget(0, 2, parent) {
    setHorizontalHeaderLabels(
        {Tr("frame.listreplace.replace", "Replace"), Tr("frame.listreplace.replacewith", "Replace with")});
    verticalHeader()->hide();
    // Row height is the font's line height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setDefaultSectionSize(140);
    // The replacement column starts wider (195 against 140) and, as the last section, also
    // stretches to fill the remaining width.
    horizontalHeader()->resizeSection(kReplacementColumn, 195);
    horizontalHeader()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The delegate's parent is the grid, so it is deleted with the grid.
    setItemDelegate(new TLiveCellDelegate(this));
    // Any edit trigger, typing on a selected cell included, opens an editor, and with it the live
    // delegate.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    KeepRightClickFromEditing(*this);
    setTabKeyNavigation(true);
}

// A cell that was never set has no item and reads as empty text.
QString TReplaceValuesGrid::CellText(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void TReplaceValuesGrid::keyPressEvent(QKeyEvent* event) {
    const int last = rowCount() - 1;
    // Down without modifiers on the last row adds a row below, unless that row has both cells
    // empty, so repeated presses cannot pile up blank rows. With no rows, last is -1, currentRow()
    // is also -1, and Down adds the first row.
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier && currentRow() == last &&
        (last < 0 || !CellText(last, kSearchColumn).isEmpty() || !CellText(last, kReplacementColumn).isEmpty())) {
        // Keeps the current column; -1, meaning no current column, becomes 0.
        const int column = std::max(0, currentColumn());
        insertRow(last + 1);
        setCurrentCell(last + 1, column);
        // Returns without the base handling so the cursor moves only once.
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// ---- TMethodFrameListReplace

TMethodFrameListReplace::TMethodFrameListReplace(TBatchMethod& method, QWidget* parent) : TMethodFrame(method, parent) {
    setObjectName("frmMethodListReplace");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* controls = new QWidget(this);
    controls->setObjectName("pnlControls");
    auto* controlsLayout = new QHBoxLayout(controls);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    chkRegularExpressions_ = new QCheckBox(Tr("frame.listreplace.regex", "Use regular expressions"), controls);
    chkRegularExpressions_->setObjectName("chkRegularExpressions");
    chkCaseSensitive_ = new QCheckBox(Tr("frame.listreplace.casesensitive", "Case sensitive"), controls);
    chkCaseSensitive_->setObjectName("chkCaseSensitive");
    btnAdd_ = new QPushButton(Tr("frame.listreplace.add", "Add"), controls);
    btnAdd_->setObjectName("btnAdd");
    btnRemove_ = new QPushButton(Tr("frame.listreplace.remove", "Remove"), controls);
    btnRemove_->setObjectName("btnRemove");
    btnWindow_ = MakeShowInWindowButton(controls);

    pnlMoveControls_ = new QWidget(controls);
    pnlMoveControls_->setObjectName("pnlMoveControls");
    auto* moveLayout = new QHBoxLayout(pnlMoveControls_);
    moveLayout->setContentsMargins(0, 0, 0, 0);
    moveLayout->setSpacing(0);
    // Arrows as text: the themes' top and bottom icons are hard to tell from up and down at this size.
    const auto addMoveButton = [this, moveLayout](const char* name, const QString& hint, char16_t arrow, TMove move) {
        auto* button = new QToolButton(pnlMoveControls_);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setToolTip(hint);
        button->setText(QString(QChar(arrow)));
        // Each button captures its own TMove value.
        connect(button, &QToolButton::clicked, this, [this, move] { MoveRow(move); });
        moveLayout->addWidget(button);
    };
    addMoveButton("mniListTop", Tr("frame.listreplace.top", "Top"), u'\u21C8', TMove::Top);
    addMoveButton("mniListUp", Tr("frame.listreplace.up", "Up"), u'\u2191', TMove::Up);
    addMoveButton("mniListDown", Tr("frame.listreplace.down", "Down"), u'\u2193', TMove::Down);
    addMoveButton("mniListBottom", Tr("frame.listreplace.bottom", "Bottom"), u'\u21CA', TMove::Bottom);
    // The move buttons stay hidden in the panel; only SetShownInWindow(true) shows them.
    pnlMoveControls_->hide();

    // The check boxes get a row of their own: beside the buttons they would be cut in the narrow panel.
    auto* options = new QHBoxLayout;
    options->addWidget(chkRegularExpressions_);
    options->addWidget(chkCaseSensitive_);
    options->addStretch();
    layout->addLayout(options);
    controlsLayout->addWidget(btnAdd_);
    controlsLayout->addSpacing(8);
    controlsLayout->addWidget(btnRemove_);
    controlsLayout->addSpacing(8);
    controlsLayout->addWidget(pnlMoveControls_);
    controlsLayout->addStretch();
    controlsLayout->addWidget(btnWindow_);
    layout->addWidget(controls);

    grid_ = new TReplaceValuesGrid(this);
    grid_->setObjectName("edtReplaceValues");
    grid_->setMinimumHeight(120);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(grid_, 1);

    pnlFind_ = new TFindRow(this);
    layout->addWidget(pnlFind_);
    // This frame passes a condition button to the apply-to row, unlike the List frame.
    cbApplyTo_ = AddApplyToRow(layout, this, MakeConditionButton());

    mniRemoveRow_ = new QAction(Tr("frame.listreplace.removerow", "Remove row"), this);
    mniRemoveRow_->setObjectName("mniRemoveRow");
    mniClear_ = new QAction(Tr("frame.listreplace.clear", "Clear"), this);
    mniClear_->setObjectName("mniClear");
    mniFind_ = MakeFindAction(this);

    // Starting an active single-shot timer restarts it, so a burst of grid changes gives one
    // write-back, kValuesDelayMs after the last change.
    valuesTimer_.setSingleShot(true);
    valuesTimer_.setInterval(kValuesDelayMs);

    connect(&valuesTimer_, &QTimer::timeout, this, &TMethodFrameListReplace::ControlChanged);
    connect(chkRegularExpressions_, &QCheckBox::toggled, this, &TMethodFrameListReplace::ControlChanged);
    connect(chkCaseSensitive_, &QCheckBox::toggled, this, &TMethodFrameListReplace::ControlChanged);
    connect(cbApplyTo_, &QComboBox::currentIndexChanged, this, &TMethodFrameListReplace::ControlChanged);
    connect(btnAdd_, &QPushButton::clicked, this, &TMethodFrameListReplace::AddRow);
    connect(btnRemove_, &QPushButton::clicked, this, &TMethodFrameListReplace::RemoveRow);
    connect(mniRemoveRow_, &QAction::triggered, this, &TMethodFrameListReplace::RemoveRow);
    connect(mniClear_, &QAction::triggered, this, &TMethodFrameListReplace::ClearRows);
    connect(btnWindow_, &QToolButton::clicked, this, &TMethodFrameListReplace::ShowInWindow);
    connect(mniFind_, &QAction::triggered, this, [this] {
        if (shownInWindow_) pnlFind_->Toggle();
    });
    connect(pnlFind_, &TFindRow::findNext, this, &TMethodFrameListReplace::FindNext);
    connect(pnlFind_, &TFindRow::closed, grid_, qOverload<>(&QWidget::setFocus));
    connect(grid_, &QTableWidget::customContextMenuRequested, this, &TMethodFrameListReplace::ShowGridMenu);
    QAbstractItemModel* model = grid_->model();
    // Changed cells, inserted rows and removed rows all restart the timer, so typing, Add, Remove,
    // Clear and row moves are all written back through the same delay.
    connect(model, &QAbstractItemModel::dataChanged, this, &TMethodFrameListReplace::GridChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TMethodFrameListReplace::GridChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TMethodFrameListReplace::GridChanged);

    LoadMethod();
}

TBatchMethodListReplace& TMethodFrameListReplace::ListReplaceMethod() const {
    return dynamic_cast<TBatchMethodListReplace&>(Method());
}

void TMethodFrameListReplace::LoadMethod() {
    TLoadingScope loading(*this);
    const TBatchMethodListReplace& method = ListReplaceMethod();
    chkRegularExpressions_->setChecked(method.RegularExpressions);
    chkCaseSensitive_->setChecked(method.CaseSensitive);
    cbApplyTo_->setCurrentIndex(static_cast<int>(method.ApplyTo));
    // A search text without a replacement line, or the reverse, has no row to stand in.
    const std::size_t rows = std::min(method.ReplaceList.size(), method.ReplaceWithList.size());
    // clearContents deletes the old items; setRowCount then sets the exact number of rows.
    grid_->clearContents();
    grid_->setRowCount(static_cast<int>(rows));
    for (std::size_t row = 0; row < rows; ++row) {
        grid_->setItem(static_cast<int>(row), kSearchColumn, new QTableWidgetItem(Q(method.ReplaceList[row])));
        grid_->setItem(static_cast<int>(row), kReplacementColumn, new QTableWidgetItem(Q(method.ReplaceWithList[row])));
    }
    MarkConditionButton();
    TAppGuiHelper::SetButtonGlyph(btnWindow_, 66);
    mniFind_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
}

void TMethodFrameListReplace::ControlChanged() {
    if (Loading) return;
    // Stopping the timer lets a direct call, such as a check-box toggle, stand in for a pending
    // grid write-back, so that write-back does not run again later.
    valuesTimer_.stop();
    std::vector<std::string> finds;
    std::vector<std::string> replacements;
    // Each row adds one entry to both lists, with empty cells as empty strings, so the two stored
    // lists always have equal length.
    if (grid_->columnCount() >= 2) {
        for (int row = 0; row < grid_->rowCount(); ++row) {
            finds.push_back(S(grid_->CellText(row, kSearchColumn)));
            replacements.push_back(S(grid_->CellText(row, kReplacementColumn)));
        }
    }
    nlohmann::ordered_json settings = Settings();
    settings["replace"] = TBatchMethod::StringsToJsonArray(finds);
    settings["replacewith"] = TBatchMethod::StringsToJsonArray(replacements);
    settings["casesensitive"] = chkCaseSensitive_->isChecked();
    settings["regularexpressions"] = chkRegularExpressions_->isChecked();
    // currentIndex() is -1 when the combo has no selection; std::max clamps that to the first
    // TApplyTo value.
    settings["applyto"] = TBatchMethod::ApplyToName(static_cast<TApplyTo>(std::max(0, cbApplyTo_->currentIndex())));
    WriteSettings(settings);
    NotifyChanged();
}

void TMethodFrameListReplace::GridChanged() {
    // Ignored while loading, so the grid changes LoadMethod makes do not start the timer.
    if (Loading) return;
    valuesTimer_.start();
}

void TMethodFrameListReplace::SetShownInWindow(bool value) {
    shownInWindow_ = value;
    btnWindow_->setVisible(!value);
    mniFind_->setVisible(value);
    // The move buttons appear only in the larger window, together with the find action.
    pnlMoveControls_->setVisible(value);
}

void TMethodFrameListReplace::AddRow() {
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    // Scrolls so that the new row is the fifth visible from the top where possible. For new row 10
    // the top becomes row 6 (10 + 1 − 5); for rows 0 to 4 the top stays at row 0.
    grid_->scrollTo(grid_->model()->index(std::max(0, row + 1 - 5), 0), QAbstractItemView::PositionAtTop);
}

void TMethodFrameListReplace::RemoveRow() {
    const int row = grid_->currentRow();
    // With no current row, currentRow() is -1 and nothing is removed.
    if (row >= 0 && row < grid_->rowCount()) grid_->removeRow(row);
}

void TMethodFrameListReplace::ClearRows() {
    if (!Confirm(Tr("frame.listreplace.clearconfirm", "Remove all rows?"))) return;
    // Removing every row emits rowsRemoved, so clearing is written back through the timer like any
    // other change.
    grid_->setRowCount(0);
}

void TMethodFrameListReplace::MoveRow(TMove move) {
    const int current = grid_->currentRow();
    const int last = grid_->rowCount() - 1;
    if (current < 0) return;
    int target = 0;
    switch (move) {
    case TMove::Top:
        target = 0;
        break;
    case TMove::Up:
        target = current - 1;
        break;
    case TMove::Down:
        target = current + 1;
        break;
    case TMove::Bottom:
        target = last;
        break;
    }
    // Up on the first row and Down on the last fall outside the rows; Top on row 0 and Bottom on
    // the last row give the current row. Each of these returns without change.
    if (target < 0 || target == current || target > last) return;
    const int column = std::max(0, grid_->currentColumn());
    // Leaving the cell commits what its editor holds before the row's cells are taken out.
    grid_->setCurrentIndex(QModelIndex());
    // takeItem detaches the items so that removeRow does not delete them. A cell that was never
    // filled gives null and stays empty at the target.
    QTableWidgetItem* search = grid_->takeItem(current, kSearchColumn);
    QTableWidgetItem* replacement = grid_->takeItem(current, kReplacementColumn);
    grid_->removeRow(current);
    // Removing first and then inserting at target works in both directions, because target is an
    // index in the final order. With five rows, Bottom from row 3 removes it and inserts at 4, the
    // new end.
    grid_->insertRow(target);
    if (search) grid_->setItem(target, kSearchColumn, search);
    if (replacement) grid_->setItem(target, kReplacementColumn, replacement);
    grid_->setCurrentCell(target, column);
}

void TMethodFrameListReplace::FindNext(const QString& text) {
    // The search is a case-insensitive substring match over the cells, row by row and left to
    // right. It starts after the current cell and does not wrap around.
    if (text.isEmpty() || grid_->rowCount() == 0) return;
    int row = grid_->currentRow();
    int column = grid_->currentColumn();
    // With no current row the search starts at row 0; column -1 makes the step below land on the
    // first cell.
    if (row < 0) {
        row = 0;
        column = -1;
    }
    // The cell after the current one; -1 as the column starts at the current row's first cell.
    if (column < kReplacementColumn) {
        // From (2, 0) the search starts at (2, 1); from (2, 1) it moves on to (3, 0).
        ++column;
    } else {
        ++row;
        column = kSearchColumn;
    }
    // After the first row searched, each later row starts again from its search column.
    for (; row < grid_->rowCount(); ++row, column = kSearchColumn) {
        for (; column < grid_->columnCount(); ++column) {
            if (grid_->CellText(row, column).contains(text, Qt::CaseInsensitive)) {
                grid_->setCurrentCell(row, column);
                grid_->setFocus();
                return;
            }
        }
    }
}

void TMethodFrameListReplace::ShowInWindow() {
    // The copy must start from what the grid shows, including an edit still waiting for its write-back.
    if (valuesTimer_.isActive()) ControlChanged();
    // The window edits a copy; the edits made there reach the main window only through this one notice.
    if (ShowInMethodPanelWindow(*this)) NotifyChanged();
}

void TMethodFrameListReplace::ShowGridMenu(const QPoint& position) {
    // The actions are shared members, so the menu only borrows them. The menu lives on the stack
    // and goes when exec returns, and a hidden find action does not appear in it.
    QMenu menu(this);
    menu.setObjectName("pmReplaceValues");
    menu.addAction(mniRemoveRow_);
    menu.addAction(mniClear_);
    menu.addSeparator();
    menu.addAction(mniFind_);
    // customContextMenuRequested of a scroll area gives viewport coordinates, so the position is
    // mapped from the viewport.
    menu.exec(grid_->viewport()->mapToGlobal(position));
}

} // namespace qorv
