// The question asked when a loaded method list holds a Script method.
#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QWidget;

namespace qorv {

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
