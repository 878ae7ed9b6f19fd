// The machine-wide choice of the data folder and the installer's record of the accepted terms of use, kept
// in the INI file "globalsettings" in the program folder (outside the data folder, so that it can choose it).
#pragma once

#include "core/GlobalSettingsFile.h"

#include <string>

namespace qorv {

// Writes `location` as "location" of section "globalsettings" into the file, creating it when missing and
// keeping its other contents and its encoding. The file is replaced atomically. Raises EDataFileError when
// the file cannot be written, or when it exists but cannot be understood (rewriting it would lose what it
// holds).
void WriteGlobalSettingsLocation(const std::string& path, int location);

class TGlobalSettings {
public:
    bool InstallerAccepted = false;
    int Location = 0;
    bool Loaded = false;

    // Reads the file when it has not been read yet.
    void EnsureLoaded();
    // Reads the "globalsettings" file of the program folder afresh.
    void Reload();
};

} // namespace qorv
