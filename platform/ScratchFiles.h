// Files and folders a process makes for its own use while it runs: a file that lives in memory only, reachable
// by a path, and a fresh folder for temporary files; and the folders it works from. Failures come back as empty
// results or false with errno set.
#pragma once

#include "platform/FileDescriptor.h"

#include <string>
#include <string_view>

namespace qorv {

// A new empty file in memory, named name in /proc listings; an empty handle when the kernel refuses.
TFileDescriptor CreateMemoryFile(const std::string& name);
// The path under which code that opens files by name reaches the open file fd of this process.
std::string PathOfOpenFile(const TFileDescriptor& fd);
// Replaces the whole content of the open file fd with bytes.
bool ReplaceFileContent(const TFileDescriptor& fd, std::string_view bytes);

// A new folder /tmp/<prefix>.XXXXXX that only this user may enter; empty when it cannot be made.
std::string MakeTemporaryFolder(const std::string& prefix);
// A new folder <folder>/<prefix>XXXXXX that only this user may enter; empty, errno set, when it cannot be made.
std::string MakeUniqueFolderIn(const std::string& folder, const std::string& prefix);

// The current folder, absolute and without a trailing "/"; empty, errno set, when it cannot be told (it was
// removed, or a folder on its way may not be read).
std::string CurrentFolderPath();
// The folder for temporary files as the environment names it ($TMPDIR and its kin, else /tmp), without a
// trailing "/" unless it is the root; empty when what it names is no folder.
std::string TemporaryFilesFolder();

} // namespace qorv
