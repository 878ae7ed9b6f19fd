/*
 * Builds the editor frames of the Replace, Remove pattern and Trim methods. Each constructor lays
 * its controls out in the client grid made by MakeFramePanels, fills them once through LoadMethod,
 * and only then hooks every control to ControlChanged through OnAnyChange. LoadMethod runs inside
 * a TLoadingScope, so the Loading flag stops ControlChanged from writing back while the controls
 * are being set. ControlChanged gathers the control values under fixed setting keys, hands them to
 * WriteSettings and calls NotifyChanged only when that returns an empty value. In Replace and
 * Remove pattern the separator hint follows the regular-expressions checkbox.
 */
#include "gui/dialogs/MethodFramesReplace.h"

#include "gui/core/GuiText.h"
#include "gui/dialogs/FrameControls.h"
#include "gui/dialogs/FrameForms.h"
#include "methods/RemovePattern.h"
#include "methods/Replace.h"
#include "methods/Trim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorv {

namespace {

// Each control gets an object name so it can be found by name, as with the other frames' controls.
QLineEdit* MakeEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// The insert-tag button is bound both to its edit and to the regular-expressions checkbox, so a
// frame's two pattern buttons share one checkbox but need distinct names.
QToolButton* MakePatternButton(const char* name, QLineEdit* target, QCheckBox* regex, QWidget* parent) {
    QToolButton* button = MakeInsertTagButton(target, false, regex, parent);
    button->setObjectName(name);
    return button;
}

// The hint on separating several texts, shown while the texts are plain ones.
QLabel* AddSeparatorHint(QGridLayout* grid, const QString& text) {
    // The hint takes the next free row and spans every column of the grid; the width cap of 325
    // makes long translations wrap downward.
    auto* label = new QLabel(text, grid->parentWidget());
    label->setObjectName("lblDescription");
    label->setWordWrap(true);
    label->setMaximumWidth(325);
    grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    return label;
}

} // namespace

// ---- Replace

TMethodFrameReplace::TMethodFrameReplace(TBatchMethod& method, QWidget* parent)
    : TMethodFrame(method, parent), method_(dynamic_cast<TBatchMethodReplace&>(method)) {
    setObjectName("frmMethodReplace");
    const TFramePanels panels = MakeFramePanels(this);
    QWidget* client = panels.Client->parentWidget();
    // The checkbox is created before the edits because MakePatternButton needs it, but it is added
    // to the grid only after the Replace row, so it sits below that field.
    chkRegularExpressions_ =
        MakeCheckBox("chkRegularExpressions", Tr("frame.regularexpressions", "Use regular expressions"), client);
    edtReplace_ = MakeEdit("edtReplace", client);
    QLabel* lblReplace =
        AddFieldRow(panels.Client, "lblReplace", Tr("frame.replace.replace", "Replace:"), edtReplace_,
                    MakePatternButton("btnInsertTagReplace", edtReplace_, chkRegularExpressions_, client));
    // Translations of the caption may be long; the label wraps instead of widening the form.
    lblReplace->setWordWrap(true);
    lblReplace->setMaximumWidth(120);
    // rowCount() is the next free row, so the checkbox gets a row of its own in column 1.
    panels.Client->addWidget(chkRegularExpressions_, panels.Client->rowCount(), 1);
    edtReplaceWith_ = MakeEdit("edtReplaceWith", client);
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
    // The Apply-to row goes on the outer frame panel, not in the client grid with the other
    // fields.
    cbApplyTo_ = AddApplyToRow(panels.Frame, this, MakeConditionButton());
    // Loading comes before OnAnyChange, so filling the controls cannot reach ControlChanged; on
    // later reloads the Loading flag does the same job.
    LoadMethod();
    OnAnyChange(this, [this] { ControlChanged(); },
                {edtReplace_, chkRegularExpressions_, edtReplaceWith_, chkCaseSensitive_, cbOccurrence_, cbApplyTo_});
}

void TMethodFrameReplace::LoadMethod() {
    TLoadingScope loading(*this);
    // The list is filled before the index is chosen, so count() on the next lines sees the full
    // list.
    FillOccurrenceCombo(cbOccurrence_, true);
    edtReplace_->setText(Q(method_.ReplaceText));
    chkRegularExpressions_->setChecked(method_.RegularExpressions);
    edtReplaceWith_->setText(Q(method_.ReplaceWith));
    chkCaseSensitive_->setChecked(method_.CaseSensitive);
    // A value the list does not hold shows "All"; the method keeps its value until the next edit.
    const int occurrence = method_.Occurrence;
    cbOccurrence_->setCurrentIndex(occurrence >= 0 && occurrence < cbOccurrence_->count() ? occurrence : 0);
    cbApplyTo_->setCurrentIndex(ApplyToIndex(method_.ApplyTo));
    MarkConditionButton();
    // Set here as well as in ControlChanged, because setChecked under the loading scope never
    // reaches ControlChanged.
    lblDescription_->setVisible(!method_.RegularExpressions);
}

void TMethodFrameReplace::ControlChanged() {
    if (Loading) return;
    // Keys not written below keep the values Settings() returned.
    auto settings = Settings();
    settings["replace"] = S(edtReplace_->text());
    settings["regularexpressions"] = chkRegularExpressions_->isChecked();
    settings["replacewith"] = S(edtReplaceWith_->text());
    settings["casesensitive"] = chkCaseSensitive_->isChecked();
    // The occurrence is stored as the combo index, the same mapping LoadMethod reads back.
    settings["occurrence"] = cbOccurrence_->currentIndex();
    settings["applyto"] = ApplyToWord(cbApplyTo_);
    const bool accepted = WriteSettings(settings).isEmpty();
    // An expression has its own alternation; the separators are plain characters in it.
    lblDescription_->setVisible(!chkRegularExpressions_->isChecked());
    // A rejected write leaves the frame silent: listeners are told only about accepted settings.
    if (accepted) NotifyChanged();
}

QString TMethodFrameReplace::GetSummary() const {
    // The raw Replace text becomes the summary that the header frame adds to its caption.
    return edtReplace_->text();
}

// ---- Remove pattern

TMethodFrameRemovePattern::TMethodFrameRemovePattern(TBatchMethod& method, QWidget* parent)
    : TMethodFrame(method, parent), method_(dynamic_cast<TBatchMethodRemovePattern&>(method)) {
    // Same layout as Replace without the Replace-with and occurrence rows; the checkbox again
    // comes first because the pattern button needs it.
    setObjectName("frmMethodRemovePattern");
    const TFramePanels panels = MakeFramePanels(this);
    QWidget* client = panels.Client->parentWidget();
    chkRegularExpressions_ =
        MakeCheckBox("chkRegularExpressions", Tr("frame.regularexpressions", "Use regular expressions"), client);
    edtPattern_ = MakeEdit("edtPattern", client);
    AddFieldRow(panels.Client, "lblPattern", Tr("frame.removepattern.pattern", "Pattern:"), edtPattern_,
                MakePatternButton("btnInsertTagPattern", edtPattern_, chkRegularExpressions_, client));
    panels.Client->addWidget(chkRegularExpressions_, panels.Client->rowCount(), 1);
    chkCaseSensitive_ = MakeCheckBox("chkCaseSensitive", Tr("frame.casesensitive", "Case sensitive"), client);
    panels.Client->addWidget(chkCaseSensitive_, panels.Client->rowCount(), 1);
    lblDescription_ = AddSeparatorHint(
        panels.Client, Tr("frame.removepattern.description",
                          "To remove more than one pattern use \\ or / to separate the different patterns."));
    cbApplyTo_ = AddApplyToRow(panels.Frame, this, MakeConditionButton());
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
    // The hint state is loaded from the method rather than from the checkbox, since the checkbox's
    // own signal is ignored while loading.
    lblDescription_->setVisible(!method_.RegularExpressions);
}

void TMethodFrameRemovePattern::ControlChanged() {
    if (Loading) return;
    auto settings = Settings();
    settings["pattern"] = S(edtPattern_->text());
    settings["regularexpressions"] = chkRegularExpressions_->isChecked();
    settings["casesensitive"] = chkCaseSensitive_->isChecked();
    settings["applyto"] = ApplyToWord(cbApplyTo_);
    // The hint is refreshed before the accepted check, as in Replace.
    const bool accepted = WriteSettings(settings).isEmpty();
    lblDescription_->setVisible(!chkRegularExpressions_->isChecked());
    if (accepted) NotifyChanged();
}

QString TMethodFrameRemovePattern::GetSummary() const {
    // An empty pattern gives an empty summary.
    return edtPattern_->text();
}

// ---- Trim

TMethodFrameTrim::TMethodFrameTrim(TBatchMethod& method, QWidget* parent)
    : TMethodFrame(method, parent), method_(dynamic_cast<TBatchMethodTrim&>(method)) {
    setObjectName("frmMethodTrim");
    const TFramePanels panels = MakeFramePanels(this);
    QWidget* client = panels.Client->parentWidget();
    edtTrim_ = MakeEdit("edtTrim", client);
    AddFieldRow(panels.Client, "lblTrim", Tr("frame.trim.characters", "Trim characters:"), edtTrim_);
    chkCaseSensitive_ = MakeCheckBox("chkCaseSensitive", Tr("frame.casesensitive", "Case sensitive"), client);
    panels.Client->addWidget(chkCaseSensitive_, panels.Client->rowCount(), 1);
    cbLocation_ = new QComboBox(client);
    cbLocation_->setObjectName("cbLocation");
    AddFieldRow(panels.Client, "lblLocation", Tr("frame.trim.location", "Location:"), cbLocation_);
    chkInverseMatch_ = MakeCheckBox("chkInverseMatch", Tr("frame.trim.inversematch", "Inverse match"), client);
    panels.Client->addWidget(chkInverseMatch_, panels.Client->rowCount(), 1);
    cbApplyTo_ = AddApplyToRow(panels.Frame, this, MakeConditionButton());
    LoadMethod();
    OnAnyChange(this, [this] { ControlChanged(); },
                {edtTrim_, chkCaseSensitive_, cbLocation_, chkInverseMatch_, cbApplyTo_});
}

void TMethodFrameTrim::LoadMethod() {
    TLoadingScope loading(*this);
    // The list is filled only when it does not already hold its four items, so the first load
    // builds it and later reloads keep it.
    if (cbLocation_->count() != 4) {
        cbLocation_->clear();
        cbLocation_->addItems({Tr("lang.txtstartandend", "Start and end"), Tr("lang.txtstart", "Start"),
                               Tr("lang.txtend", "End"), Tr("lang.txtall", "All")});
        cbLocation_->setCurrentIndex(0);
    }
    edtTrim_->setText(Q(method_.Characters));
    chkCaseSensitive_->setChecked(method_.CaseSensitive);
    // The item order must match the values of TTrimLocation, because the index is cast to and from
    // that enum here and in ControlChanged.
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
    // The combo index goes back through the enum, and LocationToStr turns it into the text stored
    // under "location".
    settings["location"] = TBatchMethodTrim::LocationToStr(static_cast<TTrimLocation>(cbLocation_->currentIndex()));
    settings["inversematch"] = chkInverseMatch_->isChecked();
    settings["applyto"] = ApplyToWord(cbApplyTo_);
    // As in the other frames, NotifyChanged runs only when WriteSettings returns an empty value.
    if (WriteSettings(settings).isEmpty()) NotifyChanged();
}

} // namespace qorv
