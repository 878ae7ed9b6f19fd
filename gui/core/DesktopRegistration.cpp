#include "gui/core/DesktopRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace qorv {

namespace {

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
QString DataHome() {
    const QString set = qEnvironmentVariable("XDG_DATA_HOME");
    if (QDir::isAbsolutePath(set)) return set;
    return QDir::homePath() + "/.local/share";
}

// The value of the first "Exec=" line of the "[Desktop Entry]" group; empty when there is none.
QString ExecOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith('['))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    }
    return {};
}

} // namespace

QString TDesktopFileAssociation::MimePackagePath() {
    return DataHome() + "/mime/packages/qorv-methods.xml";
}

QString TDesktopFileAssociation::DesktopEntryPath() {
    return DataHome() + "/applications/qorv-methods.desktop";
}

QString TDesktopFileAssociation::OpenCommand() const {
    return '"' + programPath_ + "\" %f";
}

bool TDesktopFileAssociation::IsRegistered() const {
    if (!QFileInfo(MimePackagePath()).isFile()) return false;
    const QString exec = ExecOf(DesktopEntryPath());
    return !exec.isEmpty() && exec.toLower() == OpenCommand().toLower();
}

} // namespace qorv
