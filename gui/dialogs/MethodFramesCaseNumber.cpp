/*
 * Builds the editor frames of the NewCase and Renumber methods. Each constructor stacks panels in
 * a vertical layout, connects every control's change signal to ControlChanged, and then calls
 * LoadMethod, whose loading scope makes those handlers return early while the controls are filled.
 * LoadMethod fills each fixed list once and copies the method's fields in. ControlChanged writes
 * every control back as settings JSON, then calls ApplyVisibility, which reads the method rather
 * than the controls and shows only the panels that the current choice uses.
 */
#include "gui/dialogs/MethodFramesCaseNumber.h"

#include "gui/core/GuiText.h"
#include "gui/core/MethodSummaries.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/FramePanels.h"
#include "methods/NewCase.h"
#include "methods/Renumber.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorv {

// ---- TMethodFrameNewCase

TMethodFrameNewCase::TMethodFrameNewCase(TBatchMethod& method, QWidget* parent) : TMethodFrame(method, parent) {
    setObjectName("frmMethodNewCase");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    QWidget* pnlClient = AddPanel(layout, this, "pnlClient");
    cbNewCase_ = MakeCombo(pnlClient, "cbNewCase");
    AddLabelled(pnlClient, "lblNewCase", Tr("frame.newcase.lblnewcase", "New case:"), cbNewCase_);
    cbLocation_ = MakeCombo(pnlClient, "cbLocation");
    AddLabelled(pnlClient, "lblLocation", Tr("frame.newcase.lbllocation", "Location:"), cbLocation_);

    pnlPattern_ = AddPanel(layout, this, "pnlPattern");
    edtPattern_ = MakeEdit(pnlPattern_, "edtPattern");
    AddLabelled(pnlPattern_, "lblPattern", Tr("frame.newcase.lblpattern", "Pattern:"), edtPattern_);
    chkRegularExpressions_ =
        new QCheckBox(Tr("frame.newcase.regularexpressions", "Use regular expressions"), pnlPattern_);
    chkRegularExpressions_->setObjectName("chkRegularExpressions");
    auto* insertTag = MakeInsertTagButton(edtPattern_, false, chkRegularExpressions_, pnlPattern_);
    insertTag->setObjectName("btnInsertTag");
    pnlPattern_->layout()->addWidget(insertTag);
    pnlPattern_->layout()->addWidget(chkRegularExpressions_);

    pnlPosition_ = AddPanel(layout, this, "pnlPosition");
    edtPosition_ = new TStepEdit(0, 999, pnlPosition_);
    edtPosition_->setObjectName("edtPosition");
    AddLabelled(pnlPosition_, "lblPosition", Tr("frame.newcase.lblposition", "Position:"), edtPosition_);
    edtCount_ = new TStepEdit(0, 999, pnlPosition_);
    edtCount_->setObjectName("edtCount");
    AddLabelled(pnlPosition_, "lblCount", Tr("frame.newcase.lblcount", "Count:"), edtCount_);

    cbApplyTo_ = AddApplyToPanel(layout, this, MakeConditionButton());

    // These connections are made before LoadMethod, so the loading fills fire them, and only the
    // Loading check in ControlChanged stops a write.
    for (QComboBox* combo : {cbNewCase_, cbLocation_, cbApplyTo_})
        connect(combo, &QComboBox::currentIndexChanged, this, &TMethodFrameNewCase::ControlChanged);
    connect(edtPattern_, &QLineEdit::textChanged, this, &TMethodFrameNewCase::ControlChanged);
    connect(chkRegularExpressions_, &QCheckBox::toggled, this, &TMethodFrameNewCase::ControlChanged);
    for (TStepEdit* edit : {edtPosition_, edtCount_})
        connect(edit, &TStepEdit::textChanged, this, &TMethodFrameNewCase::ControlChanged);
    LoadMethod();
}

const TBatchMethodNewCase& TMethodFrameNewCase::NewCase() const {
    // A dynamic_cast to a reference throws std::bad_cast when the frame was built for another
    // method type.
    return dynamic_cast<const TBatchMethodNewCase&>(Method());
}

void TMethodFrameNewCase::LoadMethod() {
    TLoadingScope loading(*this);
    // The lists are filled only while empty, and the combo index is then the enum value, so the
    // caption order must follow TNewCaseType and TNewCaseLocation.
    if (cbNewCase_->count() == 0) cbNewCase_->addItems(NewCaseTypeCaptions());
    if (cbLocation_->count() == 0) cbLocation_->addItems(NewCaseLocationCaptions());
    const TBatchMethodNewCase& method = NewCase();
    cbNewCase_->setCurrentIndex(static_cast<int>(method.CaseType));
    cbLocation_->setCurrentIndex(static_cast<int>(method.Location));
    edtPattern_->setText(Q(method.Pattern));
    chkRegularExpressions_->setChecked(method.RegularExpressions);
    // The position and count are copied in as text.
    edtPosition_->setText(Q(method.PosStart));
    edtCount_->setText(Q(method.PosCount));
    cbApplyTo_->setCurrentIndex(static_cast<int>(method.ApplyTo));
    MarkConditionButton();
    ApplyVisibility();
}

void TMethodFrameNewCase::ControlChanged() {
    if (Loading) return;
    auto settings = Settings();
    settings["newcasetype"] = TBatchMethodNewCase::NewCaseTypeToStr(ChosenValue<TNewCaseType>(cbNewCase_));
    settings["newcaselocation"] = TBatchMethodNewCase::NewCaseLocationToStr(ChosenValue<TNewCaseLocation>(cbLocation_));
    settings["pattern"] = S(edtPattern_->text());
    settings["regularexpressions"] = chkRegularExpressions_->isChecked();
    settings["posstart"] = S(edtPosition_->text());
    settings["poscount"] = S(edtCount_->text());
    settings["applyto"] = TBatchMethod::ApplyToName(ChosenValue<TApplyTo>(cbApplyTo_));
    // ApplyVisibility reads the method, so it has to run after the write for the panels to follow
    // the new location.
    WriteSettings(settings);
    ApplyVisibility();
    NotifyChanged();
}

void TMethodFrameNewCase::ApplyVisibility() {
    // Only the Pattern location shows the pattern panel and only Position shows the position
    // panel; any other location shows neither.
    pnlPattern_->setVisible(NewCase().Location == TNewCaseLocation::Pattern);
    pnlPosition_->setVisible(NewCase().Location == TNewCaseLocation::Position);
}

QString TMethodFrameNewCase::GetSummary() const {
    // Joins the two captions on screen with ", ".
    return cbNewCase_->currentText() + ", " + cbLocation_->currentText();
}

// ---- TMethodFrameRenumber

TMethodFrameRenumber::TMethodFrameRenumber(TBatchMethod& method, QWidget* parent) : TMethodFrame(method, parent) {
    setObjectName("frmMethodRenumber");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    QWidget* pnlNumber = AddPanel(layout, this, "pnlNumber");
    edtNumberPosition_ = MakeEdit(pnlNumber, "edtNumberPosition");
    AddLabelled(pnlNumber, "lblNumberPosition", Tr("frame.renumber.lblnumberposition", "Number position:"),
                edtNumberPosition_);
    cbChangeTo_ = MakeCombo(pnlNumber, "cbChangeTo");
    // The new-case location combo is filled in LoadMethod, not here.
    AddLabelled(pnlNumber, "lblChangeTo", Tr("frame.renumber.lblchangeto", "Change to:"), cbChangeTo_, 2);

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
    // Wrapping and a 120-pixel cap keep the long caption from widening the label column.
    lblNumberDifference->setMaximumWidth(120);
    chkNegative_ = new QCheckBox(Tr("frame.renumber.negative", "Handle negative numbers"), pnlRelativeNumber_);
    chkNegative_->setObjectName("chkNegative");
    pnlRelativeNumber_->layout()->addWidget(chkNegative_);

    QWidget* pnlPadding = AddPanel(layout, this, "pnlPadding");
    cbPadding_ = MakeCombo(pnlPadding, "cbPadding");
    AddLabelled(pnlPadding, "lblPadding", Tr("frame.renumber.lblpadding", "Zero padding:"), cbPadding_);
    edtLength_ = MakeEdit(pnlPadding, "edtLength");
    // The label is kept so that ApplyVisibility can hide it together with the edit.
    lblLength_ = AddLabelled(pnlPadding, "lblLength", Tr("frame.renumber.lbllength", "Number length:"), edtLength_);

    cbApplyTo_ = AddApplyToPanel(layout, this, MakeConditionButton());

    for (QLineEdit* edit : {edtNumberPosition_, edtNewNumber_, edtSkip_, edtNumberDifference_, edtLength_})
        connect(edit, &QLineEdit::textChanged, this, &TMethodFrameRenumber::ControlChanged);
    for (QComboBox* combo : {cbChangeTo_, cbPadding_, cbApplyTo_})
        connect(combo, &QComboBox::currentIndexChanged, this, &TMethodFrameRenumber::ControlChanged);
    connect(chkNegative_, &QCheckBox::toggled, this, &TMethodFrameRenumber::ControlChanged);
    LoadMethod();
}

const TBatchMethodRenumber& TMethodFrameRenumber::Renumber() const {
    return dynamic_cast<const TBatchMethodRenumber&>(Method());
}

void TMethodFrameRenumber::LoadMethod() {
    TLoadingScope loading(*this);
    // As in NewCase, the lists are filled once, and their order must follow TRenumberChange and
    // TZeroPadMode, because the index is cast straight from the enum.
    if (cbChangeTo_->count() == 0)
        cbChangeTo_->addItems({Tr("frame.renumber.absolute", "Absolute number"),
                               Tr("frame.renumber.relative", "Relative to existing number")});
    if (cbPadding_->count() == 0)
        cbPadding_->addItems({Tr("frame.renumber.padauto", "Automatic"), Tr("frame.renumber.padmanual", "Manual"),
                              Tr("frame.renumber.padno", "No padding")});
    const TBatchMethodRenumber& method = Renumber();
    // The numbers are shown as decimal text and parsed back through IntegerOr when they change.
    edtNumberPosition_->setText(QString::number(method.NumberPosition));
    cbChangeTo_->setCurrentIndex(static_cast<int>(method.Change));
    edtNewNumber_->setText(QString::number(method.NewNumber));
    edtSkip_->setText(QString::number(method.Skip));
    edtNumberDifference_->setText(QString::number(method.NumberDifference));
    chkNegative_->setChecked(method.NegativeNumbers);
    cbPadding_->setCurrentIndex(static_cast<int>(method.ZeroPad));
    edtLength_->setText(QString::number(method.NumberLength));
    cbApplyTo_->setCurrentIndex(static_cast<int>(method.ApplyTo));
    MarkConditionButton();
    ApplyVisibility();
}

void TMethodFrameRenumber::ControlChanged() {
    if (Loading) return;
    const TBatchMethodRenumber& method = Renumber();
    auto settings = Settings();
    // Each number field passes the method's current value as IntegerOr's fallback.
    settings["numberposition"] = IntegerOr(edtNumberPosition_->text(), method.NumberPosition);
    settings["change"] = TBatchMethodRenumber::ChangeToStr(ChosenValue<TRenumberChange>(cbChangeTo_));
    settings["newnumber"] = IntegerOr(edtNewNumber_->text(), method.NewNumber);
    settings["skip"] = IntegerOr(edtSkip_->text(), method.Skip);
    settings["numberdifference"] = IntegerOr(edtNumberDifference_->text(), method.NumberDifference);
    settings["negativenumbers"] = chkNegative_->isChecked();
    settings["zeropad"] = TBatchMethodRenumber::ZeroPadToStr(ChosenValue<TZeroPadMode>(cbPadding_));
    settings["numberlength"] = IntegerOr(edtLength_->text(), method.NumberLength);
    settings["applyto"] = TBatchMethod::ApplyToName(ChosenValue<TApplyTo>(cbApplyTo_));
    WriteSettings(settings);
    ApplyVisibility();
    // Unlike the Add, Move and Swap frames, this frame notifies listeners without checking the
    // result of WriteSettings.
    NotifyChanged();
}

void TMethodFrameRenumber::ApplyVisibility() {
    // When Change is Relative, the difference panel is shown and the new-number panel is hidden;
    // with Absolute it is the other way round.
    const bool relative = Renumber().Change == TRenumberChange::Relative;
    pnlAbsoluteNumber_->setVisible(!relative);
    pnlRelativeNumber_->setVisible(relative);
    // The length field and its label show only under Manual padding, since Automatic and No
    // padding take no length.
    const bool manual = Renumber().ZeroPad == TZeroPadMode::Manual;
    lblLength_->setVisible(manual);
    edtLength_->setVisible(manual);
}

QString TMethodFrameRenumber::GetSummary() const {
    // Taken from the method, not the edits: a number half typed or mistyped would otherwise show in the title.
    return MethodSummary(Method());
}

} // namespace qorv
