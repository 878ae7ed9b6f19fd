/*
 * Edits a Renumber method through a column of labelled panels: the number position, the change
 * type, an absolute panel (new number and skip), a relative panel (difference and negative
 * handling), zero padding with a length, and the apply-to list. The constructor builds the panels
 * and routes every edit, list and check box to ControlChanged, then fills the controls with
 * LoadMethod. ControlChanged returns at once while Loading is set, which the TLoadingScope in
 * LoadMethod is there to cover. Otherwise it writes every control into the settings and calls
 * ApplyVisibility, which reads the method rather than the controls.
 */
#include "gui/dialogs/MethodFrameRenumber.h"

#include "gui/core/GuiText.h"
#include "gui/core/MethodSummaries.h"
#include "gui/dialogs/FramePanels.h"
#include "methods/Renumber.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace qorv {

TMethodFrameRenumber::TMethodFrameRenumber(TBatchMethod& method, QWidget* parent) : TMethodFrame(method, parent) {
    setObjectName("frmMethodRenumber");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    QWidget* pnlNumber = AddPanel(layout, this, "pnlNumber");
    edtNumberPosition_ = MakeEdit(pnlNumber, "edtNumberPosition");
    AddLabelled(pnlNumber, "lblNumberPosition", Tr("frame.renumber.lblnumberposition", "Number position:"),
                edtNumberPosition_);
    // A row of its own: beside the position the list had no room to show its choice whole.
    QWidget* pnlChangeTo = AddPanel(layout, this, "pnlChangeTo");
    cbChangeTo_ = MakeCombo(pnlChangeTo, "cbChangeTo");
    AddLabelled(pnlChangeTo, "lblChangeTo", Tr("frame.renumber.lblchangeto", "Change to:"), cbChangeTo_);

    pnlAbsoluteNumber_ = AddPanel(layout, this, "pnlAbsoluteNumber");
    edtNewNumber_ = MakeEdit(pnlAbsoluteNumber_, "edtNewNumber");
    AddLabelled(pnlAbsoluteNumber_, "lblNewNumber", Tr("frame.renumber.lblnewnumber", "New number:"), edtNewNumber_);
    edtSkip_ = MakeEdit(pnlAbsoluteNumber_, "edtSkip");
    AddLabelled(pnlAbsoluteNumber_, "lblSkip", Tr("frame.renumber.lblskip", "Skip:"), edtSkip_);

    pnlRelativeNumber_ = AddPanel(layout, this, "pnlRelativeNumber");
    edtNumberDifference_ = MakeEdit(pnlRelativeNumber_, "edtNumberDifference");
    QLabel* lblNumberDifference =
        AddLabelled(pnlRelativeNumber_, "lblNumberDifference",
                    Tr("frame.renumber.lblnumberdifference", "Number difference:"), edtNumberDifference_);
    lblNumberDifference->setWordWrap(true);
    lblNumberDifference->setMaximumWidth(120);
    chkNegative_ = new QCheckBox(Tr("frame.renumber.negative", "Handle negative numbers"), pnlRelativeNumber_);
    chkNegative_->setObjectName("chkNegative");
    pnlRelativeNumber_->layout()->addWidget(chkNegative_);

    QWidget* pnlPadding = AddPanel(layout, this, "pnlPadding");
    cbPadding_ = MakeCombo(pnlPadding, "cbPadding");
    AddLabelled(pnlPadding, "lblPadding", Tr("frame.renumber.lblpadding", "Zero padding:"), cbPadding_);
    edtLength_ = MakeEdit(pnlPadding, "edtLength");
    lblLength_ = AddLabelled(pnlPadding, "lblLength", Tr("frame.renumber.lbllength", "Number length:"), edtLength_);

    cbApplyTo_ = AddApplyToPanel(layout, this, MakeConditionButton());

    // Each keystroke in any of these edits goes through ControlChanged, so the settings are
    // rewritten as the user types.
    for (QLineEdit* edit : {edtNumberPosition_, edtNewNumber_, edtSkip_, edtNumberDifference_, edtLength_})
        connect(edit, &QLineEdit::textChanged, this, &TMethodFrameRenumber::ControlChanged);
    for (QComboBox* combo : {cbChangeTo_, cbPadding_, cbApplyTo_})
        connect(combo, &QComboBox::currentIndexChanged, this, &TMethodFrameRenumber::ControlChanged);
    connect(chkNegative_, &QCheckBox::toggled, this, &TMethodFrameRenumber::ControlChanged);
    // Runs after the connections, so the Loading guard is what keeps the fill from writing back.
    LoadMethod();
}

// A reference dynamic_cast throws std::bad_cast if the frame was given a method of another kind.
const TBatchMethodRenumber& TMethodFrameRenumber::Renumber() const {
    return dynamic_cast<const TBatchMethodRenumber&>(Method());
}

void TMethodFrameRenumber::LoadMethod() {
    TLoadingScope loading(*this);
    // Filled only on the first load, so that reloading does not add the entries twice; their order
    // has to follow the TRenumberChange values, because the index is set from the enum's integer
    // below.
    if (cbChangeTo_->count() == 0)
        cbChangeTo_->addItems({Tr("frame.renumber.absolute", "Absolute number"),
                               Tr("frame.renumber.relative", "Relative to existing number")});
    if (cbPadding_->count() == 0)
        cbPadding_->addItems({Tr("frame.renumber.padauto", "Automatic"), Tr("frame.renumber.padmanual", "Manual"),
                              Tr("frame.renumber.padno", "No padding")});
    const TBatchMethodRenumber& method = Renumber();
    edtNumberPosition_->setText(QString::number(method.NumberPosition));
    // The enum is cast straight to a list index, so a value past the last entry leaves a list
    // index that the list does not hold.
    cbChangeTo_->setCurrentIndex(static_cast<int>(method.Change));
    edtNewNumber_->setText(QString::number(method.NewNumber));
    edtSkip_->setText(QString::number(method.Skip));
    edtNumberDifference_->setText(QString::number(method.NumberDifference));
    chkNegative_->setChecked(method.NegativeNumbers);
    cbPadding_->setCurrentIndex(static_cast<int>(method.ZeroPad));
    edtLength_->setText(QString::number(method.NumberLength));
    cbApplyTo_->setCurrentIndex(static_cast<int>(method.ApplyTo));
    MarkConditionButton();
    // Runs last, so the panels match the values that were just loaded.
    ApplyVisibility();
}

void TMethodFrameRenumber::ControlChanged() {
    if (Loading) return;
    const TBatchMethodRenumber& method = Renumber();
    auto settings = Settings();
    // Each number field passes the method's current value as IntegerOr's second argument, so text
    // that is not a number gives back the stored number, not zero.
    settings["numberposition"] = IntegerOr(edtNumberPosition_->text(), method.NumberPosition);
    settings["change"] = TBatchMethodRenumber::ChangeToStr(ChosenValue<TRenumberChange>(cbChangeTo_));
    settings["newnumber"] = IntegerOr(edtNewNumber_->text(), method.NewNumber);
    settings["skip"] = IntegerOr(edtSkip_->text(), method.Skip);
    settings["numberdifference"] = IntegerOr(edtNumberDifference_->text(), method.NumberDifference);
    settings["negativenumbers"] = chkNegative_->isChecked();
    settings["zeropad"] = TBatchMethodRenumber::ZeroPadToStr(ChosenValue<TZeroPadMode>(cbPadding_));
    settings["numberlength"] = IntegerOr(edtLength_->text(), method.NumberLength);
    settings["applyto"] = TBatchMethod::ApplyToName(ChosenValue<TApplyTo>(cbApplyTo_));
    // The write has to come before ApplyVisibility, because that reads the change type and padding
    // mode back from the method.
    WriteSettings(settings);
    ApplyVisibility();
    NotifyChanged();
}

void TMethodFrameRenumber::ApplyVisibility() {
    // Follows the method's stored change type, so the shown panel is always the one the written
    // settings hold.
    const bool relative = Renumber().Change == TRenumberChange::Relative;
    pnlAbsoluteNumber_->setVisible(!relative);
    pnlRelativeNumber_->setVisible(relative);
    // The length row is only for Manual padding; Automatic and No padding hide both its label and
    // its edit.
    const bool manual = Renumber().ZeroPad == TZeroPadMode::Manual;
    lblLength_->setVisible(manual);
    edtLength_->setVisible(manual);
}

QString TMethodFrameRenumber::GetSummary() const {
    // Taken from the method, not the edits: a number half typed or mistyped would otherwise show in the title.
    return MethodSummary(Method());
}

} // namespace qorv
