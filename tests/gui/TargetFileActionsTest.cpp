// The target-file actions dialog on real files: renaming a file out of a run's way, moving with unchecked
// rows and a question about errors, the trash, and the choices kept in the settings.
#include "gui/dialogs/TargetFileActionsDialog.h"

#include "core/BatchList.h"
#include "core/Config.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "gui/core/GuiText.h"
#include "gui/core/ThemeColors.h"
#include "methods/BatchRunner.h"
#include "methods/NameCollision.h"
#include "methods/NewName.h"
#include "support/GuiTestEnvironment.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

using namespace qorv;

namespace {

// Column indices of the dialog's file list, in the order Row returns them, e.g. {"b.txt",
// "old_b.txt", dir_, dir_, status} for a file renamed in place.
enum { NameColumn = 0, NewNameColumn = 1, PathColumn = 2, NewPathColumn = 3, ErrorColumn = 4 };

// Creates or truncates the file and writes its own name into it, so it is never empty; returning
// the path lets calls sit inline inside AddTargets' list.
QString MakeFileTargetFileActions(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QFileInfo(path).fileName().toUtf8());
    return path;
}

// One item per path, as the errors bar hands over the files in the way.
void AddTargets(TBatchList& targets, const QStringList& paths) {
    for (const QString& path : paths)
        targets.Add(std::make_unique<TRenInfo>(S(path), true));
}

// Gathers every column's text of one top-level row; the row must already exist, since topLevelItem
// is dereferenced without a check.
QStringList Row(const QTreeWidget* list, int row) {
    QStringList texts;
    for (int column = 0; column < list->columnCount(); ++column)
        texts << list->topLevelItem(row)->text(column);
    return texts;
}

// OK, clicked once the dialog is on screen and its test has let OK be clicked.
bool ClickTargetActionOk(TfrmTargetFilesAction& dialog) {
    // Shows the dialog only if a test has not already done so, and returns false instead of
    // failing when the window never gets exposed.
    if (!dialog.isVisible()) {
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog)) return false;
    }
    // The dialog keeps OK disabled while its check of the rows is pending, so this waits up to
    // kConditionWaitMs for it rather than clicking a dead button.
    if (!QTest::qWaitFor([&dialog] { return dialog.OkButton()->isEnabled(); }, test::kConditionWaitMs)) return false;
    return test::ClickOn(dialog.OkButton());
}

} // namespace

class TargetFileActionsTest : public QObject {
    Q_OBJECT

private slots:
    // English texts, so the prompter's recorded messages can be compared word for word.
    void initTestCase() { TLang::SetLanguage("en"); }

    // Every test starts from default settings and an empty folder; removeRecursively deletes the
    // folder itself, so mkpath recreates it, and dir_ keeps a trailing slash so file names can be
    // appended.
    void init() {
        Config().SetDefaults();
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
        dir_ = folder_.path() + "/";
    }

    void prefixClearsTheFileThatBlocksARun() {
        test::TScriptedPrompter prompter;
        MakeFileTargetFileActions(dir_ + "a.txt");
        MakeFileTargetFileActions(dir_ + "b.txt");
        // The main run: a.txt is to become b.txt, which is taken.
        TBatchList mainList;
        TBatchRunner runner;
        mainList.Add(std::make_unique<TRenInfo>(S(dir_ + "a.txt"), true)).LoadInfo(runner.Context());
        TBatchMethodNewName newName;
        newName.Mask = "b";
        TNameCollisionRuleFail fail;
        runner.Items = &mainList;
        runner.Methods = {&newName};
        runner.CollisionRule = &fail;
        // With the fail rule and b.txt present, the run stops this item with kStatusAlreadyExists,
        // the state the dialog is meant to clear.
        runner.Run(true);
        QCOMPARE(mainList.GetItem(0).Status, kStatusAlreadyExists);

        TBatchList targets;
        AddTargets(targets, {dir_ + "b.txt"});
        TfrmTargetFilesAction dialog(nullptr, targets);
        // Action 3 is the renaming one, with the prefix/suffix buttons and the rename edit.
        dialog.SetAction(3);
        // Suffix comes from the defaults set in init, before the test switches to prefix.
        QVERIFY(dialog.SuffixButton()->isChecked()); // the stored choice by default
        dialog.PrefixButton()->setChecked(true);
        dialog.RenameEdit()->setText("old_");
        dialog.show();
        QVERIFY(!dialog.OkButton()->isEnabled()); // until the test has run
        QTRY_VERIFY(!dialog.TestPending());
        QVERIFY(dialog.OkButton()->isEnabled());
        // The tested row: b.txt would become old_b.txt in the same folder, with an OK status.
        QCOMPARE(Row(dialog.FilesList(), 0), QStringList({"b.txt", "old_b.txt", dir_, dir_, Q(StatusText(kStatusOk))}));
        QCOMPARE(QFileInfo::exists(dir_ + "b.txt"), true); // a test touches nothing

        QVERIFY(ClickTargetActionOk(dialog));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The summary goes through the scripted prompter, so its last shown message is the one
        // checked.
        QCOMPARE(prompter.Shown.last().Text,
                 QString("1 files was successfully renamed.\n0 files could not be renamed."));
        QVERIFY(!QFileInfo::exists(dir_ + "b.txt"));
        QVERIFY(QFileInfo::exists(dir_ + "old_b.txt"));
        // Running the same list again now succeeds because b.txt has been renamed out of the way.
        runner.Run(true);
        QCOMPARE(mainList.GetItem(0).Status, kStatusOk);
    }

    void moveLeavesUncheckedRowsAndAsksBeforeSkippingErrors() {
        test::TScriptedPrompter prompter;
        QDir(dir_).mkpath("kept");
        MakeFileTargetFileActions(dir_ + "kept/z.txt");
        TBatchList targets;
        AddTargets(targets, {MakeFileTargetFileActions(dir_ + "x.txt"), MakeFileTargetFileActions(dir_ + "y.txt"),
                             MakeFileTargetFileActions(dir_ + "z.txt")});
        TfrmTargetFilesAction dialog(nullptr, targets);
        dialog.SetAction(1);
        // An empty target folder keeps OK disabled even after the test has finished.
        dialog.FolderEdit()->clear();
        dialog.show();
        QTRY_VERIFY(!dialog.TestPending());
        QVERIFY(!dialog.OkButton()->isEnabled()); // no folder

        dialog.FolderEdit()->setText(dir_ + "kept");
        QTRY_VERIFY(!dialog.TestPending());
        QTreeWidget* files = dialog.FilesList();
        // z.txt already exists in kept, so row 2 reports kStatusAlreadyExists; masking with
        // 0xFFFFFF drops alpha so the colour compares with the theme's RGB value.
        QCOMPARE(files->topLevelItem(2)->text(ErrorColumn), Q(StatusText(kStatusAlreadyExists)));
        QCOMPARE(files->topLevelItem(2)->foreground(NameColumn).color().rgb() & 0xFFFFFF, ThemeColors().Error);
        QCOMPARE(files->topLevelItem(0)->foreground(ErrorColumn).color().rgb() & 0xFFFFFF, ThemeColors().Good);
        // Unchecking a row restarts the test at once, as the pending check right after shows, and
        // the unchecked row then loses its new name, new path and error.
        files->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QVERIFY(dialog.TestPending());
        QTRY_VERIFY(!dialog.TestPending());
        QCOMPARE(Row(files, 1), QStringList({"y.txt", "", dir_, "", ""}));

        // Cancel on the confirmation leaves the dialog open and moves nothing, as x.txt still in
        // place shows.
        prompter.Answers = {TAnswer::Cancel};
        QVERIFY(ClickTargetActionOk(dialog));
        QCOMPARE(prompter.Shown.last().Kind, TMessageKind::Confirmation);
        QCOMPARE(prompter.Shown.last().Text,
                 QString("Some files cannot be moved. Continue and skip files with errors?"));
        QVERIFY(dialog.isVisible());
        QVERIFY(QFileInfo::exists(dir_ + "x.txt"));

        // No answer is scripted for this second click and the move goes ahead: x moves, z fails on
        // its collision, and unchecked y is counted neither way.
        QVERIFY(ClickTargetActionOk(dialog));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(prompter.Shown.last().Text, QString("1 files was successfully moved.\n1 files could not be moved."));
        QVERIFY(QFileInfo::exists(dir_ + "kept/x.txt"));
        QVERIFY(QFileInfo::exists(dir_ + "y.txt"));
        QVERIFY(QFileInfo::exists(dir_ + "z.txt"));
    }

    // The summary counts the files that went somewhere: neither an unchecked row nor a file already where the
    // action would put it.
    void summaryCountsOnlyTheFilesThatWent() {
        test::TScriptedPrompter prompter;
        TBatchList targets;
        AddTargets(targets, {MakeFileTargetFileActions(dir_ + "a.txt"), MakeFileTargetFileActions(dir_ + "b.txt")});
        // Renames a.txt only, because row 1 is unchecked before OK.
        TfrmTargetFilesAction rename(nullptr, targets);
        rename.SetAction(3);
        rename.PrefixButton()->setChecked(true);
        rename.RenameEdit()->setText("old_");
        rename.show();
        QTRY_VERIFY(!rename.TestPending());
        rename.FilesList()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QVERIFY(ClickTargetActionOk(rename));
        QCOMPARE(rename.result(), int(QDialog::Accepted));
        QCOMPARE(prompter.Shown.last().Text,
                 QString("1 files was successfully renamed.\n0 files could not be renamed."));
        QVERIFY(QFileInfo::exists(dir_ + "old_a.txt"));
        QVERIFY(QFileInfo::exists(dir_ + "b.txt"));

        // A second dialog on b.txt alone, moving it to the folder it is already in.
        TBatchList stay;
        AddTargets(stay, {dir_ + "b.txt"});
        TfrmTargetFilesAction move(nullptr, stay);
        move.SetAction(1);
        move.FolderEdit()->setText(dir_);
        // ClickTargetActionOk shows this dialog itself, since the test never calls show.
        QVERIFY(ClickTargetActionOk(move));
        QCOMPARE(move.result(), int(QDialog::Accepted));
        QCOMPARE(prompter.Shown.last().Text, QString("0 files was successfully moved.\n0 files could not be moved."));
        QVERIFY(QFileInfo::exists(dir_ + "b.txt"));
    }

    void trashTakesOnlyTheCheckedFiles() {
        test::TScriptedPrompter prompter;
        TBatchList targets;
        AddTargets(targets, {MakeFileTargetFileActions(dir_ + "t1.txt"), MakeFileTargetFileActions(dir_ + "t2.txt")});
        TfrmTargetFilesAction dialog(nullptr, targets);
        dialog.SetAction(2);
        dialog.show();
        QTRY_VERIFY(!dialog.TestPending());
        // Trash rows show this fixed marker, spelt as the dialog spells it, in the new path
        // column.
        QCOMPARE(dialog.FilesList()->topLevelItem(0)->text(NewPathColumn), QString("<< Recyle bin >>"));
        QCOMPARE(dialog.FilesList()->topLevelItem(1)->text(NewPathColumn), QString("<< Recyle bin >>"));
        dialog.FilesList()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        // OK, enabled again once the test has looked at the rows as they are now, leaves the unchecked file.
        QVERIFY(ClickTargetActionOk(dialog));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(prompter.Shown.last().Text, QString("1 files was successfully moved.\n0 files could not be moved."));
        QVERIFY(!QFileInfo::exists(dir_ + "t1.txt"));
        QVERIFY(QFileInfo::exists(dir_ + "t2.txt"));
        // The trashed file may land under XDG_DATA_HOME or under the home folder's default data
        // path, so either place is accepted.
        const QString dataTrash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/t1.txt";
        const QString homeTrash = QDir::homePath() + "/.local/share/Trash/files/t1.txt";
        QVERIFY(QFileInfo::exists(dataTrash) || QFileInfo::exists(homeTrash));
    }

    void choicesAreKeptInTheSettings() {
        // Preset choices that the dialog reads when it is constructed.
        Config().TargetFileActionsRenameOption = "prefix";
        Config().TargetFileActionsRenamePattern = "_x";
        Config().TargetFileActionsMoveFolder = "/somewhere";
        TBatchList targets;
        {
            TfrmTargetFilesAction dialog(nullptr, targets);
            dialog.SetAction(3);
            QVERIFY(dialog.PrefixButton()->isChecked());
            QCOMPARE(dialog.RenameEdit()->text(), QString("_x"));
            QCOMPARE(dialog.FolderEdit()->text(), QString("/somewhere"));
            dialog.SuffixButton()->setChecked(true);
            dialog.RenameEdit()->setText("_y");
        }
        // The suffix choice is stored under the spelling "surfix".
        QCOMPARE(Q(Config().TargetFileActionsRenameOption), QString("surfix"));
        QCOMPARE(Q(Config().TargetFileActionsRenamePattern), QString("_y"));
        QCOMPARE(Q(Config().TargetFileActionsMoveFolder), QString("/somewhere"));
    }

private:
    // One temporary folder for the whole test object, emptied by init before each test and deleted
    // with the object.
    QTemporaryDir folder_;
    QString dir_;
};

QORV_GUI_TEST_MAIN(TargetFileActionsTest)
#include "TargetFileActionsTest.moc"
