// Whether a newer version of the program exists: one request to the web service named by the setting
// "webservice.host" (none at all while it is empty), its answer read, and the rule for when the check at start
// is due. The request itself is made by a fetcher the caller gives, so the rules are tested without a network.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <string>

namespace qorv {

struct TUpdateAnswer {
    bool HasUpdate = false;
    QString NewVersion; // empty when the answer names none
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

// One check: the request through the fetcher and its answer read; no update when there is no address or the
// request failed.
TUpdateAnswer CheckForUpdate(const TUpdateFetcher& fetch, const QString& url);

// What the check at start does, from the stored state of the last check.
enum class TStartCheck { Nothing, ShowStoredBanner, StartRequest };
struct TStoredUpdateState {
    QDateTime Time; // invalid: never checked
    int CurrentVersion = 0;
    bool HasUpdate = false;
    QString NewVersion;
};
TStartCheck DecideStartCheck(bool checksOn, const TStoredUpdateState& stored, int programVersion, const QDateTime& now);

// "options": the first four characters of the new version, padded with "0" on the left to four, then "00".
QString UpdateOptionsText(const QString& newVersion);
// A new client id: 32 hexadecimal digits.
QString NewClientId();

} // namespace qorv
