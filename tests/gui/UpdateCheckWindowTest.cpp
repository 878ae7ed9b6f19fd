// The update check as the main window runs it, with a fake fetcher in place of the network: the check at start
// on its worker thread, the banner, the record in the data file "update", and the menu command; and the menu
// command over real requests to local servers that answer, fail or refuse.
#include "core/Config.h"
#include "core/DataPaths.h"
#include "core/WebService.h"
#include "gui/core/GuiText.h"
#include "gui/core/UpdateCheck.h"
#include "gui/main/QorvMain.h"
#include "gui/main/UpdateChecker.h"
#include "platform/WebRequests.h"
#include "support/GuiTestEnvironment.h"
#include "support/LocalHttpsServer.h"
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

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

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

// A local port that answers what is no HTTP, nor TLS, to every connection and closes it; with `listening` off
// the port is bound but takes no connection, so each one is refused.
class TBrokenServer {
public:
    explicit TBrokenServer(bool listening) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            (listening && ::listen(socket_, 4) != 0) ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        hostAndPort_ = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
        if (listening) thread_ = std::thread([this] { Serve(); });
    }
    ~TBrokenServer() {
        stopping_ = true;
        ::shutdown(socket_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(socket_);
    }
    TBrokenServer(const TBrokenServer&) = delete;
    TBrokenServer& operator=(const TBrokenServer&) = delete;

    // Empty when no port could be had.
    const std::string& HostAndPort() const { return hostAndPort_; }

private:
    void Serve() {
        while (!stopping_) {
            const int connection = ::accept(socket_, nullptr, nullptr);
            if (connection < 0) return;
            static constexpr char kGarbage[] = "\x01\x02garbage, no protocol at all\r\n\r\n";
            [[maybe_unused]] const auto written = ::write(connection, kGarbage, sizeof kGarbage - 1);
            ::close(connection);
        }
    }

    const int socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::string hostAndPort_;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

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

    // Help > "Check for new version..." over the program's own requests: only an answer of the service tells
    // whether there is a new version; a server that refuses, breaks the connection or answers an error status
    // leaves that unknown, and the user is told the check could not be made.
    void menuCommandSaysWhenTheCheckCouldNotBeMade_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("told");
        const QString failed = "Error\n\nCould not check for updates.";
        QTest::newRow("refused") << "refusing" << 0 << "" << failed;
        QTest::newRow("garbage") << "garbage" << 0 << "" << failed;
        QTest::newRow("error status") << "https" << 500 << "[UPDATE][04200000]" << failed;
        QTest::newRow("not found") << "https" << 404 << "" << failed;
        QTest::newRow("empty answer") << "https" << 200 << "" << failed;
        QTest::newRow("no new version") << "https" << 200 << "[NOUPDT]"
                                        << "There are no new version of Quorvane at this time.";
        QTest::newRow("new version") << "https" << 200 << "[UPDATE][04200000]"
                                     << "A new version of Quorvane is available.\n4.19 -> 4.20\n\nWould you like to "
                                        "download the new version?";
    }
    void menuCommandSaysWhenTheCheckCouldNotBeMade() {
        QFETCH(QString, server);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, told);
        TUpdateChecker::UpdateFetcher = [](const std::string& url) { return DownloadText(url); };
        test::TLocalHttpsServer https;
        https.SetAnswer({status, body.toStdString()});
        TBrokenServer broken(server == "garbage");
        Config().WebServiceHost = server == "https" ? https.HostAndPort() : broken.HostAndPort();
        QVERIFY(!Config().WebServiceHost.empty());
        Config().CheckForUpdates = false;
        Config().Save();
        TWinDownloadFile::SetTrustedCertificates(https.CertificatePath());
        const std::shared_ptr<void> trustNoMore(nullptr, [](void*) { TWinDownloadFile::SetTrustedCertificates({}); });
        test::TScriptedPrompter prompter;
        prompter.Answers = {TAnswer::No};
        auto window = ShowWindow();
        QVERIFY(window);

        QVERIFY(test::ClickCommand(*window, window->Action("help_check_version")));
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Text, told);
        QCOMPARE(prompter.Shown[0].Kind, told.startsWith("Error") ? TMessageKind::Error : TMessageKind::Information);
        if (server == "https") QCOMPARE(https.Requests().size(), std::size_t(1));
    }
};

QORV_GUI_TEST_MAIN(UpdateCheckWindowTest)
#include "UpdateCheckWindowTest.moc"
