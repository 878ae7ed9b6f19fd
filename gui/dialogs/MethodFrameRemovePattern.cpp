/*
 * Builds the Remove Pattern method's editor: a pattern field with its insert-tag button, the
 * expression and case boxes, a hint about separating several patterns, and the apply-to row.
 * LoadMethod copies the method into the controls. Any change runs ControlChanged, which rewrites
 * the settings from the controls and announces the change only when the write returns no message.
 * The hint shows only while regular expressions are off.
 */
#include "gui/dialogs/MethodFrameRemovePattern.h"

#include "gui/core/GuiText.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/FrameForms.h"
#include "gui/dialogs/FramePanels.h"
#include "methods/RemovePattern.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace qorv {

// The reference cast throws std::bad_cast for any other method type, since it cannot yield null.
TMethodFrameRemovePattern::TMethodFrameRemovePattern(TBatchMethod& method, QWidget* parent)
    : TMethodFrame(method, parent), method_(dynamic_cast<TBatchMethodRemovePattern&>(method)) {
    setObjectName("frmMethodRemovePattern");
    const TFramePanels panels = MakeFramePanels(this);
    QWidget* client = panels.Client->parentWidget();
    // Created first because the pattern button is given it.
    chkRegularExpressions_ =
        MakeCheckBox("chkRegularExpressions", Tr("frame.regularexpressions", "Use regular expressions"), client);
    edtPattern_ = MakeEdit(client, "edtPattern");
    AddFieldRow(panels.Client, "lblPattern", Tr("frame.removepattern.pattern", "Pattern:"), edtPattern_,
                MakePatternButton("btnInsertTagPattern", edtPattern_, chkRegularExpressions_, client));
    panels.Client->addWidget(chkRegularExpressions_, panels.Client->rowCount(), 1);
    chkCaseSensitive_ = MakeCheckBox("chkCaseSensitive", Tr("frame.casesensitive", "Case sensitive"), client);
    panels.Client->addWidget(chkCaseSensitive_, panels.Client->rowCount(), 1);
    lblDescription_ = AddSeparatorHint(
        panels.Client, Tr("frame.removepattern.description",
                          "To remove more than one pattern use \\ or / to separate the different patterns."));
    cbApplyTo_ = AddApplyToRow(panels.Frame, this, MakeConditionButton());
    // Loaded before OnAnyChange connects the controls, so construction writes nothing back.
    LoadMethod();
    OnAnyChange(this, [this] { ControlChanged(); },
                {edtPattern_, chkRegularExpressions_, chkCaseSensitive_, cbApplyTo_});
}

void TMethodFrameRemovePattern::LoadMethod() {
    TLoadingScope loading(*this);
    edtPattern_->setText(Q(method_.Pattern));
    chkRegularExpressions_->setChecked(method_.RegularExpressions);
    chkCaseSensitive_->setChecked(method_.CaseSensitive);
    cbApplyTo_->setCurrentIndex(ApplyToIndex(method_.ApplyTo));
    MarkConditionButton();
    // Here the hint reads the stored flag. ControlChanged reads the box instead, so after an edit
    // the hint follows the box even when the write is refused.
    lblDescription_->setVisible(!method_.RegularExpressions);
}

void TMethodFrameRemovePattern::ControlChanged() {
    if (Loading) return;
    auto settings = Settings();
    settings["pattern"] = S(edtPattern_->text());
    settings["regularexpressions"] = chkRegularExpressions_->isChecked();
    settings["casesensitive"] = chkCaseSensitive_->isChecked();
    settings["applyto"] = ApplyToWord(cbApplyTo_);
    // An empty return means the method took the settings.
    const bool accepted = WriteSettings(settings).isEmpty();
    lblDescription_->setVisible(!chkRegularExpressions_->isChecked());
    if (accepted) NotifyChanged();
}

QString TMethodFrameRemovePattern::GetSummary() const {
    return edtPattern_->text();
}

} // namespace qorv
