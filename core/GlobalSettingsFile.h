// Reading the INI file "globalsettings" of the program folder: the data-folder choice reads it before any data
// path is known, so this part needs nothing of the data paths; writing it (GlobalSettings) builds on them.
#pragma once

#include <string>
#include <string_view>

namespace qorv {

// What a "globalsettings" file says. A missing, unreadable or unparsable file says location 0 (the per-user
// folder) and not accepted.
struct TGlobalSettingsValues {
    int Location = 0;
    bool InstallerAccepted = false;
};

// Reads a "globalsettings" file. Its byte-order mark decides the encoding (UTF-8, UTF-16 little- or
// big-endian); without one it is UTF-8. The data-folder choice and the settings object both read it here,
// so they always agree.
TGlobalSettingsValues ReadGlobalSettingsFile(const std::string& path);

// `text` with "location" of the first "globalsettings" section set to `location`; every other line kept.
std::string WithGlobalSettingsLocation(std::string_view text, int location);

} // namespace qorv
