// Real tools as the tests' judges (Ghostscript, psselect, psbook), and the
// built programs under test: a shell command run to its end, with what it
// wrote.
#pragma once

#include <string>

namespace dxtest {

// Runs command through the shell: its standard output and error together,
// and its wait status in status (-1 when it could not start).
std::string runCommand(const std::string& command, int& status);

// Runs one of the built programs (binaryBuildDirectory()) with its
// arguments through the shell: what it said, and its exit code in code (-1
// when it could not start or did not exit by itself).
std::string runProgram(const std::string& name, const std::string& arguments, int& code);

// The tool is on the PATH.
bool haveTool(const std::string& name);

}  // namespace dxtest
