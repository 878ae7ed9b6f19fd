/*
 * Edits a Replace method in the shared frame panels: the text to find and its replacement, each
 * with a pattern button tied to the regular-expression check box, case sensitivity, occurrence, a
 * separator hint and the apply-to row. LoadMethod copies the method into the controls under a
 * loading scope. OnAnyChange then sends every edit to ControlChanged, which rebuilds the settings
 * from all controls. The change notice goes out only when WriteSettings returns an empty result.
 * The hint about separators shows only while regular expressions are off.
 */
#include "gui/dialogs/MethodFrameReplace.h"

#include "gui/core/GuiText.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/FrameForms.h"
#include "gui/dialogs/FramePanels.h"
#include "methods/Replace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace qorv {

// The reference dynamic_cast throws std::bad_cast for a method of another kind; method_ refers to
// that same object for the frame's life.
TMethodFrameReplace::TMethodFrameReplace(TBatchMethod& method, QWidget* parent)
    : TMethodFrame(method, parent), method_(dynamic_cast<TBatchMethodReplace&>(method)) {
    setObjectName("frmMethodReplace");
    const TFramePanels panels = MakeFramePanels(this);
    QWidget* client = panels.Client->parentWidget();
    // Made before the Replace row, because both pattern buttons are given this check box.
    chkRegularExpressions_ =
        MakeCheckBox("chkRegularExpressions", Tr("frame.regularexpressions", "Use regular expressions"), client);
    edtReplace_ = MakeEdit(client, "edtReplace");
    QLabel* lblReplace =
        AddFieldRow(panels.Client, "lblReplace", Tr("frame.replace.replace", "Replace:"), edtReplace_,
                    MakePatternButton("btnInsertTagReplace", edtReplace_, chkRegularExpressions_, client));
    // Translations of the caption may be long; the label wraps instead of widening the form.
    lblReplace->setWordWrap(true);
    lblReplace->setMaximumWidth(120);
    // Column 1 of a new row puts the check box under the edit fields, not under the captions.
    panels.Client->addWidget(chkRegularExpressions_, panels.Client->rowCount(), 1);
    edtReplaceWith_ = MakeEdit(client, "edtReplaceWith");
    AddFieldRow(panels.Client, "lblReplaceWith", Tr("frame.replace.with", "Replace with:"), edtReplaceWith_,
                MakePatternButton("btnInsertTagReplaceWith", edtReplaceWith_, chkRegularExpressions_, client));
    chkCaseSensitive_ = MakeCheckBox("chkCaseSensitive", Tr("frame.casesensitive", "Case sensitive"), client);
    panels.Client->addWidget(chkCaseSensitive_, panels.Client->rowCount(), 1);
    cbOccurrence_ = new QComboBox(client);
    cbOccurrence_->setObjectName("cbOccurrence");
    AddFieldRow(panels.Client, "lblOccurrence", Tr("frame.occurrence", "Occurrence:"), cbOccurrence_);
    lblDescription_ = AddSeparatorHint(
        panels.Client, Tr("frame.replace.description",
                          "To replace more than one pattern use \\ or / to separate the different patterns."));
    cbApplyTo_ = AddApplyToRow(panels.Frame, this, MakeConditionButton());
    LoadMethod();
    // Hooked up only after LoadMethod has run, so the initial fill reaches ControlChanged through
    // neither this hookup nor the Loading guard.
    OnAnyChange(this, [this] { ControlChanged(); },
                {edtReplace_, chkRegularExpressions_, edtReplaceWith_, chkCaseSensitive_, cbOccurrence_, cbApplyTo_});
}

void TMethodFrameReplace::LoadMethod() {
    TLoadingScope loading(*this);
    FillOccurrenceCombo(cbOccurrence_, true);
    edtReplace_->setText(Q(method_.ReplaceText));
    chkRegularExpressions_->setChecked(method_.RegularExpressions);
    edtReplaceWith_->setText(Q(method_.ReplaceWith));
    chkCaseSensitive_->setChecked(method_.CaseSensitive);
    // A value the list does not hold shows "All"; the method keeps its value until the next edit.
    const int occurrence = method_.Occurrence;
    // With four entries, a stored Occurrence of 4 and one of -1 both land on index 0.
    cbOccurrence_->setCurrentIndex(occurrence >= 0 && occurrence < cbOccurrence_->count() ? occurrence : 0);
    cbApplyTo_->setCurrentIndex(ApplyToIndex(method_.ApplyTo));
    MarkConditionButton();
    lblDescription_->setVisible(!method_.RegularExpressions);
}

void TMethodFrameReplace::ControlChanged() {
    if (Loading) return;
    auto settings = Settings();
    settings["replace"] = S(edtReplace_->text());
    settings["regularexpressions"] = chkRegularExpressions_->isChecked();
    settings["replacewith"] = S(edtReplaceWith_->text());
    settings["casesensitive"] = chkCaseSensitive_->isChecked();
    // The list index is stored as the occurrence itself, so entry 0 is written as 0.
    settings["occurrence"] = cbOccurrence_->currentIndex();
    settings["applyto"] = ApplyToWord(cbApplyTo_);
    // An empty return from WriteSettings counts as accepted; on any other result the hint below
    // still follows the check box, but no change is announced.
    const bool accepted = WriteSettings(settings).isEmpty();
    // An expression has its own alternation; the separators are plain characters in it.
    lblDescription_->setVisible(!chkRegularExpressions_->isChecked());
    if (accepted) NotifyChanged();
}

QString TMethodFrameReplace::GetSummary() const {
    // Reads the edit, so the summary shows what is typed even when WriteSettings turned it down.
    return edtReplace_->text();
}

} // namespace qorv
