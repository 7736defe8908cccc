#include "dx/host_folder.h"

#include "dx/paths.h"
#include "win/errors.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace dx {
namespace {

// The folders on the way are only passed through; the last one is opened
// for reading too, so that it can be listed and flushed.
constexpr int kPassFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kLastFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool below(std::string_view path, std::string_view folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The error of a folder that would not open: a link on the way is refused
// as a link, anything else that is no folder as a missing path.
DWORD walkError(int at, const std::string& component, int error) {
    if (error == ENOENT) return ERROR_PATH_NOT_FOUND;
    if (error == ELOOP) return ERROR_ACCESS_DENIED;
    if (error == ENOTDIR) {
        struct stat st {};
        const bool link = ::fstatat(at, component.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        return link ? static_cast<DWORD>(ERROR_ACCESS_DENIED) : static_cast<DWORD>(ERROR_PATH_NOT_FOUND);
    }
    return fileErrorFromErrno(error);
}

// Opens one folder, passed through or the last; a last folder that may be
// searched but not read is still walked through. `follow` opens a link at
// the folder's name (the root's own path, or a folder outside the root).
int openFolder(int at, const std::string& component, bool last, bool follow = false) {
    const int unfollowed = follow ? O_NOFOLLOW : 0;
    int fd = ::openat(at, component.c_str(), (last ? kLastFlags : kPassFlags) & ~unfollowed);
    if (fd < 0 && last && errno == EACCES) fd = ::openat(at, component.c_str(), kPassFlags & ~unfollowed);
    return fd;
}

// Walks the folders of `relative` (below the root, '/'-separated, the
// entry's name left off) from the root. The root's own path may hold links
// (it is where the machine was put); none below it is followed. The first
// folder is opened by its whole name, which saves opening the root itself.
int walkBelowRoot(const std::string& root, std::string_view relative) {
    int fd = -1;
    std::size_t at = 0;
    do {
        const std::size_t slash = std::min(relative.find('/', at), relative.size());
        const std::string component(relative.substr(at, slash - at));
        at = slash + 1;
        if (component.empty() || component == "." || component == "..") {
            if (fd >= 0) ::close(fd);
            SetLastError(ERROR_PATH_NOT_FOUND);
            return -1;
        }
        const bool last = slash >= relative.size();
        const std::string& name = fd < 0 ? root + "/" + component : component;
        const int next = openFolder(fd < 0 ? AT_FDCWD : fd, name, last);
        if (next < 0) {
            SetLastError(walkError(fd < 0 ? AT_FDCWD : fd, name, errno));
            if (fd >= 0) ::close(fd);
            return -1;
        }
        if (fd >= 0) ::close(fd);
        fd = next;
    } while (at <= relative.size());
    return fd;
}

// The folder in one call when no component of its whole path is a link,
// the root's own path included (RESOLVE_NO_SYMLINKS); -1 with errno set
// otherwise, or where the kernel has no such call.
int openWithoutAnyLink(const std::string& folder) {
    struct open_how how {};
    how.flags = kLastFlags;
    how.resolve = RESOLVE_NO_SYMLINKS;
    return static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, folder.c_str(), &how, sizeof how));
}

// The folder below the root: one call for the usual case, a path with no
// link at all. A link somewhere (in the root's own path, which may hold
// them, or below it; a link at the last folder answers ENOTDIR, as it is
// not followed), an old kernel or an unreadable folder has the folders
// walked one by one, which tells those apart.
int openBelowRoot(const std::string& root, const std::string& path, std::size_t slash) {
    const int fd = openWithoutAnyLink(path.substr(0, slash));
    if (fd >= 0) return fd;
    if (errno == ENOENT) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return -1;
    }
    return walkBelowRoot(root, std::string_view(path).substr(root.size() + 1, slash - root.size() - 1));
}

}  // namespace

HostFolder::HostFolder(int fd, std::string path, std::string name, bool ownerOnly)
    : fd_(fd), path_(std::move(path)), name_(std::move(name)), ownerOnly_(ownerOnly) {}

HostFolder::HostFolder(HostFolder&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), name_(std::move(other.name_)), ownerOnly_(other.ownerOnly_) {
    other.fd_ = -1;
}

HostFolder& HostFolder::operator=(HostFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
        path_ = std::move(other.path_);
        name_ = std::move(other.name_);
        ownerOnly_ = other.ownerOnly_;
    }
    return *this;
}

HostFolder::~HostFolder() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<HostFolder> HostFolder::of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (path.empty() || (slash != std::string::npos && slash + 1 == path.size())) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name == "." || name == "..") {
        SetLastError(ERROR_PATH_NOT_FOUND);  // a folder's own entries name no file in it
        return std::nullopt;
    }
    const std::string root = machineRoot();
    int fd;
    bool ownerOnly = false;
    if (slash == std::string::npos) {
        // A bare name (a host path the user typed) is in the working folder.
        fd = openFolder(AT_FDCWD, ".", true, true);
        if (fd < 0) SetLastError(fileErrorFromErrno(errno));
    } else if (!root.empty() && below(path, root) && slash > root.size()) {
        fd = openBelowRoot(root, path, slash);
        const std::optional<std::string> temp = hostPath(kTempDirectory);
        ownerOnly = temp && below(path, *temp);
    } else {
        const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
        fd = openFolder(AT_FDCWD, folder, true, true);
        if (fd < 0) SetLastError(errno == ENOENT || errno == ENOTDIR ? static_cast<DWORD>(ERROR_PATH_NOT_FOUND) : fileErrorFromErrno(errno));
    }
    if (fd < 0) return std::nullopt;
    return HostFolder(fd, path, std::move(name), ownerOnly);
}

int HostFolder::open(const std::string& entry, int flags, mode_t mode) const noexcept {
    return ::openat(fd_, entry.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, newMode(mode));
}

int HostFolder::makeFolder(mode_t mode) const noexcept { return ::mkdirat(fd_, name_.c_str(), newMode(mode)); }

DWORD fileErrorFromErrno(int error) noexcept {
    switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP: return ERROR_ACCESS_DENIED;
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
