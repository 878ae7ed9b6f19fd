// The folder panel: where "go to" lands, what "Add selected" hands to the window, and the favourites.
#include "gui/main/FolderPanel.h"
#include "core/Config.h"
#include "core/RenInfo.h"
#include "gui/core/FolderFavourites.h"
#include "gui/core/GuiText.h"
#include "gui/main/QorvMain.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/WidgetTexts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>

using namespace qorv;

namespace {

// Creates an empty file by opening it for writing; the QFile closes it when it goes out of scope.
// A failed open records the failure, but only this helper returns, so the calling test keeps
// running.
void TouchFolderPanel(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Reads the names from Config's stored favourites rather than from the widget. The assertions
// therefore check the saved order, and the widget is compared with it separately through
// ListTexts.
QStringList FavouriteNames() {
    QStringList names;
    for (const TFavouriteFolder& favourite : Config().FavouriteFolders)
        names << Q(favourite.Name);
    return names;
}

// Selects the node of `path` in the panel's tree (adding to the selection, as a Ctrl+click does).
void SelectNode(TFolderPanel& panel, const QString& path) {
    // QVERIFY2 prints the path if the model has no node for it. This happens, for example, when a
    // file is asked for while the panel is not showing files.
    const QModelIndex index = panel.Model()->index(path);
    QVERIFY2(index.isValid(), qPrintable(path));
    // The Select flag keeps the earlier selection and makes this node current. Tests that want a
    // single node therefore call clearSelection first.
    panel.Tree()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select);
}

} // namespace

// QtTest runs init before every slot, so each slot starts from what ResetMainWindowSettings
// restores. The favourites slot relies on this, since it asserts that no favourites exist before
// it adds any.
class FolderPanelTest : public QObject {
    Q_OBJECT

private slots:
    void init() { test::ResetMainWindowSettings(); }

    // NearestExistingFolder climbs from a missing path to an existing ancestor. It returns a
    // climbed-to folder with a trailing slash and an existing path as given. Ten missing levels,
    // or an empty path, give an empty string.
    void goToClimbsAtMostNineMissingLevels() {
        QTemporaryDir root;
        QDir(root.path()).mkpath("a/b");
        const QString base = root.path() + "/a/b";
        // Builds a path that is missing `levels` levels below base; for example, missing(2) is
        // base/m1/m2.
        const auto missing = [&](int levels) {
            QString path = base;
            for (int i = 1; i <= levels; ++i)
                path += "/m" + QString::number(i);
            return path;
        };
        struct TCase {
            QString Path;
            QString Expected;
        };
        const QList<TCase> cases = {
            {base, base},
            {base + "/", base + "/"},
            {missing(2), base + "/"},
            {missing(9), base + "/"},
            {missing(10), QString()},
            {QString(), QString()},
        };
        for (const TCase& each : cases)
            QCOMPARE(NearestExistingFolder(each.Path), each.Expected);

        // GoTo lands on the nearest existing folder. CurrentPath and the path box both show base
        // without the trailing slash that NearestExistingFolder added.
        TFolderPanel panel(nullptr);
        panel.GoTo(missing(2));
        QCOMPARE(panel.CurrentPath(), base);
        QCOMPARE(panel.PathEdit()->text(), base);
        // Too far from anything that exists, and an empty text: the tree stays where it was.
        panel.GoTo(missing(10));
        panel.GoTo(QString());
        // Neither failed GoTo moved the panel away from base.
        QCOMPARE(panel.CurrentPath(), base);

        // Enter in the path box goes there.
        panel.PathEdit()->setText(root.path() + "/a/gone/deeper");
        // Return in the path box resolves like GoTo. Two levels ("gone/deeper") are missing, so
        // the panel climbs to root/a.
        QTest::keyClick(panel.PathEdit(), Qt::Key_Return);
        QCOMPARE(panel.CurrentPath(), root.path() + "/a");
    }

    // The node "go to" shows is in view once the folders above it have loaded, their sorted rows above it
    // notwithstanding; rows that arrive later under its folder (a watched folder changing on the disk) leave the
    // scroll where it was put.
    void goToBringsTheNodeIntoViewWhileItLoadsAndNotAfterwards() {
        QTemporaryDir root;
        const QString r = root.path() + "/";
        // Zero-padded names a000 to a199 sort by number and all come before "zzz". This puts zzz
        // at row 200, far below a viewport 400 pixels high.
        for (int i = 0; i < 200; ++i)
            QVERIFY(QDir().mkpath(r + QStringLiteral("a%1").arg(i, 3, 10, QLatin1Char('0'))));
        QVERIFY(QDir().mkpath(r + "zzz"));
        TFolderPanel panel(nullptr);
        // The panel must be shown and laid out, or visualRect and the viewport rectangle mean
        // nothing.
        panel.resize(300, 400);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTreeView* tree = panel.Tree();
        const QFileSystemModel* model = panel.Model();
        // Counts as in view only when the row has a valid rectangle and the whole row fits inside
        // the viewport.
        const auto inView = [&] {
            const QRect row = tree->visualRect(model->index(r + "zzz"));
            return row.isValid() && tree->viewport()->rect().contains(row);
        };

        panel.PathEdit()->clear();
        QTest::keyClicks(panel.PathEdit(), r + "zzz");
        QTest::keyClick(panel.PathEdit(), Qt::Key_Return);
        // Waits until all 200 sibling folders have loaded above zzz before checking that the
        // scroll followed it.
        QTRY_COMPARE(model->index(r + "zzz").row(), 200);
        QVERIFY(inView());

        QScrollBar* scroll = tree->verticalScrollBar();
        // Scrolls to the top so that zzz is out of view. New folders added after this point must
        // not pull the view back.
        scroll->setValue(0);
        QVERIFY(!inView());
        for (int i = 0; i < 50; ++i)
            QVERIFY(QDir().mkpath(r + QStringLiteral("b%1").arg(i, 3, 10, QLatin1Char('0'))));
        // The 50 new folders b000 to b049 sort between the a-folders and zzz. That gives 200 + 50
        // + 1 = 251 rows, with zzz at row 250.
        QTRY_COMPARE(model->rowCount(model->index(root.path())), 251);
        QTRY_COMPARE(model->index(r + "zzz").row(), 250);
        // The late rows moved zzz down, but the scroll stays where it was set, and the current
        // node is still zzz.
        QCOMPARE(scroll->value(), 0);
        QCOMPARE(panel.CurrentPath(), r + "zzz");
    }

    // A folder whose name begins with a dot is there to go to, typed in the path box like any other, also once
    // the tree has read the folder it is in.
    void aTypedPathReachesAHiddenFolder() {
        QTemporaryDir root;
        const QString hidden = root.path() + "/.hidden/inner";
        QVERIFY(QDir().mkpath(hidden));
        QVERIFY(QDir().mkpath(root.path() + "/shown"));
        TFolderPanel panel(nullptr);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The spy is attached before GoTo so no directoryLoaded signal is missed. The wait ends
        // only when root itself, the folder holding .hidden, has been read.
        QSignalSpy loaded(panel.Model(), &QFileSystemModel::directoryLoaded);
        panel.GoTo(root.path() + "/shown");
        QTRY_VERIFY(std::any_of(loaded.cbegin(), loaded.cend(), [&](const QList<QVariant>& signal) {
            return signal.value(0).toString() == root.path();
        }));
        // The cases are an existing hidden path, a missing child that falls back to the hidden
        // folder, and a trailing slash on an existing hidden folder, which is dropped.
        for (const auto& [typed, expected] : {std::pair{hidden, hidden},
                                              {hidden + "/gone", hidden},
                                              {root.path() + "/.hidden/", root.path() + "/.hidden"}}) {
            panel.PathEdit()->clear();
            QTest::keyClicks(panel.PathEdit(), typed);
            QTest::keyClick(panel.PathEdit(), Qt::Key_Return);
            QCOMPARE(panel.CurrentPath(), expected);
        }
    }

    void fileNodeShowsItsFolderAndIsKeptAtClose() {
        QTemporaryDir root;
        TouchFolderPanel(root.path() + "/photo.jpg");
        TFolderPanel panel(nullptr);
        // Files get tree nodes only when files are shown. The path box then shows the file's
        // folder with a trailing slash.
        panel.SetShowFiles(true);
        SelectNode(panel, root.path() + "/photo.jpg");
        QCOMPARE(panel.PathEdit()->text(), root.path() + "/");
        // Refresh reads the disk into a new model and stays at the same node.
        panel.Refresh();
        // The current node stays the file itself. StoreSettings, however, saves the folder with a
        // slash, together with the show-files flag.
        QCOMPARE(panel.CurrentPath(), root.path() + "/photo.jpg");
        panel.StoreSettings();
        QCOMPARE(Q(Config().FolderPanelPath), root.path() + "/");
        QVERIFY(Config().FolderPanelShowFiles);
    }

    void selectionSplitsSortedWithoutDuplicates() {
        QTemporaryDir root;
        for (const char* name : {"B.txt", "a.txt", "c.txt"})
            TouchFolderPanel(root.path() + "/" + name);
        QDir(root.path()).mkpath("Sub");
        QDir(root.path()).mkpath("other");
        const QString r = root.path() + "/";
        // The input holds a duplicate c.txt and Sub, an empty string and a gone.txt that does not
        // exist. The result drops those, splits files from folders and sorts case-insensitively,
        // so B.txt comes between a.txt and c.txt, and "other" comes before "Sub".
        const TSelectedPaths split = SplitSelectedPaths({r + "c.txt", r + "Sub", r + "B.txt", "", r + "gone.txt",
                                                         r + "a.txt", r + "c.txt", r + "other", r + "Sub"});
        QCOMPARE(split.Files, QStringList({r + "a.txt", r + "B.txt", r + "c.txt"}));
        QCOMPARE(split.Folders, QStringList({r + "other", r + "Sub"}));
    }

    void addSelectedReachesTheWindowsAdding() {
        QTemporaryDir root;
        for (const char* name : {"b.txt", "a.txt"})
            TouchFolderPanel(root.path() + "/" + name);
        QDir(root.path()).mkpath("sub");
        TouchFolderPanel(root.path() + "/sub/inside.txt");
        TQorvMain::TStartupDialogs dialogs;
        int asked = 0;
        // Stands in for the folder dialog: it counts each time it is asked and always answers with
        // a default choice.
        dialogs.ChooseFolderAdd = [&](QWidget*) -> std::optional<TFolderAddChoice> {
            ++asked;
            return TFolderAddChoice{};
        };
        auto window = test::MakeMainWindow({}, dialogs);
        TFolderPanel& panel = window->FolderPanel();
        panel.SetShowFiles(true);
        SelectNode(panel, root.path() + "/b.txt");
        SelectNode(panel, root.path() + "/sub");
        SelectNode(panel, root.path() + "/a.txt");
        panel.AddSelected();
        // Three selected nodes, one of them a folder, lead to exactly one question.
        QCOMPARE(asked, 1);
        QCOMPARE(window->CurrentList().Count(), 3);
        // The two selected files come first in sorted order, followed by the file found inside
        // sub.
        const QStringList expected = {"a.txt", "b.txt", "inside.txt"};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QFileInfo(Q(window->CurrentList().GetItem(i).FullPath)).fileName(), expected[i]);

        // Nothing selected: the window is not asked.
        panel.Tree()->clearSelection();
        panel.AddSelected();
        QCOMPARE(asked, 1);
    }

    void favouritesAddRenameDragAndRemove() {
        QTemporaryDir root;
        for (const char* name : {"one", "two", "three"})
            QDir(root.path()).mkpath(name);
        test::TScriptedPrompter prompter;
        TFolderPanel panel(nullptr);
        const QString r = root.path() + "/";

        // Cancel and an empty name add nothing; OK adds under the typed name.
        SelectNode(panel, r + "one");
        // The prompter answers in queue order: nullopt is Cancel, an empty string is OK with no
        // name, and "First" is OK with a name. Only the third call adds a favourite.
        prompter.Inputs = {std::nullopt, QString(), QString("First")};
        panel.AddFavouriteCommand();
        panel.AddFavouriteCommand();
        QVERIFY(Config().FavouriteFolders.empty());
        panel.AddFavouriteCommand();
        for (const char* name : {"two", "three"}) {
            panel.Tree()->clearSelection();
            SelectNode(panel, r + name);
            prompter.Inputs = {QString(name)};
            panel.AddFavouriteCommand();
        }
        QCOMPARE(FavouriteNames(), QStringList({"First", "two", "three"}));
        QCOMPARE(Q(Config().FavouriteFolders[0].Value), r + "one");

        // Dragging the first onto the third.
        QVERIFY(!panel.DropFavourite(1, 1));
        QVERIFY(!panel.DropFavourite(0, 3));
        QVERIFY(panel.DropFavourite(0, 2));
        QCOMPARE(FavouriteNames(), QStringList({"two", "three", "First"}));
        QCOMPARE(test::ListTexts(*panel.Favourites()), FavouriteNames());

        // Renaming keeps the position; an empty name is taken here.
        panel.Favourites()->setCurrentRow(1);
        // Unlike adding, renaming accepts an empty name. Row 1 ("three") becomes "" and stays in
        // place.
        prompter.Inputs = {QString()};
        panel.ChangeFavouriteNameCommand();
        QCOMPARE(FavouriteNames(), QStringList({"two", "", "First"}));

        // The tree's popup offers removal for a favourite folder only.
        panel.Tree()->clearSelection();
        SelectNode(panel, r + "three");
        // Emitting aboutToShow lets the panel set up the popup's entries without opening the menu.
        // "three" is a favourite, so only removal is offered for it.
        emit panel.TreePopup()->aboutToShow();
        const auto entry = [&](const char* name) { return panel.findChild<QAction*>(name); };
        QVERIFY(entry("mniFolderPanelRemoveFav")->isVisible());
        QVERIFY(!entry("mniFolderPanelAddFav")->isVisible());
        panel.RemoveFavouriteCommand();
        QCOMPARE(FavouriteNames(), QStringList({"two", "First"}));
        // After removal the same folder is no longer a favourite, so the entries swap.
        emit panel.TreePopup()->aboutToShow();
        QVERIFY(!entry("mniFolderPanelRemoveFav")->isVisible());
        QVERIFY(entry("mniFolderPanelAddFav")->isVisible() && entry("mniFolderPanelAddFav")->isEnabled());
    }

    void emptyFavouritesDoNothing() {
        TFolderPanel panel(nullptr);
        panel.GoTo(QDir::tempPath());
        const QString before = panel.CurrentPath();
        // With no favourites, clicking and removing leave the panel where it was, and the
        // favourites popup disables its remove entry.
        panel.FavouriteClicked();
        panel.RemoveSelectedFavourite();
        QCOMPARE(panel.CurrentPath(), before);
        emit panel.FavouritesPopup()->aboutToShow();
        QVERIFY(!panel.findChild<QAction*>("mniFolderPanelRemoveFav2")->isEnabled());
    }

    void deletedFavouriteShowsItsNearestParent() {
        QTemporaryDir root;
        // The first favourite points two missing levels below root. Clicking it climbs to root,
        // shown without a trailing slash.
        Config().FavouriteFolders = {{"Gone", S(root.path() + "/gone/deeper")}, {"Root", S(root.path())}};
        TFolderPanel panel(nullptr);
        QCOMPARE(test::ListTexts(*panel.Favourites()), QStringList({"Gone", "Root"}));
        panel.Favourites()->setCurrentRow(0);
        panel.FavouriteClicked();
        QCOMPARE(panel.CurrentPath(), root.path());
    }

    void favouritesAndPanelSettingsSurviveARestart() {
        QTemporaryDir root;
        // Save and then SetDefaults leave memory empty, as the next check asserts. The window must
        // therefore reload these values from what Save stored, including a name that contains '='.
        Config().FavouriteFolders = {{"a=b", S(root.path())}, {"Home", S(QDir::homePath())}};
        Config().FolderPanelFavShow = true;
        Config().FolderPanelPath = S(root.path());
        Config().Save();
        Config().SetDefaults();
        QVERIFY(Config().FavouriteFolders.empty());

        auto window = test::MakeMainWindow();
        window->ApplySettings();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        TFolderPanel& panel = window->FolderPanel();
        QCOMPARE(test::ListTexts(*panel.Favourites()), QStringList({"a=b", "Home"}));
        QCOMPARE(Q(Config().FavouriteFolders[0].Value), root.path());
        QCOMPARE(panel.CurrentPath(), root.path());
        // FolderPanelFavShow was saved as true, so the favourites pane is not hidden.
        QVERIFY(!panel.findChild<QWidget*>("pnlFolderPanelFav")->isHidden());

        // The page button brings the panel up.
        window->Action("left_folders")->trigger();
        QVERIFY(panel.isVisible());
        QVERIFY(!window->Action("left_methods")->isChecked());
        window->close();
    }
};

QORV_GUI_TEST_MAIN(FolderPanelTest)
#include "FolderPanelTest.moc"
