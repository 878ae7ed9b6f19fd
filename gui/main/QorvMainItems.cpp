// Paths dropped on the main window or handed over by another start or the file managers' entry: they go to the
// item list's AddFiles, after a run or an add that is under way; a method list handed over first by another
// start is loaded in place of the methods.
#include "gui/main/QorvMain.h"

#include "base/NaturalOrder.h"
#include "core/Config.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "gui/main/MethodListFiles.h"
#include "platform/Unicode.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace qorv {

namespace {

// A hand-over that arrives during a run or an add is looked at again this much later.
constexpr int kHandOverRetryMs = 100;

bool NaturalNameLess(const QString& a, const QString& b) {
    return NaturalCompare(S(a), S(b)) < 0;
}

bool TextLess(const QString& a, const QString& b) {
    return CompareTextAscii(S(a), S(b)) < 0;
}

void SortNames(QStringList& names, bool (*less)(const QString&, const QString&)) {
    std::stable_sort(names.begin(), names.end(), less);
}

} // namespace

void TQorvMain::AddDroppedPaths(const QStringList& files, const QStringList& folders) {
    // The folder panel's paths and a drop's: asked how to add the folders once a run is over.
    if (!ListGuard().Admit([this, files, folders] { AddDroppedPaths(files, folders); },
                           TListGuard::TDuringRealRun::Waits))
        return;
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
        itemList_->AddFolderFiles(folders, choice->IncludeSubfolders, choice->Mask, choice->Regex, choice->NotMatching);
    } else {
        SetFileMode(false);
        itemList_->AddFolderItems(folders, choice->AddRootFolders, choice->AddSubfolders);
    }
}

void TQorvMain::TakeHandedOverPaths(const QStringList& paths, TPathOrder order) {
    // Nothing changes the list under a run or another add: the paths wait until it ends.
    if (runs_->Running() || itemList_->Adding()) {
        pendingPaths_.append({paths, order});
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
    const auto less = order == TPathOrder::Sorted                                 ? TextLess
                      : order == TPathOrder::DropSetting && Config().DragDropSort ? NaturalNameLess
                                                                                  : nullptr;
    if (less) {
        SortNames(files, less);
        SortNames(folders, less);
    }
    if (!files.isEmpty() || !folders.isEmpty()) AddDroppedPaths(files, folders);
}

void TQorvMain::TakePendingPaths() {
    if (runs_->Running() || itemList_->Adding()) return;
    while (!pendingPaths_.isEmpty() && !runs_->Running() && !itemList_->Adding()) {
        const auto [paths, order] = pendingPaths_.takeFirst();
        TakeHandedOverPaths(paths, order);
    }
}

void TQorvMain::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TQorvMain::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    event->acceptProposedAction();
    TakeHandedOverPaths(paths, TPathOrder::DropSetting);
}

void TQorvMain::TakeHandOver(const QStringList& paths, THandOverOrigin origin) {
    // Nothing is replaced under a run or an add; the hand-over is tried again once it is over.
    if (runs_->Running() || itemList_->Adding()) {
        QTimer::singleShot(kHandOverRetryMs, this, [this, paths, origin] { TakeHandOver(paths, origin); });
        return;
    }
    QStringList rest = paths;
    if (!rest.isEmpty() && origin == THandOverOrigin::CommandLine) {
        const QFileInfo first(QDir::current().absoluteFilePath(rest.front()));
        if (first.isFile() && first.suffix().compare(QLatin1String("qorv"), Qt::CaseInsensitive) == 0) {
            rest.pop_front();
            const QString question =
                Tr("lang.msg_confirm_replacemethodlist",
                   "The current method list has changes that are not saved.\n\nLoad \"%s\" in its place?")
                    .replace("%s", first.absoluteFilePath());
            if (!methodFiles_->MethodListChanged() || Confirm(question)) {
                // Handed over before the start-up timer fired, the list stays: the last-used one does not
                // replace it.
                methodListFromCommandLine_ = true;
                LoadMethodListFile(first.absoluteFilePath(), true);
            }
        }
    }
    if (!rest.isEmpty()) TakeHandedOverPaths(rest, TPathOrder::Sorted);
}

} // namespace qorv
