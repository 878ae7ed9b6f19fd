/*
 * Builds the update request address, has a fetcher given by the caller download it, and parses the
 * text into an answer. Around this sit the decision for the check at start and the reading and
 * writing of the INI section "update" through QSettings. A check runs in one of three ways:
 * directly, on a thread that deletes itself and hands the answer to a receiver through the
 * finished signal, or on a thread that is waited for in a local event loop. Both threaded ways
 * build their thread with MakeCheckThread, whose worker writes into a shared answer that is read
 * only after finished.
 */
#include "gui/core/UpdateCheck.h"

#include "base/ValueTexts.h"

#include <QEventLoop>
#include <QSettings>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <memory>

namespace qorv {

namespace {
// Sent as the "obj" query item of every request.
constexpr int kProductNumber = 16;
constexpr int kCheckStackSize = 4 * 1024 * 1024;
// Local time, to the second; "0" (as a first start would find it) reads as never checked.
constexpr Qt::DateFormat kTimeFormat = Qt::ISODate;

// The worker writes the answer; it is read only after the thread has ended.
QThread* MakeCheckThread(TUpdateFetcher fetch, const QString& url, std::shared_ptr<TUpdateAnswer> answer) {
    // The fetcher is moved into the lambda and the answer pointer copied, so the lambda keeps both
    // alive for as long as the thread object exists; the caller's own copy of the pointer reads
    // the result.
    QThread* thread =
        QThread::create([fetch = std::move(fetch), url, answer] { *answer = CheckForUpdate(fetch, url); });
    thread->setObjectName("UpdateCheck");
    thread->setStackSize(kCheckStackSize);
    return thread;
}
} // namespace

// The marker may stand anywhere in the text, but the version only at fixed places. For example,
// with "[" at index 8, eight digits, and "]" at index 17, mid(9, 8) takes the digits and a nonzero
// number becomes text through VersionToText. "00000000" leaves NewVersion empty.
TUpdateAnswer ParseUpdateAnswer(const QString& answer) {
    TUpdateAnswer result;
    result.HasUpdate = answer.contains(QLatin1String("[UPDATE]"));
    // 18 characters is the least length that holds index 17; shorter answers are judged by the
    // marker alone.
    if (answer.size() >= 18 && answer[8] == '[' && answer[17] == ']') {
        bool isNumber = false;
        // Any non-digit makes toInt fail, which leaves isNumber false and the version unknown.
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

// All four query items are always added, in the order obj, ver, cli, lang: cli goes out empty when
// the id is withheld, and lang falls back to "en". FullyEncoded percent-encodes them into a plain
// ASCII address.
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
    // Without an address or a fetcher the result is a plain "no update" with Failed false, unlike
    // the failures below.
    if (url.isEmpty() || !fetch) return {};
    TUpdateAnswer failed;
    failed.Failed = true;
    try {
        const std::string answer = fetch(url.toStdString());
        // The service always says something; an empty text is how a download tells of its failure.
        if (answer.empty()) return failed;
        return ParseUpdateAnswer(QString::fromStdString(answer));
    } catch (const std::exception&) {
        // A fetcher that throws counts as a failed request, just as an empty reply does.
        return failed;
    }
}

TStartCheck DecideStartCheck(bool checksOn, const TStoredUpdateState& stored, int programVersion,
                             const QDateTime& now) {
    if (!checksOn) return TStartCheck::Nothing;
    // For example, a check stored 5 hours ago with an update and the same version gives
    // ShowStoredBanner. One stored 30 hours ago gives StartRequest. One stored 5 hours ago without
    // an update and with the same version gives Nothing.
    const QDateTime threshold = now.addDays(-1);
    const bool recent = stored.Time.isValid() && stored.Time > threshold;
    if (stored.HasUpdate && stored.CurrentVersion == programVersion && recent) return TStartCheck::ShowStoredBanner;
    const bool old = !stored.Time.isValid() || stored.Time < threshold;
    // A stored version other than the running one means the program changed since the last check,
    // so a request is due however recent that check was.
    if (old || stored.CurrentVersion != programVersion) return TStartCheck::StartRequest;
    return TStartCheck::Nothing;
}

QString UpdateOptionsText(const QString& newVersion) {
    // For example, "4.19" gives "4.1900", "9" gives "000900", and an empty version gives "000000".
    return newVersion.left(4).rightJustified(4, '0') + QStringLiteral("00");
}

QString NewClientId() {
    // Id128 gives the 32 hex digits without braces or hyphens.
    return QUuid::createUuid().toString(QUuid::Id128);
}

TStoredUpdateState ReadUpdateFile(const QString& path, int programVersion) {
    const QSettings file(path, QSettings::IniFormat);
    TStoredUpdateState stored;
    // A missing or empty time parses as an invalid QDateTime, which is the "never checked" state.
    stored.Time = QDateTime::fromString(file.value("update/time").toString(), kTimeFormat);
    bool isNumber = false;
    stored.CurrentVersion = file.value("update/currentversion").toInt(&isNumber);
    // A missing or non-numeric version reads as the running one, so on its own it does not force a
    // request.
    if (!isNumber) stored.CurrentVersion = programVersion;
    stored.HasUpdate = file.value("update/has_update", false).toBool();
    stored.NewVersion = file.value("update/newversion").toString();
    stored.Client = file.value("update/client").toString();
    return stored;
}

QString EnsureUpdateClientId(const QString& path) {
    QSettings file(path, QSettings::IniFormat);
    QString client = file.value("update/client").toString();
    if (client.isEmpty()) {
        client = NewClientId();
        file.setValue("update/client", client);
        // sync writes the new id to the file at once, not when the QSettings object goes.
        file.sync();
    }
    return client;
}

void StoreUpdateAnswer(const QString& path, const TUpdateAnswer& answer, int programVersion, const QDateTime& now) {
    QSettings file(path, QSettings::IniFormat);
    // A failed answer is stored like any other: the time and version are updated, has_update is
    // false, and options becomes "000000" from the empty version.
    file.setValue("update/time", now.toString(kTimeFormat));
    file.setValue("update/currentversion", programVersion);
    file.setValue("update/has_update", answer.HasUpdate);
    file.setValue("update/newversion", answer.NewVersion);
    file.setValue("update/options", UpdateOptionsText(answer.NewVersion));
    file.sync();
}

QThread* StartUpdateCheckThread(TUpdateFetcher fetch, const QString& url, QObject* receiver,
                                std::function<void(const TUpdateAnswer&)> done) {
    // No thread is made without an address; the caller gets nullptr and done never runs.
    if (url.isEmpty()) return nullptr;
    auto answer = std::make_shared<TUpdateAnswer>();
    QThread* thread = MakeCheckThread(std::move(fetch), url, answer);
    // finished is emitted from the worker, so done is queued into the receiver's thread, and the
    // connection ends with the receiver. The lambda holds its own copy of the answer pointer.
    QObject::connect(thread, &QThread::finished, receiver, [answer, done = std::move(done)] { done(*answer); });
    // The thread object is deleted through the event loop of the thread it belongs to, after it
    // has finished.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return thread;
}

TUpdateAnswer CheckForUpdateWaiting(TUpdateFetcher fetch, const QString& url) {
    if (url.isEmpty()) return {};
    auto answer = std::make_shared<TUpdateAnswer>();
    // Here the caller owns the thread: the unique_ptr deletes it on return, so it is not set to
    // delete itself.
    const std::unique_ptr<QThread> thread(MakeCheckThread(std::move(fetch), url, answer));
    QEventLoop waiting;
    QObject::connect(thread.get(), &QThread::finished, &waiting, &QEventLoop::quit);
    thread->start();
    // exec returns once finished quits the loop; wait then makes sure the worker has fully
    // returned before the unique_ptr destroys the thread.
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    return *answer;
}

} // namespace qorv
