/*
 * Checks how web page addresses are built from the configured web-service host, the interface
 * language and a page path, and that the main window offers its web entries only when a host is
 * set. The build slot runs a table of host, language and path cases through BuildWebPageUrl. The
 * other slots set the host in Config and the language in TLang, and cleanup resets both after
 * every case. The helpers make a shown main window for a chosen host, read the Help drop-down as a
 * click shows it, and pick palette lines.
 */
#include "gui/core/WebLinks.h"

#include "core/Config.h"
#include "core/Lang.h"
#include "gui/core/CommandPalette.h"
#include "gui/core/CommandRegistry.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/CommandPaletteBar.h"
#include "gui/main/QorvMain.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/OpenedUrls.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

using namespace qorv;

namespace {
// Every expected address ends with this suffix unless its path already carries a query. The
// comparisons are plain text, so any change to the tracking parameters has to be made here as
// well.
const QString kTracking = QStringLiteral("?utm_source=app-linux&utm_medium=software&utm_campaign=qorv_4.19");

// A main window made with "webservice.host" set to `host`, shown; no update check at start.
std::unique_ptr<TQorvMain> WindowWithHost(const std::string& host) {
    // The settings are saved before the window is made, so the new window starts with this host
    // and with no update check.
    test::ResetMainWindowSettings();
    Config().WebServiceHost = host;
    Config().CheckForUpdates = false;
    Config().Save();
    auto window = test::MakeMainWindow();
    window->NoSaveOnClose = true;
    window->show();
    // A null result means the window was not exposed in time; every caller checks it with QVERIFY
    // before using it.
    if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
    return window;
}

// The entries of the small menu's Help drop-down that a user sees, opened by a click.
QStringList HelpEntriesShown(TQorvMain& window) {
    // Only the "supercompact" sizing puts Help behind a tool button with a menu. LayoutMenus
    // applies the sizing, and the end of the function goes back to "compact" with another layout
    // pass.
    Config().SetMenuSizing("supercompact");
    window.LayoutMenus();
    QToolButton* help = nullptr;
    // When several buttons match, the last one found is used; when none matches, help stays null.
    for (QToolButton* button : window.findChildren<QToolButton*>())
        if (button->isVisible() && button->text() == "Help" && button->menu()) help = button;
    QStringList shown;
    bool opened = false;
    // Runs once the menu opens. It collects the visible entries with their '&' mnemonic markers
    // removed, then closes the menu.
    const auto look = test::WhenMenu([&](QMenu& menu) {
        for (const QAction* action : menu.actions())
            if (action->isVisible()) shown << QString(action->text()).remove('&');
        opened = true;
        menu.close();
    });
    // This only warns. The empty list that comes back then makes the caller's comparison fail.
    if (test::ClickOn(help) && !QTest::qWaitFor([&opened] { return opened; }, test::kConditionWaitMs))
        qWarning("The Help drop-down did not open");
    Config().SetMenuSizing("compact");
    window.LayoutMenus();
    return shown;
}

// The palette's lines that lead to `caption`.
QStringList PaletteLines(TQorvMain& window, const QString& caption) {
    QStringList lines;
    // The search is by the lower-cased caption. Only lines ending in the exact caption are kept,
    // such as "Help > Visit the online forum".
    for (const QString& line : window.CommandPalette().Commands().Lines(caption.toLower()))
        if (line.endsWith(caption)) lines << line;
    return lines;
}

} // namespace

class WebLinksTest : public QObject {
    Q_OBJECT
private slots:
    // Config and TLang are shared by every slot, so the language and host are reset after each
    // case.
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
        // A path that already has a query gets no tracking suffix. An empty host yields an empty
        // string.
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

    // Without a site the web entries are not offered anywhere (a button, the Help drop-down, the palette): they
    // would do nothing. With one they are, and the forum entry opens the forum's page.
    void webEntriesAreOfferedOnlyWithASite() {
        test::TScriptedPrompter prompter;
        test::TOpenedUrls opened;
        {
            auto window = WindowWithHost("");
            QVERIFY(window);
            // The caption loses its '&' and "..." so that it matches the palette's text.
            for (const QString& id : WebSiteCommands()) {
                QVERIFY2(!test::ButtonOf(*window, window->Action(id)), qPrintable(id));
                QCOMPARE(PaletteLines(*window, QString(window->Action(id)->text()).remove('&').remove("...")),
                         QStringList());
            }
            const QStringList shown = HelpEntriesShown(*window);
            // Without a host, the forum and version-check entries disappear, leaving only these
            // two.
            QCOMPARE(shown, (QStringList{"User guide...", "About..."}));
        }
        {
            auto window = WindowWithHost("example.org");
            QVERIFY(window);
            QCOMPARE(HelpEntriesShown(*window), (QStringList{"User guide...", "Visit the online forum...",
                                                             "Check for new version...", "About..."}));
            QCOMPARE(PaletteLines(*window, "Visit the online forum"), QStringList{"Help > Visit the online forum"});
            QVERIFY(test::ClickCommand(*window, window->Action("help_forum")));
            // The click opens exactly one address: the forum page on the host, with no language
            // segment, followed by the tracking suffix.
            QCOMPARE(opened.Urls, QList<QUrl>{QUrl("https://example.org/forum_show" + kTracking)});
        }
        // Neither window showed any prompt.
        QVERIFY(prompter.Shown.isEmpty());
    }

    void followsTheSettingAndTheLanguage() {
        // No host is set yet, so no address is built.
        QCOMPARE(WebPageUrl("/user_guide/v4/gettingstarted"), QString());
        Config().WebServiceHost = "example.org";
        QCOMPARE(WebPageUrl("/user_guide/v4/gettingstarted"),
                 "https://example.org/user_guide/v4/gettingstarted" + kTracking);
        // Setting "en" yields no language segment, the same as the default. "pt-br" keeps its
        // region part in the segment.
        TLang::SetLanguage("en");
        QCOMPARE(WebPageUrl("/forum_show"), "https://example.org/forum_show" + kTracking);
        TLang::SetLanguage("pt-br");
        QCOMPARE(WebPageUrl("/forum_show"), "https://example.org/lang/pt-br/forum_show" + kTracking);
    }
};

QORV_GUI_TEST_MAIN(WebLinksTest)
#include "WebLinksTest.moc"
