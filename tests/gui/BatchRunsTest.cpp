// Runs started from the main window: the summary before a real run, the progress window that becomes the
// end-of-batch summary, the error list, stopping part-way, the undo job, and the panels under the grid.
#include "core/Config.h"
#include "core/DataPaths.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "gui/dialogs/AddDirDialog.h"
#include "gui/dialogs/PreRenamingWindow.h"
#include "gui/dialogs/ProgressErrorWindow.h"
#include "gui/dialogs/ProgressWindow.h"
#include "gui/dialogs/RunWindowParts.h"
#include "gui/dialogs/UndoWindow.h"
#include "gui/main/BatchResultFrame.h"
#include "gui/main/BatchRunnerGui.h"
#include "gui/main/ErrorsFrame.h"
#include "gui/main/ItemGridView.h"
#include "gui/main/QorvMain.h"
#include "gui/main/WidgetPrompter.h"
#include "methods/NewName.h"
#include "methods/Replace.h"
#include "methods/Undo.h"
#include "support/GuiTestEnvironment.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"
#include "support/WhenModal.h"

#include <nlohmann/json.hpp>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace qorv;
using qorv::test::ClickLink;
using qorv::test::ClickOn;
using qorv::test::WhenModal;

namespace {

std::unique_ptr<TQorvMain> MakeWindowBatchRuns() {
    TQorvMain::TStartupDialogs dialogs;
    dialogs.ChooseLanguage = [](QWidget*) { return true; };
    auto window = std::make_unique<TQorvMain>(QStringList{}, std::move(dialogs));
    window->NoSaveOnClose = true;
    return window;
}

// The window on a screen of 1024 x 640, where its buttons and links can be clicked.
void ShowWindowBatchRuns(TQorvMain& window) {
    window.resize(1024, 640);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

QStringList MakeFilesBatchRuns(const QString& folder, const QStringList& names) {
    QStringList paths;
    for (const QString& name : names) {
        QFile file(folder + '/' + name);
        file.open(QIODevice::WriteOnly);
        paths << file.fileName();
    }
    return paths;
}

// "file00.txt", "file01.txt" ...: count names numbered with `width` digits.
QStringList NumberedFileNames(int count, int width) {
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("file%1.txt").arg(i, width, 10, QLatin1Char('0'));
    return names;
}

void AddReplace(TQorvMain& window, const std::string& find, const std::string& with,
                TApplyTo applyTo = TApplyTo::Name) {
    TBatchMethodReplace method;
    method.ReplaceText = find;
    method.ReplaceWith = with;
    method.ApplyTo = applyTo;
    const nlohmann::ordered_json settings = method.SaveToJSON();
    window.MethodPanel().AddMethod(method.GetMethodName(), false, &settings);
}

QStringList EntriesBatchRuns(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The undo jobs the runs left, each as its (old, new) file name pairs.
QList<QList<std::pair<QString, QString>>> UndoJobs() {
    TUndoJobList jobs;
    jobs.Load();
    QList<QList<std::pair<QString, QString>>> result;
    for (const auto& job : jobs.Items()) {
        TUndoList list;
        list.LoadFromFile(job->FileName);
        QList<std::pair<QString, QString>> pairs;
        for (const auto& item : list.Items())
            pairs.append({QString::fromStdString(item->OldFileName), QString::fromStdString(item->NewFileName)});
        result << pairs;
    }
    return result;
}

// Keys as an X server delivers them: to the window's platform window (where they arrive before any widget),
// each with its server time in milliseconds. A held key repeats as a release and a press at one and the same
// time, flagged as a repeat (`flagged`) or, as often, not.
ulong serverClock = 1000;

void ServerKey(QWidget& window, QEvent::Type type, int key, ulong time, bool flagged = false) {
    const QString text = key == Qt::Key_Escape ? "\x1b" : key == Qt::Key_Space ? " " : "\r";
    QKeyEvent event(type, key, Qt::NoModifier, text, flagged);
    event.setTimestamp(time);
    QApplication::sendEvent(window.windowHandle(), &event);
}

// Waits until the window's key guard knows whether the last release was a deliberate one, and so has let the
// key act or not: a fixed wait would be too short on a busy machine.
void SettleKeys(QWidget& window) {
    // The guard has no meta-object of its own, so findChild cannot tell it from the window's other children.
    for (const QObject* child : window.children())
        if (const auto* guard = dynamic_cast<const THeldKeyGuard*>(child)) QTRY_VERIFY(!guard->Settling());
}

// A key typed on purpose: pressed, let go a moment later, and given the time a window takes to be sure it was
// not held.
void TypeKey(QWidget& window, int key) {
    serverClock += 500;
    ServerKey(window, QEvent::KeyPress, key, serverClock);
    ServerKey(window, QEvent::KeyRelease, key, serverClock + 90);
    SettleKeys(window);
}

// A key held down since before the window appeared: what reaches the window is its repeats, half of them
// unflagged, and at last its release.
void HoldKey(QWidget& window, int key) {
    serverClock += 500;
    for (int i = 0; i < 10; ++i, serverClock += 40) {
        ServerKey(window, QEvent::KeyRelease, key, serverClock, i % 2 == 0);
        ServerKey(window, QEvent::KeyPress, key, serverClock, i % 2 == 0);
    }
    ServerKey(window, QEvent::KeyRelease, key, serverClock + 10);
    SettleKeys(window);
}

// Acts on the progress window of the next real run as soon as it is up (the summary before it runs an event
// loop of its own, so a single timer would fire too early), as long as the returned timer lives.
std::unique_ptr<QTimer> WhenNextProgress(std::function<void(TProgress&)> act) {
    auto timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout,
                     [timer = timer.get(), previous = QPointer<TProgress>(TBatchRunnerGUI::ProgressWindow()), act] {
                         TProgress* progress = TBatchRunnerGUI::ProgressWindow();
                         if (!progress || progress == previous) return;
                         timer->stop();
                         act(*progress);
                     });
    timer->start(1);
    return timer;
}

// The program's own message boxes instead of the scripted answers, while it lives.
struct TRealBoxes {
    TWidgetPrompter Boxes;
    TRealBoxes() { SetPrompter(&Boxes); }
    ~TRealBoxes() { SetPrompter(nullptr); }
    TRealBoxes(const TRealBoxes&) = delete;
    TRealBoxes& operator=(const TRealBoxes&) = delete;
};

void ClearUndoJobs() {
    QDir(QString::fromStdString(GetDataPath(TDataPathKind::UndoFolder))).removeRecursively();
}

} // namespace

class BatchRunsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        Config().SetDefaults();
        Config().Language = "en";
        Config().SkipPreRenaming = true;
        Config().Save();
        ClearUndoJobs();
    }

    void realRunRenamesAndWritesItsUndoJob() {
        QTemporaryDir folder;
        const QStringList files = MakeFilesBatchRuns(folder.path(), {"file1.txt", "file2.txt", "file3.txt"});
        auto window = MakeWindowBatchRuns();
        ShowWindowBatchRuns(*window);
        window->AddFiles(files);
        AddReplace(*window, "file", "done");
        window->StartBatch();

        QCOMPARE(EntriesBatchRuns(folder.path()), (QStringList{"done1.txt", "done2.txt", "done3.txt"}));
        QCOMPARE(window->CurrentList().Count(), 0);
        QVERIFY(window->InputEnabled());
        QCOMPARE(window->Runs().LastStatusCounts().size(), std::size_t{31});

        // Nothing failed and no add-files choice: the summary closed by itself.
        TProgress* progress = TBatchRunnerGUI::ProgressWindow();
        QVERIFY(progress);
        QVERIFY(progress->SummaryShown());
        QVERIFY(!progress->isVisible());
        QCOMPARE(progress->Position(), 3);
        QCOMPARE(progress->Maximum(), 3);
        QCOMPARE(progress->Successful.size(), 3);
        QVERIFY(progress->Failed.isEmpty());

        QVERIFY(window->LastResultPanelShown());
        QCOMPARE(window->Runs().ResultFrame()->CountTexts(), (QStringList{"3", "0"}));
        QVERIFY(!window->Runs().ResultFrame()->ErrorsLinkShown());
        QCOMPARE(window->Runs().ResultFrame()->Link("add_successful")->toolTip(), QString("3 Items"));

        const QString undoFolder = QString::fromStdString(GetDataPath(TDataPathKind::UndoFolder));
        QVERIFY(undoFolder.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
        const auto jobs = UndoJobs();
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs[0].size(), 3);
        QCOMPARE(jobs[0][0].first, files[0]);
        QCOMPARE(jobs[0][0].second, folder.path() + "/done1.txt");

        // "X" only hides the panel; the status bar's "Last result" brings it back.
        QVERIFY(ClickOn(window->Runs().ResultFrame()->findChild<QToolButton*>("btnClose")));
        QVERIFY(!window->LastResultPanelShown());
        auto* lastResult = window->findChild<QLabel*>("lblStatusLastResult");
        QVERIFY(lastResult && !lastResult->isHidden());
        QVERIFY(ClickLink(lastResult));
        QVERIFY(window->LastResultPanelShown());

        // "Undo last batch..." opens the undo window on the job this run wrote, its entries shown.
        QStringList undoShown;
        const auto undo = WhenModal<TUndoBatchForm>([&](TUndoBatchForm& form) {
            form.WaitForEntries(); // the job is read off the window's thread
            const QList<QTreeWidgetItem*> selected = form.JobsList()->selectedItems();
            if (form.EntriesShown() && selected.size() == 1 && form.JobsList()->indexOfTopLevelItem(selected[0]) == 0)
                for (int i = 0; i < form.EntriesList()->topLevelItemCount(); ++i)
                    undoShown << form.EntriesList()->topLevelItem(i)->text(1);
            form.reject();
        });
        QVERIFY(ClickLink(window->Runs().ResultFrame()->Link("undo")));
        QCOMPARE(undoShown, (QStringList{"done1.txt", "done2.txt", "done3.txt"}));

        // The result panel puts the renamed files back under their new names; the list it spoke of is gone.
        QVERIFY(ClickLink(window->Runs().ResultFrame()->Link("add_successful")));
        QCOMPARE(window->CurrentList().Count(), 3);
        QCOMPARE(QString::fromStdString(window->CurrentList().GetItem(0).FullPath), folder.path() + "/done1.txt");
        QVERIFY(!window->LastResultPanelShown());
        QVERIFY(!lastResult->isHidden());
    }

    // A folder that a loaded list names among files is a folder item, as the console program makes one: its name
    // is not split at a dot, and the file below it is found where the folder went, in the test run and the real
    // run alike.
    void aFolderInALoadedListIsAFolderItem() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath("a.v1/b"));
        const QString file = MakeFilesBatchRuns(folder.path() + "/a.v1", {"f.txt"})[0];
        QFile list(folder.path() + "/list.txt");
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write((folder.path() + "/a.v1/\n" + file + "\n").toUtf8());
        list.close();
        auto window = MakeWindowBatchRuns();
        ShowWindowBatchRuns(*window);
        prompter.Files = {{list.fileName()}};
        QVERIFY(test::ClickCommand(*window, window->Action("list_load")));
        TBatchList& items = window->CurrentList();
        QCOMPARE(items.Count(), 2);
        QVERIFY(!items.GetItem(0).IsFile);
        QCOMPARE(QString::fromStdString(items.GetItem(0).FullPath), folder.path() + "/a.v1");
        QVERIFY(items.GetItem(1).IsFile);

        TBatchMethodNewName method;
        method.Mask = "<Name>_x";
        const nlohmann::ordered_json settings = method.SaveToJSON();
        window->MethodPanel().AddMethod(method.GetMethodName(), false, &settings);
        window->RunBatch(true);
        QCOMPARE(items.GetItem(0).Status, kStatusOk);
        QCOMPARE(QString::fromStdString(items.GetItem(0).GetNewFullPath()), folder.path() + "/a.v1_x");
        QCOMPARE(items.GetItem(1).Status, kStatusOk);
        QCOMPARE(QString::fromStdString(items.GetItem(1).GetNewFullPath()), folder.path() + "/a.v1_x/f_x.txt");

        window->StartBatch();
        QVERIFY(QFileInfo(folder.path() + "/a.v1_x/b").isDir());
        QVERIFY(QFileInfo::exists(folder.path() + "/a.v1_x/f_x.txt"));
        QVERIFY(!QFileInfo::exists(folder.path() + "/a.v1"));
    }

    void summaryWithoutFailuresAddsThePresetChoice() {
        Config().AddFilesAfterBatch = 3;
        Config().Save();
        QTemporaryDir folder;
        auto window = MakeWindowBatchRuns();
        window->AddFiles(MakeFilesBatchRuns(folder.path(), {"file1.txt", "file2.txt"}));
        AddReplace(*window, "file", "done");
        window->StartBatch();
        QVERIFY(!TBatchRunnerGUI::ProgressWindow()->isVisible());
        QVERIFY(window->InputEnabled());
        QCOMPARE(window->CurrentList().Count(), 2);
        QCOMPARE(QString::fromStdString(window->CurrentList().GetItem(1).FullPath), folder.path() + "/done2.txt");
    }

    void extensionChangeIsAskedWhenWarned_data() {
        QTest::addColumn<bool>("warning");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("result");
        QTest::newRow("warning off") << false << int(TAnswer::No) << "file1.md";
        QTest::newRow("answered yes") << true << int(TAnswer::Yes) << "file1.md";
        QTest::newRow("answered no") << true << int(TAnswer::No) << "file1.txt";
    }

    void extensionChangeIsAskedWhenWarned() {
        QFETCH(bool, warning);
        QFETCH(int, answer);
        QFETCH(QString, result);
        Config().ExtensionChangeWarning = warning;
        Config().Save();
        QTemporaryDir folder;
        auto window = MakeWindowBatchRuns();
        window->AddFiles(MakeFilesBatchRuns(folder.path(), {"file1.txt"}));
        AddReplace(*window, "txt", "md", TApplyTo::Extension);
        test::TScriptedPrompter prompter;
        prompter.Answers.push_back(static_cast<TAnswer>(answer));
        window->StartBatch();
        QCOMPARE(prompter.Shown.size(), warning ? 1 : 0);
        QCOMPARE(EntriesBatchRuns(folder.path()), QStringList{result});
        QVERIFY(window->InputEnabled());
        // A declined run frees its progress window and leaves the list as it was.
        QCOMPARE(TBatchRunnerGUI::ProgressWindow() == nullptr, result == "file1.txt");
        QCOMPARE(window->CurrentList().Count(), result == "file1.txt" ? 1 : 0);
    }

    void startAsksFirstUnlessSkipped_data() {
        QTest::addColumn<bool>("skip");
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("renamed");
        QTest::newRow("summary cancelled") << false << false << false;
        QTest::newRow("summary started") << false << true << true;
        QTest::newRow("summary skipped") << true << false << true;
    }

    void startAsksFirstUnlessSkipped() {
        QFETCH(bool, skip);
        QFETCH(bool, start);
        QFETCH(bool, renamed);
        Config().SkipPreRenaming = skip;
        Config().Save();
        QTemporaryDir folder;
        auto window = MakeWindowBatchRuns();
        window->AddFiles(MakeFilesBatchRuns(folder.path(), {"file1.txt", "file2.txt"}));
        AddReplace(*window, "file", "done");
        window->RunBatch(true);
        // Unchecked once the names were tested: the summary counts the file as it is now.
        window->CurrentList().GetItem(1).Checked = false;
        const QPointer<TProgress> lastProgress = TBatchRunnerGUI::ProgressWindow();
        bool asked = false;
        TPreRenaming::TRows rows;
        const auto answer = WhenModal<TPreRenaming>([&](TPreRenaming& summary) {
            asked = true;
            rows = summary.Rows();
            QVERIFY(ClickOn(start ? summary.StartButton() : summary.CancelButton()));
        });
        window->StartBatch();

        QCOMPARE(asked, !skip);
        // A real run has a progress window of its own.
        QCOMPARE(TBatchRunnerGUI::ProgressWindow() != lastProgress, renamed);
        QCOMPARE(EntriesBatchRuns(folder.path()).contains("done1.txt"), renamed);
        QVERIFY(EntriesBatchRuns(folder.path()).contains("file2.txt"));
        // The progress window counts what the run renames: the checked file.
        if (renamed) QCOMPARE(TBatchRunnerGUI::ProgressWindow()->Maximum(), 1);
        if (!asked) return;
        // Methods, checked items, batch mode, a gap, then the OK status with the last test's count of the checked
        // items: the unchecked one is neither OK nor an error of the run.
        QCOMPARE(rows.size(), std::size_t{5});
        QCOMPARE(rows[0], std::make_pair(QString("Methods:"), QString("1")));
        QCOMPARE(rows[1], std::make_pair(QString("Items:"), QString("1")));
        QCOMPARE(rows[4].second, QString("1 items"));
    }

    void startRefusesAnEmptyListOrNoMethods() {
        Config().SkipPreRenaming = false;
        Config().Save();
        QTemporaryDir folder;
        auto window = MakeWindowBatchRuns();
        test::TScriptedPrompter prompter;
        for (const bool withItems : {false, true}) {
            if (withItems) window->AddFiles(MakeFilesBatchRuns(folder.path(), {"file1.txt"}));
            const auto answer = WhenModal<TPreRenaming>([](TPreRenaming& summary) {
                QVERIFY(ClickOn(summary.StartButton()));
                // The summary stays open after the message.
                QVERIFY(summary.isVisible());
                QVERIFY(ClickOn(summary.CancelButton()));
            });
            window->StartBatch();
        }
        QCOMPARE(prompter.Shown.size(), 2);
        QCOMPARE(prompter.Shown[0].Text, QString("No files in the list"));
        QCOMPARE(prompter.Shown[1].Text, QString("No renaming methods"));
        QCOMPARE(EntriesBatchRuns(folder.path()), QStringList{"file1.txt"});
    }

    void testRunShowsErrorsBarForExistingTargets() {
        QTemporaryDir folder;
        const QStringList files = MakeFilesBatchRuns(folder.path(), {"a.txt", "b.txt", "c.txt"});
        auto window = MakeWindowBatchRuns();
        ShowWindowBatchRuns(*window);
        window->AddFiles({files[0], files[2]});
        AddReplace(*window, "a", "b");
        window->RunBatch(true);
        QCOMPARE(window->CurrentList().GetItem(0).Status, kStatusAlreadyExists);
        QVERIFY(window->ErrorsPanelShown());
        QVERIFY(window->Runs().ErrorsFrame());

        auto targets = TErrorsFrame::CollectExistingTargets(window->CurrentList());
        QCOMPARE(targets->Count(), 1);
        QCOMPARE(QString::fromStdString(targets->GetItem(0).FullPath), files[1]);
        window->CurrentList().GetItem(0).Checked = false;
        QCOMPARE(TErrorsFrame::CollectExistingTargets(window->CurrentList())->Count(), 0);

        // Once nothing collides the bar goes away.
        window->CurrentList().GetItem(0).Checked = true;
        window->MethodPanel().ClearMethods();
        window->RunBatch(true);
        QVERIFY(!window->ErrorsPanelShown());
        QVERIFY(!window->Runs().ErrorsFrame());

        // An emptied list has no target left to act on: the bar goes with its items, by any road that empties it.
        const std::pair<const char*, std::function<void()>> roads[] = {
            {"Clear list", [&] { QVERIFY(test::ClickCommand(*window, window->Action("list_clear"))); }},
            {"Remove unmarked items",
             [&] {
                 window->CurrentList().GetItem(0).Checked = false;
                 TItemGridView& grid = window->Grid();
                 const QPoint row = grid.visualRect(grid.model()->index(0, 1)).center();
                 QVERIFY(test::ChooseFromContextMenu(grid.viewport(), {"Remove special", "mniRemoveUnmarked"}, row));
             }},
            {"Delete key",
             [&] {
                 window->Grid().selectAll();
                 QTest::keyClick(&window->Grid(), Qt::Key_Delete);
             }},
        };
        window->Action("list_clear")->trigger();
        for (const auto& [road, empty] : roads) {
            AddReplace(*window, "a", "b");
            window->AddFiles({files[0]});
            window->RunBatch(true);
            QVERIFY2(window->ErrorsPanelShown(), road);
            empty();
            QCOMPARE(window->CurrentList().Count(), 0);
            QVERIFY2(!window->ErrorsPanelShown(), road);
            window->MethodPanel().ClearMethods();
        }
    }

    void itemsLeftAfterARealRunAreTestedAgain() {
        QTemporaryDir folder;
        const QStringList files = MakeFilesBatchRuns(folder.path(), {"file1.txt", "file2.txt"});
        auto window = MakeWindowBatchRuns();
        window->AddFiles(files);
        AddReplace(*window, "file", "done");
        window->CurrentList().GetItem(1).Checked = false;
        window->Action("auto_test")->setChecked(false);
        window->RunBatch(true);
        const int before = window->Runs().RunCount();
        window->StartBatch();
        QCOMPARE(window->CurrentList().Count(), 1);
        // The real run, then, once it is over, the test of the item it left.
        QTRY_COMPARE(window->Runs().RunCount(), before + 2);
        QTest::qWait(50);
        QCOMPARE(window->Runs().RunCount(), before + 2);
    }

    void stopKeepsTheDoneOperationsInTheUndoJob() {
        QTemporaryDir folder;
        const QStringList files =
            MakeFilesBatchRuns(folder.path(), {"file1.txt", "file2.txt", "file3.txt", "file4.txt"});
        auto window = MakeWindowBatchRuns();
        window->AddFiles(files);
        AddReplace(*window, "file", "done");
        // The progress window exists once the run has started; Stop is pressed after the second file.
        QTimer::singleShot(0, [] {
            TProgress* progress = TBatchRunnerGUI::ProgressWindow();
            QVERIFY(progress);
            QObject::connect(progress, &TProgress::stepped, [progress](int position) {
                if (position == 2) QVERIFY(ClickOn(progress->StopButton()));
            });
        });
        window->StartBatch();

        QCOMPARE(EntriesBatchRuns(folder.path()), (QStringList{"done1.txt", "done2.txt", "file3.txt", "file4.txt"}));
        const auto jobs = UndoJobs();
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs[0].size(), 2);
        QCOMPARE(jobs[0][1].first, files[1]);
        // The items the run did not get to stay in the list, still checked.
        QCOMPARE(window->CurrentList().Count(), 2);
        QCOMPARE(window->CurrentList().CheckedCount(), 2);
        QCOMPARE(window->Runs().ResultFrame()->AllItems().size(), 2);
        QCOMPARE(window->Runs().ResultFrame()->StoppedText(), QString("Stopped after 2 of 4 items"));
        // The stopped run's window stays until it is closed.
        TProgress* progress = TBatchRunnerGUI::ProgressWindow();
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->StateText(), QString("Stopped after 2 of 4 items"));
        QVERIFY(ClickOn(progress->OkButton()));
        QVERIFY(window->InputEnabled());
    }

    // Pairs whose members lie far apart (every photo before every sidecar) hold their rows back until the last pair
    // closes: a Stop clicked after the first photo is heard all the same, its pair finishes and no other begins.
    void aStopBetweenTheMembersOfInterleavedPairsFinishesThePairUnderWay() {
        QTemporaryDir folder;
        const QStringList files =
            MakeFilesBatchRuns(folder.path(), {"pa.jpg", "pb.jpg", "pc.jpg", "pa.xmp", "pb.xmp", "pc.xmp"});
        auto window = MakeWindowBatchRuns();
        window->AddFiles(files);
        AddReplace(*window, "p", "q");
        // Looks whenever the run lets events through; the first photo's rename shows once the run has done it.
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            TProgress* progress = TBatchRunnerGUI::ProgressWindow();
            if (!progress || !QFile::exists(folder.filePath("qa.jpg"))) return;
            watch.stop();
            QVERIFY(ClickOn(progress->StopButton()));
        });
        watch.start();
        window->StartBatch();

        QCOMPARE(EntriesBatchRuns(folder.path()),
                 (QStringList{"pb.jpg", "pb.xmp", "pc.jpg", "pc.xmp", "qa.jpg", "qa.xmp"}));
        const auto jobs = UndoJobs();
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs[0].size(), 2);
        QCOMPARE(window->CurrentList().Count(), 4);
        QCOMPARE(window->CurrentList().CheckedCount(), 4);
        QCOMPARE(window->Runs().ResultFrame()->StoppedText(), QString("Stopped after 2 of 6 items"));
        QVERIFY(ClickOn(TBatchRunnerGUI::ProgressWindow()->OkButton()));
    }

    // An Escape typed while the methods work reaches the window only when they are done: the run hears it before
    // its first file, renames nothing, leaves no undo job and says so; every item stays in the list to do.
    void aStopAskedWhileTheMethodsRunRenamesNothing() {
        QTemporaryDir folder;
        const QStringList names = NumberedFileNames(40, 2);
        auto window = MakeWindowBatchRuns();
        window->AddFiles(MakeFilesBatchRuns(folder.path(), names));
        AddReplace(*window, "file", "done");
        // Runs when the run first lets events through, with its progress window up and before any method; the
        // key's release still waits to be known as no repeat when the methods begin.
        QTimer::singleShot(0, [] {
            TProgress* progress = TBatchRunnerGUI::ProgressWindow();
            QVERIFY(progress);
            serverClock += 500;
            ServerKey(*progress, QEvent::KeyPress, Qt::Key_Escape, serverClock);
            ServerKey(*progress, QEvent::KeyRelease, Qt::Key_Escape, serverClock + 90);
        });
        window->StartBatch();

        QCOMPARE(EntriesBatchRuns(folder.path()), names);
        QCOMPARE(QDir(QString::fromStdString(GetDataPath(TDataPathKind::UndoFolder))).entryList(QDir::Files),
                 QStringList());
        QCOMPARE(window->CurrentList().Count(), 40);
        QCOMPARE(window->CurrentList().CheckedCount(), 40);
        const QString stopped("Stopped before the first item: nothing was changed");
        QCOMPARE(window->Runs().ResultFrame()->StoppedText(), stopped);
        QVERIFY2(window->Runs().ResultFrame()->Link("undo")->isHidden(), "there is no job of this run to undo");
        TProgress* progress = TBatchRunnerGUI::ProgressWindow();
        QVERIFY(progress->Stopped());
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->StateText(), stopped);
        QCOMPARE(progress->Position(), 0);
        // Nothing failed: there is no list of errors to see.
        QVERIFY(progress->SeeErrorsButton()->isHidden());
        QVERIFY(ClickOn(progress->OkButton()));
        QVERIFY(window->InputEnabled());
    }

    // The summary before a run is accepted only by a key pressed after it appeared and let go again, never by
    // a key held down, however the server sends its repeats. Times are the server's, in milliseconds.
    void summaryTakesOnlyAKeyPressedAfterItAppeared_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("accepted");
        const int ret = Qt::Key_Return;
        // R release, P press; a lower-case letter is flagged as a repeat.
        QTest::newRow("held since before, repeats unflagged") << ret << "R100 P100 R140 P140 R180 P180 R600" << false;
        QTest::newRow("held since before, repeats flagged") << ret << "r100 p100 r140 p140 R600" << false;
        QTest::newRow("repeats a millisecond apart") << ret << "R100 P101 R140 P141 R600" << false;
        QTest::newRow("pressed after it appeared, then held") << ret << "P100 R760 P760 r800 p800 R900" << false;
        QTest::newRow("repeated as presses alone") << ret << "P100 P760 P800 R900" << false;
        QTest::newRow("a press after the held key was let go") << ret << "R100 P100 R500 P900 R990" << true;
        QTest::newRow("a press") << ret << "P100 R190" << true;
        QTest::newRow("enter") << int(Qt::Key_Enter) << "P100 R190" << true;
        QTest::newRow("space held on Start") << int(Qt::Key_Space) << "R100 P100 R140 P140 R600" << false;
        QTest::newRow("space on Start") << int(Qt::Key_Space) << "P100 R190" << true;
    }

    void summaryTakesOnlyAKeyPressedAfterItAppeared() {
        QFETCH(int, key);
        QFETCH(QString, keys);
        QFETCH(bool, accepted);
        TPreRenaming::TFacts facts;
        facts.ItemCount = 1;
        TPreRenaming summary(nullptr, {}, facts);
        summary.show();
        QVERIFY(QTest::qWaitForWindowExposed(&summary));
        summary.StartButton()->setFocus();
        serverClock += 10000;
        for (const QString& step : keys.split(' ')) {
            const QEvent::Type type = step[0].toUpper() == 'P' ? QEvent::KeyPress : QEvent::KeyRelease;
            ServerKey(summary, type, key, serverClock + step.mid(1).toULong(), step[0].isLower());
        }
        SettleKeys(summary);
        QCOMPARE(summary.result() == QDialog::Accepted, accepted);
        QCOMPARE(summary.isVisible(), !accepted);
    }

    // The errors window asks how to go on: a Return held since the run was started answers nothing there, a
    // fresh press on the focused button does.
    void errorsWindowTakesNoHeldKey() {
        for (const bool held : {true, false}) {
            TProgressError errors(nullptr);
            errors.show();
            QVERIFY(QTest::qWaitForWindowExposed(&errors));
            errors.SkipButton()->setFocus();
            serverClock += 10000;
            const QString keys = held ? "R100 P100 R140 P140 R180 P180 R600" : "P100 R190";
            for (const QString& step : keys.split(' ')) {
                const QEvent::Type type = step[0] == 'P' ? QEvent::KeyPress : QEvent::KeyRelease;
                ServerKey(errors, type, Qt::Key_Return, serverClock + step.mid(1).toULong());
            }
            SettleKeys(errors);
            QCOMPARE(errors.isVisible(), held);
        }
    }

    // The questions between the summary and the run, as the program asks them: a Return held since the run was
    // started (its repeats as the server sends them) answers neither; a fresh press answers Yes or OK.
    void questionsBeforeARunTakeNoHeldKey_data() {
        QTest::addColumn<bool>("extension");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("answered");
        const QString held = "R100 P100 R140 P140 R180 P180 r220 p220 R600";
        QTest::newRow("extension change, held") << true << held << false;
        QTest::newRow("extension change, pressed after") << true << "P100 R190" << true;
        QTest::newRow("errors found, held") << false << held << false;
        QTest::newRow("errors found, pressed after") << false << "P100 R190" << true;
    }

    void questionsBeforeARunTakeNoHeldKey() {
        QFETCH(bool, extension);
        QFETCH(QString, keys);
        QFETCH(bool, answered);
        const TRealBoxes boxes;
        bool stillAsking = false;
        QString title;
        const auto question = WhenModal<QMessageBox>([&](QMessageBox& box) {
            title = box.windowTitle();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            serverClock += 10000;
            for (const QString& step : keys.split(' ')) {
                const QEvent::Type type = step[0].toUpper() == 'P' ? QEvent::KeyPress : QEvent::KeyRelease;
                ServerKey(box, type, Qt::Key_Return, serverClock + step.mid(1).toULong(), step[0].isLower());
            }
            SettleKeys(box);
            stillAsking = box.isVisible();
            // Only a click answers now.
            if (stillAsking) QVERIFY(ClickOn(box.escapeButton()));
        });
        if (extension) {
            Config().ExtensionChangeWarning = true;
            Config().Save();
            QTemporaryDir folder;
            auto window = MakeWindowBatchRuns();
            window->AddFiles(MakeFilesBatchRuns(folder.path(), {"file1.txt"}));
            AddReplace(*window, "txt", "md", TApplyTo::Extension);
            window->StartBatch();
            QCOMPARE(EntriesBatchRuns(folder.path()), QStringList{answered ? "file1.md" : "file1.txt"});
        } else {
            TPreRenaming::TFacts facts;
            facts.ItemCount = 1;
            facts.CheckedErrors = 1;
            TPreRenaming summary(nullptr, {}, facts);
            summary.show();
            QVERIFY(QTest::qWaitForWindowExposed(&summary));
            QVERIFY(ClickOn(summary.StartButton()));
            QCOMPARE(summary.result() == QDialog::Accepted, answered);
        }
        QCOMPARE(stillAsking, !answered);
        // The errors' question has a caption of its own; other boxes show the program's name.
        QCOMPARE(title, QString(extension ? "Quorvane" : "Error"));
    }

    // While the run works no key but Escape acts: neither in the progress window (it keeps the focus, has no
    // default button and stays up) nor in the main window, which a modal progress window shuts off; a run no
    // one stops renames every item. A typed Escape stops, and the window stays to say after how many items.
    void keysDuringARunStopItOnlyWithEscape() {
        QTemporaryDir folder;
        const QStringList names = NumberedFileNames(300, 3);
        auto window = MakeWindowBatchRuns();
        window->resize(1024, 640);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->AddFiles(MakeFilesBatchRuns(folder.path(), names));
        AddReplace(*window, "file", "done");
        auto* addFiles = window->findChild<QWidget*>("add_files_button");
        QVERIFY(addFiles);
        addFiles->setFocus();
        QStringList faults;
        const auto keys = WhenNextProgress([&](TProgress& progress) {
            QObject::connect(&progress, &TProgress::stepped, [&](int position) {
                if (position % 100 != 0) return;
                for (const QPushButton* button : progress.findChildren<QPushButton*>())
                    if (button->isDefault() || button->autoDefault()) faults << "default " + button->text();
                if (QApplication::activeModalWidget() != &progress) faults << "not modal";
                // Stop never takes the focus by a click or Tab; should it hold the focus all the same, Space
                // must not press it.
                progress.activateWindow();
                progress.StopButton()->setFocus();
                if (!QTest::qWaitFor([&progress] { return progress.StopButton()->hasFocus(); }, test::kConditionWaitMs))
                    faults << "Stop cannot be given the focus";
                for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
                    TypeKey(progress, key);
                    TypeKey(*window, key);
                    HoldKey(progress, key);
                }
                HoldKey(progress, Qt::Key_Escape);
                if (!progress.isVisible()) faults << QStringLiteral("closed at %1").arg(position);
                if (QApplication::activeModalWidget() != &progress) faults << "another window opened";
            });
        });
        window->StartBatch();
        QCOMPARE(faults, QStringList());
        QCOMPARE(EntriesBatchRuns(folder.path()).filter("done").size(), 300);
        TProgress* progress = TBatchRunnerGUI::ProgressWindow();
        QVERIFY(!progress->Stopped());
        QCOMPARE(window->Runs().ResultFrame()->StoppedText(), QString());
        // The summary has OK as its default.
        QVERIFY(progress->OkButton()->isDefault());

        QTemporaryDir second;
        window->AddFiles(MakeFilesBatchRuns(second.path(), names.mid(0, 40)));
        const auto escape = WhenNextProgress([](TProgress& next) {
            QObject::connect(&next, &TProgress::stepped, [&next](int position) {
                if (position == 1) TypeKey(next, Qt::Key_Escape);
            });
        });
        window->StartBatch();
        progress = TBatchRunnerGUI::ProgressWindow();
        QVERIFY(progress->Stopped());
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->StateText(), QString("Stopped after 1 of 40 items"));
        QCOMPARE(window->Runs().ResultFrame()->StoppedText(), QString("Stopped after 1 of 40 items"));
        QCOMPARE(EntriesBatchRuns(second.path()).filter("file").size(), 39);
        // Once the run is over Escape closes the window as any dialog's.
        TypeKey(*progress, Qt::Key_Escape);
        QVERIFY(!progress->isVisible());
        QVERIFY(window->InputEnabled());
    }

    // A status set outside a run (the GPS values window marks items it cannot look up) is counted at once.
    void statusBarCountsAStatusSetOutsideARun() {
        QTemporaryDir folder;
        auto window = MakeWindowBatchRuns();
        // Only the run below tests the names: an automatic one, started late on a busy machine by adding or by
        // the details panel, would give the item its OK back after the window marked it.
        window->Action("auto_test")->setChecked(false);
        ShowWindowBatchRuns(*window);
        window->AddFiles(MakeFilesBatchRuns(folder.path(), {"photo.jpg", "other.jpg"}));
        TRenInfoDetails& details = window->CurrentList().GetItem(0).EditDetails();
        details.GpsRead = true;
        details.HasGps = true;
        details.LatDegrees = 48;
        details.LatRef = "N";
        details.LonDegrees = 2;
        details.LonRef = "E";
        window->RunBatch(true);
        QCOMPARE(window->StatusTexts().mid(1), (QStringList{"0 Errors", "Status: OK"}));
        // No service is set: the window marks the item "no result" as it opens, and is closed without OK.
        const auto close = WhenModal<QDialog>([](QDialog& dialog) { dialog.reject(); });
        QVERIFY(test::ClickCommand(*window, window->Action("gps_values")));
        QCOMPARE(window->CurrentList().GetItem(0).Status, kStatusNoGeoResult);
        QTRY_COMPARE(window->StatusTexts().mid(1), (QStringList{"1 Errors", "Status: Got Errors"}));
    }

    // Move and copy mode show the output folder with its browse and tag buttons, whole, at 1024 x 640 with a
    // left panel 200 pixels wide; the browse button puts the chosen folder into the edit.
    void outputFolderRowShowsItsButtonsAndFits() {
        Config().LeftPanelWidth = 200;
        Config().Save();
        auto window = MakeWindowBatchRuns();
        window->resize(1024, 640);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* modes = window->findChild<QComboBox*>("cbBatchMode");
        auto* edit = window->findChild<QLineEdit*>("edtOutputFolder");
        auto* select = window->findChild<QToolButton*>("btnOutputFolderSelect");
        auto* tags = window->findChild<QToolButton*>("btnOutputFolderTags");
        QVERIFY(modes && edit && select && tags);
        QVERIFY(!edit->isVisible() && !select->isVisible() && !tags->isVisible());
        QVERIFY(test::ChooseComboEntry(modes, modes->findData(int(BatchModeMove))));
        QTRY_VERIFY(edit->isVisible());
        QWidget* area = window->findChild<QWidget*>("pnlBatchMode");
        for (QWidget* widget : std::initializer_list<QWidget*>{edit, select, tags}) {
            QVERIFY(widget->isVisible());
            const QRect inArea(widget->mapTo(area, QPoint(0, 0)), widget->size());
            QVERIFY2(area->rect().contains(inArea), qPrintable(widget->objectName()));
        }
        QVERIFY(edit->width() >= 40);
        QVERIFY(select->x() > edit->x() && tags->x() > select->x());

        QTemporaryDir folder;
        const auto choose = WhenModal<TAddDir>([&](TAddDir& dialog) {
            dialog.ShowFolder(folder.path());
            QVERIFY(test::ClickChild(dialog, "btnOK"));
        });
        QVERIFY(ClickOn(select));
        QCOMPARE(edit->text(), folder.path());
    }

    void errorListStopLeavesFilesUntouched() {
        QTemporaryDir folder;
        const QStringList files = MakeFilesBatchRuns(folder.path(), {"a.txt", "b.txt", "c.txt"});
        auto window = MakeWindowBatchRuns();
        window->AddFiles({files[0], files[2]});
        AddReplace(*window, "a", "b");
        int rows = 0;
        QStringList counts;
        const auto answer = WhenModal<TProgressError>([&](TProgressError& errors) {
            rows = errors.RowCount();
            counts = errors.CountTexts();
            QVERIFY(ClickOn(errors.StopButton()));
        });
        window->StartBatch();

        QCOMPARE(rows, 1);
        QCOMPARE(counts, (QStringList{"Total files: 2", "Errors:1"}));
        QCOMPARE(EntriesBatchRuns(folder.path()), (QStringList{"a.txt", "b.txt", "c.txt"}));
        QVERIFY(!TBatchRunnerGUI::ProgressWindow());
        QVERIFY(window->InputEnabled());
        QCOMPARE(window->CurrentList().Count(), 2);
        QVERIFY(UndoJobs().isEmpty());
    }

    void progressWindowBecomesTheSummary() {
        QTemporaryDir folder;
        const QStringList files = MakeFilesBatchRuns(folder.path(), {"a.txt", "b.txt", "c.txt", "d.txt"});
        auto window = MakeWindowBatchRuns();
        ShowWindowBatchRuns(*window);
        window->AddFiles({files[0], files[2], files[3]});
        AddReplace(*window, "a", "b");
        AddReplace(*window, "d", "e");
        const auto answer =
            WhenModal<TProgressError>([](TProgressError& errors) { QVERIFY(ClickOn(errors.SkipButton())); });
        window->StartBatch();

        // A failure keeps the summary open, and the main window waits for it.
        TProgress* progress = TBatchRunnerGUI::ProgressWindow();
        QVERIFY(progress);
        QVERIFY(progress->isVisible());
        QVERIFY(progress->SummaryShown());
        QVERIFY(!window->InputEnabled());
        QCOMPARE(progress->Position(), progress->Maximum());
        QCOMPARE(progress->CountTexts(), (QStringList{"Total files:  3", "Successfull: 2", "Errors: 1"}));
        QCOMPARE(progress->Failed, QStringList{files[0]});
        QCOMPARE(progress->Unchanged, QStringList{files[2]});
        QCOMPARE(progress->Successful, (QStringList{files[2], folder.path() + "/e.txt"}));
        QCOMPARE(progress->AddFilesCombo()->itemText(1), QString("All items (3)"));
        QCOMPARE(progress->AddFilesCombo()->itemText(2), QString("Items with errors (1)"));
        QCOMPARE(progress->ErrorRows().size(), 1);
        QCOMPARE(progress->ErrorRows()[0].mid(0, 2), (QStringList{files[0], QString::number(kStatusAlreadyExists)}));
        QVERIFY(window->Runs().ResultFrame()->ErrorsLinkShown());
        QVERIFY(!progress->SeeErrorsButton()->isHidden());

        // OK with "Items with errors" and "Never ask again": the failed item comes back, the choice is kept.
        progress->AddFilesCombo()->setCurrentIndex(TProgress::AddFailed);
        progress->NeverAskAgain()->setChecked(true);
        QVERIFY(ClickOn(progress->OkButton()));
        QVERIFY(!progress->isVisible());
        QVERIFY(window->InputEnabled());
        QCOMPARE(Config().AddFilesAfterBatch, int(TProgress::AddFailed));
        QCOMPARE(window->CurrentList().Count(), 1);
        QCOMPARE(QString::fromStdString(window->CurrentList().GetItem(0).FullPath), files[0]);

        // The add put the result panel away; "Last result" brings it back, and its "Show errors..." opens the kept
        // window again on its error rows.
        QVERIFY(!window->LastResultPanelShown());
        QVERIFY(ClickLink(window->findChild<QLabel*>("lblStatusLastResult")));
        progress->AddFilesCombo()->setCurrentIndex(TProgress::AddNone);
        bool errorsShown = false;
        const auto close = WhenModal<TProgress>([&](TProgress& shown) {
            errorsShown = shown.ErrorsShown();
            shown.reject();
        });
        QVERIFY(ClickLink(window->Runs().ResultFrame()->Link("show_errors")));
        QVERIFY(errorsShown);
    }
};

QORV_GUI_TEST_MAIN(BatchRunsTest)
#include "BatchRunsTest.moc"
