/*
 * Reports a batch run as text lines handed to Output: a header when the run starts, one result
 * line per processed item and a summary at the end. Each override calls the TBatchRunner version
 * first, then writes.
 */
#include "console/BatchRunnerConsole.h"

#include "base/DateTexts.h"
#include "core/BatchList.h"
#include "core/DataPaths.h"
#include "core/RenInfo.h"
#include "methods/BatchMethod.h"
#include "platform/DateTime.h"

namespace qorv {

void TBatchRunnerConsole::Write(std::string_view line) const {
    // With no Output set, lines are dropped silently.
    if (Output) Output(line);
}

std::string TBatchRunnerConsole::MethodIdList() const {
    std::string list;
    for (const TBatchMethod* method : Methods) {
        // A null entry is skipped and adds no separator.
        if (!method) continue;
        if (!list.empty()) list += ", ";
        list += method->GetMethodName();
    }
    return list;
}

void TBatchRunnerConsole::BatchStarted() {
    TBatchRunner::BatchStarted();
    Write(std::string(ProductTitle) + " - " + FormatDisplayDateTime(Now()));
    Write(TestOnly ? "Running batch in test mode" : "Running batch");
    Write("");
    // No item list counts as zero items.
    const int count = Items ? Items->Count() : 0;
    Write("Items: " + std::to_string(count) + (ItemsAreFiles ? " files" : " folders"));
    Write("Methods: " + std::to_string(Methods.size()) + " - " + MethodIdList());
    Write("Batch mode: " + BatchModeName(BatchMode));
    Write("");
}

void TBatchRunnerConsole::ItemProcessed(TRenInfo& item) {
    TBatchRunner::ItemProcessed(item);
    // One line per item: made in a buffer kept from item to item.
    std::string& line = line_;
    // assign clears the previous item's text but keeps the buffer's capacity.
    line.assign("Result: ");
    item.AppendStatusText(line);
    line += ", \"";
    line += item.FullPath;
    line += "\" -> \"";
    line += item.NewFolder; // the new full path, as GetNewFullPath makes it
    // Joins folder and name with one '/': "/a" and "b.jpg" give "/a/b.jpg", as does "/a/"; an
    // empty folder gives "/b.jpg".
    if (item.NewFolder.empty() || item.NewFolder.back() != '/') line += '/';
    line += item.NewName;
    line += '"';
    Write(line);
}

void TBatchRunnerConsole::BatchFinished() {
    TBatchRunner::BatchFinished();
    Write("");
    // Only the console's signal handlers ask a run to stop.
    if (Stopped) Write("Batch stopped by signal");
    Write(TestOnly ? "Test batch ended" : "Batch ended");
    Write("OK: " + std::to_string(DoneCount));
    Write("Failed: " + std::to_string(ErrorCount));
    Write("");
}

} // namespace qorv
