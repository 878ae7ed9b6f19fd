// The maintenance verbs: which parameters are verbs, the order they run in, what "clearsettings" deletes, how
// failures are reported, and a start of the real program made only of verbs.
#include "gui/core/MaintenanceVerbs.h"
#include "core/DataPaths.h"
#include "gui/core/DesktopFiles.h"
#include "gui/core/DesktopRegistration.h"
#include "gui/core/FileManagerActions.h"
#include "support/GuiTestEnvironment.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <stdexcept>

using namespace qorv;

namespace {

// Program path handed to every recording controller; the recorded "run" events and the
// registration checks compare against it.
const QString ProgramPath = "/opt/Qorv/Qorv";

// Creates any missing parent folders, then writes "{}" to the path, replacing what was there. On
// an open failure QVERIFY2 returns from this helper only, so the calling test goes on.
void TouchMaintenanceVerbs(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write("{}");
}

// Converts GetDataPath's std::string into a QString using Qt's file-name decoding, so the tests
// look at the same files the controller uses.
QString DataFile(TDataPathKind kind) {
    return QFile::decodeName(QByteArray::fromStdString(GetDataPath(kind)));
}

// The controller with its effects recorded instead of done.
struct TRecordingController {
    // The wait callback logs "wait N" and the run callback logs "run <program>", so the order of
    // the effects can be compared as a plain list.
    TRecordingController()
        : Controller(ProgramPath, {[this](int milliseconds) { Events << QString("wait %1").arg(milliseconds); },
                                   [this](const QString& program) {
                                       Events << "run " + program;
                                       // OnRun is called after the run is logged. A test can then
                                       // check the files or registrations at the moment the new
                                       // instance would start.
                                       if (OnRun) OnRun();
                                   }}) {}
    TCommandLineController Controller;
    QStringList Events;
    std::function<void()> OnRun;
};

bool ContextMenuRegistered() {
    return TDesktopFileAssociation(ProgramPath).IsContextMenuRegistered();
}

} // namespace

class MaintenanceVerbsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function. It wipes the XDG data home and the data folder, so
    // registrations and settings from one case cannot affect the next.
    void cleanup() {
        QDir(XdgDataHome()).removeRecursively();
        QDir(DataFile(TDataPathKind::DataFolder)).removeRecursively();
    }

    // Each row says whether Run should accept the whole list. Only the exact lower-case words
    // count, and one non-verb among verbs makes the result false.
    void onlyExactWordsAreVerbs_data() {
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<bool>("allVerbs");
        QTest::newRow("none") << QStringList{} << true;
        QTest::newRow("each verb") << QStringList{"unregistercontextmenu", "removefileassociation", "clearsettings"}
                                   << true;
        QTest::newRow("capitals") << QStringList{"RegisterContextMenu"} << false;
        QTest::newRow("ClearSettings") << QStringList{"ClearSettings"} << false;
        QTest::newRow("switch prefix") << QStringList{"--clearsettings"} << false;
        QTest::newRow("slash prefix") << QStringList{"/clearsettings"} << false;
        QTest::newRow("trailing blank") << QStringList{"clearsettings "} << false;
        QTest::newRow("verb and a file") << QStringList{"removefileassociation", "list.qorv"} << false;
    }
    void onlyExactWordsAreVerbs() {
        QFETCH(QStringList, parameters);
        QFETCH(bool, allVerbs);
        // The settings file is recreated for every row, so its survival or deletion depends only
        // on that row's parameters.
        TouchMaintenanceVerbs(DataFile(TDataPathKind::Config));
        TRecordingController recording;
        QCOMPARE(recording.Controller.Run(parameters), allVerbs);
        // What is not a verb runs nothing: the settings stay.
        QCOMPARE(QFile::exists(DataFile(TDataPathKind::Config)), !parameters.contains("clearsettings"));
    }

    // The kept list holds neighbouring files: the update file, the ExifTool cache, a file in the
    // undo folder and another .qorv in the data folder. Only the settings and the last method list
    // may disappear.
    void clearSettingsDeletesExactlyTheTwoFilesThenRestarts() {
        const QString settings = DataFile(TDataPathKind::Config);
        const QString methods = DataFile(TDataPathKind::LastMethodList);
        const QStringList kept{DataFile(TDataPathKind::UpdateFile), DataFile(TDataPathKind::ExifToolCache),
                               DataFile(TDataPathKind::UndoFolder) + "undo.json",
                               DataFile(TDataPathKind::DataFolder) + "other.qorv"};
        for (const QString& path : kept + QStringList{settings, methods})
            TouchMaintenanceVerbs(path);

        TRecordingController recording;
        // The new instance must find neither file.
        recording.OnRun = [&] {
            QVERIFY(!QFile::exists(settings));
            QVERIFY(!QFile::exists(methods));
        };
        QVERIFY(recording.Controller.Run({"clearsettings"}));
        // A single clearsettings gives exactly one 3000 ms wait followed by one restart of
        // ProgramPath.
        QCOMPARE(recording.Events, (QStringList{"wait 3000", "run " + ProgramPath}));
        for (const QString& path : kept)
            QVERIFY2(QFile::exists(path), qPrintable(path));

        // Missing files are no error, and a verb given twice runs twice.
        recording.Events.clear();
        // The second run finds both files already gone, still returns true, and restarts once for
        // each occurrence.
        QVERIFY(recording.Controller.Run({"clearsettings", "clearsettings"}));
        QCOMPARE(recording.Events.count("run " + ProgramPath), 2);
    }

    void verbsRunInTheirOrder() {
        TRecordingController recording;
        // Records the registration state at each restart. "not registered" as the last event
        // proves clearsettings restarted before registercontextmenu ran.
        recording.OnRun = [&] { recording.Events << (ContextMenuRegistered() ? "registered" : "not registered"); };
        QVERIFY(recording.Controller.Run({"clearsettings", "registercontextmenu"}));
        QCOMPARE(recording.Events.last(), QString("not registered"));
        QVERIFY(ContextMenuRegistered());

        recording.Events.clear();
        // Here the unregister comes first, so the restart again sees no context menu.
        QVERIFY(recording.Controller.Run({"unregistercontextmenu", "clearsettings"}));
        QCOMPARE(recording.Events.last(), QString("not registered"));

        QVERIFY(recording.Controller.Run({"addfileassociation"}));
        QVERIFY(TDesktopFileAssociation(ProgramPath).IsRegistered());
        QVERIFY(recording.Controller.Run({"removefileassociation"}));
        QVERIFY(!TDesktopFileAssociation(ProgramPath).IsRegistered());
    }

    void fileAssociationFailuresAreShownAndTheRunGoesOn() {
        test::TScriptedPrompter prompter;
        // A file where the MIME folder should be: nothing can be written below it.
        TouchMaintenanceVerbs(XdgDataHome() + "/mime");
        TRecordingController recording;
        QVERIFY(recording.Controller.Run({"addfileassociation", "registercontextmenu"}));
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Kind, TMessageKind::Error);
        QCOMPARE(prompter.Shown[0].Text, QString("Could not add file association"));
        QVERIFY(ContextMenuRegistered());

        // Removing fails on a package that is a folder and cannot be unlinked.
        QVERIFY(QFile::remove(XdgDataHome() + "/mime"));
        // A non-empty folder at the package path, after the blocking file is removed.
        QVERIFY(QDir().mkpath(TDesktopFileAssociation::MimePackagePath() + "/inside"));
        QVERIFY(recording.Controller.Run({"removefileassociation"}));
        QCOMPARE(prompter.Shown.size(), 2);
        QCOMPARE(prompter.Shown[1].Text, QString("Could not remove file association"));
    }

    void contextMenuFailuresReachTheCaller() {
        // A plain file where the nautilus folder would be. Unlike file-association failures, this
        // one is not turned into a message and reaches the caller as an exception.
        TouchMaintenanceVerbs(XdgDataHome() + "/nautilus");
        TRecordingController recording;
        QVERIFY_THROWS_EXCEPTION(std::exception, recording.Controller.Run({"registercontextmenu"}));
    }

    void programMadeOnlyOfVerbsEndsWithoutAWindow() {
        // Canonical paths resolve links, so the association and the helper path compare equal to
        // what the started program records.
        const QString program = QFileInfo(QORV_GUI_PROGRAM).canonicalFilePath();
        const auto run = [&program](const QStringList& verbs) {
            QProcess qorv;
            // No display: a window could not open, so ending normally shows that none was tried.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove("DISPLAY");
            environment.remove("WAYLAND_DISPLAY");
            environment.insert("QT_QPA_PLATFORM", "xcb");
            qorv.setProcessEnvironment(environment);
            qorv.start(program, verbs);
            // Allows the child process up to 60 seconds. If it has not finished by then, the test
            // fails.
            QVERIFY(qorv.waitForFinished(60000));
            QCOMPARE(qorv.exitStatus(), QProcess::NormalExit);
            QVERIFY2(qorv.exitCode() == 0, qorv.readAllStandardError().constData());
        };
        const TDesktopFileAssociation association(program);
        run({"addfileassociation", "registercontextmenu"});
        QVERIFY(association.IsRegistered());
        QVERIFY(association.IsContextMenuRegistered());
        // Registering the context menu also points the file-manager actions at the send program
        // built next to the GUI.
        QCOMPARE(TFileManagerActions::ForProgram(program).HelperPath(),
                 QFileInfo(QORV_SEND_PROGRAM).canonicalFilePath());
        run({"unregistercontextmenu", "removefileassociation"});
        QVERIFY(!association.IsRegistered());
        QVERIFY(!association.IsContextMenuRegistered());
    }
};

QORV_GUI_TEST_MAIN(MaintenanceVerbsTest)
#include "MaintenanceVerbsTest.moc"
