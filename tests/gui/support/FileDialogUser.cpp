/*
 * Answers file dialogs and message boxes from a 10 ms poll. On each tick, Act looks at the active
 * modal widget: it answers a new message box first, and otherwise moves a file dialog through the
 * steps Idle, Focus, Typing and Answer. Start takes the next name and arms deadline_. WaitForFocus
 * then queues Type on actions_, which types the name and presses Return, and WaitForAnswer goes
 * back to Idle once the dialog is gone. Fail reports to the running test and sets failed_, and
 * from then on each tick only rejects whatever box or dialog is up.
 */
#include "support/FileDialogUser.h"

#include "support/GuiTestEnvironment.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

namespace qorv::test {

namespace {

// Labels a widget for failure messages by class and object name, for example QLineEdit
// "fileNameEdit", or gives "none" for null.
QString WidgetNamed(const QWidget* widget) {
    if (!widget) return "none";
    return QStringLiteral("%1 \"%2\"").arg(widget->metaObject()->className(), widget->objectName());
}

} // namespace

TFileDialogUser::TFileDialogUser() {
    // The lambda captures this. The timer is a member, so it stops firing when the object is
    // destroyed.
    QObject::connect(&poll_, &QTimer::timeout, [this] { Act(); });
    poll_.start(10);
}

TFileDialogUser::~TFileDialogUser() = default;

void TFileDialogUser::Act() {
    QWidget* modal = QApplication::activeModalWidget();
    auto* box = qobject_cast<QMessageBox*>(modal);
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (failed_) {
        // reject() only hides the dialog and ends its loop: the click that opened it returns when this slot has.
        if (box || dialog) static_cast<QDialog*>(modal)->reject();
        return;
    }
    // Without answered_, a box whose Yes click is queued but not yet run would be answered again
    // on the next tick. Boxes are checked before the step switch, so a box that Return opens
    // during the Answer step is handled.
    if (box && box->isVisible() && box != answered_) return Answer(*box);
    switch (step_) {
    case TStep::Idle:
        if (dialog && dialog->isVisible()) Start(*dialog);
        return;
    case TStep::Focus:
        return WaitForFocus();
    case TStep::Typing:
        // Nothing to do here: Type runs from the queued call, and later ticks wait for it.
        return;
    case TStep::Answer:
        return WaitForAnswer();
    }
}

void TFileDialogUser::Answer(QMessageBox& box) {
    answered_ = &box;
    QAbstractButton* yes = box.button(QMessageBox::Yes);
    if (!yes) return Fail("A message box without a Yes button opened: \"" + box.text() + "\"");
    Questions << box.text();
    // A box that opens during the Answer step restarts the wait, so the dialog gets a full wait
    // after Yes is clicked.
    if (step_ == TStep::Answer) deadline_.setRemainingTime(kConditionWaitMs);
    QTimer::singleShot(0, &actions_, [this, yes = QPointer<QAbstractButton>(yes)] {
        // The QPointer turns a box destroyed before the queued call into null, and a false result
        // from ClickOn fails the test.
        if (!ClickOn(yes)) Fail("The Yes button of the message box could not be clicked");
    });
}

void TFileDialogUser::Start(QFileDialog& dialog) {
    if (Names.isEmpty()) return Fail("A file dialog opened with no name left to type");
    dialog_ = &dialog;
    name_ = Names.takeFirst();
    step_ = TStep::Focus;
    // Reset for each dialog, so each new dialog gets at most one click into its name field.
    clickedEdit_ = false;
    deadline_.setRemainingTime(kConditionWaitMs);
    WaitForFocus();
}

void TFileDialogUser::WaitForFocus() {
    QLineEdit* edit = NameEdit();
    if (!edit) return Fail("The file dialog has no name field");
    // Compares against this dialog itself, not just any active window.
    const bool active = QApplication::activeWindow() == dialog_;
    if (active && edit->hasFocus()) {
        step_ = TStep::Typing;
        QTimer::singleShot(0, &actions_, [this, edit = QPointer<QLineEdit>(edit)] {
            if (edit) Type(*edit);
        });
        return;
    }
    if (deadline_.hasExpired())
        return Fail(QStringLiteral("The file dialog's name field did not get the focus (active window: %1, focus: %2)")
                        .arg(WidgetNamed(QApplication::activeWindow()), WidgetNamed(QApplication::focusWidget())));
    // The dialog gives its name field the focus when it opens; were it elsewhere, a user would click there.
    if (active && !clickedEdit_) {
        clickedEdit_ = true;
        QTest::mouseClick(edit, Qt::LeftButton);
    }
}

void TFileDialogUser::Type(QLineEdit& edit) {
    // Type is queued, so a Fail in between may already have set the step back to Idle. Then the
    // name is not typed.
    if (step_ != TStep::Typing) return;
    // Clears any text the dialog put in the field, so only the name is there.
    edit.clear();
    QTest::keyClicks(&edit, name_);
    // Checked before Return, so a field that altered the name fails here rather than leading to a
    // wrong file.
    if (edit.text() != name_)
        return Fail(QStringLiteral("The file dialog changed the typed name \"%1\" to \"%2\"").arg(name_, edit.text()));
    step_ = TStep::Answer;
    // Restarted here, so the wait for the dialog to close counts from the Return.
    deadline_.setRemainingTime(kConditionWaitMs);
    QTest::keyClick(&edit, Qt::Key_Return);
}

void TFileDialogUser::WaitForAnswer() {
    // A dialog that is destroyed (null QPointer) or hidden has taken the name, so the user goes
    // back to Idle, ready for the next dialog.
    if (!dialog_ || !dialog_->isVisible()) {
        step_ = TStep::Idle;
        return;
    }
    if (!deadline_.hasExpired()) return;
    const QLineEdit* edit = NameEdit();
    Fail(QStringLiteral("The file dialog did not take the name \"%1\": it is still open under %2, its name field "
                        "holding \"%3\"")
             .arg(name_, WidgetNamed(QApplication::activeModalWidget()), edit ? edit->text() : QString()));
}

void TFileDialogUser::Fail(const QString& why) {
    // Records the failure against the running test. Execution carries on here, so the state below
    // still has to be set.
    QTest::qFail(qPrintable("File dialog user: " + why), __FILE__, __LINE__);
    failed_ = true;
    step_ = TStep::Idle;
    // Rejecting the modal that is up now lets the call that opened it return. Act rejects any that
    // open later.
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
}

QLineEdit* TFileDialogUser::NameEdit() const {
    // The name field is the dialog's child line edit named "fileNameEdit". The result is null when
    // dialog_ is gone or has no such child.
    return dialog_ ? dialog_->findChild<QLineEdit*>("fileNameEdit") : nullptr;
}

} // namespace qorv::test
