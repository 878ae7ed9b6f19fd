/*
 * Builds the New Case method's editor as a column of panels: the case, the location, a pattern row
 * with its expression box, a position and count row, and the apply-to row. Every control is
 * connected to ControlChanged, which writes all of them into the method. It then shows either the
 * pattern row or the position row according to the location now stored. LoadMethod fills the two
 * caption lists once and copies the method into the controls, using each enum value cast to int as
 * the combo row.
 */
#include "gui/dialogs/MethodFrameNewCase.h"

#include "gui/core/GuiText.h"
#include "gui/core/MethodSummaries.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/FramePanels.h"
#include "methods/NewCase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace qorv {

TMethodFrameNewCase::TMethodFrameNewCase(TBatchMethod& method, QWidget* parent) : TMethodFrame(method, parent) {
    setObjectName("frmMethodNewCase");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    QWidget* pnlClient = AddPanel(layout, this, "pnlClient");
    cbNewCase_ = MakeCombo(pnlClient, "cbNewCase");
    AddLabelled(pnlClient, "lblNewCase", Tr("frame.newcase.lblnewcase", "New case:"), cbNewCase_);
    // A row of its own: beside the case the list had no room to show its longer choices whole.
    QWidget* pnlLocation = AddPanel(layout, this, "pnlLocation");
    cbLocation_ = MakeCombo(pnlLocation, "cbLocation");
    AddLabelled(pnlLocation, "lblLocation", Tr("frame.newcase.lbllocation", "Location:"), cbLocation_);

    pnlPattern_ = AddPanel(layout, this, "pnlPattern");
    edtPattern_ = MakeEdit(pnlPattern_, "edtPattern");
    AddLabelled(pnlPattern_, "lblPattern", Tr("frame.newcase.lblpattern", "Pattern:"), edtPattern_);
    // Made before the insert-tag button, which takes it as an argument. It is added after the
    // button in the panel's layout.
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

    // These connections exist before LoadMethod runs, so loading raises their signals. Only
    // ControlChanged's Loading check keeps them from writing.
    for (QComboBox* combo : {cbNewCase_, cbLocation_, cbApplyTo_})
        connect(combo, &QComboBox::currentIndexChanged, this, &TMethodFrameNewCase::ControlChanged);
    connect(edtPattern_, &QLineEdit::textChanged, this, &TMethodFrameNewCase::ControlChanged);
    connect(chkRegularExpressions_, &QCheckBox::toggled, this, &TMethodFrameNewCase::ControlChanged);
    for (TStepEdit* edit : {edtPosition_, edtCount_})
        connect(edit, &TStepEdit::textChanged, this, &TMethodFrameNewCase::ControlChanged);
    LoadMethod();
}

const TBatchMethodNewCase& TMethodFrameNewCase::NewCase() const {
    return dynamic_cast<const TBatchMethodNewCase&>(Method());
}

void TMethodFrameNewCase::LoadMethod() {
    TLoadingScope loading(*this);
    // Filled only while empty, so calling LoadMethod again does not append the captions a second
    // time.
    if (cbNewCase_->count() == 0) cbNewCase_->addItems(NewCaseTypeCaptions());
    if (cbLocation_->count() == 0) cbLocation_->addItems(NewCaseLocationCaptions());
    const TBatchMethodNewCase& method = NewCase();
    // The enum value is used as the row, so each caption list must be in the same order as its
    // enum.
    cbNewCase_->setCurrentIndex(static_cast<int>(method.CaseType));
    cbLocation_->setCurrentIndex(static_cast<int>(method.Location));
    edtPattern_->setText(Q(method.Pattern));
    chkRegularExpressions_->setChecked(method.RegularExpressions);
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
    // ApplyVisibility reads the Location stored in the method, not the combo, so it must follow
    // the write. Choosing Position writes it, then the position row shows and the pattern row
    // hides.
    WriteSettings(settings);
    ApplyVisibility();
    NotifyChanged();
}

void TMethodFrameNewCase::ApplyVisibility() {
    // Any location other than Pattern or Position hides both rows.
    pnlPattern_->setVisible(NewCase().Location == TNewCaseLocation::Pattern);
    pnlPosition_->setVisible(NewCase().Location == TNewCaseLocation::Position);
}

QString TMethodFrameNewCase::GetSummary() const {
    // The two combos' current captions, joined by a comma and a space.
    return cbNewCase_->currentText() + ", " + cbLocation_->currentText();
}

} // namespace qorv
