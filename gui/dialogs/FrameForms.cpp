/*
 * Form-building helpers for the method editor frames. MakeFramePanels sets up a frame's outer
 * column and the client grid. The Add functions append rows at the grid's current row count, so
 * rows appear in call order. The apply-to functions turn a list index into the stored word and
 * back, relying on the items being in TApplyTo order. OnAnyChange hooks one handler to each
 * control's change signal, chosen by its type.
 */
#include "gui/dialogs/FrameForms.h"

#include "gui/core/GuiText.h"
#include "gui/dialogs/FrameControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace qorv {

namespace {

// A wrapped label narrower than its layout cell. The layout asks for its height at the cell's width, where the
// text takes fewer lines than at the label's own width: the label would get too little height and show its
// lines cut at the top and bottom.
class TNarrowWrappedLabel final : public QLabel {
public:
    using QLabel::QLabel;
    // The height is computed at the width the label really gets. In a 500-pixel cell with a
    // 325-pixel maximum, the lines are counted at 325.
    int heightForWidth(int width) const override { return QLabel::heightForWidth(std::min(width, maximumWidth())); }
};

} // namespace

TFramePanels MakeFramePanels(QWidget* frame) {
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* client = new QWidget(frame);
    client->setObjectName("pnlClient");
    auto* grid = new QGridLayout(client);
    grid->setContentsMargins(0, 0, 0, 0);
    // Only column 1, the fields, stretches. Labels keep their width and trailing buttons stay
    // compact.
    grid->setColumnStretch(1, 1);
    layout->addWidget(client);
    // The frame layout is returned too, so the caller can add the apply-to row below the client
    // panel.
    return {layout, grid};
}

QCheckBox* MakeCheckBox(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

TStepEdit* MakeStepEdit(const char* editName, const char* upDownName, int maximum, QWidget* parent) {
    // The minimum is fixed at 0, so stepping from text that is not a number starts at 0.
    auto* step = new TStepEdit(0, maximum, parent);
    step->setObjectName(upDownName);
    step->Edit()->setObjectName(editName);
    return step;
}

QWidget* NamedButton(QWidget* button, const char* name) {
    button->setObjectName(name);
    return button;
}

QToolButton* MakePatternButton(const char* name, QLineEdit* target, QCheckBox* regex, QWidget* parent) {
    QToolButton* button = MakeInsertTagButton(target, false, regex, parent);
    button->setObjectName(name);
    return button;
}

QLabel* AddSeparatorHint(QGridLayout* grid, const QString& text) {
    auto* label = new TNarrowWrappedLabel(text, grid->parentWidget());
    label->setObjectName("lblDescription");
    label->setWordWrap(true);
    label->setMaximumWidth(325);
    // The hint spans every column the grid has when it is added, so it should come after the rows
    // with buttons.
    grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    return label;
}

QLabel* AddFieldRow(QGridLayout* grid, const char* labelName, const QString& caption, QWidget* field, QWidget* button) {
    // Each call takes the next free row, so rows appear in the order of the calls.
    const int row = grid->rowCount();
    auto* label = new QLabel(caption, grid->parentWidget());
    label->setObjectName(labelName);
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    if (button) grid->addWidget(button, row, 2);
    return label;
}

void FillOccurrenceCombo(QComboBox* combo, bool withAll) {
    // A list that already has items is left as it is, so its current choice survives a reload.
    if (combo->count() > 0) return;
    if (withAll) combo->addItem(Tr("lang.txtall", "All"));
    combo->addItems({Tr("lang.nth1", "1st"), Tr("lang.nth2", "2nd"), Tr("lang.nth3", "3rd"), Tr("lang.nth4", "4th"),
                     Tr("lang.nth5", "5th"), Tr("lang.nth6", "6th"), Tr("lang.nth7", "7th"), Tr("lang.nth8", "8th"),
                     Tr("lang.nth9", "9th")});
}

std::string ApplyToWord(const QComboBox* applyTo) {
    // An unselected list (never the case once filled) reads as the default rather than failing the edit.
    const int index = applyTo->currentIndex();
    // The list's index is cast to TApplyTo, so the items must be listed in the enum's order.
    return TBatchMethod::ApplyToName(index < 0 ? TApplyTo::Name : static_cast<TApplyTo>(index));
}

int ApplyToIndex(TApplyTo value) {
    // This is the inverse of ApplyToWord's cast and relies on the same order of items.
    return static_cast<int>(value);
}

void OnAnyChange(QWidget* context, const std::function<void()>& handler, std::initializer_list<QWidget*> controls) {
    for (QWidget* control : controls) {
        // `context` is the receiver, so the connections end when it is destroyed. A combo reports
        // a change of index only, not typed text.
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            QObject::connect(edit, &QLineEdit::textChanged, context, handler);
        else if (auto* step = qobject_cast<TStepEdit*>(control))
            QObject::connect(step, &TStepEdit::textChanged, context, handler);
        else if (auto* box = qobject_cast<QCheckBox*>(control))
            QObject::connect(box, &QCheckBox::toggled, context, handler);
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            QObject::connect(combo, &QComboBox::currentIndexChanged, context, handler);
        else
            throw std::logic_error("OnAnyChange: unsupported control " + control->objectName().toStdString());
    }
}

} // namespace qorv
