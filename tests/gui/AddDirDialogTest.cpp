// The "Add Folder" dialog, its folder-browser form, and what the window's "Add folders" makes of its choices.
#include "gui/dialogs/AddDirDialog.h"
#include "core/Config.h"
#include "core/RenInfo.h"
#include "gui/core/GuiText.h"
#include "gui/main/QorvMain.h"
#include "gui/main/WidgetPrompter.h"
#include "support/GuiTestEnvironment.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/WhenModal.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <cerrno>
#include <functional>

using namespace qorv;

namespace {

void TouchAddDirDialog(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Acts on the add-folder dialog once its modal loop runs.
void WhenOpen(const std::function<void(TAddDir&)>& act) {
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<TAddDir*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        act(*dialog);
    });
}

QStringList ItemNames(TQorvMain& window) {
    QStringList names;
    for (int i = 0; i < window.CurrentList().Count(); ++i)
        names << QFileInfo(Q(window.CurrentList().GetItem(i).FullPath)).fileName();
    return names;
}

// Calls `seen` for every event of `type` that `object` receives, while it lives.
class TEventWatch final : public QObject {
public:
    TEventWatch(QObject* object, QEvent::Type type, std::function<void()> seen) : type_(type), seen_(std::move(seen)) {
        object->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) seen_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> seen_;
};

} // namespace

class AddDirDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() { test::ResetMainWindowSettings(); }

    // The dialog opens at the last folder used, else (gone since) at the nearest folder above it that exists,
    // else (none yet, or nothing left but the root) at the home folder: never at the file system's root.
    void opensAtTheLastFolderElseHome() {
        QTemporaryDir root;
        const QString home = QDir::homePath();
        QVERIFY(QDir().mkpath(home));
        const std::pair<QString, QString> cases[] = {{"", home},
                                                     {root.path(), root.path()},
                                                     {root.path() + "/gone/deeper", root.path()},
                                                     {root.path() + "/file", root.path()},
                                                     {"/qorv-nowhere/gone", home}};
        TouchAddDirDialog(root.path() + "/file");
        for (const auto& [last, expected] : cases) {
            Config().AddDirPath = S(last);
            TAddDir dialog(nullptr);
            QCOMPARE(dialog.CurrentFolder(), expected);
            QVERIFY(dialog.findChild<QPushButton*>("btnOK")->isEnabled());
        }
    }

    // The remembered folder is in view from the first frame on, and stays there while the folders above it load
    // in the background and their sorted rows push it down (the root's too): never the tree's top alone.
    void theRememberedFolderIsInViewFromTheFirstFrame() {
        QTemporaryDir root;
        for (int i = 0; i < 300; ++i)
            QVERIFY(QDir().mkpath(root.path() + QStringLiteral("/a%1").arg(i, 3, 10, QLatin1Char('0'))));
        const QString last = root.path() + "/zzz/deep";
        QVERIFY(QDir().mkpath(last));
        Config().AddDirPath = S(last);
        TAddDir dialog(nullptr);
        auto* tree = dialog.findChild<QTreeView*>("treeFolders");
        const auto* model = qobject_cast<const QFileSystemModel*>(tree->model());
        QVERIFY(tree && model);
        const auto inView = [tree] {
            const QRect row = tree->visualRect(tree->currentIndex());
            return row.isValid() && tree->viewport()->rect().contains(row);
        };
        QStringList faults;
        int paints = 0;
        TEventWatch watch(tree->viewport(), QEvent::Paint, [&] {
            ++paints;
            if (!inView()) faults << QStringLiteral("paint %1").arg(paints);
        });
        // The next frame shows the tree as a sort leaves it: the folder must be in view right after each.
        int sorts = 0;
        const QMetaObject::Connection sorted = QObject::connect(model, &QAbstractItemModel::layoutChanged, [&] {
            ++sorts;
            if (!inView()) faults << QStringLiteral("sort %1").arg(sorts);
        });
        dialog.show();
        QVERIFY(inView());
        // Until the root's folders and the temporary folder's have come in and been sorted: the root's first
        // element and "zzz" then stand where the sort puts them.
        const QStringList elements = root.path().split('/', Qt::SkipEmptyParts);
        const QStringList rootFolders =
            QDir("/").entryList(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
        QTRY_COMPARE(model->index("/" + elements[0]).row(), rootFolders.indexOf(elements[0]));
        QTRY_COMPARE(model->index(root.path() + "/zzz").row(), 300);
        QTRY_VERIFY(paints > 0);
        QObject::disconnect(sorted);
        QVERIFY(inView());
        QCOMPARE(faults, QStringList());
        QCOMPARE(dialog.CurrentFolder(), last);
    }

    // The folder shown is removed while the dialog is open: the dialog goes to the nearest folder above it that is
    // left (not to a neighbour, not to nothing), keeps that as the last folder and the stored subfolder choice; made
    // again, it is where the next dialog opens.
    void aRemovedFolderLeavesTheDialogAtWhatIsLeft() {
        QTemporaryDir root;
        const QString last = root.path() + "/a/b";
        const std::pair<QString, QString> cases[] = {{root.path() + "/a", root.path()}, {last, root.path() + "/a"}};
        for (const auto& [removed, expected] : cases) {
            QVERIFY(QDir().mkpath(last) && QDir().mkpath(root.path() + "/a/c"));
            Config().AddDirPath = S(last);
            Config().AddDirSubfolders = false;
            Config().Save();
            {
                TAddDir dialog(nullptr);
                dialog.show();
                QCOMPARE(dialog.CurrentFolder(), last);
                QVERIFY(QDir(removed).removeRecursively());
                QTRY_COMPARE(dialog.CurrentFolder(), expected);
                QVERIFY(dialog.findChild<QPushButton*>("btnOK")->isEnabled());
                QVERIFY(QDir().mkpath(last));
                dialog.reject();
            }
            QCOMPARE(Q(Config().AddDirPath), expected);
            Config().AddDirPath = S(last);
            TAddDir again(nullptr);
            QCOMPARE(again.CurrentFolder(), last);
            QVERIFY(!again.IncludeSubfolders());
        }
    }

    void notMatchingNeedsAFilter() {
        TAddDir dialog(nullptr);
        auto* ok = dialog.findChild<QPushButton*>("btnOK");
        auto* newFolder = dialog.findChild<QPushButton*>("btnNewFolder");
        auto* notMatching = dialog.findChild<QCheckBox*>("chkNotMatching");
        QVERIFY(!notMatching->isEnabled());
        dialog.findChild<QLineEdit*>("edtRegExMatch")->setText("x");
        QVERIFY(notMatching->isEnabled());
        dialog.findChild<QLineEdit*>("edtRegExMatch")->clear();
        QVERIFY(!notMatching->isEnabled());

        QTemporaryDir root;
        dialog.ShowFolder(root.path());
        QCOMPARE(dialog.CurrentFolder(), root.path());
        QVERIFY(ok->isEnabled() && newFolder->isEnabled());
    }

    void cancelStillKeepsTheChoices() {
        QTemporaryDir root;
        {
            TAddDir dialog(nullptr);
            dialog.ShowFolder(root.path());
            dialog.findChild<QLineEdit*>("edtMask")->setText("*.jpg");
            dialog.findChild<QLineEdit*>("edtRegExMatch")->setText("^IMG");
            dialog.findChild<QCheckBox*>("chkNotMatching")->setChecked(true);
            dialog.findChild<QCheckBox*>("chkIncludeSubFolders")->setChecked(false);
            dialog.reject();
        }
        Config().SetDefaults();
        Config().Open();
        QCOMPARE(Q(Config().AddDirPath), root.path());
        QCOMPARE(Config().AddDirMask, std::string("*.jpg"));
        QCOMPARE(Config().AddDirRegex, std::string("^IMG"));
        QVERIFY(Config().AddDirNotMatching);
        QVERIFY(!Config().AddDirSubfolders);

        TAddDir again(nullptr);
        QCOMPARE(again.CurrentFolder(), root.path());
        QCOMPARE(again.Mask(), QString("*.jpg"));
        QVERIFY(again.NotMatching() && !again.IncludeSubfolders());
    }

    void browserOpensAtTheLastFolderWhenTheGivenOneIsGone() {
        QTemporaryDir root;
        QDir(root.path()).mkpath("last");
        QDir(root.path()).mkpath("given");
        Config().AddDirPath = S(root.path() + "/last");
        WhenOpen([](TAddDir& dialog) {
            QVERIFY(dialog.findChild<QLineEdit*>("edtMask")->isHidden());
            QVERIFY(dialog.findChild<QCheckBox*>("chkIncludeSubFolders")->isHidden());
            QVERIFY(!dialog.findChild<QPushButton*>("btnNewFolder")->isHidden());
            dialog.accept();
        });
        QCOMPARE(TAddDir::SelectFolder(root.path() + "/gone", nullptr), root.path() + "/last");

        WhenOpen([](TAddDir& dialog) {
            QVERIFY(dialog.findChild<QPushButton*>("btnNewFolder")->isHidden());
            dialog.accept();
        });
        QCOMPARE(TAddDir::SelectFolder(root.path() + "/given", nullptr, false), root.path() + "/given");

        WhenOpen([](TAddDir& dialog) { dialog.reject(); });
        QCOMPARE(TAddDir::SelectFolder(root.path() + "/given", nullptr), QString());
    }

    void newFolderIsCreatedAndShown() {
        QTemporaryDir root;
        TouchAddDirDialog(root.path() + "/file");
        test::TScriptedPrompter prompter;
        TAddDir dialog(nullptr);
        dialog.ShowFolder(root.path());
        prompter.Inputs = {QString("made/deeper"), QString("file/below"), std::nullopt};
        dialog.NewFolderCommand();
        QCOMPARE(dialog.CurrentFolder(), root.path() + "/made/deeper");

        dialog.ShowFolder(root.path());
        dialog.NewFolderCommand();
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Text, QString("Could not create folder"));
        QCOMPARE(dialog.CurrentFolder(), root.path());
        dialog.NewFolderCommand(); // cancelled
        QCOMPARE(dialog.CurrentFolder(), root.path());
    }

    void addFoldersTakesTheDialogsChoices() {
        QTemporaryDir root;
        const QString r = root.path() + "/";
        for (const char* folder : {"one/deep", "two/inner"})
            QDir(root.path()).mkpath(folder);
        for (const char* file : {"one/a.txt", "one/skip.jpg", "one/deep/b.txt", "two/c.txt", "two/inner/d.txt"})
            TouchAddDirDialog(r + file);
        auto window = test::MakeMainWindow();

        // Files: two folders, a mask, subfolders on, and an expression filter turned round.
        WhenOpen([&](TAddDir& dialog) {
            dialog.ShowFolder(r + "one");
            dialog.SelectAlso(r + "two");
            dialog.findChild<QLineEdit*>("edtMask")->setText("*.txt");
            dialog.findChild<QCheckBox*>("chkIncludeSubFolders")->setChecked(true);
            dialog.findChild<QLineEdit*>("edtRegExMatch")->setText("^c");
            dialog.findChild<QCheckBox*>("chkNotMatching")->setChecked(true);
            dialog.accept();
        });
        window->Action("add_folders")->trigger();
        QStringList names = ItemNames(*window);
        names.sort();
        QCOMPARE(names, QStringList({"a.txt", "b.txt", "d.txt"}));

        // Folders: "Include subfolders" adds the subfolders in place of the chosen folders.
        window->SetFileMode(false);
        WhenOpen([&](TAddDir& dialog) {
            QVERIFY(dialog.findChild<QLineEdit*>("edtMask")->isHidden());
            dialog.ShowFolder(r + "one");
            dialog.SelectAlso(r + "two");
            dialog.findChild<QCheckBox*>("chkIncludeSubFolders")->setChecked(true);
            dialog.accept();
        });
        window->Action("add_folders")->trigger();
        QCOMPARE(ItemNames(*window), QStringList({"deep", "inner"}));
        WhenOpen([&](TAddDir& dialog) {
            dialog.ShowFolder(r + "two");
            dialog.findChild<QCheckBox*>("chkIncludeSubFolders")->setChecked(false);
            dialog.accept();
        });
        window->Action("add_folders")->trigger();
        QCOMPARE(ItemNames(*window), QStringList({"deep", "inner", "two"}));

        // Cancel adds nothing.
        WhenOpen([](TAddDir& dialog) { dialog.reject(); });
        window->Action("add_folders")->trigger();
        QCOMPARE(window->CurrentList().Count(), 3);
    }

    // "Add files" in folder mode picks several folders at once and adds each as an item; OK with none chosen says
    // so, Cancel adds nothing, and a second picker does not open over the add-folder dialog.
    void addFilesInFolderModeAddsEveryPickedFolder() {
        QTemporaryDir root;
        const QString r = root.path() + "/";
        for (const char* folder : {"one", "two", "three"})
            QVERIFY(QDir().mkpath(r + folder));
        test::TScriptedPrompter prompter;
        auto window = test::MakeMainWindow();
        window->SetFileMode(false);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* addFiles = window->findChild<QToolButton*>("add_files_button");
        QVERIFY(addFiles && addFiles->isVisible());

        prompter.FolderLists = {QStringList{r + "two", r + "one", r + "three"}, QStringList{}, std::nullopt};
        {
            // The picker is the prompter's to show: a dialog opened past it could not be answered here.
            bool dialogOpened = false;
            const auto unexpected = test::WhenModal<TAddDir>([&](TAddDir& dialog) {
                dialogOpened = true;
                dialog.reject();
            });
            QTest::mouseClick(addFiles, Qt::LeftButton);
            QVERIFY(!dialogOpened);
        }
        QCOMPARE(ItemNames(*window), QStringList({"two", "one", "three"}));
        QCOMPARE(prompter.Shown.size(), 0);
        QTest::mouseClick(addFiles, Qt::LeftButton);
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Kind, TMessageKind::Error);
        QCOMPARE(prompter.Shown[0].Text, QString("Error\n\nNot a valid folder."));
        QTest::mouseClick(addFiles, Qt::LeftButton);
        QCOMPARE(window->CurrentList().Count(), 3);
        QCOMPARE(prompter.FolderListsAsked, 3);

        WhenOpen([&](TAddDir& dialog) {
            window->Action("add_files")->trigger();
            dialog.reject();
        });
        window->Action("add_folders")->trigger();
        QCOMPARE(prompter.FolderListsAsked, 3);
    }

    // The real picker: a click on one folder and a Ctrl+click on another select both, OK adds both.
    void thePickerTakesSeveralFoldersByCtrlClick() {
        QTemporaryDir root;
        const QString r = root.path() + "/";
        for (const char* folder : {"one", "three", "two"})
            QVERIFY(QDir().mkpath(r + folder));
        TWidgetPrompter dialogs;
        SetPrompter(&dialogs);
        auto window = test::MakeMainWindow();
        Config().AddDirPath = S(r + "two");
        window->SetFileMode(false);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QStringList faults;
        const auto pick = test::WhenModal<TAddDir>([&](TAddDir& dialog) {
            const auto fail = [&](const QString& fault) {
                faults << fault;
                dialog.reject();
            };
            if (!dialog.findChild<QLineEdit*>("edtMask")->isHidden() ||
                !dialog.findChild<QCheckBox*>("chkIncludeSubFolders")->isHidden())
                return fail("not a pure folder picker");
            auto* tree = dialog.findChild<QTreeView*>("treeFolders");
            const auto* model = qobject_cast<const QFileSystemModel*>(tree->model());
            const auto rowOf = [&](const char* name) { return tree->visualRect(model->index(r + name)); };
            // Until the folder's rows have come in and been sorted.
            if (!QTest::qWaitFor([&] { return model->index(r + "two").row() == 2 && rowOf("one").isValid(); },
                                 test::kConditionWaitMs))
                return fail("the folders did not load");
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rowOf("one").center());
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, rowOf("two").center());
            QTest::mouseClick(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
            if (dialog.isVisible()) fail("OK did not close the picker");
        });
        QTest::mouseClick(window->findChild<QToolButton*>("add_files_button"), Qt::LeftButton);
        SetPrompter(nullptr);
        QCOMPARE(faults.join(", "), QString());
        QCOMPARE(ItemNames(*window), QStringList({"one", "two"}));
    }

    // What lies in a folder that cannot be read is missing from the list: one message after the add names every
    // such folder with the system's reason, for files and for folder items alike. Root reads every folder, so
    // the list's stand-in fails the readings.
    void addFoldersNamesTheFoldersItCouldNotRead() {
        test::TScriptedPrompter prompter;
        QTemporaryDir root;
        const QString r = root.path() + "/";
        for (const char* folder : {"one/locked", "two/shut/inner"})
            QDir(root.path()).mkpath(folder);
        for (const char* file : {"one/a.txt", "one/locked/x.txt", "two/b.txt", "two/shut/inner/y.txt"})
            TouchAddDirDialog(r + file);
        auto window = test::MakeMainWindow();
        window->ItemList().FolderReadFault = [&r](const std::string& folder) {
            return Q(folder) == r + "one/locked" || Q(folder) == r + "two/shut" ? EACCES : 0;
        };
        const QString message = "These folders could not be read, so nothing in them was added:\n\n" + r +
                                "one/locked (Permission denied)\n" + r + "two/shut (Permission denied)";
        const auto addOneAndTwo = [&] {
            WhenOpen([&](TAddDir& dialog) {
                dialog.ShowFolder(r + "one");
                dialog.SelectAlso(r + "two");
                dialog.findChild<QCheckBox*>("chkIncludeSubFolders")->setChecked(true);
                dialog.accept();
            });
            window->Action("add_folders")->trigger();
        };

        addOneAndTwo();
        QStringList names = ItemNames(*window);
        names.sort();
        QCOMPARE(names, QStringList({"a.txt", "b.txt"}));
        QCOMPARE(prompter.Shown.size(), 1);
        QCOMPARE(prompter.Shown[0].Kind, TMessageKind::Warning);
        QCOMPARE(prompter.Shown[0].Text, message);

        window->SetFileMode(false);
        addOneAndTwo();
        QCOMPARE(ItemNames(*window), QStringList({"locked", "shut"}));
        QCOMPARE(prompter.Shown.size(), 2);
        QCOMPARE(prompter.Shown[1].Text, message);
    }
};

QORV_GUI_TEST_MAIN(AddDirDialogTest)
#include "AddDirDialogTest.moc"
