// Method-list files in the main window: loading with its limits and the Script question, appending, saving,
// the recent lists of the load button and the title naming the current file.
#include "gui/main/MethodListFiles.h"
#include "core/Config.h"
#include "core/DataPaths.h"
#include "gui/core/GuiText.h"
#include "gui/main/WidgetPrompter.h"
#include "methods/MethodPersist.h"
#include "methods/NameCollision.h"
#include "methods/Replace.h"
#include "methods/Script.h"
#include "support/FileDialogUser.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace qorv;

namespace {

// Builds a Replace method carrying `text`, so every method in a written list can be told apart
// after loading by the replace texts that test::ReplaceTexts reads back.
std::unique_ptr<TBatchMethod> ReplaceMethod(const std::string& text) {
    auto method = std::make_unique<TBatchMethodReplace>();
    method->ReplaceText = text;
    return method;
}

// Builds a Script method that is switched on, so a saved list holds active scripts;
// scriptMethodsFollowTheAnswer then checks whether the load keeps, drops or switches them off
// according to the answer.
std::unique_ptr<TBatchMethod> ScriptMethod() {
    auto method = std::make_unique<TBatchMethodScript>();
    method->Active = true;
    return method;
}

// Saves `methods` to `path` with the given collision rule, batch mode and output folder, and hands
// back the path so a call can stand where the file name is needed. The methods are moved in, so
// the caller's list is spent. The defaults give a null rule, rename mode and an empty output
// folder.
QString WriteList(const QString& path, TBatchMethodPersist::TMethods methods, const TNameCollisionRule* rule = nullptr,
                  TBatchMode mode = BatchModeRename, const std::string& outputFolder = "") {
    TBatchMethodPersist::SaveToFile(S(path), methods, rule, mode, outputFolder, false);
    return path;
}

} // namespace

class MethodListFilesTest : public QObject {
    Q_OBJECT

private slots:
    // Each slot starts from reset window settings, so recent lists, the collision rule and the
    // batch mode left by one test cannot reach the next; several tests count on
    // Config().RecentMethods being empty.
    void init() { test::ResetMainWindowSettings(); }

    void moreThan500MethodsAreCutWithAWarning() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        // Both sides of the limit: 500 methods load whole with no message, and 501 are cut to 500
        // with exactly one warning. In both rounds the last loaded text is "499", because the
        // texts count from 0.
        for (const int count : {500, 501}) {
            TBatchMethodPersist::TMethods methods;
            for (int i = 0; i < count; ++i)
                methods.push_back(ReplaceMethod(std::to_string(i)));
            const QString file =
                WriteList(folder.filePath(QStringLiteral("many%1.qorv").arg(count)), std::move(methods));
            auto window = test::MakeMainWindow();
            // One prompter serves both rounds, so its record is cleared before each load and
            // counts only that load's messages.
            prompter.Shown.clear();
            // The true argument is the user's own load; scriptMethodsFollowTheAnswer passes false
            // for the start-up load, which does not ask the Script question.
            window->LoadMethodListFile(file, true);
            QCOMPARE(window->MethodPanel().Methods().size(), std::size_t{500});
            QCOMPARE(test::ReplaceTexts(*window).back(), QString("499"));
            if (count == 500) {
                QVERIFY(prompter.Shown.isEmpty());
            } else {
                QCOMPARE(prompter.Shown.size(), 1);
                QCOMPARE(prompter.Shown.front().Kind, TMessageKind::Warning);
                QCOMPARE(prompter.Shown.front().Text,
                         QString("The list contains 501 methods. Only the first 500 will me loaded."));
            }
        }
    }

    // A full load takes from the file its methods, its collision rule with that rule's settings,
    // its batch mode and its pair renaming. It also puts the file first in the recent lists and
    // names it in the title.
    void loadTakesTheFilesRunSettingsAndNamesItInTheTitle() {
        test::TScriptedPrompter prompter;
        TBatchMethodPersist::TMethods methods;
        methods.push_back(ReplaceMethod("a"));
        methods.push_back(ReplaceMethod("b"));
        TNameCollisionRuleAppendNumber rule;
        // The separator is checked after the load, so the rule's settings come from the file and
        // not only its kind.
        rule.Separator = "~";
        QTemporaryDir folder;
        const QString file =
            WriteList(folder.filePath("photos.qorv"), std::move(methods), &rule, BatchModeCopy, "/tmp/out");
        auto window = test::MakeMainWindow();
        window->LoadMethodListFile(file, true);
        QCOMPARE(test::ReplaceTexts(*window), QStringList({"a", "b"}));
        QVERIFY(dynamic_cast<TNameCollisionRuleAppendNumber*>(&window->CollisionRule()));
        QCOMPARE(Q(window->CollisionRule().Separator), QString("~"));
        QCOMPARE(window->BatchMode(), int(BatchModeCopy));
        // The file's pair renaming (off), in the setting and on its toggle.
        QVERIFY(!Config().PairRename);
        QVERIFY(!window->Action("pair_renaming")->isChecked());
        auto* title = window->findChild<QLabel*>("lblRenamingMethods");
        // The caption is followed by the file's name without its folder and suffix: "photos.qorv"
        // shows as "Renaming methods: photos". The tooltip holds the full path.
        QCOMPARE(title->text(), QString("Renaming methods: photos"));
        QCOMPARE(title->toolTip(), file);
        // The loaded file stands first among the recent lists.
        QCOMPARE(Q(Config().RecentMethods.front()), file);

        // Removing a method forgets the file; the title shows its caption alone again.
        window->MethodPanel().RemoveMethodAt(0);
        QCOMPARE(title->text(), QString("Renaming methods"));
        QVERIFY(title->toolTip().isEmpty());
        QVERIFY(window->MethodFiles().CurrentMethodListFile().isEmpty());
    }

    // "Qorv list.qorv" with a window open: the window loads the list; changes no file holds are asked about
    // first; a ".qorv" file anywhere but first is an item like any other.
    void aMethodListHandedOverFirstIsLoaded() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        TBatchMethodPersist::TMethods first, second;
        first.push_back(ReplaceMethod("a"));
        second.push_back(ReplaceMethod("b"));
        const QString listA = WriteList(folder.path() + "/a.qorv", std::move(first));
        // An upper-case suffix is still taken as a method list when it is handed over first.
        const QString listB = WriteList(folder.path() + "/b.QORV", std::move(second));
        const QString file = folder.path() + "/x.txt";
        // An empty file with a suffix other than ".qorv", which a hand-over adds as an item to
        // rename.
        QFile(file).open(QIODevice::WriteOnly);
        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;

        // The list comes first and the plain file second: the list is loaded, the file becomes the
        // only item, and nothing is asked because the window has no unsaved changes yet.
        window->TakeHandOver({listA, file});
        QCOMPARE(test::ReplaceTexts(*window), QStringList{"a"});
        QCOMPARE(window->CurrentList().Count(), 1);
        QCOMPARE(Q(window->CurrentList().GetItem(0).FullPath), file);
        QVERIFY(prompter.Shown.isEmpty());

        // Edits the loaded method in place, so the methods no longer match their file and the next
        // hand-over must ask first.
        dynamic_cast<TBatchMethodReplace&>(*window->MethodPanel().Methods().front()).ReplaceText = "changed";
        // Answers are taken in order: this No keeps the edited "changed" method in place of listB.
        prompter.Answers.push_back(TAnswer::No);
        window->TakeHandOver({listB});
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Text,
                 "The current method list has changes that are not saved.\n\nLoad \"" + listB + "\" in its place?");
        QCOMPARE(test::ReplaceTexts(*window), QStringList{"changed"});
        prompter.Answers.push_back(TAnswer::Yes);
        window->TakeHandOver({listB});
        QCOMPARE(test::ReplaceTexts(*window), QStringList{"b"});

        // Loaded and unchanged: nothing to ask.
        window->TakeHandOver({listA});
        // The count stays at 2: listB was loaded and not changed since, so switching to listA asks
        // nothing.
        QCOMPARE(prompter.Shown.size(), 2);
        QCOMPARE(test::ReplaceTexts(*window), QStringList{"a"});

        // The list is not first here, so it is only an item: the methods stay "a", and listB joins
        // the current list at index 1 after the file.
        window->TakeHandOver({file, listB});
        QCOMPARE(test::ReplaceTexts(*window), QStringList{"a"});
        QCOMPARE(window->CurrentList().Count(), 2);
        QCOMPARE(Q(window->CurrentList().GetItem(1).FullPath), listB);
    }

    // The program's folder has no "BatchMethods" here, as with an installed program: saving starts in the
    // data folder's, which the window makes.
    void savingStartsInTheDataFoldersMethodFolder() {
        test::TScriptedPrompter prompter;
        // With no remembered methods folder, the starting folder has to come from the data folder.
        Config().MethodsFolder.clear();
        auto window = test::MakeMainWindow();
        window->MethodPanel().AddMethod("replace", true);
        window->MethodFiles().SaveMethodListCommand();
        // The data path already ends in a separator, as the plain concatenation shows.
        const QString folder = Q(GetDataPath(TDataPathKind::DataFolder)) + "BatchMethods/";
        QVERIFY(QFileInfo(folder).isDir());
        // The save dialog was offered exactly that folder as its starting name, and it was offered
        // only once.
        QCOMPARE(prompter.SuggestedNames, QStringList{folder});
    }

    // A name typed without its suffix gets ".qorv" in the dialog, before it looks for an existing file: a list
    // of that name is replaced only after the question, never silently.
    void savingOverAListTypedWithoutItsSuffixAsksFirst() {
        QTemporaryDir folder;
        const QString existing = folder.filePath("mine.qorv");
        QFile old(existing);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Three bytes of old content, so a size above 3 afterwards shows that the saved list took
        // the file's place after the one question.
        old.write("old");
        old.close();
        auto window = test::MakeMainWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->MethodPanel().AddMethod("replace", true);
        TWidgetPrompter dialogs;
        // The real widget prompter replaces the scripted one, so the file dialog's own overwrite
        // question appears for TFileDialogUser to record and answer. It is unset right after the
        // click so later code does not use it.
        SetPrompter(&dialogs);
        test::TFileDialogUser user;
        user.Names = {folder.filePath("mine")};
        QToolButton* save = window->MethodFiles().SaveButton();
        // Clicks the left quarter, the button's own part and not its menu arrow, so the save
        // command runs.
        QTest::mouseClick(save, Qt::LeftButton, {}, QPoint(save->width() / 4, save->height() / 2));
        SetPrompter(nullptr);
        QCOMPARE(user.Questions.size(), 1);
        QVERIFY2(user.Questions[0].contains("mine.qorv"), qPrintable(user.Questions[0]));
        QVERIFY(QFileInfo(existing).size() > 3);
        // No file named "mine" without the suffix was written; only "mine.qorv" was written.
        QVERIFY(!QFileInfo::exists(folder.filePath("mine")));
    }

    // A typo in a method's kind skips that method; the window says so when the list is loaded or appended.
    void aSkippedMethodKindIsShownAsAWarning() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        const QString file = folder.filePath("typo.qorv");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The first method's kind is misspelt and the second is valid, so the list should yield
        // only the "a" Replace.
        out.write(R"({"methods": [{"methodname": "replce"}, {"methodname": "replace", "replace": "a"}]})");
        out.close();
        auto window = test::MakeMainWindow();
        window->LoadMethodListFile(file, true);
        QCOMPARE(test::ReplaceTexts(*window), QStringList({"a"}));
        // Position -1 appends at the bottom, as
        // appendingKeepsTheWindowsRunSettingsAndTheFilesOrder shows against 0 for the top.
        window->MethodFiles().AppendMethodList(file, -1);
        QCOMPARE(test::ReplaceTexts(*window), QStringList({"a", "a"}));
        // One warning for each read of the file, one from the load and one from the append.
        QCOMPARE(prompter.Shown.size(), 2);
        for (const auto& shown : prompter.Shown) {
            QCOMPARE(shown.Kind, TMessageKind::Warning);
            // The skipped method is counted from 1 in the message.
            QVERIFY2(shown.Text.contains("Unknown method \"replce\" skipped (method 1 of method list"),
                     qPrintable(shown.Text));
        }

        // The kind is quoted from the file: a line break in it is shown escaped, so each warning keeps one line.
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The JSON escape "\n" becomes a real line break inside the kind's name once the file is
        // parsed.
        out.write(R"({"methods": [{"methodname": "re\nplce"}]})");
        out.close();
        window->LoadMethodListFile(file, true);
        QCOMPARE(prompter.Shown.size(), 3);
        QVERIFY2(prompter.Shown[2].Text.startsWith("Unknown method \"re\\nplce\" skipped"),
                 qPrintable(prompter.Shown[2].Text));
        // The message holds a backslash and an "n" in place of the break, so no line break is left
        // in it.
        QVERIFY(!prompter.Shown[2].Text.contains('\n'));
    }

    void aFileThatCannotBeReadLeavesTheFailRule() {
        test::TScriptedPrompter prompter;
        auto window = test::MakeMainWindow();
        window->MethodPanel().AddMethod("replace", true);
        // Entry 2 of the rule box selects the append-number rule, as the next check confirms; the
        // failed load must replace it.
        window->findChild<QComboBox*>("mnNameCollisionRule")->setCurrentIndex(2);
        QVERIFY(dynamic_cast<TNameCollisionRuleAppendNumber*>(&window->CollisionRule()));
        QTemporaryDir folder;
        const QString broken = folder.filePath("broken.qorv");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Truncated JSON, so the file cannot be parsed and the load ends in an error.
        file.write("{\"methods\": [");
        file.close();
        window->LoadMethodListFile(broken, true);
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown.front().Kind, TMessageKind::Error);
        // After the failed read the window falls back to the Fail rule instead of keeping
        // append-number. The unreadable file is not added to the recent lists.
        QVERIFY(dynamic_cast<TNameCollisionRuleFail*>(&window->CollisionRule()));
        QVERIFY(Config().RecentMethods.empty());
        // The window still runs.
        window->MethodPanel().AddMethod("replace", true);
        // A batch run after the error proves the window is still usable.
        window->RunBatch(true);
    }

    void appendingKeepsTheWindowsRunSettingsAndTheFilesOrder() {
        test::TScriptedPrompter prompter;
        TBatchMethodPersist::TMethods methods;
        methods.push_back(ReplaceMethod("x"));
        methods.push_back(ReplaceMethod("y"));
        TNameCollisionRuleIgnore rule;
        QTemporaryDir folder;
        const QString file =
            WriteList(folder.filePath("append.qorv"), std::move(methods), &rule, BatchModeMove, "/elsewhere");
        // 0 puts the file's methods on top and -1 puts them at the bottom; a new window is made
        // for each round.
        for (const int position : {0, -1}) {
            auto window = test::MakeMainWindow();
            const nlohmann::ordered_json first{{"replace", "a"}}, second{{"replace", "b"}};
            window->MethodPanel().AddMethod("replace", false, &first);
            window->MethodPanel().AddMethod("replace", false, &second);
            window->MethodFiles().AppendMethodList(file, position);
            QCOMPARE(test::ReplaceTexts(*window),
                     position == 0 ? QStringList({"x", "y", "a", "b"}) : QStringList({"a", "b", "x", "y"}));
            // The window keeps the Fail rule and rename mode it started with; the file's Ignore
            // rule, move mode and output folder are not taken.
            QVERIFY(dynamic_cast<TNameCollisionRuleFail*>(&window->CollisionRule()));
            QCOMPARE(window->BatchMode(), int(BatchModeRename));
            // Appending makes no file current and records nothing in the recent lists.
            QVERIFY(window->MethodFiles().CurrentMethodListFile().isEmpty());
            QVERIFY(Config().RecentMethods.empty());
        }
    }

    void scriptMethodsFollowTheAnswer() {
        test::TScriptedPrompter prompter;
        TBatchMethodPersist::TMethods methods;
        methods.push_back(ReplaceMethod("a"));
        methods.push_back(ScriptMethod());
        methods.push_back(ReplaceMethod("b"));
        methods.push_back(ScriptMethod());
        QTemporaryDir folder;
        const QString file = WriteList(folder.filePath("scripts.qorv"), std::move(methods));
        // Each case pairs an answer of the injected Script question with the replace texts
        // expected after loading and the state every remaining script must have.
        struct TCase {
            int Answer;
            QStringList Names;
            bool ScriptsActive;
        };
        // Answer 2 drops both scripts. Answer 0 keeps them switched off although they were saved
        // active. Answer 1 keeps them switched on.
        for (const TCase& c : {TCase{2, {"a", "b"}, false}, TCase{0, {"a", "script", "b", "script"}, false},
                               TCase{1, {"a", "script", "b", "script"}, true}}) {
            int asked = 0;
            TQorvMain::TStartupDialogs dialogs;
            // Counts the calls: two scripts in the file must still bring only one question for
            // each load.
            dialogs.AskScriptState = [&asked, &c](QWidget*) {
                ++asked;
                return c.Answer;
            };
            // The question is injected through the window's start-up dialogs, so no real dialog
            // appears.
            auto window = test::MakeMainWindow({}, dialogs);
            window->LoadMethodListFile(file, true);
            QCOMPARE(asked, 1);
            QCOMPARE(test::ReplaceTexts(*window), c.Names);
            for (const TBatchMethod* method : window->MethodPanel().Methods())
                if (method->GetMethodName() == "script") QCOMPARE(method->Active, c.ScriptsActive);
            // The last-used list at start-up is taken as stored, without asking.
            window->LoadMethodListFile(file, false);
            QCOMPARE(asked, 1);
            // The stored list comes back whole, all four methods, whatever the earlier answer was.
            QCOMPARE(window->MethodPanel().Methods().size(), std::size_t{4});
        }
    }

    // The load button's menu as a click drops it down: 6 recent lists and "More"; "More" drops it down again
    // with every list and "Clear recently opened...", which asks and empties the list.
    void recentListsInTheLoadMenu() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        auto window = test::MakeMainWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->MethodPanel().AddMethod("replace", true);
        QToolButton* save = window->MethodFiles().SaveButton();
        // Each click queues one file name for the scripted save dialog and then saves to it, which
        // records the name as the newest recent list.
        const auto clickSave = [&](int number) {
            prompter.SaveNames.push_back(folder.filePath(QStringLiteral("recent%1.qorv").arg(number)));
            // The button's own part, left of its arrow.
            QTest::mouseClick(save, Qt::LeftButton, {}, QPoint(3, save->height() / 2));
        };
        // Eight saves leave eight recent lists, newest first, so recent8 leads.
        for (int i = 1; i <= 8; ++i)
            clickSave(i);
        QCOMPARE(Config().RecentMethods.size(), std::size_t{8});

        QToolButton* load = window->MethodFiles().LoadButton();
        QMenu& menu = *window->MethodFiles().LoadMenu();
        const QStringList fileEntries{"Load method list...", "Add methods to top...", "Add methods to bottom..."};
        QStringList sixAndMore = fileEntries;
        // The short menu holds the three file commands, then the six newest lists, recent8 down to
        // recent3, then "More".
        for (int i = 8; i >= 3; --i)
            sixAndMore << QStringLiteral("recent%1.qorv").arg(i);
        sixAndMore << "More";
        QStringList all = fileEntries;
        // The long menu holds all eight lists, newest first, and ends with the clear command in
        // place of "More".
        for (int i = 8; i >= 1; --i)
            all << QStringLiteral("recent%1.qorv").arg(i);
        all << "Clear recently opened...";
        {
            // TMenuClicks picks the named entries in turn, one for each showing of the menu, and
            // records each showing's entries. "More" opens the long menu, where "Close" ends the
            // test.
            test::TMenuClicks clicks(menu, {"More", "Close"});
            QTest::mouseClick(load, Qt::LeftButton);
            QTRY_VERIFY2(clicks.Done(), qPrintable(clicks.Report()));
            QCOMPARE(clicks.Shown, QList<QStringList>({sixAndMore, all}));
        }
        // Each press starts with the short list again.
        {
            test::TMenuClicks clicks(menu, {"Close"});
            QTest::mouseClick(load, Qt::LeftButton);
            QTRY_VERIFY2(clicks.Done(), qPrintable(clicks.Report()));
            QCOMPARE(clicks.Shown, QList<QStringList>({sixAndMore}));
        }

        // Saving a listed file again moves it to the top without a copy; a 21st file pushes out the oldest.
        clickSave(3);
        // Saving recent3 again moves it to the front and keeps the count at 8, with no second
        // copy.
        QCOMPARE(Q(Config().RecentMethods.front()), folder.filePath("recent3.qorv"));
        QCOMPARE(Config().RecentMethods.size(), std::size_t{8});
        // Thirteen new saves give 21 distinct files (recent3, 8, 7, 6, 5, 4, 2, 1 plus 21 down to
        // 9). The cap of 20 drops recent1, so recent2 ends the list.
        for (int i = 9; i <= 21; ++i)
            clickSave(i);
        QCOMPARE(Config().RecentMethods.size(), std::size_t{20});
        QCOMPARE(Q(Config().RecentMethods.back()), folder.filePath("recent2.qorv"));

        // A recent file that is gone is reported and leaves the list.
        const QString gone = folder.filePath("recent21.qorv");
        // Deletes the newest list from disk, so choosing it from the menu fails.
        QFile::remove(gone);
        prompter.Shown.clear();
        {
            test::TMenuClicks clicks(menu, {"recent21.qorv"});
            QTest::mouseClick(load, Qt::LeftButton);
            QTRY_VERIFY2(clicks.Done(), qPrintable(clicks.Report()));
        }
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown.front().Text, "File not found: " + gone);
        // The missing file leaves the list: 20 becomes 19.
        QCOMPARE(Config().RecentMethods.size(), std::size_t{19});

        // "No" keeps the lists; "Yes" empties them, and the menu then offers neither lists nor "More".
        prompter.Shown.clear();
        // Answers are queued for both rounds: No keeps all 19, then Yes empties the list.
        prompter.Answers = {TAnswer::No, TAnswer::Yes};
        for (const std::size_t left : {std::size_t{19}, std::size_t{0}}) {
            test::TMenuClicks clicks(menu, {"More", "Clear recently opened..."});
            QTest::mouseClick(load, Qt::LeftButton);
            QTRY_VERIFY2(clicks.Done(), qPrintable(clicks.Report()));
            // The record was cleared once before the loop, so the second round sees both
            // questions.
            QCOMPARE(prompter.Shown.size(), left == 0 ? 2 : 1);
            QCOMPARE(prompter.Shown.back().Text, QString("Clear list of recently used method lists?"));
            QCOMPARE(Config().RecentMethods.size(), left);
        }
        test::TMenuClicks clicks(menu, {"Close"});
        QTest::mouseClick(load, Qt::LeftButton);
        QTRY_VERIFY2(clicks.Done(), qPrintable(clicks.Report()));
        // With nothing recent, the menu offers only the three file commands.
        QCOMPARE(clicks.Shown, QList<QStringList>({fileEntries}));
        window->close();
    }
};

QORV_GUI_TEST_MAIN(MethodListFilesTest)
#include "MethodListFilesTest.moc"
