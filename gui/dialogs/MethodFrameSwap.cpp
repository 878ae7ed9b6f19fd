/*
 * Edits a Swap method: the separator, the occurrence and the apply-to row. LoadMethod copies the
 * method into the controls under a loading scope. OnAnyChange, hooked up after that, sends edits
 * to ControlChanged, which announces a change only when WriteSettings returns an empty result. The
 * occurrence is kept one-based in the method but zero-based in the list.
 */
#include "gui/dialogs/MethodFrameSwap.h"

#include "gui/core/GuiText.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/FrameForms.h"
#include "methods/Swap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace qorv {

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
    cbOccurrence_->setCurrentIndex(index >= 0 && index < cbOccurrence_->count() ? index : 0);
    cbApplyTo_->setCurrentIndex(ApplyToIndex(method_.ApplyTo));
    MarkConditionButton();
}

void TMethodFrameSwap::ControlChanged() {
    if (Loading) return;
    auto settings = Settings();
    settings["separator"] = S(edtSwap_->text());
    // Adds back the one taken off when loading, so index 2 is stored as 3.
    settings["occurrence"] = cbOccurrence_->currentIndex() + 1;
    settings["applyto"] = ApplyToWord(cbApplyTo_);
    if (WriteSettings(settings).isEmpty()) NotifyChanged();
}

QString TMethodFrameSwap::GetSummary() const {
    // Reads the edit, so the summary shows what is typed even when WriteSettings turned it down.
    return edtSwap_->text();
}

} // namespace qorv
