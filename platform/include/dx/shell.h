// What ShellExecuteW "opened": URLs are never handed to a host program, only
// recorded here, in order, for the tests of the interface that opens them.
#pragma once

#include "win/types.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dx {

std::vector<std::u16string> shellOpenedUrls();
void clearShellOpenedUrls();

}  // namespace dx

// What WinExec was asked to run. It never starts a process: a command line
// comes from outside (the registry, a setting) and could run anything.
namespace dx {

struct WinExecRecord {
    std::u16string commandLine;  // as given, converted from the ANSI code page
    UINT show;
    UINT answer;
};

// What runs in this process in place of a program; it gets the arguments.
using WinExecStandIn = std::function<void(std::u16string_view arguments)>;

std::vector<WinExecRecord> winExecRecords();
// Forgets the records and every stand-in.
void clearWinExecRecords();
// The stand-in for the program at a Windows path; an empty one removes it.
void setWinExecStandIn(std::u16string_view programPath, WinExecStandIn standIn);

}  // namespace dx
