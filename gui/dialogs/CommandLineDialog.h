// The "Command line configuration" dialog: a form for the console program's options that shows the command
// running a saved method list outside the window, rebuilt after every change, to copy or to save as a shell
// script. It runs nothing and keeps nothing in the settings.
#pragma once

#include "gui/core/CommandLineBuilder.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qorv {

class TCommandLineDialog final : public QDialog {
    Q_OBJECT

public:
    // `program`: the console program the command names.
    explicit TCommandLineDialog(QWidget* owner, QString program = DefaultProgram());
    ~TCommandLineDialog() override;

    // The console program beside the running desktop program.
    static QString DefaultProgram();

    // The options as the controls give them, and the command built from them (what the dialog shows).
    TCommandLineOptions Options() const;
    QString Command() const;
    // The command to the clipboard; a script of it to a file the user chooses (false when cancelled or it
    // could not be written, which is reported).
    void CopyCommand();
    bool SaveScript();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildCommand();
    void UpdateControls();
    void FillItemOrders();
    // A "..." button that puts the chosen file or folder into `edit`.
    QToolButton* BrowseButton(const char* name, QLineEdit* edit, void (TCommandLineDialog::*browse)(QLineEdit*));
    void BrowseMethodList(QLineEdit* edit);
    void BrowseItemsFile(QLineEdit* edit);
    void BrowseLogFile(QLineEdit* edit);
    void BrowseFolder(QLineEdit* edit);

    QString program_;
    QLineEdit* methodListFile_;
    QComboBox* itemTypes_;
    QRadioButton* fromPath_;
    QLineEdit* path_;
    QCheckBox* subfolders_;
    QLineEdit* mask_;
    QLineEdit* regex_;
    QRadioButton* fromList_;
    QPlainTextEdit* items_;
    QRadioButton* fromFile_;
    QLineEdit* itemsFile_;
    QComboBox* itemOrder_;
    QCheckBox* reverse_;
    QComboBox* batchMode_;
    QLineEdit* destination_;
    QLineEdit* logFile_;
    QPlainTextEdit* command_;
    // The controls each source enables, and those of the destination.
    QList<QWidget*> pathControls_;
    QList<QWidget*> listControls_;
    QList<QWidget*> fileControls_;
    QList<QWidget*> destinationControls_;
};

} // namespace qorv
