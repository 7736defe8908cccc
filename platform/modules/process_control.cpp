// GetExitCodeProcess, TerminateProcess and ExitProcess.
#include "module_object.h"
#include "process_objects.h"

#include "win/errors.h"
#include "win/modules.h"
#include "win/process.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

using namespace dx::modules;

namespace {

bool isCurrentProcess(HANDLE h) { return h == INVALID_HANDLE_VALUE; }

}  // namespace

DX_API BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) noexcept {
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (isCurrentProcess(hProcess)) {
        *lpExitCode = kStillActive;
        return TRUE;
    }
    try {
        auto process = objectAs<ProcessObject>(hProcess);
        if (!process) return FALSE;
        *lpExitCode = process->exitCode;
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

DX_API BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) noexcept {
    if (isCurrentProcess(hProcess)) _exit(static_cast<int>(uExitCode & 0xff));
    try {
        auto process = objectAs<ProcessObject>(hProcess);
        if (!process) return FALSE;
        if (process->signaled()) {  // it has ended already
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        process->terminateCode = uExitCode;
        process->terminated = true;
        if (kill(process->pid, SIGKILL) != 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

// Detaches the loaded modules, newest first, as Windows does, then exits.
// A host exit status keeps only the low 8 bits of the code.
DX_API void ExitProcess(UINT uExitCode) noexcept {
    try {
        std::lock_guard guard(loaderLock());
        auto modules = loadedModules();
        for (auto m = modules.rbegin(); m != modules.rend(); ++m)
            if (!(*m)->dataFile && (*m)->descriptor && (*m)->descriptor->entryPoint)
                (*m)->descriptor->entryPoint((*m)->handle, DLL_PROCESS_DETACH, reinterpret_cast<LPVOID>(1));
    } catch (...) {
    }
    std::exit(static_cast<int>(uExitCode & 0xff));
}
