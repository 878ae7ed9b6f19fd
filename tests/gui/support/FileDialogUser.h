// Answering Qt's own file dialogs and message boxes as a user does, for tests that run the program's real
// prompter (gui/main/WidgetPrompter) rather than a scripted one.
#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QFileDialog;
class QLineEdit;
class QMessageBox;

namespace qorv::test {

// While it lives: types the next of `Names` into each file dialog that opens and presses Return, and clicks Yes in
// every message box that opens, keeping the box's text in `Questions`.
//
// Each step waits for what it needs: the dialog active and its name field holding the focus before the name is
// typed, the name whole in the field before Return, the dialog gone (or a box up) after it. A file dialog whose
// field lacks the focus selects the typed file in its list and writes that entry's bare name back into the field,
// which it then reads in its own folder: typed too early, the answer is lost. A step that does not come within
// the tests' condition wait, a dialog that changes or refuses the typed name, a box without Yes or a file dialog
// with no name left fail the running test with a message that says which; the dialog or box is then closed, and
// every one that opens after, so that the click that opened it returns.
class TFileDialogUser {
public:
    QStringList Names;
    QStringList Questions;

    TFileDialogUser();
    ~TFileDialogUser();
    TFileDialogUser(const TFileDialogUser&) = delete;
    TFileDialogUser& operator=(const TFileDialogUser&) = delete;

private:
    enum class TStep { Idle, Focus, Typing, Answer };

    void Act();
    void Answer(QMessageBox& box);
    void Start(QFileDialog& dialog);
    void WaitForFocus();
    void Type(QLineEdit& edit);
    void WaitForAnswer();
    void Fail(const QString& why);
    QLineEdit* NameEdit() const;

    TStep step_ = TStep::Idle;
    QPointer<QFileDialog> dialog_;
    QPointer<QMessageBox> answered_;
    QString name_;
    QDeadlineTimer deadline_;
    bool clickedEdit_ = false;
    bool failed_ = false;
    // Answers run on a timer of their own, in this object's lifetime: a box an answer opens (the file dialog's own
    // question) runs its loop inside the answer, and the poll must still fire there.
    QObject actions_;
    QTimer poll_;
};

} // namespace qorv::test
