/*
 * Editor frame for the Add method: the text to add with a tag button, a regular-expression switch,
 * an index step edit up to 999 with its own tag button, a Backwards box and the apply-to row with
 * the condition button. LoadMethod copies the method into the controls under a loading scope. Any
 * control change rebuilds the settings and writes them through WriteSettings, which emits
 * changed() only when the method accepts them.
 */
#include "gui/dialogs/MethodFrameAdd.h"

#include "gui/core/GuiText.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/FrameForms.h"
#include "methods/Add.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace qorv {

TMethodFrameAdd::TMethodFrameAdd(TBatchMethod& method, QWidget* parent)
    : TMethodFrame(method, parent), method_(dynamic_cast<TBatchMethodAdd&>(method)) {
    setObjectName("frmMethodAdd");
    const TFramePanels panels = MakeFramePanels(this);
    QWidget* client = panels.Client->parentWidget();
    chkRegularExpressions_ =
        MakeCheckBox("chkRegularExpressions", Tr("frame.regularexpressions", "Use regular expressions"), client);
    edtAdd_ = new QLineEdit(client);
    edtAdd_->setObjectName("edtAdd");
    AddFieldRow(panels.Client, "lblAdd", Tr("frame.add.add", "Add:"), edtAdd_,
                NamedButton(MakeInsertTagButton(edtAdd_, true, chkRegularExpressions_, client), "btnInsertTagAdd"));
    panels.Client->addWidget(chkRegularExpressions_, panels.Client->rowCount(), 1);
    edtIndex_ = MakeStepEdit("edtIndex", "upIndex", 999, client);
    AddFieldRow(panels.Client, "lblIndex", Tr("frame.add.index", "At index:"), edtIndex_,
                NamedButton(MakeInsertTagButton(edtIndex_->Edit(), true, chkRegularExpressions_, client),
                            "btnInsertTagStartingIndex"));
    chkBackwards_ = MakeCheckBox("chkBackwards", Tr("frame.backwards", "Backwards"), client);
    panels.Client->addWidget(chkBackwards_, panels.Client->rowCount(), 1);
    cbApplyTo_ = AddApplyToRow(panels.Frame, this, MakeConditionButton());
    // Loaded before OnAnyChange hooks the controls, so filling them triggers no write back.
    LoadMethod();
    OnAnyChange(this, [this] { ControlChanged(); },
                {edtAdd_, chkRegularExpressions_, edtIndex_, chkBackwards_, cbApplyTo_});
}

void TMethodFrameAdd::LoadMethod() {
    TLoadingScope loading(*this);
    edtAdd_->setText(Q(method_.AddText));
    chkRegularExpressions_->setChecked(method_.RegularExpressions);
    edtIndex_->setText(Q(method_.Position));
    chkBackwards_->setChecked(method_.Backwards);
    cbApplyTo_->setCurrentIndex(ApplyToIndex(method_.ApplyTo));
    MarkConditionButton();
}

void TMethodFrameAdd::ControlChanged() {
    if (Loading) return;
    // Starts from the method's full settings so that keys this frame does not show keep their
    // values; only the five keys below are replaced.
    auto settings = Settings();
    settings["add"] = S(edtAdd_->text());
    settings["regularexpressions"] = chkRegularExpressions_->isChecked();
    settings["position"] = S(edtIndex_->text());
    settings["backwards"] = chkBackwards_->isChecked();
    settings["applyto"] = ApplyToWord(cbApplyTo_);
    const bool accepted = WriteSettings(settings).isEmpty();
    // A regular expression finds its own place, so counting from the end means nothing then.
    chkBackwards_->setEnabled(!chkRegularExpressions_->isChecked());
    if (accepted) NotifyChanged();
}

QString TMethodFrameAdd::GetSummary() const {
    // Read from the edit, so the title shows the typed text even when the method refused it.
    return edtAdd_->text();
}

} // namespace qorv
