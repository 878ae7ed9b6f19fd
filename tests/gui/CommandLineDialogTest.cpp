// The "Command line configuration" dialog: the command a fresh form shows, the order options, which controls
// each choice enables, the window's command that opens it, a saved script run with sh that renames hostile names
// exactly as the window's test run names them, and runs nothing else, and the question before a script is replaced.
#include "gui/dialogs/CommandLineDialog.h"
#include "core/RenInfo.h"
#include "gui/core/GuiText.h"
#include "gui/main/MethodListFiles.h"
#include "gui/main/WidgetPrompter.h"
#include "methods/Replace.h"
#include "support/FileDialogUser.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"
#include "support/WhenModal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace qorv;

namespace {

// Looks a control up by name and ends the test with qFatal when it is missing, so a renamed
// control fails at once instead of causing a null pointer access later.
template <typename T> T* Control(const QWidget& dialog, const char* name) {
    T* control = dialog.findChild<T*>(name);
    if (!control) qFatal("no control %s", name);
    return control;
}

QStringList EntriesCommandLineDialog(const QString& folder) {
    // The names are sorted after listing, so two folders compare by content and not by directory
    // order.
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    return names;
}

} // namespace

class CommandLineDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() { test::ResetMainWindowSettings(); }

    void freshFormAndItemOrder() {
        TCommandLineDialog dialog(nullptr, "/opt/my tools/qorvc");
        // A fresh form writes only the defaults, files and rename.
        QCOMPARE(dialog.Command(), QString("'/opt/my tools/qorvc' -t files -m rename"));

        auto* order = Control<QComboBox>(dialog, "cbItemOrder");
        // No order is chosen at first, so the combo box shows empty text.
        QCOMPARE(order->currentText(), QString());
        QStringList orders;
        for (int i = 0; i < order->count(); ++i)
            orders << order->itemText(i);
        // Only the first seven offered orders are checked, and in this order.
        QCOMPARE(orders.mid(0, 7),
                 (QStringList{"filename", "path", "extension", "createddate", "modifieddate", "index", "size"}));
        order->setCurrentIndex(orders.indexOf("size"));
        Control<QCheckBox>(dialog, "chkItemOrderReverse")->setChecked(true);
        QCOMPARE(dialog.Command(), QString("'/opt/my tools/qorvc' -t files -o size -od -m rename"));
        // Reverse alone, without an order, writes nothing.
        order->setEditText({});
        QCOMPARE(dialog.Command(), QString("'/opt/my tools/qorvc' -t files -m rename"));

        // The dialog is shown before the copy button is clicked, and the clipboard must then hold
        // exactly what Command() returns.
        dialog.show();
        QVERIFY(test::ClickChild(dialog, "btnCopyCommand"));
        QCOMPARE(QGuiApplication::clipboard()->text(), dialog.Command());
    }

    void choicesEnableTheirControls() {
        TCommandLineDialog dialog(nullptr, "/usr/bin/qorvc");
        auto* path = Control<QLineEdit>(dialog, "edtPath");
        auto* items = Control<QPlainTextEdit>(dialog, "edtItems");
        auto* destination = Control<QLineEdit>(dialog, "edtDestinationFolder");
        // A fresh form is in path mode: the path field is enabled, while the item list, the file
        // with items and the destination are disabled.
        QVERIFY(path->isEnabled());
        QVERIFY(!items->isEnabled());
        QVERIFY(!Control<QLineEdit>(dialog, "edtFileContainingItems")->isEnabled());
        QVERIFY(!destination->isEnabled());

        path->setText("/home/me/My Files");
        Control<QCheckBox>(dialog, "chkAlsoAddSubs")->setChecked(true);
        Control<QLineEdit>(dialog, "edtItemMask")->setText("*.jpg");
        destination->setText("/tmp/out");
        // Typed in rename mode, the destination stays out of the command, while the path and mask
        // are quoted and subfolders add -s.
        QCOMPARE(dialog.Command(), QString("/usr/bin/qorvc -t files -p '/home/me/My Files' -s -msk '*.jpg' -m rename"));

        // Choosing the list of items disables the path field and enables the items.
        Control<QRadioButton>(dialog, "rbListOfItems")->setChecked(true);
        QVERIFY(!path->isEnabled());
        QVERIFY(items->isEnabled());
        // The trailing newline yields no empty item, so the items come out as 'a.txt;b c.txt'.
        items->setPlainText("a.txt\nb c.txt\n");
        auto* mode = Control<QComboBox>(dialog, "cbBatchMode");
        // findData selects the mode by its stored value. Value 2 writes copy and enables the
        // destination, which then appears as -d.
        mode->setCurrentIndex(mode->findData(2));
        QVERIFY(destination->isEnabled());
        QCOMPARE(dialog.Command(), QString("/usr/bin/qorvc -t files -f 'a.txt;b c.txt' -m copy -d /tmp/out"));
    }

    void windowCommandOpensTheDialog() {
        test::TScriptedPrompter prompter;
        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        window->resize(1024, 640);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QAction* command = window->Action("command_line");
        QVERIFY(command);
        QString shown;
        // The handler is set before the click because the dialog is modal and the click returns
        // only after btnClose.
        const auto close = test::WhenModal<TCommandLineDialog>([&shown](TCommandLineDialog& dialog) {
            shown = dialog.Command();
            QVERIFY(test::ClickChild(dialog, "btnClose"));
        });
        QVERIFY(test::ClickCommand(*window, command));
        // The program shown is the default one, quoted the way ShellQuote quotes it.
        QCOMPARE(shown, ShellQuote(TCommandLineDialog::DefaultProgram()) + " -t files -m rename");
    }

    void savedScriptRenamesLikeTheWindowAndRunsNothingElse() {
        test::TScriptedPrompter prompter;
        QTemporaryDir root;
        // The folder name holds a quote, $HOME, backticks and a non-ASCII letter, all of which the
        // script has to pass through unchanged.
        const QString folder = root.path() + "/it's $HOME `touch pwned0` é";
        QVERIFY(QDir().mkpath(folder));
        const QStringList names{"it's mine.txt", "$HOME and $(touch pwned1).txt", "`touch pwned2` café.txt",
                                "back\\slash 'q' \"d\" &x|y.txt"};
        QStringList paths;
        for (const QString& name : names) {
            QFile file(folder + '/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            paths << file.fileName();
        }

        // What the window's test run gives these items.
        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        window->AddFiles(paths);
        TBatchMethodReplace replace;
        replace.ReplaceText = "t";
        replace.ReplaceWith = "T";
        // The method's settings are passed to AddMethod as JSON.
        const nlohmann::ordered_json settings = replace.SaveToJSON();
        window->MethodPanel().AddMethod(replace.GetMethodName(), false, &settings);
        window->RunBatch(true);
        QStringList expected;
        for (const auto& item : window->CurrentList().Items())
            expected << Q(item->NewName);
        expected.sort();
        QCOMPARE(expected.size(), names.size());
        QVERIFY(expected != EntriesCommandLineDialog(folder));
        const QString list = root.path() + "/list $(touch pwned3) 'x'.qorv";
        // The method list is saved under a name with $(...) and quotes, so the script must quote
        // that path as well.
        window->MethodFiles().SaveMethodListFile(list, false);

        TCommandLineDialog dialog(nullptr, QORV_CONSOLE_PROGRAM);
        Control<QLineEdit>(dialog, "edtMethodListFile")->setText(list);
        Control<QRadioButton>(dialog, "rbListOfItems")->setChecked(true);
        // Full paths are entered, one per line.
        Control<QPlainTextEdit>(dialog, "edtItems")->setPlainText(paths.join('\n'));
        // The name as the file dialog gives it, its suffix added.
        const QString script = root.path() + "/run `touch pwned4`.sh";
        // The scripted prompter hands back this name when the save dialog asks for one.
        prompter.SaveNames.push_back(script);
        dialog.show();
        QVERIFY(test::ClickChild(dialog, "btnSaveToShFile"));
        QVERIFY(QFile::exists(script));
        // Saving makes the script executable.
        QVERIFY(QFileInfo(script).isExecutable());

        QProcess shell;
        shell.setWorkingDirectory(root.path());
        shell.start("sh", {script});
        QVERIFY(shell.waitForFinished(60000));
        // When the run fails, its standard error is shown in the failure message.
        QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
        // Running the script gives the folder the same names the window's test run predicted.
        QCOMPARE(EntriesCommandLineDialog(folder), expected);

        QStringList planted;
        // Walks the whole temporary tree, hidden entries included, for any name starting with
        // "pwned". Only a command substituted by sh would create such a name.
        for (QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            if (QFileInfo(it.next()).fileName().startsWith("pwned")) planted << it.filePath();
        QVERIFY2(planted.isEmpty(), qPrintable(planted.join(", ")));
    }

    // "run" typed in the real file dialog where "run.sh" exists: the dialog adds the suffix before it looks for
    // the file, so its question names "run.sh", which is replaced only after the Yes; no file "run" is made.
    void aScriptNameTypedWithoutItsSuffixAsksBeforeReplacing() {
        QTemporaryDir folder;
        const QString existing = folder.filePath("run.sh");
        QFile old(existing);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        TCommandLineDialog dialog(nullptr, QORV_CONSOLE_PROGRAM);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The real widget prompter makes the actual file dialog appear. It is unset before any
        // check, so a failing QVERIFY cannot leave it in place.
        TWidgetPrompter dialogs;
        SetPrompter(&dialogs);
        test::TFileDialogUser user;
        user.Names = {folder.filePath("run")};
        const bool clicked = test::ClickChild(dialog, "btnSaveToShFile");
        SetPrompter(nullptr);
        QVERIFY(clicked);
        // Exactly one question is asked, and it names run.sh.
        QCOMPARE(user.Questions.size(), 1);
        QVERIFY2(user.Questions[0].contains("run.sh"), qPrintable(user.Questions[0]));
        // After the Yes, the three-byte file "old" is replaced: it is now executable and longer
        // than three bytes.
        QVERIFY(QFileInfo(existing).isExecutable());
        QVERIFY(QFileInfo(existing).size() > 3);
        QVERIFY(!QFileInfo::exists(folder.filePath("run")));
    }
};

QORV_GUI_TEST_MAIN(CommandLineDialogTest)
#include "CommandLineDialogTest.moc"
