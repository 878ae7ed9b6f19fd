/*
 * Builds the Move method's editor as a grid of three number fields, each with an insert-tag
 * button, plus the regular-expression, Backwards and Relative boxes and the apply-to row. The
 * frame holds the method by reference from construction. LoadMethod copies the method's fields
 * into the controls, and any control change runs ControlChanged, which rebuilds the settings from
 * the controls and writes them back. Only a write that returns no message is announced through
 * NotifyChanged, but the Backwards and Relative boxes follow the expression box either way.
 */
#include "gui/dialogs/MethodFrameMove.h"

#include "gui/core/GuiText.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/FrameForms.h"
#include "methods/Move.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace qorv {

// A reference dynamic_cast throws std::bad_cast when the method is not a Move method, so this
// frame can only be built for one.
TMethodFrameMove::TMethodFrameMove(TBatchMethod& method, QWidget* parent)
    : TMethodFrame(method, parent), method_(dynamic_cast<TBatchMethodMove&>(method)) {
    setObjectName("frmMethodMove");
    const TFramePanels panels = MakeFramePanels(this);
    QWidget* client = panels.Client->parentWidget();
    // The expression box has to exist before the number rows, since each row's insert-tag button
    // is handed it.
    chkRegularExpressions_ =
        MakeCheckBox("chkRegularExpressions", Tr("frame.regularexpressions", "Use regular expressions"), client);
    // Adds one labelled row with a step field and, beside it, an insert-tag button bound to the
    // field's inner line edit, then returns the step field so the caller can keep it.
    const auto addNumberRow = [&](const char* editName, const char* upDownName, const char* labelName,
                                  const QString& caption, const char* buttonName) {
        TStepEdit* step = MakeStepEdit(editName, upDownName, 100, client);
        AddFieldRow(panels.Client, labelName, caption, step,
                    NamedButton(MakeInsertTagButton(step->Edit(), true, chkRegularExpressions_, client), buttonName));
        return step;
    };
    edtMoveFrom_ = addNumberRow("edtMoveFrom", "upMoveFrom", "lblMoveFrom", Tr("frame.move.from", "Move from:"),
                                "btnInsertTagMoveFrom");
    // rowCount() is the next free row, so the box lands under Move from, in the field column.
    panels.Client->addWidget(chkRegularExpressions_, panels.Client->rowCount(), 1);
    edtMoveCount_ = addNumberRow("edtMoveCount", "upMoveCount", "lblMoveCount", Tr("frame.move.count", "Move count:"),
                                 "btnInsertTagMoveCount");
    edtMoveTo_ =
        addNumberRow("edtMoveTo", "upMoveTo", "lblMoveTo", Tr("frame.move.to", "Move to:"), "btnInsertTagMoveTo");
    chkBackwards_ = MakeCheckBox("chkBackwards", Tr("frame.backwards", "Backwards"), client);
    panels.Client->addWidget(chkBackwards_, panels.Client->rowCount(), 1);
    chkRelative_ = MakeCheckBox("chkRelative", Tr("frame.move.relative", "Move relative"), client);
    panels.Client->addWidget(chkRelative_, panels.Client->rowCount(), 1);
    cbApplyTo_ = AddApplyToRow(panels.Frame, this, MakeConditionButton());
    // Loaded before OnAnyChange connects the controls, so filling them writes nothing back during
    // construction.
    LoadMethod();
    OnAnyChange(
        this, [this] { ControlChanged(); },
        {edtMoveFrom_, chkRegularExpressions_, edtMoveCount_, edtMoveTo_, chkBackwards_, chkRelative_, cbApplyTo_});
}

void TMethodFrameMove::LoadMethod() {
    // The scope holds Loading while the setters below fire their change signals, so ControlChanged
    // returns at once instead of writing half-loaded values.
    TLoadingScope loading(*this);
    edtMoveFrom_->setText(Q(method_.MoveFrom));
    chkRegularExpressions_->setChecked(method_.RegularExpressions);
    edtMoveCount_->setText(Q(method_.MoveCount));
    edtMoveTo_->setText(Q(method_.MoveTo));
    chkBackwards_->setChecked(method_.Backwards);
    chkRelative_->setChecked(method_.Relative);
    cbApplyTo_->setCurrentIndex(ApplyToIndex(method_.ApplyTo));
    MarkConditionButton();
    ApplyEnabling();
}

void TMethodFrameMove::ApplyEnabling() {
    // Expressions find both the stretch and the target themselves: no direction, no relative target.
    const bool plain = !chkRegularExpressions_->isChecked();
    chkBackwards_->setEnabled(plain);
    chkRelative_->setEnabled(plain);
}

void TMethodFrameMove::ControlChanged() {
    if (Loading) return;
    // Starts from the current settings and overwrites only the keys this frame owns, so other keys
    // stay in the object as they were.
    auto settings = Settings();
    settings["movefrom"] = S(edtMoveFrom_->text());
    settings["regularexpressions"] = chkRegularExpressions_->isChecked();
    settings["movecount"] = S(edtMoveCount_->text());
    settings["moveto"] = S(edtMoveTo_->text());
    settings["backwards"] = chkBackwards_->isChecked();
    settings["relative"] = chkRelative_->isChecked();
    settings["applyto"] = ApplyToWord(cbApplyTo_);
    // An empty return means the method took the settings. ApplyEnabling still runs, so Backwards
    // and Relative follow the expression box even when the write is refused.
    const bool accepted = WriteSettings(settings).isEmpty();
    ApplyEnabling();
    if (accepted) NotifyChanged();
}

QString TMethodFrameMove::GetSummary() const {
    // Only the from and to texts are used: from 3 and to 7 give "3, 7", and the count is left out.
    return QStringLiteral("%1, %2").arg(edtMoveFrom_->text(), edtMoveTo_->text());
}

} // namespace qorv
