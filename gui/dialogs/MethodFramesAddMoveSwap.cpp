/*
 * Builds the editor frames of the Add, Move and Swap methods, which share one cycle. Each
 * constructor lays out rows on the panels from MakeFramePanels, calls LoadMethod to copy the
 * method's fields into the controls, and only then hooks every control to ControlChanged.
 * ControlChanged rebuilds the settings JSON from all controls, writes it, and notifies listeners
 * only when the write returns an empty result. Add and Move also disable their direction options
 * while regular expressions are on.
 */
#include "gui/dialogs/MethodFramesAddMoveSwap.h"

#include "gui/core/GuiText.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/FrameForms.h"
#include "methods/Add.h"
#include "methods/Move.h"
#include "methods/Swap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorv {

namespace {

// A number field that may hold a tag: the inner edit carries the field's name, the widget with the step
// buttons the up-down's name.
TStepEdit* MakeStepEdit(const char* editName, const char* upDownName, int maximum, QWidget* parent) {
    // The step buttons run from 0 to maximum, while the inner edit is read and written as text.
    auto* step = new TStepEdit(0, maximum, parent);
    step->setObjectName(upDownName);
    step->Edit()->setObjectName(editName);
    return step;
}

// Returning the same widget lets a button be named inline, inside the argument list of
// AddFieldRow.
QWidget* NamedButton(QWidget* button, const char* name) {
    button->setObjectName(name);
    return button;
}

} // namespace

// ---- Add

TMethodFrameAdd::TMethodFrameAdd(TBatchMethod& method, QWidget* parent)
    : TMethodFrame(method, parent), method_(dynamic_cast<TBatchMethodAdd&>(method)) {
    setObjectName("frmMethodAdd");
    const TFramePanels panels = MakeFramePanels(this);
    QWidget* client = panels.Client->parentWidget();
    // The check box is made before the edits because each insert-tag button is given it, although
    // it is placed in the grid later.
    chkRegularExpressions_ =
        MakeCheckBox("chkRegularExpressions", Tr("frame.regularexpressions", "Use regular expressions"), client);
    edtAdd_ = new QLineEdit(client);
    edtAdd_->setObjectName("edtAdd");
    AddFieldRow(panels.Client, "lblAdd", Tr("frame.add.add", "Add:"), edtAdd_,
                NamedButton(MakeInsertTagButton(edtAdd_, true, chkRegularExpressions_, client), "btnInsertTagAdd"));
    panels.Client->addWidget(chkRegularExpressions_, panels.Client->rowCount(), 1);
    // The index steps from 0 to 999.
    edtIndex_ = MakeStepEdit("edtIndex", "upIndex", 999, client);
    AddFieldRow(panels.Client, "lblIndex", Tr("frame.add.index", "At index:"), edtIndex_,
                NamedButton(MakeInsertTagButton(edtIndex_->Edit(), true, chkRegularExpressions_, client),
                            "btnInsertTagStartingIndex"));
    chkBackwards_ = MakeCheckBox("chkBackwards", Tr("frame.backwards", "Backwards"), client);
    panels.Client->addWidget(chkBackwards_, panels.Client->rowCount(), 1);
    cbApplyTo_ = AddApplyToRow(panels.Frame, this, MakeConditionButton());
    // LoadMethod runs before OnAnyChange, so filling the controls triggers no write.
    LoadMethod();
    OnAnyChange(this, [this] { ControlChanged(); },
                {edtAdd_, chkRegularExpressions_, edtIndex_, chkBackwards_, cbApplyTo_});
}

void TMethodFrameAdd::LoadMethod() {
    TLoadingScope loading(*this);
    edtAdd_->setText(Q(method_.AddText));
    chkRegularExpressions_->setChecked(method_.RegularExpressions);
    // The position is kept as text, so a tag can stand where a number would.
    edtIndex_->setText(Q(method_.Position));
    chkBackwards_->setChecked(method_.Backwards);
    cbApplyTo_->setCurrentIndex(ApplyToIndex(method_.ApplyTo));
    MarkConditionButton();
}

void TMethodFrameAdd::ControlChanged() {
    if (Loading) return;
    auto settings = Settings();
    settings["add"] = S(edtAdd_->text());
    settings["regularexpressions"] = chkRegularExpressions_->isChecked();
    // The index is stored as the typed string, not parsed, which lets it hold a tag.
    settings["position"] = S(edtIndex_->text());
    settings["backwards"] = chkBackwards_->isChecked();
    settings["applyto"] = ApplyToWord(cbApplyTo_);
    // The enabling below runs whether or not the write was accepted; only the notification depends
    // on it.
    const bool accepted = WriteSettings(settings).isEmpty();
    // A regular expression finds its own place, so counting from the end means nothing then.
    chkBackwards_->setEnabled(!chkRegularExpressions_->isChecked());
    if (accepted) NotifyChanged();
}

QString TMethodFrameAdd::GetSummary() const {
    // The summary follows the edit as typed, even when the last write was not accepted.
    return edtAdd_->text();
}

// ---- Move

TMethodFrameMove::TMethodFrameMove(TBatchMethod& method, QWidget* parent)
    : TMethodFrame(method, parent), method_(dynamic_cast<TBatchMethodMove&>(method)) {
    setObjectName("frmMethodMove");
    const TFramePanels panels = MakeFramePanels(this);
    QWidget* client = panels.Client->parentWidget();
    // Each number row's insert-tag button needs the check box, so it is made before the rows.
    chkRegularExpressions_ =
        MakeCheckBox("chkRegularExpressions", Tr("frame.regularexpressions", "Use regular expressions"), client);
    const auto addNumberRow = [&](const char* editName, const char* upDownName, const char* labelName,
                                  const QString& caption, const char* buttonName) {
        // Move's number fields step from 0 to 100, a lower cap than Add's index.
        TStepEdit* step = MakeStepEdit(editName, upDownName, 100, client);
        AddFieldRow(panels.Client, labelName, caption, step,
                    NamedButton(MakeInsertTagButton(step->Edit(), true, chkRegularExpressions_, client), buttonName));
        return step;
    };
    edtMoveFrom_ = addNumberRow("edtMoveFrom", "upMoveFrom", "lblMoveFrom", Tr("frame.move.from", "Move from:"),
                                "btnInsertTagMoveFrom");
    // Placed after the first row, the check box sits between the Move from and Move count rows.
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
    LoadMethod();
    OnAnyChange(
        this, [this] { ControlChanged(); },
        {edtMoveFrom_, chkRegularExpressions_, edtMoveCount_, edtMoveTo_, chkBackwards_, chkRelative_, cbApplyTo_});
}

void TMethodFrameMove::LoadMethod() {
    TLoadingScope loading(*this);
    edtMoveFrom_->setText(Q(method_.MoveFrom));
    chkRegularExpressions_->setChecked(method_.RegularExpressions);
    edtMoveCount_->setText(Q(method_.MoveCount));
    edtMoveTo_->setText(Q(method_.MoveTo));
    chkBackwards_->setChecked(method_.Backwards);
    chkRelative_->setChecked(method_.Relative);
    cbApplyTo_->setCurrentIndex(ApplyToIndex(method_.ApplyTo));
    MarkConditionButton();
    // Enabling is applied last so that it matches the check box state just loaded.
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
    auto settings = Settings();
    settings["movefrom"] = S(edtMoveFrom_->text());
    settings["regularexpressions"] = chkRegularExpressions_->isChecked();
    settings["movecount"] = S(edtMoveCount_->text());
    settings["moveto"] = S(edtMoveTo_->text());
    settings["backwards"] = chkBackwards_->isChecked();
    settings["relative"] = chkRelative_->isChecked();
    settings["applyto"] = ApplyToWord(cbApplyTo_);
    const bool accepted = WriteSettings(settings).isEmpty();
    // ApplyEnabling reads the check box, so it keeps the options in step with the screen even when
    // the write was refused.
    ApplyEnabling();
    if (accepted) NotifyChanged();
}

QString TMethodFrameMove::GetSummary() const {
    // Joins the from and to fields as typed, so "3" and "7" give "3, 7".
    return QStringLiteral("%1, %2").arg(edtMoveFrom_->text(), edtMoveTo_->text());
}

// ---- Swap

TMethodFrameSwap::TMethodFrameSwap(TBatchMethod& method, QWidget* parent)
    : TMethodFrame(method, parent), method_(dynamic_cast<TBatchMethodSwap&>(method)) {
    setObjectName("frmMethodSwap");
    const TFramePanels panels = MakeFramePanels(this);
    QWidget* client = panels.Client->parentWidget();
    edtSwap_ = new QLineEdit(client);
    edtSwap_->setObjectName("edtSwap");
    AddFieldRow(panels.Client, "lblSeparator", Tr("frame.swap.separator", "Separator:"), edtSwap_);
    cbOccurrence_ = new QComboBox(client);
    cbOccurrence_->setObjectName("cbOccurrence");
    AddFieldRow(panels.Client, "lblOccurrence", Tr("frame.occurrence", "Occurrence:"), cbOccurrence_);
    cbApplyTo_ = AddApplyToRow(panels.Frame, this, MakeConditionButton());
    LoadMethod();
    OnAnyChange(this, [this] { ControlChanged(); }, {edtSwap_, cbOccurrence_, cbApplyTo_});
}

void TMethodFrameSwap::LoadMethod() {
    TLoadingScope loading(*this);
    FillOccurrenceCombo(cbOccurrence_, false);
    edtSwap_->setText(Q(method_.Separator));
    // A value the list does not hold shows the first ordinal; the method keeps its value until the next edit.
    const int index = method_.Occurrence - 1;
    // The stored occurrence is 1-based and the list 0-based, so occurrence 1 selects the first
    // entry.
    cbOccurrence_->setCurrentIndex(index >= 0 && index < cbOccurrence_->count() ? index : 0);
    cbApplyTo_->setCurrentIndex(ApplyToIndex(method_.ApplyTo));
    MarkConditionButton();
}

void TMethodFrameSwap::ControlChanged() {
    if (Loading) return;
    auto settings = Settings();
    settings["separator"] = S(edtSwap_->text());
    // The index is turned back into the 1-based occurrence: the third entry, index 2, is stored as
    // 3.
    settings["occurrence"] = cbOccurrence_->currentIndex() + 1;
    settings["applyto"] = ApplyToWord(cbApplyTo_);
    if (WriteSettings(settings).isEmpty()) NotifyChanged();
}

QString TMethodFrameSwap::GetSummary() const {
    return edtSwap_->text();
}

} // namespace qorv
