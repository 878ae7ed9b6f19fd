/*
 * Runs ExifTool once over a list of paths and hands back one result per path, in the order given.
 * ReadExifToolValues passes each distinct file once, keyed the same way ExifToolFileKey keys each
 * output block, so that blocks can be matched back to every index that asked for that file. When
 * the arguments outgrow kMaxCommandLineText, they go through an argument file in a TPrivateFolder,
 * and ExifTool appends its output to a file in that folder instead of printing it. Paths that get
 * no block are given a detail from how the run went or from ExifTool's error lines. The other
 * functions read ExifTool's format and tag lists, and check field names before they are written.
 */
#include "metadata/exiftool/ExifToolBatch.h"

#include "platform/EntryOperations.h"
#include "platform/FileDescriptor.h"
#include "platform/OpenedFiles.h"
#include "platform/Process.h"
#include "platform/ProgramLauncher.h"
#include "platform/ScratchFiles.h"
#include "platform/Unicode.h"

#include <array>
#include <cstdlib>
#include <unordered_map>

namespace qorv {

namespace {

// ExifTool prints about a hundred lines per photo; far more than any real run needs.
constexpr std::size_t kMaxOutputBytes = std::size_t{512} << 20;
// A line starting with this opens a new file's block in ParseExifToolOutput.
constexpr std::string_view kBlockStart = "-ExifToolVersion=";
// Lines holding this text stand for binary values that were not extracted, so ParseExifToolOutput
// drops them.
constexpr std::string_view kBinaryValue = "use -b option to extract";
constexpr std::string_view kArgumentFileName = "qorvexiftool.tmp";
// "%0f" is ExifTool's file name cut to no characters: every file's output goes to the one file, appended.
constexpr std::string_view kOutputFilePattern = "%0fqorvexiftoolout.tmp";
constexpr std::string_view kOutputFileName = "qorvexiftoolout.tmp";

// The options every read uses; the paths follow them. The output file's options go after the first two.
const std::array<std::string_view, 5> kReadOptions = {"-args", "-fast", "--UserComment", "-api", "LargeFileSupport"};

// Calls onLine for every line of text, without its line end.
template <class F> void ForEachLine(std::string_view text, F onLine) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // When no '\n' is left, the rest is the last line and the loop ends, so a trailing '\n'
        // gives no empty last line: "a\r\nb\n" yields "a" and "b".
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        onLine(line);
    }
}

// Used for the temporary folder's base as well as for the paths handed to ExifTool.
bool HasLineBreak(std::string_view path) {
    return path.find_first_of("\r\n") != std::string_view::npos;
}

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// A folder only this user can enter, removed with what it holds when the run is over.
class TPrivateFolder {
public:
    TPrivateFolder() {
        std::string base = TemporaryFilesFolder();
        // ExifTool reads "%" in an output path as the start of a file-name code.
        if (base.empty() || base.find('%') != std::string::npos || HasLineBreak(base)) base = "/tmp";
        // path_ stays empty when no folder could be made; Made() and the destructor both test
        // that.
        path_ = MakeUniqueFolderIn(base, "qorv-exiftool-");
    }
    ~TPrivateFolder() {
        if (path_.empty()) return;
        // Left behind, the folder only costs space under the temporary folder, which the system clears.
        RemoveEntryTree(path_);
    }
    // Copies are refused because each copy's destructor would remove the same tree.
    TPrivateFolder(const TPrivateFolder&) = delete;
    TPrivateFolder& operator=(const TPrivateFolder&) = delete;

    // ReadExifToolValues checks this before it writes the argument file; File is only used after
    // that check.
    bool Made() const { return !path_.empty(); }
    std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

// Returns an empty string when the file cannot be opened, for example when ExifTool wrote no
// output file.
std::string ReadCapped(const std::string& path, std::size_t cap) {
    std::string bytes;
    const TFileDescriptor file = OpenRegularFileForReading(path);
    // A failing read leaves what came before it, as a file cut short would.
    if (file.Valid()) ReadOpenedFile(file, static_cast<std::int64_t>(cap), bytes);
    return bytes;
}

// ExifTool's error lines ("Error: File not found - /a/b.jpg") by the path they name, with the reason alone.
std::unordered_map<std::string, std::string> ErrorsByPath(std::string_view errorOutput) {
    std::unordered_map<std::string, std::string> errors;
    ForEachLine(errorOutput, [&](std::string_view line) {
        constexpr std::string_view prefix = "Error: ";
        if (line.substr(0, prefix.size()) != prefix) return;
        line.remove_prefix(prefix.size());
        const std::size_t dash = line.find(" - ");
        if (dash == std::string_view::npos) return;
        // The path is everything after the first " - ". try_emplace keeps the first error given
        // for a path, and lookups later compare the key with paths exactly as they were passed in.
        errors.try_emplace(std::string(line.substr(dash + 3)), std::string(line.substr(0, dash)));
    });
    return errors;
}

} // namespace

std::string ExifToolBesideProgram() {
    const std::string own = OwnExecutablePath();
    const std::size_t slash = own.rfind('/');
    // "/opt/q/bin/qorv" gives "/opt/q/bin/exiftool"; a program path with no "/" gives a bare
    // "exiftool".
    return (slash == std::string::npos ? std::string() : own.substr(0, slash + 1)) + "exiftool";
}

std::string FindExifTool() {
    const std::string beside = ExifToolBesideProgram();
    if (IsExecutableFile(beside)) return beside;
    return FindProgramOnPath("exiftool");
}

std::vector<TExifToolBlock> ParseExifToolOutput(std::string_view output) {
    std::vector<TExifToolBlock> blocks;
    ForEachLine(output, [&](std::string_view line) {
        if (line.substr(0, kBlockStart.size()) == kBlockStart) {
            blocks.emplace_back();
            return;
        }
        // The shortest usable line is "-A=" (3 characters); equals < 2 below rejects an empty name
        // such as "-=x".
        if (blocks.empty() || line.size() < 3 || line[0] != '-') return;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals < 2) return;
        if (line.find(kBinaryValue) != std::string_view::npos) return;
        TExifToolBlock& block = blocks.back();
        const std::string_view name = line.substr(1, equals - 1);
        const std::string_view value = line.substr(equals + 1);
        // The first Directory and FileName lines of a block decide its key; they are still kept in
        // Values as well.
        if (name == "Directory" && block.Directory.empty()) block.Directory = value;
        if (name == "FileName" && block.FileName.empty()) block.FileName = value;
        block.Values.emplace_back(name, value);
    });
    return blocks;
}

// Every run of "/" is merged, even across the join: ("/a//b/", "c.jpg") gives "/a/b/c.jpg", and
// ("", "x") gives "/x".
std::string ExifToolFileKey(std::string_view directory, std::string_view fileName) {
    std::string key;
    key.reserve(directory.size() + fileName.size() + 1);
    const auto append = [&key](std::string_view part) {
        for (const char c : part)
            if (c != '/' || key.empty() || key.back() != '/') key += c;
    };
    append(directory);
    if (key.empty() || key.back() != '/') key += '/';
    append(fileName);
    return key;
}

std::string ExifToolArgumentPath(std::string_view path, std::string_view currentFolder) {
    std::string joined;
    if (path.empty() || path[0] != '/') {
        joined.assign(currentFolder);
        joined += '/';
    }
    joined += path;
    std::string clean = "/";
    std::string_view rest = joined;
    // ("./x//y.jpg", "/home/u") joins to "/home/u/./x//y.jpg", whose elements home, u, x and y.jpg
    // make "/home/u/x/y.jpg". Only empty and "." elements are dropped.
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view element = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (element.empty() || element == ".") continue;
        // A separator goes only between elements, so an empty result stays "/" and no path ends in
        // "/".
        if (clean.back() != '/') clean += '/';
        clean += element;
    }
    return clean;
}

std::vector<TExifToolFileResult> ReadExifToolValues(const std::string& program, const std::vector<std::string>& paths,
                                                    std::int64_t timeOutMs) {
    std::vector<TExifToolFileResult> results(paths.size());
    std::unordered_map<std::string, std::vector<std::size_t>> pending;
    std::vector<std::string> arguments(kReadOptions.begin(), kReadOptions.end());
    // Each argument is counted with 2 extra characters, the measure that kMaxCommandLineText is
    // compared against.
    std::size_t commandLineText = 0;
    for (const std::string_view option : kReadOptions)
        commandLineText += option.size() + 2;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // A line break would split the path into two arguments of the argument file, the second of which
        // could be anything, even an option; and ExifTool's output could not name the file.
        if (HasLineBreak(paths[i])) {
            results[i].Detail = "The path holds a line break, which cannot be handed to ExifTool";
            continue;
        }
        const std::size_t slash = paths[i].rfind('/');
        // The key is built as ExifToolFileKey builds it from a block's Directory and FileName, so
        // that the two match after the run.
        const std::string key = slash == std::string::npos
                                    ? paths[i]
                                    : ExifToolFileKey(std::string_view(paths[i]).substr(0, slash),
                                                      std::string_view(paths[i]).substr(slash + 1));
        auto [entry, added] = pending.try_emplace(key);
        entry->second.push_back(i);
        // A repeated file is handed over once; every index that names it is filled from the same
        // block.
        if (!added) continue;
        arguments.push_back(paths[i]);
        commandLineText += paths[i].size() + 2;
    }
    // When every path was refused for a line break, ExifTool is not started at all.
    if (pending.empty()) return results;

    // Declared here so that the argument and output files are removed only after the output has
    // been read below.
    TPrivateFolder folder;
    bool throughFile = false;
    if (commandLineText > kMaxCommandLineText) {
        if (!folder.Made()) {
            for (auto& [key, indexes] : pending)
                for (const std::size_t i : indexes)
                    results[i].Detail = "No temporary folder for ExifTool's argument file";
            return results;
        }
        // As on the command line, with the output sent to one file ("-w+!" appends every file's block to it).
        std::string text;
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            // The output options go after "-args" and "-fast". Since "%0f" expands to nothing,
            // every block lands in the one file named kOutputFileName.
            if (i == 2) text.append("-w+!\n").append(folder.File(kOutputFilePattern)).push_back('\n');
            text.append(arguments[i]).push_back('\n');
        }
        const std::string argumentFile = folder.File(kArgumentFileName);
        if (!WriteNewPrivateFile(argumentFile, text)) {
            for (auto& [key, indexes] : pending)
                for (const std::size_t i : indexes)
                    results[i].Detail = "ExifTool's argument file could not be written";
            return results;
        }
        // The command line now carries only the argument file; the options and paths are read from
        // it.
        arguments = {"-@", argumentFile};
        throughFile = true;
    }

    TProgramRun run;
    TRunLimits limits;
    limits.TimeOutMs = timeOutMs;
    limits.OutputCap = kMaxOutputBytes;
    RunCommandWithTimeOut(program, arguments, limits, run);
    // With the argument file, stdout holds no blocks, so the appended output file is read instead,
    // under the same cap.
    const std::string output = throughFile ? ReadCapped(folder.File(kOutputFileName), kMaxOutputBytes) : run.Output;

    for (TExifToolBlock& block : ParseExifToolOutput(output)) {
        const auto found = pending.find(ExifToolFileKey(block.Directory, block.FileName));
        if (found == pending.end()) continue;
        for (const std::size_t i : found->second) {
            results[i].Reported = true;
            // Values is assigned rather than appended, so if two blocks carry the same key, the
            // later one wins.
            results[i].Values = block.Values;
        }
    }
    const std::unordered_map<std::string, std::string> errors = ErrorsByPath(run.ErrorOutput);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        TExifToolFileResult& result = results[i];
        // Keeps the detail of a path refused for a line break, and skips reported paths.
        if (result.Reported || !result.Detail.empty()) continue;
        // Error lines are looked up by the path text as given, not by the merged key.
        const auto error = errors.find(paths[i]);
        if (!run.Started)
            result.Detail = "ExifTool could not be started (" + program + ")";
        else if (run.TimedOut)
            result.Detail = "ExifTool did not finish within " + std::to_string(timeOutMs) + " ms";
        else if (error != errors.end())
            result.Detail = "ExifTool: " + error->second;
        else
            result.Detail = "ExifTool gave no values";
    }
    return results;
}

bool ParseExifToolCapabilities(std::string_view output, TExifToolCapabilities& into) {
    std::size_t lines = 0;
    ForEachLine(output, [&lines](std::string_view) { ++lines; });
    // Two lines or fewer means no lists were printed, so into is left untouched.
    if (lines <= 2) return false;
    std::set<std::string>* section = nullptr;
    bool extensions = false;
    ForEachLine(output, [&](std::string_view line) {
        // Any line without a two-space indent is a heading; an unknown heading clears section, so
        // the items under it are skipped.
        if (line.substr(0, 2) != "  ") {
            section = nullptr;
            if (line == "Supported file extensions:") section = &into.ReadableExtensions, extensions = true;
            if (line == "Writable file extensions:") section = &into.WritableExtensions, extensions = true;
            if (line == "Writable tags:") section = &into.WritableFields, extensions = false;
            return;
        }
        if (!section) return;
        while (!line.empty()) {
            const std::size_t blank = line.find(' ');
            const std::string_view part = line.substr(0, blank);
            line = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
            if (part.empty()) continue;
            // "  JPG TIF" under an extensions heading adds ".jpg" and ".tif". Tags beginning with
            // "File" or "Directory" are left out of WritableFields.
            if (extensions)
                section->insert("." + AsciiLowerCase(part));
            else if (part.substr(0, 4) != "File" && part.substr(0, 9) != "Directory")
                section->emplace(part);
        }
    });
    return true;
}

std::optional<std::string> FieldTagName(std::string_view field) {
    std::string_view name = field;
    while (true) {
        const std::size_t colon = name.find(':');
        const std::string_view part = name.substr(0, colon);
        // An empty part also catches a leading, trailing or doubled ":", as in "XMP:" or
        // "::Title".
        if (part.empty() || part.front() == '-' || part.back() == '-') return std::nullopt;
        for (const char c : part)
            if (!IsNameCharacter(c)) return std::nullopt;
        // Only the last part is returned: "XMP-dc:Title" gives "Title".
        if (colon == std::string_view::npos) return std::string(part);
        name = name.substr(colon + 1);
    }
}

} // namespace qorv
