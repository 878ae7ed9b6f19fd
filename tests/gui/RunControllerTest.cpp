// The run controller on its own, for a host that is not the main window: what a test run and a real run ask
// of the host and report back, the debounced automatic test, and the panels under the list.
#include "gui/main/RunController.h"
#include "core/BatchList.h"
#include "core/Config.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "gui/main/BatchResultFrame.h"
#include "gui/main/ErrorsFrame.h"
#include "methods/BatchRunner.h"
#include "methods/NameCollision.h"
#include "methods/Replace.h"
#include "support/GuiTestEnvironment.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace qorv;

namespace {

// A host that records what the controller asks of it: one Replace method over a list of files.
class TFakeRunHost final : public TRunHost {
public:
    // The Replace method turns "a" into "b" in names only, so a file "a1.txt" is to become
    // "b1.txt" in every test here.
    TFakeRunHost() {
        method.ReplaceText = "a";
        method.ReplaceWith = "b";
        method.ApplyTo = TApplyTo::Name;
    }

    QWidget& RunOwner() override { return owner; }
    TBatchList& RunItems() override { return list; }
    bool RunOnFiles() const override { return onFiles; }
    // The runner is given pointers into this host (list, method, collision rule), so the host has
    // to outlive any run the controller starts; in each test it is declared before the controller
    // and so is destroyed after it.
    void PrepareRun(TBatchRunner& runner) override {
        runner.Items = &list;
        runner.ItemsAreFiles = onFiles;
        runner.Methods = {&method};
        runner.BatchMode = BatchModeRename;
        runner.CollisionRule = &rule;
    }
    void RunEnded() override { ++runsEnded; }
    // These fixed answers feed the controller's summary rows and decide whether it reports errors;
    // none depends on the list.
    int ActiveMethodCount() const override { return 1; }
    bool RenamesWithoutMethods() const override { return false; }
    int CheckedErrorCount() const override { return 0; }
    // This single setting row reappears as the third row of PreRenamingRows.
    std::vector<std::pair<QString, QString>> RunSettingRows() const override { return {{"Batch mode:", "Rename"}}; }
    bool AutoTest() const override { return autoTest; }
    void RepaintItems() override {}
    // Each call is counted, so a test can tell that a refresh updated the counts without starting
    // a test run.
    void UpdateStatusCounts() override { ++statusCounts; }
    void SetStatusText(const QString& text) override { statusTexts << text; }
    void SetInputEnabled(bool enabled) override { inputEnabled = enabled; }
    void AddItems(const QStringList& paths) override { added << paths; }
    void RemoveCheckedItems() override { ++removals; }
    void AutoSizeResultColumns() override {}

    // The panels under a list in the owner, their link in a status bar, as the window places them.
    void Attach(TRunController& runs) { runs.SetPanelPlaces(&owner, layout, &statusBar); }

    // Each file is created empty on disk before its item is added, and the list's info is loaded
    // once for all items at the end. A failing QVERIFY here returns only from this helper, not
    // from the calling test.
    void AddFiles(const QString& folder, const QStringList& names) {
        for (const QString& name : names) {
            QFile file(folder + '/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            list.Add(std::make_unique<TRenInfo>((folder + '/' + name).toStdString(), true));
        }
        LoadInfoOfItems(list.Items(), context);
    }

    QWidget owner;
    // The layout is owned by `owner` through its parent; Attach hands it to the controller as the
    // place for the panels under the list.
    QVBoxLayout* layout = new QVBoxLayout(&owner);
    QStatusBar statusBar;
    TBatchList list;
    TRunContext context;
    TBatchMethodReplace method;
    TNameCollisionRuleFail rule;
    // Both flags default to true; tests flip them to cover non-file items and a switched-off
    // automatic test.
    bool onFiles = true;
    bool autoTest = true;
    bool inputEnabled = true;
    int runsEnded = 0;
    int statusCounts = 0;
    int removals = 0;
    QStringList statusTexts;
    QStringList added;
};

} // namespace

class RunControllerTest : public QObject {
    Q_OBJECT

private slots:
    // Config is shared by all tests, so each starts from the defaults with SkipPreRenaming turned
    // on.
    void init() {
        Config().SetDefaults();
        Config().SkipPreRenaming = true;
    }

    void aTestRunCountsStatusesAndOffersActionsOnExistingTargets() {
        // The same test run is checked once on file items and once on non-file items; the per-item
        // status checks apply to files only.
        for (const bool onFiles : {true, false}) {
            QTemporaryDir folder;
            TFakeRunHost host;
            host.onFiles = onFiles;
            // "a1.txt" would become the existing "b1.txt"; "a2.txt" becomes "b2.txt".
            QFile(folder.path() + "/b1.txt").open(QIODevice::WriteOnly);
            host.AddFiles(folder.path(), {"a1.txt", "a2.txt"});
            TRunController runs(host);
            host.Attach(runs);

            runs.RunBatch(true);

            QCOMPARE(runs.RunCount(), 1);
            QVERIFY(!runs.Running());
            QCOMPARE(host.runsEnded, 1);
            QCOMPARE(host.statusTexts, QStringList{"Status: Testing names..."});
            QVERIFY(host.statusCounts > 0);
            QVERIFY(host.inputEnabled);
            // There is one slot per status code, indexed by the code minus kFirstStatusCode.
            const std::vector<std::int32_t>& counts = runs.LastStatusCounts();
            QCOMPARE(counts.size(), std::size_t(kStatusCodeCount));
            QVERIFY(counts[kStatusAlreadyExists - kFirstStatusCode] > 0);
            // The actions on existing files are offered for files only.
            QCOMPARE(runs.ErrorsPanelShown(), onFiles);
            QCOMPARE(runs.ErrorsFrame() != nullptr, onFiles);
            QVERIFY(!runs.LastResultPanelShown());
            if (onFiles) {
                QCOMPARE(counts[kStatusOk - kFirstStatusCode], 1);
                QCOMPARE(host.list.GetItem(0).Status, kStatusAlreadyExists);
            }
        }
    }

    void theSummaryShowsTheHostsSettingsAndTheLastCounts() {
        QTemporaryDir folder;
        TFakeRunHost host;
        host.AddFiles(folder.path(), {"a1.txt", "a2.txt"});
        TRunController runs(host);
        host.Attach(runs);
        runs.RunBatch(true);
        const auto rows = runs.PreRenamingRows();
        // Five rows: "1" and "2" first, the host's one setting row, an empty row, then the OK
        // count, which covers both items.
        QCOMPARE(rows.size(), std::size_t(5));
        QCOMPARE(rows[0].second, QString("1"));
        QCOMPARE(rows[1].second, QString("2"));
        QCOMPARE(rows[2], (std::pair<QString, QString>{"Batch mode:", "Rename"}));
        QCOMPARE(rows[3], (std::pair<QString, QString>{}));
        // The OK count follows; no other code occurred.
        QCOMPARE(rows[4].second, QString("2 items"));
    }

    void changesAreTestedOnceAfterAMomentWhileTheAutomaticTestIsOn() {
        QTemporaryDir folder;
        TFakeRunHost host;
        host.AddFiles(folder.path(), {"a1.txt"});
        TRunController runs(host);
        host.Attach(runs);
        host.owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.owner));

        // Three marks in quick succession start no run at once. QTRY waits for exactly one, and
        // the 600 ms pause shows that no second run follows the earlier marks.
        runs.MarkChanged();
        runs.MarkChanged();
        runs.MarkChanged();
        QCOMPARE(runs.RunCount(), 0);
        QTRY_COMPARE(runs.RunCount(), 1);
        QTest::qWait(600);
        QCOMPARE(runs.RunCount(), 1);

        // With the automatic test off, a mark starts no run at all.
        host.autoTest = false;
        runs.MarkChanged();
        QTest::qWait(600);
        QCOMPARE(runs.RunCount(), 1);
        // Without the automatic test a refresh only brings the counts up to date, unless forced.
        const int counts = host.statusCounts;
        // A refresh that is not forced calls UpdateStatusCounts once and runs nothing; with the
        // first argument true it runs a test even though the automatic test is off.
        runs.RefreshRows(false, false, -1, -1);
        QCOMPARE(runs.RunCount(), 1);
        QCOMPARE(host.statusCounts, counts + 1);
        runs.RefreshRows(true, false, -1, -1);
        QCOMPARE(runs.RunCount(), 2);
    }

    void aRealRunShowsItsResultAndHandsTheLinksToTheHost() {
        QTemporaryDir folder;
        TFakeRunHost host;
        host.AddFiles(folder.path(), {"a1.txt", "a2.txt"});
        TRunController runs(host);
        host.Attach(runs);
        // The spy is made before the link is clicked, so the emitted signal is counted.
        QSignalSpy collisionRule(&runs, &TRunController::collisionRuleRequested);

        // A real run renames both files on disk, then has the host remove its checked items once.
        runs.StartBatch();

        QVERIFY(QFile::exists(folder.path() + "/b1.txt"));
        QVERIFY(QFile::exists(folder.path() + "/b2.txt"));
        QCOMPARE(host.removals, 1);
        QVERIFY(host.inputEnabled);
        QVERIFY(runs.LastResultPanelShown());
        QVERIFY(runs.ResultFrame());
        QCOMPARE(runs.ResultFrame()->CountTexts(), (QStringList{"2", "0"}));
        // The window is shown at a real size so that the link has a visible place to be clicked.
        host.owner.resize(800, 400);
        host.owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.owner));
        // The link passes both new paths to the host's AddItems, in list order.
        QVERIFY(test::ClickLink(runs.ResultFrame()->Link("add_successful")));
        QCOMPARE(host.added, (QStringList{folder.path() + "/b1.txt", folder.path() + "/b2.txt"}));

        // The errors panel's collision-rule link goes to the host's window through the controller's signal.
        runs.ShowErrorsPanel(true);
        QVERIFY(test::ClickLink(runs.ErrorsFrame()->Link("collision_rule")));
        QCOMPARE(collisionRule.count(), 1);
    }
};

QORV_GUI_TEST_MAIN(RunControllerTest)
#include "RunControllerTest.moc"
