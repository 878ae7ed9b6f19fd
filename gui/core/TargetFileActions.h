// Clearing files out of the way of a run without widgets: the files that already sit at the targets of the
// main window's renaming are moved to a folder, renamed or put in the trash, first as a test that shows what
// would happen, then for real. The dialog that offers this only collects the choices.
#pragma once

#include <QString>

#include <string>

namespace qorv {

class TBatchList;
class TRenInfo;

enum class TTargetAction { None = 0, MoveToFolder = 1, MoveToTrash = 2, Rename = 3 };
enum class TTargetRename { AddPrefix, AddSuffix, NewName };

// The stored words of the rename choice: "prefix", "surfix", "newname". Any other word reads as AddSuffix.
std::string TargetRenameWord(TTargetRename rename);
TTargetRename ParseTargetRename(const std::string& word);

// The name pattern of a rename: the text before "<Name>", after it, or alone.
std::string TargetRenamePattern(TTargetRename rename, const std::string& text);

// What the trash shows in the new path column: "<< Recyle bin >>".
QString TrashMarker();

// "%d files was successfully %s.\n%d files could not be %s." with the verb lower-cased.
QString TargetActionSummary(int done, int failed, const QString& verb);

// The texts of a row: for an unchecked item only its name and folder.
struct TTargetRowTexts {
    QString Name, NewName, Path, NewPath, Error;
};
TTargetRowTexts TargetRowTexts(const TRenInfo& item);
// Rows of items with these statuses are drawn as good: nothing run yet, OK, or a companion of a pair.
bool IsGoodTargetStatus(int status);

struct TTargetActionSettings {
    TTargetAction Action = TTargetAction::None;
    std::string Folder; // a tag pattern
    TTargetRename Rename = TTargetRename::AddSuffix;
    std::string RenameText;
};

enum class TTargetActionResult { Tested, Done, Cancelled };

// Runs the action over the checked items of `targets` (which the caller owns). A test only fills the items'
// targets and statuses. A real move or rename first tests, asks before it skips items in error (Cancel leaves
// every file as it is), runs and reports the counts; the trash moves each checked file to the user's trash,
// going on past a failure, and reports the counts. `runGuard`, when given, is held true while a batch runs so
// that the main window starts none of its own.
TTargetActionResult RunTargetAction(TBatchList& targets, const TTargetActionSettings& settings, bool test,
                                    bool* runGuard = nullptr);

} // namespace qorv
