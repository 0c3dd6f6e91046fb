// The subcommands of ptl-server; RunServerCommand reads the command line and runs one.
#pragma once

#include <string>
#include <vector>

// The process's exit status: 0 done, 1 failed, 2 a command line that does not read.
int RunServerCommand(const std::vector<std::string>& Arguments);
