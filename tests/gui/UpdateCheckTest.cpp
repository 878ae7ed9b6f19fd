// The update check's rules, with a fake fetcher: the answer read, the request's address (none without a host,
// no client id unless the checks are on) and when the check at start is due.
#include "gui/core/UpdateCheck.h"
#include "support/GuiTestEnvironment.h"

#include <QUrlQuery>

#include <stdexcept>

using namespace qorv;

class UpdateCheckTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a service answer with what ParseUpdateAnswer reads from it. The "[UPDATE]"
    // marker anywhere in the text sets HasUpdate. The eight digits in the bracket after it give
    // the version: "04200000" gives "4.20" and "04200100" gives "4.20.1". Zero, short or non-digit
    // brackets give an empty version. The version is read even when the marker is missing.
    void answers_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("hasUpdate");
        QTest::addColumn<QString>("newVersion");
        QTest::newRow("update with version") << "[UPDATE][04200000]" << true << "4.20";
        QTest::newRow("update with patch") << "[UPDATE][04200100]" << true << "4.20.1";
        QTest::newRow("marker alone") << "xx [UPDATE] yy" << true << "";
        QTest::newRow("no marker") << "[NOUPDT][04200000]" << false << "4.20";
        QTest::newRow("not a number") << "[UPDATE][4.20.0.]" << true << "";
        QTest::newRow("zero") << "[UPDATE][00000000]" << true << "";
        QTest::newRow("short") << "[UPDATE][0420]" << true << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void answers() {
        QFETCH(QString, answer);
        QFETCH(bool, hasUpdate);
        QFETCH(QString, newVersion);
        const TUpdateAnswer read = ParseUpdateAnswer(answer);
        QCOMPARE(read.HasUpdate, hasUpdate);
        QCOMPARE(read.NewVersion, newVersion);
    }

    void requestAddress() {
        // An empty host yields an empty address even with checks on, so there is nothing to
        // request.
        QCOMPARE(UpdateRequestUrl("", 4190000, "abc", true, "de"), QString());
        const QUrl url(UpdateRequestUrl("updates.example:8443", 4190000, "0123abcd", true, ""));
        QCOMPARE(url.scheme(), QString("https"));
        QCOMPARE(url.path(), QString("/softwareupdate"));
        // The query keeps this order, and an empty language becomes "en".
        QCOMPARE(url.query(), QString("obj=16&ver=4190000&cli=0123abcd&lang=en"));
        // With the fourth argument false, no client id is sent even though one is passed.
        QCOMPARE(QUrlQuery(QUrl(UpdateRequestUrl("h", 4190000, "0123abcd", false, "fr"))).queryItemValue("cli"),
                 QString());
    }

    void checkThroughAFakeFetcher() {
        std::string asked;
        const auto fetch = [&](const std::string& url) {
            asked = url;
            return std::string("[UPDATE][04200000]");
        };
        // The fetcher receives the address exactly as given, and its text is parsed like
        // ParseUpdateAnswer's input.
        const TUpdateAnswer answer = CheckForUpdate(fetch, "https://h/softwareupdate?obj=16");
        QVERIFY(answer.HasUpdate);
        QCOMPARE(answer.NewVersion, QString("4.20"));
        QCOMPARE(asked, std::string("https://h/softwareupdate?obj=16"));

        QVERIFY(!answer.Failed);

        asked.clear();
        // An empty address never reaches the fetcher.
        QVERIFY(!CheckForUpdate(fetch, "").HasUpdate);
        QVERIFY(asked.empty());
        // An answer without the marker is "no new version"; no answer at all is a failed check.
        const TUpdateAnswer none = CheckForUpdate([](const std::string&) { return std::string("[NOUPDT]"); }, "x");
        QVERIFY(!none.HasUpdate && !none.Failed);
        // A thrown exception and an empty answer are both failures, unlike "[NOUPDT]", which is a
        // successful "no update".
        for (const TUpdateFetcher& failing :
             {TUpdateFetcher([](const std::string&) -> std::string { throw std::runtime_error("down"); }),
              TUpdateFetcher([](const std::string&) { return std::string(); })}) {
            const TUpdateAnswer failed = CheckForUpdate(failing, "https://h");
            QVERIFY(failed.Failed);
            QVERIFY(!failed.HasUpdate);
        }
    }

    void startCheckIsDueOncePerDayOrVersion() {
        const QDateTime now(QDate(2026, 12, 13), QTime(12, 0));
        TStoredUpdateState stored;
        // A default stored state counts as never checked: a request is due only while checks are
        // on.
        QCOMPARE(DecideStartCheck(true, stored, 4190000, now), TStartCheck::StartRequest); // never checked
        QCOMPARE(DecideStartCheck(false, stored, 4190000, now), TStartCheck::Nothing);
        stored.Time = now.addSecs(-3600);
        stored.CurrentVersion = 4190000;
        // Checked an hour ago for this same version with no update stored, so nothing is due.
        QCOMPARE(DecideStartCheck(true, stored, 4190000, now), TStartCheck::Nothing);
        // A stored version differing from the running one forces a new request within the day.
        QCOMPARE(DecideStartCheck(true, stored, 4200000, now), TStartCheck::StartRequest); // the program changed
        stored.HasUpdate = true;
        // A stored update younger than a day shows the banner without asking again.
        QCOMPARE(DecideStartCheck(true, stored, 4190000, now), TStartCheck::ShowStoredBanner);
        stored.Time = now.addDays(-2);
        // Two days old is past the one-day window, so the request is due again.
        QCOMPARE(DecideStartCheck(true, stored, 4190000, now), TStartCheck::StartRequest);
    }

    void storedTexts() {
        QCOMPARE(UpdateOptionsText("4.20"), QString("4.2000"));
        QCOMPARE(UpdateOptionsText("5"), QString("000500"));
        const QString id = NewClientId();
        // The client id is 32 lowercase hexadecimal characters.
        QCOMPARE(id.size(), 32);
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(id).hasMatch());
    }
};

QORV_GUI_TEST_MAIN(UpdateCheckTest)
#include "UpdateCheckTest.moc"
