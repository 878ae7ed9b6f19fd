// Running ExifTool over many files at once and taking its output apart into one list of values per file,
// matched to the files by the folder and name ExifTool reports for each; and reading its lists of the formats
// and tags it knows. Nothing here knows items.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qorv {

// "exiftool" in the folder of the running program: where it is looked for first.
std::string ExifToolBesideProgram();
// ExifTool beside the program, else the first one on PATH; empty when there is none.
std::string FindExifTool();

// Tag name and value, in ExifTool's order and spelling.
using TExifToolValues = std::vector<std::pair<std::string, std::string>>;

// One file's block of ExifTool's "-args" output.
struct TExifToolBlock {
    std::string Directory;
    std::string FileName;
    TExifToolValues Values; // every "-Name=value" line of the block but binary ones, Directory and FileName too
};

// Splits "-args" output into its blocks; each starts at a "-ExifToolVersion=" line, whose own value is not
// kept. Lines before the first block and lines of no "-Name=value" form are ignored.
std::vector<TExifToolBlock> ParseExifToolOutput(std::string_view output);

// The path a file is known by in ExifTool's output: folder and name joined by one "/", with repeated "/" merged.
std::string ExifToolFileKey(std::string_view directory, std::string_view fileName);
// A path as ExifTool is handed it: made absolute against currentFolder (so that it can never be taken for an
// option), with repeated "/" and "." elements dropped, since ExifTool reports the folder in that form.
std::string ExifToolArgumentPath(std::string_view path, std::string_view currentFolder);

// What one run gave for one file.
struct TExifToolFileResult {
    bool Reported = false;  // ExifTool printed a block for it
    TExifToolValues Values; // its values when reported
    std::string Detail;     // why not, when not reported
};

// Arguments longer than this (each counted with a line end) go through an argument file instead of the
// command line.
inline constexpr std::size_t kMaxCommandLineText = 32000;

// Reads every path (absolute, as ExifToolArgumentPath makes them) in one run of program. A path holding a line
// break is not handed over and gets a detail saying so. A run that fails, times out or prints nothing reports
// no file. The argument and output files live in a private folder of their own, removed before returning.
std::vector<TExifToolFileResult> ReadExifToolValues(const std::string& program, const std::vector<std::string>& paths,
                                                    std::int64_t timeOutMs);

// The formats and tags ExifTool says it reads and writes: extensions in lower case with their dot (".jpg"),
// tag names in ExifTool's spelling.
struct TExifToolCapabilities {
    std::set<std::string> ReadableExtensions;
    std::set<std::string> WritableExtensions;
    std::set<std::string> WritableFields;
};

// Adds what the output of "-ver -listf -listwf -listw" lists to into (nothing is removed). False, adding
// nothing, when the output has two lines or fewer (only a version, or a failed run).
bool ParseExifToolCapabilities(std::string_view output, TExifToolCapabilities& into);

// The tag name of a field that may be written: optional group prefixes ("XMP-dc:") and a name, each of
// letters, digits, "-" and "_" only, none beginning or ending with "-". None for anything else ("Comment<", "-Tag",
// "Tag+", "a b"), which ExifTool would read as an instruction rather than a name.
std::optional<std::string> FieldTagName(std::string_view field);

} // namespace qorv
