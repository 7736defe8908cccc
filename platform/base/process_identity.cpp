#include "dx/process_identity.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <unistd.h>

namespace dx {
namespace {

struct ProcessStat {
    char state;
    ULONGLONG start;
};

// What /proc/<pid>/stat says of a process: its state (field 3) and start
// time (field 22); Gone only when there is no such process; Unknown when it
// could not be read (too many open files, an I/O error, a torn read).
struct StatRead {
    enum { Read, Gone, Unknown } answer;
    ProcessStat stat;
};

StatRead statOf(DWORD pid) {
    if (pid == 0) return {StatRead::Gone, {}};
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // The directory is missing for an ended process; ask the kernel
        // itself before calling a process gone on any other failure.
        const bool gone = (errno == ENOENT || errno == ESRCH) && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        return {gone ? StatRead::Gone : StatRead::Unknown, {}};
    }
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0) return {StatRead::Unknown, {}};
    buffer[n] = 0;
    const char* close = std::strrchr(buffer, ')');  // the name may hold blanks and parentheses
    if (!close || close[1] != ' ' || !close[2]) return {StatRead::Unknown, {}};
    ProcessStat stat{};
    stat.state = close[2];
    const char* field = close + 3;
    for (int index = 4; index <= 22; ++index) {
        while (*field == ' ') ++field;
        if (!*field) return {StatRead::Unknown, {}};
        if (index == 22) {
            char* end = nullptr;
            stat.start = std::strtoull(field, &end, 10);
            if (end == field) return {StatRead::Unknown, {}};
            break;
        }
        while (*field && *field != ' ') ++field;
    }
    return {StatRead::Read, stat};
}

}  // namespace

bool processAlive(DWORD pid, ULONGLONG start) noexcept {
    const StatRead read = statOf(pid);
    if (read.answer == StatRead::Unknown) return true;
    return read.answer == StatRead::Read && read.stat.state != 'Z' && read.stat.state != 'X' && read.stat.start == start;
}

ULONGLONG processStart(DWORD pid) noexcept {
    const StatRead read = statOf(pid);
    return read.answer == StatRead::Read ? read.stat.start : 0;
}

}  // namespace dx
