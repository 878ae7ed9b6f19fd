// A second start of the desktop program hands its paths to the listening one and ends; the listener stays
// private to the user, survives a stale socket and a rival listener, and is not held up by broken senders.
#include "gui/main/SingleInstance.h"
#include "core/DataPaths.h"
#include "gui/core/HandOverCodec.h"
#include "gui/main/HandOverInbox.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qorv;

namespace {

mode_t Permissions(const QString& path) {
    struct stat facts {};
    if (::lstat(QFile::encodeName(path).constData(), &facts) != 0) return 07777;
    return facts.st_mode & 07777;
}

// Leaves a socket file behind that nobody listens on, as a crashed instance does.
bool MakeStaleSocket(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (native.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) return false;
    std::copy(native.begin(), native.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0) ::close(fd);
    return bound;
}

// A sender driven from the test's own event loop, so that the listener in the same thread can answer it.
struct TRawSender {
    TRawSender() {
        QObject::connect(&Socket, &QLocalSocket::readyRead, [this] { Received += Socket.readAll(); });
        Socket.connectToServer(TSingleInstance::SocketPath());
        Socket.waitForConnected(5000);
    }
    void Send(const QByteArray& bytes) {
        Socket.write(bytes);
        Socket.flush();
    }
    bool Closed() const { return Socket.state() == QLocalSocket::UnconnectedState; }

    QLocalSocket Socket;
    QByteArray Received;
};

// A second start of the program with arguments, as the file manager or the file association makes it, left to
// run to its end. Without a display a window could not open: any hand-over must come before one.
void RunSecondStart(QProcess& second, const QStringList& arguments) {
    second.setProgram(QORV_GUI_PROGRAM);
    second.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    second.setProcessEnvironment(environment);
    QSignalSpy finished(&second, &QProcess::finished);
    second.start();
    QTRY_COMPARE(finished.count(), 1);
}

QString LastUsedListPath() {
    return QString::fromStdString(GetDataPath(TDataPathKind::LastMethodList));
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void SocketLivesInAPrivateFolderOfTheRuntimeDir() {
        const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/qorv";
        // A folder left too open by an older run is closed again.
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);

        TSingleInstance server;
        QVERIFY(server.Listen());
        QCOMPARE(TSingleInstance::SocketPath(), folder + "/instance.sock");
        QCOMPARE(Permissions(folder), mode_t(0700));
        QCOMPARE(Permissions(TSingleInstance::SocketPath()) & 077, mode_t(0));
    }

    void WithNobodyListeningHandOverFailsAtOnce() {
        const QString path = TSingleInstance::SocketPath();
        const int timeoutMs = 20000;
        TSingleInstance client;
        QElapsedTimer clock;

        QVERIFY(!QFile::exists(path));
        clock.start();
        QVERIFY(!client.HandOver({"/a"}, timeoutMs));
        QVERIFY(clock.elapsed() < timeoutMs);

        QVERIFY(MakeStaleSocket(path));
        clock.restart();
        QVERIFY(!client.HandOver({"/a"}, timeoutMs));
        QVERIFY(clock.elapsed() < timeoutMs);

        // The stale socket does not keep the next window from listening.
        TSingleInstance server;
        QVERIFY(server.Listen());
        QSignalSpy arrived(&server, &TSingleInstance::pathsArrived);
        TRawSender sender;
        sender.Send(EncodeHandOver({"/a"}));
        QTRY_COMPARE(arrived.count(), 1);
    }

    void SecondStartHandsOverItsPathsAndEnds() {
        TSingleInstance server;
        QVERIFY(server.Listen());
        QSignalSpy arrived(&server, &TSingleInstance::pathsArrived);

        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString work = QDir(temp.path()).canonicalPath();
        const QString nonAscii = work + QString::fromUtf8("/Grüße ñ €.txt");
        // 200 + 1 + 100 bytes, each part within the 255 a file system allows.
        const QString longFolder = QString(200, u'd');
        const QString longRelative = longFolder + '/' + QString::fromUtf8("é") + QString(94, u'f') + ".txt";
        QCOMPARE(longRelative.toUtf8().size(), 301);
        QVERIFY(QDir(work).mkdir(longFolder));
        for (const QString& name : {nonAscii, work + '/' + longRelative}) {
            QFile file(name);
            QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(name));
        }

        QProcess second;
        second.setWorkingDirectory(work);
        RunSecondStart(second, {nonAscii, longRelative});

        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
        QCOMPARE(arrived.count(), 1);
        QCOMPARE(arrived.at(0).at(0).toStringList(), (QStringList{nonAscii, work + '/' + longRelative}));
    }

    // The file association's command with a window open: the started program hands the list over, and the
    // open window loads it as its method list instead of listing it as an item. The last-used list the window
    // loaded at start is untouched: there is nothing to ask about.
    void MethodListHandedToAnOpenWindowIsLoaded() {
        test::ResetMainWindowSettings();
        test::TScriptedPrompter prompter;
        QTemporaryDir temp;
        test::WriteReplaceList(LastUsedListPath(), "last used");
        const QString list = test::WriteReplaceList(temp.path() + "/list.qorv", "handed");
        const QString file = temp.path() + "/f1.txt";
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        window->show();
        QTRY_COMPARE(test::ReplaceTexts(*window), QStringList{"last used"});
        TSingleInstance server;
        QVERIFY(server.Listen());
        THandOverInbox inbox(server);
        inbox.SetWindow(window.get());

        QProcess second;
        RunSecondStart(second, {list, file});
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE(window->CurrentList().Count(), 1);
        QCOMPARE(QString::fromStdString(window->CurrentList().GetItem(0).FullPath), file);
        QCOMPARE(test::ReplaceTexts(*window), QStringList{"handed"});
        QVERIFY(prompter.Shown.isEmpty());
    }

    // A list handed over while the window is still being made is opened once the window is there, and the
    // last-used list that the start loads afterwards does not replace it.
    void MethodListHandedOverDuringTheStartStays() {
        test::ResetMainWindowSettings();
        test::TScriptedPrompter prompter;
        QTemporaryDir temp;
        test::WriteReplaceList(LastUsedListPath(), "last used");
        const QString list = test::WriteReplaceList(temp.path() + "/list.qorv", "handed");
        TSingleInstance server;
        QVERIFY(server.Listen());
        THandOverInbox inbox(server);
        QProcess second;
        RunSecondStart(second, {list});
        QCOMPARE(second.exitCode(), 0);

        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        inbox.SetWindow(window.get());
        window->show();
        // The start-up timer (5 ms from showing) fires before a later one.
        bool startDone = false;
        QTimer::singleShot(50, window.get(), [&startDone] { startDone = true; });
        QTRY_VERIFY(startDone);
        QCOMPARE(test::ReplaceTexts(*window), QStringList{"handed"});
        QVERIFY(prompter.Shown.isEmpty());
    }

    void cleanup() {
        // Later windows start with no last-used list.
        QFile::remove(LastUsedListPath());
    }

    void SecondListenerLeavesTheFirstInPlace() {
        TSingleInstance first;
        QVERIFY(first.Listen());
        TSingleInstance second;
        QVERIFY(!second.Listen());
        QVERIFY(!second.IsListening());

        QSignalSpy arrived(&first, &TSingleInstance::pathsArrived);
        TRawSender sender;
        sender.Send(EncodeHandOver({"/still/the/first"}));
        QTRY_VERIFY(sender.Closed());
        QCOMPARE(sender.Received, QByteArray(1, HandOverAcknowledgement));
        QCOMPARE(arrived.count(), 1);
        QCOMPARE(arrived.at(0).at(0).toStringList(), QStringList{"/still/the/first"});
    }

    void BrokenSendersAreDroppedWithoutHoldingUpOthers() {
        TSingleInstance server;
        QVERIFY(server.Listen());
        QSignalSpy arrived(&server, &TSingleInstance::pathsArrived);

        const QByteArray slowFrame = EncodeHandOver({"/slow"});
        TRawSender slow;
        slow.Send(slowFrame.first(6));
        TRawSender oversized;
        oversized.Send(QByteArray("\xFF\0\0\0", 4)); // announces about 4 GiB
        TRawSender invalid;
        invalid.Send(QByteArray("\0\0\0\3/\xFF\0", 7)); // a path that is not UTF-8
        TRawSender good;
        good.Send(EncodeHandOver({"/good"}));

        QTRY_VERIFY(oversized.Closed() && invalid.Closed() && good.Closed());
        QVERIFY(oversized.Received.isEmpty());
        QVERIFY(invalid.Received.isEmpty());
        QCOMPARE(good.Received, QByteArray(1, HandOverAcknowledgement));
        QCOMPARE(arrived.count(), 1);
        QVERIFY(!slow.Closed());

        slow.Send(slowFrame.sliced(6));
        QTRY_VERIFY(slow.Closed());
        QCOMPARE(slow.Received, QByteArray(1, HandOverAcknowledgement));
        QCOMPARE(arrived.count(), 2);
        QCOMPARE(arrived.at(1).at(0).toStringList(), QStringList{"/slow"});
    }
};

QORV_GUI_TEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
