// The windows around the Script method: a large editor for its per-item or pre-batch script, the console with
// what the scripts logged in the last run, and the question asked when a loaded method list holds a script.
#pragma once

#include "core/BatchList.h"

#include <QDialog>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QsciScintilla;
class QWidget;

namespace qorv {

class TStepEdit;

// The large script editor. The opener fills it and takes the text back only when it closes with OK, which
// "Close and apply script" alone gives.
class TfrmJSScript final : public QDialog {
    Q_OBJECT

public:
    enum class TDescription { Script, PreScript };

    explicit TfrmJSScript(QWidget* owner);

    // Shows the description of the per-item or of the pre-batch script above the editor.
    void ShowDescription(TDescription description);
    // The text around the user's code (the function head and its closing brace); empty hides a label.
    void SetScriptLabels(const QString& begin, const QString& end);
    void SetScript(const QString& text);
    QString Script() const;
    QsciScintilla* Editor() const { return editor_; }

    // The find row: toggled by Ctrl+F; searching goes forward from the caret, ignoring case.
    void ToggleFind();
    void FindNext();

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowEditorMenu(const QPoint& at);

    QWidget* pnlTop_ = nullptr;
    QLabel* lblDescriptionScript_ = nullptr;
    QLabel* lblDescriptionPreScript_ = nullptr;
    QLabel* lblScriptBegin_ = nullptr;
    QLabel* lblScriptEnd_ = nullptr;
    QsciScintilla* editor_ = nullptr;
    QAction* mniFind_ = nullptr;
    QWidget* pnlFind_ = nullptr;
    QLineEdit* edtFind_ = nullptr;
    QPushButton* btnFindNext_ = nullptr;
};

// What the scripts wrote to the console in the last run, for every item or for the items picked by number
// or path. A change of the match text or number shows 500 ms after the last key.
class TfrmJSConsole final : public QDialog {
    Q_OBJECT

public:
    // `items` (may be null, not owned) is the list the run worked on.
    TfrmJSConsole(TBatchList* items, QWidget* owner);

    // Shows what the filter picks now.
    void FilterChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void changeEvent(QEvent* event) override;

private:
    void MatchEdited();

    TBatchList* items_;
    QComboBox* cbFilter_ = nullptr;
    QLabel* lblMatch_ = nullptr;
    QLineEdit* edtMatch_ = nullptr;
    TStepEdit* udMatchNumber_ = nullptr;
    QLabel* lblDesc_ = nullptr;
    QsciScintilla* editor_ = nullptr;
    QTimer timerChange_;
};

// How a Script method of a loaded method list is taken.
enum class TScriptLoadAnswer { Inactive = 0, Active = 1, Skip = 2 };

// The question asked before a method list with an active Script method is loaded: scripts from an unknown
// source could do harm when they run on the next test.
class TfrmLoadScript final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmLoadScript(QWidget* owner);

    // The answer the radio buttons give.
    TScriptLoadAnswer Answer() const;

    // Asks, or answers from "script.load.state" without asking when "script.load.ask" is off. Closing the
    // question without OK loads the script inactive.
    static TScriptLoadAnswer AskScriptState(QWidget* owner);

protected:
    void done(int result) override;

private:
    void ControlChanged();

    QRadioButton* rbActive_ = nullptr;
    QRadioButton* rbInactive_ = nullptr;
    QRadioButton* rbSkip_ = nullptr;
    QCheckBox* chkDontAskAgain_ = nullptr;
    QPushButton* btnOK_ = nullptr;
};

} // namespace qorv
