// CreateProcessW/A: starts a program of the machine root as a host process.
#include "ansi.h"
#include "command_line.h"
#include "module_names.h"
#include "process_objects.h"

#include "dx/paths.h"
#include "dx/processes.h"
#include "dx/text.h"
#include "win/errors.h"
#include "win/process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

extern char** environ;

using namespace dx::modules;

namespace {

// Counts every successful start and never goes down, unlike Running's count, which the reapers
// lower.
std::atomic<DWORD> startedProcesses{0};

// The children not yet reaped, which waitForStartedProcesses waits on.
struct Running {
    // Guards count; the starter, the reapers and the waiters all take it.
    std::mutex lock;
    std::condition_variable ended;
    DWORD count = 0;
};

Running& running() {
    static Running* r = new Running;  // reapers may outlive static destruction
    return *r;
}

// The host file of the program: inside the root, an ELF executable.
std::optional<std::string> programFile(std::u16string name) {
    // A dot anywhere in the file name counts as an extension: TOOL becomes TOOL.EXE, while TOOL.1
    // stays as it is.
    if (fileNamePart(name).find(u'.') == std::u16string_view::npos) name += u".EXE";
    auto host = dx::hostPath(name);
    if (!host) return std::nullopt;
    struct stat st;
    if (stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    // Only real programs: a script would run an interpreter from outside the root.
    char magic[4] = {};
    int fd = open(host->c_str(), O_RDONLY | O_CLOEXEC);
    // A file shorter than four bytes fails the length test and is refused like any other that is
    // not ELF.
    bool elf = fd >= 0 && read(fd, magic, 4) == 4 && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
    if (fd >= 0) close(fd);
    if (!elf || access(host->c_str(), X_OK) != 0) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return std::nullopt;
    }
    return host;
}

// "NAME=value" entries of a Windows environment block (terminated by an empty entry).
std::vector<std::string> environmentBlock(LPVOID block, bool unicode) {
    std::vector<std::string> out;
    if (unicode) {
        // Each step skips the entry and its terminator: A=1, zero, B=2, zero, zero gives two
        // entries and stops at the empty one.
        for (auto* p = static_cast<const char16_t*>(block); *p;) {
            std::u16string_view entry = dx::wideView(p);
            out.push_back(dx::utf16ToUtf8(entry));
            p += entry.size() + 1;
        }
    } else {
        for (auto* p = static_cast<const char*>(block); *p;) {
            std::string_view entry(p);
            out.push_back(dx::utf16ToUtf8(wideFromAnsi(std::string(entry).c_str()).value_or(std::u16string())));
            p += entry.size() + 1;
        }
    }
    return out;
}

// A given block replaces the parent's environment altogether; without one the child inherits it.
// Either way the root and the command line are set last, so the values a caller put in the block
// do not reach the child.
std::vector<std::string> childEnvironment(LPVOID block, bool unicode, const std::u16string& commandLine) {
    std::vector<std::string> env;
    if (block) {
        env = environmentBlock(block, unicode);
    } else {
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
    }
    auto replace = [&](const std::string& name, const std::string& value) {
        // The "=" is part of the comparison, so a longer name that merely starts the same is kept.
        // All earlier entries of the name go, leaving the child a single value to find.
        std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
        env.push_back(name + "=" + value);
    };
    replace("DORVAX_ROOT", dx::machineRoot());
    replace(kCommandLineVariable, dx::utf16ToUtf8(commandLine));
    return env;
}

// The pointers lead into the strings' own buffers, so the strings must stay alive and unchanged
// until execve. The closing null is the end mark execve needs.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Waits for the child in the background and signals its objects when it ends.
void reapLater(std::shared_ptr<ProcessObject> process) {
    // The thread holds its own reference, so the object lives until the child is reaped even if
    // the caller closes its handles at once.
    std::thread([process] {
        int status = 0;
        while (waitpid(process->pid, &status, 0) < 0 && errno == EINTR) {
        }
        DWORD code = 0;
        // The caller's code is reported only when the child died of SIGKILL and was marked
        // terminated. Otherwise an exit status of 3 gives 3, and death by signal 11 gives 128 + 11
        // = 139.
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && process->terminated) code = process->terminateCode;
        else if (WIFEXITED(status)) code = static_cast<DWORD>(WEXITSTATUS(status));
        else if (WIFSIGNALED(status)) code = 128u + static_cast<DWORD>(WTERMSIG(status));
        // Finished before the count drops, so whoever waitForStartedProcesses lets go finds this
        // process already marked as ended.
        process->finish(code);
        Running& r = running();
        std::lock_guard guard(r.lock);
        --r.count;
        r.ended.notify_all();
    }).detach();
}

// fork and exec; answers the child's pid, or -1 with errno from exec.
pid_t spawn(const std::string& program, std::vector<std::string>& argv, std::vector<std::string>& env, const std::optional<std::string>& directory) {
    // Both arrays are built before the fork, because the child may not allocate memory between
    // fork and exec.
    std::vector<char*> args = pointers(argv);
    std::vector<char*> vars = pointers(env);
    int report[2];
    // The pipe tells the two outcomes apart. A successful exec closes the child's write end
    // through O_CLOEXEC and the parent reads end of file; a failed chdir or exec sends its errno
    // instead.
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {  // only async-signal-safe calls from here
        int error = 0;
        if (directory && chdir(directory->c_str()) != 0) error = errno;
        if (!error) {
            execve(program.c_str(), args.data(), vars.data());
            error = errno;
        }
        ssize_t ignored = write(report[1], &error, sizeof error);
        (void)ignored;
        // Leaves without running exit handlers or flushing stdio buffers, which are copies of the
        // parent's.
        _exit(127);
    }
    // The parent's own write end must be closed before reading, or the read would never see end of
    // file and would hang after a successful exec.
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        return -1;
    }
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    // Reaped here because a failed start never reaches reapLater, and the child would otherwise
    // remain a zombie. The errno is set after waitpid, which could change it.
    if (n == sizeof error) {  // exec failed: the child is gone
        waitpid(pid, nullptr, 0);
        errno = error;
        return -1;
    }
    return pid;
}

// Checks the request, finds the host file, then spawns it, and only after that registers the child
// and makes its handles. Each failure sets the last error and leaves info untouched.
BOOL createProcess(const std::u16string* applicationName, const std::u16string* commandLine, DWORD flags, LPVOID environment,
                   const std::u16string* currentDirectory, const STARTUPINFOW* startup, LPPROCESS_INFORMATION info) {
    if ((!applicationName && !commandLine) || !info || !startup) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Refused outright, so a caller is never told that a child was started suspended, debugged or
    // with redirected handles when it was not.
    if ((flags & (CREATE_SUSPENDED | DEBUG_PROCESS | DEBUG_ONLY_THIS_PROCESS)) || (startup->dwFlags & STARTF_USESTDHANDLES)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // The quotes keep an application path with blanks together as one first token when the line is
    // split below.
    std::u16string line = commandLine ? *commandLine : u"\"" + *applicationName + u"\"";
    // When an application name is given it alone chooses the program; the first token of the line
    // is then not looked up.
    std::u16string program = applicationName ? *applicationName : programToken(line);
    if (program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    auto host = programFile(program);
    if (!host) return FALSE;
    std::optional<std::string> directory;
    if (currentDirectory) {
        directory = dx::hostPath(*currentDirectory);
        if (!directory) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
    }
    // The host path takes the place of the line's first token, which is why the loop starts at 1.
    // For APP.EXE "a b" c the child gets the host path, then a b, then c; the line as written
    // travels in the environment.
    std::vector<std::string> argv{*host};
    std::vector<std::u16string> args = splitArguments(line);
    for (size_t i = 1; i < args.size(); ++i) argv.push_back(dx::utf16ToUtf8(args[i]));
    std::vector<std::string> env = childEnvironment(environment, (flags & CREATE_UNICODE_ENVIRONMENT) != 0, line);

    // Both objects are made before the spawn, so a failed allocation here leaves no child behind.
    auto process = std::make_shared<ProcessObject>();
    process->mainThread = std::make_shared<dx::modules::ThreadObject>();
    pid_t pid = spawn(*host, argv, env, directory);
    if (pid < 0) {
        // Whatever is neither a missing file nor a bad format, a failed fork included, is reported
        // as access denied.
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : errno == ENOEXEC ? ERROR_BAD_EXE_FORMAT : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    ++startedProcesses;
    {
        std::lock_guard guard(running().lock);
        // Counted before the reaper starts. A child that ends at once could otherwise lower the
        // unsigned count below zero, and it would wrap.
        ++running().count;
    }
    // Set before reapLater, whose thread waits on this pid.
    process->pid = pid;
    process->mainThread->threadId = static_cast<DWORD>(pid);  // a host process's main thread has its pid as id
    reapLater(process);
    HANDLE hProcess = dx::handleInsert(process);
    HANDLE hThread = hProcess ? dx::handleInsert(process->mainThread) : nullptr;
    if (!hThread) {
        if (hProcess) dx::handleRemove(hProcess);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;  // the child runs on; it cannot be reached without a handle
    }
    info->hProcess = hProcess;
    info->hThread = hThread;
    info->dwProcessId = static_cast<DWORD>(pid);
    info->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

std::optional<std::u16string> optionalWide(LPCWSTR text) {
    if (!text) return std::nullopt;
    return std::u16string(dx::wideView(text));
}

// Points into the optional, so the callers below keep each one in a local variable until
// createProcess returns.
const std::u16string* pointerTo(const std::optional<std::u16string>& value) { return value ? &*value : nullptr; }

}  // namespace

DWORD dx::startedProcessCount() noexcept { return startedProcesses.load(); }

bool dx::waitForStartedProcesses(DWORD milliseconds) noexcept {
    Running& r = running();
    std::unique_lock guard(r.lock);
    // The count is tested before any waiting, so with no child left this answers true even for 0
    // milliseconds; false means the time ran out.
    return r.ended.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return r.count == 0; });
}

DX_API BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                           DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation) noexcept {
    try {
        auto application = optionalWide(lpApplicationName);
        auto line = optionalWide(lpCommandLine);
        auto directory = optionalWide(lpCurrentDirectory);
        return createProcess(pointerTo(application), pointerTo(line), dwCreationFlags, lpEnvironment, pointerTo(directory), lpStartupInfo,
                             lpProcessInformation);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

DX_API BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                           DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation) noexcept {
    try {
        auto application = wideFromAnsi(lpApplicationName);
        auto line = wideFromAnsi(lpCommandLine);
        auto directory = wideFromAnsi(lpCurrentDirectory);
        STARTUPINFOW startup{};
        // A null startup stays null and is refused by createProcess. The flags are copied so that
        // a request for redirected handles is refused here as in the wide form.
        if (lpStartupInfo) {
            startup.cb = sizeof startup;
            startup.dwFlags = lpStartupInfo->dwFlags;
            startup.wShowWindow = lpStartupInfo->wShowWindow;
        }
        return createProcess(pointerTo(application), pointerTo(line), dwCreationFlags & ~DWORD(CREATE_UNICODE_ENVIRONMENT), lpEnvironment,
                             pointerTo(directory), lpStartupInfo ? &startup : nullptr, lpProcessInformation);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}
