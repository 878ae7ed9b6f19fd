#include "console/QorvConsole.h"

#include "base/TextEdits.h"
#include "console/ConsoleController.h"
#include "console/ConsoleOutput.h"
#include "core/DataPaths.h"
#include "core/Lang.h"
#include "platform/Regex.h"
#include "platform/StopSignals.h"
#include "platform/Unicode.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>

namespace qorv {

namespace {

// The maker's web site, named at the end of the help.
constexpr std::string_view kWebSiteHost = "www.mossgate.example";
// Descriptions start in this column (1-based) of the help; continuation lines are indented to it.
constexpr std::size_t kHelpDescriptionColumn = 34;

// One option of the help: its forms and value name, then its description lines.
struct THelpEntry {
    std::string_view Option;
    std::vector<std::string_view> Lines;
};

const std::vector<THelpEntry>& HelpEntries() {
    static const std::vector<THelpEntry> entries = {
        {" -h, -help", {"Display help."}},
        {" -v, -verify", {"Verify results. Only test the batch."}},
        {" -e, -execute <methodlist file>", {"Execute batch method list file."}},
        {" -t, -type <files|folders>", {"Perform batch on files or folders.", "Default: files."}},
        {" -p, -path <folder path>", {"Folder to perform batch on. ", "Cannot be used with -i or -f."}},
        {" -s, -subs", {"Also add items from sub folders. Only with -p."}},
        {" -i, -items <items file>",
         {"File containing files or folders to execute", "batch on. Cannot be used with -p or -f."}},
        {" -f, -files <file1;file2...>",
         {"List of files (separated by ;) to perform the ", "batch on. Cannot be used with -i or -p."}},
        {" -o, -order <column>",
         {"Column to sort items by. Default: filename", "For more info type: qorvc -help order"}},
        {" -od, -orderdesc", {"Order in reverse order"}},
        {" -l, -log <log file>", {"File to output batch result to."}},
        {" -m, -mode <rename|copy|move>", {"Batch mode. Default: rename."}},
        {" -d, -destination <dest folder>", {"Destination folder when using -m copy or ", "-m move."}},
        {" -msk, -mask <mask1;mask2...>", {"Only perform batch on files matching this mask", "Only with -p."}},
        {" -r, -regex", {"Only perform batch on files matching this", "regular expression. Only with -p."}},
    };
    return entries;
}

// An expression that does not compile is a wrong value like any other: found before anything is listed, not as
// an unexpected error after the folder was read.
void CheckRegexFilter(const std::string& expression) {
    try {
        RegExpr regex(expression);
        regex.Compile();
    } catch (const ERegExprError& error) {
        throw EInvalidInputParam("Invalid regular expression mask: " + StripRegexCompilePrefix(error.what()));
    }
}

std::string PadTo(std::string_view text, std::size_t width) {
    std::string padded(text);
    if (padded.size() < width) padded.append(width - padded.size(), ' ');
    return padded;
}

} // namespace

TQorvConsole::TQorvConsole(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

TQorvConsole::~TQorvConsole() = default;

int TQorvConsole::ParseAndRun() {
    // Kept by this object once the run is over: the program may end without freeing the items.
    std::unique_ptr<TConsoleController>& controller = controller_;
    // Whatever ends the reading of the command line, the stop signals held since the start go through.
    struct TStopSignalsRelease {
        ~TStopSignalsRelease() { ReleaseStopSignals(); }
    } release;
    try {
        controller = std::make_unique<TConsoleController>();
        // Only "-" marks an option: on Linux an argument beginning with "/" is an absolute path, a value.
        for (std::string& argument : arguments_)
            if (argument.starts_with('-')) argument = AsciiLowerCase(argument);

        if (arguments_.empty() || !arguments_.front().starts_with('-')) {
            WriteHelp();
            return kExitDone;
        }
        if (arguments_.front() == "-help" || arguments_.front() == "-h") {
            if (arguments_.size() > 1 && arguments_[1] == "order")
                WriteHelpOrder();
            else
                WriteHelp();
            return kExitDone;
        }
        ReadOptions(*controller);
    } catch (const EInvalidInputParam& error) {
        WriteOutputLine(error.what());
        return kExitInvalidInput;
    } catch (const std::exception& error) {
        WriteOutputLine(std::string("Error: ") + error.what());
        return kExitUnexpectedError;
    }
    // A real run takes the stop signals from before its first step, the log's opening and the listing
    // included, so that one at any moment ends it before the first item with nothing touched; one that came
    // while the command line was read is taken now. A test run touches nothing and ends at once on one.
    if (!controller->VerifyOnly) InstallStopSignals();
    ReleaseStopSignals();
    controller->Execute();
    return controller->ExitCode;
}

void TQorvConsole::ReadOptions(TConsoleController& controller) {
    controller.VerifyOnly = HasFlag("-v", "-verify");
    controller.IncludeSubfolders = HasFlag("-s", "-subs");
    controller.MethodListFile = GetOption("-e", "-execute", "Invalid batch method list file");

    const std::string type = AsciiLowerCase(GetOption("-t", "-type", "Invalid item type"));
    if (!type.empty() && type != "files" && type != "folders") throw EInvalidInputParam("Invalid item type: " + type);
    controller.FolderItems = type == "folders";

    controller.FolderPath = ExpandFileName(GetOption("-p", "-path", "Invalid folder path"));
    controller.ItemsFile = GetOption("-i", "-items", "Invalid items file");
    controller.LogFile = ExpandFileName(GetOption("-l", "-log", "Invalid log file"));
    controller.FilesList = GetOption("-f", "-files", "Invalid list of files");
    controller.Masks = AsciiLowerCase(GetOption("-msk", "-mask", "Invalid file mask"));
    controller.RegexFilter = GetOption("-r", "-regex", "Invalid regular expression mask");
    if (!controller.RegexFilter.empty()) CheckRegexFilter(controller.RegexFilter);

    const std::string mode = AsciiLowerCase(GetOption("-m", "-mode", "Invalid batch mode"));
    if (!mode.empty()) {
        if (mode != "rename" && mode != "copy" && mode != "move")
            throw EInvalidInputParam("Invalid batch mode: " + mode);
        controller.BatchMode = ParseBatchMode(mode);
        controller.BatchModeText = mode;
    }

    controller.Destination = ExpandFileName(GetOption("-d", "-destination", "Invalid destination folder"));
    controller.OrderColumn = GetOption("-o", "-order", "Invalid order column");
    controller.OrderDescending = HasFlag("-od", "-orderdesc");
    RefuseUnreadArguments();
    RefuseConflictingOptions();
}

std::string TQorvConsole::GivenForm(std::string_view shortForm, std::string_view longForm) const {
    for (const std::string& argument : arguments_)
        if (SameTextAscii(argument, shortForm) || SameTextAscii(argument, longForm)) return argument;
    return {};
}

void TQorvConsole::RefuseConflictingOptions() const {
    // The help forbids these together. Picking one source silently would rename another set of items than the
    // command line reads as, so the run ends before anything is loaded.
    const std::string path = GivenForm("-p", "-path");
    const std::string items = GivenForm("-i", "-items");
    const std::string files = GivenForm("-f", "-files");
    std::vector<std::string> sources;
    for (const std::string* source : {&path, &items, &files})
        if (!source->empty()) sources.push_back(*source);
    if (sources.size() > 1)
        throw EInvalidInputParam("Options " + sources[0] + " and " + sources[1] + " cannot be used together");
    if (!path.empty() || sources.empty()) return;
    for (const std::string& onlyWithPath : {GivenForm("-s", "-subs"), GivenForm("-msk", "-mask")})
        if (!onlyWithPath.empty())
            throw EInvalidInputParam("Option " + onlyWithPath + " works only with -p, not with " + sources[0]);
}

void TQorvConsole::RefuseUnreadArguments() const {
    // A slip such as a dry-run flag of another tool, or the extra names a shell glob expands to, must never
    // turn into a real run that ignores it.
    for (std::size_t i = 0; i < arguments_.size(); ++i) {
        if (read_[i]) continue;
        const std::string& argument = arguments_[i];
        if (argument.starts_with('-'))
            throw EInvalidInputParam("Unknown option: " + argument + " (qorvc -help lists the options)");
        throw EInvalidInputParam("Unexpected argument: " + argument + " (qorvc -help lists the options)");
    }
}

void TQorvConsole::MarkRead(std::string_view shortForm, std::string_view longForm, bool withValue) {
    read_.resize(arguments_.size());
    for (std::size_t i = 0; i < arguments_.size(); ++i) {
        if (!SameTextAscii(arguments_[i], shortForm) && !SameTextAscii(arguments_[i], longForm)) continue;
        read_[i] = true;
        // Every occurrence's value counts as read; GetOption checks the value of the one that counts.
        if (withValue && i + 1 < arguments_.size()) read_[++i] = true;
    }
}

bool TQorvConsole::HasFlag(std::string_view shortForm, std::string_view longForm) {
    MarkRead(shortForm, longForm, false);
    return std::any_of(arguments_.begin(), arguments_.end(), [&](const std::string& argument) {
        return SameTextAscii(argument, shortForm) || SameTextAscii(argument, longForm);
    });
}

std::string TQorvConsole::GetOption(std::string_view shortForm, std::string_view longForm, std::string_view message) {
    MarkRead(shortForm, longForm, true);
    const auto find = [this](std::string_view form) {
        return std::find_if(arguments_.begin(), arguments_.end(),
                            [form](const std::string& argument) { return SameTextAscii(argument, form); });
    };
    auto position = find(shortForm);
    if (position == arguments_.end()) position = find(longForm);
    if (position == arguments_.end()) return {};
    const auto value = std::next(position);
    if (value == arguments_.end() || value->empty() || value->starts_with('-'))
        throw EInvalidInputParam(std::string(message));
    return *value;
}

void TQorvConsole::WriteHelp() {
    WriteOutputLine(ProductTitle);
    WriteOutputLine("");
    WriteOutputLine("Syntax: qorvc [options]");
    WriteOutputLine("");
    WriteOutputLine("Example: qorvc -e batch.qorv -p \"/home/me/photos\" ");
    WriteOutputLine("");
    const std::size_t indent = kHelpDescriptionColumn - 1;
    for (const THelpEntry& entry : HelpEntries()) {
        for (std::size_t line = 0; line < entry.Lines.size(); ++line)
            WriteOutputLine(PadTo(line == 0 ? entry.Option : std::string_view(), indent) +
                            std::string(entry.Lines[line]));
    }
    WriteOutputLine("");
    WriteOutputLine("More information at " + std::string(kWebSiteHost));
}

void TQorvConsole::WriteHelpOrder() {
    WriteOutputLine(ProductTitle);
    WriteOutputLine("Sorting columns.");
    WriteOutputLine("");
    for (const std::string& name : SortColumnNames())
        WriteOutputLine(name);
    WriteOutputLine("Or use any metadata field");
}

} // namespace qorv
