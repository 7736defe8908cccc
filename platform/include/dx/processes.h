// The programs this process has started: how many, for the tests of code
// that must start none, and a wait for the end of those still running.
#pragma once

#include "win/types.h"

namespace dx {

DWORD startedProcessCount() noexcept;

// Waits until every program this process started has ended, at most
// `milliseconds`; whether they all had.
bool waitForStartedProcesses(DWORD milliseconds) noexcept;

}  // namespace dx
