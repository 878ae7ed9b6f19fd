// Who may use an entry: a file every user may read (and run), and a folder that only this user may enter.
// Failures come back as false with errno set; the caller words them.
#pragma once

#include <string>

namespace qorv {

// Gives the file at path the mode every user may read and only its owner write (0644), or run as well (0755)
// when runnable, whatever the umask made of it.
bool SetReadableByAll(const std::string& path, bool runnable);

// Makes sure that a folder only this user may enter is at path: creates it (with its parent folder existing)
// when nothing is there, and narrows its mode to 0700 when it is wider. False when something else is at path:
// a file, a symbolic link (even to a folder), or a folder of another user.
bool MakePrivateFolder(const std::string& path);

} // namespace qorv
