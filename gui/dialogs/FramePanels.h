// Building blocks of the editor frames whose rows show or hide by mode: each row is a named panel, so a frame
// hides a whole group of controls at once and tests find the group by its name; plus the named controls and the
// conversions from a control's state to a method value.
#pragma once

#include <QComboBox>
#include <QString>

#include <algorithm>
#include <cstdint>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace qorv {

// A panel named `name`, appended to `layout`, whose controls run left to right without margins.
QWidget* AddPanel(QBoxLayout* layout, QWidget* parent, const char* name);

// An empty list or line edit named `name`.
QComboBox* MakeCombo(QWidget* parent, const char* name);
QLineEdit* MakeEdit(QWidget* parent, const char* name);

// A label named `labelName` captioned `text`, then `field` (given `stretch`), appended to `panel`'s row; the
// label's mnemonic moves the focus to the field.
QLabel* AddLabelled(QWidget* panel, const char* labelName, const QString& text, QWidget* field, int stretch = 1);

// The "Apply to:" row (see AddApplyToRow) in a panel named "pnlApplyTo". Returns the list.
QComboBox* AddApplyToPanel(QBoxLayout* layout, QWidget* parent, QToolButton* conditionButton);

// The integer `text` holds, or `current` when it holds none: a half-typed number must not reset the setting.
std::int32_t IntegerOr(const QString& text, std::int32_t current);

// The list's index as a value of `Enum`, for lists whose item index is the method's value; a list with nothing
// chosen gives the first value.
template <class Enum> Enum ChosenValue(const QComboBox* combo) {
    return static_cast<Enum>(std::max(0, combo->currentIndex()));
}

} // namespace qorv
