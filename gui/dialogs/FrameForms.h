// Building blocks of the method editor frames' forms: the two panels every frame stacks, labelled field rows,
// the ordinal "Occurrence:" lists, the apply-to word behind the "Apply to:" list, and one change hook for
// controls of mixed kinds.
#pragma once

#include "methods/BatchMethod.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <string>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace qorv {

class TStepEdit;

struct TFramePanels {
    QVBoxLayout* Frame = nullptr;  // the frame's own layout, for the "Apply to:" row below the client panel
    QGridLayout* Client = nullptr; // the grid of `pnlClient`, which holds the method's own controls
};
TFramePanels MakeFramePanels(QWidget* frame);

QCheckBox* MakeCheckBox(const char* name, const QString& caption, QWidget* parent);

// A number field that may hold a tag: the inner edit carries the field's name, the widget with the step
// buttons the up-down's name.
TStepEdit* MakeStepEdit(const char* editName, const char* upDownName, int maximum, QWidget* parent);
// `button` named `name`.
QWidget* NamedButton(QWidget* button, const char* name);
// The "..." button named `name` that opens the text field value dialog on the pattern field `target`.
QToolButton* MakePatternButton(const char* name, QLineEdit* target, QCheckBox* regex, QWidget* parent);
// The hint on separating several texts, shown while the texts are plain ones, in a row of its own below `grid`'s.
QLabel* AddSeparatorHint(QGridLayout* grid, const QString& text);

// Appends a row to `grid`: the label `labelName` (buddy `field`), the field, and `button` when given. Returns
// the label.
QLabel* AddFieldRow(QGridLayout* grid, const char* labelName, const QString& caption, QWidget* field,
                    QWidget* button = nullptr);

// Fills `combo` with the ordinals "1st" to "9th", after "All" when `withAll`, unless it holds items already
// (a list filled once keeps the user's choice across reloads).
void FillOccurrenceCombo(QComboBox* combo, bool withAll);

// The stored apply-to word for the "Apply to:" list's current item, and the item of a method's value.
std::string ApplyToWord(const QComboBox* applyTo);
int ApplyToIndex(TApplyTo value);

// Calls `handler` on every edit of the given line edits, step edits, check boxes and combo boxes.
void OnAnyChange(QWidget* context, const std::function<void()>& handler, std::initializer_list<QWidget*> controls);

} // namespace qorv
