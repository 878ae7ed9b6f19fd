// The per-user files through which the desktop learns about this program (desktop entries, MIME packages,
// file-manager actions): where the freedesktop folders are, how a program path is written into an entry's
// command, and writing and removing such files.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qorv {

// $XDG_DATA_HOME, respectively $XDG_CONFIG_HOME, when set to an absolute path, else ~/.local/share and
// ~/.config. Read on each call, without a trailing "/".
QString XdgDataHome();
QString XdgConfigHome();

// `argument` as one argument of a desktop entry's "Exec" value: quoted, with the characters the quoting
// reserves escaped, then escaped once more as the entry's string value, with "%" doubled. Throws
// std::invalid_argument for a control character, which no "Exec" value can carry.
QString DesktopExecArgument(const QString& argument);

// Replaces `path` with `text` atomically, creating its folders; `executable` gives it mode 0755 (the file
// managers run their actions and scripts only then), else 0644. Raises EDataFileError when it cannot be written.
void WriteDesktopFile(const QString& path, const QByteArray& text, bool executable);
// Removes `path`; a missing file is no error. Raises EDataFileError when an existing file cannot be removed.
void RemoveDesktopFile(const QString& path);
// True when `path` is a file holding exactly `text`.
bool FileHolds(const QString& path, const QByteArray& text);

// Runs a desktop cache tool ("update-mime-database", "update-desktop-database") when it is installed and waits
// for it. A missing tool or one that fails is no error: the desktop then notices the files later by itself.
void RunDesktopTool(const QString& tool, const QStringList& arguments);

} // namespace qorv
