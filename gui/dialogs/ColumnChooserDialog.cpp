/*
 * Lays out the "Columns" dialog around a TColumnChooserModel that holds the available and selected
 * columns. Each button changes the model first, then ShowModel refills both lists from it and
 * restores any selection it is given, and SelectionChanged shows the width of one selected column
 * and enables the move buttons. Typing in the width box writes straight into the model for every
 * selected column. Execute builds the dialog with the metadata key names met so far, runs it
 * modally and copies the model's result into the caller's list only on OK, while done saves the
 * window geometry on every close.
 */
#include "gui/dialogs/ColumnChooserDialog.h"

#include "gui/core/GuiText.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/ThemeIcons.h"
#include "metadata/MetaData.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorv {

namespace {

// The object name of the dialog and also the key its geometry is saved and restored under.
constexpr const char* kColumnChooserDialogFormName = "CustomizeCols";
constexpr int kListWidth = 200;

QListWidget* MakeList(const char* name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    // Extended selection lets several columns be picked with Shift or Ctrl; adding, removing,
    // moving and setting widths all take the selected rows as a list.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sizes are given for 96 DPI and passed through ScaleForDpi for the screen in use.
    list->setFixedWidth(TAppGuiHelper::ScaleForDpi(kListWidth, 96));
    list->setMinimumHeight(TAppGuiHelper::ScaleForDpi(260, 96));
    return list;
}

QPushButton* MakeButton(const char* name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Without auto-default, a focused button does not take Enter from the default OK button.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TColumnChooserDialog::TColumnChooserDialog(QWidget* owner, const TColumnList& columns, bool fileMode,
                                           const std::vector<std::string>& metadataKeys)
    : QDialog(owner), model_(columns, fileMode, metadataKeys), available_(MakeList("lstUnselected", this)),
      selected_(MakeList("lstColumns", this)), width_(new QLineEdit(this)),
      up_(MakeButton("btnUp", Tr("lang.btnup", "&Up"), this)),
      down_(MakeButton("btnDown", Tr("lang.btndown", "&Down"), this)),
      top_(MakeButton("btnTop", Tr("lang.btntop", "&Top"), this)),
      bottom_(MakeButton("btnBottom", Tr("lang.btnbottom", "&Bottom"), this)) {
    setObjectName(kColumnChooserDialogFormName);
    setWindowTitle(Tr("lang.frmcustomizecols", "Columns"));
    setProperty(TAppGuiHelper::kHelpKeywordProperty, QStringLiteral("columns"));

    auto* add = MakeButton("btnAdd", ">", this);
    auto* remove = MakeButton("btnRemove", "<", this);
    auto* removeAll = MakeButton("btnRemoveAll", "<<", this);
    auto* defaults = MakeButton("btnDefault", Tr("lang.btndefault", "Default"), this);
    auto* ok = MakeButton("btnOK", Tr("lang.btnok", "OK"), this);
    ok->setDefault(true);
    auto* cancel = MakeButton("btnCancel", Tr("lang.btncancel", "Cancel"), this);
    auto* help = new QToolButton(this);
    help->setObjectName("imgHelp");
    help->setIcon(TThemeIcons::ThemeIcon("help-contents"));
    help->setText("?");
    help->setAutoRaise(true);
    help->setFocusPolicy(Qt::NoFocus); // the help is for the control that had the focus before
    width_->setObjectName("edtColumnWidth");
    // Three digits cap a typed width at 999.
    width_->setMaxLength(3);

    auto* grid = new QGridLayout;
    auto* availableLabel = new QLabel(Tr("lang.lblavailable", "Available columns:"), this);
    availableLabel->setBuddy(available_);
    auto* selectedLabel = new QLabel(Tr("lang.lblselected", "Selected columns:"), this);
    selectedLabel->setBuddy(selected_);
    grid->addWidget(availableLabel, 0, 0);
    grid->addWidget(available_, 1, 0);
    auto* transfer = new QVBoxLayout;
    transfer->addStretch();
    for (QPushButton* button : {add, remove, removeAll, defaults})
        transfer->addWidget(button);
    transfer->addStretch();
    grid->addLayout(transfer, 1, 1);
    grid->addWidget(selectedLabel, 0, 2);
    grid->addWidget(selected_, 1, 2);
    auto* order = new QVBoxLayout;
    for (QPushButton* button : {up_, down_, top_, bottom_})
        order->addWidget(button);
    order->addSpacing(12);
    auto* widthLabel = new QLabel(Tr("lang.lblcolumnwidth", "Column &Width:"), this);
    widthLabel->setBuddy(width_);
    order->addWidget(widthLabel);
    order->addWidget(width_);
    order->addStretch();
    grid->addLayout(order, 1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(add, &QPushButton::clicked, this, &TColumnChooserDialog::AddSelected);
    connect(remove, &QPushButton::clicked, this, &TColumnChooserDialog::RemoveSelected);
    // Both whole-model changes refill the lists with nothing selected.
    connect(removeAll, &QPushButton::clicked, this, [this] {
        model_.RemoveAll();
        ShowModel();
    });
    connect(defaults, &QPushButton::clicked, this, [this] {
        model_.Default();
        ShowModel();
    });
    for (QPushButton* button : {up_, down_, top_, bottom_})
        connect(button, &QPushButton::clicked, this, [this, button] { MoveSelected(button); });
    connect(selected_, &QListWidget::itemSelectionChanged, this, &TColumnChooserDialog::SelectionChanged);
    connect(width_, &QLineEdit::textEdited, this, &TColumnChooserDialog::WidthTyped);
    connect(ok, &QPushButton::clicked, this, &TColumnChooserDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &TColumnChooserDialog::reject);
    connect(help, &QToolButton::clicked, this, [this] { TAppGuiHelper::ShowHelpForControl(this, focusWidget()); });

    ShowModel();
    TAppGuiHelper::RestoreFormGeometry(this, kColumnChooserDialogFormName);
    TAppGuiHelper::AdjustFormButtons(this);
}

TColumnChooserDialog::~TColumnChooserDialog() = default;

QPushButton* TColumnChooserDialog::Button(const QString& name) const {
    return findChild<QPushButton*>(name);
}

std::vector<int> TColumnChooserDialog::SelectedRows(const QListWidget* list) {
    // Rows come in ascending order because the scan runs top to bottom, whatever order they were
    // clicked in; MoveSelected and SelectionChanged take front() as the topmost.
    std::vector<int> rows;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected()) rows.push_back(row);
    return rows;
}

void TColumnChooserDialog::ShowModel(const std::vector<int>& selectedRows) {
    const auto fill = [](QListWidget* list, const TColumnChooserModel::TEntries& entries) {
        // Signals are blocked while refilling so that clearing the selected list does not call
        // SelectionChanged on half-filled lists; ShowModel calls it once at the end.
        const QSignalBlocker block(list);
        list->clear();
        for (const auto& column : entries)
            list->addItem(Q(column->Caption()));
    };
    fill(available_, model_.Available());
    fill(selected_, model_.Selected());
    for (const int row : selectedRows)
        if (QListWidgetItem* item = selected_->item(row)) item->setSelected(true);
    // NoUpdate moves the current item to the first restored row without disturbing the selection
    // just set.
    if (!selectedRows.empty()) selected_->setCurrentRow(selectedRows.front(), QItemSelectionModel::NoUpdate);
    SelectionChanged();
}

void TColumnChooserDialog::AddSelected() {
    // The model answers a row of the available list to make current after the refill; a negative
    // value leaves the current row as the refill left it.
    const int next = model_.Add(SelectedRows(available_));
    ShowModel();
    if (next >= 0) available_->setCurrentRow(next);
}

void TColumnChooserDialog::RemoveSelected() {
    const int next = model_.Remove(SelectedRows(selected_));
    ShowModel();
    if (next >= 0) selected_->setCurrentRow(next);
}

void TColumnChooserDialog::MoveSelected(QPushButton* button) {
    const std::vector<int> rows = SelectedRows(selected_);
    if (rows.empty()) return;
    // Here `rows` is non-empty, so the selected list has at least one entry and `last` is at least
    // 0.
    const int last = static_cast<int>(model_.Selected().size()) - 1;
    // Top aims at row 0, Bottom at the last row, Up and Down at one above or below the topmost
    // selected row: with row 2 selected, Up gives target 1 and Down gives 3.
    const int target = button == top_    ? 0
                       : button == up_   ? rows.front() - 1
                       : button == down_ ? rows.front() + 1
                                         : last;
    // The rows that MoveSelectedTo answers are selected again after the refill, so repeated clicks
    // keep moving the same columns.
    ShowModel(model_.MoveSelectedTo(rows, target));
}

void TColumnChooserDialog::SelectionChanged() {
    const std::vector<int> rows = SelectedRows(selected_);
    if (!rows.empty()) {
        // The entry just clicked when it is among the selected, else the first selected one.
        const int current = selected_->currentRow();
        // The current row may be one that is not selected, after a Ctrl+click took it out of the
        // selection, so it is shown only when still selected.
        const bool currentSelected = current >= 0 && selected_->item(current)->isSelected();
        const int shown = currentSelected ? current : rows.front();
        // With nothing selected the width box keeps whatever text it last had.
        width_->setText(QString::number(model_.Selected()[static_cast<std::size_t>(shown)]->Width()));
    }
    UpdateButtons();
}

void TColumnChooserDialog::UpdateButtons() {
    const std::size_t count = SelectedRows(selected_).size();
    top_->setEnabled(count > 0);
    bottom_->setEnabled(count > 0);
    // Up and Down are enabled only for exactly one selected column; Top and Bottom for one or
    // more.
    up_->setEnabled(count == 1);
    down_->setEnabled(count == 1);
}

void TColumnChooserDialog::WidthTyped(const QString& text) {
    // Until the text is a number (empty while retyping it, say) the widths stay as they were.
    model_.SetWidth(SelectedRows(selected_), text);
}

bool TColumnChooserDialog::Execute(QWidget* owner, TColumnList& columns, bool fileMode) {
    TColumnChooserDialog dialog(owner, columns, fileMode, TMetaDataDictionary::GetKeyNames());
    if (dialog.exec() != QDialog::Accepted) return false;
    // Only now, with no event handled in between: the grid reads this list while it paints.
    columns = dialog.Result();
    return true;
}

void TColumnChooserDialog::done(int result) {
    // done runs for OK, Cancel and closing the window alike, so the geometry is saved whichever
    // way the dialog ends.
    TAppGuiHelper::SaveFormGeometry(this, kColumnChooserDialogFormName);
    QDialog::done(result);
}

void TColumnChooserDialog::keyPressEvent(QKeyEvent* event) {
    // Only F1 with no modifier is taken; every other key, Esc included, goes on to QDialog.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        TAppGuiHelper::ShowHelpForControl(this, focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qorv
