/*
 * Holds the main window's item grid above a search bar and runs the list's commands on the host's
 * item list. AddFiles builds items from names in chunks of 50, showing a progress window with
 * Cancel above 1000 names, then hands the new range to AnalyzeItems, which loads item details in
 * chunks of 16384. The fields addCancel_, adding_ and progress_ are shared by these two methods
 * and PumpEvents. Most commands first ask ListGuard().Admit, passing it a call of the same method
 * with the same arguments, and return when it refuses. BuildListCommands creates the list and
 * column popups and fills listActions_, which the pattern commands then read their captions from.
 */
#include "gui/main/ItemListPanel.h"

#include "base/NameTexts.h"
#include "base/NaturalOrder.h"
#include "core/BatchList.h"
#include "core/Config.h"
#include "core/FolderListing.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "core/RunContext.h"
#include "gui/core/CsvImport.h"
#include "gui/core/GuiText.h"
#include "gui/core/ListGuard.h"
#include "gui/core/Prompter.h"
#include "gui/core/ThemeColors.h"
#include "gui/dialogs/AddDirDialog.h"
#include "gui/dialogs/ExportDialog.h"
#include "gui/dialogs/InsertTagWindow.h"
#include "gui/dialogs/ProgressAddDialog.h"
#include "gui/main/AppGuiHelper.h"
#include "gui/main/ItemGridView.h"
#include "gui/main/ThemeIcons.h"
#include "tags/TagSort.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

namespace qorv {

namespace {

// Above these counts a progress window with Cancel shows.
constexpr int kProgressAboveNames = 1000;
// Compared with last - first, one less than the item count: 502 items is the fewest that shows the
// window. kProgressAboveNames is compared with the number of names, so 1001 names show it.
constexpr int kProgressAboveAnalysed = 500;
// Events run every this many names while the progress window shows.
constexpr int kPumpEvery = 50;
// Items analysed between two looks at Cancel (some 15 ms of work): every call of the engine's loader starts
// its reading threads afresh, and smaller chunks made adding 100 000 files twice as slow.
constexpr int kAnalyzeChunk = 16384;

// Converts both texts with S and orders them by NaturalCompare, where a negative result means a
// comes first. This gives the strict "less" that std::stable_sort needs.
bool NaturalLess(const QString& a, const QString& b) {
    return NaturalCompare(S(a), S(b)) < 0;
}

// A stable sort, so names that NaturalCompare ranks as equal keep the order the dialog returned
// them in.
void SortNatural(QStringList& names) {
    std::stable_sort(names.begin(), names.end(), NaturalLess);
}

// The folders an add could not read, in one message after the add: what lies below them is missing from the list,
// which the list alone would not show.
void ShowUnreadableFolders(const TListingReport& report) {
    // Returns without a message when every folder was read.
    if (report.UnreadableFolders.empty()) return;
    // Only the first ten folders are listed. The text for the rest is handed to ShowWarningList
    // together with this count.
    constexpr qsizetype kFoldersShown = 10;
    QStringList lines;
    for (const TUnreadableFolder& folder : report.UnreadableFolders)
        lines << Q(PrintableText(folder.Path)) + " (" + QString::fromLocal8Bit(std::strerror(folder.Reason)) + ")";
    ShowWarningList(
        Tr("lang.msg_warning_foldersnotread", "These folders could not be read, so nothing in them was added:"), lines,
        kFoldersShown, Tr("lang.msg_warning_morefoldersnotread", "and %d more"));
}

// Shows the file selected in the desktop's file manager; a desktop without the file-manager service opens the
// folder instead.
void ShowInFileManager(const QString& path) {
    // Calls ShowItems on the freedesktop FileManager1 interface over the session bus. Its
    // arguments are a list of file URIs and an empty startup id.
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Waits at most 3000 ms. An error reply or a timeout is not a ReplyMessage, so the folder that
    // holds the file is opened instead.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace

// Builds the grid and the hidden search bar, and ties the grid's helper to the host's run context
// and guard. The popups are built later, by BuildListCommands.
TItemListPanel::TItemListPanel(TItemListHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName("pnlItemList");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    grid_ = new TItemGridView(this);
    grid_->setObjectName("lstItems");
    // One memory of the list's last sort, shared by the header and the popup's sorts: a sort by pattern or at
    // random must leave the header's next click ascending.
    grid_->Helper().SetRunContext(host_.ListContext());
    grid_->Helper().SetGuard(&host_.ListGuard());
    // The grid gets stretch 1, so it takes all spare height while the search bar keeps its own
    // size.
    layout->addWidget(grid_, 1);
    layout->addWidget(BuildSearchBar());
    // The four move commands are the host's actions. Triggering any of them moves this grid's
    // selection. SelectionChanged enables or disables them.
    connect(host_.Command("list_top"), &QAction::triggered, this, [this] { grid_->Helper().MoveSelectionToTop(); });
    connect(host_.Command("list_up"), &QAction::triggered, this, [this] { grid_->Helper().MoveSelectionUp(1); });
    connect(host_.Command("list_down"), &QAction::triggered, this, [this] { grid_->Helper().MoveSelectionDown(1); });
    connect(host_.Command("list_bottom"), &QAction::triggered, this,
            [this] { grid_->Helper().MoveSelectionToBottom(); });
}

TItemListPanel::~TItemListPanel() = default;

TRenInfo* TItemListPanel::CurrentItem() const {
    return grid_->Helper().CurrentItem();
}

// An id of 0 yields null without a search. Any other id first checks the current item, then walks
// the whole list.
TRenInfo* TItemListPanel::ItemById(std::uint64_t id) const {
    if (id == 0) return nullptr;
    // Mostly the panels show the grid's current item, which saves a walk through the list.
    if (TRenInfo* current = grid_->Helper().CurrentItem(); current && current->Id == id) return current;
    for (const auto& item : host_.ListItems().Items())
        if (item->Id == id) return item.get();
    return nullptr;
}

// Key presses in the search edit go to SearchEditKey first. A true result consumes the key, so the
// edit never receives Return, Enter or Escape.
bool TItemListPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == searchEdit_ && event->type() == QEvent::KeyPress && SearchEditKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

// Runs pending events so that the progress window repaints and a click on Cancel can set
// addCancel_. Returns false once Cancel has been pressed.
bool TItemListPanel::PumpEvents() {
    QApplication::processEvents();
    return !addCancel_;
}

void TItemListPanel::AddFiles(const QStringList& names) {
    // Items handed in (a drop, the progress window's list) wait for a real run too.
    if (!host_.ListGuard().Admit([this, names] { AddFiles(names); }, TListGuard::TDuringRealRun::Waits)) return;
    emit addStarted();
    // Each add starts uncancelled, whatever the previous add or analysis left behind.
    addCancel_ = false;
    int duplicates = 0;
    const bool areFiles = host_.ListHoldsFiles();
    const int limit = Config().ListLimit;
    // The check is done in 64 bits, and it rejects the whole add, so nothing is added. Example:
    // with a limit of 1000, 990 items listed and 20 names, 1010 > 1000 and the error shows. The
    // count includes names that would later be skipped.
    if (static_cast<qint64>(host_.ListItems().Count()) + names.size() > limit) {
        ShowError(Tr("lang.msg_error_cannotaddsomanyfiles",
                     "Cannot add files. You cannot add more than %d items to the list.\n\nThe limit can be increased "
                     "in the settings window, but doing so, might impact performance negatively.")
                      .replace(QLatin1String("%d"), QString::number(limit)));
        return;
    }
    // Stays true until the new items are analysed or rolled back.
    adding_ = true;
    const bool showProgress = names.size() > kProgressAboveNames;
    if (showProgress) {
        progress_ = new TProgressAdd(window());
        // The window deletes itself when it is closed.
        progress_->setAttribute(Qt::WA_DeleteOnClose);
        progress_->SetCaption(Tr("lang.txtaddingfiles", "Adding files..."));
        progress_->SetMaximum(static_cast<int>(names.size()));
        connect(progress_, &TProgressAdd::cancelled, this, [this] { addCancel_ = true; });
        progress_->show();
    }
    // Index of the first new item. It bounds both the rollback after Cancel and the range handed
    // to analysis.
    const int firstNew = host_.ListItems().Count();
    const QDir current = QDir::current();
    // Room for every name at once, so the list does not grow step by step during a large add.
    host_.ListItems().Reserve(static_cast<std::size_t>(firstNew + names.size()));
    // Made a few at a time before they go into the list, so that a folder among files (from a loaded list or a
    // CSV) becomes a folder item as the engine makes one for the console program.
    TRenInfoList made;
    // Cancel is only seen between chunks of kPumpEvery names. A chunk that has started is always
    // finished and added.
    for (qsizetype begin = 0; begin < names.size() && !addCancel_; begin += kPumpEvery) {
        const qsizetype end = std::min<qsizetype>(names.size(), begin + kPumpEvery);
        made.clear();
        for (qsizetype index = begin; index < end; ++index) {
            QString name = names[index];
            // Empty names and ".lnk" names, in any letter case, are skipped silently and are not
            // counted as duplicates.
            if (name.isEmpty() || name.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive)) continue;
            // In folder mode trailing slashes are cut, but a lone "/" is kept: "/a/b//" becomes
            // "/a/b".
            if (!areFiles)
                while (name.size() > 1 && name.endsWith('/'))
                    name.chop(1);
            // Relative names are resolved against the process's current directory.
            made.push_back(std::make_unique<TRenInfo>(S(current.absoluteFilePath(name)), areFiles));
        }
        if (areFiles) MakeFoldersFolderItems(made, 0, made.size());
        for (std::unique_ptr<TRenInfo>& item : made) {
            try {
                // Any exception from Add is counted as a duplicate, and the add goes on with the
                // next item.
                host_.ListItems().Add(std::move(item));
            } catch (const std::exception&) {
                ++duplicates;
            }
        }
        if (showProgress) {
            // The position is the end of the chunk, so skipped names count as done too.
            progress_->SetPosition(static_cast<int>(end));
            PumpEvents();
        }
    }
    if (progress_) progress_->Finish();
    // One more event pass, so the finished state shows before analysis or rollback.
    QApplication::processEvents();

    if (addCancel_) {
        // A cancelled add leaves the list as it was.
        TRenInfoList& items = host_.ListItems().Items();
        // Deletes from the end down to firstNew. Each Delete removes one item, so working
        // backwards keeps the indexes still to visit valid.
        for (int i = host_.ListItems().Count() - 1; i >= firstNew; --i)
            host_.ListItems().Delete(*items[static_cast<std::size_t>(i)]);
    } else {
        // When every name was a duplicate or skipped, the range is empty (last < first), and
        // AnalyzeItems returns without doing anything.
        AnalyzeItems(firstNew, host_.ListItems().Count() - 1);
    }
    adding_ = false;
    // The grid learns the new row count only after adding_ is cleared.
    grid_->Helper().UpdateRowCount();
    if (duplicates > 0)
        ShowInformation(Tr("lang.msg_info_itemsalreadyinlist", "%d of the items are already in the list")
                            .replace(QLatin1String("%d"), QString::number(duplicates)));
    emit addEnded();
}

// Loads details for the inclusive range first..last. A call from AddFiles also passes through the
// guard here.
void TItemListPanel::AnalyzeItems(int first, int last) {
    if (!host_.ListGuard().Admit([this, first, last] { AnalyzeItems(first, last); })) return;
    addCancel_ = false;
    const int count = host_.ListItems().Count();
    // An empty list, a range outside the list or a reversed range returns before adding_ or any
    // window is touched.
    if (first < 0 || last >= count || count == 0 || last < first) return;
    // Keeps adding_ true when called from AddFiles, and restores the caller's value at the end.
    const bool wasAdding = adding_;
    adding_ = true;
    const bool showProgress = last - first > kProgressAboveAnalysed;
    if (showProgress) {
        progress_ = new TProgressAdd(window());
        progress_->setAttribute(Qt::WA_DeleteOnClose);
        progress_->SetCaption(Tr("lang.txtanalyzingfiles", "Analyzing files..."));
        progress_->SetMaximum(last - first + 1);
        connect(progress_, &TProgressAdd::cancelled, this, [this] { addCancel_ = true; });
        progress_->show();
    }
    // Items are read a chunk at a time, several at once within a chunk; Cancel is looked at between chunks.
    for (int begin = first; begin <= last && !addCancel_; begin += kAnalyzeChunk) {
        // The end is exclusive. Example: first 0 and last 40000 give the chunks [0,16384),
        // [16384,32768) and [32768,40001).
        const int end = std::min(last + 1, begin + kAnalyzeChunk);
        LoadInfoOfItems(host_.ListItems().Items(), static_cast<std::size_t>(begin), static_cast<std::size_t>(end),
                        host_.ListContext());
        if (showProgress) {
            // end - first is the number of items analysed so far, which matches the maximum of
            // last - first + 1.
            progress_->SetPosition(end - first);
            PumpEvents();
        }
    }
    if (progress_) progress_->Finish();
    adding_ = wasAdding;
    // The whole range is refreshed even after Cancel, and both bounds are passed one higher.
    host_.RefreshRows(false, false, first + 1, last + 1);
}

void TItemListPanel::AddFolderFiles(const QStringList& folders, bool includeSubfolders, const QString& masks,
                                    const QString& regex, bool notMatching) {
    // The masks are split at ";" with a trailing ";" added first, empty pieces kept.
    const QString maskText = (masks.isEmpty() ? QStringLiteral("*.*") : masks) + ';';
    std::vector<std::string> maskList;
    const QStringList pieces = maskText.split(';');
    // Stops one piece short to drop the empty piece after the added ";". Example: "*.jpg;*.png"
    // gives three pieces and two masks, and "a;;b" keeps its empty middle mask.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        maskList.push_back(S(pieces[i]));
    std::vector<std::string> found;
    TListingReport report;
    report.ReadFault = FolderReadFault;
    // An exception from any folder ends the whole command. Files found before it are not added,
    // and the unreadable-folder report is not shown.
    try {
        for (const QString& folder : folders)
            ListFolderFiles(S(folder), includeSubfolders, found, maskList, S(regex), notMatching, &host_.ListContext(),
                            &report);
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
        return;
    }
    // The found files go through AddFiles, so the list limit, duplicate counting and the progress
    // window apply to them.
    if (!found.empty()) {
        QStringList names;
        names.reserve(static_cast<qsizetype>(found.size()));
        for (const std::string& name : found)
            names << Q(name);
        AddFiles(names);
    }
    // The report shows even when no file was found, because a folder that could not be read may be
    // the reason.
    ShowUnreadableFolders(report);
}

// For each folder, its subfolders are queued before the folder itself. Only what ends up queued is
// added, in a single AddFiles.
void TItemListPanel::AddFolderItems(const QStringList& folders, bool addRootFolders, bool addSubfolders) {
    QStringList names;
    TListingReport report;
    report.ReadFault = FolderReadFault;
    for (const QString& folder : folders) {
        if (addSubfolders) {
            std::vector<std::string> subfolders;
            ListSubfolders(S(folder), subfolders, true, &report);
            for (const std::string& subfolder : subfolders)
                names << Q(subfolder);
        }
        if (addRootFolders) names << folder;
    }
    if (!names.isEmpty()) AddFiles(names);
    ShowUnreadableFolders(report);
}

// The status counts are updated after the helper empties the list.
void TItemListPanel::ClearItems() {
    grid_->Helper().ClearItems();
    host_.UpdateStatusCounts();
}

void TItemListPanel::AddFilesCommand() {
    // The dialog opens once a run is over, so that its answer is not held up.
    if (!host_.ListGuard().Admit([this] { AddFilesCommand(); })) return;
    if (host_.ListHoldsFiles()) {
        QStringList names = Prompter().OpenFiles(Tr("lang.txtaddfiles", "Add files"),
                                                 Tr("lang.txtallfiles", "All files") + " (*)", true);
        // Sorted before the add, so the new items enter the list in NaturalCompare order.
        SortNatural(names);
        if (!names.isEmpty()) AddFiles(names);
        return;
    }
    // Folder mode: the add-folder dialog as a picker of several folders, one such dialog at a time.
    if (addDirOpen_) return;
    addDirOpen_ = true;
    const std::optional<QStringList> folders = Prompter().PickFolders(Tr("lang.frmadddir", "Add Folder"), {});
    addDirOpen_ = false;
    // No value means the picker was closed without a choice. An empty choice shows an error
    // instead.
    if (!folders) return;
    if (folders->isEmpty()) {
        ShowError(Tr("lang.msg_error_invalidfolder", "Error\n\nNot a valid folder."));
        return;
    }
    AddFiles(*folders);
}

void TItemListPanel::AddFoldersCommand() {
    if (!host_.ListGuard().Admit([this] { AddFoldersCommand(); })) return;
    // One add-folder dialog at a time: a second command while it is open (from the palette) does nothing.
    if (addDirOpen_) return;
    addDirOpen_ = true;
    // A modal dialog. exec returns only once it is closed.
    TAddDir dialog(window());
    dialog.SetMultiSelect(true);
    // Folder mode hides the mask, the filter and the new-folder button, since they are only used
    // for file adds.
    if (!host_.ListHoldsFiles()) {
        dialog.SetMaskVisible(false);
        dialog.SetFilterVisible(false);
        dialog.SetNewFolderVisible(false);
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Cleared before the result is checked, so that a cancelled dialog also allows the next one.
    addDirOpen_ = false;
    if (!accepted) return;
    QStringList folders;
    dialog.GetSelectedFolders(folders);
    // With nothing selected, the folder the dialog shows is used instead.
    if (folders.isEmpty() && !dialog.CurrentFolder().isEmpty()) folders << dialog.CurrentFolder();
    if (folders.isEmpty()) return;
    // In folder mode "Include subfolders" adds the subfolders in place of the chosen folders.
    if (host_.ListHoldsFiles())
        AddFolderFiles(folders, dialog.IncludeSubfolders(), dialog.Mask(), dialog.Regex(), dialog.NotMatching());
    else
        AddFolderItems(folders, !dialog.IncludeSubfolders(), dialog.IncludeSubfolders());
}

// Does nothing when the helper has no column list. Unlike the commands that change the list, it
// does not ask the guard.
void TItemListPanel::ExportListCommand() {
    const TColumnList* columns = grid_->Helper().Columns();
    if (!columns) return;
    TfrmExport dialog(window(), *columns, host_.ListItems());
    dialog.exec();
}

void TItemListPanel::LoadListCommand() {
    if (!host_.ListGuard().Admit([this] { LoadListCommand(); })) return;
    const QStringList chosen = Prompter().OpenFiles(Tr("lang.txtloadlist", "Load list"),
                                                    Tr("lang.txttextlist", "Text list") + " (*.txt);;All (*)", false);
    if (chosen.isEmpty()) return;
    // Only the first chosen file is read.
    QFile file(chosen.front());
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(file.errorString());
        return;
    }
    QStringList lines;
    // The file is read as UTF-8 and split at "\n", and a trailing "\r" is cut, so LF and CRLF
    // files give the same names. Empty lines, including the one after a final newline, become
    // empty names that AddFiles skips.
    for (const QByteArray& line : file.readAll().split('\n')) {
        QString text = QString::fromUtf8(line);
        if (text.endsWith('\r')) text.chop(1);
        lines << text;
    }
    AddFiles(lines);
}

// The List method gives its n-th line to the n-th item of the list, so the CSV's items go to the front, in the
// CSV's order, items that were listed already among them: each name then reaches the file its row names,
// whatever the list held before. The names of rows whose file is not in the list (an add cut short, a row
// repeated) are left out, so that the rest keep their places.
QStringList TItemListPanel::MoveCsvItemsToFront(const TCsvNamePairs& pairs) {
    TRenInfoList& items = host_.ListItems().Items();
    // Maps each full path to its index. emplace keeps the first index if a path occurs twice.
    std::unordered_map<std::string, std::size_t> positions;
    for (std::size_t i = 0; i < items.size(); ++i)
        positions.emplace(items[i]->FullPath, i);
    // Marks items already moved, so that a CSV row naming the same file twice moves it only once.
    std::vector<char> moved(items.size(), 0);
    TRenInfoList reordered;
    reordered.reserve(items.size());
    QStringList names;
    const QDir current = QDir::current();
    for (qsizetype row = 0; row < pairs.OriginalPaths.size(); ++row) {
        // The CSV path is made absolute against the current directory and cleaned before it is
        // looked up among the items' full paths.
        const auto found = positions.find(S(QDir::cleanPath(current.absoluteFilePath(pairs.OriginalPaths[row]))));
        if (found == positions.end() || moved[found->second]) continue;
        moved[found->second] = 1;
        reordered.push_back(std::move(items[found->second]));
        // value gives an empty name when the CSV has fewer new names than paths. Example: items
        // [A,B,C] and rows C→x, A→y, D→z give items [C,A,B] and names [x,y].
        names << pairs.NewNames.value(row);
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!moved[i]) reordered.push_back(std::move(items[i]));
    // The moved-from slots of the old vector are dropped along with it.
    items = std::move(reordered);
    // The row count is unchanged but the rows changed places, so every row is repainted.
    grid_->ItemsModel().RepaintAll();
    return names;
}

// Replaceable like the grid's file opener. By default the file is shown in the desktop's file
// manager.
std::function<void(const QString& path)> TItemListPanel::FolderOpener = ShowInFileManager;

// Returns no value when the dialog is cancelled. regularExpression is both in and out. Passing
// null leaves the dialog without the regular-expression checkbox.
std::optional<QString> TItemListPanel::AskPattern(const QString& caption, const QString& value,
                                                  bool* regularExpression) {
    QLineEdit edit(value);
    QCheckBox regex;
    if (regularExpression) regex.setChecked(*regularExpression);
    if (!TInsertTagWnd::Execute(&edit, false, regularExpression ? &regex : nullptr, window(), caption))
        return std::nullopt;
    if (regularExpression) *regularExpression = regex.isChecked();
    return edit.text();
}

// Builds both popups and fills listActions_. It must run before the popups show or any pattern
// command reads its caption from listActions_.
void TItemListPanel::BuildListCommands() {
    // Creates an entry in the menu, names it, connects its handler (a lambda or a member
    // function), records it under its name and returns it.
    const auto add = [this](QMenu* menu, const char* name, const QString& text, auto handler) {
        auto* action = menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
        listActions_[name] = action;
        return action;
    };

    // The popup has captions of its own for three commands of the tool menus: its entry runs the command and
    // follows its state.
    const auto mirror = [this](const char* name, const char* id, const QString& text) {
        QAction* source = host_.Command(id);
        QAction* entry = listPopup_->addAction(source->icon(), text);
        entry->setObjectName(name);
        // The property records the id of the command this entry stands for.
        entry->setProperty(kMirroredCommandProperty, QString::fromLatin1(id));
        const auto follow = [entry, source] {
            entry->setEnabled(source->isEnabled());
            entry->setVisible(source->isVisible());
        };
        // Copies the state once now, then again on each change of the source command.
        follow();
        connect(source, &QAction::changed, entry, follow);
        // Triggering the entry triggers the command itself, so the command's own handlers run.
        connect(entry, &QAction::triggered, source, &QAction::trigger);
        listActions_[name] = entry;
    };

    listPopup_ = new QMenu(this);
    listPopup_->setObjectName("PopupList");
    QMenu* move = listPopup_->addMenu(Tr("lang.mnimoveselected", "Move Selected"));
    // These are the host's action objects themselves, so the enabled state set by SelectionChanged
    // shows here too.
    for (const char* id : {"list_top", "list_up", "list_down", "list_bottom"})
        move->addAction(host_.Command(id));

    QMenu* mark = listPopup_->addMenu(Tr("lang.mnimark", "Mark"));
    add(mark, "mniMarkSelected", Tr("lang.mnimarkselected", "Mark selected"),
        [this] { grid_->Helper().SetChecked(true, true); });
    add(mark, "mniUnmarkSelected", Tr("lang.mniunmarkselected", "Unmark selected"),
        [this] { grid_->Helper().SetChecked(false, true); });
    add(mark, "mniMarkAll", Tr("lang.mnimarkall", "Mark all"), [this] { grid_->Helper().SetChecked(true, false); });
    add(mark, "mniMarkNone", Tr("lang.mnimarknone", "Mark none"), [this] { grid_->Helper().SetChecked(false, false); });
    add(mark, "mniInverseMarks", Tr("lang.mniinversemarks", "Inverse marks"), &TItemListPanel::InverseMarks);
    mark->addSeparator();
    add(mark, "mniMarkByPattern", Tr("lang.mnimarkbypattern", "Mark by pattern..."),
        [this] { MarkByPattern(false, false, WithoutAmpersands(listActions_["mniMarkByPattern"]->text())); });
    add(mark, "mniUnmarkByPattern", Tr("lang.mniunmarkbypattern", "Unmark by pattern..."),
        [this] { MarkByPattern(true, false, WithoutAmpersands(listActions_["mniUnmarkByPattern"]->text())); });
    add(mark, "mniMarkNotMatchingPattern", Tr("lang.mnimarknotmatchingpattern", "Mark not matching pattern..."),
        [this] { MarkByPattern(false, true, WithoutAmpersands(listActions_["mniMarkNotMatchingPattern"]->text())); });
    add(mark, "mniUnmarkItemsErrors", Tr("lang.mniunmarkitemserrors", "Unmark items with errors"),
        [this] { grid_->Helper().SetCheckedOfErrorItems(false); });

    QMenu* select = listPopup_->addMenu(Tr("lang.mniselect", "Select"));
    add(select, "mniSelectAll", Tr("lang.mniselectall", "Select all"), [this] { grid_->Helper().SelectAll(); });
    add(select, "mniSelectNone", Tr("lang.mniselectnone", "Select none"),
        [this] { grid_->selectionModel()->clearSelection(); });

    QMenu* sort = listPopup_->addMenu(Tr("lang.mnisortby", "Sort by"));
    sortByColumnMenu_ = sort->addMenu(Tr("lang.mnisortbycolumn", "Column"));
    sortByColumnMenu_->setObjectName("mniSortByColumn");
    add(sort, "mniRandomizeSorting", Tr("lang.mnirandomizesorting", "Random"), &TItemListPanel::RandomizeSorting);
    add(sort, "mniSortByPattern", Tr("lang.mnisortbypattern", "Pattern..."), &TItemListPanel::SortByPatternCommand);

    QMenu* copy = listPopup_->addMenu(Tr("lang.mnicopy", "Copy"));
    add(copy, "mniListCopyRows", Tr("lang.mnilistcopyrows", "Selected rows"), [this] { grid_->CopySelectedRows(); });
    add(copy, "mniListCopyColumn", Tr("lang.mnilistcopycolumn", "Column"), [this] { grid_->CopyCurrentColumn(); });
    add(copy, "mniListCopyTable", Tr("lang.mnilistcopytable", "Table"), [this] { grid_->CopyTable(); });
    listPopup_->addSeparator();

    mirror("mniListAdd", "add_files", Tr("lang.mnilistadd", "Add..."));
    // Removing rows can change the current item, so the move commands are updated afterwards.
    QAction* remove = add(listPopup_, "Remove1", Tr("lang.mniremove", "Remove"), [this] {
        grid_->Helper().DeleteSelectedItems();
        SelectionChanged();
    });
    // The Delete key is shown in the popup next to the entry.
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut); // the grid handles the key itself
    QMenu* special = listPopup_->addMenu(Tr("lang.mniremovespecial", "Remove special"));
    add(special, "mniRemoveErrors", Tr("lang.mniremoveerrors", "Remove items with errors"), [this] {
        grid_->Helper().DeleteErrorItems();
        SelectionChanged();
    });
    add(special, "mniRemoveUnchangedItems", Tr("lang.mniremoveunchangeditems", "Remove unchanged items"), [this] {
        grid_->Helper().DeleteUnchangedItems();
        SelectionChanged();
    });
    add(special, "mniRemoveUnmarked", Tr("lang.mniremoveunmarked", "Remove unmarked items"), [this] {
        grid_->Helper().DeleteUncheckedItems();
        SelectionChanged();
    });
    add(special, "mniRemoveByPattern", Tr("lang.mniremovebypattern", "Remove by pattern..."),
        &TItemListPanel::RemoveByPatternCommand);
    listPopup_->addSeparator();

    add(listPopup_, "Open1", Tr("lang.mniopen", "Run"), [this] { grid_->OpenCurrentItem(); });
    add(listPopup_, "mniOpenContainingFolder", Tr("lang.mniopencontainingfolder", "Open containing folder"),
        &TItemListPanel::OpenContainingFolder);
    listPopup_->addSeparator();
    // F2 belongs to the grid: in the method panel or an edit it keeps its own meaning.
    QAction* override = add(listPopup_, "mniOverrideNewName", Tr("lang.mnioverridenewname", "Override new filename..."),
                            &TItemListPanel::OverrideNewNameCommand);
    override->setShortcut(Qt::Key_F2);
    override->setShortcutContext(Qt::WidgetShortcut);
    // The shortcut is tied to the widget, so the action must belong to the grid for F2 to reach it
    // there.
    grid_->addAction(override);
    listPopup_->addSeparator();
    mirror("mniListLoad", "list_load", Tr("lang.mnilistload", "Load List..."));
    listPopup_->addAction(host_.Command("list_export"));
    mirror("mniListClear", "list_clear", Tr("lang.mnilistclear", "Clear List"));
    listPopup_->addSeparator();
    listPopup_->addAction(host_.Command("list_find"));
    listPopup_->addAction(host_.Command("list_refresh"));
    // The column submenu is rebuilt each time the popup opens, so it follows the current columns.
    connect(listPopup_, &QMenu::aboutToShow, this, &TItemListPanel::FillSortByColumnMenu);
    connect(grid_, &TItemGridView::itemMenuRequested, this, [this](QPoint at) { listPopup_->popup(at); });

    columnPopup_ = new QMenu(this);
    columnPopup_->setObjectName("PopupColumns");
    add(columnPopup_, "mniFitColumns", Tr("lang.mnifitcolumns", "Fit Columns"), [this] { grid_->FitColumns(); });
    columnPopup_->addSeparator();
    add(columnPopup_, "mniMoreColumns", Tr("lang.mnimorecolumns", "More..."), &TItemListPanel::moreColumnsRequested);
    // The column popup is rebuilt on each opening too.
    connect(columnPopup_, &QMenu::aboutToShow, this, &TItemListPanel::FillColumnPopup);
    connect(grid_, &TItemGridView::columnMenuRequested, this, [this](QPoint at) { columnPopup_->popup(at); });

    connect(host_.Command("list_find"), &QAction::triggered, this, &TItemListPanel::ToggleSearchBar);
    connect(host_.Command("pair_renaming"), &QAction::triggered, this, &TItemListPanel::TogglePairRenaming);
    connect(host_.Command("thumbnails"), &QAction::triggered, this,
            [this](bool on) { grid_->Helper().SetLargeRows(on); });
    // setChecked does not emit triggered, so syncing the check here does not call SetLargeRows
    // again.
    connect(&grid_->Helper(), &TItemsListHelper::largeRowsChanged, this,
            [this](bool large) { host_.Command("thumbnails")->setChecked(large); });
    connect(grid_, &TItemGridView::currentItemChanged, this, &TItemListPanel::SelectionChanged);
    // Gives the pair-renaming check and the move commands their first state.
    ShowPairRenaming();
    SelectionChanged();
}

QWidget* TItemListPanel::BuildSearchBar() {
    searchBar_ = new QWidget(this);
    searchBar_->setObjectName("pnlSearch");
    auto* layout = new QHBoxLayout(searchBar_);
    layout->setContentsMargins(2, 2, 2, 2);
    searchEdit_ = new QLineEdit(searchBar_);
    searchEdit_->setObjectName("edtSearch");
    // Routes the edit's key presses through eventFilter to SearchEditKey.
    searchEdit_->installEventFilter(this);
    layout->addWidget(searchEdit_, 1);
    searchColumn_ = new QComboBox(searchBar_);
    searchColumn_->setObjectName("cbSearchColumn");
    layout->addWidget(searchColumn_);
    auto* find = new QPushButton(Tr("lang.btnsearch", "Find"), searchBar_);
    find->setObjectName("btnSearch");
    layout->addWidget(find);
    searchNoResults_ = new QLabel(Tr("lang.lblsearchnoresults", "No more results"), searchBar_);
    searchNoResults_->setObjectName("lblSearchNoResults");
    searchNoResults_->setStyleSheet(TAppGuiHelper::TextColorStyle(ThemeColors().Error));
    searchNoResults_->hide();
    layout->addWidget(searchNoResults_);
    auto* close = new QToolButton(searchBar_);
    close->setObjectName("btnSearchClose");
    close->setIcon(TThemeIcons::ThemeIcon("window-close"));
    close->setText("x");
    close->setAutoRaise(true);
    layout->addWidget(close);
    connect(find, &QPushButton::clicked, this, &TItemListPanel::SearchNext);
    connect(close, &QToolButton::clicked, this, &TItemListPanel::CloseSearchBar);
    // A new column restarts the search from the beginning. Index -1, seen while the combo box is
    // cleared, does not reach the helper.
    connect(searchColumn_, &QComboBox::currentIndexChanged, this, [this](int index) {
        searchPosition_ = -1;
        if (index >= 0) grid_->Helper().SetSearchColumnIndex(index);
    });
    // Hidden until the find command shows it.
    searchBar_->hide();
    return searchBar_;
}

// Any key hides the "no more results" label. Return and Enter search again, and Escape closes the
// bar; all other keys go on to the edit.
bool TItemListPanel::SearchEditKey(QKeyEvent* key) {
    searchNoResults_->hide();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        SearchNext();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        CloseSearchBar();
        return true;
    }
    // Plain typing changes the text, so the next search starts from the beginning. Keys held with
    // Shift, Ctrl or Alt keep the position.
    if (!(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) searchPosition_ = -1;
    return false;
}

void TItemListPanel::ToggleSearchBar() {
    searchPosition_ = -1;
    searchNoResults_->hide();
    searchBar_->setVisible(!searchBar_->isVisible());
    if (!searchBar_->isVisible()) return;
    // Blocks the combo box's signals while it is refilled, so the helper's search column is not
    // reset by each step.
    const QSignalBlocker block(searchColumn_);
    searchColumn_->clear();
    searchColumn_->addItems(grid_->Helper().SearchColumnEntries());
    // A negative saved index selects the first entry.
    searchColumn_->setCurrentIndex(std::max(0, grid_->Helper().SearchColumnIndex()));
    searchEdit_->setFocus();
}

void TItemListPanel::CloseSearchBar() {
    searchBar_->hide();
    grid_->setFocus();
}

// Searches from searchPosition_, where -1 starts afresh. A hit stores the current row, so the next
// call continues from there.
bool TItemListPanel::SearchNext() {
    TItemsListHelper& helper = grid_->Helper();
    helper.SetSearchColumnIndex(std::max(0, searchColumn_->currentIndex()));
    const bool found = helper.FindText(searchEdit_->text(), searchPosition_, helper.SearchColumn());
    searchNoResults_->setVisible(!found);
    if (found) searchPosition_ = helper.CurrentRow();
    return found;
}

// The move commands are enabled only while there is a current item.
void TItemListPanel::SelectionChanged() {
    emit selectionChanged();
    const bool current = grid_->Helper().CurrentItem() != nullptr;
    for (const char* id : {"list_top", "list_up", "list_down", "list_bottom"})
        host_.Command(id)->setEnabled(current);
}

// Flips the mark of every item, then lets the grid refresh its rows.
void TItemListPanel::InverseMarks() {
    if (!host_.ListGuard().Admit([this] { InverseMarks(); })) return;
    auto& items = host_.ListItems().Items();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        (*it)->Checked = !(*it)->Checked;
    grid_->Helper().UpdateRowCount();
}

void TItemListPanel::MarkByPattern(bool unmark, bool notMatching, const QString& caption) {
    // The arguments are captured by value, so a call deferred by the guard still has them.
    if (!host_.ListGuard().Admit([=, this] { MarkByPattern(unmark, notMatching, caption); })) return;
    bool regex = false;
    const auto pattern = AskPattern(caption, QString(), &regex);
    if (!pattern) return;
    try {
        host_.ListItems().MarkByMask(unmark, notMatching, S(*pattern), regex);
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
    }
    // The rows are refreshed even when MarkByMask threw, since part of the list may already be
    // marked.
    grid_->Helper().UpdateRowCount();
}

void TItemListPanel::RemoveByPatternCommand() {
    if (!host_.ListGuard().Admit([this] { RemoveByPatternCommand(); })) return;
    // An empty list returns before the dialog opens.
    if (host_.ListItems().Count() == 0) return;
    bool regex = false;
    const auto pattern = AskPattern(WithoutAmpersands(listActions_["mniRemoveByPattern"]->text()), QString(), &regex);
    if (!pattern) return;
    try {
        host_.ListItems().DeleteByMask(S(*pattern), regex);
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
        return;
    }
    // The list is handed to the helper again after items were deleted.
    grid_->Helper().SetItems(&host_.ListItems());
    SelectionChanged();
}

void TItemListPanel::SortByPatternCommand() {
    if (!host_.ListGuard().Admit([this] { SortByPatternCommand(); })) return;
    const auto pattern = AskPattern(WithoutAmpersands(listActions_["mniSortByPattern"]->text()), QString(), nullptr);
    // An empty pattern does nothing.
    if (!pattern || pattern->isEmpty()) return;
    try {
        SortItemsByTag(host_.ListItems().Items(), S(*pattern), host_.ListContext());
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
        return;
    }
    host_.RefreshRows(true, false, -1, -1);
}

void TItemListPanel::RandomizeSorting() {
    if (!host_.ListGuard().Admit([this] { RandomizeSorting(); })) return;
    grid_->selectionModel()->clearSelection();
    // Clears the remembered sort column, so the header's next click sorts ascending.
    host_.ListContext().SortColumn.reset();
    // A shuffle: a comparison that answers at random would break the sort's own rules.
    std::shuffle(host_.ListItems().Items().begin(), host_.ListItems().Items().end(),
                 std::mt19937(std::random_device{}()));
    host_.RefreshRows(true, false, -1, -1);
}

void TItemListPanel::FillSortByColumnMenu() {
    // clear deletes the actions the menu owns. Each action then captures its own copy of its
    // column.
    sortByColumnMenu_->clear();
    TColumnList* columns = grid_->Helper().Columns();
    if (!columns) return;
    for (int i = 0; i < columns->Count(); ++i) {
        const TColumn column = columns->GetItem(i);
        connect(sortByColumnMenu_->addAction(Q(column.Caption())), &QAction::triggered, this,
                [this, column] { grid_->Helper().SortByColumn(column); });
    }
}

void TItemListPanel::FillColumnPopup() {
    // The fixed entries stay: the first two (fit, separator) and the last (more).
    const QList<QAction*> actions = columnPopup_->actions();
    // Removes everything between the fixed entries. Example: fit, separator, five columns,
    // separator and more make nine actions, and indexes 2 to 7 go.
    for (int i = 2; i < actions.size() - 1; ++i) {
        columnPopup_->removeAction(actions[i]);
        // The removed actions are deleted later, not at once.
        actions[i]->deleteLater();
    }
    TColumnList* columns = grid_->Helper().Columns();
    if (!columns) return;
    QAction* more = listActions_["mniMoreColumns"];
    // Offers every column available in the list's mode. A column is checked when the current list
    // already holds one with the same type and field.
    const TColumnList available = TColumnList::CreateAvailable(!host_.ListHoldsFiles());
    for (int i = 0; i < available.Count(); ++i) {
        const TColumn column = available.GetItem(i);
        auto* action = new QAction(Q(column.Caption()), columnPopup_);
        action->setCheckable(true);
        action->setChecked(columns->IndexOfType(column.ColumnType(), column.Field()) >= 0);
        // The bool is the entry's new checked state.
        connect(action, &QAction::triggered, this, [this, column](bool add) { ToggleColumn(column, add); });
        columnPopup_->insertAction(more, action);
    }
    // Separates the column entries from "More...".
    columnPopup_->insertSeparator(more);
}

void TItemListPanel::ToggleColumn(const TColumn& column, bool add) {
    TColumnList* columns = grid_->Helper().Columns();
    if (!columns) return;
    if (add) {
        // Adds a copy of the column. Removing takes out the first column with the same type and
        // field, and does nothing when there is none.
        columns->Add(TColumn::CreateCopy(column));
    } else if (const int index = columns->IndexOfType(column.ColumnType(), column.Field()); index >= 0) {
        columns->Extract(index);
    }
    grid_->Helper().UpdateColumns();
}

void TItemListPanel::OpenContainingFolder() {
    // Does nothing without a current item.
    if (const TRenInfo* item = grid_->Helper().CurrentItem()) FolderOpener(Q(item->FullPath));
}

void TItemListPanel::OverrideNewNameCommand() {
    if (!host_.ListGuard().Admit([this] { OverrideNewNameCommand(); })) return;
    const TRenInfo* item = grid_->Helper().CurrentItem();
    if (!item) return;
    // The dialog opens filled with the current item's override, if it has details.
    const QString current = item->HasDetails() ? Q(item->Details().NameOverride) : QString();
    const auto pattern = AskPattern(WithoutAmpersands(listActions_["mniOverrideNewName"]->text()), current, nullptr);
    if (!pattern) return;
    try {
        grid_->Helper().OverrideNewNames(S(*pattern));
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
        return;
    }
    // The host is told of the change only when OverrideNewNames did not throw.
    host_.MarkChanged();
}

void TItemListPanel::TogglePairRenaming() {
    // Flips the setting. ShowPairRenaming then sets the command's check from the setting, so the
    // two always agree.
    Config().PairRename = !Config().PairRename;
    ShowPairRenaming();
    host_.MarkChanged();
}

void TItemListPanel::ShowPairRenaming() {
    host_.Command("pair_renaming")->setChecked(Config().PairRename);
}

QAction* TItemListPanel::ListAction(const QString& name) const {
    // Uses find, so an unknown name returns null and leaves listActions_ unchanged.
    const auto found = listActions_.find(name);
    return found == listActions_.end() ? nullptr : found->second;
}

} // namespace qorv
