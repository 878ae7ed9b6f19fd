// The main window's life cycle and the roads by which items enter its list.
#include "gui/main/QorvMain.h"
#include "core/Config.h"
#include "core/DataPaths.h"
#include "gui/core/GuiText.h"
#include "gui/dialogs/ProgressAddDialog.h"
#include "gui/main/ItemGridView.h"
#include "gui/main/LeftPanelPages.h"
#include "gui/main/MethodListFiles.h"
#include "methods/LegacySettings.h"
#include "methods/Replace.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSplitter>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace qorv;

namespace {

// Builds a main window through the shared fixture; `arguments` are taken as the window's command
// line (paths given at start) and `dialogs` replaces the start-up dialogs, so a test can script
// the language and folder-add questions instead of blocking on them.
std::unique_ptr<TQorvMain> MakeWindowQorvMain(QStringList arguments = {}, TQorvMain::TStartupDialogs dialogs = {}) {
    return test::MakeMainWindow(std::move(arguments), std::move(dialogs));
}

// Creates `count` empty files in `folder` and returns their full paths in creation order. The
// first arg call fills the folder and prefix, the second fills the index padded to five digits, so
// folder "/t" and i = 7 give "/t/file00007.txt". The padding makes text order match creation
// order, which keeps sorted adds in the same order as the returned list. Opening for writing
// creates each file empty.
QStringList MakeFilesQorvMain(const QString& folder, int count, const QString& prefix = "file") {
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1/%2%3.txt").arg(folder, prefix).arg(i, 5, 10, QLatin1Char('0'));
        QFile file(name);
        file.open(QIODevice::WriteOnly);
        names << name;
    }
    return names;
}

// The captions under `panel` that are not shown whole: wider (by the font's measure, with the image beside
// them) than their widget, or cut at a side by the panel or a box between.
QStringList CutCaptions(QWidget& panel) {
    QStringList cut;
    for (QWidget* widget : panel.findChildren<QWidget*>()) {
        // Hidden or zero-width widgets show nothing, so they cannot be cut.
        if (!widget->isVisible() || widget->width() <= 0) continue;
        QString text;
        int need = 0;
        // Only plain, unwrapped labels without an image are measured; a wrapped label breaks its
        // text over lines and never needs its full width on one line.
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap() && label->pixmap().isNull()) {
            text = label->text();
            // Rich text is skipped, since the advance of its markup is not the width of what it
            // shows.
            if (Qt::mightBeRichText(text)) continue;
            // The needed width is the text's advance plus a margin on each side plus whatever the
            // frame takes beyond the contents rect; a text of 80 px with margin 2 in a label whose
            // contents rect is 4 px narrower needs 80 + 4 + 4 = 88 px.
            need = label->fontMetrics().horizontalAdvance(text) + 2 * label->margin();
            need += label->width() - label->contentsRect().width();
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            const auto* tool = qobject_cast<QToolButton*>(button);
            // An icon-only tool button shows no caption, so there is nothing to cut.
            if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) continue;
            // Mnemonic markers are dropped before measuring: "&Add" becomes "Add", and in "A&&B"
            // only the second ampersand goes, leaving the "A&B" that is shown.
            text = QString(button->text()).remove(QRegularExpression("&(?!&)"));
            need = button->fontMetrics().horizontalAdvance(text);
            // The icon sits beside the caption, so its width is added to what the button needs.
            if (!button->icon().isNull()) need += button->iconSize().width();
        }
        // Widgets that are neither a label nor a button, and empty captions, leave `text` empty
        // and are passed over.
        if (text.isEmpty()) continue;
        // The part of the widget left visible is found by cutting its rect with each ancestor's
        // rect mapped into the widget's own coordinates, up to and including the panel.
        QRect shown = widget->rect();
        for (QWidget* at = widget->parentWidget(); at; at = at->parentWidget()) {
            shown &= QRect(widget->mapFrom(at, QPoint(0, 0)), at->size());
            if (at == &panel) break;
        }
        // A widget hidden entirely gives an empty rect and is not counted here; only one whose
        // visible part starts after its left edge or ends before its right edge is. A widget 100
        // px wide whose parent shows it from x = 10 on has shown.left() = 10 and counts as cut.
        const bool cutAtASide = !shown.isEmpty() && (shown.left() > 0 || shown.right() < widget->rect().right());
        // Each entry names the caption, what it needs and what it has, so a failing check says
        // which caption and by how much.
        if (need > widget->width() || cutAtASide)
            cut << QStringLiteral("\"%1\" needs %2 px, has %3%4")
                       .arg(text)
                       .arg(need)
                       .arg(widget->width())
                       .arg(cutAtASide ? ", cut at a side" : "");
    }
    return cut;
}

} // namespace

// Qt Test runs each private slot as a test function, calling init before each one, so every test
// starts from reset settings.
class QorvMainTest : public QObject {
    Q_OBJECT

private slots:
    void init() { test::ResetMainWindowSettings(); }

    // A fresh window starts in file mode with an empty list and the "auto_test" action checked.
    void titleAndStartingState() {
        auto window = MakeWindowQorvMain();
        QCOMPARE(window->windowTitle(), QString("Quorvane 4.19"));
        QVERIFY(window->FileMode());
        QCOMPARE(window->CurrentList().Count(), 0);
        QVERIFY(window->Action("auto_test")->isChecked());
    }

    // With no language set, the language question must come while the window is still being built:
    // the dialog sees its owner before the "add_files" action exists.
    void emptyLanguageAsksBeforeAnyMenuExists() {
        Config().Language.clear();
        bool asked = false;
        bool menusExisted = true;
        TQorvMain::TStartupDialogs dialogs;
        dialogs.ChooseLanguage = [&](QWidget* owner) {
            asked = true;
            // The owner passed to the dialog is the window under construction; Action gives null
            // for a name not yet created.
            menusExisted = static_cast<TQorvMain*>(owner)->Action("add_files") != nullptr;
            return true;
        };
        auto window = MakeWindowQorvMain({}, dialogs);
        QVERIFY(asked);
        QVERIFY(!menusExisted);

        // With a language set, a second window starts without asking.
        Config().Language = "en";
        asked = false;
        auto second = MakeWindowQorvMain({}, dialogs);
        QVERIFY(!asked);
    }

    void listLimitRefusesWholeAdd() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        const QStringList files = MakeFilesQorvMain(folder.path(), 106);
        auto window = MakeWindowQorvMain();
        // Below 5000 only in memory: the settings file never holds such a limit.
        Config().ListLimit = 100;
        // 95 of the 100 allowed fit.
        window->AddFiles(files.mid(0, 95));
        QCOMPARE(window->CurrentList().Count(), 95);

        // Six more would make 101, so the whole add is refused rather than cut to five, and one
        // message says why.
        window->AddFiles(files.mid(95, 6));
        QCOMPARE(window->CurrentList().Count(), 95);
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Text,
                 QString("Cannot add files. You cannot add more than 100 items to the list.\n\nThe limit can be "
                         "increased in the settings window, but doing so, might impact performance negatively."));

        // Exactly five more reach 100, so the limit itself is allowed.
        window->AddFiles(files.mid(95, 5));
        QCOMPARE(window->CurrentList().Count(), 100);
    }

    void pathAlreadyListedIsCountedOnce() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        const QStringList files = MakeFilesQorvMain(folder.path(), 2);
        auto window = MakeWindowQorvMain();
        window->AddFiles(files);
        // The second add names a path already listed; nothing is added and the message counts that
        // one path.
        window->AddFiles({files[0]});
        QCOMPARE(window->CurrentList().Count(), 2);
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Text, QString("1 of the items are already in the list"));
    }

    void cancelledAddLeavesListAsItWas() {
        QTemporaryDir folder;
        const QStringList before = MakeFilesQorvMain(folder.path(), 3, "kept");
        QStringList names;
        // These 5000 paths name no files; they only make the add long enough to show its progress
        // dialog and let events run.
        for (int i = 0; i < 5000; ++i)
            names << QStringLiteral("%1/missing%2.txt").arg(folder.path()).arg(i);
        auto window = MakeWindowQorvMain();
        window->AddFiles(before);
        // Cancel as soon as the add first lets events run.
        QStringList titles;
        // The zero timer fires at the first chance events get, which is inside the add; it cancels
        // every progress dialog it finds and notes their titles.
        QTimer::singleShot(0, window.get(), [&] {
            for (TProgressAdd* progress : window->findChildren<TProgressAdd*>()) {
                titles << progress->windowTitle();
                emit progress->cancelled();
            }
        });
        window->AddFiles(names);
        // Exactly one progress dialog was open when the timer fired.
        QCOMPARE(titles, QStringList{"Please Wait"});
        // A cancelled add takes nothing in: the three earlier files are still the whole list, in
        // their order.
        QCOMPARE(window->CurrentList().Count(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Q(window->CurrentList().GetItem(i).FullPath), before[i]);
    }

    void droppedFoldersCancelledAddOnlyTheFiles() {
        QTemporaryDir folder;
        const QStringList files = MakeFilesQorvMain(folder.path(), 2);
        // The hand-over below mixes two files, a folder and a path that does not exist.
        QDir(folder.path()).mkdir("sub");
        TQorvMain::TStartupDialogs dialogs;
        int asked = 0;
        // The folder question is answered with a cancel, counting how often it is asked.
        dialogs.ChooseFolderAdd = [&](QWidget*) -> std::optional<TFolderAddChoice> {
            ++asked;
            return std::nullopt;
        };
        auto window = MakeWindowQorvMain({}, dialogs);
        window->TakeHandedOverPaths({files[0], folder.path() + "/sub", folder.path() + "/gone.txt", files[1]},
                                    TQorvMain::TPathOrder::DropSetting);
        // Only the one folder raises the question; cancelling it drops the folder alone, the
        // missing path is skipped, and both files are still added in file mode.
        QCOMPARE(asked, 1);
        QCOMPARE(window->CurrentList().Count(), 2);
        QVERIFY(window->FileMode());
    }

    // Folders handed over by another start that cannot be read are named in one message after the add, the
    // handed folder itself as well as those below; a long list is cut. Root reads every folder, so the list's
    // stand-in fails the readings.
    void handOverNamesTheFoldersItCouldNotRead() {
        test::TScriptedPrompter prompter;
        QTemporaryDir folder;
        // Every path in this test begins with this prefix, so the fault hook and the expected
        // texts can be written relative to it.
        const QString r = folder.path() + "/";
        for (const char* path : {"open/deep", "locked", "many"})
            QDir(folder.path()).mkpath(path);
        for (int i = 1; i <= 12; ++i)
            QDir(folder.path()).mkpath(QStringLiteral("many/f%1").arg(i));
        // One file directly in "open" and one in "open/deep"; only the first can be added, since
        // "open/deep" is refused below.
        MakeFilesQorvMain(r + "open", 1);
        MakeFilesQorvMain(r + "open/deep", 1);
        TQorvMain::TStartupDialogs dialogs;
        // The folder question answers with a default choice, so the add goes ahead without a
        // dialog.
        dialogs.ChooseFolderAdd = [](QWidget*) -> std::optional<TFolderAddChoice> { return TFolderAddChoice{}; };
        auto window = MakeWindowQorvMain({}, dialogs);
        // The hook gives an errno for each folder the list would read: EACCES for "open/deep",
        // "locked" and everything under "many/", 0 for the rest.
        window->ItemList().FolderReadFault = [&r](const std::string& path) {
            const QString name = Q(path);
            return name == r + "open/deep" || name == r + "locked" || name.startsWith(r + "many/") ? EACCES : 0;
        };
        const QString heading = "These folders could not be read, so nothing in them was added:\n\n";

        // Both a handed folder ("locked") and one found below a readable folder ("open/deep") are
        // refused, and both are named with the system's text for EACCES in one warning after the
        // add.
        window->TakeHandOver({r + "open", r + "locked"});
        QCOMPARE(window->CurrentList().Count(), 1);
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Kind, TMessageKind::Warning);
        QCOMPARE(prompter.Shown[0].Text,
                 heading + r + "locked (Permission denied)\n" + r + "open/deep (Permission denied)");

        // Twelve unreadable subfolders exceed what the message names: the first ten are listed, f1
        // to f10, and the remaining two are only counted.
        window->TakeHandOver({r + "many"});
        QStringList lines;
        for (int i = 1; i <= 10; ++i)
            lines << r + QStringLiteral("many/f%1 (Permission denied)").arg(i);
        QCOMPARE(prompter.Shown.size(), 2);
        QCOMPARE(prompter.Shown[1].Text, heading + lines.join('\n') + "\nand 2 more");
    }

    void foldersAddedAsItemsSubfoldersFirst() {
        QTemporaryDir folder;
        QDir(folder.path()).mkpath("root/a");
        QDir(folder.path()).mkpath("root/b");
        TQorvMain::TStartupDialogs dialogs;
        // Files are left out, and both the handed folder and the folders below it become items.
        dialogs.ChooseFolderAdd = [](QWidget*) -> std::optional<TFolderAddChoice> {
            TFolderAddChoice choice;
            choice.AddFiles = false;
            choice.AddRootFolders = true;
            choice.AddSubfolders = true;
            return choice;
        };
        auto window = MakeWindowQorvMain({}, dialogs);
        window->TakeHandedOverPaths({folder.path() + "/root"}, TQorvMain::TPathOrder::DropSetting);
        // Adding folders as items switches the window out of file mode.
        QVERIFY(!window->FileMode());
        QCOMPARE(window->CurrentList().Count(), 3);
        // The subfolders "a" and "b" come before "root", which was handed over.
        QCOMPARE(Q(window->CurrentList().GetItem(0).Name), QString("a"));
        QCOMPARE(Q(window->CurrentList().GetItem(1).Name), QString("b"));
        QCOMPARE(Q(window->CurrentList().GetItem(2).Name), QString("root"));
    }

    void handOverDuringAnAddWaitsForItsEnd() {
        QTemporaryDir folder;
        // 1200 files make an add long enough to let events run while it is under way.
        const QStringList files = MakeFilesQorvMain(folder.path(), 1200);
        const QStringList late = MakeFilesQorvMain(folder.path(), 1, "late");
        auto window = MakeWindowQorvMain();
        int countWhenArrived = -1;
        // Arrives while the long add lets events run: nothing may change the list under it.
        QTimer::singleShot(0, window.get(), [&] {
            countWhenArrived = window->CurrentList().Count();
            window->TakeHandedOverPaths(late, TQorvMain::TPathOrder::Sorted);
            QCOMPARE(window->CurrentList().Count(), countWhenArrived);
        });
        window->AddFiles(files);
        // The timer did fire during the add.
        QVERIFY(countWhenArrived >= 0);
        QCOMPARE(window->CurrentList().Count(), 1201);
        // Once the add ends, the waiting hand-over is carried out, and its file lands after the
        // 1200 others.
        QCOMPARE(Q(window->CurrentList().GetItem(1200).FullPath), late[0]);
    }

    // The command line keeps its order, so that counters number the items as given; another start's hand-over
    // is sorted as text, letter case aside; a drop is sorted naturally only with "main.dragdrop.sort" on.
    void eachRoadOrdersItsPathsItsOwnWay() {
        QTemporaryDir folder;
        QStringList given;
        // The names are chosen so that the three orders differ: as given b2, B10, a; as text with
        // case aside a, B10, b2, since '1' comes before '2'; naturally a, b2, B10.
        for (const char* name : {"b2.txt", "B10.txt", "a.txt"}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            given << file.fileName();
        }
        const auto listed = [](TQorvMain& window) {
            QStringList names;
            for (int i = 0; i < window.CurrentList().Count(); ++i)
                names << QFileInfo(Q(window.CurrentList().GetItem(i).FullPath)).fileName();
            return names;
        };
        // Builds a drop of the given paths as local-file URLs, in the given order.
        const auto drop = [&given](TQorvMain& window) {
            QMimeData data;
            QList<QUrl> urls;
            for (const QString& path : given)
                urls << QUrl::fromLocalFile(path);
            data.setUrls(urls);
            QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            // Straight to the window: the application hands a drop only to the target of a drag under way.
            static_cast<QObject&>(window).event(&event);
        };
        const auto handOver = [&given](TQorvMain& window) { window.TakeHandOver(given); };
        // A case without an `add` step hands the paths over on the command line instead.
        struct Case {
            const char* road;
            bool dropSort;
            std::function<void(TQorvMain&)> add;
            QStringList expected;
        };
        const Case cases[] = {
            {"command line", true, {}, {"b2.txt", "B10.txt", "a.txt"}},
            {"hand-over", true, handOver, {"a.txt", "B10.txt", "b2.txt"}},
            {"drop, sorting on", true, drop, {"a.txt", "b2.txt", "B10.txt"}},
            {"drop, sorting off", false, drop, {"b2.txt", "B10.txt", "a.txt"}},
        };
        for (const Case& c : cases) {
            Config().DragDropSort = c.dropSort;
            Config().Save(); // the window reads the settings file again
            auto window = MakeWindowQorvMain(c.add ? QStringList{} : given);
            // Set so closing this window writes no settings, leaving the next case with the
            // settings saved above.
            window->NoSaveOnClose = true;
            window->show();
            // The add steps run on a shown window.
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            if (c.add) c.add(*window);
            const QStringList names = listed(*window);
            // On failure the message names the road and the order the list actually holds.
            QVERIFY2(names == c.expected, qPrintable(QString(c.road) + ": " + names.join(", ")));
        }
    }

    void commandLineMethodListAndItems() {
        QTemporaryDir folder;
        // The upper-case extension is used here as well as a lower-case one below.
        const QString list = folder.path() + "/LIST.QORV";
        {
            QFile file(list);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A preset of one method, so the method panel can be counted afterwards.
            file.write(R"({"type": "preset", "methods": [{"methodname": "newname", "mask": "x<Inc Nr:1>"}]})");
        }
        const QString second = folder.path() + "/second.qorv";
        // The copy holds the same preset, yet only the first file becomes the method list; the
        // second is listed as an item.
        QFile::copy(list, second);
        auto window = MakeWindowQorvMain({list, second});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->MethodPanel().Methods().size(), std::size_t{1});
        QCOMPARE(window->CurrentList().Count(), 1);
        QCOMPARE(Q(window->CurrentList().GetItem(0).FullPath), second);
        // The start-up timer does not replace a list named on the command line.
        QTest::qWait(50);
        QCOMPARE(window->MethodPanel().Methods().size(), std::size_t{1});
    }

    void closingWritesSettingsAndMethodList() {
        const QString config = Q(GetDataPath(TDataPathKind::Config));
        const QString methods = Q(GetDataPath(TDataPathKind::LastMethodList));
        // Both files are removed first, so finding them afterwards shows that closing wrote them.
        QFile::remove(config);
        QFile::remove(methods);
        auto window = MakeWindowQorvMain();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->close();
        QVERIFY(QFileInfo::exists(config));
        QVERIFY(QFileInfo::exists(methods));
    }

    // The undo file of older versions, in "data" beside the program, goes when the window closes.
    void closingRemovesTheOldUndoFile() {
        QTemporaryDir program;
        QVERIFY(QDir(program.path()).mkdir("data"));
        const QString oldUndo = program.path() + "/data/undo.dat";
        QVERIFY(QFile(oldUndo).open(QIODevice::WriteOnly));
        // Points the program folder at the temporary one, where the old "data/undo.dat" lies.
        SetProgramFolderForTesting(S(program.path()));
        auto window = MakeWindowQorvMain();
        window->show();
        window->close();
        SetProgramFolderForTesting("");
        QVERIFY(!QFileInfo::exists(oldUndo));
        // Only the file goes; its folder stays.
        QVERIFY(QFileInfo::exists(program.path() + "/data"));
    }

    // The quick-add buttons open with the height they had at the last close, which the split above them sets.
    void quickAddHeightIsKept() {
        // Saved, since the window reads its settings from the file.
        Config().MethodQuickAddHeight = 100;
        Config().Save();
        auto window = MakeWindowQorvMain();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* quickAdd = window->findChild<QScrollArea*>("pnlMethodsAdd");
        const int opened = quickAdd->height();
        // The opening height is the stored one, but never more than the buttons' preferred height.
        QCOMPARE(opened, std::min(100, quickAdd->widget()->sizeHint().height()));

        auto* split = window->findChild<QSplitter*>("splMethodsAdd");
        // Handle 1 lies between the part above and the quick-add buttons; dragging it 20 px down
        // takes those 20 px from the buttons.
        QWidget* handle = split->handle(1);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(0, 20));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, 20));
        QCOMPARE(quickAdd->height(), opened - 20);
        window->close();
        // Closing stores the height the drag left.
        QCOMPARE(Config().MethodQuickAddHeight, opened - 20);

        // Never more than the buttons need.
        Config().MethodQuickAddHeight = 2000;
        Config().Save();
        window = MakeWindowQorvMain();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        quickAdd = window->findChild<QScrollArea*>("pnlMethodsAdd");
        QCOMPARE(quickAdd->height(), quickAdd->widget()->sizeHint().height());
        // Set so this window's close leaves the settings as the test wrote them.
        window->NoSaveOnClose = true;
    }

    void theLastMethodListWaitsForARunUnderWay() {
        QTemporaryDir folder;
        {
            // The first window saves a last method list with one Replace method; its scope ends
            // before the second window starts.
            auto first = MakeWindowQorvMain();
            first->NoSaveOnClose = true;
            first->MethodPanel().AddMethod(TBatchMethodReplace().GetMethodName(), false);
            first->MethodFiles().SaveMethodListFile(Q(GetDataPath(TDataPathKind::LastMethodList)), false);
        }
        auto window = MakeWindowQorvMain();
        window->NoSaveOnClose = true;
        window->AddFiles(MakeFilesQorvMain(folder.path(), 3));
        // The last list is due a moment after the first showing; the test run below lets events through while
        // that is due, and its methods and collision rule must stay until it ends.
        window->show();
        // The sleep passes the time after which the last list is due, without letting events run,
        // so that it is due when the run starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // A test run, which lets events through while it works; the list still has its one method
        // once the run is over.
        window->RunBatch(true);
        QTRY_COMPARE(window->MethodPanel().Methods().size(), std::size_t{1});
    }

    // The previous version's data folder copied to where it is looked for: start-up asks, and Yes takes over
    // its settings (also when the language question has just written "config.json"), its patterns and its
    // method list, which the window then shows; No takes nothing over. The settings apply in every case.
    void previousVersionSettingsImportedWhenWanted_data() {
        // Whether the language question comes first, and the answer given to the import question.
        QTest::addColumn<bool>("languageAsked");
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << false << int(TAnswer::Yes);
        QTest::newRow("yes after the language question") << true << int(TAnswer::Yes);
        QTest::newRow("no") << false << int(TAnswer::No);
    }

    void previousVersionSettingsImportedWhenWanted() {
        QFETCH(bool, languageAsked);
        QFETCH(int, answer);
        // Only Yes takes anything over.
        const bool imported = answer == int(TAnswer::Yes);
        const QString config = Q(GetDataPath(TDataPathKind::Config));
        const QString methods = Q(GetDataPath(TDataPathKind::LastMethodList));
        // Where the old version's data folder is looked for, under XDG_CONFIG_HOME.
        const QString old = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Mossgate/Quorvane 3/Data/";
        // As the old version wrote it: UTF-16 little-endian without a byte-order mark.
        const QByteArray oldMethods = QStringEncoder(QStringEncoder::Utf16LE)(
            QString("[methods]\r\n0=methodname:\"newname\";mask:\"from 3.x\";\r\n"));
        QVERIFY(QDir().mkpath(old));
        // Writes one old file into that folder, failing the test if it cannot be opened.
        const auto write = [&old](const QString& name, const QByteArray& bytes) {
            QFile file(old + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        // The settings carry a byte-order mark, unlike the method list above.
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        write("settings.ini", utf16(QString("[Quorvane]\r\nver=3880000\r\nStartButtonLeft=1\r\nFileListLimit=10000\r\n"
                                            "[wndset-Main]\r\nShowGrid=1\r\n")));
        write("methods.ini", oldMethods);
        // Two pattern lines, counted in Config().Patterns below.
        write("paternlist.dat", "<Name>_old\r\n<Inc Nr:001>\r\n");
        ResetLegacyDataFolder();
        QFile::remove(config);
        QFile::remove(methods);
        // An empty language makes the language question run before the import question.
        Config().Language = languageAsked ? "" : "en";

        test::TScriptedPrompter prompter;
        // The one scripted answer goes to the import question.
        prompter.Answers.push_back(static_cast<TAnswer>(answer));
        TQorvMain::TStartupDialogs dialogs;
        // As the language dialog's OK does.
        dialogs.ChooseLanguage = [](QWidget*) {
            Config().Language = "en";
            Config().Save();
            return true;
        };
        auto window = MakeWindowQorvMain({}, dialogs);
        window->NoSaveOnClose = true;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Text,
                 QString("Settings from version 3.88 has been found.\n\nDo you want to import these settings?"));
        // config.json is there after Yes, or after the language dialog saved it; after No alone
        // nothing writes it.
        QCOMPARE(QFileInfo::exists(config), imported || languageAsked);
        if (imported) {
            QFile file(config);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const auto json = nlohmann::json::parse(file.readAll().toStdString());
            QCOMPARE(json.at("main.startbuttonleft").get<bool>(), true);
            // The old list limit of 10000 is read back from config.json as 30000.
            QCOMPARE(json.at("main.list.limit").get<int>(), 30000);
            QCOMPARE(json.at("main.list.grid").get<bool>(), true);
            QCOMPARE(Q(json.at("language").get<std::string>()), QString("en"));
            QFile list(methods);
            QVERIFY(list.open(QIODevice::ReadOnly));
            // The method list is taken over byte for byte, still UTF-16 without a byte-order mark.
            QCOMPARE(list.readAll(), oldMethods);
        } else {
            QVERIFY(!QFileInfo::exists(methods));
        }
        QCOMPARE(Config().Patterns.size(), std::size_t{imported ? 2u : 0u});
        // The window shows what was taken over: the grid lines, Start left of the batch mode, the old list.
        QCOMPARE(window->Grid().showGrid(), imported);
        QWidget* start = window->findChild<QWidget*>("btnStartBatch");
        QWidget* modes = window->findChild<QWidget*>("pnlBatchModeInner");
        // QTRY, since the Start button's place settles only once the layout has run.
        QTRY_COMPARE(start->x() < modes->x(), imported);
        QTRY_COMPARE(window->MethodPanel().Methods().size(), std::size_t{imported ? 1u : 0u});

        // The window goes before the files it may use are removed.
        window.reset();
        QFile::remove(methods);
        QDir(old).removeRecursively();
    }

    // An old file that is there but cannot be taken over is named, with why, once the import is done; the rest
    // is taken over all the same.
    void anOldFileLeftBehindIsNamed() {
        const QString methods = Q(GetDataPath(TDataPathKind::LastMethodList));
        const QString old = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Mossgate/Quorvane 3/Data/";
        QVERIFY(QDir().mkpath(old));
        const auto write = [&old](const QString& name, const QByteArray& bytes) {
            QFile file(old + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        write("settings.ini", utf16(QString("[Quorvane]\r\nver=3880000\r\nStartButtonLeft=1\r\n")));
        // Not a method list in any form, so the import cannot take it over.
        write("methods.ini", "methods of the past");
        ResetLegacyDataFolder();
        QFile::remove(Q(GetDataPath(TDataPathKind::Config)));
        QFile::remove(methods);
        Config().Language = "en";

        test::TScriptedPrompter prompter;
        auto window = MakeWindowQorvMain();
        window->NoSaveOnClose = true;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        // The import question comes first, then the warning about the file left behind.
        QCOMPARE(prompter.Shown.size(), 2);
        QCOMPARE(prompter.Shown[1].Kind, TMessageKind::Warning);
        const QString text = prompter.Shown[1].Text;
        // Only the start is compared, since the parser's own words follow "parse error".
        QVERIFY2(text.startsWith("The method list of the previous version was not taken over. Invalid method list \"" +
                                 old + "methods.ini\": parse error"),
                 qPrintable(text));
        // No method list is written, while the settings from the same folder are applied.
        QVERIFY(!QFileInfo::exists(methods));
        QVERIFY(Config().StartButtonLeft);

        window.reset();
        QDir(old).removeRecursively();
    }

    // Every control that shows a setting the import takes over shows the imported value at once, and a run made
    // then works by it: here pair renaming off, so that photo.xmp is numbered on its own rather than following
    // photo.jpg.
    void importedSettingsShowAtOnceAndRunsUseThem() {
        const QString config = Q(GetDataPath(TDataPathKind::Config));
        const QString old = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Mossgate/Quorvane 3/Data/";
        QVERIFY(QDir().mkpath(old));
        {
            QFile settings(old + "settings.ini");
            QVERIFY(settings.open(QIODevice::WriteOnly));
            QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
            // Each key turns one control away from its default, so every check below shows the
            // imported value rather than the usual one.
            settings.write(utf16(QString("[Quorvane]\r\nver=3880000\r\nPairRename=0\r\nStartButtonLeft=1\r\n"
                                         "ShowHelpGettingStarted=0\r\nShowMethodButtonBar=0\r\nMenuGroupNames=0\r\n"
                                         "MenuSizing=normal\r\nMenuPosition=list\r\nSkipPreRenaming=1\r\n"
                                         "[wndset-Main]\r\nShowGrid=1\r\n")));
        }
        ResetLegacyDataFolder();
        QFile::remove(config);
        QTemporaryDir folder;
        // A pair of files with the same base name, which pair renaming would number together.
        const QStringList files{folder.path() + "/photo.jpg", folder.path() + "/photo.xmp"};
        for (const QString& name : files) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        test::TScriptedPrompter prompter;
        prompter.Answers.push_back(TAnswer::Yes);
        auto window = MakeWindowQorvMain();
        window->NoSaveOnClose = true;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(prompter.Shown.size(), 1);

        QVERIFY(!window->Action("pair_renaming")->isChecked());
        QVERIFY(window->Grid().showGrid());
        QVERIFY(window->findChild<QWidget*>("pnlHelpGettingStarted")->isHidden());
        QVERIFY(window->findChild<QWidget*>("pnlMethodsAdd")->isHidden());
        QTRY_VERIFY(window->findChild<QWidget*>("btnStartBatch")->x() <
                    window->findChild<QWidget*>("pnlBatchModeInner")->x());
        QVERIFY(window->Action("menu_sizing_normal")->isChecked());
        QVERIFY(window->findChild<QWidget*>("pnlMenu0")->findChild<QLabel*>()->isHidden());
        // With the menu position "list", the tool strip is no longer a direct child of the central
        // widget.
        QVERIFY(window->findChild<QWidget*>("pnlListMenu")->parentWidget() != window->centralWidget());

        window->AddFiles(files);
        TBatchMethodReplace method;
        method.ReplaceText = "photo";
        // Replacing "photo" by "p<Inc Nr:1>" numbers each renamed item in turn.
        method.ReplaceWith = "p<Inc Nr:1>";
        const nlohmann::ordered_json settings = method.SaveToJSON();
        // The method is added with the settings just saved from it.
        window->MethodPanel().AddMethod(method.GetMethodName(), false, &settings);
        window->StartBatch();
        // Pair renaming is off, so the .xmp file takes the next number, 2, instead of following
        // photo.jpg.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name), (QStringList{"p1.jpg", "p2.xmp"}));

        window.reset();
        QFile::remove(Q(GetDataPath(TDataPathKind::LastMethodList)));
        QDir(old).removeRecursively();
    }

    void leftPanelWidthRules() {
        // A stored width above 80 % of the window gives 360; a narrower one is kept.
        for (const auto& [stored, expected] : std::vector<std::pair<int, int>>{{1000, 360}, {420, 420}}) {
            Config().LeftPanelWidth = stored;
            Config().Save();
            auto window = MakeWindowQorvMain();
            window->NoSaveOnClose = true;
            // 80 % of 1100 is 880: 1000 is above it and gives 360, 420 is below it and stays.
            window->resize(1100, 700);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            QCOMPARE(window->findChild<QSplitter*>()->sizes().front(), expected);
        }
    }

    // Stored narrower than anything it shows, the left panel comes up at 200 px or at what it shows needs, in the
    // usual font and in a larger one: its page buttons in two rows, and every caption of every page whole.
    void leftPanelIsNeverNarrowerThanWhatItShows() {
        const QFont usual = QApplication::font();
        // The usual font comes back when the test leaves, even when a check fails early.
        const auto restore = qScopeGuard([&usual] { QApplication::setFont(usual); });
        int usualWidth = 0;
        for (const double scale : {1.0, 1.6}) {
            QFont font = usual;
            font.setPointSizeF(usual.pointSizeF() * scale);
            QApplication::setFont(font);
            // 120 px is narrower than anything the panel shows, so the stored width must give way.
            Config().LeftPanelWidth = 120;
            Config().Save();
            auto window = MakeWindowQorvMain();
            window->NoSaveOnClose = true;
            window->resize(1400, 900);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            auto* panel = window->findChild<TLeftPanelPages*>();
            const int width = window->findChild<QSplitter*>()->sizes().front();
            // Each failure message names the font size and panel width it happened at.
            const QString at = QStringLiteral("font %1 pt, panel %2 px").arg(font.pointSizeF()).arg(width);
            QVERIFY2(width >= 200, qPrintable(at));
            const std::vector<QToolButton*>& buttons = panel->PageButtons();
            // Two rows: the first two page buttons share a row and the third lies below; QTRY lets
            // the layout settle first.
            QTRY_VERIFY2(buttons[0]->y() == buttons[1]->y() && buttons[2]->y() > buttons[0]->y(), qPrintable(at));
            for (QToolButton* page : buttons) {
                // Each page is shown in turn, and all its captions are checked whole.
                QTest::mouseClick(page, Qt::LeftButton);
                QTest::qWait(20);
                const QStringList cut = CutCaptions(*panel);
                QVERIFY2(cut.isEmpty(), qPrintable(at + ", page " + page->text() + ": " + cut.join("; ")));
            }
            // The larger font must widen the panel beyond the width measured at the usual size.
            if (scale == 1.0)
                usualWidth = width;
            else
                QVERIFY2(width > usualWidth, qPrintable(at + " is no wider than in the usual font"));
        }
    }

    void menuSizingRoundTrips() {
        auto window = MakeWindowQorvMain();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The height of the add-files button measures how large the menu is drawn.
        const auto buttonHeight = [&] { return window->findChild<QToolButton*>("add_files_button")->height(); };
        Config().SetMenuSizing("normal");
        window->LayoutMenus();
        const int normal = buttonHeight();
        Config().SetMenuSizing("compact");
        window->LayoutMenus();
        // Compact draws smaller buttons, and going back to normal gives the first height again.
        QVERIFY(buttonHeight() < normal);
        Config().SetMenuSizing("normal");
        window->LayoutMenus();
        QCOMPARE(buttonHeight(), normal);

        // Super compact, then expand: back to the size used before it.
        window->Action("menu_sizing_compact")->trigger();
        window->Action("menu_sizing_supercompact")->trigger();
        QCOMPARE(QString::fromStdString(Config().MenuSizing), QString("supercompact"));
        window->findChild<QToolButton*>("imgSmallMenuExpand")->click();
        QCOMPARE(QString::fromStdString(Config().MenuSizing), QString("compact"));
    }

    // "main.startbuttonleft" puts Start 8 pixels left of the batch-mode controls, off puts it 8 pixels right of
    // them: at start, and as soon as the settings are applied again.
    void startButtonStandsWhereTheSettingSays() {
        Config().StartButtonLeft = true;
        Config().Save();
        auto window = MakeWindowQorvMain();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QWidget* start = window->findChild<QWidget*>("btnStartBatch");
        QWidget* modes = window->findChild<QWidget*>("pnlBatchModeInner");
        QVERIFY(start && modes && modes->isAncestorOf(window->findChild<QWidget*>("cbBatchMode")));
        // right() is the last pixel inside, so one past it is where Start ends: Start at x 100 and
        // 80 px wide ends at 180, and the batch-mode controls must begin at 188.
        QTRY_COMPARE(modes->x() - (start->geometry().right() + 1), 8);

        Config().StartButtonLeft = false;
        Config().Save();
        // The change takes effect as the settings are applied again, without a new window.
        window->ApplySettings();
        QTRY_COMPARE(start->x() - (modes->geometry().right() + 1), 8);
    }

    // A Script method's editor already in the panel takes a changed tab and font size when the settings apply.
    void scriptEditorsTakeTheSettingsAgain() {
        auto window = MakeWindowQorvMain();
        window->MethodPanel().AddMethod("script", true);
        auto* editor = window->findChild<QsciScintilla*>("Editor");
        QVERIFY(editor);
        // 2 is the tab width before the change.
        QCOMPARE(editor->tabWidth(), 2);
        Config().ScriptEditorTabSize = 6;
        Config().ScriptEditorFontSize = 17;
        Config().Save();
        window->ApplySettings();
        QCOMPARE(editor->tabWidth(), 6);
        // The lexer's style 0 takes the new font size, and so does the label above the editor.
        QCOMPARE(editor->lexer()->font(0).pointSize(), 17);
        QCOMPARE(window->findChild<QLabel*>("lblScriptTop")->font().pointSize(), 17);
    }

    // Right-click on the tool strip offers the quick-add switch, checked as the setting is, and flips it.
    void layoutMenuSwitchesTheQuickAddButtons() {
        auto window = MakeWindowQorvMain();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QWidget* strip = window->findChild<QWidget*>("pnlListMenu");
        QWidget* quickAdd = window->findChild<QWidget*>("pnlMethodsAdd");
        QVERIFY(quickAdd->isVisible());
        // The first round finds the switch on and turns it off; the second finds it off and turns
        // it on.
        for (const bool expectedBefore : {true, false}) {
            QString caption;
            // Starts at the opposite of the expected value, so a menu without the switch fails the
            // check.
            bool checked = !expectedBefore;
            // The timer reads the context menu while it is open, triggers the switch and closes
            // the menu; the checks right after the emit rely on that having happened before the
            // emit returns.
            QTimer::singleShot(50, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu) return;
                for (QAction* action : menu->actions())
                    if (action->objectName() == "mniShowMethodButtonBar") {
                        caption = action->text();
                        checked = action->isChecked();
                        action->trigger();
                    }
                menu->close();
            });
            emit strip->customContextMenuRequested(QPoint(5, 5));
            QCOMPARE(caption, QString("Show add method button bar"));
            QCOMPARE(checked, expectedBefore);
            QCOMPARE(Config().MethodQuickAdd, !expectedBefore);
            QCOMPARE(quickAdd->isVisible(), !expectedBefore);
        }
    }

    // The Import button opens its two commands themselves, not a menu that holds a submenu of them.
    void importButtonOpensTheTwoImports() {
        auto window = MakeWindowQorvMain();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* button = window->findChild<QToolButton*>("import_button");
        QVERIFY(button);
        QStringList shown;
        // Notes every command in the popup, marking any that opens a submenu with " >", then
        // closes it.
        QTimer::singleShot(50, [&shown] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    shown << action->objectName() + (action->menu() ? " >" : "");
                menu->close();
            }
        });
        button->click();
        // The wait gives the popup and the timer time to run.
        QTest::qWait(100);
        QCOMPARE(shown, QStringList({"import_files_csv", "import_data_csv"}));
    }

    // Folding the groups into the small menu does not widen the window: folded, its least width is no more than
    // with the full groups, and a window 800 px wide stays so, Start batch and the palette's field whole in it.
    void foldingTheToolStripKeepsTheWindowsWidth() {
        auto window = MakeWindowQorvMain();
        window->NoSaveOnClose = true;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->resize(800, 600);
        // QTRY, since the new size reaches the window only through events.
        QTRY_COMPARE(window->width(), 800);
        // The least width with the full groups, to compare with the folded one.
        const int unfolded = window->minimumSizeHint().width();
        QVERIFY(test::ClickChild(*window, "imgSmallMenuCollapse"));
        QCOMPARE(Config().MenuSizing, std::string("supercompact"));
        QWidget* smallMenu = window->findChild<QWidget*>("pnlSmallMenu");
        QTRY_VERIFY(smallMenu->isVisible());
        // A moment for the layout to take the folded menu before it is measured.
        QTest::qWait(20);
        QVERIFY2(window->minimumSizeHint().width() <= unfolded,
                 qPrintable(
                     QStringLiteral("%1 px folded, %2 unfolded").arg(window->minimumSizeHint().width()).arg(unfolded)));
        QCOMPARE(window->width(), 800);
        // Start batch, the palette's field and every button of the small menu must lie whole
        // inside the window.
        QList<QWidget*> whole{window->findChild<QWidget*>("btnStartBatch"),
                              window->findChild<QWidget*>("edtCommandPalette")};
        for (QToolButton* button : smallMenu->findChildren<QToolButton*>())
            whole << button;
        for (QWidget* widget : whole) {
            QVERIFY(widget && widget->isVisible());
            // The widget's rect in window coordinates must fit in the window, and its visible
            // region must cover the whole widget, so nothing between clips it.
            const QRect inWindow(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
            QVERIFY2(window->rect().contains(inWindow) && widget->visibleRegion().boundingRect() == widget->rect(),
                     qPrintable(widget->objectName() + " " + QString(widget->metaObject()->className())));
        }
    }

    void autoPlacementFollowsTheListWidth() {
        Config().MenuPosition = "auto";
        Config().Save();
        auto window = MakeWindowQorvMain();
        QWidget* menu = window->findChild<QWidget*>("pnlListMenu");
        // Wide enough for the left panel and the whole tool area beside it, whatever the fonts; made so after
        // the first showing, which fits the window to the screen.
        const int wide = 3000;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->resize(wide, 700);
        // The widget named "Panel3" holds the tool strip while the window is wide.
        QWidget* list = window->findChild<QWidget*>("Panel3");
        QTest::qWait(20);
        QCOMPARE(menu->parentWidget(), list);
        // At 500 px the strip leaves it, and it comes back once the window is wide again.
        window->resize(500, 700);
        QTest::qWait(20);
        QVERIFY(menu->parentWidget() != list);
        window->resize(wide, 700);
        QTest::qWait(20);
        QCOMPARE(menu->parentWidget(), list);
    }

    void statusCountsCheckedOfTotal() {
        QTemporaryDir folder;
        auto window = MakeWindowQorvMain();
        window->AddFiles(MakeFilesQorvMain(folder.path(), 10));
        // Items 3 to 9 are unchecked, leaving 3 of the 10 checked.
        for (int i = 3; i < 10; ++i)
            window->CurrentList().GetItem(i).Checked = false;
        // The counts are worked out again only on this call.
        window->UpdateStatusCounts();
        // The checked count comes first, padded, then the total in brackets.
        QCOMPARE(window->StatusTexts()[0], QString("   3 (10) Items"));
        QCOMPARE(window->StatusTexts()[2], QString("Status: OK"));
    }
};

QORV_GUI_TEST_MAIN(QorvMainTest)
#include "QorvMainTest.moc"
