// Starting other programs (no shell in between, so arguments are passed as they are and never interpreted),
// and what this process is: its executable, its account's home folder, where its output goes.
#pragma once

#include <string>
#include <vector>

namespace qorv {

// The full path of the running program's own executable; empty when the system does not say.
std::string OwnExecutablePath();

// The home folder the user database gives the account this process runs as; empty when it gives none.
std::string AccountHomeFolder();

// True when standard output is a terminal (a person reading), false for a file or a pipe.
bool StandardOutputIsTerminal();

// Starts program (a path; it is also the child's argv[0]) with arguments after it, the environment of this process and
// standard input from /dev/null, and returns at once: false only when it could not be started. A detached
// thread reaps it, so that no finished child lingers as a zombie.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);

// The argument vector a spawned program gets: program as argv[0], then arguments, then the closing null. The
// pointers lead into the strings given, which must outlive the vector.
std::vector<char*> SpawnArguments(const std::string& program, const std::vector<std::string>& arguments);

} // namespace qorv
