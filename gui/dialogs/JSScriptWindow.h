// The large editor of the Script method's per-item or pre-batch script.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QsciScintilla;
class QWidget;

namespace qorv {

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

} // namespace qorv
