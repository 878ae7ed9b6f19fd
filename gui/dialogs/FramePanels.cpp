/*
 * Helpers for frames whose rows show or hide as a group. Each row is a named widget with a
 * margin-free horizontal layout, and AddLabelled appends a label and its field to it. IntegerOr
 * and the header's ChosenValue turn control state into method values.
 */
#include "gui/dialogs/FramePanels.h"

#include "gui/dialogs/FrameControls.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace qorv {

QWidget* AddPanel(QBoxLayout* layout, QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    return panel;
}

QComboBox* MakeCombo(QWidget* parent, const char* name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    return combo;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QLabel* AddLabelled(QWidget* panel, const char* labelName, const QString& text, QWidget* field, int stretch) {
    auto* label = new QLabel(text, panel);
    label->setObjectName(labelName);
    label->setBuddy(field);
    // This cast needs a panel made by AddPanel, whose layout is a horizontal box.
    auto* row = static_cast<QBoxLayout*>(panel->layout());
    row->addWidget(label);
    row->addWidget(field, stretch);
    return label;
}

QComboBox* AddApplyToPanel(QBoxLayout* layout, QWidget* parent, QToolButton* conditionButton) {
    auto* panel = new QWidget(parent);
    panel->setObjectName("pnlApplyTo");
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    return AddApplyToRow(rows, panel, conditionButton);
}

std::int32_t IntegerOr(const QString& text, std::int32_t current) {
    bool isInteger = false;
    // Text that is not a number, or is out of int range, fails toInt. For example, "12a" keeps
    // `current`.
    const int value = text.trimmed().toInt(&isInteger);
    return isInteger ? value : current;
}

} // namespace qorv
