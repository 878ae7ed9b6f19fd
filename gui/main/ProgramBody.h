// The start of the desktop program: a start made only of maintenance verbs runs them and ends; a start with
// paths hands them to the window that is already open and ends; any other start opens the window and listens
// for later starts' paths.
#pragma once

namespace qorv {

int RunDesktopProgram(int argc, char** argv);

// What the application object of a window's start is told about the program, once it exists.
void SetUpDesktopApplication();

} // namespace qorv
