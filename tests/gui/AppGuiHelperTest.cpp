/*
 * Tests the GUI helpers the main window relies on: parsing the colour-mode setting and applying
 * theme colours and the palette, reading the system's dark preference, setting up the script
 * editor, saving and restoring window geometry and column widths, finding help topics and the
 * user's guide, and filling combos and placing buttons. The tests share the global Config(), which
 * init and cleanup reset to defaults around each test. Colour switches always call
 * SetColorModeAtStart and then InitThemeColors, since the palette they set is application-wide and
 * outlives a test.
 */
#include "gui/main/AppGuiHelper.h"

#include "core/Config.h"
#include "core/DataPaths.h"
#include "core/Lang.h"
#include "gui/core/ColorModeSetting.h"
#include "gui/core/MoTranslator.h"
#include "gui/core/ThemeColors.h"
#include "gui/core/UserGuide.h"
#include "gui/main/ColorScheme.h"
#include "support/GuiTestEnvironment.h"
#include "support/OpenedUrls.h"
#include "support/ScriptedPrompter.h"
#include "tests/support/MoCatalogWriter.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

using namespace qorv;

class AppGuiHelperTest : public QObject {
    Q_OBJECT
private slots:
    // Each test starts from default settings, because the tests write into the shared Config()
    // (tab size, window sizes, font size).
    void init() { Config().SetDefaults(); }

    // Undoes what single tests may leave behind: the language chosen by TLang::SetLanguage, the
    // program folder pointed at a temporary catalogue folder, and any changed settings.
    void cleanup() {
        TLang::ResetForTesting();
        SetProgramFolderForTesting("");
        Config().SetDefaults();
    }

    // Only the exact, case-sensitive strings "dark" and "light" force a look; "Dark", "LIGHT",
    // empty, "auto" and "dark " with a trailing space all fall back to following the system.
    void colorModeFollowsTheSystemUnlessExactlyDarkOrLight() {
        struct Case {
            const char* setting;
            TColorMode mode;
        };
        const Case cases[] = {{"dark", TColorMode::ForceDark},    {"light", TColorMode::ForceLight},
                              {"Dark", TColorMode::FollowSystem}, {"LIGHT", TColorMode::FollowSystem},
                              {"", TColorMode::FollowSystem},     {"auto", TColorMode::FollowSystem},
                              {"dark ", TColorMode::FollowSystem}};
        for (const Case& c : cases) {
            QCOMPARE(ColorModeFromSetting(c.setting), c.mode);
            int asked = 0;
            // The lambda stands in for the system query: counting its calls shows the system is
            // asked only in FollowSystem, and its answer true makes FollowSystem come out dark.
            const bool dark = UseDarkColors(c.mode, [&asked] { return ++asked, true; });
            QCOMPARE(dark, c.mode != TColorMode::ForceLight);
            QCOMPARE(asked, c.mode == TColorMode::FollowSystem ? 1 : 0);
        }
    }

    // A link's colour is the palette's, read when it is drawn: it reads on both looks and follows a switch.
    void linksTakeThePalettesColourUnlessAskedOtherwiseInTheDarkLook() {
        TAppGuiHelper::SetColorModeAtStart("light");
        TAppGuiHelper::InitThemeColors();
        QWidget parent;
        // The caption is HTML-escaped ("<there>" becomes "&lt;there&gt;"), and in the light look
        // the "#ffffff" argument is left out of the markup, so the palette's link colour applies.
        const QLabel* link = TAppGuiHelper::LinkLabel("go", "Go <there>", &parent, "#ffffff");
        QCOMPARE(link->text(), QString("<a href=\"go\">Go &lt;there&gt;</a>"));
        TAppGuiHelper::SetColorModeAtStart("dark");
        TAppGuiHelper::InitThemeColors();
        // In the dark look the palette's link colour must be light (lightness above 120) to read
        // on a dark background.
        QVERIFY(QApplication::palette().color(QPalette::Link).lightness() > 120);
        QCOMPARE(TAppGuiHelper::LinkLabel("go", "Go", &parent)->text(), QString("<a href=\"go\">Go</a>"));
        // Only in the dark look does an explicit colour reach the anchor, as an inline style.
        QCOMPARE(TAppGuiHelper::LinkLabel("go", "Go", &parent, "#ffffff")->text(),
                 QString("<a href=\"go\" style=\"color: #ffffff;\">Go</a>"));
        // Puts the light look back, because the application palette stays changed after the test
        // ends.
        TAppGuiHelper::SetColorModeAtStart("light");
        TAppGuiHelper::InitThemeColors();
    }

    void themeColorsAndPaletteFollowTheSetting() {
        TAppGuiHelper::SetColorModeAtStart("dark");
        TAppGuiHelper::InitThemeColors();
        QVERIFY(ThemeColors().Dark);
        QCOMPARE(ThemeColors().Error, 0xFF3444u);
        // InitThemeColors also switches the application style to fusion.
        QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 100);

        TAppGuiHelper::SetColorModeAtStart("light");
        TAppGuiHelper::InitThemeColors();
        QVERIFY(!ThemeColors().Dark);
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() > 150);
    }

    // With no session bus address, SystemPrefersDark falls back to running a gsettings program
    // from PATH; PATH is narrowed to an empty temporary folder so only the fake script written
    // there can be found.
    void systemSchemeFromGsettingsWhenThereIsNoBus() {
        QTemporaryDir bin;
        const QByteArray path = qgetenv("PATH");
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("PATH", bin.path().toUtf8());
        QCOMPARE(SystemPrefersDark(), false); // no gsettings either
        for (const auto& [answer, dark] : {std::pair("'prefer-dark'", true), std::pair("'default'", false)}) {
            QFile script(bin.filePath("gsettings"));
            QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The fake script prints the quoted answer: 'prefer-dark' must read as dark, 'default'
            // as not dark.
            script.write(QByteArray("#!/bin/sh\necho \"") + answer + "\"\n");
            script.close();
            // Owner-execute permission is needed for the script to run; Truncate lets the second
            // pass overwrite the first script.
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QCOMPARE(SystemPrefersDark(), dark);
        }
        qputenv("PATH", path);
        // The bus address is put back only if it had a value, so an unset variable is not left set
        // to an empty string.
        if (!bus.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    }

    void scriptEditorFromTheSettings() {
        TAppGuiHelper::SetColorModeAtStart("dark");
        TAppGuiHelper::InitThemeColors();
        // 300 is over the cap and comes out as 256, and the 0 below comes out as 1: the tab width
        // is clamped to 1..256.
        Config().ScriptEditorTabSize = 300;
        Config().ScriptEditorFontSize = 13;
        QsciScintilla editor;
        TAppGuiHelper::SetupScriptEditor(&editor);
        QCOMPARE(editor.tabWidth(), 256);
        QVERIFY(editor.tabIndents());
        auto* lexer = qobject_cast<QsciLexerJavaScript*>(editor.lexer());
        QVERIFY(lexer);
        QCOMPARE(lexer->color(QsciLexerJavaScript::Keyword), QColor(0x96B7DB));
        QCOMPARE(lexer->color(QsciLexerJavaScript::DoubleQuotedString), QColor(0xF0C2C1));
        QCOMPARE(lexer->color(QsciLexerJavaScript::CommentLine), QColor(0xC6F0BF));
        QVERIFY(!lexer->font(QsciLexerJavaScript::Keyword).bold());
        QCOMPARE(lexer->font(QsciLexerJavaScript::Default).pointSize(), 13);
        // The editor's background is the Base colour of QLineEdit's palette, so it matches the
        // line edits of the same look.
        QCOMPARE(lexer->paper(QsciLexerJavaScript::Default), QApplication::palette("QLineEdit").color(QPalette::Base));
        const QsciCommandSet* commands = editor.standardCommands();
        // A key of 0 means no binding: DeleteWordLeft and LineDelete lose their shortcuts while
        // Undo keeps its own.
        QCOMPARE(commands->find(QsciCommand::DeleteWordLeft)->key(), 0);
        QCOMPARE(commands->find(QsciCommand::LineDelete)->key(), 0);
        QVERIFY(commands->find(QsciCommand::Undo)->key() != 0);

        TAppGuiHelper::SetColorModeAtStart("light");
        TAppGuiHelper::InitThemeColors();
        Config().ScriptEditorTabSize = 0;
        // The lexer pointer from the first setup is read again, so a second setup is expected to
        // recolour that same lexer for the light look.
        TAppGuiHelper::SetupScriptEditor(&editor);
        QCOMPARE(editor.tabWidth(), 1);
        QCOMPARE(lexer->color(QsciLexerJavaScript::Keyword), QColor(0x0000FF));
    }

    void geometryRoundTripUnderTheWindowName() {
        // Kept as the inside's place, the measure the window is given back by.
        QWidget window;
        window.setWindowFlags(Qt::Window);
        window.setGeometry(30, 40, 500, 350);
        TAppGuiHelper::SaveFormGeometry(&window, "GeometryWindow");
        // entry is a reference into Config(), so it shows the later saves without being fetched
        // again.
        const TWindowSize& entry = Config().GetWindowSize("GeometryWindow");
        // Stored as the client geometry: 500 x 350 at 30,40, not maximized.
        QCOMPARE(std::tuple(entry.Width, entry.Height, entry.Left, entry.Top, entry.Maximized),
                 std::tuple(500, 350, 30, 40, false));

        // Closed maximized: the last normal geometry stays as it was stored.
        Config().GetWindowSize("GeometryWindow").Width = 480;
        window.setWindowState(Qt::WindowMaximized);
        // Saving a maximized window updates only the Maximized flag; the width set to 480 by hand
        // survives instead of being replaced by the maximized size.
        TAppGuiHelper::SaveFormGeometry(&window, "GeometryWindow");
        QCOMPARE(std::tuple(entry.Width, entry.Height, entry.Maximized), std::tuple(480, 350, true));

        QWidget reopened;
        reopened.setWindowFlags(Qt::Window);
        // With no name given, RestoreFormGeometry looks the entry up by the widget's object name.
        reopened.setObjectName("GeometryWindow");
        TAppGuiHelper::RestoreFormGeometry(&reopened);
        QCOMPARE(reopened.size(), QSize(480, 350));
        QCOMPARE(reopened.geometry().topLeft(), QPoint(30, 40));
        QVERIFY(reopened.windowState().testFlag(Qt::WindowMaximized));
    }

    void firstDialogIsCentredOnItsOwnerAndFixedSizeIsKept() {
        QWidget owner;
        owner.setWindowFlags(Qt::Window);
        owner.setGeometry(100, 120, 600, 400);
        // An owner not shown yet, as the main window while it asks its start-up questions: the screen's centre.
        QDialog early(&owner);
        // A name never saved leaves the placement to the moment the dialog is shown.
        TAppGuiHelper::RestoreFormGeometry(&early, "NeverSavedEarly");
        early.resize(200, 100);
        early.show();
        // With its owner hidden the dialog is centred on the screen's available area: for 200 x
        // 100 the top-left is the centre minus (100, 50).
        QCOMPARE(early.geometry().topLeft(), early.screen()->availableGeometry().center() - QPoint(100, 50));
        early.hide();

        owner.show();
        QDialog dialog(&owner);
        TAppGuiHelper::RestoreFormGeometry(&dialog, "NeverSaved");
        // Placed when shown, with the size its layout (here: the code) gave it by then.
        dialog.resize(200, 100);
        dialog.show();
        // The frame centred: its sides are alike, so the inside is centred too.
        QCOMPARE(dialog.geometry().topLeft(), owner.frameGeometry().center() - QPoint(100, 50));
        QCOMPARE(dialog.size(), QSize(200, 100));

        // Larger than the screen: fitted to it and kept on it.
        QDialog large(&owner);
        TAppGuiHelper::RestoreFormGeometry(&large, "NeverSavedLarge");
        // 5000 pixels is wider than the screen, so the dialog must be shrunk and moved until its
        // frame lies inside the available area.
        large.resize(5000, 300);
        large.show();
        QApplication::processEvents(); // the second pass, once the window has its frame
        const QRect frame = large.frameGeometry(), screen = large.screen()->availableGeometry();
        QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                        .arg(frame.x())
                                                        .arg(frame.y())
                                                        .arg(frame.width())
                                                        .arg(frame.height())
                                                        .arg(screen.width())
                                                        .arg(screen.height())));

        QDialog fixed(&owner);
        // A fixed-size dialog saves no size (Width -1), and restoring ignores a stored 500 x 500,
        // keeping 300 x 200.
        fixed.setFixedSize(300, 200);
        TAppGuiHelper::SaveFormGeometry(&fixed, "Fixed");
        QCOMPARE(Config().GetWindowSize("Fixed").Width, -1);
        Config().GetWindowSize("Fixed").Width = 500;
        Config().GetWindowSize("Fixed").Height = 500;
        TAppGuiHelper::RestoreFormGeometry(&fixed, "Fixed");
        QCOMPARE(fixed.size(), QSize(300, 200));
    }

    void columnWidths() {
        struct Case {
            const char* text;
            QList<int> widths;
        };
        // Every column starts 100 wide in a 600-wide list; a value replaces a width only when the
        // count matches and it is a positive number narrower than the list, so -4 keeps 100 just
        // like 0 and "abc".
        const Case cases[] = {
            {"120,80", {100, 100, 100}},  // another number of columns
            {"0,abc,90", {100, 100, 90}}, // no number, no width
            {"700,50,60", {100, 50, 60}}, // not narrower than the list
            {"120,-4,80", {120, 100, 80}},
        };
        for (const Case& c : cases) {
            QTreeWidget list;
            list.setColumnCount(3);
            list.resize(600, 300);
            for (int column = 0; column < 3; ++column)
                list.header()->resizeSection(column, 100);
            TAppGuiHelper::LoadColumnWidths(list.header(), c.text);
            QList<int> widths;
            for (int column = 0; column < 3; ++column)
                widths << list.header()->sectionSize(column);
            QCOMPARE(widths, c.widths);
        }
        QTreeWidget list;
        list.setColumnCount(2);
        list.header()->resizeSection(0, 140);
        list.header()->resizeSection(1, 60);
        // Widths are saved as the section sizes joined by commas, without spaces.
        QCOMPARE(TAppGuiHelper::SaveColumnWidths(list.header()), QStringLiteral("140,60"));
    }

    // F1 and the Help entries open the installed user's guide at the topic's section in the desktop's viewer;
    // a guide that no program opens is said so, with where it lies.
    void helpOpensTheGuideAtTheTopicsSection() {
        QWidget form;
        form.setProperty(TAppGuiHelper::kHelpKeywordProperty, "settings");
        auto* page = new QWidget(&form);
        page->setProperty(TAppGuiHelper::kHelpKeywordProperty, "settings_program");
        auto* inPage = new QLineEdit(page);
        auto* own = new QLineEdit(page);
        own->setProperty(TAppGuiHelper::kHelpKeywordProperty, "tags_image");
        auto* emptyPage = new QWidget(&form);
        auto* inEmptyPage = new QLineEdit(emptyPage);
        // The control's own keyword wins; otherwise the nearest ancestor with one (the page);
        // otherwise the form's.
        QCOMPARE(TAppGuiHelper::HelpKeywordFor(&form, own), QStringLiteral("tags_image"));
        QCOMPARE(TAppGuiHelper::HelpKeywordFor(&form, inPage), QStringLiteral("settings_program"));
        QCOMPARE(TAppGuiHelper::HelpKeywordFor(&form, inEmptyPage), QStringLiteral("settings"));

        // TOpenedUrls records the URLs instead of launching a viewer, and TScriptedPrompter
        // records messages instead of showing them.
        test::TOpenedUrls openedUrls;
        const QList<QUrl>& opened = openedUrls.Urls;
        test::TScriptedPrompter prompter;
        TAppGuiHelper::ShowHelpForControl(&form, inPage);
        TAppGuiHelper::ShowHelpForControl(&form, own);
        // A null control falls back to the form's keyword, "settings".
        TAppGuiHelper::ShowHelpForControl(&form, nullptr);
        TAppGuiHelper::OpenUserGuide("gettingstarted");
        QCOMPARE(opened.size(), 4);
        QVERIFY(opened[0].isLocalFile());
        QVERIFY(QFileInfo(opened[0].toLocalFile()).isFile());
        QCOMPARE(QFileInfo(opened[0].toLocalFile()).fileName(), QString("UserGuide.md"));
        QStringList sections;
        for (const QUrl& url : opened)
            sections << url.fragment();
        // Keywords map to guide sections: "settings_program", "settings" and "gettingstarted" all
        // give "the-desktop-program", while "tags_image" gives "tags".
        QCOMPARE(sections, (QStringList{"the-desktop-program", "tags", "the-desktop-program", "the-desktop-program"}));
        // While opening succeeds, no message is shown.
        QVERIFY(prompter.Shown.isEmpty());

        // With Opens false the desktop open fails, which must produce exactly one message naming
        // the reason and the guide's local path.
        openedUrls.Opens = false;
        TAppGuiHelper::OpenUserGuide("tags");
        QCOMPARE(prompter.Shown.size(), 1);
        // Why, and where the guide is to be found by hand.
        const QString said = prompter.Shown[0].Text;
        QVERIFY2(said.startsWith("The user's guide could not be opened: no application for it was found."),
                 qPrintable(said));
        QVERIFY2(said.contains(opened[0].toLocalFile()), qPrintable(said));
    }

    // Installed, the guide lies under the prefix's share/doc/qorv, beside bin/.
    void guideIsFoundUnderThePrefix() {
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath("bin") && QDir(prefix.path()).mkpath("share/doc/qorv"));
        const QString guide = prefix.path() + "/share/doc/qorv/UserGuide.md";
        // The first candidate derived from prefix/bin is prefix/share/doc/qorv/UserGuide.md even
        // before the file exists; FindUserGuide returns it once it does.
        QCOMPARE(UserGuideCandidates(prefix.path() + "/bin").front(), guide);
        QFile file(guide);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(FindUserGuide(prefix.path() + "/bin"), guide);
    }

    void batchModeKeepsTheModeAcrossALanguageSwitch() {
        QTemporaryDir program;
        QDir(program.path()).mkpath("Lang");
        QFile catalogue(program.filePath("Lang/fr.mo"));
        QVERIFY(catalogue.open(QIODevice::WriteOnly));
        // A one-entry French catalogue: the context "lang.txtbatchmodemove" with source "Move",
        // translated as "Déplacer".
        const std::string bytes = test::BuildMo({{"lang.txtbatchmodemove\x04Move", "D\xC3\xA9placer"}});
        catalogue.write(bytes.data(), static_cast<qint64>(bytes.size()));
        catalogue.close();
        // The program folder points at the temporary folder so Lang/fr.mo is found there; cleanup
        // points it back.
        SetProgramFolderForTesting(program.path().toStdString());

        QComboBox combo;
        TAppGuiHelper::FillBatchModeCombo(&combo);
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.currentData().toInt(), 0);
        combo.setCurrentIndex(1);
        // The spy starts after choosing index 1, so any currentIndexChanged from the refill would
        // be counted.
        QSignalSpy changes(&combo, &QComboBox::currentIndexChanged);
        TLang::SetLanguage("fr");
        // Refilling after the language switch keeps the selection by its data (1) and shows
        // translated texts; "Rename" stays English because the catalogue has no entry for it.
        TAppGuiHelper::FillBatchModeCombo(&combo);
        QCOMPARE(combo.currentText(), QStringLiteral("D\u00e9placer"));
        QCOMPARE(combo.currentData().toInt(), 1);
        QCOMPARE(combo.itemText(0), QStringLiteral("Rename"));
        QCOMPARE(changes.count(), 0);

        // The same catalogue answers tr(): by key given as disambiguation, and not at all for other texts.
        InstallTranslators();
        QCOMPARE(QCoreApplication::translate("Any", "Move", "lang.txtbatchmodemove"), QStringLiteral("D\u00e9placer"));
        QCOMPARE(QCoreApplication::translate("Any", "Copy"), QStringLiteral("Copy"));
    }

    void applyToAndEncodingLists() {
        QComboBox applyTo;
        TAppGuiHelper::FillApplyToCombo(&applyTo);
        QCOMPARE(applyTo.count(), 3);
        QCOMPARE(applyTo.itemText(2), QStringLiteral("Name and extension"));
        QCOMPARE(applyTo.currentIndex(), 0);
        applyTo.setCurrentIndex(2);
        // Refilling keeps three entries, not six, and the chosen index 2.
        TAppGuiHelper::FillApplyToCombo(&applyTo);
        QCOMPARE(std::pair(applyTo.count(), applyTo.currentIndex()), std::pair(3, 2));

        QComboBox encoding;
        TAppGuiHelper::FillEncodingCombo(&encoding, "UTF-16LE");
        QCOMPARE(encoding.count(), 3);
        QCOMPARE(encoding.currentIndex(), 1);
        // The encoding name is matched case-sensitively: "UTF-16LE" selects index 1, "utf-16le"
        // finds nothing and leaves index 0.
        TAppGuiHelper::FillEncodingCombo(&encoding, "utf-16le");
        QCOMPARE(std::pair(encoding.count(), encoding.currentIndex()), std::pair(3, 0));
    }

    void buttonsPlacedRight() {
        QWidget parent;
        parent.resize(400, 100);
        QPushButton ok(&parent), cancel(&parent);
        ok.setGeometry(0, 60, 75, 25);
        cancel.setGeometry(0, 60, 80, 25);
        TAppGuiHelper::PlaceButtonsRight(&ok, &cancel);
        // Buttons are right-aligned with 10 pixel gaps: Cancel at 400 - 80 - 10 = 310 and OK 10
        // pixels to its left at 225.
        QCOMPARE(std::pair(ok.x(), cancel.x()), std::pair(400 - 80 - 10 - 75 - 10, 400 - 80 - 10));
        TAppGuiHelper::PlaceButtonRight(&ok);
        // Placed alone, OK sits at 400 - 75 - 10 = 315.
        QCOMPARE(ok.x(), 400 - 75 - 10);
    }
};

QORV_GUI_TEST_MAIN(AppGuiHelperTest)
#include "AppGuiHelperTest.moc"
