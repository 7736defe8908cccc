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
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dx {
namespace {

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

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

// The process's file mode creation mask, read without changing it (umask()
// would set it for every thread at once); 022 where it cannot be read.
mode_t creationMask() {
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 022;
    char text[4096];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return 022;
    text[n] = 0;
    const char* line = std::strstr(text, "\nUmask:");
    if (!line) return 022;
    char* end = nullptr;
    const long mask = std::strtol(line + 7, &end, 8);
    return end != line + 7 && mask >= 0 && mask <= 0777 ? static_cast<mode_t>(mask) : 022;
}

bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Removes the temporaries in `directory` whose writer is gone. The lock
// settles it for a writer this process cannot see (another pid namespace):
// it holds its lock while it writes. A pid in use again keeps its file.
void removeAbandonedTemporaries(const std::string& directory) {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return;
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

bool syncDirectory(const std::string& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = flush(fd) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

}  // namespace

AtomicFile::~AtomicFile() { abandon(); }

bool AtomicFile::begin(const std::string& hostPath) noexcept {
    abandon();
    error_ = 0;
    replaced_ = false;
    struct stat old {};
    // A new file gets what open() would give it; a replaced one keeps its mode.
    mode_t mode = 0666 & ~creationMask();
    if (::stat(hostPath.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) error_ = ERROR_ACCESS_DENIED;
        else if (!(old.st_mode & S_IWUSR)) error_ = ERROR_ACCESS_DENIED;
        mode = old.st_mode & 07777;
    } else if (errno != ENOENT) {
        error_ = fileErrorFromErrno(errno);
    }
    if (error_) {
        SetLastError(error_);
        return false;
    }
    removeAbandonedTemporaries(directoryOf(hostPath));
    // ':' never appears in a name a Windows path maps to, so the new file
    // stays invisible to every file function until it is renamed.
    std::string pattern = hostPath + kNewMark + std::to_string(::getpid()) + "-XXXXXX";
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        error_ = errno == ENOENT || errno == ENOTDIR ? static_cast<DWORD>(ERROR_PATH_NOT_FOUND) : fileErrorFromErrno(errno);
        SetLastError(error_);
        return false;
    }
    // Held until the close in commit(); a file system without locks still
    // has the writer's pid to go by.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    if (::fchmod(fd, mode) != 0) {
        error_ = fileErrorFromErrno(errno);
        ::close(fd);
        ::unlink(pattern.c_str());
        SetLastError(error_);
        return false;
    }
    fd_ = fd;
    target_ = hostPath;
    temporary_ = std::move(pattern);
    return true;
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
    if (!error && ::rename(temporary_.c_str(), target_.c_str()) != 0) error = fileErrorFromErrno(errno);
    if (error) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        SetLastError(error);
        return false;
    }
    temporary_.clear();
    if (!syncDirectory(directoryOf(target_))) {
        replaced_ = true;
        SetLastError(fileErrorFromErrno(errno));
        return false;
    }
    return true;
}

void AtomicFile::abandon() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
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

DWORD fileErrorFromErrno(int error) noexcept {
    switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return 17;  // ERROR_NOT_SAME_DEVICE
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY: return ERROR_BUSY;
    case EIO: return ERROR_GEN_FAILURE;
    default: return ERROR_ACCESS_DENIED;
    }
}

}  // namespace dx
