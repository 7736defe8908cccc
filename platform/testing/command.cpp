/*
 * Runs shell commands through popen and collects what they print. runProgram and haveTool both go
 * through runCommand and differ in how they read its wait status.
 */
#include <dxtest/command.h>
#include <dxtest/root.h>

#include <sys/wait.h>

#include <cstdio>

namespace dxtest {

std::string runCommand(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    status = pclose(pipe);
    return out;
}

std::string runProgram(const std::string& name, const std::string& arguments, int& code) {
    std::string said = runCommand((binaryBuildDirectory() / name).string() + " " + arguments, code);
    // Until here code holds the raw wait status, so it is decoded in place.
    code = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
    return said;
}

bool haveTool(const std::string& name) {
    int status = 0;
    runCommand("command -v " + name + " >/dev/null", status);
    return status == 0;
}

}  // namespace dxtest
