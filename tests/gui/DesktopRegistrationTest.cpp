// Reading whether ".qorv" files are registered to open with this program, from the per-user desktop files.
#include "gui/core/DesktopRegistration.h"
#include "core/Config.h"
#include "support/GuiTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace qorv;

namespace {

void Write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

} // namespace

class DesktopRegistrationTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        QFile::remove(TDesktopFileAssociation::MimePackagePath());
        QFile::remove(TDesktopFileAssociation::DesktopEntryPath());
        SetFileAssociationProvider(nullptr);
    }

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
        SetFileAssociationProvider(&association);
        QVERIFY(Config().IsFileAssociated());
    }

    void aMissingPackageOrEntryIsNotRegistered() {
        const TDesktopFileAssociation association("/usr/bin/Qorv");
        Write(TDesktopFileAssociation::DesktopEntryPath(), "[Desktop Entry]\nExec=\"/usr/bin/Qorv\" %f\n");
        QVERIFY(!association.IsRegistered());
        Write(TDesktopFileAssociation::MimePackagePath(), "<mime-info/>");
        QVERIFY(association.IsRegistered());
        Write(TDesktopFileAssociation::DesktopEntryPath(), "[Other]\nExec=\"/usr/bin/Qorv\" %f\n");
        QVERIFY(!association.IsRegistered());
    }
};

QORV_GUI_TEST_MAIN(DesktopRegistrationTest)
#include "DesktopRegistrationTest.moc"
