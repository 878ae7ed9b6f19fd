// The ExifTool bridge on items: reads the ExifTool values of many items in one run of the outside program,
// writes single fields, and keeps what ExifTool says it reads and writes (asked once per process, and kept
// between processes in the capability cache "exiftool.json").
#pragma once

#include "core/RenInfo.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

// No ExifTool program was found; the message names the path looked at first.
class EExifToolError : public std::runtime_error {
public:
    explicit EExifToolError(const std::string& path) : std::runtime_error("ExifTool not found (" + path + ")") {}
};

class TExifToolUtil {
public:
    // ExePath: "exiftool" beside the running program when it is there, else the one found on PATH, else the
    // path beside the program (which the error then names).
    TExifToolUtil();

    std::int64_t Timeout = 0; // of the next run, in milliseconds
    std::string ExePath;

    // Loads the capability cache and, when it is stale or incomplete, asks ExifTool for the formats it reads
    // and writes and the tags it writes; writes the cache back unless it came from beside the program.
    void LoadCapabilities();
    // Reads the values of every item of the list not read yet, in one run. Items ExifTool cannot read are only
    // marked read; items it gave no values for get status 125 with the reason. Raises EExifToolError when the
    // program is missing. Loads the capabilities first when this process has not yet.
    void ReadMetadata(const std::vector<TRenInfo*>& items);
    void ReadItem(TRenInfo& item);
    // A file of size above 0 or unknown, whose extension ExifTool reads and whose name does not begin with
    // "-" or ".".
    static bool CanRead(const TRenInfo& item);
    // CanRead without the format list: for a process whose capability query gave no answer.
    static bool CanReadWhateverTheFormat(const TRenInfo& item);
    // Writes one tag of one file; false when the field is not one ExifTool writes (group prefixes allowed,
    // nothing else) or the run failed. Raises EExifToolError when the program is missing.
    bool WriteField(const std::string& fileName, const std::string& field, const std::string& value);
    // ExifTool's writable tag names, sorted.
    static std::vector<std::string> GetWritableFields();
    static bool IsWritableExtension(std::string_view extension);

    // The program version the capability lists were last asked under; 0 until known.
    static std::int32_t CachedVersion();
    // Forgets the lists, so that the next use loads them again (tests).
    static void ForgetCapabilities();

private:
    void RequireProgram() const;
    void EnsureCapabilities();
};

} // namespace qorv
