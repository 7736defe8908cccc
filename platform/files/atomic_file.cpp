#include "dx/atomic_file.h"

#include "dx/paths.h"
#include "win/errors.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dx {
namespace {

// A new file is named "<target>:new-<writer's pid>-XXXXXX" and its writer
// holds a lock on it until it is renamed: what a killed writer left is found
// by its name and removed by the next writer to the same directory.
constexpr char kNewMark[] = ":new-";

// The writer's pid a temporary's name carries; 0 when the name is no temporary's.
pid_t writerOf(const char* name) {
    const char* mark = std::strstr(name, kNewMark);
    if (!mark || mark == name) return 0;
    const char* digits = mark + sizeof kNewMark - 1;
    char* end = nullptr;
    errno = 0;
    long pid = std::strtol(digits, &end, 10);
    if (errno || end == digits || *digits < '1' || *digits > '9' || *end != '-' || std::strlen(end + 1) != 6) return 0;
    return pid > 0 && pid <= 0x3fffffff ? static_cast<pid_t>(pid) : 0;
}

bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Removes the temporaries in the folder whose writer is gone. The lock
// settles it for a writer this process cannot see (another pid namespace):
// it holds its lock while it writes. A pid in use again keeps its file.
void removeAbandonedTemporaries(const HostFolder& folder) {
    const int listed = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return;
    }
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        pid_t writer = writerOf(entry->d_name);
        if (!writer || writer == ::getpid() || !processGone(writer)) continue;
        int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

std::atomic<FlushCall> flushCall{::fsync};

int flush(int fd) { return flushCall.load()(fd); }

// A name for the new file no other writer picks: the writer's pid and six
// letters that differ from one try to the next.
std::string temporaryName(const std::string& target, unsigned attempt) {
    static std::atomic<unsigned long long> serial{0};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long bits = (static_cast<unsigned long long>(now.tv_nsec) << 20) ^ (serial++ * 0x9e3779b97f4a7c15ull) ^ attempt;
    std::string name = target + kNewMark + std::to_string(::getpid()) + "-";
    for (int i = 0; i < 6; ++i, bits /= sizeof kLetters - 1) name += kLetters[bits % (sizeof kLetters - 1)];
    return name;
}

}  // namespace

AtomicFile::~AtomicFile() { abandon(); }

bool AtomicFile::begin(const std::string& hostPath) noexcept {
    abandon();
    error_ = 0;
    replaced_ = false;
    try {
        folder_ = HostFolder::of(hostPath);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    if (!folder_) {
        error_ = GetLastError();
        return false;
    }
    // A replaced file keeps its mode; a new one gets what open() would give it.
    std::optional<mode_t> kept;
    struct stat old {};
    if (::fstatat(folder_->fd(), folder_->name().c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(old.st_mode) || !(old.st_mode & S_IWUSR)) error_ = ERROR_ACCESS_DENIED;
        if (S_ISREG(old.st_mode)) kept = old.st_mode & 07777;
    } else if (errno != ENOENT) {
        error_ = fileErrorFromErrno(errno);
    }
    if (error_) {
        folder_.reset();
        SetLastError(error_);
        return false;
    }
    removeAbandonedTemporaries(*folder_);
    // ':' never appears in a name a Windows path maps to, so the new file
    // stays invisible to every file function until it is renamed.
    int fd = -1;
    std::string name;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        name = temporaryName(folder_->name(), attempt);
        fd = folder_->open(name, O_RDWR | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error_ = errno == ENOENT || errno == ENOTDIR ? static_cast<DWORD>(ERROR_PATH_NOT_FOUND) : fileErrorFromErrno(errno);
        folder_.reset();
        SetLastError(error_);
        return false;
    }
    // Held until the close in commit(); a file system without locks still
    // has the writer's pid to go by.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    fd_ = fd;
    temporary_ = std::move(name);
    return !kept || setMode(*kept);
}

bool AtomicFile::setMode(mode_t mode) noexcept {
    if (fd_ < 0 || error_) {
        SetLastError(error_ ? error_ : static_cast<DWORD>(ERROR_INVALID_HANDLE));
        return false;
    }
    if (::fchmod(fd_, folder_->newMode(mode)) == 0) return true;
    error_ = fileErrorFromErrno(errno);
    abandon();
    SetLastError(error_);
    return false;
}

bool AtomicFile::write(const void* data, size_t size) noexcept {
    if (fd_ < 0 || error_) {
        SetLastError(error_ ? error_ : static_cast<DWORD>(ERROR_INVALID_HANDLE));
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? fileErrorFromErrno(errno) : static_cast<DWORD>(ERROR_DISK_FULL);
            SetLastError(error_);
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool AtomicFile::commit() noexcept {
    if (fd_ < 0 || error_) {
        DWORD error = error_ ? error_ : static_cast<DWORD>(ERROR_INVALID_HANDLE);
        abandon();
        SetLastError(error);
        return false;
    }
    DWORD error = 0;
    if (flush(fd_) != 0) error = fileErrorFromErrno(errno);
    if (::close(fd_) != 0 && !error) error = fileErrorFromErrno(errno);
    fd_ = -1;
    const int at = folder_->fd();
    if (!error && ::renameat(at, temporary_.c_str(), at, folder_->name().c_str()) != 0) error = fileErrorFromErrno(errno);
    if (error) {
        abandon();
        SetLastError(error);
        return false;
    }
    temporary_.clear();
    // The folder is flushed too, so that the rename survives a power loss.
    const bool synced = flush(at) == 0 || errno == EINVAL;
    const int syncError = errno;
    folder_.reset();
    if (!synced) {
        replaced_ = true;
        SetLastError(fileErrorFromErrno(syncError));
        return false;
    }
    return true;
}

void AtomicFile::abandon() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty() && folder_) ::unlinkat(folder_->fd(), temporary_.c_str(), 0);
    temporary_.clear();
    folder_.reset();
}

bool replaceFileContents(const std::string& hostPath, std::span<const BYTE> bytes) noexcept {
    AtomicFile file;
    return file.begin(hostPath) && file.write(bytes) && file.commit();
}

bool replaceFileContentsW(std::u16string_view windowsPath, std::span<const BYTE> bytes) noexcept {
    try {
        auto host = hostPath(windowsPath);
        return host && replaceFileContents(*host, bytes);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
}

FlushCall setAtomicFileFlush(FlushCall flush) noexcept { return flushCall.exchange(flush ? flush : ::fsync); }

}  // namespace dx
