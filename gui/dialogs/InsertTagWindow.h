// The "Text field value" dialog: edits one text field of another window in more space, as a plain number or
// as a pattern with tags, checked as it is typed and picked from the saved patterns.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QWidget;
class QsciScintilla;

namespace qorv {

class TInsertTag;

class TInsertTagWnd final : public QDialog {
    Q_OBJECT

public:
    explicit TInsertTagWnd(QWidget* owner);

    // Shows the dialog modally on `target`; on OK the value replaces the edit's whole text and the caller's
    // regular-expression box, when given, takes the dialog's state. `caption` replaces the dialog's title when
    // given (the commands that ask for a pattern name themselves). True when closed with OK.
    static bool Execute(QLineEdit* target, bool allowNumericValue, QCheckBox* regexCheckBox, QWidget* parent,
                        const QString& caption = {});
    // The same on a code editor, which has no regular-expression box of its own.
    static bool ExecuteOnEditor(QsciScintilla* target, bool allowNumericValue, QWidget* parent);

    // Inputs, set before the dialog is shown. A target edit wins over a target code editor.
    void SetTargetEdit(QLineEdit* edit) { targetEdit_ = edit; }
    void SetTargetCodeEditor(QsciScintilla* editor) { targetCodeEditor_ = editor; }
    void SetAllowNumericValue(bool allow) { allowNumericValue_ = allow; }
    void SetRegexCheckBox(QCheckBox* box) { regexCheckBox_ = box; }

    TInsertTag* Picker() const { return picker_; }
    // The status of the last check of the pattern.
    QString StatusText() const;
    // The value OK would write: the number when "Numeric value" is selected, else the pattern.
    QString Value() const;

    void accept() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Prepare();
    void RadioChange();
    void RestartValidation();
    void Validate();
    void AddPattern();
    void RemoveSelectedPatterns();
    QStringList SavedPatterns() const;

    QLineEdit* targetEdit_ = nullptr;
    QsciScintilla* targetCodeEditor_ = nullptr;
    QCheckBox* regexCheckBox_ = nullptr;
    bool allowNumericValue_ = false;
    bool prepared_ = false;

    QRadioButton* rbNumericValue_ = nullptr;
    QWidget* pnlNumericValue_ = nullptr;
    QSpinBox* edtNumericValue_ = nullptr;
    QRadioButton* rbPattern_ = nullptr;
    QWidget* pnlPattern_ = nullptr;
    QLineEdit* edtPattern_ = nullptr;
    QCheckBox* chkUseRegularExpressions_ = nullptr;
    QLabel* lblRegexHelp_ = nullptr;
    TInsertTag* picker_ = nullptr;
    QListWidget* lstPatterns_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QTimer* validationTimer_ = nullptr;
};

} // namespace qorv
