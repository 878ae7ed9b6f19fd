// The left panel's pages on their own, for a host that is not the main window: the page buttons and the
// commands they show, the methods page the host gives, the folder panel's paths, and the item pages fed from
// the host's current item.
#include "gui/main/LeftPanelPages.h"
#include "core/BatchList.h"
#include "core/Config.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "gui/main/FolderPanel.h"
#include "gui/main/ItemDetails.h"
#include "gui/main/ItemPreview.h"
#include "support/GuiTestEnvironment.h"
#include "support/UserInput.h"

#include <QAction>
#include <QFile>
#include <QGridLayout>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <map>
#include <memory>

using namespace qorv;

namespace {

// Stands in for the main window: four checkable page commands keyed by id, a batch list, a run
// context, and a current-item pointer that the tests set directly.
class TFakePagesHost final : public TLeftPagesHost {
public:
    TFakePagesHost() {
        // Each page command needs an action of its own, and it is checkable so that it can hold
        // the checked state the tests read back after each click.
        for (const char* id : {"left_methods", "left_folders", "left_details", "left_preview"}) {
            auto action = std::make_unique<QAction>(id);
            action->setCheckable(true);
            commands[id] = std::move(action);
        }
    }

    // Uses find rather than operator[], so an unknown id gives null instead of adding an empty
    // entry to the map.
    QAction* Command(const QString& id) const override {
        const auto found = commands.find(id);
        return found == commands.end() ? nullptr : found->second.get();
    }
    TRunContext& ListContext() override { return context; }
    TRenInfo* CurrentItem() const override { return current; }
    // Searches the list for the id; once the list is cleared it returns null, which is how
    // ClearPanelsOfGoneItems learns that the item is gone.
    TRenInfo* ItemById(std::uint64_t id) const override {
        for (const auto& item : list.Items())
            if (item->Id == id) return item.get();
        return nullptr;
    }

    // The map owns the actions. Because std::map keeps keys sorted, CheckedCommands lists ids in
    // alphabetical order.
    std::map<QString, std::unique_ptr<QAction>> commands;
    TBatchList list;
    TRunContext context;
    TRenInfo* current = nullptr;
};

// Returns the ids of the checked commands. The tests compare this with a one-entry list, so
// exactly one page command may be checked at a time.
QStringList CheckedCommands(const TFakePagesHost& host) {
    QStringList checked;
    for (const auto& [id, action] : host.commands)
        if (action->isChecked()) checked << id;
    return checked;
}

} // namespace

class LeftPanelPagesTest : public QObject {
    Q_OBJECT

private slots:
    // Each test starts from default settings.
    void init() { Config().SetDefaults(); }

    void eachPageHasItsCommandAndTheMethodsPageComesFirst() {
        TFakePagesHost host;
        TLeftPanelPages pages(host);
        // The methods page is parented to PageParent before it is handed over. After that it is
        // expected to be the current page, with only its command checked.
        auto* methods = new QWidget(pages.PageParent());
        pages.SetMethodsPage(methods);
        auto* stack = pages.findChild<QStackedWidget*>();
        QCOMPARE(stack->currentWidget(), methods);
        QCOMPARE(CheckedCommands(host), QStringList{"left_methods"});
        pages.resize(400, 500);
        pages.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pages));

        // Each row gives the command to click, the stack index that should follow and the widget
        // that should become current. The methods page comes last, so the loop ends where it
        // began.
        const struct {
            const char* Command;
            int Page;
            QWidget* Widget;
        } rows[] = {
            {"left_folders", TLeftPanelPages::kPageFolders, &pages.FolderPanel()},
            {"left_details", TLeftPanelPages::kPageDetails, &pages.ItemDetails()},
            {"left_preview", TLeftPanelPages::kPagePreview, &pages.ItemPreview()},
            {"left_methods", TLeftPanelPages::kPageMethods, methods},
        };
        for (const auto& row : rows) {
            QVERIFY(test::ClickButtonOf(pages, host.Command(row.Command)));
            QCOMPARE(stack->currentIndex(), row.Page);
            QCOMPARE(stack->currentWidget(), row.Widget);
            QCOMPARE(CheckedCommands(host), QStringList{row.Command});
        }
        // A page that is not there changes nothing.
        pages.ShowPage(7);
        QCOMPARE(stack->currentWidget(), methods);
    }

    void theButtonsTakeTwoRowsInANarrowPanel() {
        TFakePagesHost host;
        TLeftPanelPages pages(host);
        auto* grid = pages.findChild<QGridLayout*>();
        // Direct children only, so tool buttons inside the pages are not counted among the four
        // page buttons.
        const QList<QToolButton*> buttons = pages.findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(buttons.size(), 4);
        // Returns the button's cell as QPoint(column, row).
        const auto cellOf = [grid](QWidget* button) {
            int row = -1, column = -1, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(button), &row, &column, &rows, &columns);
            return QPoint(column, row);
        };
        // A hidden widget hears of its resize only when shown: the arrangement is asked for here.
        pages.resize(pages.minimumWidth(), 400);
        pages.ArrangePageButtons();
        // At minimum width the third and fourth buttons wrap onto the second row.
        QCOMPARE(cellOf(buttons[2]), QPoint(0, 1));
        QCOMPARE(cellOf(buttons[3]), QPoint(1, 1));
        pages.resize(2000, 400);
        pages.ArrangePageButtons();
        // At 2000 pixels all four buttons fit on the first row, in columns 0 to 3.
        QCOMPARE(cellOf(buttons[2]), QPoint(2, 0));
        QCOMPARE(cellOf(buttons[3]), QPoint(3, 0));
    }

    void theFolderPanelsPathsAreHandedOn() {
        TFakePagesHost host;
        TLeftPanelPages pages(host);
        // One emit from the folder panel should give one addPaths signal, with the files first and
        // the folders second.
        QSignalSpy added(&pages, &TLeftPanelPages::addPaths);
        emit pages.FolderPanel().addPaths({"/a/file"}, {"/a/folder"});
        QCOMPARE(added.count(), 1);
        QCOMPARE(added[0][0].toStringList(), QStringList{"/a/file"});
        QCOMPARE(added[0][1].toStringList(), QStringList{"/a/folder"});
    }

    void theItemPagesTakeTheCurrentItemAndLetGoOfAGoneOne() {
        QTemporaryDir folder;
        QFile file(folder.path() + "/a.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        TFakePagesHost host;
        // A real file is created and its info loaded, so the item refers to something on disk.
        TRenInfo& item = host.list.Add(std::make_unique<TRenInfo>(file.fileName().toStdString(), true));
        LoadInfoOfItems(host.list.Items(), host.context);
        host.current = &item;
        TLeftPanelPages pages(host);
        pages.SetMethodsPage(new QWidget(pages.PageParent()));

        // The shown page follows once the selection has rested; a hidden one does not.
        pages.ShowPage(TLeftPanelPages::kPageDetails);
        // Showing the details page fills it at once from the current item. The hidden preview page
        // keeps id 0.
        QCOMPARE(pages.ItemDetails().ItemId(), item.Id);
        QCOMPARE(pages.ItemPreview().ItemId(), std::uint64_t{0});
        // The details page is emptied and the timer started, and QTRY waits until the timer's run
        // has filled it again.
        pages.ItemDetails().SetItem(nullptr);
        pages.FileInfoTimer().start();
        QTRY_COMPARE(pages.ItemDetails().ItemId(), item.Id);

        // The item is still in the list, so the details page keeps it.
        pages.ClearPanelsOfGoneItems();
        QCOMPARE(pages.ItemDetails().ItemId(), item.Id);
        // The current item and the list are both emptied, so ItemById finds nothing and the
        // details page lets the item go.
        host.current = nullptr;
        host.list.Clear();
        pages.ClearPanelsOfGoneItems();
        QCOMPARE(pages.ItemDetails().ItemId(), std::uint64_t{0});
    }
};

QORV_GUI_TEST_MAIN(LeftPanelPagesTest)
#include "LeftPanelPagesTest.moc"
