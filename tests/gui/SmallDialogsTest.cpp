// The about box, the language choice, the first-use dialog and the name-collision rule dialog, the last one
// reached from the main window, whose rule it edits.
#include "core/Config.h"
#include "core/Lang.h"
#include "gui/dialogs/AboutDialog.h"
#include "gui/dialogs/FirstUseDialog.h"
#include "gui/dialogs/NameCollisionRuleDialog.h"
#include "gui/dialogs/SelectLanguageDialog.h"
#include "gui/main/QorvMain.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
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
            dialog.accept();
        });
        window->Action("name_collision_rule")->trigger();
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
            dialog.reject();
        });
        // Reached from the small menu's button.
        auto* button = window->findChild<QToolButton*>("tbSmallMenuNameCollision");
        QVERIFY(button);
        button->click();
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
            // Asking again while it is open makes no second box.
            window->AboutCommand();
            boxes = static_cast<int>(window->findChildren<TAbout*>().size());
            linksHidden = about.findChild<QLabel*>("lblWebsiteLink")->isHidden() &&
                          about.findChild<QLabel*>("lblForumLink")->isHidden();
            QCOMPARE(about.findChild<QLabel*>("lblProgramName")->text(), QString("Quorvane 4.19"));
            about.findChild<QPushButton*>("btnClose")->click();
        });
        window->Action("help_about")->trigger();
        QCOMPARE(boxes, 1);
        QVERIFY(linksHidden); // no web site is configured
        QCOMPARE(TAbout::Current(), nullptr);
    }

    void languageChoice() {
        // A stored language without a catalogue preselects English; OK stores the choice.
        Config().Language = "xx";
        {
            TSelectLanguage dialog(nullptr);
            QCOMPARE(dialog.LanguageCombo()->currentData().toString(), QString("en"));
            dialog.accept();
        }
        QCOMPARE(Config().Language, std::string("en"));
        QVERIFY(TLang::IsDefaultLanguage());

        // OK with nothing chosen leaves everything as it was.
        Config().Language.clear();
        TSelectLanguage dialog(nullptr);
        dialog.LanguageCombo()->setCurrentIndex(-1);
        dialog.accept();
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

    void startUpShowsNoFirstUseDialog() {
        // A first start: no settings, no data file of the update check.
        Config().SetDefaults();
        Config().Save();
        QStringList modals;
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modals << modal->metaObject()->className();
                modal->close();
            }
        });
        watch.start();
        TQorvMain::TStartupDialogs dialogs;
        dialogs.ChooseLanguage = [](QWidget*) { return true; };
        auto window = test::MakeMainWindow({}, dialogs);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(50);
        QVERIFY2(modals.isEmpty(), qPrintable(modals.join(", ")));
        QVERIFY(window->findChildren<TfrmFirstUse*>().isEmpty());
    }
};

QORV_GUI_TEST_MAIN(SmallDialogsTest)
#include "SmallDialogsTest.moc"
