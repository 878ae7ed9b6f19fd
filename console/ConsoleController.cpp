#include "console/ConsoleController.h"

#include "base/NameTexts.h"
#include "console/ConsoleOutput.h"
#include "core/BatchList.h"
#include "core/Config.h"
#include "core/FolderListing.h"
#include "core/ItemSort.h"
#include "core/Lang.h"
#include "core/RenInfo.h"
#include "methods/MethodMetaNeed.h"
#include "methods/MethodPersist.h"
#include "methods/NameCollision.h"
#include "methods/OutputFolder.h"
#include "platform/EntryOperations.h"
#include "platform/FileReads.h"
#include "platform/FolderEntries.h"
#include "platform/HugePages.h"
#include "platform/OpenedFiles.h"
#include "platform/Regex.h"
#include "platform/ScratchFiles.h"
#include "platform/StopSignals.h"
#include "platform/Unicode.h"
#include "tags/TagMetaNeed.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace qorv {

namespace {

// An items file of a hundred thousand full paths is a few megabytes; far larger files are refused unread.
constexpr std::uintmax_t kMaxItemsFileSize = 256 * 1024 * 1024;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool FileExists(const std::string& path) {
    return !path.empty() && IsRegularFile(path);
}

bool FolderExists(const std::string& path) {
    return !path.empty() && IsExistingFolder(path);
}

std::vector<std::string> SplitAt(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// An item name made absolute. A trailing "/" (as shells complete folder names) is dropped: the item is the
// folder itself, not an empty name inside it.
std::string ExpandItemName(std::string_view name) {
    std::string path = ExpandFileName(name);
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The names of a files list, made absolute. An empty entry (";;" or a trailing ";") names nothing: made
// absolute it would become the current folder, which must never be renamed as if it were a file.
std::vector<std::string> ExpandFilesList(std::string_view list) {
    std::vector<std::string> names;
    for (const std::string& name : SplitAt(list, ';'))
        if (!name.empty()) names.push_back(ExpandItemName(name));
    return names;
}

// On standard error, as the method list's warnings: what is below such a folder is missing from the items, which
// the result lines alone would not show.
void WarnOfUnreadableFolders(const TListingReport& report) {
    for (const TUnreadableFolder& folder : report.UnreadableFolders)
        std::fprintf(stderr, "Warning: Folder not readable, nothing in it is listed: %s (%s)\n",
                     PrintableText(folder.Path).c_str(), std::strerror(folder.Reason));
    std::fflush(stderr);
}

std::string SortColumnName(const TColumn& column) {
    std::string name = AsciiLowerCase(column.Caption());
    std::erase(name, ' ');
    return name;
}

} // namespace

std::string ExpandFileName(std::string_view value) {
    if (value.empty()) return {};
    std::string full;
    if (value.front() != '/') {
        full = CurrentFolderPath();
        if (full.empty())
            throw std::runtime_error(std::string("Cannot get the current folder: ") + std::strerror(errno));
        full += '/';
    }
    full += value;
    const bool trailingSlash = full.back() == '/';

    std::vector<std::string_view> parts;
    std::string_view rest = full;
    while (!rest.empty()) {
        const std::size_t end = rest.find('/');
        const std::string_view part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string result;
    for (std::string_view part : parts) {
        result += '/';
        result += part;
    }
    if (result.empty() || trailingSlash) result += '/';
    return result;
}

void AddFiles(TBatchList& list, std::vector<std::string> names, TRunContext& context) {
    TRenInfoList items = MakeLoadedItems(std::move(names), true, context);
    list.AddAll(items);
}

void AddFolders(TBatchList& list, std::vector<std::string> names, TRunContext& context) {
    TRenInfoList items = MakeLoadedItems(std::move(names), false, context);
    list.AddAll(items);
}

void FilterStringsByRegex(std::vector<std::string>& list, std::string_view expression) {
    RegExpr regex(expression);
    regex.Compile();
    std::erase_if(list, [&regex](const std::string& line) { return !regex.Exec(line); });
}

std::vector<std::string> ReadItemsFile(const std::string& fileName) {
    std::string text;
    switch (ReadWholeFileInto(fileName, kMaxItemsFileSize, text)) {
    case TWholeFileRead::Done:
        break;
    case TWholeFileRead::TooLarge:
        throw std::runtime_error("Items file too large: " + fileName);
    case TWholeFileRead::CannotOpen:
    case TWholeFileRead::NotAFile:
    case TWholeFileRead::ReadFailed:
        throw std::runtime_error("Unable to read items file " + fileName + ": " + std::strerror(errno));
    }

    std::string_view rest = text;
    if (rest.starts_with(kUtf8ByteOrderMark)) rest.remove_prefix(kUtf8ByteOrderMark.size());
    std::vector<std::string> names;
    for (std::string_view line : SplitAt(rest, '\n')) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (IsBlank(line)) continue;
        names.push_back(ExpandItemName(line));
    }
    return names;
}

std::vector<std::string> SortColumnNames() {
    std::vector<std::string> names;
    for (const auto& column : TColumnList::CreateAvailable(false))
        if (column->Sortable()) names.push_back(SortColumnName(*column));
    return names;
}

// ---- TConsoleController

TConsoleController::TConsoleController() {
    Config().Load();
    // The console holds no translations: its result lines carry the English status texts.
    TLang::RefreshStatusTexts();
    items_ = std::make_unique<TBatchList>();
    outputFolderMethod_ = std::make_unique<TBatchMethodOutputFolder>();
    runner_ = std::make_unique<TBatchRunnerConsole>();
    runner_->Output = [this](std::string_view line) { WriteLine(line); };
    runner_->Items = items_.get();
    runner_->OutputFolderMethod = outputFolderMethod_.get();
}

TConsoleController::~TConsoleController() = default;

void TConsoleController::WriteLine(std::string_view line) {
    WriteOutputLine(line);
    if (!log_.IsOpen()) return;
    // The log is read as the screen is: one line per item.
    std::string storage;
    if (!log_.Append(PrintableView(line, storage)) || !log_.Append("\r\n")) NoteLogError();
}

// The first failure's reason is the one reported: later ones are mostly its consequences.
void TConsoleController::NoteLogError() {
    if (logError_ == 0) logError_ = errno != 0 ? errno : EIO;
}

// A log that did not take every line is reported on standard error (the log cannot say it) and fails the run;
// the run itself went on to its end, undo job included.
void TConsoleController::CloseLog() {
    if (!log_.IsOpen()) return;
    errno = 0;
    if (!log_.Close()) NoteLogError();
    if (logError_ == 0) return;
    std::fprintf(stderr, "Error: Unable to write log file \"%s\": %s\n", PrintableText(LogFile).c_str(),
                 std::strerror(logError_));
    std::fflush(stderr);
    ExitCode = kExitUnexpectedError;
}

// Appends to a log that exists and creates a missing one: earlier runs' lines are never lost.
void TConsoleController::OpenLog() {
    const bool existed = PathExists(LogFile);
    if (!log_.Open(LogFile)) {
        const std::string reason = std::strerror(errno);
        throw std::runtime_error((existed ? "Unable to open file \"" : "Unable to create file \"") + LogFile +
                                 "\": " + reason);
    }
}

void TConsoleController::Execute() {
    try {
        if (!LogFile.empty()) OpenLog();
        Validate();
        Run();
    } catch (const EInvalidInputParam& error) {
        WriteLine(error.what());
        ExitCode = kExitInvalidInput;
    } catch (const std::exception& error) {
        WriteLine(std::string("Error: ") + error.what());
        ExitCode = kExitUnexpectedError;
    }
    CloseLog();
}

void TConsoleController::Run() {
    TBatchMethodPersist::TMethods methods;
    std::unique_ptr<TNameCollisionRule> rule;
    const std::string commandLineDestination = Destination;
    const TBatchMode commandLineBatchMode = BatchMode;

    std::vector<std::string> warnings;
    TBatchMethodPersist::LoadFromFile(MethodListFile, methods, rule, BatchMode, Destination, Config().PairRename,
                                      &warnings);
    // On standard error, so that the result lines a script reads stay as they are; a skipped method (a typo in
    // its kind) would otherwise only show as a run that changes nothing.
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "Warning: %s\n", PrintableText(warning).c_str());
    if (!commandLineDestination.empty()) Destination = commandLineDestination;
    if (!BatchModeText.empty()) BatchMode = commandLineBatchMode;
    // Only copy and move use a destination: a run that renames in place would otherwise look as if it honoured it.
    if (!commandLineDestination.empty() && BatchMode == BatchModeRename)
        std::fprintf(stderr, "Warning: Destination folder ignored: the batch mode is rename (-d works with -m copy "
                             "or -m move)\n");
    std::fflush(stderr);

    TBatchRunnerConsole& runner = *runner_;
    runner.Methods.clear();
    for (const auto& method : methods)
        runner.Methods.push_back(method.get());
    runner.CollisionRule = rule.get();
    // The method list is all this run will ask of the items: they read no more of their files than it uses. A
    // sort column may be any value, so a sort other than by name reads everything. The destination is applied in
    // move and copy mode only.
    const bool usesDestination = BatchMode == BatchModeMove || BatchMode == BatchModeCopy;
    const TMetaRequest request =
        OrderColumn.empty() ? WiderMetaRequest(MetaNeedOfMethods(runner.Methods, rule.get()),
                                               usesDestination ? MetaNeedOfPatternText(Destination) : TMetaRequest{})
                            : TMetaRequest{TMetaNeed::Everything, {}};
    runner.Context().MetaNeed = request.Need;
    runner.Context().MetaFields = request.Need == TMetaNeed::Fields ? MetaFieldsWithSources(request.Fields) : nullptr;

    std::vector<std::string> names;
    AddItems(names);
    AddToBatchList(std::move(names));

    runner.ItemsAreFiles = !FolderItems;
    runner.BatchMode = BatchMode;
    outputFolderMethod_->OutputFolder = Destination;

    const TColumn orderColumn = GetOrderColumn();
    CheckOrderColumn(orderColumn);
    SortItemsByColumn(items_->Items(), orderColumn, OrderDescending, runner.Context());

    // A real run stops between two file operations on a signal and still writes its undo job; a test run
    // touches nothing and may die at once. The program installed the handlers before it started the run: a
    // signal that came since (while the items were listed) has set the flag already.
    if (!VerifyOnly) runner.StopRequested = &InstallStopSignals();
    try {
        runner.Run(VerifyOnly);
    } catch (...) {
        // The runner must not keep pointers to the methods and the rule freed when this function ends.
        runner.Methods.clear();
        runner.CollisionRule = nullptr;
        throw;
    }
    if (runner.Stopped) ExitCode = kExitStopped;
    if (runner.ErrorCount > 0) ExitCode = kExitItemsFailed;
    runner.Methods.clear();
    runner.CollisionRule = nullptr;
}

void TConsoleController::Validate() const {
    if (MethodListFile.empty()) throw EInvalidInputParam("No method list file");
    if (!FileExists(MethodListFile)) {
        // There is something by that name: "not found" would send the user looking for it.
        if (FolderExists(MethodListFile)) throw EInvalidInputParam("Method list file is a folder: " + MethodListFile);
        throw EInvalidInputParam("Method list file not found: " + MethodListFile);
    }
    if (!ItemsFile.empty() && !FileExists(ItemsFile)) {
        if (FolderExists(ItemsFile)) throw EInvalidInputParam("Items file is a folder: " + ItemsFile);
        throw EInvalidInputParam("Items file not found: " + ItemsFile);
    }
    if (!FolderPath.empty()) {
        // A folder the user may not read would list as empty, and a run over it would pass for one that found
        // nothing to do.
        const int refusal = FolderReadRefusal(FolderPath);
        if (refusal == ENOTDIR && FileExists(FolderPath))
            throw EInvalidInputParam("Folder path is a file: " + FolderPath);
        if (refusal == ENOENT || refusal == ENOTDIR) throw EInvalidInputParam("Folder path not found: " + FolderPath);
        if (refusal != 0)
            throw EInvalidInputParam("Folder path not readable: " + FolderPath + " (" + std::strerror(refusal) + ")");
    }
    if (ItemsFile.empty() && FolderPath.empty() && FilesList.empty())
        throw EInvalidInputParam("No items file, folder path, or files list supplied");
    if ((BatchMode == BatchModeMove || BatchMode == BatchModeCopy) && Destination.empty())
        throw EInvalidInputParam("Destination folder needed when using the copy or move batch mode");
}

void TConsoleController::AddItems(std::vector<std::string>& names) const {
    const std::vector<std::string> masks = Masks.empty() ? std::vector<std::string>{"*.*"} : SplitAt(Masks, ';');
    TListingReport report;
    if (!ItemsFile.empty())
        names = ReadItemsFile(ItemsFile);
    else if (!FilesList.empty())
        names = ExpandFilesList(FilesList);
    else if (FolderItems)
        ListSubfolders(FolderPath, names, IncludeSubfolders, &report);
    else
        ListFolderFiles(FolderPath, IncludeSubfolders, names, masks, {}, false, &runner_->Context(), &report);
    WarnOfUnreadableFolders(report);
    if (!RegexFilter.empty()) FilterStringsByRegex(names, RegexFilter);
    // The items, their new names and their undo entries take about this much of the heap each.
    constexpr std::size_t kHeapBytesPerItem = 1024;
    PrepareHeap(names.size() * kHeapBytesPerItem);
}

void TConsoleController::AddToBatchList(std::vector<std::string>&& names) {
    // The paths move into the items.
    if (FolderItems)
        AddFolders(*items_, std::move(names), runner_->Context());
    else
        AddFiles(*items_, std::move(names), runner_->Context());
}

TColumn TConsoleController::GetOrderColumn() const {
    const TColumnList available = TColumnList::CreateAvailable(false);
    if (OrderColumn.empty()) return available.GetItem(0);
    for (const auto& column : available)
        if (SortColumnName(*column) == OrderColumn) return *column;
    return TColumn(kColumnCustom, OrderColumn);
}

// A sort by nothing leaves the items in the order they were listed, which a counter then numbers as if they were
// sorted: a misspelt column ("sizee") must not pass as a metadata field.
void TConsoleController::CheckOrderColumn(const TColumn& column) const {
    if (OrderColumn.empty()) return;
    const TRenInfoList& items = items_->Items();
    if (column.Sortable()) {
        if (column.ColumnType() != kColumnCustom || items.empty()) return;
        if (std::any_of(items.begin(), items.end(),
                        [&](const auto& item) { return !column.GetSortText(*item).empty(); }))
            return;
    }
    std::string names;
    for (const std::string& name : SortColumnNames())
        names += name + ", ";
    throw EInvalidInputParam("Invalid order column: " + OrderColumn + " (sort columns: " + names +
                             "or a metadata field the items have)");
}

} // namespace qorv
