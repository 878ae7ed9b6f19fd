// The undo window on real runs of the engine's runner: reverting, partial failures and a second attempt,
// the checks of what is on disk, the 30-day expiry and the column widths kept in the settings.
#include "gui/dialogs/UndoWindow.h"

#include "base/DateTexts.h"
#include "core/BatchList.h"
#include "core/Config.h"
#include "core/DataPaths.h"
#include "core/FileOperations.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "gui/core/GuiText.h"
#include "gui/core/ThemeColors.h"
#include "gui/core/UndoJobRows.h"
#include "methods/BatchRunner.h"
#include "methods/NameCollision.h"
#include "methods/NewName.h"
#include "platform/DateTime.h"
#include "support/GuiTestEnvironment.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace qorv;

namespace {

// The form on screen, where its lists and buttons take clicks.
bool ShowUndoForm(TUndoBatchForm& form) {
    if (form.isVisible()) return true;
    form.show();
    return QTest::qWaitForWindowExposed(&form);
}

// A click on the job at `index` in the list of jobs.
bool ClickUndoJob(TUndoBatchForm& form, int index) {
    if (!ShowUndoForm(form)) return false;
    QTreeWidget* jobs = form.JobsList();
    QTreeWidgetItem* job = jobs->topLevelItem(index);
    if (!job) return false;
    jobs->scrollToItem(job);
    return test::ClickOn(jobs->viewport(), jobs->visualItemRect(job).center());
}

// A click on "Undo".
bool ClickUndoButton(TUndoBatchForm& form) {
    return ShowUndoForm(form) && test::ClickOn(form.UndoButton());
}

// The entry of that caption in the popup of the entries list, opened by a right-click in it.
bool ChooseFromUndoEntriesMenu(TUndoBatchForm& form, const QString& entry) {
    return ShowUndoForm(form) && test::ChooseFromContextMenu(form.EntriesList()->viewport(), {entry}, QPoint(5, 5));
}

enum { OriginalColumn = 0, RenamedColumn = 1, StatusColumn = 2, RenamedPathColumn = 4 };

QString UndoFolder() {
    return Q(GetDataPath(TDataPathKind::UndoFolder));
}

void WriteFileUndoWindow(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray ReadFileUndoWindow(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The folder's files, each with its content ("a.txt=a").
QStringList Listing(const QString& folder) {
    QStringList entries;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        entries << name + "=" + ReadFileUndoWindow(folder + "/" + name);
    return entries;
}

// A real run of the engine's runner over files of `folder` that hold their own names: the mask gives the new
// name (or "" for a copy to the same name in copy mode's output folder).
void RunRunner(const QString& folder, const QStringList& names, const std::string& mask,
               TBatchMode mode = BatchModeRename, int errors = 0) {
    TBatchList list;
    TBatchRunner runner;
    for (const QString& name : names) {
        WriteFileUndoWindow(folder + "/" + name, name.toUtf8());
        list.Add(std::make_unique<TRenInfo>(S(folder + "/" + name), true)).LoadInfo(runner.Context());
    }
    TBatchMethodNewName newName;
    newName.Mask = mask;
    TNameCollisionRuleFail fail;
    runner.Items = &list;
    runner.Methods = {&newName};
    runner.CollisionRule = &fail;
    runner.BatchMode = mode;
    runner.Run(false);
    QCOMPARE(runner.ErrorCount, errors);
}

QStringList ColumnUndoWindow(const QTreeWidget* list, int column) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

QList<bool> Checks(const QTreeWidget* list) {
    QList<bool> checks;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        checks << (list->topLevelItem(i)->checkState(0) == Qt::Checked);
    return checks;
}

QRgb Foreground(const QTreeWidget* list, int row, int column) {
    return list->topLevelItem(row)->foreground(column).color().rgb() & 0xFFFFFF;
}

// The plain way to judge a job's entries against the disk as undoing the later ones leaves it: for every path, walk
// back through each entry undone so far, latest first, to where the entry at that path stands now. The window
// judges long jobs through an index instead; both must say the same.
class TWalkBackView {
public:
    enum TKind { Nothing, File, Folder, Other };
    TKind Kind(const std::string& path) const {
        namespace fs = std::filesystem;
        std::string where = path;
        for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
            if (Within(where, step->second)) {
                where = step->first + where.substr(step->second.size());
                continue;
            }
            if (Within(where, step->first)) return Nothing;
        }
        std::error_code ignored;
        if (!fs::exists(fs::symlink_status(where, ignored))) return Nothing;
        if (fs::is_regular_file(where, ignored)) return File;
        return fs::is_directory(where, ignored) ? Folder : Other;
    }
    void Undo(bool copy, const std::string& oldName, const std::string& newName) {
        steps_.emplace_back(newName, copy ? std::string() : oldName);
    }

private:
    static bool Within(const std::string& path, const std::string& folder) {
        if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return false;
        return path.size() == folder.size() || path[folder.size()] == '/';
    }
    std::vector<std::pair<std::string, std::string>> steps_; // from, to ("" when removed)
};

// An entry is what stands at its new name; anything at its old name takes it; a copy needs an original of its kind.
QStringList WalkBackChecks(const TUndoList& job) {
    TWalkBackView disk;
    QStringList checks;
    for (int i = job.Count() - 1; i >= 0; --i) {
        const TUndoItem& entry = job.GetItem(i);
        const bool copy = job.BatchMode == BatchModeCopy;
        const auto renamed = disk.Kind(entry.NewFileName);
        const auto original = disk.Kind(entry.OldFileName);
        QString check = UndoOkText();
        if (renamed != TWalkBackView::File && renamed != TWalkBackView::Folder)
            check = "not found";
        else if (!copy && original != TWalkBackView::Nothing &&
                 Q(entry.OldFileName).compare(Q(entry.NewFileName), Qt::CaseInsensitive) != 0)
            check = "still exists";
        else if (copy && original != renamed)
            check = "original not found";
        if (check == UndoOkText()) disk.Undo(copy, entry.OldFileName, entry.NewFileName);
        checks.prepend(check);
    }
    return checks;
}

// The window's checks, each shortened to the case it stands for.
QStringList ShortChecks(const TUndoList& job) {
    QStringList checks;
    for (const QString& check : UndoEntryChecks(job)) {
        if (check.endsWith("could not be found"))
            checks << "not found";
        else if (check.endsWith("still exists"))
            checks << "still exists";
        else if (check.startsWith("Original") && check.endsWith("not found"))
            checks << "original not found";
        else
            checks << check;
    }
    return checks;
}

} // namespace

class UndoWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TLang::SetLanguage("en"); }

    void init() {
        Config().SetDefaults();
        QDir(UndoFolder()).removeRecursively();
        QDir().mkpath(UndoFolder());
        QVERIFY(folder_.isValid());
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    void revertsTheCheckedEntriesOfARunAndKeepsTheRest() {
        test::TScriptedPrompter prompter;
        RunRunner(folder_.path(), {"a.txt", "b.txt", "c.txt"}, "<Name>-new");
        TUndoBatchForm form(nullptr);
        QCOMPARE(form.JobsList()->topLevelItemCount(), 1);
        QVERIFY(!form.EntriesShown());
        QVERIFY(!form.UndoButton()->isEnabled());

        QVERIFY(ClickUndoJob(form, 0));
        form.WaitForEntries();
        QVERIFY(form.EntriesShown());
        QVERIFY(form.UndoButton()->isEnabled());
        QTreeWidget* entries = form.EntriesList();
        QCOMPARE(ColumnUndoWindow(entries, OriginalColumn), QStringList({"a.txt", "b.txt", "c.txt"}));
        QCOMPARE(ColumnUndoWindow(entries, RenamedColumn), QStringList({"a-new.txt", "b-new.txt", "c-new.txt"}));
        QCOMPARE(ColumnUndoWindow(entries, StatusColumn), QStringList({"OK", "OK", "OK"}));
        QCOMPARE(ColumnUndoWindow(entries, 3).first(), folder_.path() + "/");
        QCOMPARE(entries->headerItem()->text(RenamedColumn), QString("Renamed item"));
        QCOMPARE(entries->headerItem()->text(RenamedPathColumn), QString("Renamed item path"));
        QCOMPARE(Foreground(entries, 0, StatusColumn), ThemeColors().Good);

        entries->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        QVERIFY(ClickUndoButton(form));
        QCOMPARE(prompter.Shown.last().Text, QString("The batch has been successfully reverted."));
        QCOMPARE(Listing(folder_.path()), QStringList({"a.txt=a.txt", "b.txt=b.txt", "c-new.txt=c.txt"}));
        // The job stays with the unchecked entry only, and the view starts over.
        QVERIFY(!form.EntriesShown());
        QCOMPARE(form.JobsList()->topLevelItemCount(), 1);
        QVERIFY(ClickUndoJob(form, 0));
        form.WaitForEntries();
        QCOMPARE(ColumnUndoWindow(entries, OriginalColumn), QStringList({"c.txt"}));

        QVERIFY(ClickUndoButton(form));
        QCOMPARE(Listing(folder_.path()), QStringList({"a.txt=a.txt", "b.txt=b.txt", "c.txt=c.txt"}));
        QCOMPARE(form.JobsList()->topLevelItemCount(), 0);
        QCOMPARE(QDir(UndoFolder()).entryList(QDir::Files), QStringList());
    }

    // A run in which nothing succeeded is listed with no entry, and undoing it only removes the job.
    void aJobWithoutEntriesIsListedAndUndoingItRemovesIt() {
        test::TScriptedPrompter prompter;
        RunRunner(folder_.path(), {"a.txt", "taken.txt"}, "taken", BatchModeRename, 2);
        TUndoBatchForm form(nullptr);
        QCOMPARE(form.JobsList()->topLevelItemCount(), 1);
        QVERIFY(form.ProblemsLabel()->isHidden());
        QVERIFY(ClickUndoJob(form, 0));
        form.WaitForEntries();
        QVERIFY(form.EntriesShown());
        QCOMPARE(form.EntriesList()->topLevelItemCount(), 0);

        QVERIFY(ClickUndoButton(form));
        QCOMPARE(prompter.Shown.last().Text, QString("The batch has been successfully reverted."));
        QCOMPARE(form.JobsList()->topLevelItemCount(), 0);
        QCOMPARE(QDir(UndoFolder()).entryList(QDir::Files), QStringList());
        QCOMPARE(Listing(folder_.path()), QStringList({"a.txt=a.txt", "taken.txt=taken.txt"}));
    }

    // A job is read and checked off the window's thread: its rows come through the event loop once that is over,
    // a job chosen while another is read wins, and the undo waits for the rows it undoes.
    void aJobIsReadOffTheWindowsThread() {
        test::TScriptedPrompter prompter;
        RunRunner(folder_.path(), {"a.txt"}, "<Name>-first");
        RunRunner(folder_.path(), {"b.txt"}, "<Name>-second"); // listed first, as the newer job
        TUndoBatchForm form(nullptr);
        QVERIFY(ClickUndoJob(form, 1));
        QVERIFY(ClickUndoJob(form, 0));
        QVERIFY(form.EntriesShown());
        QCOMPARE(form.EntriesList()->topLevelItemCount(), 0);
        form.WaitForEntries();
        QCOMPARE(ColumnUndoWindow(form.EntriesList(), RenamedColumn), QStringList({"b-second.txt"}));

        QVERIFY(ClickUndoJob(form, 1));
        QVERIFY(ClickUndoButton(form));
        QCOMPARE(prompter.Shown.last().Text, QString("The batch has been successfully reverted."));
        QCOMPARE(Listing(folder_.path()), QStringList({"a.txt=a.txt", "b-second.txt=b.txt"}));

        // A long job's rows join the list a part at a time, each part from the event loop.
        TUndoList longJob;
        for (int i = 0; i < 2500; ++i)
            longJob.Add(S(folder_.path()) + "/old" + std::to_string(i), S(folder_.path()) + "/new" + std::to_string(i));
        longJob.SaveToFile(S(UndoFolder() + "/long.json"));
        form.RefreshJobs();
        for (int i = 0; i < form.Jobs().Count(); ++i)
            if (form.Jobs().GetItem(i).FileName.ends_with("long.json")) QVERIFY(ClickUndoJob(form, i));
        form.WaitForEntries();
        const QStringList statuses = ColumnUndoWindow(form.EntriesList(), StatusColumn);
        QCOMPARE(statuses.size(), 2500);
        QCOMPARE(statuses.count("Renamed file could not be found"), 2500);
        QCOMPARE(form.EntriesList()->topLevelItem(2499)->text(OriginalColumn), QString("old2499"));
        QVERIFY(ChooseFromUndoEntriesMenu(form, "Uncheck erroneous items"));
        QCOMPARE(Checks(form.EntriesList()).count(false), 2500);
    }

    void pairsEveryRowWithItsOwnEntryAfterAPartialFailure() {
        test::TScriptedPrompter prompter;
        RunRunner(folder_.path(), {"a.txt", "b.txt", "c.txt"}, "<Name>-new");
        // Something new at b's old place: its revert must not replace it.
        WriteFileUndoWindow(folder_.path() + "/b.txt", "blocker");
        TUndoBatchForm form(nullptr);
        QVERIFY(ClickUndoJob(form, 0));
        form.WaitForEntries();
        QTreeWidget* entries = form.EntriesList();
        QCOMPARE(ColumnUndoWindow(entries, StatusColumn), QStringList({"OK", "Original file still exists", "OK"}));
        QCOMPARE(Foreground(entries, 1, OriginalColumn), ThemeColors().Error);

        QVERIFY(ClickUndoButton(form));
        QCOMPARE(prompter.Shown.last().Text, QString("Undo batch has ended with 1 errors."));
        QCOMPARE(
            ColumnUndoWindow(entries, StatusColumn),
            QStringList({"Item reverted OK", "Could not revert item: a newer file has that name", "Item reverted OK"}));
        QCOMPARE(Checks(entries), QList<bool>({false, true, false}));
        QCOMPARE(Foreground(entries, 0, StatusColumn), ThemeColors().Good);
        QCOMPARE(Foreground(entries, 1, StatusColumn), ThemeColors().Error);
        TUndoList saved;
        saved.LoadFromFile(form.Jobs().GetItem(0).FileName);
        QCOMPARE(saved.Count(), 1);
        QCOMPARE(Q(saved.GetItem(0).OldFileName), folder_.path() + "/b.txt");

        // Every row checked again: the reverted rows have nothing left, the failed one reverts its own entry.
        QVERIFY(QFile::remove(folder_.path() + "/b.txt"));
        QVERIFY(ChooseFromUndoEntriesMenu(form, "Check all"));
        QCOMPARE(Checks(entries), QList<bool>({true, true, true}));
        QVERIFY(ClickUndoButton(form));
        QCOMPARE(prompter.Shown.last().Text, QString("The batch has been successfully reverted."));
        QCOMPARE(Listing(folder_.path()), QStringList({"a.txt=a.txt", "b.txt=b.txt", "c.txt=c.txt"}));
        QCOMPARE(form.JobsList()->topLevelItemCount(), 0);
    }

    // A job in which one item took the name another gave up comes undone only last entry first; an entry that
    // cannot be undone says why.
    void revertsAChainLastFirstAndSaysWhyAnEntryFails() {
        test::TScriptedPrompter prompter;
        const QString dir = folder_.path() + "/";
        for (const char* name : {"a", "b", "x"})
            WriteFileUndoWindow(dir + name + ".txt", name);
        // The run: b to c, then a to the name b gave up, x to y; and z to w, whose w is gone since.
        TUndoList job;
        job.UndoType = UndoTypeFiles;
        job.BatchMode = BatchModeRename;
        for (const auto& [from, to] : {std::pair{"b", "c"}, {"a", "b"}, {"x", "y"}, {"z", "w"}}) {
            QFile::rename(dir + from + ".txt", dir + to + ".txt");
            job.Add(S(dir + from + ".txt"), S(dir + to + ".txt"));
        }
        job.SaveToFile(S(UndoFolder() + "/chain.json"));
        WriteFileUndoWindow(dir + "x.txt", "newer");

        TUndoBatchForm form(nullptr);
        QVERIFY(ClickUndoJob(form, 0));
        form.WaitForEntries();
        QVERIFY(ClickUndoButton(form));
        QCOMPARE(Listing(folder_.path()), QStringList({"a.txt=a", "b.txt=b", "x.txt=newer", "y.txt=x"}));
        QCOMPARE(
            ColumnUndoWindow(form.EntriesList(), StatusColumn),
            QStringList({"Item reverted OK", "Item reverted OK", "Could not revert item: a newer file has that name",
                         "Could not revert item: file not found"}));
        QCOMPARE(prompter.Shown.last().Text, QString("Undo batch has ended with 2 errors."));
    }

    // A chain (1 renamed to 2, ... 5 to 6, the run working from the end) reads OK before it is undone: each entry
    // is judged by what undoing the entries after it leaves. An entry that cannot be undone keeps its name taken
    // for the entry before it, and so on down the chain; a folder takes what it holds along.
    void aChainIsJudgedAsItsUndoWillFindIt() {
        const QString dir = folder_.path() + "/";
        const auto chain = [&] {
            auto job = std::make_unique<TUndoList>();
            job->UndoType = UndoTypeFiles;
            job->BatchMode = BatchModeRename;
            for (int n = 5; n >= 1; --n)
                job->Add(S(dir + QString::number(n) + ".txt"), S(dir + QString::number(n + 1) + ".txt"));
            return job;
        };
        for (int n = 2; n <= 6; ++n)
            WriteFileUndoWindow(dir + QString::number(n) + ".txt", QByteArray::number(n - 1));
        const auto checks = [](const TUndoList& job) {
            const std::vector<QString> all = UndoEntryChecks(job);
            return QStringList(all.begin(), all.end());
        };
        QCOMPARE(checks(*chain()), QStringList(5, "OK"));
        WriteFileUndoWindow(dir + "1.txt", "newer");
        QCOMPARE(checks(*chain()), QStringList(5, "Original file still exists"));
        QVERIFY(QFile::remove(dir + "1.txt"));

        QVERIFY(QDir(dir).mkpath("a/x"));
        TUndoList folders;
        folders.UndoType = UndoTypeFolders;
        folders.BatchMode = BatchModeRename;
        QVERIFY(QDir(dir).rename("a/x", "a/y"));
        folders.Add(S(dir + "a/x"), S(dir + "a/y"));
        QVERIFY(QDir(dir).rename("a", "b"));
        folders.Add(S(dir + "a"), S(dir + "b"));
        QCOMPARE(checks(folders), QStringList({"OK", "OK"}));

        // The window says the same, and the undo bears it out.
        test::TScriptedPrompter prompter;
        chain()->SaveToFile(S(UndoFolder() + "/chain.json"));
        TUndoBatchForm form(nullptr);
        QVERIFY(ClickUndoJob(form, 0));
        form.WaitForEntries();
        QCOMPARE(ColumnUndoWindow(form.EntriesList(), StatusColumn), QStringList(5, "OK"));
        QVERIFY(ClickUndoButton(form));
        QCOMPARE(prompter.Shown.last().Text, QString("The batch has been successfully reverted."));
        QCOMPARE(Listing(folder_.path()), QStringList({"1.txt=1", "2.txt=2", "3.txt=3", "4.txt=4", "5.txt=5"}));
    }

    // Random runs over a small real tree (renames, moves and copies of files; renames and moves of folders that
    // take what they hold along, also into folders moved before), then files and folders taken away or put in the
    // way: the window's checks agree with the walk back through every entry, entry by entry.
    void theChecksOfAJobAgreeWithAWalkBackThroughItsEntries() {
        namespace fs = std::filesystem;
        std::mt19937 random(20240612);
        const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        int compared = 0, notOk = 0;
        for (int round = 0; round < 300; ++round) {
            const std::string root = S(folder_.path()) + "/r" + std::to_string(round);
            const bool folders = round % 2 == 1;
            TUndoList job;
            job.UndoType = folders ? UndoTypeFolders : UndoTypeFiles;
            job.BatchMode = folders ? BatchModeMove : static_cast<std::uint8_t>(pick(3));
            const auto name = [&] { return std::string(1, static_cast<char>('a' + pick(4))); };
            // Where an entry may go: the root or a folder in it, a level or two deep.
            const auto place = [&] {
                std::string path = root;
                for (int depth = pick(3); depth > 0; --depth)
                    path += "/" + name();
                return path;
            };
            for (int i = 0; i < 12; ++i) {
                const std::string path = place() + "/" + name();
                std::error_code ignored;
                if (folders) {
                    fs::create_directories(path, ignored);
                } else if (fs::create_directories(fs::path(path).parent_path(), ignored), !fs::exists(path)) {
                    std::ofstream(path) << i;
                }
            }
            std::vector<std::string> entries;
            for (const auto& entry : fs::recursive_directory_iterator(root))
                if (entry.is_directory() == folders) entries.push_back(entry.path().string());
            for (int step = 0; step < 24 && !entries.empty(); ++step) {
                const std::string from = entries[static_cast<std::size_t>(pick(static_cast<int>(entries.size())))];
                const std::string to = place() + "/" + name();
                std::error_code failed;
                if (!fs::exists(from) || fs::exists(to) || (to + "/").starts_with(from + "/") ||
                    !fs::is_directory(fs::path(to).parent_path()))
                    continue;
                if (job.BatchMode == BatchModeCopy)
                    fs::copy_file(from, to, failed);
                else
                    fs::rename(from, to, failed);
                if (failed) continue;
                job.Add(from, to);
                entries.push_back(to);
            }
            // What happened since: entries taken away, names taken again.
            for (int i = 0; i < 3; ++i) {
                std::error_code ignored;
                const std::string path = place() + "/" + name();
                const int what = pick(4);
                if (what < 2)
                    fs::remove_all(path, ignored);
                else if (folders == (what == 2))
                    fs::create_directories(path, ignored);
                else if (fs::is_directory(fs::path(path).parent_path()) && !fs::exists(path))
                    std::ofstream(path) << "new";
            }
            const QStringList expected = WalkBackChecks(job);
            QCOMPARE(ShortChecks(job), expected);
            compared += job.Count();
            notOk += static_cast<int>(job.Count() - expected.count(UndoOkText()));
        }
        // The runs made long enough jobs, and both kinds of answer often enough, to compare something.
        QVERIFY2(compared > 1000, qPrintable(QString::number(compared)));
        QVERIFY2(notOk > compared / 10 && notOk < compared * 9 / 10, qPrintable(QString::number(notOk)));
    }

    // A window of the design's size grows to show its columns whole (a column to a third of the screen at most),
    // but never past the screen, and stays on it; columns that the screen cannot hold are narrowed to fit.
    void theWindowFitsItsColumnsWithinTheScreen() {
        const QString dir = folder_.path() + "/";
        for (const int length : {8, 300}) {
            Config().WindowSizes.clear();
            QDir(UndoFolder()).removeRecursively();
            QDir().mkpath(UndoFolder());
            TUndoList job;
            job.Add(S(dir + QString(length, 'o') + ".txt"), S(dir + QString(length, 'n') + ".txt"));
            job.SaveToFile(S(UndoFolder() + "/job.json"));
            TUndoBatchForm form(nullptr);
            form.resize(500, 400);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY(ClickUndoJob(form, 0));
            form.WaitForEntries();
            QTreeWidget* entries = form.EntriesList();
            const QRect screen = form.screen()->availableGeometry();
            QVERIFY2(screen.contains(form.frameGeometry()), qPrintable(QString::number(length)));
            // Where the screen had room, every column shows its texts.
            if (form.frameGeometry().width() < screen.width())
                for (int column = 0; column < entries->columnCount(); ++column)
                    QVERIFY(entries->columnWidth(column) >=
                            std::min(screen.width() / 3,
                                     static_cast<QAbstractItemView*>(entries)->sizeHintForColumn(column)));
            QVERIFY2(entries->header()->length() <= entries->viewport()->width(),
                     qPrintable(QStringLiteral("%1: %2 > %3, window %4, screen %5")
                                    .arg(length)
                                    .arg(entries->header()->length())
                                    .arg(entries->viewport()->width())
                                    .arg(form.width())
                                    .arg(screen.width())));
            QVERIFY(form.width() > 500);
        }
    }

    // A window the user sized keeps its size, in the session it widened in and in the next (its size and the
    // column widths saved at close): the columns of a job with long paths are narrowed to fit inside it, and the
    // job list keeps its width. The saved widths widened it back to the screen's width at every job chosen.
    void aWindowTheUserSizedKeepsItsSizeAndItsColumnsFitInside() {
        Config().WindowSizes.clear();
        const QString dir = folder_.path() + "/";
        for (const char* name : {"job1.json", "job2.json"}) {
            TUndoList job;
            job.Add(S(dir + QString(200, 'o') + ".txt"), S(dir + QString(200, 'n') + ".txt"));
            job.SaveToFile(S(UndoFolder() + '/' + name));
        }
        const auto choose = [](TUndoBatchForm& form, int job) {
            QVERIFY(ClickUndoJob(form, job));
            form.WaitForEntries();
            QCoreApplication::processEvents();
        };
        const auto fits = [](TUndoBatchForm& form) {
            return form.EntriesList()->header()->length() <= form.EntriesList()->viewport()->width();
        };
        int jobsWidth = 0;
        {
            TUndoBatchForm form(nullptr);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            choose(form, 0);
            // The user narrows it.
            form.resize(600, form.height());
            QCoreApplication::processEvents();
            jobsWidth = form.JobsList()->width();
            for (const int job : {1, 0, 1}) {
                choose(form, job);
                QCOMPARE(form.width(), 600);
                QVERIFY(fits(form));
                QCOMPARE(form.JobsList()->width(), jobsWidth);
            }
        }
        // The next session.
        TUndoBatchForm form(nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.width(), 600);
        for (const int job : {0, 1, 0}) {
            choose(form, job);
            QCOMPARE(form.width(), 600);
            QVERIFY(fits(form));
            QCOMPARE(form.JobsList()->width(), jobsWidth);
        }
    }

    // The window widens once to show a job's columns; choosing jobs again, and after an undo, keeps its size. It
    // grew at every choice: by a scroll bar's width where the columns fit (the last one stretches to the list's
    // edge), and by what the job list took back of each widening where the window had been made narrow.
    void choosingJobsKeepsTheWindowsSize() {
        test::TScriptedPrompter prompter;
        // Narrow columns, so that the window has the small test screen's room to grow into.
        Config().UndoColumnsWidth = "30,30,30,30,30";
        QTemporaryDir folder(QDir::tempPath() + "/uXXXXXX");
        for (const int startWidth : {760, 400}) {
            for (const char* name : {"a", "b", "c"})
                RunRunner(folder.path(), {QString(name) + ".txt"}, "<Name>-new");
            TUndoBatchForm form(nullptr);
            form.resize(startWidth, 300);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(form.JobsList()->topLevelItemCount(), 3);
            const auto choose = [&form](int job) {
                QVERIFY(ClickUndoJob(form, job));
                form.WaitForEntries();
                QCoreApplication::processEvents();
            };
            choose(0);
            const QSize size = form.size();
            for (const int job : {1, 2, 0, 1, 2, 0}) {
                choose(job);
                QCOMPARE(form.size(), size);
            }
            // Every job undone, one after the other.
            for (int left = 3; left > 0; --left) {
                QVERIFY(ClickUndoButton(form));
                QCOMPARE(form.JobsList()->topLevelItemCount(), left - 1);
                if (left > 1) choose(0);
                QCOMPARE(form.size(), size);
            }
        }
    }

    void aCopyWhoseOriginalIsGoneIsKept() {
        test::TScriptedPrompter prompter;
        RunRunner(folder_.path(), {"a.txt"}, "<Name>-copy", BatchModeCopy);
        QVERIFY(QFile::remove(folder_.path() + "/a.txt"));
        TUndoBatchForm form(nullptr);
        QVERIFY(ClickUndoJob(form, 0));
        form.WaitForEntries();
        QTreeWidget* entries = form.EntriesList();
        QCOMPARE(entries->headerItem()->text(RenamedColumn), QString("Copied item"));
        QCOMPARE(ColumnUndoWindow(entries, StatusColumn), QStringList({"Original file not found"}));
        QVERIFY(ClickUndoButton(form));
        QCOMPARE(prompter.Shown.last().Text, QString("Undo batch has ended with 1 errors."));
        QCOMPARE(ColumnUndoWindow(entries, StatusColumn), QStringList({"Could not revert item: file not found"}));
        QCOMPARE(Listing(folder_.path()), QStringList({"a-copy.txt=a.txt"}));

        QVERIFY(ChooseFromUndoEntriesMenu(form, "Uncheck erroneous items"));
        QCOMPARE(Checks(entries), QList<bool>({false}));
    }

    // A folder named among the files of a run (as with qorvc's -f, or in a loaded list) is in a files job: the
    // window finds it where the run put it, and undoes it with the files in it.
    void aFolderInAFilesJobIsFoundAndUndone() {
        test::TScriptedPrompter prompter;
        const QString dir = folder_.path() + "/";
        QVERIFY(QDir(dir).mkpath("photos"));
        WriteFileUndoWindow(dir + "photos/a.txt", "a");
        TBatchList list;
        TBatchRunner runner;
        list.Add(std::make_unique<TRenInfo>(S(dir + "photos/a.txt"), true)).LoadInfo(runner.Context());
        list.Add(std::make_unique<TRenInfo>(S(dir + "photos"), false)).LoadInfo(runner.Context());
        TBatchMethodNewName newName;
        newName.Mask = "<Name>-new";
        TNameCollisionRuleFail fail;
        runner.Items = &list;
        runner.Methods = {&newName};
        runner.CollisionRule = &fail;
        runner.Run(false);
        QCOMPARE(runner.ErrorCount, 0);
        QVERIFY(QFileInfo(dir + "photos-new/a-new.txt").isFile());

        TUndoBatchForm form(nullptr);
        QVERIFY(ClickUndoJob(form, 0));
        form.WaitForEntries();
        QTreeWidget* entries = form.EntriesList();
        QCOMPARE(ColumnUndoWindow(entries, RenamedColumn), QStringList({"a-new.txt", "photos-new"}));
        QCOMPARE(ColumnUndoWindow(entries, StatusColumn), QStringList({"OK", "OK"}));
        QVERIFY(ChooseFromUndoEntriesMenu(form, "Uncheck erroneous items"));
        QCOMPARE(Checks(entries), QList<bool>({true, true}));
        QVERIFY(ClickUndoButton(form));
        QCOMPARE(prompter.Shown.last().Text, QString("The batch has been successfully reverted."));
        QCOMPARE(Listing(dir + "photos"), QStringList({"a.txt=a"}));
        QVERIFY(!QFileInfo::exists(dir + "photos-new"));
    }

    // A folder where a renamed file was (or a file where a folder was) takes the name as any file would: the
    // check says so, and the entry is left unchecked rather than failing.
    void anEntryOfTheOtherKindAtTheOldNameTakesIt() {
        test::TScriptedPrompter prompter;
        const QString dir = folder_.path() + "/";
        RunRunner(folder_.path(), {"a.txt", "b.txt"}, "<Name>-new");
        QVERIFY(QDir(dir).mkpath("a.txt"));
        TUndoBatchForm form(nullptr);
        QVERIFY(ClickUndoJob(form, 0));
        form.WaitForEntries();
        QTreeWidget* entries = form.EntriesList();
        QCOMPARE(ColumnUndoWindow(entries, StatusColumn), QStringList({"Original file still exists", "OK"}));
        QVERIFY(ChooseFromUndoEntriesMenu(form, "Uncheck erroneous items"));
        QVERIFY(ClickUndoButton(form));
        QCOMPARE(prompter.Shown.last().Text, QString("The batch has been successfully reverted."));
        QCOMPARE(Listing(folder_.path()), QStringList({"a-new.txt=a.txt", "b.txt=b.txt"}));
        QVERIFY(QFileInfo(dir + "a.txt").isDir());
    }

    void entryChecksReadTheDisk() {
        const QString dir = folder_.path() + "/";
        for (const char* name : {"old.txt", "new.txt", "x.txt", "X.txt"})
            WriteFileUndoWindow(dir + name, name);
        QDir(dir).mkpath("oldDir");
        QDir(dir).mkpath("newDir");
        QVERIFY(QFile::link(dir + "nowhere", dir + "dangling"));
        struct Case {
            TBatchMode Mode;
            std::uint8_t Type;
            const char *Old, *New, *Expected;
        };
        const Case cases[] = {
            {BatchModeRename, UndoTypeFiles, "gone.txt", "missing.txt", "Renamed file could not be found"},
            {BatchModeMove, UndoTypeFiles, "old.txt", "missing.txt", "Moved file could not be found"},
            {BatchModeCopy, UndoTypeFiles, "old.txt", "missing.txt", "Copied file could not be found"},
            {BatchModeRename, UndoTypeFiles, "gone.txt", "new.txt", "OK"},
            {BatchModeRename, UndoTypeFiles, "old.txt", "new.txt", "Original file still exists"},
            {BatchModeRename, UndoTypeFiles, "x.txt", "X.txt", "OK"}, // a change of letter case only
            // A folder named among files is judged as a folder, a file named among folders as a file.
            {BatchModeRename, UndoTypeFiles, "goneDir", "newDir", "OK"},
            {BatchModeMove, UndoTypeFiles, "oldDir", "newDir", "Original folder still exists"},
            {BatchModeRename, UndoTypeFolders, "gone.txt", "new.txt", "OK"},
            // Anything at the old name takes it: the other kind, or a dangling link.
            {BatchModeRename, UndoTypeFiles, "oldDir", "new.txt", "Original file still exists"},
            {BatchModeRename, UndoTypeFolders, "old.txt", "newDir", "Original folder still exists"},
            {BatchModeRename, UndoTypeFiles, "dangling", "new.txt", "Original file still exists"},
            {BatchModeCopy, UndoTypeFiles, "oldDir", "new.txt", "Original file not found"},
            {BatchModeCopy, UndoTypeFiles, "old.txt", "new.txt", "OK"},
            {BatchModeCopy, UndoTypeFiles, "gone.txt", "new.txt", "Original file not found"},
            {BatchModeMove, UndoTypeFolders, "oldDir", "missingDir", "Moved folder could not be found"},
            {BatchModeRename, UndoTypeFolders, "oldDir", "newDir", "Original folder still exists"},
            {BatchModeRename, UndoTypeFolders, "goneDir", "newDir", "OK"},
            {BatchModeCopy, UndoTypeFolders, "goneDir", "newDir", "Original folder not found"},
        };
        for (const Case& c : cases)
            QVERIFY2(UndoEntryCheck(c.Mode, c.Type, S(dir + c.Old), S(dir + c.New)) == c.Expected,
                     qPrintable(QString("%1 -> %2").arg(c.Old, c.New)));
    }

    void jobsOlderThan30DaysAreDeletedAndAJobCanBeDeleted() {
        RunRunner(folder_.path(), {"a.txt"}, "<Name>-new");
        const auto savedDaysAgo = [](const QString& path, double days) {
            TUndoList list;
            list.Add("/nowhere/x", "/nowhere/y");
            list.SaveToFile(S(path));
            QJsonObject object = QJsonDocument::fromJson(ReadFileUndoWindow(path)).object();
            object["datetime"] = Q(FormatIsoDateTime(Now() - days));
            WriteFileUndoWindow(path, QJsonDocument(object).toJson());
        };
        savedDaysAgo(UndoFolder() + "recent.json", 29);
        savedDaysAgo(UndoFolder() + "expired.json", 31);

        TUndoBatchForm form(nullptr);
        QCOMPARE(form.JobsList()->topLevelItemCount(), 2);
        QVERIFY(form.ProblemsLabel()->isHidden());
        QVERIFY(!QFile::exists(UndoFolder() + "expired.json"));
        QCOMPARE(Q(form.Jobs().GetItem(1).FileName), UndoFolder() + "recent.json");
        QCOMPARE(form.JobsList()->topLevelItem(1)->text(0), Q(FormatDisplayDateTime(form.Jobs().GetItem(1).DateTime)));

        QVERIFY(ClickUndoJob(form, 1));
        QVERIFY(form.EntriesShown());
        QTreeWidget* jobs = form.JobsList();
        QVERIFY(test::ChooseFromContextMenu(jobs->viewport(), {"Delete..."},
                                            jobs->visualItemRect(jobs->topLevelItem(1)).center()));
        QVERIFY(!QFile::exists(UndoFolder() + "recent.json"));
        QCOMPARE(form.JobsList()->topLevelItemCount(), 1);
        QVERIFY(!form.EntriesShown());
    }

    void aJournalThatAFullDiskKeepsFromBecomingAJobIsShownWithWhy() {
        if (::geteuid() != 0 || ::mount("tmpfs", S(UndoFolder()).c_str(), "tmpfs", 0, "size=4m") != 0)
            QSKIP("a small tmpfs cannot be mounted here");
        struct TUnmount {
            std::string Path;
            ~TUnmount() { ::umount2(Path.c_str(), MNT_DETACH); }
        } unmount{S(UndoFolder())};
        const QString a = folder_.path() + "/a.txt", b = folder_.path() + "/b.txt";
        WriteFileUndoWindow(a, "a");
        {
            // A run that dies after its rename leaves its journal.
            TUndoList run;
            QVERIFY(run.BeginJournal(S(UndoFolder() + "1.json")));
            run.RecordIntent(S(a), S(b));
            QVERIFY(QFile::rename(a, b));
            run.Add(S(a), S(b));
        }
        const int fill = ::open(S(UndoFolder() + "fill").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fill >= 0);
        const QByteArray block(65536, 'x');
        while (::write(fill, block.constData(), block.size()) > 0) {
        }
        while (::write(fill, "x", 1) > 0) {
        }
        ::close(fill);

        test::TScriptedPrompter prompter;
        TUndoBatchForm form(nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.ProblemsLabel()->isVisible());
        QVERIFY(form.ProblemsLabel()->text().contains(UndoFolder() + "1.json.journal"));
        QVERIFY(form.ProblemsLabel()->text().contains("could not be saved as an undo file"));
        // The job is there all the same, and undoes.
        QCOMPARE(form.JobsList()->topLevelItemCount(), 1);
        QVERIFY(ClickUndoJob(form, 0));
        form.WaitForEntries();
        QCOMPARE(ColumnUndoWindow(form.EntriesList(), RenamedColumn), QStringList{"b.txt"});
        QVERIFY(ClickUndoButton(form));
        QCOMPARE(Listing(folder_.path()), QStringList{"a.txt=a"});
    }

    // An older job saved again after an undo that reverted nothing, or only part of it, keeps its own date (and its
    // place below newer runs), and each remaining entry keeps the folders its move made.
    void aJobSavedAgainKeepsItsDateAndTheFoldersOfItsEntries() {
        test::TScriptedPrompter prompter;
        const QString dir = folder_.path() + "/";
        TUndoList job;
        job.BatchMode = BatchModeMove;
        for (const char* name : {"a", "b"}) {
            WriteFileUndoWindow(dir + name + ".txt", name);
            std::vector<std::string> made;
            const std::string target = S(dir + "sorted/" + name + "/" + name + ".txt");
            QVERIFY(ApplyFileOperation(BatchModeMove, S(dir + name + ".txt"), target, &made));
            job.Add(S(dir + name + ".txt"), target, made);
        }
        job.SaveToFile(S(UndoFolder() + "1.json"));
        QJsonObject object = QJsonDocument::fromJson(ReadFileUndoWindow(UndoFolder() + "1.json")).object();
        const QString threeDaysAgo = Q(FormatIsoDateTime(Now() - 3));
        object["datetime"] = threeDaysAgo;
        WriteFileUndoWindow(UndoFolder() + "1.json", QJsonDocument(object).toJson());
        QDir().mkpath(folder_.path() + "/newer");
        RunRunner(folder_.path() + "/newer", {"n.txt"}, "<Name>-new");
        WriteFileUndoWindow(dir + "a.txt", "blocker");
        WriteFileUndoWindow(dir + "b.txt", "blocker");

        TUndoBatchForm form(nullptr);
        QCOMPARE(form.JobsList()->topLevelItemCount(), 2);
        QCOMPARE(Q(form.Jobs().GetItem(1).FileName), UndoFolder() + "1.json");
        QVERIFY(ClickUndoJob(form, 1));
        form.WaitForEntries();
        QVERIFY(ClickUndoButton(form));
        QCOMPARE(prompter.Shown.last().Text, QString("Undo batch has ended with 2 errors."));
        const auto saved = [&] {
            TUndoList list;
            list.LoadFromFile(S(UndoFolder() + "1.json"));
            return list.Count() == 0 ? std::string()
                                     : Q(FormatIsoDateTime(list.DateTime)).toStdString() + " " +
                                           std::to_string(list.GetItem(0).CreatedFolders.size());
        };
        QCOMPARE(saved(), threeDaysAgo.toStdString() + " 2");

        QVERIFY(QFile::remove(dir + "a.txt"));
        form.EntriesList()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QVERIFY(ClickUndoButton(form));
        QCOMPARE(saved().substr(0, 20), threeDaysAgo.toStdString() + " ");
        TUndoList left;
        left.LoadFromFile(S(UndoFolder() + "1.json"));
        QCOMPARE(left.Count(), 1);
        QCOMPARE(left.GetItem(0).CreatedFolders, (std::vector<std::string>{S(dir + "sorted/b")}));
        QVERIFY(!QDir(dir + "sorted/a").exists());
        form.RefreshJobs();
        QCOMPARE(Q(form.Jobs().GetItem(1).FileName), UndoFolder() + "1.json");

        QVERIFY(QFile::remove(dir + "b.txt"));
        QVERIFY(ClickUndoJob(form, 1));
        form.WaitForEntries();
        QVERIFY(ClickUndoButton(form));
        QCOMPARE(prompter.Shown.last().Text, QString("The batch has been successfully reverted."));
        QCOMPARE(Listing(folder_.path()), QStringList({"a.txt=a", "b.txt=b"}));
        // "sorted" was a's, undone while b was still in it.
        QVERIFY(!QDir(dir + "sorted/b").exists());
    }

    void columnWidthsAreKeptInTheSettings() {
        Config().UndoColumnsWidth = "100,110,120,130,140";
        {
            TUndoBatchForm form(nullptr);
            form.resize(900, 500);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(form.EntriesList()->header()->sectionSize(2), 120);
            form.EntriesList()->header()->resizeSection(2, 150);
        }
        // The last column stretches to the list's edge.
        QCOMPARE(Q(Config().UndoColumnsWidth).section(',', 0, 3), QString("100,110,150,130"));
    }

private:
    QTemporaryDir folder_;
};

QORV_GUI_TEST_MAIN(UndoWindowTest)
#include "UndoWindowTest.moc"
