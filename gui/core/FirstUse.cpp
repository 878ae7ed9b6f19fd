/*
 * Reads and writes the first-use acceptance as a version text in an INI file through QSettings,
 * turns the text back into the number form of kFirstUseTermsVersion for the comparison, and lets
 * the installer's flag alone suffice.
 */
#include "gui/core/FirstUse.h"

#include "base/ValueTexts.h"

#include <QRegularExpression>
#include <QSettings>

namespace qorv {

namespace {

constexpr const char* kFirstUseAcceptedKey = "license/accepted";

} // namespace

int RecordedFirstUseAcceptance(const QString& path) {
    const QSettings file(path, QSettings::IniFormat);
    // A file QSettings reports as unreadable counts as no acceptance at all.
    if (file.status() != QSettings::NoError) return 0;
    // Two digits for the minor part, as the program writes it: "4.2" would be ambiguous between 4.02 and 4.20.
    static const QRegularExpression version(QStringLiteral(R"(^(\d{1,3})\.(\d\d)(?:\.(\d\d?))?$)"));
    const QRegularExpressionMatch match = version.match(file.value(kFirstUseAcceptedKey).toString().trimmed());
    if (!match.hasMatch()) return 0;
    // An unmatched patch group converts to 0: "4.19" gives 4×1000000 + 19×10000 = 4190000,
    // "4.17.1" gives 4170100.
    return match.captured(1).toInt() * 1000000 + match.captured(2).toInt() * 10000 + match.captured(3).toInt() * 100;
}

bool FirstUseAccepted(bool installerAccepted, const QString& updatePath) {
    // The file is read only when the installer recorded nothing.
    return installerAccepted || RecordedFirstUseAcceptance(updatePath) >= kFirstUseTermsVersion;
}

bool RecordFirstUseAcceptance(const QString& updatePath, int programVersion) {
    QSettings file(updatePath, QSettings::IniFormat);
    file.setValue(kFirstUseAcceptedKey, QString::fromStdString(VersionToText(programVersion)));
    // The write is forced now so that status() reports its outcome, not that of a later implicit
    // save.
    file.sync();
    return file.status() == QSettings::NoError;
}

} // namespace qorv
