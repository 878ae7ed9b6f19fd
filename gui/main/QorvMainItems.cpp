// Every road by which files and folders enter the main window's list ends in AddFiles.
#include "gui/main/QorvMain.h"

#include "base/NaturalOrder.h"
#include "core/Config.h"
#include "core/FolderListing.h"
#include "core/RenInfo.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/dialogs/AddDirDialog.h"
#include "gui/dialogs/ExportDialog.h"
#include "gui/dialogs/ProgressAddDialog.h"
#include "gui/main/ItemGridView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace qorv {

namespace {

// Above these counts a progress window with Cancel shows.
constexpr int kProgressAboveNames = 1000;
constexpr int kProgressAboveAnalysed = 500;
// Events run every this many names while the progress window shows.
constexpr int kPumpEvery = 50;
// Items analysed between two looks at Cancel (some 15 ms of work): every call of the engine's loader starts
// its reading threads afresh, and smaller chunks made adding 100 000 files twice as slow.
constexpr int kAnalyzeChunk = 16384;

bool NaturalLess(const QString& a, const QString& b) {
    return NaturalCompare(S(a), S(b)) < 0;
}

void SortNatural(QStringList& names) {
    std::stable_sort(names.begin(), names.end(), NaturalLess);
}

} // namespace

bool TQorvMain::PumpEvents() {
    QApplication::processEvents();
    return !addCancel_;
}

void TQorvMain::AddFiles(const QStringList& names) {
    gettingStarted_->hide();
    addCancel_ = false;
    int duplicates = 0;
    const bool areFiles = currentList_ == fileList_.get();
    const int limit = Config().ListLimit;
    if (static_cast<qint64>(currentList_->Count()) + names.size() > limit) {
        ShowError(Tr("lang.msg_error_cannotaddsomanyfiles",
                     "Cannot add files. You cannot add more than %d items to the list.\n\nThe limit can be increased "
                     "in the settings window, but doing so, might impact performance negatively.")
                      .replace(QLatin1String("%d"), QString::number(limit)));
        return;
    }
    adding_ = true;
    const bool showProgress = names.size() > kProgressAboveNames;
    if (showProgress) {
        progress_ = new TProgressAdd(this);
        progress_->setAttribute(Qt::WA_DeleteOnClose);
        progress_->SetCaption(Tr("lang.txtaddingfiles", "Adding files..."));
        progress_->SetMaximum(static_cast<int>(names.size()));
        connect(progress_, &TProgressAdd::cancelled, this, [this] { addCancel_ = true; });
        progress_->show();
    }
    const int firstNew = currentList_->Count();
    const QDir current = QDir::current();
    currentList_->Reserve(static_cast<std::size_t>(firstNew + names.size()));
    for (qsizetype index = 0; index < names.size(); ++index) {
        QString name = names[index];
        if (!name.isEmpty() && !name.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive)) {
            if (!areFiles)
                while (name.size() > 1 && name.endsWith('/'))
                    name.chop(1);
            try {
                currentList_->Add(std::make_unique<TRenInfo>(S(current.absoluteFilePath(name)), areFiles));
            } catch (const std::exception&) {
                ++duplicates;
            }
        }
        if (addCancel_) break;
        if (showProgress && index % kPumpEvery == 0) {
            progress_->SetPosition(static_cast<int>(index));
            PumpEvents();
        }
    }
    if (progress_) progress_->Finish();
    QApplication::processEvents();

    if (addCancel_) {
        // A cancelled add leaves the list as it was.
        TRenInfoList& items = currentList_->Items();
        for (int i = currentList_->Count() - 1; i >= firstNew; --i)
            currentList_->Delete(*items[static_cast<std::size_t>(i)]);
    } else {
        AnalyzeItems(firstNew, currentList_->Count() - 1);
    }
    adding_ = false;
    grid_->Helper().UpdateRowCount();
    if (duplicates > 0)
        ShowInformation(Tr("lang.msg_info_itemsalreadyinlist", "%d of the items are already in the list")
                            .replace(QLatin1String("%d"), QString::number(duplicates)));
    TakePendingPaths();
}

void TQorvMain::AnalyzeItems(int first, int last) {
    addCancel_ = false;
    const int count = currentList_->Count();
    if (first < 0 || last >= count || count == 0 || last < first) return;
    const bool wasAdding = adding_;
    adding_ = true;
    const bool showProgress = last - first > kProgressAboveAnalysed;
    if (showProgress) {
        progress_ = new TProgressAdd(this);
        progress_->setAttribute(Qt::WA_DeleteOnClose);
        progress_->SetCaption(Tr("lang.txtanalyzingfiles", "Analyzing files..."));
        progress_->SetMaximum(last - first + 1);
        connect(progress_, &TProgressAdd::cancelled, this, [this] { addCancel_ = true; });
        progress_->show();
    }
    // Items are read a chunk at a time, several at once within a chunk; Cancel is looked at between chunks.
    for (int begin = first; begin <= last && !addCancel_; begin += kAnalyzeChunk) {
        const int end = std::min(last + 1, begin + kAnalyzeChunk);
        LoadInfoOfItems(currentList_->Items(), static_cast<std::size_t>(begin), static_cast<std::size_t>(end),
                        context_);
        if (showProgress) {
            progress_->SetPosition(end - first);
            PumpEvents();
        }
    }
    if (progress_) progress_->Finish();
    adding_ = wasAdding;
    RefreshRows(false, false, first + 1, last + 1);
}

void TQorvMain::AddDroppedPaths(const QStringList& files, const QStringList& folders) {
    if (!files.isEmpty()) {
        SetFileMode(true);
        AddFiles(files);
    }
    if (folders.isEmpty()) return;
    std::optional<TFolderAddChoice> choice;
    if (dialogs_.ChooseFolderAdd) {
        choice = dialogs_.ChooseFolderAdd(this);
    } else {
        TfrmAddFolderChoice dialog(this);
        if (dialog.exec() == QDialog::Accepted) choice = dialog.Choice();
    }
    if (!choice) return;
    if (choice->AddFiles) {
        SetFileMode(true);
        AddFolderFiles(folders, choice->IncludeSubfolders, choice->Mask, choice->Regex, choice->NotMatching);
    } else {
        SetFileMode(false);
        AddFolderItems(folders, choice->AddRootFolders, choice->AddSubfolders);
    }
}

void TQorvMain::AddFolderFiles(const QStringList& folders, bool includeSubfolders, const QString& masks,
                               const QString& regex, bool notMatching) {
    // The masks are split at ";" with a trailing ";" added first, empty pieces kept.
    const QString maskText = (masks.isEmpty() ? QStringLiteral("*.*") : masks) + ';';
    std::vector<std::string> maskList;
    const QStringList pieces = maskText.split(';');
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        maskList.push_back(S(pieces[i]));
    std::vector<std::string> found;
    try {
        for (const QString& folder : folders)
            ListFolderFiles(S(folder), includeSubfolders, found, maskList, S(regex), notMatching, &context_);
    } catch (const std::exception& error) {
        ShowError(Q(error.what()));
        return;
    }
    if (found.empty()) return;
    QStringList names;
    names.reserve(static_cast<qsizetype>(found.size()));
    for (const std::string& name : found)
        names << Q(name);
    AddFiles(names);
}

void TQorvMain::AddFolderItems(const QStringList& folders, bool addRootFolders, bool addSubfolders) {
    QStringList names;
    for (const QString& folder : folders) {
        if (addSubfolders) {
            std::vector<std::string> subfolders;
            ListSubfolders(S(folder), subfolders, true);
            for (const std::string& subfolder : subfolders)
                names << Q(subfolder);
        }
        if (addRootFolders) names << folder;
    }
    if (!names.isEmpty()) AddFiles(names);
}

void TQorvMain::ClearItems() {
    grid_->Helper().ClearItems();
    UpdateStatusCounts();
}

void TQorvMain::TakeHandedOverPaths(const QStringList& paths) {
    // Nothing changes the list under a run or another add: the paths wait until it ends.
    if (running_ || adding_) {
        pendingPaths_.append(paths);
        return;
    }
    QStringList files, folders;
    for (const QString& path : paths) {
        const QFileInfo info(QDir::current().absoluteFilePath(path));
        if (info.isDir())
            folders << info.absoluteFilePath();
        else if (info.exists())
            files << info.absoluteFilePath();
    }
    if (Config().DragDropSort) {
        SortNatural(files);
        SortNatural(folders);
    }
    if (!files.isEmpty() || !folders.isEmpty()) AddDroppedPaths(files, folders);
}

void TQorvMain::TakePendingPaths() {
    if (running_ || adding_) return;
    while (!pendingPaths_.isEmpty() && !running_ && !adding_)
        TakeHandedOverPaths(pendingPaths_.takeFirst());
}

void TQorvMain::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TQorvMain::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    event->acceptProposedAction();
    TakeHandedOverPaths(paths);
}

void TQorvMain::AddFilesCommand() {
    if (fileMode_) {
        QStringList names = Prompter().OpenFiles(Tr("lang.txtaddfiles", "Add files"),
                                                 Tr("lang.txtallfiles", "All files") + " (*)", true);
        SortNatural(names);
        if (!names.isEmpty()) AddFiles(names);
        return;
    }
    const QString folder = TAddDir::SelectFolder(QDir::homePath(), this, false);
    if (folder.isEmpty()) return;
    if (!QFileInfo(folder).isDir()) {
        ShowError(Tr("lang.msg_error_invalidfolder", "Error\n\nNot a valid folder."));
        return;
    }
    AddFiles({folder});
}

void TQorvMain::AddFoldersCommand() {
    // One add-folder dialog at a time: a second command while it is open (from the palette) does nothing.
    if (addDirOpen_) return;
    addDirOpen_ = true;
    TAddDir dialog(this);
    dialog.SetMultiSelect(true);
    if (!fileMode_) {
        dialog.SetMaskVisible(false);
        dialog.SetFilterVisible(false);
        dialog.SetNewFolderVisible(false);
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    addDirOpen_ = false;
    if (!accepted) return;
    QStringList folders;
    dialog.GetSelectedFolders(folders);
    if (folders.isEmpty() && !dialog.CurrentFolder().isEmpty()) folders << dialog.CurrentFolder();
    if (folders.isEmpty()) return;
    // In folder mode "Include subfolders" adds the subfolders in place of the chosen folders.
    if (fileMode_)
        AddFolderFiles(folders, dialog.IncludeSubfolders(), dialog.Mask(), dialog.Regex(), dialog.NotMatching());
    else
        AddFolderItems(folders, !dialog.IncludeSubfolders(), dialog.IncludeSubfolders());
}

void TQorvMain::ExportListCommand() {
    const TColumnList* columns = grid_->Helper().Columns();
    if (!columns) return;
    TfrmExport dialog(this, *columns, *currentList_);
    dialog.exec();
}

void TQorvMain::LoadListCommand() {
    const QStringList chosen = Prompter().OpenFiles(Tr("lang.txtloadlist", "Load list"),
                                                    Tr("lang.txttextlist", "Text list") + " (*.txt);;All (*)", false);
    if (chosen.isEmpty()) return;
    QFile file(chosen.front());
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(file.errorString());
        return;
    }
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        QString text = QString::fromUtf8(line);
        if (text.endsWith('\r')) text.chop(1);
        lines << text;
    }
    AddFiles(lines);
}

} // namespace qorv
