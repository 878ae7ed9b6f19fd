// The start of the desktop program: a start with paths hands them to the window that is already open and ends;
// any other start opens the window and listens for later starts' paths.
#pragma once

#include <QStringList>

namespace qorv {

// How long a second start waits for the open window to take its paths before it opens a window of its own.
inline constexpr int HandOverTimeoutMs = 10000;

int RunDesktopProgram(int argc, char** argv);

// The command line's parameters as absolute paths (relative ones taken from the current folder), in order.
// Reads argv directly: it runs before any application object exists.
QStringList CommandLinePaths(int argc, char** argv);

} // namespace qorv
