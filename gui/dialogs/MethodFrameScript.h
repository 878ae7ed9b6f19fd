// The editor of a Script method: the body of the per-item function in a code editor with completion, the
// pre-batch script, and the console log of the last run. A half-typed script would fail every test run, so
// the script reaches the method only when the user applies it.
#pragma once

#include "gui/dialogs/MethodFrame.h"
#include "methods/Script.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QsciScintilla;

namespace qorv {

class TMethodFrameScript final : public TMethodFrame {
    Q_OBJECT

public:
    TMethodFrameScript(TBatchMethodScript& method, QWidget* parent);

    TBatchMethodScript& ScriptMethod() const { return static_cast<TBatchMethodScript&>(Method()); }
    QString GetSummary() const override;
    // The Log button counts the last run's log lines, and its error as one more.
    void UpdateHints() override;
    void LoadMethod();
    // The editor's colours after the look changed.
    void RefreshColors();
    // The script editor settings (font size, tab size, ...) again, after they changed.
    void ApplyEditorSettings();

    QsciScintilla* Editor() const { return editor_; }
    // Writes the editor's text into the method and tells of the change.
    void ApplyScript();
    // Offers the completion entries for the object named before the caret's dot (or the top-level names).
    void ShowCompletion(const QString& word);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ControlChanged();
    void EditorChanged();
    void CharAdded(int character);
    void CompletionChosen(int id, const QString& entry);
    void EditPreScript();
    void EditInWindow();
    void ShowLog();
    void MarkPreScriptButton();
    // The identifier that ends at `position` in the editor.
    QString WordBefore(int position) const;

    QPushButton* btnPreScript_ = nullptr;
    QPushButton* btnApply_ = nullptr;
    QPushButton* btnLog_ = nullptr;
    QLabel* lblScriptTop_ = nullptr;
    QLabel* lblScriptBottom_ = nullptr;
    QToolButton* btnWindow_ = nullptr;
    QsciScintilla* editor_ = nullptr;
    QComboBox* cbApplyTo_ = nullptr;
    QString logCaption_;
};

} // namespace qorv
