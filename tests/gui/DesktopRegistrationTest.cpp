// Registering ".qorv" files to open with this program and the file managers' "Add to Quorvane" entry in the
// per-user desktop files, and reading both back.
#include "gui/core/DesktopRegistration.h"
#include "core/Config.h"
#include "gui/core/DesktopFiles.h"
#include "gui/core/FileManagerActions.h"
#include "support/GuiTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <stdexcept>

using namespace qorv;

namespace {

// The parent folders are created first, so files can be placed under the data folder before any
// registration has made it. Because QVERIFY sits in a void helper, a failed open returns from the
// helper only while still failing the test.
void Write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// A missing or unreadable file gives empty bytes, so contains checks fail cleanly and comparisons
// after removal stay meaningful.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only the owner's execute bit is tested, which is the bit the file manager scripts need to be run
// by the user.
bool IsExecutable(const QString& path) {
    return QFileInfo(path).permissions().testFlag(QFileDevice::ExeOwner);
}

} // namespace

// Every slot works on real files in the per-user data folder and the mime apps list, so cleanup
// must clear them after each slot.
class DesktopRegistrationTest : public QObject {
    Q_OBJECT

private slots:
    // Resetting the provider matters because slots install a pointer to a local association that
    // is destroyed when the slot returns.
    void cleanup() {
        QDir(XdgDataHome()).removeRecursively();
        QFile::remove(TDesktopFileAssociation::MimeAppsListPath());
        SetFileAssociationProvider(nullptr);
    }

    // Registration needs both the mime package and a desktop entry whose main group's Exec names
    // this program. The Exec=other line under the action group must not be taken as the program's
    // command.
    void registeredOnlyForTheProgramAtItsPath() {
        const TDesktopFileAssociation association("/opt/Tools/Qorv");
        QVERIFY(!association.IsRegistered());
        Write(TDesktopFileAssociation::MimePackagePath(), "<mime-info/>");
        Write(TDesktopFileAssociation::DesktopEntryPath(),
              "[Desktop Entry]\nType=Application\nName=Qorv\nExec=\"/opt/tools/qorv\" %F\n"
              "MimeType=application/x-qorv-methods;\n[Desktop Action New]\nExec=other\n");
        // Letter case of the stored command does not matter.
        QVERIFY(association.IsRegistered());
        // After the program moved, it is no longer the one registered.
        QVERIFY(!TDesktopFileAssociation("/home/me/bin/Qorv").IsRegistered());

        // The settings ask through the installed association.
        QVERIFY(!Config().IsFileAssociated());
        // Config's answer comes from the installed provider. With none installed it reports no
        // association, so the two checks bracket SetFileAssociationProvider.
        SetFileAssociationProvider(&association);
        QVERIFY(Config().IsFileAssociated());
    }

    // The order of writes shows that both files are required. The entry alone is not registered,
    // adding the package makes it registered, and an Exec line under a group other than [Desktop
    // Entry] no longer counts.
    void aMissingPackageOrEntryIsNotRegistered() {
        const TDesktopFileAssociation association("/usr/bin/Qorv");
        Write(TDesktopFileAssociation::DesktopEntryPath(), "[Desktop Entry]\nExec=\"/usr/bin/Qorv\" %f\n");
        QVERIFY(!association.IsRegistered());
        Write(TDesktopFileAssociation::MimePackagePath(), "<mime-info/>");
        QVERIFY(association.IsRegistered());
        Write(TDesktopFileAssociation::DesktopEntryPath(), "[Other]\nExec=\"/usr/bin/Qorv\" %f\n");
        QVERIFY(!association.IsRegistered());
    }

    void registeringWritesTheFilesThatReadBackAsRegistered() {
        // The blank in the path checks that the written Exec quotes the program path and that
        // reading back unquotes it to the same path.
        const TDesktopFileAssociation association("/opt/My Tools/Qorv");
        // The user's other defaults stay as they are.
        Write(TDesktopFileAssociation::MimeAppsListPath(),
              "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
              "image/png=viewer.desktop;\napplication/x-qorv-methods=other.desktop;\n");

        // Register writes the package and the entry, then replaces only the
        // application/x-qorv-methods default in the list. Every other group and key stays byte for
        // byte as it was, as the comparison below checks.
        association.Register();
        QVERIFY(association.IsRegistered());
        QVERIFY(!TDesktopFileAssociation("/opt/Moved/Qorv").IsRegistered());
        QVERIFY(Read(TDesktopFileAssociation::MimePackagePath()).contains("<glob pattern=\"*.qorv\"/>"));
        const QByteArray entry = Read(TDesktopFileAssociation::DesktopEntryPath());
        QVERIFY(entry.contains("\nExec=\"/opt/My Tools/Qorv\" %f\n"));
        QVERIFY(entry.contains("\nMimeType=application/x-qorv-methods;\n"));
        QCOMPARE(Read(TDesktopFileAssociation::MimeAppsListPath()),
                 QByteArray("[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                            "image/png=viewer.desktop;\napplication/x-qorv-methods=qorv-methods.desktop;\n"));
        // Registering again rewrites the same files.
        association.Register();
        QVERIFY(association.IsRegistered());

        // The desktop's own tools accept what was written, where they are installed.
        if (!QStandardPaths::findExecutable("update-mime-database").isEmpty())
            QVERIFY(Read(XdgDataHome() + "/mime/globs2").contains("application/x-qorv-methods:*.qorv"));
        if (!QStandardPaths::findExecutable("update-desktop-database").isEmpty())
            QVERIFY(Read(XdgDataHome() + "/applications/mimeinfo.cache")
                        .contains("application/x-qorv-methods=qorv-methods.desktop;"));
        // desktop-file-validate exits with 0 only for an entry it accepts. Its standard output
        // becomes the failure message, and the run may take up to 30000 ms.
        if (const QString validate = QStandardPaths::findExecutable("desktop-file-validate"); !validate.isEmpty()) {
            QProcess check;
            check.start(validate, {TDesktopFileAssociation::DesktopEntryPath()});
            QVERIFY(check.waitForFinished(30000));
            QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
        }

        // Unregister deletes both files and the program's default line. The added associations and
        // the image/png default remain untouched.
        association.Unregister();
        QVERIFY(!association.IsRegistered());
        QVERIFY(!QFile::exists(TDesktopFileAssociation::MimePackagePath()));
        QVERIFY(!QFile::exists(TDesktopFileAssociation::DesktopEntryPath()));
        QCOMPARE(Read(TDesktopFileAssociation::MimeAppsListPath()),
                 QByteArray("[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                            "image/png=viewer.desktop;\n"));
        // Nothing left to remove is no error.
        association.Unregister();
    }

    // The default is removed only while it points at this program's entry. A default naming
    // editor.desktop survives Unregister unchanged.
    void unregisteringKeepsAnotherProgramsDefault() {
        const TDesktopFileAssociation association("/usr/bin/Qorv");
        association.Register();
        const QByteArray other = "[Default Applications]\napplication/x-qorv-methods=editor.desktop;\n";
        Write(TDesktopFileAssociation::MimeAppsListPath(), other);
        association.Unregister();
        QCOMPARE(Read(TDesktopFileAssociation::MimeAppsListPath()), other);

        // Without a list, registering makes one with the group.
        QFile::remove(TDesktopFileAssociation::MimeAppsListPath());
        // With no list file, Register creates one holding just the [Default Applications] group
        // and this program's line.
        association.Register();
        QCOMPARE(Read(TDesktopFileAssociation::MimeAppsListPath()),
                 QByteArray("[Default Applications]\napplication/x-qorv-methods=qorv-methods.desktop;\n"));
    }

    // The expected values are C++ literals, so the produced text has half as many backslashes as
    // shown. For example, "/a\"b" becomes the quoted path with two backslashes before the inner
    // quote. A backslash in the path becomes four backslashes, and a percent sign is doubled to
    // "%%".
    void programPathsAreQuotedForTheDesktopEntry_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("blank") << "/a b/Qorv" << "\"/a b/Qorv\"";
        QTest::newRow("double quote") << "/a\"b" << "\"/a\\\\\"b\"";
        QTest::newRow("dollar and backtick") << "/$x`y`" << "\"/\\\\$x\\\\`y\\\\`\"";
        QTest::newRow("backslash") << "/a\\b" << "\"/a\\\\\\\\b\"";
        QTest::newRow("percent") << "/100%/Qorv" << "\"/100%%/Qorv\"";
        QTest::newRow("non-ASCII") << QString::fromUtf8("/Grüße/€") << QString::fromUtf8("\"/Grüße/€\"");
    }
    void programPathsAreQuotedForTheDesktopEntry() {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(DesktopExecArgument(path), exec);
    }

    // No Exec line can carry a line break, so both Register calls throw std::invalid_argument
    // before writing anything. Afterwards neither file exists and the file manager entry reads as
    // not registered.
    void aPathNoEntryCanCarryWritesNothing() {
        const QString path = "/opt/line\nbreak/Qorv";
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TDesktopFileAssociation(path).Register());
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TFileManagerActions::ForProgram(path).Register());
        QVERIFY(!QFile::exists(TDesktopFileAssociation::MimePackagePath()));
        QVERIFY(!QFile::exists(TFileManagerActions::NautilusScriptPath()));
        QVERIFY(!TFileManagerActions::ForProgram(path).IsRegistered());
    }

    // The helper is looked up in the program's own folder as qorv-send. Registering writes one
    // file each for Nautilus, Nemo and the service menu, and every one must be executable.
    void contextMenuEntryIsRegisteredForTheHelperBesideTheProgram() {
        const TDesktopFileAssociation association("/opt/Qorv Tools/Qorv");
        const TFileManagerActions actions = TFileManagerActions::ForProgram("/opt/Qorv Tools/Qorv");
        QCOMPARE(actions.HelperPath(), QString("/opt/Qorv Tools/qorv-send"));
        QVERIFY(!association.IsContextMenuRegistered());

        actions.Register();
        QVERIFY(association.IsContextMenuRegistered());
        SetFileAssociationProvider(&association);
        QVERIFY(Config().IsContextMenuRegistered());
        for (const QString& path : {TFileManagerActions::NautilusScriptPath(), TFileManagerActions::NemoScriptPath(),
                                    TFileManagerActions::ServiceMenuPath()})
            QVERIFY2(IsExecutable(path), qPrintable(path));
        QVERIFY(Read(TFileManagerActions::ServiceMenuPath())
                    .contains("\nName=Add to Quorvane\nIcon=qorv\nExec=\"/opt/Qorv Tools/qorv-send\" %F\n"));
        // The Nautilus script quotes the helper path in single quotes and passes "$@", so each
        // selected name reaches the helper as exactly one argument.
        QVERIFY(
            Read(TFileManagerActions::NautilusScriptPath()).contains("\nexec '/opt/Qorv Tools/qorv-send' \"$@\"\n"));

        // After the program moved, its entry is not the one registered; nor is an entry with a file missing.
        QVERIFY(!TDesktopFileAssociation("/home/me/bin/Qorv").IsContextMenuRegistered());
        // Removing any one of the three files is enough to make the context menu read as
        // unregistered.
        QVERIFY(QFile::remove(TFileManagerActions::NemoScriptPath()));
        QVERIFY(!association.IsContextMenuRegistered());

        actions.Unregister();
        QVERIFY(!association.IsContextMenuRegistered());
        for (const QString& path : {TFileManagerActions::NautilusScriptPath(), TFileManagerActions::ServiceMenuPath()})
            QVERIFY2(!QFile::exists(path), qPrintable(path));
        // Unregistering with nothing registered removes nothing and ends normally.
        actions.Unregister();
    }

    // The generated Nautilus script runs with names that a careless shell would split, expand or
    // execute. The helper writes each argument followed by a NUL, so the exact bytes can be
    // compared.
    void scriptHandsEverySelectedNameOnAsOneArgument() {
        // A stand-in helper at an awkward path writes what it receives, one argument per line of bytes ending
        // in NUL.
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        // The folder name holds a single quote, blanks and a dollar sign, so the helper path must
        // survive the script's own quoting.
        const QString folder = temp.path() + "/it's a $folder";
        QVERIFY(QDir().mkpath(folder));
        const QString received = temp.path() + "/received";
        const QString helper = folder + "/qorv-send";
        Write(helper, "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$QORV_TEST_RECEIVED\"\n");
        QVERIFY(QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        TFileManagerActions(helper).Register();

        // "*" would glob, "-n" looks like an option, a double blank would collapse under word
        // splitting, "$(touch pwned)" would create a file if evaluated, and the embedded newline
        // tests multi-line names.
        const QStringList names{
            "plain.txt", "two  blanks", "$(touch pwned)", "'quoted' \"name\"", QString::fromUtf8("Grüße\nzeile"),
            "*",         "-n"};
        QProcess script;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QORV_TEST_RECEIVED", received);
        script.setProcessEnvironment(environment);
        // The working directory is the temporary folder, so an evaluated "$(touch pwned)" would
        // leave the file that the final check looks for.
        script.setWorkingDirectory(temp.path());
        script.start(TFileManagerActions::NautilusScriptPath(), names);
        QVERIFY(script.waitForFinished(30000));
        QCOMPARE(script.exitCode(), 0);
        QByteArray expected;
        for (const QString& name : names)
            expected += name.toUtf8() + '\0';
        QCOMPARE(Read(received), expected);
        QVERIFY(!QFile::exists(temp.path() + "/pwned"));
    }
};

QORV_GUI_TEST_MAIN(DesktopRegistrationTest)
#include "DesktopRegistrationTest.moc"
