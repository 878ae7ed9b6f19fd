// The tool strip on its own, with actions made from the command table as the window makes them: every command
// stays reachable at every width (a button in sight, or an entry of its group's drop-down), the groups never take
// more than two rows while folding can prevent it, and the sizing commands reach the settings.
#include "gui/main/ToolStrip.h"

#include "core/Config.h"
#include "gui/core/CommandRegistry.h"
#include "support/GuiTestEnvironment.h"
#include "support/UserInput.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <memory>

using namespace qorv;

namespace {

constexpr TCommandGroup kStripGroups[] = {TCommandGroup::Add,     TCommandGroup::List,
                                          TCommandGroup::Options, TCommandGroup::NameCollisionRule,
                                          TCommandGroup::Tools,   TCommandGroup::Help};

bool InStrip(TCommandGroup group) {
    return std::find(std::begin(kStripGroups), std::end(kStripGroups), group) != std::end(kStripGroups);
}

// The strip inside a window of the width asked for, laid out as the window lays it out.
struct TStripHost {
    QWidget window;
    std::map<QString, QAction*> actions;
    TToolStrip* strip = nullptr;

    TStripHost() {
        for (const TCommandInfo& command : MainWindowCommands().All()) {
            auto* action = new QAction(command.Caption, &window);
            action->setObjectName(command.Id);
            action->setCheckable(command.Checkable);
            actions[command.Id] = action;
        }
        auto* layout = new QVBoxLayout(&window);
        strip = new TToolStrip([this](const QString& id) { return actions.at(id); }, &window);
        layout->addWidget(strip);
        layout->addStretch();
    }

    void Show(int width) {
        strip->LayoutMenus();
        window.resize(width, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (int i = 0; i < 3; ++i)
            QTest::qWait(10);
    }

    // Where a command can be reached: a button in sight, whole, or its group's drop-down in sight.
    QStringList Unreachable() const {
        QStringList missing;
        for (const TCommandInfo& command : MainWindowCommands().All()) {
            QAction* action = actions.at(command.Id);
            if (!InStrip(command.Group) || !action->isVisible()) continue;
            bool reached = false;
            for (QToolButton* button : strip->findChildren<QToolButton*>()) {
                if (!button->isVisible() || button->visibleRegion().boundingRect() != button->rect()) continue;
                if (button->defaultAction() == action || (button->menu() && button->menu()->actions().contains(action)))
                    reached = true;
            }
            if (!reached) missing << command.Id;
        }
        return missing;
    }
};

} // namespace

class ToolStripTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        Config().SetDefaults();
        Config().Language = "en";
        Config().SetMenuSizing("compact");
    }

    void aStripWideEnoughShowsEveryGroupWholeInOneRow() {
        TStripHost host;
        host.Show(600);
        host.Show(host.strip->NeededWidth() + 40);
        QCOMPARE(host.strip->FoldedGroups(), 0);
        QCOMPARE(host.strip->ToolRows(), 1);
        QCOMPARE(host.Unreachable(), QStringList());
    }

    void narrowerGroupsWrapThenFoldFromTheLastAndEveryCommandStaysReachable() {
        TStripHost host;
        int mostFolded = 0;
        for (int width : {1400, 1100, 1024, 800, 640, 520, 400}) {
            host.Show(width);
            const QString at = QStringLiteral("at %1 px").arg(width);
            QVERIFY2(host.strip->ToolRows() <= 2 || host.strip->FoldedGroups() == 6, qPrintable(at));
            QVERIFY2(host.strip->FoldedGroups() >= mostFolded, qPrintable(at));
            mostFolded = host.strip->FoldedGroups();
            QVERIFY2(host.Unreachable().isEmpty(), qPrintable(at + ": " + host.Unreachable().join(", ")));
            // The last groups are the folded ones, each a drop-down of its group's commands.
            for (int group = 0; group < 6; ++group) {
                const bool folded = group >= 6 - host.strip->FoldedGroups();
                auto* fold = host.strip->findChild<QToolButton*>(QStringLiteral("pnlMenu%1Folded").arg(group));
                QVERIFY(fold);
                QCOMPARE(fold->isVisible(), folded);
            }
        }
        QVERIFY2(mostFolded > 0, "the narrowest strip folds at least one group");
        // Wide again, every group unfolds.
        host.Show(host.strip->NeededWidth() + 40);
        QCOMPARE(host.strip->FoldedGroups(), 0);
    }

    void aFoldedGroupsDropDownHoldsItsCommandsInOrder() {
        TStripHost host;
        host.Show(400);
        auto* tools = host.strip->findChild<QToolButton*>("pnlMenu4Folded");
        QVERIFY(tools && tools->isVisible() && tools->menu());
        QStringList expected, shown;
        for (const TCommandInfo& command : MainWindowCommands().All())
            if (command.Group == TCommandGroup::Tools) expected << command.Id;
        for (const QAction* action : tools->menu()->actions())
            shown << action->objectName();
        QCOMPARE(shown, expected);
        // The rule group folds into the command that opens the rule dialog.
        if (host.strip->FoldedGroups() >= 3) {
            auto* rule = host.strip->findChild<QToolButton*>("pnlMenu3Folded");
            QCOMPARE(rule->defaultAction(), host.actions.at("name_collision_rule"));
            QCOMPARE(rule->text(), QString("Name collision rule"));
        }
    }

    // The up arrow beside the full groups takes them into the small menu, whose down arrow brings back the size
    // used before (compact or normal); each shows only where it can be used.
    void theCollapseArrowGoesToTheSmallMenuAndTheExpandArrowBack() {
        TStripHost host;
        QObject::connect(host.strip, &TToolStrip::menuSettingsChanged, host.strip, &TToolStrip::LayoutMenus);
        host.Show(1200);
        auto* collapse = host.strip->findChild<QToolButton*>("imgSmallMenuCollapse");
        auto* expand = host.strip->findChild<QToolButton*>("imgSmallMenuExpand");
        QVERIFY(collapse && expand);
        for (const char* before : {"compact", "normal"}) {
            Config().SetMenuSizing(before);
            host.strip->LayoutMenus();
            QVERIFY(collapse->isVisible() && !expand->isVisible());
            QTest::mouseClick(collapse, Qt::LeftButton);
            QCOMPARE(Config().MenuSizing, std::string("supercompact"));
            QCOMPARE(Config().MenuSizing2, std::string(before));
            QVERIFY(host.strip->SmallMenu()->isVisible() && !collapse->isVisible());
            QCOMPARE(host.strip->ToolRows(), 0);
            QTest::mouseClick(expand, Qt::LeftButton);
            QCOMPARE(Config().MenuSizing, std::string(before));
            QVERIFY(!host.strip->SmallMenu()->isVisible() && collapse->isVisible());
        }
    }

    // The small menu's buttons, left to right, are the groups with the imports before Help; the Import button
    // drops down the two CSV imports and runs the one clicked.
    void theSmallMenuHasAnImportButtonThatDropsDownTheImports() {
        Config().SetMenuSizing("supercompact");
        TStripHost host;
        host.Show(1024);
        QVERIFY(host.strip->SmallMenu()->isVisible());
        QList<QToolButton*> buttons;
        for (QToolButton* button : host.strip->SmallMenu()->findChildren<QToolButton*>())
            if (button->isVisible() && !button->text().isEmpty()) buttons << button;
        std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        QStringList captions;
        for (const QToolButton* button : buttons)
            captions << button->text();
        QCOMPARE(captions, (QStringList{"Add", "List", "Options", "Name collision rule", "Tools", "Import", "Help"}));

        auto* import = host.strip->SmallMenu()->findChild<QToolButton*>("tbSmallMenuImport");
        QVERIFY(import);
        QStringList offered;
        const auto look = test::WhenMenu([&offered](QMenu& menu) {
            for (const QAction* action : menu.actions())
                if (action->isVisible()) offered << action->text();
            menu.close();
        });
        QVERIFY(test::ClickOn(import));
        QTRY_VERIFY2(!offered.isEmpty(), "the Import button's drop-down to open");
        QCOMPARE(offered, (QStringList{"Files from CSV", "Data from CSV"}));
        for (const char* id : {"import_files_csv", "import_data_csv"}) {
            QSignalSpy triggered(host.actions.at(id), &QAction::triggered);
            QVERIFY(test::ChooseFromMenu([import] { return test::ClickOn(import); }, {host.actions.at(id)->text()}));
            QCOMPARE(triggered.count(), 1);
        }
        // Unavailable with the command it stands for.
        host.actions.at("import")->setEnabled(false);
        QVERIFY(!import->isEnabled());
    }

    // The strip's right-click menu sets the sizing and the group names; the small menu's arrow goes back.
    void sizingCommandsChangeTheSettingsAndTheExpandButtonGoesBack() {
        TStripHost host;
        host.Show(1200);
        QSignalSpy changed(host.strip, &TToolStrip::menuSettingsChanged);
        const auto layoutMenu = [&host](const QStringList& path) {
            return test::ChooseFromContextMenu(host.strip, path, QPoint(2, 2));
        };
        QVERIFY(layoutMenu({"Menu sizing", "Super compact"}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(Config().MenuSizing, std::string("supercompact"));
        host.strip->LayoutMenus();
        QVERIFY(host.strip->SmallMenu()->isVisible());
        QCOMPARE(host.strip->ToolRows(), 0);
        QCOMPARE(host.Unreachable(), QStringList());
        QVERIFY(test::ClickOn(host.strip->findChild<QToolButton*>("imgSmallMenuExpand")));
        QCOMPARE(Config().MenuSizing, std::string("compact"));
        host.strip->LayoutMenus();
        QVERIFY(!host.strip->SmallMenu()->isVisible());
        Config().MenuGroupNames = false;
        QVERIFY(layoutMenu({"Show menu group names"}));
        QCOMPARE(Config().MenuGroupNames, true);
        QCOMPARE(changed.count(), 3);
    }
};

QORV_GUI_TEST_MAIN(ToolStripTest)
#include "ToolStripTest.moc"
