/*
 * Runs the chosen clearing action over the target list. Every item's new name and folder are first
 * reset to its current ones. A move or rename then goes through a batch runner: first a test pass,
 * then, unless this is only a test, a confirmed real pass. The trash action marks each item's new
 * folder and sends the checked files to the trash one by one. Both end with a summary built from
 * the counts, and RunBatch holds the caller's run flag throughout by way of TRunGuard.
 */
#include "gui/core/TargetFileActions.h"

#include "core/BatchList.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "gui/core/GuiText.h"
#include "gui/core/Prompter.h"
#include "methods/BatchRunner.h"
#include "methods/NameCollision.h"
#include "methods/NewName.h"
#include "methods/OutputFolder.h"
#include "platform/PlatformUtils.h"

#include <memory>

namespace qorv {

namespace {

// The part after the last '/', or the whole path when it has none: "a/b.txt" gives "b.txt".
QString ItemNamePart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return Q(slash == std::string::npos ? path : path.substr(slash + 1));
}

// Holds a flag true for the life of one batch, however it ends.
class TRunGuard {
public:
    // A null flag makes the guard do nothing; copies are deleted so the flag is cleared once, in
    // the destructor, also when a run or the prompt throws.
    explicit TRunGuard(bool* flag) : flag_(flag) {
        if (flag_) *flag_ = true;
    }
    ~TRunGuard() {
        if (flag_) *flag_ = false;
    }
    TRunGuard(const TRunGuard&) = delete;
    TRunGuard& operator=(const TRunGuard&) = delete;

private:
    bool* flag_;
};

QString MovedVerb() {
    return Tr("lang.txtmoved", "Moved");
}
QString RenamedVerb() {
    return Tr("lang.txtrenamed", "Renamed");
}

// The files a real run renamed or moved: unchecked rows, rows in error, ignored duplicates and files whose new
// path is their old one went nowhere and are not reported as done.
int RelocatedCount(const TBatchList& targets) {
    int count = 0;
    for (int i = 0; i < targets.Count(); ++i) {
        const TRenInfo& item = targets.GetItem(i);
        if (item.Checked && IsNonErrorStatus(item.Status) && item.Status != kStatusIgnoredDuplicate &&
            item.GetNewFullPath() != item.FullPath)
            ++count;
    }
    return count;
}

TTargetActionResult RunBatch(TBatchList& targets, const TTargetActionSettings& settings, bool test, bool* runGuard) {
    const bool move = settings.Action == TTargetAction::MoveToFolder;
    // The guard lives to the end of the function, so the flag stays true across the test pass, the
    // confirmation and the real pass.
    TRunGuard guard(runGuard);
    TBatchRunner runner;
    runner.ShowResults = false;
    runner.ItemsAreFiles = true;
    runner.Items = &targets;
    TBatchMethodOutputFolder outputFolder;
    TBatchMethodNewName newName;
    // A move only sets the output folder and leaves the name; a rename only adds the name method,
    // applied to the name part, and leaves the folder.
    if (move) {
        runner.BatchMode = BatchModeMove;
        outputFolder.OutputFolder = settings.Folder;
        runner.OutputFolderMethod = &outputFolder;
    } else {
        runner.BatchMode = BatchModeRename;
        newName.ApplyTo = TApplyTo::Name;
        newName.Mask = TargetRenamePattern(settings.Rename, settings.RenameText);
        runner.Methods.push_back(&newName);
    }
    TNameCollisionRuleFail fail;
    runner.CollisionRule = &fail;

    // The first pass fills each item's targets and statuses; a test stops here, leaving them for
    // the rows to show.
    runner.Run(true);
    if (test) return TTargetActionResult::Tested;
    if (runner.ErrorCount > 0) {
        const QString question = move ? Tr("lang.msg_confirm_somefilescannotbemoved",
                                           "Some files cannot be moved. Continue and skip files with errors?")
                                      : Tr("lang.msg_confirm_somefilescannotberenamed",
                                           "Some files cannot be renamed. Continue and skip files with errors?");
        // Any answer but OK returns before the real pass, so no file has been touched.
        if (Prompter().Message(TMessageKind::Confirmation, question, TMessageButtons::OkCancel) != TAnswer::Ok)
            return TTargetActionResult::Cancelled;
    }
    runner.Run(false);
    const QString verb = move ? MovedVerb() : RenamedVerb();
    ShowInformation(TargetActionSummary(RelocatedCount(targets), runner.ErrorCount, verb));
    return TTargetActionResult::Done;
}

TTargetActionResult RunTrash(TBatchList& targets, bool test) {
    const std::string marker = S(TrashMarker());
    // Every item, checked or not, shows the marker as its new folder, so a test shows where each
    // would go.
    for (int i = 0; i < targets.Count(); ++i)
        targets.GetItem(i).NewFolder = marker;
    if (test) return TTargetActionResult::Tested;
    int moved = 0, failed = 0;
    for (int i = 0; i < targets.Count(); ++i) {
        const TRenInfo& item = targets.GetItem(i);
        // Unchecked items are skipped; a failure to trash one is counted and the loop goes on.
        if (!item.Checked) continue;
        try {
            TPlatformUtils::MoveToRecycleBin(item.FullPath);
            ++moved;
        } catch (const std::exception&) {
            ++failed;
        }
    }
    ShowInformation(TargetActionSummary(moved, failed, MovedVerb()));
    return TTargetActionResult::Done;
}

} // namespace

// AddSuffix and any value outside the enum both give "surfix", the word ParseTargetRename also
// falls back to.
std::string TargetRenameWord(TTargetRename rename) {
    switch (rename) {
    case TTargetRename::AddPrefix:
        return "prefix";
    case TTargetRename::NewName:
        return "newname";
    case TTargetRename::AddSuffix:
        break;
    }
    return "surfix";
}

TTargetRename ParseTargetRename(const std::string& word) {
    if (word == "prefix") return TTargetRename::AddPrefix;
    if (word == "newname") return TTargetRename::NewName;
    return TTargetRename::AddSuffix;
}

// With text "old_": AddPrefix gives "old_<Name>", AddSuffix "<Name>old_", and NewName "old_"
// alone.
std::string TargetRenamePattern(TTargetRename rename, const std::string& text) {
    switch (rename) {
    case TTargetRename::AddPrefix:
        return text + "<Name>";
    case TTargetRename::AddSuffix:
        return "<Name>" + text;
    case TTargetRename::NewName:
        break;
    }
    return text;
}

QString TrashMarker() {
    return "<< " + Tr("lang.txtrecyclebin", "Recyle bin") + " >>";
}

QString TargetActionSummary(int done, int failed, const QString& verb) {
    const QString word = verb.toLower();
    return FillMarkers(Tr("lang.msg_info_filesactiondone", "%d files was successfully %s.\n%d files could not be %s."),
                       {QString::number(done), word, QString::number(failed), word});
}

TTargetRowTexts TargetRowTexts(const TRenInfo& item) {
    TTargetRowTexts texts;
    texts.Name = ItemNamePart(item.FullPath);
    texts.Path = Q(item.Folder);
    if (!item.Checked) return texts;
    texts.NewName = ItemNamePart(item.GetNewFullPath());
    texts.NewPath = Q(item.NewFolder);
    texts.Error = Q(item.GetStatusText());
    return texts;
}

bool IsGoodTargetStatus(int status) {
    return status == 0 || status == kStatusOk || status == kStatusFilePair;
}

TTargetActionResult RunTargetAction(TBatchList& targets, const TTargetActionSettings& settings, bool test,
                                    bool* runGuard) {
    for (int i = 0; i < targets.Count(); ++i) {
        // Each item's new name and folder start as its current ones, so an item no pass changes
        // keeps a new path equal to its old one and is not counted as relocated.
        TRenInfo& item = targets.GetItem(i);
        item.NewName = item.Name + item.Extension;
        item.NewFolder = item.Folder;
    }
    switch (settings.Action) {
    case TTargetAction::MoveToFolder:
    case TTargetAction::Rename:
        return RunBatch(targets, settings, test, runGuard);
    case TTargetAction::MoveToTrash:
        return RunTrash(targets, test);
    // None, or any value outside the enum, does nothing and reads as cancelled.
    case TTargetAction::None:
        break;
    }
    return TTargetActionResult::Cancelled;
}

} // namespace qorv
