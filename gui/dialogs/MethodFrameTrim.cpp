/*
 * Builds the Trim method's editor frame and keeps it in step with the method. The constructor lays
 * out the controls, LoadMethod copies the method's fields into them, and only after that first
 * load is every control hooked to ControlChanged. ControlChanged rebuilds the settings JSON from
 * all controls and writes it back, notifying listeners only when the write returns an empty
 * result.
 */
#include "gui/dialogs/MethodFrameTrim.h"

#include "gui/core/GuiText.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/FrameForms.h"
#include "gui/dialogs/FramePanels.h"
#include "methods/Trim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace qorv {

TMethodFrameTrim::TMethodFrameTrim(TBatchMethod& method, QWidget* parent)
    : TMethodFrame(method, parent), method_(dynamic_cast<TBatchMethodTrim&>(method)) {
    setObjectName("frmMethodTrim");
    const TFramePanels panels = MakeFramePanels(this);
    // Controls are parented to the widget that owns the client grid, not to the frame.
    QWidget* client = panels.Client->parentWidget();
    edtTrim_ = MakeEdit(client, "edtTrim");
    AddFieldRow(panels.Client, "lblTrim", Tr("frame.trim.characters", "Trim characters:"), edtTrim_);
    chkCaseSensitive_ = MakeCheckBox("chkCaseSensitive", Tr("frame.casesensitive", "Case sensitive"), client);
    // Using rowCount() as the row index starts a new row below the rows so far, with the box in
    // the second column.
    panels.Client->addWidget(chkCaseSensitive_, panels.Client->rowCount(), 1);
    cbLocation_ = new QComboBox(client);
    cbLocation_->setObjectName("cbLocation");
    AddFieldRow(panels.Client, "lblLocation", Tr("frame.trim.location", "Location:"), cbLocation_);
    chkInverseMatch_ = MakeCheckBox("chkInverseMatch", Tr("frame.trim.inversematch", "Inverse match"), client);
    panels.Client->addWidget(chkInverseMatch_, panels.Client->rowCount(), 1);
    cbApplyTo_ = AddApplyToRow(panels.Frame, this, MakeConditionButton());
    LoadMethod();
    // The hooks are connected after LoadMethod, so the first fill of the controls writes nothing
    // back.
    OnAnyChange(this, [this] { ControlChanged(); },
                {edtTrim_, chkCaseSensitive_, cbLocation_, chkInverseMatch_, cbApplyTo_});
}

void TMethodFrameTrim::LoadMethod() {
    TLoadingScope loading(*this);
    // The list is refilled only when it does not hold four entries, so repeated loads do not add
    // duplicates.
    if (cbLocation_->count() != 4) {
        cbLocation_->clear();
        cbLocation_->addItems({Tr("lang.txtstartandend", "Start and end"), Tr("lang.txtstart", "Start"),
                               Tr("lang.txtend", "End"), Tr("lang.txtall", "All")});
        cbLocation_->setCurrentIndex(0);
    }
    edtTrim_->setText(Q(method_.Characters));
    chkCaseSensitive_->setChecked(method_.CaseSensitive);
    // The combo index is the TTrimLocation value itself, so the caption order above must match the
    // enum order.
    cbLocation_->setCurrentIndex(static_cast<int>(method_.Location));
    chkInverseMatch_->setChecked(method_.InverseMatch);
    cbApplyTo_->setCurrentIndex(ApplyToIndex(method_.ApplyTo));
    MarkConditionButton();
}

void TMethodFrameTrim::ControlChanged() {
    if (Loading) return;
    auto settings = Settings();
    settings["characters"] = S(edtTrim_->text());
    settings["casesensitive"] = chkCaseSensitive_->isChecked();
    // This is the inverse of the load cast: index 2, for example, becomes
    // static_cast<TTrimLocation>(2) and is stored through LocationToStr as a word.
    settings["location"] = TBatchMethodTrim::LocationToStr(static_cast<TTrimLocation>(cbLocation_->currentIndex()));
    settings["inversematch"] = chkInverseMatch_->isChecked();
    settings["applyto"] = ApplyToWord(cbApplyTo_);
    // An empty result from WriteSettings counts as accepted, and only then are listeners told.
    if (WriteSettings(settings).isEmpty()) NotifyChanged();
}

} // namespace qorv
