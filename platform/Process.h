// Starting other programs: no shell in between, so arguments are passed as they are and never interpreted.
#pragma once

#include <string>
#include <vector>

namespace qorv {

// The full path of the running program's own executable; empty when the system does not say.
std::string OwnExecutablePath();

// Starts program (a path; it is also the child's argv[0]) with arguments after it, the environment of this process and
// standard input from /dev/null, and returns at once: false only when it could not be started. A detached
// thread reaps it, so that no finished child lingers as a zombie.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);

} // namespace qorv
