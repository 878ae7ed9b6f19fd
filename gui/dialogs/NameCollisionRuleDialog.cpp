/*
 * Shows a dialog for choosing a name collision rule and editing its separator, pattern and start
 * values. The caller fills it with SetRules and SetValues and reads the choice back through
 * RuleIndex and the text getters. RuleChanged shows only the field panels that CollisionRuleFields
 * reports for the chosen rule, and runs both on every index change and after SetRules. The
 * geometry is restored in the constructor and saved in the destructor.
 */
#include "gui/dialogs/NameCollisionRuleDialog.h"

#include "gui/core/CollisionRuleFields.h"
#include "gui/core/GuiText.h"
#include "gui/main/AppGuiHelper.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qorv {

namespace {

constexpr int kLabelWidth = 130;
constexpr int kFieldWidth = 180;

// Fixed label and field widths of 130 and 180 line the panels up as columns; the label is the
// field's buddy, and the field is reparented into the panel.
QWidget* FieldPanel(const QString& name, const QString& caption, QWidget* field, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption, panel);
    label->setFixedWidth(kLabelWidth);
    label->setBuddy(field);
    field->setParent(panel);
    field->setFixedWidth(kFieldWidth);
    layout->addWidget(label);
    layout->addWidget(field);
    return panel;
}

} // namespace

TfrmNameCollisionRule::TfrmNameCollisionRule(QWidget* owner) : QDialog(owner) {
    setObjectName("frmNameCollisionRule");
    setWindowTitle(Tr("lang.frmnamecollisionrule", "Name Collision Rule"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    // The dialog's size follows the visible panels, so it shrinks when RuleChanged hides one.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Created without a parent; FieldPanel gives each field its panel as parent.
    mnNameCollisionRule_ = new QComboBox;
    mnNameCollisionRule_->setObjectName("mnNameCollisionRule");
    edtSeparator_ = new QLineEdit;
    edtSeparator_->setObjectName("mnuNameCollisionRuleSeparator");
    edtPattern_ = new QLineEdit;
    edtPattern_->setObjectName("mnuNameCollisionRulePattern");
    edtStart_ = new QLineEdit;
    edtStart_->setObjectName("mnuNameCollisionRuleStart");
    layout->addWidget(FieldPanel("pnlNameCollisionRule", Tr("lang.lblnamecollisionrule", "Name Collision Rule:"),
                                 mnNameCollisionRule_, this));
    pnlSeparator_ =
        FieldPanel("pnlSeparator", Tr("lang.lblnamecollisionruleseparator", "Separator:"), edtSeparator_, this);
    pnlPattern_ = FieldPanel("pnlPattern", Tr("lang.lblnamecollisionrulepattern", "Pattern:"), edtPattern_, this);
    pnlStart_ = FieldPanel("pnlStart", Tr("lang.lblnamecollisionrulestart", "Start:"), edtStart_, this);
    for (QWidget* panel : {pnlSeparator_, pnlPattern_, pnlStart_})
        layout->addWidget(panel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmNameCollisionRule::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmNameCollisionRule::reject);
    connect(mnNameCollisionRule_, &QComboBox::currentIndexChanged, this, &TfrmNameCollisionRule::RuleChanged);
    // With the combo still empty the index is -1, so the default fields decide the panels and
    // manager_ is not reached.
    RuleChanged();
    TAppGuiHelper::RestoreFormGeometry(this, "frmNameCollisionRule");
}

TfrmNameCollisionRule::~TfrmNameCollisionRule() {
    // Saved whenever the dialog is destroyed, whichever button closed it.
    TAppGuiHelper::SaveFormGeometry(this, "frmNameCollisionRule");
}

void TfrmNameCollisionRule::SetRules(const QStringList& names, int index) {
    mnNameCollisionRule_->clear();
    mnNameCollisionRule_->addItems(names);
    mnNameCollisionRule_->setCurrentIndex(index);
    // currentIndexChanged fires only when the index actually changes, so this call keeps the
    // panels in step when SetRules leaves the index where it was.
    RuleChanged();
}

void TfrmNameCollisionRule::SetValues(const QString& separator, const QString& pattern, const QString& start) {
    edtSeparator_->setText(separator);
    edtPattern_->setText(pattern);
    edtStart_->setText(start);
}

int TfrmNameCollisionRule::RuleIndex() const {
    return mnNameCollisionRule_->currentIndex();
}

QString TfrmNameCollisionRule::Separator() const {
    return edtSeparator_->text();
}

QString TfrmNameCollisionRule::Pattern() const {
    return edtPattern_->text();
}

QString TfrmNameCollisionRule::Start() const {
    return edtStart_->text();
}

void TfrmNameCollisionRule::RuleChanged() {
    const int index = mnNameCollisionRule_->currentIndex();
    TCollisionRuleFields fields;
    // Indexes outside 0 to RuleCount - 1, including -1 for an empty list, keep the
    // default-constructed fields.
    if (index >= 0 && index < TNameCollisionRuleManager::RuleCount)
        fields = CollisionRuleFields(manager_->GetRuleInfo(index).Keyword);
    pnlSeparator_->setVisible(fields.Separator);
    pnlPattern_->setVisible(fields.Pattern);
    pnlStart_->setVisible(fields.Start);
}

} // namespace qorv
