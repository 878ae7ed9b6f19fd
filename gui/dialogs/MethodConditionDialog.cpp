/*
 * Builds the condition editor: an "Apply condition" switch over a field list, a match list, a
 * pattern edit and a "Not matching" box, filled from the given condition. Each combo index is cast
 * straight to and from TConditionField or TConditionMatchType, so item positions and enum values
 * must line up. EditCondition runs the dialog modally and calls Store only after OK. done saves
 * the window geometry on every close. UpdateConditionButton lets a method frame show whether the
 * condition is on.
 */
#include "gui/dialogs/MethodConditionDialog.h"

#include "gui/core/GuiText.h"
#include "gui/main/AppGuiHelper.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qorv {

TMethodConditionDialog::TMethodConditionDialog(const TBatchMethodCondition& condition, QWidget* owner)
    : QDialog(owner) {
    setObjectName("frmBatchMethodCondition");
    setProperty("helpKeyword", "batchmethod_condition");
    setWindowTitle(Tr("lang.txtcondition", "Condition"));
    resize(454, 272);

    auto* layout = new QVBoxLayout(this);
    auto* info = new QLabel(Tr("frame.condition.info", "Any item not matching the condition below will be ignored. "
                                                       "Comparison is case insensitive. "),
                            this);
    info->setWordWrap(true);
    layout->addWidget(info);

    active_ = new QCheckBox(Tr("frame.condition.active", "Apply condition"), this);
    active_->setObjectName("chkActive");
    layout->addWidget(active_);
    auto* grid = new QGridLayout;
    fieldLabel_ = new QLabel(Tr("frame.condition.field", "Field:"), this);
    field_ = new QComboBox(this);
    field_->setObjectName("cbField");
    // Position i here is TConditionField value i, as both the constructor and Store rely on;
    // reordering these entries would read and write the wrong field.
    field_->addItems({Tr("frame.condition.name", "Name"), Tr("frame.condition.newname", "New name"),
                      Tr("frame.condition.ext", "Extension"), Tr("frame.condition.newext", "New extension"),
                      Tr("frame.condition.path", "Path"), Tr("frame.condition.pathandname", "Path and name"),
                      Tr("frame.condition.newpathandname", "New path and name")});
    auto* matchLabel = new QLabel(Tr("frame.condition.match", "Match:"), this);
    match_ = new QComboBox(this);
    match_->setObjectName("cbMatch");
    // Same rule as the field list: position i is TConditionMatchType value i.
    match_->addItems({Tr("frame.condition.contains", "Contains"), Tr("frame.condition.startswith", "Starts with"),
                      Tr("frame.condition.endswith", "Ends with"), Tr("frame.condition.equals", "Equals"),
                      Tr("frame.condition.regex", "Regular expression"),
                      Tr("frame.condition.lengthshorter", "Length shorter than"),
                      Tr("frame.condition.lengthlonger", "Length longer than")});
    patternLabel_ = new QLabel(Tr("frame.condition.pattern", "Pattern:"), this);
    pattern_ = new QLineEdit(this);
    pattern_->setObjectName("edtPattern");
    notMatching_ = new QCheckBox(Tr("frame.condition.notmatching", "Not matching"), this);
    notMatching_->setObjectName("chkNotMatching");
    grid->addWidget(fieldLabel_, 0, 0);
    grid->addWidget(field_, 0, 1);
    grid->addWidget(matchLabel, 1, 0);
    grid->addWidget(match_, 1, 1);
    grid->addWidget(patternLabel_, 2, 0);
    grid->addWidget(pattern_, 2, 1);
    grid->addWidget(notMatching_, 3, 1);
    layout->addLayout(grid);
    layout->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    TAppGuiHelper::RestoreFormGeometry(this, "frmBatchMethodCondition");
    active_->setChecked(condition.Active());
    field_->setCurrentIndex(static_cast<int>(condition.Field));
    match_->setCurrentIndex(static_cast<int>(condition.MatchType()));
    pattern_->setText(Q(condition.Pattern()));
    notMatching_->setChecked(condition.NotMatching);
    // Connected only after setChecked above, so filling the switch calls nothing; the explicit
    // call below then sets the enabled state once for the loaded value. For example, an inactive
    // condition shows its field, match and pattern greyed out, yet Store still writes them back.
    connect(active_, &QCheckBox::toggled, this, &TMethodConditionDialog::ActiveChanged);
    ActiveChanged();
}

// Enables or disables the six listed controls together with the switch; the match label is not in
// the list and keeps its state.
void TMethodConditionDialog::ActiveChanged() {
    const bool on = active_->isChecked();
    for (QWidget* control :
         {static_cast<QWidget*>(fieldLabel_), static_cast<QWidget*>(field_), static_cast<QWidget*>(match_),
          static_cast<QWidget*>(patternLabel_), static_cast<QWidget*>(pattern_), static_cast<QWidget*>(notMatching_)})
        control->setEnabled(on);
}

// Only F1 with no modifier is taken; every other key, including Esc and Enter, goes to QDialog.
void TMethodConditionDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        TAppGuiHelper::ShowHelpForControl(this, focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

// Runs for OK, Cancel and the window's close alike, so the geometry is saved under the same key
// the constructor restores from.
void TMethodConditionDialog::done(int result) {
    TAppGuiHelper::SaveFormGeometry(this, "frmBatchMethodCondition");
    QDialog::done(result);
}

void TMethodConditionDialog::Store(TBatchMethodCondition& condition) const {
    // Off while the parts change, so that no half-set condition is compiled on the way.
    condition.SetActive(false);
    // currentIndex is -1 when a combo has no current item; clamping turns that into enum value 0
    // rather than casting -1.
    condition.Field = static_cast<TConditionField>(std::max(0, field_->currentIndex()));
    condition.SetMatchType(static_cast<TConditionMatchType>(std::max(0, match_->currentIndex())));
    condition.SetPattern(S(pattern_->text()));
    condition.NotMatching = notMatching_->isChecked();
    condition.SetActive(active_->isChecked());
}

// The condition is only read by the constructor, so a cancelled dialog leaves the method's
// condition exactly as it was.
bool TMethodConditionDialog::EditCondition(TBatchMethod& method, QWidget* owner) {
    TMethodConditionDialog dialog(*method.Condition, owner);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.Store(*method.Condition);
    return true;
}

// The checked state and the bold caption both follow Active, so calling this after any close
// undoes the toggle a checkable button makes on its own click.
void TMethodConditionDialog::UpdateConditionButton(QAbstractButton* button, const TBatchMethod& method) {
    const bool active = method.Condition->Active();
    button->setChecked(active);
    QFont font = button->font();
    font.setBold(active);
    button->setFont(font);
}

} // namespace qorv
