// Real tools as the tests' judges (Ghostscript, psselect, psbook): a shell
// command run to its end, with what it wrote.
#pragma once

#include <string>

namespace dxtest {

// Runs command through the shell: its standard output and error together,
// and its wait status in status (-1 when it could not start).
std::string runCommand(const std::string& command, int& status);

// The tool is on the PATH.
bool haveTool(const std::string& name);

}  // namespace dxtest
