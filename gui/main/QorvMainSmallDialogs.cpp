// The main window's small dialogs: the about box and the name-collision rule dialog, which edits the rule
// through the same controls as the tool panel.
#include "gui/main/QorvMain.h"
#include "gui/main/ToolStrip.h"

#include "gui/dialogs/AboutDialog.h"
#include "gui/dialogs/NameCollisionRuleDialog.h"
#include "gui/main/UpdateChecker.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

namespace qorv {

void TQorvMain::ConnectSmallDialogs() {
    connect(Action("name_collision_rule"), &QAction::triggered, this, &TQorvMain::NameCollisionRuleCommand);
    connect(Action("help_about"), &QAction::triggered, this, &TQorvMain::AboutCommand);
    connect(Action("help_check_version"), &QAction::triggered, updates_, &TUpdateChecker::CheckNewVersionCommand);
}

void TQorvMain::NameCollisionRuleCommand() {
    TfrmNameCollisionRule dialog(this);
    QStringList names;
    for (int row = 0; row < toolStrip_->CollisionCombo()->count(); ++row)
        names << toolStrip_->CollisionCombo()->itemText(row);
    dialog.SetRules(names, toolStrip_->CollisionCombo()->currentIndex());
    dialog.SetValues(toolStrip_->CollisionSeparator()->text(), toolStrip_->CollisionPattern()->text(),
                     toolStrip_->CollisionStart()->text());
    if (dialog.exec() == QDialog::Accepted)
        SetCollisionControls(dialog.RuleIndex(), dialog.Separator(), dialog.Pattern(), dialog.Start());
}

void TQorvMain::SetCollisionControls(int row, const QString& separator, const QString& pattern, const QString& start) {
    // The edits hand their texts to the rule manager; selecting the row then makes the rule from them.
    toolStrip_->CollisionSeparator()->setText(separator);
    toolStrip_->CollisionPattern()->setText(pattern);
    toolStrip_->CollisionStart()->setText(start);
    SelectCollisionRow(row);
}

void TQorvMain::AboutCommand() {
    TAbout::ShowAbout(this);
}

} // namespace qorv
