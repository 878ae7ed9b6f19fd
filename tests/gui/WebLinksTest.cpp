#include "gui/core/WebLinks.h"

#include "core/Config.h"
#include "core/Lang.h"
#include "support/GuiTestEnvironment.h"

using namespace qorv;

namespace {
const QString kTracking = QStringLiteral("?utm_source=app-linux&utm_medium=software&utm_campaign=qorv_4.19");
}

class WebLinksTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        TLang::ResetForTesting();
        Config().WebServiceHost.clear();
    }

    void build_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        QTest::newRow("other language") << "example.org"
                                        << "fr"
                                        << "/forum_show"
                                        << "https://example.org/lang/fr/forum_show" + kTracking;
        QTest::newRow("default language, no leading slash") << "example.org"
                                                            << ""
                                                            << "forum_show"
                                                            << "https://example.org/forum_show" + kTracking;
        QTest::newRow("site root") << "example.org"
                                   << ""
                                   << "/"
                                   << "https://example.org/" + kTracking;
        QTest::newRow("path with a query gets no tracking") << "example.org"
                                                            << "de"
                                                            << "/download?from=app"
                                                            << "https://example.org/lang/de/download?from=app";
        QTest::newRow("host with port") << "localhost:8443"
                                        << ""
                                        << "/download"
                                        << "https://localhost:8443/download" + kTracking;
        QTest::newRow("no host, no page") << ""
                                          << "fr"
                                          << "/forum_show"
                                          << "";
    }

    void build() {
        QFETCH(QString, host);
        QFETCH(QString, language);
        QFETCH(QString, path);
        QFETCH(QString, url);
        QCOMPARE(BuildWebPageUrl(host, language, path), url);
    }

    void followsTheSettingAndTheLanguage() {
        QCOMPARE(WebPageUrl("/user_guide/v4/gettingstarted"), QString());
        Config().WebServiceHost = "example.org";
        QCOMPARE(WebPageUrl("/user_guide/v4/gettingstarted"),
                 "https://example.org/user_guide/v4/gettingstarted" + kTracking);
        TLang::SetLanguage("en");
        QCOMPARE(WebPageUrl("/forum_show"), "https://example.org/forum_show" + kTracking);
        TLang::SetLanguage("pt-br");
        QCOMPARE(WebPageUrl("/forum_show"), "https://example.org/lang/pt-br/forum_show" + kTracking);
    }
};

QORV_GUI_TEST_MAIN(WebLinksTest)
#include "WebLinksTest.moc"
