// Whether a newer version of the program exists: one request to the web service named by the setting
// "webservice.host" (none at all while it is empty), its answer read, the rule for when the check at start
// is due, the data file "update" that remembers the last answer, and the worker thread the check runs on. The
// request itself is made by a fetcher the caller gives, so the rules are tested without a network.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <string>

class QObject;
class QThread;

namespace qorv {

struct TUpdateAnswer {
    bool HasUpdate = false;
    QString NewVersion; // empty when the answer names none
    // No answer came (no server, an error status, a broken connection): nothing is known about a new version.
    bool Failed = false;
};

// Reads an answer: an update when it holds "[UPDATE]"; the new version from "[" + 8 digits + "]" at characters
// 9 to 18 (1-based), when that number is not 0.
TUpdateAnswer ParseUpdateAnswer(const QString& answer);

// The request's address ("https://<host>/softwareupdate?obj=16&ver=…&cli=…&lang=…"), or an empty text when no
// host is set. The client id goes out only when `sendClientId` is set (the user turned the checks on).
QString UpdateRequestUrl(const QString& host, int programVersion, const QString& clientId, bool sendClientId,
                         const QString& language);

// Downloads a URL's text; empty when the request failed.
using TUpdateFetcher = std::function<std::string(const std::string& url)>;

// One check: the request through the fetcher and its answer read; no update when there is no address, and a
// failed answer when the request failed (the fetcher raised or gave nothing back).
TUpdateAnswer CheckForUpdate(const TUpdateFetcher& fetch, const QString& url);

// What the check at start does, from the stored state of the last check.
enum class TStartCheck { Nothing, ShowStoredBanner, StartRequest };
struct TStoredUpdateState {
    QDateTime Time; // invalid: never checked
    int CurrentVersion = 0;
    bool HasUpdate = false;
    QString NewVersion;
    QString Client; // empty until the first start made one
};
TStartCheck DecideStartCheck(bool checksOn, const TStoredUpdateState& stored, int programVersion, const QDateTime& now);

// "options": the first four characters of the new version, padded with "0" on the left to four, then "00".
QString UpdateOptionsText(const QString& newVersion);
// A new client id: 32 hexadecimal digits.
QString NewClientId();

// The section "update" of the data file at `path`; a missing file or key reads as never checked, the program's
// own version, no update.
TStoredUpdateState ReadUpdateFile(const QString& path, int programVersion);
// The client id of the file, made and written first when it has none.
QString EnsureUpdateClientId(const QString& path);
// Records a finished check, whatever its answer: a failed request counts as a check too.
void StoreUpdateAnswer(const QString& path, const TUpdateAnswer& answer, int programVersion, const QDateTime& now);

// Runs one check on a thread of its own (4 MB stack) that frees itself when done; `done` then runs with the
// answer in the thread of `receiver`, unless the receiver is gone by then. The thread is handed back only so
// that an owner can wait for it before it goes; it is null when no request is needed (no address).
QThread* StartUpdateCheckThread(TUpdateFetcher fetch, const QString& url, QObject* receiver,
                                std::function<void(const TUpdateAnswer&)> done);
// One check on such a thread, waited for: events keep being handled meanwhile (the windows are painted), user
// input aside. No update, and no thread, without an address.
TUpdateAnswer CheckForUpdateWaiting(TUpdateFetcher fetch, const QString& url);

} // namespace qorv
