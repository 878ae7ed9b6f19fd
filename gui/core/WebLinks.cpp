/*
 * Builds site addresses from the configured host, the current language and a tracking query whose
 * campaign carries the program's version.
 */
#include "gui/core/WebLinks.h"

#include "core/Config.h"
#include "core/DataPaths.h"
#include "core/Lang.h"

namespace qorv {

namespace {
// The campaign names the release: major version, a point, and the minor version as two digits.
QString CampaignVersion() {
    // For example, 4050000 gives major 4 and minor 5, printed as "4.05".
    const int major = ProgramVersion / 1000000;
    const int minor = ProgramVersion / 10000 % 100;
    return QStringLiteral("%1.%2").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
}
} // namespace

QString BuildWebPageUrl(const QString& host, const QString& language, QString path) {
    if (host.isEmpty()) return {};
    if (!path.startsWith(QLatin1Char('/'))) path.prepend(QLatin1Char('/'));
    if (!language.isEmpty()) path = QStringLiteral("/lang/") + language + path;
    if (!path.contains(QLatin1Char('?')))
        path += QStringLiteral("?utm_source=app-linux&utm_medium=software&utm_campaign=qorv_") + CampaignVersion();
    return QStringLiteral("https://") + host + path;
}

QString WebPageUrl(const QString& path) {
    const QString language = TLang::IsDefaultLanguage() ? QString() : QString::fromStdString(TLang::CurrentLanguage());
    return BuildWebPageUrl(QString::fromStdString(Config().WebServiceHost), language, path);
}

} // namespace qorv
