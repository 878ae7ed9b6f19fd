// The about box, the language choice, the first-use dialog, the add-folder choice and the name-collision rule
// dialog, the last one reached from the main window, whose rule it edits.
#include "core/Config.h"
#include "core/DataPaths.h"
#include "core/Lang.h"
#include "gui/core/GuiText.h"
#include "gui/dialogs/AboutDialog.h"
#include "gui/dialogs/AddFolderChoiceDialog.h"
#include "gui/dialogs/FirstUseDialog.h"
#include "gui/dialogs/NameCollisionRuleDialog.h"
#include "gui/dialogs/SelectLanguageDialog.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/QorvMain.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"
#include "support/WhenModal.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace qorv;

namespace {

constexpr int kRowFail = 0;
constexpr int kRowAppendNumber = 2;
constexpr int kRowAppendPattern = 5;

// Runs `handle` on the modal dialog of type T once it is open (polling, since exec() blocks the caller); a
// dialog that a failed check left open is cancelled, so that the test ends.
template <typename T> void WhenModal(std::function<void(T&)> handle) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, handle] {
        QPointer<T> dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->stop();
        poll->deleteLater();
        handle(*dialog);
        if (dialog && dialog->isVisible()) dialog->reject();
    });
    poll->start();
}

struct TToolPanel {
    QComboBox* Rule;
    QLineEdit* Separator;
    QLineEdit* Pattern;
    QLineEdit* Start;
};

TToolPanel ToolPanel(TQorvMain& window) {
    auto* rule = window.findChild<QComboBox*>("mnNameCollisionRule");
    // The panel's edits in the order they were made: separator, pattern, start.
    const auto edits = rule->parentWidget()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
    return {rule, edits.value(0), edits.value(1), edits.value(2)};
}

// The window on screen, `width` wide, where its tool strip takes clicks.
void ShowWindowSmallDialogs(TQorvMain& window, int width = 1024) {
    window.NoSaveOnClose = true;
    window.resize(width, 640);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

void WriteSmallDialogs(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A first start: no settings and no data file "update". The acceptance the tests run with comes back after it,
// and the program folder is the built program's, with the terms beside it.
struct TFirstStartFiles {
    const QString Config = Q(GetDataPath(TDataPathKind::Config));
    const QString Update = Q(GetDataPath(TDataPathKind::UpdateFile));

    TFirstStartFiles() {
        SetProgramFolderForTesting(S(QFileInfo(QORV_GUI_PROGRAM).absolutePath()));
        QFile::remove(Config);
        QFile::remove(Update);
    }
    ~TFirstStartFiles() {
        SetProgramFolderForTesting("");
        QFile::remove(Update);
        test::AcceptTermsOfUse();
        qorv::Config().Save();
    }
    TFirstStartFiles(const TFirstStartFiles&) = delete;
    TFirstStartFiles& operator=(const TFirstStartFiles&) = delete;
};

} // namespace

class SmallDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { test::ResetMainWindowSettings(); }

    void collisionDialogEditsTheWindowsRule() {
        auto window = test::MakeMainWindow();
        const TToolPanel panel = ToolPanel(*window);
        QVERIFY(panel.Rule && panel.Separator && panel.Pattern && panel.Start);
        bool seen = false;
        WhenModal<TfrmNameCollisionRule>([&](TfrmNameCollisionRule& dialog) {
            seen = true;
            QCOMPARE(dialog.RuleCombo()->count(), TNameCollisionRuleManager::RuleCount);
            QCOMPARE(dialog.RuleIndex(), kRowFail);
            QVERIFY(dialog.SeparatorPanel()->isHidden() && dialog.StartPanel()->isHidden());
            dialog.RuleCombo()->setCurrentIndex(kRowAppendNumber);
            QVERIFY(!dialog.SeparatorPanel()->isHidden() && !dialog.StartPanel()->isHidden());
            QVERIFY(dialog.PatternPanel()->isHidden());
            dialog.findChild<QLineEdit*>("mnuNameCollisionRuleSeparator")->setText("_");
            dialog.findChild<QLineEdit*>("mnuNameCollisionRuleStart")->setText("5");
            QVERIFY(test::ClickChild(dialog, "btnOK"));
        });
        // Reached from the rule's group folded into a drop-down, where the strip is short of room.
        ShowWindowSmallDialogs(*window, 700);
        QAction* command = window->Action("name_collision_rule");
        QTRY_VERIFY(test::ButtonOf(*window, command));
        QVERIFY(test::ClickButtonOf(*window, command));
        QVERIFY(seen);

        QCOMPARE(panel.Rule->currentIndex(), kRowAppendNumber);
        QCOMPARE(panel.Separator->text(), QString("_"));
        QCOMPARE(panel.Start->text(), QString("5"));
        QVERIFY(!panel.Separator->isHidden() && !panel.Start->isHidden() && panel.Pattern->isHidden());
        QVERIFY(dynamic_cast<TNameCollisionRuleAppendNumber*>(&window->CollisionRule()));
        // The values reach the rule at the next run, as those typed in the panel do.
        window->RunBatch(true);
        QCOMPARE(window->CollisionRule().Separator, std::string("_"));
        QCOMPARE(window->CollisionRule().StartValue, std::string("5"));
    }

    void cancelledCollisionDialogChangesNothing() {
        auto window = test::MakeMainWindow();
        const TToolPanel panel = ToolPanel(*window);
        panel.Rule->setCurrentIndex(kRowAppendPattern);
        panel.Pattern->setText("<Name>-copy");
        const TNameCollisionRule* rule = &window->CollisionRule();

        bool seen = false;
        WhenModal<TfrmNameCollisionRule>([&](TfrmNameCollisionRule& dialog) {
            seen = true;
            QCOMPARE(dialog.RuleIndex(), kRowAppendPattern);
            QCOMPARE(dialog.Pattern(), QString("<Name>-copy"));
            QVERIFY(!dialog.PatternPanel()->isHidden() && !dialog.SeparatorPanel()->isHidden());
            dialog.RuleCombo()->setCurrentIndex(kRowFail);
            QVERIFY(dialog.SeparatorPanel()->isHidden() && dialog.PatternPanel()->isHidden() &&
                    dialog.StartPanel()->isHidden());
            dialog.findChild<QLineEdit*>("mnuNameCollisionRulePattern")->setText("other");
            QVERIFY(test::ClickChild(dialog, "btnCancel"));
        });
        // Reached from the small menu's button, in the smallest menu size.
        Config().SetMenuSizing("supercompact");
        window->LayoutMenus();
        ShowWindowSmallDialogs(*window);
        QVERIFY(test::ClickChild(*window, "tbSmallMenuNameCollision"));
        QVERIFY(seen);
        QCOMPARE(panel.Rule->currentIndex(), kRowAppendPattern);
        QCOMPARE(panel.Pattern->text(), QString("<Name>-copy"));
        QCOMPARE(&window->CollisionRule(), rule);
    }

    void aboutBoxIsOneAtATime() {
        QCOMPARE(TAbout::ProgramNameText(false), QString("Quorvane 4.19"));
        QCOMPARE(TAbout::ProgramNameText(true), QString("Quorvane 4.19p"));
        auto window = test::MakeMainWindow();
        int boxes = 0;
        bool linksHidden = false;
        WhenModal<TAbout>([&](TAbout& about) {
            QCOMPARE(TAbout::Current(), &about);
            // Asking again while it is open makes no second box. (No click reaches the command then: the box
            // shuts the window off; a command that comes some other way must not open a second.)
            window->AboutCommand();
            boxes = static_cast<int>(window->findChildren<TAbout*>().size());
            linksHidden = about.findChild<QLabel*>("lblWebsiteLink")->isHidden() &&
                          about.findChild<QLabel*>("lblForumLink")->isHidden();
            QCOMPARE(about.findChild<QLabel*>("lblProgramName")->text(), QString("Quorvane 4.19"));
            QVERIFY(test::ClickChild(about, "btnClose"));
        });
        ShowWindowSmallDialogs(*window);
        QVERIFY(test::ClickCommand(*window, window->Action("help_about")));
        QCOMPARE(boxes, 1);
        QVERIFY(linksHidden); // no web site is configured
        QCOMPARE(TAbout::Current(), nullptr);
    }

    // The link blue is hard to read on the dark look: there the links take the text's colour, as the first-use
    // dialog's does.
    void aboutLinksFollowTheDarkLook() {
        Config().WebServiceHost = "example.org";
        for (const char* mode : {"dark", "light"}) {
            TAppGuiHelper::SetColorModeAtStart(mode);
            TAppGuiHelper::InitThemeColors();
            TAbout about(nullptr);
            const QString text = QApplication::palette().color(QPalette::WindowText).name();
            for (const char* name : {"lblWebsiteLink", "lblForumLink"}) {
                const QString link = about.findChild<QLabel*>(name)->text();
                QVERIFY2(link.contains("color: " + text) == (QString(mode) == "dark"), qPrintable(link));
            }
            TfrmFirstUse firstUse(nullptr);
            QCOMPARE(firstUse.findChild<QLabel*>("lblHelpGettingStarted")->text().contains("color: #ffffff"),
                     QString(mode) == "dark");
        }
    }

    void languageChoice() {
        // A stored language without a catalogue preselects English; OK stores the choice.
        Config().Language = "xx";
        {
            TSelectLanguage dialog(nullptr);
            QCOMPARE(dialog.LanguageCombo()->currentData().toString(), QString("en"));
            dialog.show();
            QVERIFY(test::ClickChild(dialog, "btnOK"));
        }
        QCOMPARE(Config().Language, std::string("en"));
        QVERIFY(TLang::IsDefaultLanguage());

        // OK with nothing chosen leaves everything as it was.
        Config().Language.clear();
        TSelectLanguage dialog(nullptr);
        dialog.LanguageCombo()->setCurrentIndex(-1);
        dialog.show();
        QVERIFY(test::ClickChild(dialog, "btnOK"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(Config().Language.empty());
    }

    void firstUseOkWaitsForTheTerms() {
        TfrmFirstUse dialog(nullptr);
        QVERIFY(!dialog.OkButton()->isEnabled());
        dialog.AcceptBox()->setChecked(true);
        QVERIFY(dialog.OkButton()->isEnabled());
        dialog.AcceptBox()->setChecked(false);
        QVERIFY(!dialog.OkButton()->isEnabled());
        QVERIFY(dialog.LicenseText()->isReadOnly());
    }

    // A first start asks for the terms before anything else; without OK the program ends and has written nothing.
    void firstStartEndsWithoutTheTerms_data() {
        QTest::addColumn<bool>("closed");
        QTest::newRow("Cancel (Escape)") << false;
        QTest::newRow("closed") << true;
    }
    void firstStartEndsWithoutTheTerms() {
        QFETCH(bool, closed);
        const TFirstStartFiles files;
        bool okAtFirst = true;
        bool languageAsked = false;
        QString terms;
        const auto watch = test::WhenModal<TfrmFirstUse>([&](TfrmFirstUse& dialog) {
            okAtFirst = dialog.OkButton()->isEnabled();
            terms = dialog.LicenseText()->toPlainText();
            if (closed)
                dialog.close();
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        TQorvMain::TStartupDialogs dialogs;
        dialogs.ChooseLanguage = [&](QWidget*) { return languageAsked = true; };
        QVERIFY_THROWS_EXCEPTION(EStartDeclined, TQorvMain({}, dialogs));
        QVERIFY(!okAtFirst);
        QVERIFY2(terms.contains("GNU General Public License"), qPrintable(terms));
        QVERIFY(!languageAsked);
        QVERIFY(!QFileInfo::exists(files.Config));
        QVERIFY(!QFileInfo::exists(files.Update));
    }

    void okRecordsTheAcceptanceAndTheNextStartAsksNothing() {
        const TFirstStartFiles files;
        int asked = 0;
        const auto answer = [&](TfrmFirstUse& dialog) {
            ++asked;
            QVERIFY(!dialog.OkButton()->isEnabled());
            QVERIFY(test::ClickOn(dialog.AcceptBox()));
            QVERIFY(dialog.OkButton()->isEnabled());
            QVERIFY(test::ClickOn(dialog.OkButton()));
        };
        auto watch = test::WhenModal<TfrmFirstUse>(answer);
        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        QCOMPARE(asked, 1);
        QCOMPARE(QSettings(files.Update, QSettings::IniFormat).value("license/accepted").toString(), QString("4.19"));
        window.reset();

        watch = test::WhenModal<TfrmFirstUse>(answer);
        window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        QTest::qWait(50); // time for the watch to see a dialog, were there one
        QCOMPARE(asked, 1);
    }

    // What spares the dialog: the installer's record, or an acceptance from 4.17 on in the data file "update".
    void recordsThatSpareTheDialog_data() {
        QTest::addColumn<QByteArray>("update");
        QTest::addColumn<QByteArray>("global");
        QTest::addColumn<bool>("asked");
        QTest::newRow("nothing recorded") << QByteArray() << QByteArray() << true;
        QTest::newRow("this version") << QByteArray("[license]\naccepted=4.19\n") << QByteArray() << false;
        QTest::newRow("4.17") << QByteArray("[license]\naccepted=4.17\n") << QByteArray() << false;
        QTest::newRow("a later major version") << QByteArray("[license]\naccepted=5.00\n") << QByteArray() << false;
        QTest::newRow("4.16") << QByteArray("[license]\naccepted=4.16.3\n") << QByteArray() << true;
        QTest::newRow("no version") << QByteArray("[license]\naccepted=yes\n") << QByteArray() << true;
        QTest::newRow("other section") << QByteArray("[update]\naccepted=4.19\n") << QByteArray() << true;
        QTest::newRow("unreadable") << QByteArray("folder") << QByteArray() << true;
        QTest::newRow("installer") << QByteArray() << QByteArray("[license]\r\naccepted=install\r\n") << false;
        QTest::newRow("installer, other case")
            << QByteArray() << QByteArray("[license]\r\naccepted=Install\r\n") << true;
    }
    void recordsThatSpareTheDialog() {
        QFETCH(QByteArray, update);
        QFETCH(QByteArray, global);
        QFETCH(bool, asked);
        const TFirstStartFiles files;
        if (update == "folder")
            QVERIFY(QDir().mkpath(files.Update));
        else if (!update.isEmpty())
            WriteSmallDialogs(files.Update, update);
        QTemporaryDir program;
        SetProgramFolderForTesting(S(program.path()));
        if (!global.isEmpty()) WriteSmallDialogs(program.path() + "/globalsettings", global);
        Config().GlobalSettings.Reload();
        bool shown = false;
        const auto watch = test::WhenModal<TfrmFirstUse>([&](TfrmFirstUse& dialog) {
            shown = true;
            dialog.reject();
        });
        std::unique_ptr<TQorvMain> window;
        try {
            window = test::MakeMainWindow();
            window->NoSaveOnClose = true;
            QTest::qWait(50);
        } catch (const EStartDeclined&) {
        }
        SetProgramFolderForTesting("");
        Config().GlobalSettings.Reload();
        QCOMPARE(shown, asked);
        QCOMPARE(window == nullptr, asked);
        if (update == "folder") QDir(files.Update).removeRecursively();
    }

    // The terms come from the file beside the program; when that cannot be read (or says nothing), the same
    // terms built into the program stand in, so that nobody is asked to accept an empty box.
    void firstUseShowsTheBuiltInTermsWhenTheFileCannotBeRead_data() {
        QTest::addColumn<QByteArray>("beside"); // empty: no file; "folder": a folder in its place
        QTest::addColumn<bool>("itsOwn");       // the file's text is shown, not the built-in one
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("a folder") << QByteArray("folder") << false;
        QTest::newRow("blank") << QByteArray(" \n\n") << false;
        QTest::newRow("terms of its own") << QByteArray("Other terms\n") << true;
    }
    void firstUseShowsTheBuiltInTermsWhenTheFileCannotBeRead() {
        QFETCH(QByteArray, beside);
        QFETCH(bool, itsOwn);
        QTemporaryDir program;
        SetProgramFolderForTesting(S(program.path()));
        const auto restore = qScopeGuard([] { SetProgramFolderForTesting(""); });
        const QString license = program.path() + "/license.txt";
        if (beside == "folder")
            QVERIFY(QDir().mkpath(license));
        else if (!beside.isEmpty())
            WriteSmallDialogs(license, beside);

        const QString shown = TfrmFirstUse(nullptr).LicenseText()->toPlainText();
        // The repository's terms, as the build puts them beside the program.
        QFile built(QFileInfo(QORV_GUI_PROGRAM).absolutePath() + "/license.txt");
        QVERIFY(built.open(QIODevice::ReadOnly | QIODevice::Text));
        QCOMPARE(shown, itsOwn ? QString::fromUtf8(beside) : QString::fromUtf8(built.readAll()));
    }

    // An acceptance that cannot be written ("update" is a folder here) is told in a warning, and the program
    // starts all the same.
    void acceptanceThatCannotBeRecordedIsTold() {
        const TFirstStartFiles files;
        QVERIFY(QDir().mkpath(files.Update));
        const auto removeFolder = qScopeGuard([&files] { QDir(files.Update).removeRecursively(); });
        test::TScriptedPrompter prompter;
        const auto watch = test::WhenModal<TfrmFirstUse>([](TfrmFirstUse& dialog) {
            QVERIFY(test::ClickOn(dialog.AcceptBox()));
            QVERIFY(test::ClickOn(dialog.OkButton()));
        });
        auto window = test::MakeMainWindow();
        window->NoSaveOnClose = true;
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Kind, TMessageKind::Warning);
        QCOMPARE(prompter.Shown[0].Text, "The acceptance of the license terms could not be saved in \"" + files.Update +
                                             "\".\n\nThe license terms will be shown again at the next start.");
    }

    // "Add the folders" with neither box ticked names both boxes and keeps the dialog open.
    void addFolderChoiceWithoutABoxNamesBoth() {
        test::TScriptedPrompter prompter;
        TfrmAddFolderChoice dialog(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const auto find = [&dialog](const QString& text) {
            for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
                if (WithoutAmpersands(button->text()) == text) return button;
            return static_cast<QAbstractButton*>(nullptr);
        };
        // On the box itself: the row is wider than its text.
        const auto tick = [](QAbstractButton* box) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        };
        tick(find("Add the folders"));
        QVERIFY(find("Add the folders")->isChecked());
        for (const char* box : {"Add root folders", "Add subfolders"})
            if (find(box)->isChecked()) tick(find(box));
        QVERIFY(!find("Add root folders")->isChecked() && !find("Add subfolders")->isChecked());
        QTest::mouseClick(find("OK"), Qt::LeftButton);
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Kind, TMessageKind::Error);
        QCOMPARE(prompter.Shown[0].Text, QString(R"(You must enable either "Add root folders" or "Add subfolders")"));
        QVERIFY(dialog.isVisible());
    }
};

QORV_GUI_TEST_MAIN(SmallDialogsTest)
#include "SmallDialogsTest.moc"
