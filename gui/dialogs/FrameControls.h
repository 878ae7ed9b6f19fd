// Controls that several method editor frames share: the number field that may also hold a tag, the button
// that opens the text field value dialog on one field, and the "Apply to:" row.
#pragma once

#include <QString>
#include <QWidget>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace qorv {

// A line edit with up and down buttons. Its text is stored as typed, since it may hold a tag; the buttons and
// the Up and Down keys step a whole number within [minimum, maximum] (text that is not a number steps from the
// minimum).
class TStepEdit final : public QWidget {
    Q_OBJECT

public:
    TStepEdit(int minimum, int maximum, QWidget* parent);

    QLineEdit* Edit() const { return edit_; }
    QString text() const;
    void setText(const QString& text);
    void StepBy(int steps);
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }

signals:
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    int minimum_;
    int maximum_;
};

// A flat "..." button that opens the text field value dialog on `target`: a plain number is offered besides a
// pattern when `allowNumericValue`, and `regexCheckBox` (may be null) is the caller's "Use regular expressions"
// box, which the dialog reads and sets. The accepted value replaces the edit's text, whose change signal then
// writes it into the method.
QToolButton* MakeInsertTagButton(QLineEdit* target, bool allowNumericValue, QCheckBox* regexCheckBox, QWidget* parent);

// Gives every one-line edit and code editor under `root` the edit menu with "Insert &Tag" at its top, which
// opens the text field value dialog on that field; the rest is the field's own menu (undo, cut, copy, paste,
// select all, enabled from its state).
void AddInsertTagToEditMenus(QWidget* root);

// Lets every drop-down list under `root` become narrower than its longest entry, so that a frame fits the
// method panel however narrow the user made it (the open list still shows whole entries).
void LetListsShrink(QWidget* root);

// The "Apply to:" label and list (filled with the apply-to items) in a row of their own, appended to `layout`;
// the condition button, when given, ends the row. Returns the list.
QComboBox* AddApplyToRow(QBoxLayout* layout, QWidget* parent, QToolButton* conditionButton);

} // namespace qorv
