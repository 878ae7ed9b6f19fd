// The item list while a run reads it. The desktop runner lets events through once a run has started (a test run
// to show "Testing names...", a real run after every item for its progress window), and whatever a click, a key,
// a hand-over or a drop does then happens inside the run: each action that changes the list waits for a test run
// and is made once it is over, and during a real run is refused (the window takes no input), except items handed
// in from outside, which wait. A list changed under a run crashed the program (the run read freed items); the
// suite runs under AddressSanitizer, which finds any such read.
#include "core/Config.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "gui/dialogs/MethodFrame.h"
#include "gui/dialogs/MethodHeaderFrame.h"
#include "gui/dialogs/PreRenamingWindow.h"
#include "gui/dialogs/ProgressWindow.h"
#include "gui/main/BatchRunnerGui.h"
#include "gui/main/CommandPaletteBar.h"
#include "gui/main/FolderPanel.h"
#include "gui/main/ItemGridView.h"
#include "gui/main/MethodList.h"
#include "gui/main/MethodPanel.h"
#include "gui/main/QorvMain.h"
#include "methods/Replace.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"
#include "support/WhenModal.h"

#include <nlohmann/json.hpp>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

using namespace qorv;

namespace {

constexpr int kFiles = 40;

// A window with files "file00.txt" to "file39.txt" (the first unchecked, the second and third selected), a Replace
// of "file" by "done", and a file and a list file outside the list that the adds bring in.
struct TListFixture {
    QTemporaryDir folder;
    QString extra;
    QString listFile;
    std::unique_ptr<TQorvMain> window;
    test::TScriptedPrompter prompter;
    const TNameCollisionRule* rule = nullptr;

    TListFixture() {
        QDir().mkpath(folder.path() + "/in");
        QDir().mkpath(folder.path() + "/more");
        QStringList files;
        for (int i = 0; i < kFiles; ++i) {
            QFile file(folder.path() + QStringLiteral("/in/file%1.txt").arg(i, 2, 10, QLatin1Char('0')));
            file.open(QIODevice::WriteOnly);
            files << file.fileName();
        }
        QFile extraFile(folder.path() + "/more/extra.txt");
        extraFile.open(QIODevice::WriteOnly);
        extra = extraFile.fileName();
        QFile list(folder.path() + "/list.txt");
        list.open(QIODevice::WriteOnly);
        list.write(extra.toUtf8() + '\n');
        listFile = list.fileName();

        TQorvMain::TStartupDialogs dialogs;
        dialogs.ChooseFolderAdd = [](QWidget*) { return TFolderAddChoice{}; };
        window = test::MakeMainWindow({}, std::move(dialogs));
        window->NoSaveOnClose = true;
        window->AddFiles(files);
        TBatchMethodReplace method;
        method.ReplaceText = "file";
        method.ReplaceWith = "done";
        method.ApplyTo = TApplyTo::Name;
        const nlohmann::ordered_json settings = method.SaveToJSON();
        window->MethodPanel().AddMethod(method.GetMethodName(), false, &settings);
        window->CurrentList().GetItem(0).Checked = false;
        SelectRows(1, 2);
        window->resize(1024, 640);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void SelectRows(int first, int last) {
        TItemGridView& grid = window->Grid();
        grid.setCurrentIndex(grid.model()->index(first, 1));
        grid.selectionModel()->select(QItemSelection(grid.model()->index(first, 1), grid.model()->index(last, 1)),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    QString Name(int index) const {
        return QFileInfo(QString::fromStdString(window->CurrentList().GetItem(index).FullPath)).completeBaseName();
    }

    // The item counts the status bar shows, and those of the list: "checked (all) Items", or "all Items".
    QString StatusItems() const { return window->findChild<QLabel*>("lblStatusItems")->text().trimmed(); }
    QString ListCounts() const {
        const int total = window->CurrentList().Count(), checked = window->CurrentList().CheckedCount();
        return checked == total ? QStringLiteral("%1 Items").arg(total)
                                : QStringLiteral("%1 (%2) Items").arg(checked).arg(total);
    }

    QStringList Entries() const { return QDir(folder.path() + "/in").entryList(QDir::Files, QDir::Name); }

    // What a run reads of the list: which list, its items in order and their check marks.
    QStringList Snapshot() const {
        QStringList shown{window->FileMode() ? "files" : "folders"};
        for (int i = 0; i < window->CurrentList().Count(); ++i)
            shown << Name(i) + (window->CurrentList().GetItem(i).Checked ? "+" : "-");
        return shown;
    }
};

// What a user does while a run goes on, and how the list looks once a test run or a real run is over. After a
// real run the items it renamed have left the list; the unchecked first file stays.
struct TListAction {
    TListAction(const char* name, std::function<void(TListFixture&)> act, std::function<bool(TListFixture&)> afterTest,
                bool waitsForRealRun = false, std::function<bool(TListFixture&)> afterRealRun = {})
        : Name(name), Act(std::move(act)), AfterTest(std::move(afterTest)), WaitsForRealRun(waitsForRealRun),
          AfterRealRun(std::move(afterRealRun)) {}

    const char* Name;
    std::function<void(TListFixture&)> Act;
    // After the test run: the action was made, checked by `test`.
    std::function<bool(TListFixture&)> AfterTest;
    // After the real run: refused (the unchecked file alone), or an add that waited (the extra file too).
    bool WaitsForRealRun = false;
    // What else is to be true after the real run.
    std::function<bool(TListFixture&)> AfterRealRun;
};

// A user's click on a control of the window. While a real run works the window takes no input: the click is
// given all the same, and the disabled control lets it pass.
void ClickDuringRun(QWidget* widget, QPoint at = {}) {
    QVERIFY(widget && widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

// A command of the tool strip, by its button or its folded group's drop-down.
void ClickCommandDuringRun(TListFixture& f, const char* id) {
    QAction* action = f.window->Action(id);
    if (f.window->InputEnabled()) {
        QVERIFY(test::ClickCommand(*f.window, action));
        return;
    }
    for (auto* button : f.window->findChildren<QToolButton*>())
        if (button->isVisible() &&
            (button->defaultAction() == action || (button->menu() && button->menu()->actions().contains(action)))) {
            ClickDuringRun(button);
            QVERIFY(!test::OpenMenu());
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no button shows %1").arg(id)));
}

// The entry of the list's popup, opened by a right-click on the second row (one of those selected).
void ChooseListCommandDuringRun(TListFixture& f, const QStringList& path) {
    TItemGridView& grid = f.window->Grid();
    const QPoint row = grid.visualRect(grid.model()->index(1, 1)).center();
    if (f.window->InputEnabled()) {
        QVERIFY(test::ChooseFromContextMenu(grid.viewport(), path, row));
        return;
    }
    QVERIFY(test::RightClick(grid.viewport(), row));
    QVERIFY(!test::OpenMenu());
}

const std::vector<TListAction>& Actions() {
    static const std::vector<TListAction> actions = {
        {"Clear list", [](TListFixture& f) { ClickCommandDuringRun(f, "list_clear"); },
         [](TListFixture& f) { return f.window->CurrentList().Count() == 0; }},
        {"Remove", [](TListFixture& f) { ChooseListCommandDuringRun(f, {"Remove1"}); },
         [](TListFixture& f) { return f.window->CurrentList().Count() == kFiles - 2 && f.Name(1) == "file03"; }},
        {"Delete key", [](TListFixture& f) { QTest::keyClick(&f.window->Grid(), Qt::Key_Delete); },
         [](TListFixture& f) { return f.window->CurrentList().Count() == kFiles - 2; }},
        {"Remove unmarked items",
         [](TListFixture& f) {
             ChooseListCommandDuringRun(f, {"Remove special", "mniRemoveUnmarked"});
         },
         [](TListFixture& f) { return f.window->CurrentList().Count() == kFiles - 1; }},
        {"Add files",
         [](TListFixture& f) {
             f.prompter.Files.push_back({f.extra});
             ClickCommandDuringRun(f, "add_files");
         },
         [](TListFixture& f) { return f.window->CurrentList().Count() == kFiles + 1; }},
        {"Add folders (the dialog answered)",
         [](TListFixture& f) {
             f.window->ItemList().AddFolderFiles({QFileInfo(f.extra).path()}, false, "*.*", QString(), false);
         },
         [](TListFixture& f) { return f.window->CurrentList().Count() == kFiles + 1; }, true},
        {"Load list",
         [](TListFixture& f) {
             f.prompter.Files.push_back({f.listFile});
             ClickCommandDuringRun(f, "list_load");
         },
         [](TListFixture& f) { return f.window->CurrentList().Count() == kFiles + 1; }},
        {"hand-over from a second start", [](TListFixture& f) { f.window->TakeHandOver({f.extra}); },
         [](TListFixture& f) { return f.window->CurrentList().Count() == kFiles + 1; }, true},
        {"drop",
         [](TListFixture& f) {
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(f.extra)});
             QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             // Straight to the window: the application hands a drop only to the target of a drag under way.
             static_cast<QObject&>(*f.window).event(&drop);
         },
         [](TListFixture& f) { return f.window->CurrentList().Count() == kFiles + 1; }, true},
        {"folder panel",
         [](TListFixture& f) {
             TFolderPanel& panel = f.window->FolderPanel();
             // The page and the file in it as the user left them before.
             f.window->LeftPages().ShowPage(TLeftPanelPages::kPageFolders);
             panel.SetShowFiles(true);
             const QModelIndex index = panel.Model()->index(f.extra);
             panel.Tree()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
             QToolButton* add = nullptr;
             for (auto* button : panel.findChildren<QToolButton*>())
                 if (button->defaultAction() && button->defaultAction()->objectName() == "mniFolderPanelAddSelected")
                     add = button;
             ClickDuringRun(add);
         },
         // Part of the window: refused during a real run, as the window's other controls.
         [](TListFixture& f) { return f.window->CurrentList().Count() == kFiles + 1; }},
        {"column sort (two clicks: descending)",
         [](TListFixture& f) {
             QHeaderView* header = f.window->Grid().horizontalHeader();
             const QPoint at(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
             ClickDuringRun(header->viewport(), at);
             ClickDuringRun(header->viewport(), at);
         },
         [](TListFixture& f) { return f.Name(0) == "file39"; }},
        {"Move Up", [](TListFixture& f) { ClickCommandDuringRun(f, "list_up"); },
         [](TListFixture& f) { return f.Name(0) == "file01" && f.Name(2) == "file00"; }},
        {"Move Down", [](TListFixture& f) { ClickCommandDuringRun(f, "list_down"); },
         [](TListFixture& f) { return f.Name(1) == "file03" && f.Name(2) == "file01"; }},
        {"Move Top", [](TListFixture& f) { ClickCommandDuringRun(f, "list_top"); },
         [](TListFixture& f) { return f.Name(0) == "file01" && f.Name(1) == "file02"; }},
        {"Move Bottom", [](TListFixture& f) { ClickCommandDuringRun(f, "list_bottom"); },
         [](TListFixture& f) { return f.Name(kFiles - 1) == "file02" && f.Name(kFiles - 2) == "file01"; }},
        {"checking an item's box",
         [](TListFixture& f) {
             TItemGridView& grid = f.window->Grid();
             ClickDuringRun(grid.viewport(), grid.visualRect(grid.model()->index(0, 0)).center());
         },
         [](TListFixture& f) { return f.window->CurrentList().CheckedCount() == kFiles; }},
        {"unchecking with the space key", [](TListFixture& f) { QTest::keyClick(&f.window->Grid(), Qt::Key_Space); },
         [](TListFixture& f) { return f.window->CurrentList().CheckedCount() == kFiles - 2; }},
        {"Mark none",
         [](TListFixture& f) {
             ChooseListCommandDuringRun(f, {"Mark", "mniMarkNone"});
         },
         [](TListFixture& f) { return f.window->CurrentList().CheckedCount() == 0; }},
        {"switching to folders", [](TListFixture& f) { ClickCommandDuringRun(f, "folder_mode"); },
         [](TListFixture& f) { return !f.window->FileMode() && f.window->Action("folder_mode")->isChecked(); }},
        // What else the run holds: its methods and its collision rule.
        {"removing the method",
         [](TListFixture& f) {
             TMethodHeaderFrame* header = f.window->MethodPanel().List().At(0).HeaderFrame();
             ClickDuringRun(header, header->DeleteRect().center());
         },
         [](TListFixture& f) { return f.window->MethodPanel().Count() == 0; }},
        {"choosing another collision rule",
         [](TListFixture& f) {
             f.rule = &f.window->CollisionRule();
             auto* rules = f.window->findChild<QComboBox*>("mnNameCollisionRule");
             // A window wide enough for the rule's group to stand unfolded in the tool strip.
             f.window->resize(3000, 700);
             QTRY_VERIFY(rules->isVisible());
             if (f.window->InputEnabled()) {
                 QVERIFY(test::ChooseComboEntry(rules, 1));
             } else {
                 ClickDuringRun(rules);
                 QVERIFY(!rules->view()->isVisible());
             }
         },
         [](TListFixture& f) { return &f.window->CollisionRule() != f.rule; }, false,
         // The tool strip took no choice during the real run: the rule is the one the run used.
         [](TListFixture& f) { return &f.window->CollisionRule() == f.rule; }},
    };
    return actions;
}

// The ways a user starts a real run.
void StartBatchBy(TListFixture& f, const QString& entry) {
    if (entry == "button") {
        QVERIFY(test::ClickOn(f.window->findChild<QToolButton*>("btnStartBatch")));
    } else if (entry == "F9") {
        QTest::keyClick(f.window.get(), Qt::Key_F9);
    } else {
        TCommandPaletteBar& palette = f.window->CommandPalette();
        QTest::keyClick(f.window.get(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(palette.Edit()->hasFocus());
        QTest::keyClicks(palette.Edit(), "start batch");
        QTest::keyClick(palette.Edit(), Qt::Key_Return);
    }
}

} // namespace

class ListDuringRunTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        Config().SetDefaults();
        Config().Language = "en";
        Config().SkipPreRenaming = true;
        Config().Save();
    }

    void actions_data() {
        QTest::addColumn<int>("action");
        for (int i = 0; i < static_cast<int>(Actions().size()); ++i)
            QTest::newRow(Actions()[static_cast<std::size_t>(i)].Name) << i;
    }

    // Nothing of the list changes while the test run reads it; the action is made once the run is over, which
    // renamed nothing.
    void actions() {
        QFETCH(int, action);
        const TListAction& row = Actions()[static_cast<std::size_t>(action)];
        TListFixture f;
        QVERIFY(f.window->CurrentList().Count() == kFiles);
        const int runs = f.window->Runs().RunCount();
        // Made when the run first lets events through, as a click that came meanwhile.
        bool madeInRun = false;
        QStringList before, inRun;
        QTimer::singleShot(0, [&] {
            madeInRun = f.window->Runs().Running();
            before = f.Snapshot();
            row.Act(f);
            inRun = f.Snapshot();
        });
        f.window->RunBatch(true);
        QVERIFY(madeInRun);
        QCOMPARE(inRun, before);
        QVERIFY(f.window->Runs().RunCount() > runs);
        QVERIFY(!f.window->Runs().Running());
        // A hand-over is looked at again a moment later.
        QTRY_VERIFY2(row.AfterTest(f),
                     qPrintable(QStringLiteral("%1: %2 items").arg(row.Name).arg(f.window->CurrentList().Count())));
        // The status bar counts the list as the change left it, not as the run saw it.
        QCOMPARE(f.StatusItems(), f.ListCounts());
        QCOMPARE(f.Entries().size(), kFiles);
        QVERIFY(f.Entries().contains("file01.txt"));
    }

    void actionsDuringARealRun_data() { actions_data(); }

    // The real run renames exactly what it set out to (every checked file, not the unchecked first one) and
    // removes them from the list; an action of the window made meanwhile was refused, an add waited for the end.
    void actionsDuringARealRun() {
        QFETCH(int, action);
        const TListAction& row = Actions()[static_cast<std::size_t>(action)];
        TListFixture f;
        // After the first file, with the run's progress window up.
        bool madeInRun = false;
        QStringList before, inRun;
        QTimer::singleShot(0, [&] {
            TProgress* progress = TBatchRunnerGUI::ProgressWindow();
            QVERIFY(progress);
            QObject::connect(progress, &TProgress::stepped, [&](int position) {
                if (position != 1) return;
                madeInRun = f.window->Runs().Running();
                before = f.Snapshot();
                row.Act(f);
                inRun = f.Snapshot();
            });
        });
        f.window->StartBatch();
        QVERIFY(madeInRun);
        QCOMPARE(inRun, before);
        QStringList expected;
        for (int i = 1; i < kFiles; ++i)
            expected << QStringLiteral("done%1.txt").arg(i, 2, 10, QLatin1Char('0'));
        expected << "file00.txt";
        QCOMPARE(f.Entries(), expected);
        QVERIFY(f.window->FileMode());
        QTRY_COMPARE(f.window->CurrentList().Count(), row.WaitsForRealRun ? 2 : 1);
        if (row.AfterRealRun) QVERIFY2(row.AfterRealRun(f), row.Name);
        QCOMPARE(f.Name(0), QString("file00"));
        QVERIFY(!f.window->CurrentList().GetItem(0).Checked);
        QVERIFY(f.window->InputEnabled());
    }

    void startDuringATestRun_data() {
        QTest::addColumn<QString>("entry");
        for (const char* entry : {"button", "F9", "command palette"})
            QTest::newRow(entry) << QString(entry);
    }

    // Start batch asked while a test run works waits for it: the summary shows that run's counts once it is
    // over, and its Start renames what the summary showed. Shown during the run, the summary had the counts of
    // the run before, and its Start renamed nothing, as a run was under way.
    void startDuringATestRun() {
        QFETCH(QString, entry);
        TListFixture f;
        Config().SkipPreRenaming = false;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        const int runs = f.window->Runs().RunCount();
        bool askedInRun = false;
        bool summaryInRun = true;
        int runsAtSummary = 0;
        TPreRenaming::TRows rows;
        const auto answer = test::WhenModal<TPreRenaming>([&](TPreRenaming& summary) {
            summaryInRun = f.window->Runs().Running();
            runsAtSummary = f.window->Runs().RunCount();
            rows = summary.Rows();
            QVERIFY(test::ClickOn(summary.StartButton()));
        });
        QTimer::singleShot(0, [&] {
            askedInRun = f.window->Runs().Running();
            StartBatchBy(f, entry);
        });
        f.window->RunBatch(true);
        QVERIFY(askedInRun);
        // Not inside the call that ran the test run either: that call goes on once it returns.
        QVERIFY(rows.empty());

        QStringList expected;
        for (int i = 1; i < kFiles; ++i)
            expected << QStringLiteral("done%1.txt").arg(i, 2, 10, QLatin1Char('0'));
        expected << "file00.txt";
        QTRY_COMPARE(f.Entries(), expected);
        QVERIFY(!summaryInRun);
        QVERIFY(runsAtSummary > runs);
        // The checked items, all OK.
        QCOMPARE(rows.at(1), std::make_pair(QString("Items:"), QString::number(kFiles - 1)));
        QCOMPARE(rows.back(), std::make_pair(QString::fromStdString(StatusText(kStatusOk)),
                                             QStringLiteral("%1 items").arg(kFiles - 1)));
        QTRY_COMPARE(f.window->CurrentList().Count(), 1);
    }

    // A change the automatic test has not got to yet (it waits a moment after the last) is tested before the
    // summary shows its counts: the method now renames "file01.txt" onto a file that exists.
    void theSummaryCountsAChangeNotTestedYet() {
        TListFixture f;
        Config().SkipPreRenaming = false;
        QFile(f.folder.path() + "/in/x01.txt").open(QIODevice::WriteOnly);
        f.window->RunBatch(true);
        f.window->MethodPanel().List().At(0).EditorFrame()->findChild<QLineEdit*>("edtReplaceWith")->setText("x");
        TPreRenaming::TRows rows;
        const auto answer = test::WhenModal<TPreRenaming>([&](TPreRenaming& summary) {
            rows = summary.Rows();
            QVERIFY(test::ClickOn(summary.CancelButton()));
        });
        f.window->StartBatch();
        const QString items = QStringLiteral(" items");
        QVERIFY(std::find(rows.begin(), rows.end(),
                          std::make_pair(QString::fromStdString(StatusText(kStatusAlreadyExists)),
                                         QString::number(1) + items)) != rows.end());
        QCOMPARE(rows.at(4),
                 std::make_pair(QString::fromStdString(StatusText(kStatusOk)), QString::number(kFiles - 2) + items));
    }

    // Items handed over while the summary is open wait for the end of the run: its Start renames what it showed.
    void aHandOverDuringTheSummaryWaitsForTheRun() {
        TListFixture f;
        Config().SkipPreRenaming = false;
        f.window->RunBatch(true);
        QStringList before, shown;
        const auto answer = test::WhenModal<TPreRenaming>([&](TPreRenaming& summary) {
            before = f.Snapshot();
            f.window->TakeHandOver({f.extra});
            shown = f.Snapshot();
            QVERIFY(test::ClickOn(summary.StartButton()));
        });
        f.window->StartBatch();
        QCOMPARE(shown, before);
        QCOMPARE(f.Entries().size(), kFiles);
        QVERIFY(f.Entries().contains("done39.txt"));
        // The unchecked file, and the file handed over, added once the run was over.
        QTRY_COMPARE(f.window->CurrentList().Count(), 2);
        QCOMPARE(QString::fromStdString(f.window->CurrentList().GetItem(1).FullPath), f.extra);
    }
};

QORV_GUI_TEST_MAIN(ListDuringRunTest)
#include "ListDuringRunTest.moc"
