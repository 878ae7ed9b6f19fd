// The file managers' helper: the selected paths reach the open window intact, through the registered action
// as well as directly, and all of them become items, method lists too, also when they wait for a run or an add;
// with no window open it starts the program beside it, and says so when there is none.
#include "core/DataPaths.h"
#include "gui/core/FileManagerActions.h"
#include "gui/main/HandOverInbox.h"
#include "gui/main/SingleInstance.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

using namespace qorv;

namespace {

struct TRun {
    int ExitCode = -1;
    QByteArray Errors;
    QByteArray Output;
};

TRun RunProgram(const QString& program, const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // The listener in this thread answers only while the event loop runs.
    QSignalSpy finished(&process, &QProcess::finished);
    if (!finished.wait(60000)) return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardError(),
            process.readAllStandardOutput()};
}

// The process that listens on the program's socket, as the system knows the peer of a local connection.
pid_t ListenerProcess() {
    QLocalSocket socket;
    socket.connectToServer(TSingleInstance::SocketPath());
    if (!socket.waitForConnected(5000)) return 0;
    ucred peer{};
    socklen_t size = sizeof(peer);
    const bool known =
        ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    socket.abort();
    return known ? peer.pid : 0;
}

} // namespace

class HandOverHelperTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(temp_.isValid());
        work_ = QDir(temp_.path()).canonicalPath();
        nonAscii_ = QString::fromUtf8("Grüße ñ €.txt");
        // 200 + 1 + 100 bytes, each part within the 255 a file system allows.
        longRelative_ = QString(200, u'd') + '/' + QString::fromUtf8("é") + QString(94, u'f') + ".txt";
        QCOMPARE(longRelative_.toUtf8().size(), 301);
        QVERIFY(QDir(work_).mkdir(QString(200, u'd')));
        for (const QString& name : {nonAscii_, longRelative_}) {
            QFile file(work_ + '/' + name);
            QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(name));
        }
    }

    void pathsArriveIntactInTheOpenWindow() {
        TSingleInstance window;
        QVERIFY(window.Listen());
        QSignalSpy arrived(&window, &TSingleInstance::pathsArrived);
        const QStringList expected{work_ + '/' + nonAscii_, work_ + '/' + longRelative_};

        // Directly, relative names from the current folder.
        const TRun direct = RunProgram(QORV_SEND_PROGRAM, {nonAscii_, longRelative_}, work_);
        QVERIFY2(direct.ExitCode == 0, direct.Errors.constData());
        QCOMPARE(arrived.count(), 1);
        QCOMPARE(arrived.at(0).at(0).toStringList(), expected);
        QCOMPARE(arrived.at(0).at(1).value<THandOverOrigin>(), THandOverOrigin::FileManagerEntry);

        // Through the registered file-manager script, as Nautilus and Nemo run it.
        TFileManagerActions(QFileInfo(QORV_SEND_PROGRAM).absoluteFilePath()).Register();
        const TRun script = RunProgram(TFileManagerActions::NautilusScriptPath(), {nonAscii_, longRelative_}, work_);
        QVERIFY2(script.ExitCode == 0, script.Errors.constData());
        QCOMPARE(arrived.count(), 2);
        QCOMPARE(arrived.at(1).at(0).toStringList(), expected);
    }

    void withoutTheProgramBesideItTheHelperSaysSo() {
        const QString alone = work_ + "/alone";
        QVERIFY(QDir().mkpath(alone));
        QVERIFY(QFile::copy(QORV_SEND_PROGRAM, alone + "/qorv-send"));
        const TRun run = RunProgram(alone + "/qorv-send", {nonAscii_}, work_);
        QCOMPARE(run.ExitCode, 1);
        QVERIFY2(run.Errors.contains("Quorvane not found"), run.Errors.constData());

        // Nothing to hand over, or an option where a path belongs: the usage line, and exit code 2.
        for (const QStringList& arguments : {QStringList{}, QStringList{nonAscii_, "-x"}}) {
            const TRun usage = RunProgram(QORV_SEND_PROGRAM, arguments, work_);
            QCOMPARE(usage.ExitCode, 2);
            QVERIFY2(usage.Errors.contains("Usage: "), usage.Errors.constData());
        }
        // Asked for, the usage is the output and no error.
        for (const char* option : {"--help", "-h"}) {
            const TRun help = RunProgram(QORV_SEND_PROGRAM, {option}, work_);
            QCOMPARE(help.ExitCode, 0);
            QVERIFY2(help.Output.startsWith("Usage: "), help.Output.constData());
            QVERIFY(help.Errors.isEmpty());
        }
        // A path that names nothing is named, and nothing is handed over.
        const TRun missing = RunProgram(alone + "/qorv-send", {nonAscii_, "gone.txt"}, work_);
        QCOMPARE(missing.ExitCode, 2);
        QCOMPARE(missing.Errors, QByteArray("Error: no such file or folder: gone.txt\n"));
        // A file whose name starts with "-" is still a path.
        QFile dashed(work_ + "/-dashed.txt");
        QVERIFY(dashed.open(QIODevice::WriteOnly));
        const TRun handed = RunProgram(alone + "/qorv-send", {"-dashed.txt"}, work_);
        QCOMPARE(handed.ExitCode, 1);
        QVERIFY2(handed.Errors.contains("Quorvane not found"), handed.Errors.constData());
    }

    void withNoWindowOpenTheHelperStartsTheProgram() {
        test::ResetMainWindowSettings();
        // The started window must not reach out to the network.
        Config().CheckForUpdates = false;
        Config().Save();
        const TRun run = RunProgram(QORV_SEND_PROGRAM, {nonAscii_}, work_);
        // The exit code 0 means the started window acknowledged the paths.
        QVERIFY2(run.ExitCode == 0, run.Errors.constData());
        const pid_t started = ListenerProcess();
        QVERIFY(started > 0);
        QVERIFY(::kill(started, SIGTERM) == 0);
        QTRY_COMPARE(ListenerProcess(), pid_t(0));
    }

    // "Add to Quorvane" on a method list and a file, with the window open as a start left it (the last-used list
    // loaded and untouched): both are added as items, and the method list is neither opened nor asked about.
    void aMethodListFromTheFileManagerIsAddedAsAnItem() {
        test::ResetMainWindowSettings();
        test::TScriptedPrompter prompter;
        const QString lastUsed = QString::fromStdString(GetDataPath(TDataPathKind::LastMethodList));
        test::WriteReplaceList(lastUsed, "last used");
        const QString list = work_ + "/r.qorv", file = work_ + "/f1.txt";
        test::WriteReplaceList(list, "handed");
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));

        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        window->show();
        QTRY_COMPARE(test::ReplaceTexts(*window), QStringList{"last used"});
        TSingleInstance listener;
        QVERIFY(listener.Listen());
        THandOverInbox inbox(listener);
        inbox.SetWindow(window.get());

        const TRun run = RunProgram(QORV_SEND_PROGRAM, {"r.qorv", "f1.txt"}, work_);
        QVERIFY2(run.ExitCode == 0, run.Errors.constData());
        QTRY_COMPARE(window->CurrentList().Count(), 2);
        QCOMPARE(QString::fromStdString(window->CurrentList().GetItem(0).FullPath), file);
        QCOMPARE(QString::fromStdString(window->CurrentList().GetItem(1).FullPath), list);
        QCOMPARE(test::ReplaceTexts(*window), QStringList{"last used"});
        QVERIFY(prompter.Shown.isEmpty());
    }

    // "Add to Quorvane" on a method list and a file while the program is still making its window (its first-use
    // questions run an event loop of their own): the paths wait, and once the window exists both are items, the
    // method list first in the selection too, which a start of the program would have loaded.
    void aMethodListHandedOverBeforeTheWindowExistsIsAddedAsAnItem() {
        test::ResetMainWindowSettings();
        test::TScriptedPrompter prompter;
        const QString list = work_ + "/early.qorv", file = work_ + "/early.txt";
        test::WriteReplaceList(list, "handed early");
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        TSingleInstance listener;
        QVERIFY(listener.Listen());
        THandOverInbox inbox(listener);

        const TRun run = RunProgram(QORV_SEND_PROGRAM, {"early.qorv", "early.txt"}, work_);
        QVERIFY2(run.ExitCode == 0, run.Errors.constData());
        // The paths were acknowledged; the inbox queues them on the next turn of the event loop.
        QCoreApplication::processEvents();
        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        inbox.SetWindow(window.get());
        window->show();
        QTRY_COMPARE(window->CurrentList().Count(), 2);
        QCOMPARE(QString::fromStdString(window->CurrentList().GetItem(0).FullPath), list);
        QCOMPARE(QString::fromStdString(window->CurrentList().GetItem(1).FullPath), file);
        QVERIFY(!test::ReplaceTexts(*window).contains("handed early"));
        QVERIFY(prompter.Shown.isEmpty());
    }

    void aMethodListFromTheFileManagerWaitsAsAnItem_data() {
        QTest::addColumn<bool>("duringARun");
        QTest::newRow("during a test run") << true;
        QTest::newRow("during an add") << false;
    }

    // "Add to Quorvane" on a method list while a run or an add is under way: the window takes it once that is
    // over, still as an item, and the method list stays as it was.
    void aMethodListFromTheFileManagerWaitsAsAnItem() {
        QFETCH(bool, duringARun);
        test::ResetMainWindowSettings();
        test::TScriptedPrompter prompter;
        const QString list = work_ + "/waits.qorv", listed = work_ + "/waits1.txt", added = work_ + "/waits2.txt";
        QFile listFile(list);
        QVERIFY(listFile.open(QIODevice::WriteOnly));
        listFile.write(R"({"methods": [{"methodname": "replace", "replace": "a"}]})");
        listFile.close();
        for (const QString& name : {listed, added})
            QVERIFY(QFile(name).open(QIODevice::WriteOnly));

        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        window->show();
        window->AddFiles({listed});
        TSingleInstance listener;
        QVERIFY(listener.Listen());
        THandOverInbox inbox(listener);
        inbox.SetWindow(window.get());

        // Sent when the run or the add first lets events through; the window holds the paths when it ends.
        bool busy = false;
        TRun run;
        QTimer::singleShot(0, window.get(), [&] {
            busy = window->Runs().Running() || window->ItemList().Adding();
            run = RunProgram(QORV_SEND_PROGRAM, {QFileInfo(list).fileName()}, work_);
        });
        if (duringARun)
            window->RunBatch(true);
        else
            window->AddFiles({added});
        QVERIFY(busy);
        QVERIFY2(run.ExitCode == 0, run.Errors.constData());
        // Taken once the run or the add is over: as an item, or else as the method list.
        const int items = duringARun ? 2 : 3;
        QTRY_VERIFY(window->CurrentList().Count() == items || window->MethodPanel().Count() > 0);
        QCOMPARE(window->MethodPanel().Count(), 0);
        QCOMPARE(window->CurrentList().Count(), items);
        QCOMPARE(QString::fromStdString(window->CurrentList().GetItem(items - 1).FullPath), list);
        QVERIFY(prompter.Shown.isEmpty());
    }

    void cleanup() {
        // Later windows start with no last-used list.
        QFile::remove(QString::fromStdString(GetDataPath(TDataPathKind::LastMethodList)));
        // A program the helper started must not outlive a failed test.
        if (const pid_t started = ListenerProcess(); started > 0 && started != ::getpid()) ::kill(started, SIGTERM);
    }

private:
    QTemporaryDir temp_;
    QString work_;
    QString nonAscii_;
    QString longRelative_;
};

QORV_GUI_TEST_MAIN(HandOverHelperTest)
#include "HandOverHelperTest.moc"
