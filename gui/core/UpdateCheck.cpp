#include "gui/core/UpdateCheck.h"

#include "base/ValueTexts.h"

#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

namespace qorv {

namespace {
constexpr int kProductNumber = 16;
}

TUpdateAnswer ParseUpdateAnswer(const QString& answer) {
    TUpdateAnswer result;
    result.HasUpdate = answer.contains(QLatin1String("[UPDATE]"));
    if (answer.size() >= 18 && answer[8] == '[' && answer[17] == ']') {
        bool isNumber = false;
        const int version = answer.mid(9, 8).toInt(&isNumber);
        if (isNumber && version != 0) {
            try {
                result.NewVersion = QString::fromStdString(VersionToText(version));
            } catch (const std::exception&) {
                // A number that is no version leaves the new version unknown; the marker still counts.
            }
        }
    }
    return result;
}

QString UpdateRequestUrl(const QString& host, int programVersion, const QString& clientId, bool sendClientId,
                         const QString& language) {
    if (host.isEmpty()) return {};
    QUrl url("https://" + host + "/softwareupdate");
    QUrlQuery query;
    query.addQueryItem("obj", QString::number(kProductNumber));
    query.addQueryItem("ver", QString::number(programVersion));
    query.addQueryItem("cli", sendClientId ? clientId : QString());
    query.addQueryItem("lang", language.isEmpty() ? QStringLiteral("en") : language);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

TUpdateAnswer CheckForUpdate(const TUpdateFetcher& fetch, const QString& url) {
    if (url.isEmpty() || !fetch) return {};
    try {
        return ParseUpdateAnswer(QString::fromStdString(fetch(url.toStdString())));
    } catch (const std::exception&) {
        return {};
    }
}

TStartCheck DecideStartCheck(bool checksOn, const TStoredUpdateState& stored, int programVersion,
                             const QDateTime& now) {
    if (!checksOn) return TStartCheck::Nothing;
    const QDateTime threshold = now.addDays(-1);
    const bool recent = stored.Time.isValid() && stored.Time > threshold;
    if (stored.HasUpdate && stored.CurrentVersion == programVersion && recent) return TStartCheck::ShowStoredBanner;
    const bool old = !stored.Time.isValid() || stored.Time < threshold;
    if (old || stored.CurrentVersion != programVersion) return TStartCheck::StartRequest;
    return TStartCheck::Nothing;
}

QString UpdateOptionsText(const QString& newVersion) {
    return newVersion.left(4).rightJustified(4, '0') + QStringLiteral("00");
}

QString NewClientId() {
    return QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace qorv
