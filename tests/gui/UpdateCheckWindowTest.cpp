// The update check as the main window runs it, with a fake fetcher in place of the network: the check at start
// on its worker thread, the banner, the record in the data file "update", and the menu command.
#include "core/Config.h"
#include "core/DataPaths.h"
#include "gui/core/GuiText.h"
#include "gui/core/UpdateCheck.h"
#include "gui/main/QorvMain.h"
#include "gui/main/UpdateChecker.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <QUrlQuery>

#include <mutex>

using namespace qorv;

namespace {

// Answers every request with one text and remembers the addresses asked for (on the worker thread).
struct TFakeService {
    std::mutex Lock;
    QStringList Asked;
    std::string Answer;

    TUpdateFetcher Fetcher() {
        return [this](const std::string& url) {
            std::lock_guard guard(Lock);
            Asked << QString::fromStdString(url);
            return Answer;
        };
    }
    QStringList AskedNow() {
        std::lock_guard guard(Lock);
        return Asked;
    }
};

QString UpdateFile() {
    return Q(GetDataPath(TDataPathKind::UpdateFile));
}

std::unique_ptr<TQorvMain> ShowWindow() {
    auto window = test::MakeMainWindow();
    window->show();
    // The check at start: wait until its thread has reported and gone. Null when either never happens.
    if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
    if (!QTest::qWaitFor([&] { return !window->Updates().UpdateCheckThread(); }, test::kConditionWaitMs))
        return nullptr;
    return window;
}

QString Client(const QString& url) {
    return QUrlQuery(QUrl(url)).queryItemValue("cli");
}

} // namespace

class UpdateCheckWindowTest : public QObject {
    Q_OBJECT

    TFakeService service_;

private slots:
    void init() {
        test::ResetMainWindowSettings();
        Config().WebServiceHost = "updates.example";
        Config().Save();
        QFile::remove(UpdateFile());
        test::AcceptTermsOfUse();
        service_.Asked.clear();
        service_.Answer = "[UPDATE][04200000]";
        TUpdateChecker::UpdateFetcher = service_.Fetcher();
    }

    void firstStartAsksAndShowsTheBanner() {
        auto window = ShowWindow();
        QVERIFY(window);
        const QStringList asked = service_.AskedNow();
        QCOMPARE(asked.size(), 1);
        const QUrl url(asked[0]);
        QCOMPARE(url.host(), QString("updates.example"));
        QCOMPARE(QUrlQuery(url).queryItemValue("ver"), QString("4190000"));
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(Client(asked[0])).hasMatch());

        QVERIFY(window->Updates().UpgradeBanner() && window->Updates().UpgradeBanner()->isVisible());
        QCOMPARE(window->Updates().UpgradeBanner()->findChild<QLabel*>("lblUpgradeNow")->toolTip(),
                 QString("4.19 -> 4.20"));
        const QSettings file(UpdateFile(), QSettings::IniFormat);
        QCOMPARE(file.value("update/client").toString(), Client(asked[0]));
        QVERIFY(file.value("update/has_update").toBool());
        QCOMPARE(file.value("update/newversion").toString(), QString("4.20"));
        QCOMPARE(file.value("update/options").toString(), QString("4.2000"));
        QCOMPARE(file.value("update/currentversion").toInt(), 4190000);

        // Within the day the stored answer shows the banner again, without a request.
        window.reset();
        window = ShowWindow();
        QVERIFY(window);
        QCOMPARE(service_.AskedNow().size(), 1);
        QVERIFY(window->Updates().UpgradeBanner() && window->Updates().UpgradeBanner()->isVisible());
    }

    void failedRequestCountsAsACheck() {
        service_.Answer.clear();
        auto window = ShowWindow();
        QVERIFY(window);
        QCOMPARE(service_.AskedNow().size(), 1);
        QVERIFY(!window->Updates().UpgradeBanner());
        const TStoredUpdateState stored = ReadUpdateFile(UpdateFile(), kProgramVersion);
        QVERIFY(stored.Time.isValid());
        QVERIFY(!stored.HasUpdate);
        window.reset();
        window = ShowWindow();
        QVERIFY(window);
        QCOMPARE(service_.AskedNow().size(), 1);
    }

    void withoutHostNothingIsAsked() {
        Config().WebServiceHost.clear();
        Config().Save();
        test::TScriptedPrompter prompter;
        auto window = ShowWindow();
        QVERIFY(window);
        // Without a site there is nothing to check with: the command is not offered (it would have said there
        // is no new version without asking anyone).
        QVERIFY(!window->Action("help_check_version")->isVisible());
        QVERIFY(!test::ButtonOf(*window, window->Action("help_check_version")));
        QVERIFY(service_.AskedNow().isEmpty());
        QVERIFY(!window->Updates().UpgradeBanner());
        QVERIFY(prompter.Shown.isEmpty());
    }

    void menuCommandSendsTheClientOnlyWithChecksOn() {
        Config().CheckForUpdates = false;
        Config().Save();
        test::TScriptedPrompter prompter;
        auto window = ShowWindow();
        QVERIFY(window);
        QVERIFY(service_.AskedNow().isEmpty()); // no check at start while they are off

        prompter.Answers = {TAnswer::No};
        QVERIFY(test::ClickCommand(*window, window->Action("help_check_version")));
        QCOMPARE(service_.AskedNow().size(), 1);
        QCOMPARE(Client(service_.AskedNow()[0]), QString());
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Kind, TMessageKind::Information);
        QCOMPARE(prompter.Shown[0].Text, QString("A new version of Quorvane is available.\n4.19 -> 4.20\n\nWould you "
                                                 "like to download the new version?"));

        Config().CheckForUpdates = true;
        service_.Answer = "[NOUPDT]";
        QVERIFY(test::ClickCommand(*window, window->Action("help_check_version")));
        QCOMPARE(service_.AskedNow().size(), 2);
        const QString client = QSettings(UpdateFile(), QSettings::IniFormat).value("update/client").toString();
        QVERIFY(!client.isEmpty());
        QCOMPARE(Client(service_.AskedNow()[1]), client);
        QCOMPARE(prompter.Shown.last().Text, QString("There are no new version of Quorvane at this time."));
        // The menu check keeps no record.
        QVERIFY(!ReadUpdateFile(UpdateFile(), kProgramVersion).Time.isValid());
    }
};

QORV_GUI_TEST_MAIN(UpdateCheckWindowTest)
#include "UpdateCheckWindowTest.moc"
