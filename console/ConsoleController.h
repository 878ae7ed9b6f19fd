// The work of the console program once its command line is read: it checks the options, loads the method
// list, collects the items from an items file, a list of files or a folder listing, sorts them, runs the
// batch through the console runner and decides the exit code. It reads the settings and never writes them.
#pragma once

#include "console/BatchRunnerConsole.h"
#include "console/ExitCodes.h"
#include "core/Columns.h"
#include "core/FileOperations.h"
#include "platform/AppendedFile.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

class TBatchList;
class TBatchMethodOutputFolder;

// A user error on the command line or in what it names; its message is printed alone, with exit code 2.
class EInvalidInputParam : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `value` made absolute against the current folder, its "." and ".." parts resolved on the text alone
// (".." stops at "/") and repeated "/" joined; a trailing "/" is kept. "/" stays "/"; empty stays empty.
std::string ExpandFileName(std::string_view value);

// Additions to the item list: new items for the names with their facts read, appended to the list. A path the
// list already holds raises EAlreadyInListException ("File already in list"). The folder counts read on the
// way are kept in the context of the runner the list is for.
void AddFiles(TBatchList& list, std::vector<std::string> names, TRunContext& context);
void AddFolders(TBatchList& list, std::vector<std::string> names, TRunContext& context);

// Removes every line in which `expression` (default modifiers: letter case counts) finds no match, keeping
// the order of the rest. A bad expression raises ERegExprError before any line is removed.
void FilterStringsByRegex(std::vector<std::string>& list, std::string_view expression);

// The lines of an items file: a UTF-8 byte-order mark and the carriage returns of CR LF line ends removed,
// blank lines left out, and every other line made absolute against the current folder (without a trailing
// "/").
std::vector<std::string> ReadItemsFile(const std::string& fileName);

// The names "-o" takes for the built-in columns that sort, in the column list's order: each caption lower-cased
// with its blanks removed ("filename", "path", ... "size").
std::vector<std::string> SortColumnNames();

class TConsoleController {
public:
    // Reads the settings ("config.json"); builds the runner with an empty item list and an output folder.
    TConsoleController();
    ~TConsoleController();
    TConsoleController(const TConsoleController&) = delete;
    TConsoleController& operator=(const TConsoleController&) = delete;

    // ---- Options, set from the command line before Execute
    bool VerifyOnly = false;
    std::string MethodListFile;
    bool FolderItems = false;
    std::string FolderPath; // absolute
    std::string ItemsFile;
    std::string LogFile; // absolute
    TBatchMode BatchMode = BatchModeRename;
    std::string Destination; // absolute when given on the command line
    std::string FilesList;   // names separated by ";"
    bool IncludeSubfolders = false;
    std::string Masks; // separated by ";", lower case
    std::string RegexFilter;
    std::string OrderColumn;
    bool OrderDescending = false;
    std::string BatchModeText; // the -m value, lower case; not empty when -m was given

    // The whole run, every failure caught: the message goes to standard output (and the log) and sets ExitCode.
    // Ends by closing the log; a log that did not take every line is reported on standard error with
    // kExitUnexpectedError.
    void Execute();
    // The exit code the run decided: kExitDone unless a handler set another.
    int ExitCode = kExitDone;

    // Raises EInvalidInputParam for the first option problem found.
    void Validate() const;
    // Fills `names` from the one source the options name, then applies the regular-expression filter.
    void AddItems(std::vector<std::string>& names) const;
    void AddToBatchList(std::vector<std::string>&& names);
    // The column named by OrderColumn (Filename when empty), or a metadata column of that name.
    TColumn GetOrderColumn() const;
    // Raises EInvalidInputParam when the column sorts nothing: a built-in column that cannot sort, or a metadata
    // field that none of the listed items has a value for.
    void CheckOrderColumn(const TColumn& column) const;
    // The line and a line break on standard output; the line and CR LF in the log when it is open. A write that
    // fails does not stop the run: Execute reports it at the end.
    void WriteLine(std::string_view line);

    TBatchRunnerConsole& Runner() { return *runner_; }

private:
    void OpenLog();
    void NoteLogError();
    void CloseLog();
    void Run();

    std::unique_ptr<TBatchList> items_;
    std::unique_ptr<TBatchMethodOutputFolder> outputFolderMethod_;
    std::unique_ptr<TBatchRunnerConsole> runner_;
    TAppendedFile log_;
    int logError_ = 0; // errno of the first write to the log that failed
};

} // namespace qorv
