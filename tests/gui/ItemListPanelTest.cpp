// The item list on its own, for a host that is not the main window: adding files into the host's list, the
// signals the window follows, moving items by CSV rows, and the commands that need a current item.
#include "gui/main/ItemListPanel.h"
#include "core/BatchList.h"
#include "core/Config.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "gui/core/CsvImport.h"
#include "gui/core/ListGuard.h"
#include "gui/main/ItemGridView.h"
#include "support/GuiTestEnvironment.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"
#include "support/WhenModal.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <utility>

using namespace qorv;

namespace {

class TFakeListHost final : public TItemListHost {
public:
    TFakeListHost() {
        for (const char* id :
             {"add_files", "list_top", "list_up", "list_down", "list_bottom", "list_load", "list_export", "list_clear",
              "list_find", "list_refresh", "pair_renaming", "thumbnails"}) {
            auto action = std::make_unique<QAction>(id);
            action->setObjectName(id);
            action->setCheckable(QString(id) == "pair_renaming" || QString(id) == "thumbnails");
            commands[id] = std::move(action);
        }
    }

    TBatchList& ListItems() override { return list; }
    bool ListHoldsFiles() const override { return true; }
    TRunContext& ListContext() override { return context; }
    QAction* Command(const QString& id) const override {
        const auto found = commands.find(id);
        return found == commands.end() ? nullptr : found->second.get();
    }
    void MarkChanged() override { ++changes; }
    void RefreshRows(bool, bool, int firstRow, int lastRow) override { refreshed << firstRow << lastRow; }
    void UpdateStatusCounts() override { ++statusCounts; }
    TListGuard& ListGuard() override { return guard; }

    std::map<QString, std::unique_ptr<QAction>> commands;
    TListGuard guard;
    TBatchList list;
    TRunContext context;
    int changes = 0;
    int statusCounts = 0;
    QList<int> refreshed;
};

QStringList MakeFilesItemListPanel(const QString& folder, const QStringList& names) {
    QStringList paths;
    for (const QString& name : names) {
        QFile file(folder + '/' + name);
        file.open(QIODevice::WriteOnly);
        paths << file.fileName();
    }
    return paths;
}

// A panel over the host's list with the file columns, its popups built, as the window sets it up.
struct TFixtureItemListPanel {
    TFakeListHost host;
    TItemListPanel panel{host, nullptr};
    TFixtureItemListPanel() {
        panel.Grid().Helper().SetColumns(&Config().FileColumns);
        panel.Grid().Helper().SetItems(&host.list);
        panel.BuildListCommands();
    }
    // On screen, where the grid takes clicks.
    void Show() {
        panel.resize(800, 400);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
    }
    // The entry of `path` in the list's popup, opened by a right-click on the row `row`.
    bool ChooseFromPopup(int row, const QStringList& path) {
        TItemGridView& grid = panel.Grid();
        const QPoint at = grid.visualRect(grid.model()->index(row, 1)).center();
        return test::ChooseFromContextMenu(grid.viewport(), path, at);
    }
};

} // namespace

class ItemListPanelTest : public QObject {
    Q_OBJECT

private slots:
    void init() { Config().SetDefaults(); }

    void addedFilesGoIntoTheHostsListBetweenTheTwoSignals() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        TFixtureItemListPanel fixture;
        QSignalSpy started(&fixture.panel, &TItemListPanel::addStarted);
        QSignalSpy ended(&fixture.panel, &TItemListPanel::addEnded);
        const QStringList files = MakeFilesItemListPanel(folder.path(), {"a.txt", "b.txt"});

        fixture.panel.AddFiles(files);
        QCOMPARE(fixture.host.list.Count(), 2);
        QCOMPARE(QString::fromStdString(fixture.host.list.GetItem(1).FullPath), files[1]);
        QCOMPARE(started.count(), 1);
        QCOMPARE(ended.count(), 1);
        QVERIFY(!fixture.panel.Adding());
        // The new rows (1-based) are tested.
        QCOMPARE(fixture.host.refreshed, (QList<int>{1, 2}));
        QCOMPARE(fixture.panel.Grid().model()->rowCount(), 2);

        // A name already listed is counted and told, not added twice.
        fixture.panel.AddFiles({files[0]});
        QCOMPARE(fixture.host.list.Count(), 2);
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Text, QString("1 of the items are already in the list"));

        // Above the list's limit nothing is added, and the add does not count as ended.
        Config().ListLimit = 2;
        fixture.panel.AddFiles(MakeFilesItemListPanel(folder.path(), {"c.txt"}));
        QCOMPARE(fixture.host.list.Count(), 2);
        QCOMPARE(started.count(), 3);
        QCOMPARE(ended.count(), 2);

        fixture.panel.ClearItems();
        QCOMPARE(fixture.host.list.Count(), 0);
        QVERIFY(fixture.host.statusCounts > 0);
    }

    // The list popup words three of the tool menus' commands its own way; its entries run them and follow their
    // state.
    void popupEntriesOfTheToolMenusHaveTheirOwnCaptions() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        TFixtureItemListPanel fixture;
        fixture.panel.AddFiles(MakeFilesItemListPanel(folder.path(), {"a.txt"}));
        fixture.Show();
        QStringList captions;
        for (const QAction* action : fixture.panel.ListPopup()->actions())
            if (!action->isSeparator() && !action->menu()) captions << action->text();
        for (const char* caption : {"Add...", "Load List...", "Clear List"})
            QVERIFY2(captions.contains(caption), qPrintable(captions.join(" | ")));
        for (const auto& [name, id] : {std::pair{"mniListAdd", "add_files"}, std::pair{"mniListLoad", "list_load"},
                                       std::pair{"mniListClear", "list_clear"}}) {
            QAction* entry = fixture.panel.ListPopup()->findChild<QAction*>(name);
            QVERIFY2(entry, name);
            QSignalSpy ran(fixture.host.commands[id].get(), &QAction::triggered);
            QVERIFY(fixture.ChooseFromPopup(0, {name}));
            QCOMPARE(ran.size(), 1);
            fixture.host.commands[id]->setEnabled(false);
            QVERIFY(!entry->isEnabled());
            fixture.host.commands[id]->setEnabled(true);
            QVERIFY(entry->isEnabled());
        }
    }

    void csvRowsPutTheirItemsFirstInRowOrder() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        TFixtureItemListPanel fixture;
        const QStringList files = MakeFilesItemListPanel(folder.path(), {"a.txt", "b.txt", "c.txt"});
        fixture.panel.AddFiles(files);
        TCsvNamePairs pairs;
        pairs.OriginalPaths = {files[2], folder.path() + "/missing.txt", files[0]};
        pairs.NewNames = {"C", "M", "A"};
        QCOMPARE(fixture.panel.MoveCsvItemsToFront(pairs), (QStringList{"C", "A"}));
        QStringList order;
        for (int i = 0; i < fixture.host.list.Count(); ++i)
            order << QString::fromStdString(fixture.host.list.GetItem(i).FullPath);
        QCOMPARE(order, (QStringList{files[2], files[0], files[1]}));
    }

    void theCurrentItemEnablesTheMoveCommandsAndIsFoundById() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        TFixtureItemListPanel fixture;
        fixture.Show();
        QSignalSpy selection(&fixture.panel, &TItemListPanel::selectionChanged);
        fixture.panel.AddFiles(MakeFilesItemListPanel(folder.path(), {"a.txt", "b.txt"}));
        QVERIFY(!fixture.host.Command("list_up")->isEnabled());
        QVERIFY(!fixture.panel.CurrentItem());

        TItemGridView& grid = fixture.panel.Grid();
        grid.setCurrentIndex(grid.model()->index(1, 1));
        grid.selectRow(1);
        QVERIFY(selection.count() > 0);
        TRenInfo& second = fixture.host.list.GetItem(1);
        QCOMPARE(fixture.panel.CurrentItem(), &second);
        for (const char* id : {"list_top", "list_up", "list_down", "list_bottom"})
            QVERIFY(fixture.host.Command(id)->isEnabled());
        QCOMPARE(fixture.panel.ItemById(second.Id), &second);
        QCOMPARE(fixture.panel.ItemById(fixture.host.list.GetItem(0).Id), &fixture.host.list.GetItem(0));
        QCOMPARE(fixture.panel.ItemById(0), nullptr);

        // The host's move command, in the popup, moves the current row.
        QVERIFY(fixture.ChooseFromPopup(1, {"Move Selected", "list_top"}));
        QCOMPARE(&fixture.host.list.GetItem(0), &second);

        // Marks are turned over in the host's list; a new name asks the host for a test. Pair renaming is the
        // host's command (the window's tool strip shows it): the panel acts on its trigger.
        QVERIFY(fixture.ChooseFromPopup(0, {"Mark", "mniInverseMarks"}));
        QVERIFY(!fixture.host.list.GetItem(0).Checked);
        fixture.host.Command("pair_renaming")->trigger();
        QCOMPARE(fixture.host.changes, 1);
        QCOMPARE(fixture.host.Command("pair_renaming")->isChecked(), Config().PairRename);
    }

    // "Sort by > Pattern..." orders the items by the pattern's value in natural order ("9" before "10"), equal
    // values keeping their order; a pattern that cannot be prepared shows status 116's text and leaves the
    // order as it was.
    void sortByPatternOrdersByTheValueNaturally() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        TFixtureItemListPanel fixture;
        QStringList files;
        for (const auto& [name, size] : {std::pair{"a.txt", 10}, {"b.txt", 9}, {"c.txt", 10}, {"d.txt", 100}}) {
            QFile file(folder.path() + '/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(size, 'x'));
            files << file.fileName();
        }
        fixture.panel.AddFiles(files);
        fixture.Show();
        const auto names = [&fixture] {
            QStringList names;
            for (int i = 0; i < fixture.host.list.Count(); ++i)
                names << QFileInfo(QString::fromStdString(fixture.host.list.GetItem(i).FullPath)).fileName();
            return names;
        };
        QCOMPARE(names(), QStringList({"a.txt", "b.txt", "c.txt", "d.txt"}));
        const auto sortBy = [&fixture](const QString& pattern) {
            const auto answer = test::WhenModal<QDialog>([pattern](QDialog& dialog) {
                dialog.findChild<QLineEdit*>("edtPattern")->setText(pattern);
                QVERIFY(test::ClickChild(dialog, "btnOK"));
            });
            QVERIFY(fixture.ChooseFromPopup(0, {"Sort by", "mniSortByPattern"}));
        };

        fixture.host.refreshed.clear();
        sortBy("<FileSize>");
        const QStringList sorted{"b.txt", "a.txt", "c.txt", "d.txt"};
        QCOMPARE(names(), sorted);
        QCOMPARE(fixture.host.refreshed, (QList<int>{-1, -1}));
        QVERIFY(prompter.Shown.isEmpty());

        sortBy("<FileSize");
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Text, QString("Invalid tag"));
        QCOMPARE(names(), sorted);
    }
};

QORV_GUI_TEST_MAIN(ItemListPanelTest)
#include "ItemListPanelTest.moc"
