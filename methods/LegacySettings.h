// Taking over what the previous major version (3.x) kept in its own data folder: its settings, its saved
// patterns and its last method list. Nothing here runs unasked: the desktop program offers the import at start
// when FindLegacySettings finds something, and imports only when the user agrees.
#pragma once

#include "core/Config.h"

#include <string>
#include <vector>

namespace qorv {

// The previous version's data files and folders.
enum class TLegacyFileKind : int {
    GlobalSettings = 0, // program folder + "globalsettings.ini": that version's choice of data folder
    Settings = 1,       // old data folder + "settings.ini"
    MethodList = 2,     // old data folder + "methods.ini"
    Patterns = 3,       // old data folder + "paternlist.dat", one pattern per line
    UndoFolder = 4,     // old data folder + "UndoLists/"
};

// The path of an old data file or folder. The old data folder is worked out on the first call for a kind other
// than the folder choice, and kept: "location" 1 in section "globalsettings" of the old choice file gives program
// folder + "Data/", anything else (a missing file too) the per-user application-data folder +
// "Mossgate/Quorvane 3/Data/". Any other kind raises EDataFileError "FileIndex key not supported".
std::string LegacyDataPath(TLegacyFileKind kind);

// Forgets the old data folder, so that the next LegacyDataPath works it out again (for tests, which move the
// program folder and the per-user folder).
void ResetLegacyDataFolder();

// True when the data folder has no "config.json" yet and the old settings file holds a "ver" from 3.88 up to,
// not including, 4.0; `versionText` then receives that version as text ("3.88"). Otherwise `versionText` is
// emptied. An old file that cannot be read finds nothing.
bool FindLegacySettings(std::string& versionText);

// Takes over, in this order: the old patterns when `config` holds none; the old method list, its bytes as they
// stand, as "methods.qorv" when the data folder has none and the old list can be read; the old settings when
// there is no "config.json" (LoadLegacySettings). Missing old files are skipped. An old pattern file or method
// list that is there but cannot be read (or copied) is left behind, and the texts returned say so, one for each
// such file, naming it and why. An old settings file that is due but cannot be read raises EDataFileError before
// anything is taken over; a failing save raises as TConfig::Save does.
std::vector<std::string> ImportLegacySettings(TConfig& config);

// Reads the old settings file into `config` and saves it. A key missing from the old file gives the old
// version's default; settings the old version did not have keep their values. A missing file changes nothing;
// one that cannot be decoded or holds no settings section raises EDataFileError, changing nothing.
void LoadLegacySettings(TConfig& config);

} // namespace qorv
