/*
 * Carries a print job from a file in the machine's temp directory to the output the user chose. A
 * TemporaryJobFile names its file after the process id, sweeps out files whose process has ended,
 * and shares its path with the signal handler through pendingJob. deliverJobFile copies the job
 * through an AtomicFile, so it must run while the TemporaryJobFile that owns the job still exists.
 */
#include "job_file.h"

#include "error_text.h"

#include <dx/atomic_file.h>
#include <dx/paths.h>
#include <dx/text.h>
#include <win/errors.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <vector>

namespace fs = std::filesystem;

namespace dorvax {
namespace {

constexpr char kJobPrefix[] = "dorvax-print-";
constexpr char kJobSuffix[] = ".prn";

// The job file a terminating signal removes; a fixed buffer, as a signal handler may only unlink.
char pendingJob[4096];

// Puts the default action back and raises the signal again, so the process still dies by that
// signal and its parent sees it.
void removePendingJob(int signal) {
    if (pendingJob[0]) ::unlink(pendingJob);
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Signal 0 sends nothing and only tests for the process; EPERM means it exists but may not be
// signalled by this user.
bool processRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Job files whose process is gone: a kill left them.
void removeStaleJobFiles(const fs::path& directory) {
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(kJobPrefix, 0) != 0 || name.size() <= sizeof kJobPrefix + sizeof kJobSuffix - 2) continue;
        // sizeof counts the terminating null, hence each - 1. In dorvax-print-4321.prn, 21
        // characters long, the prefix takes 13 and the suffix 4, which leaves "4321".
        std::string digits = name.substr(sizeof kJobPrefix - 1, name.size() - (sizeof kJobPrefix - 1) - (sizeof kJobSuffix - 1));
        // At most nine digits are accepted, so the number, 999999999 at the largest, fits a 32-bit
        // pid and std::stol cannot overflow.
        if (name.substr(name.size() - (sizeof kJobSuffix - 1)) != kJobSuffix ||
            digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
            continue;
        pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid != ::getpid() && !processRuns(pid)) fs::remove(it->path(), ec);
    }
}

bool copyInto(int from, dx::AtomicFile& to, std::string& error) {
    std::vector<char> block(64 * 1024);
    for (;;) {
        ssize_t got = ::read(from, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = describeError("cannot read the job", dx::fileErrorFromErrno(errno));
            return false;
        }
        if (got == 0) return true;
        // A failed write leaves error empty, which tells deliverJobFile to word the message from
        // the last error code.
        if (!to.write(block.data(), static_cast<size_t>(got))) return false;
    }
}

}  // namespace

bool checkOutputPath(const fs::path& output, std::string& error) {
    std::error_code ec;
    // A bare name such as job.prn has no parent path until it is made absolute; its directory is
    // then the current one.
    fs::path absolute = fs::absolute(output, ec);
    if (fs::is_directory(absolute, ec)) {
        error = "the output " + quotedValue(output.string()) + " is a directory; give a file name";
        return false;
    }
    fs::path directory = absolute.parent_path();
    if (!fs::is_directory(directory, ec)) {
        error = "the output's directory " + quotedValue(directory.string()) + " does not exist; create it first";
        return false;
    }
    return true;
}

bool deliverJobFile(const fs::path& job, const fs::path& output, std::string& error) {
    int from = ::open(job.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        error = "the job wrote no output file";
        return false;
    }
    std::error_code ec;
    std::string target = fs::absolute(output, ec).lexically_normal().string();
    dx::AtomicFile file;
    std::string readError;
    bool ok = file.begin(target) && copyInto(from, file, readError) && file.commit();
    // Taken before close and abandon, which could change the last error.
    DWORD code = GetLastError();
    ::close(from);
    if (!ok && file.replaced()) {
        // The job is whole in its place; only the folder's flush failed.
        error = describeError("the job is in " + quotedValue(output.string()) +
                                  ", but its folder could not be flushed to disk (it may not survive a power loss)",
                              code);
    } else if (!ok) {
        file.abandon();
        error = readError.empty() ? describeError("cannot write " + quotedValue(output.string()), code) : readError;
    }
    return ok;
}

TemporaryJobFile::TemporaryJobFile() {
    // The name depends on the process id alone and pendingJob holds one path, so a process may
    // have only one of these objects at a time.
    std::string name = kJobPrefix + std::to_string(::getpid()) + kJobSuffix;
    windowsPath_ = std::u16string(dx::kTempDirectory) + u"\\" + dx::utf8ToUtf16(name);
    hostPath_ = dx::hostPath(windowsPath_).value_or(std::string());
    if (hostPath_.empty()) return;
    removeStaleJobFiles(fs::path(hostPath_).parent_path());
    if (hostPath_.size() < sizeof pendingJob) {
        // The path is in the buffer before the handlers are set, so they cannot find it half
        // written. A path too long for the buffer gets no handler and relies on the destructor.
        std::memcpy(pendingJob, hostPath_.c_str(), hostPath_.size() + 1);
        for (int signal : kTerminatingSignals) std::signal(signal, removePendingJob);
    }
}

TemporaryJobFile::~TemporaryJobFile() {
    if (hostPath_.empty()) return;
    for (int signal : kTerminatingSignals) std::signal(signal, SIG_DFL);
    pendingJob[0] = 0;
    std::error_code ec;
    fs::remove(hostPath_, ec);
}

}  // namespace dorvax
