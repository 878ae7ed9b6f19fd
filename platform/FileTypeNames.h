// File-type names from shared-mime-info through GIO (opened on first use), by the name alone.
#pragma once

#include <string>

namespace qorv {

// The desktop's description of the file's type as guessed from its name alone ("PNG image"); empty without GIO
// or for a name it cannot place, and for a type the desktop has no description of.
std::string ShellTypeNameOf(const std::string& path);

} // namespace qorv
