// Answering Qt's own file dialogs and message boxes as a user does, for tests that run the program's real
// prompter (gui/main/WidgetPrompter) rather than a scripted one.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace qorv::test {

// While it lives: types the next of `Names` into a file dialog that opens and presses Return, and clicks Yes in
// every message box that opens, keeping the box's text in `Questions`.
class TFileDialogUser {
public:
    QStringList Names;
    QStringList Questions;

    TFileDialogUser() {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Act(); });
        poll_.start(10);
    }

private:
    // Each answer runs on a timer of its own: a box the answer opens (the file dialog's own question) runs its
    // loop inside it, and this poll must still fire there.
    void Act() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == handled_) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            handled_ = box;
            Questions << box->text();
            QTimer::singleShot(0, box, [box] { QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton); });
        } else if (auto* files = qobject_cast<QFileDialog*>(modal); files && !Names.isEmpty()) {
            handled_ = files;
            auto* edit = files->findChild<QLineEdit*>("fileNameEdit");
            QTimer::singleShot(0, edit, [edit, name = Names.takeFirst()] {
                edit->clear();
                QTest::keyClicks(edit, name);
                QTest::keyClick(edit, Qt::Key_Return);
            });
        }
    }

    QPointer<QWidget> handled_;
    QTimer poll_;
};

} // namespace qorv::test
