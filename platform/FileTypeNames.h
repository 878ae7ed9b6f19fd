// File-type names from shared-mime-info through GIO (opened on first use), by the name alone.
#pragma once

#include <string>

namespace qorv {

// The description of the file's type as guessed from its name ("PNG image"); without GIO, or for a name it
// cannot place, the extension in upper case.
std::string FileTypeNameOf(const std::string& path, const std::string& extension);

} // namespace qorv
