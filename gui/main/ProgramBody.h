// The start of the desktop program: a start made only of maintenance verbs runs them and ends; a start with
// paths hands them to the window that is already open and ends; any other start opens the window and listens
// for later starts' paths.
#pragma once

namespace qorv {

int RunDesktopProgram(int argc, char** argv);

} // namespace qorv
