// CreateFileW/A: dispositions, access and sharing, attributes of new files,
// deletion on close.
#include "attribute_store.h"
#include "file_object.h"
#include "host_file.h"
#include "mapped_files.h"

#include "dx/host_folder.h"
#include "dx/paths.h"
#include "win/errors.h"
#include "win/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dx::files {
namespace {

constexpr DWORD kCreateAttributes = FILE_ATTRIBUTE_READONLY | kStoredAttributes;

// Desired access in the terms of the share bits.
DWORD shareAccessOf(DWORD desired, DWORD flags) {
    DWORD access = 0;
    if (desired & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) access |= FILE_SHARE_READ;
    if (desired & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) access |= FILE_SHARE_WRITE;
    if ((desired & (DELETE | GENERIC_ALL)) || (flags & FILE_FLAG_DELETE_ON_CLOSE)) access |= FILE_SHARE_DELETE;
    return access;
}

// Files made here are readable by all, as the rest of the machine root is;
// under TEMP the folder makes them the owner's alone (dx::HostFolder), as
// Windows' TEMP gives their creator alone access: a job's journal or spool
// data made there is for its owner's eyes only.
constexpr mode_t kNewFileMode = 0644;

struct Request {
    const dx::HostFolder& folder;
    const std::string& host;
    DWORD access;
    DWORD share;
    DWORD disposition;
    DWORD flags;
};

// Checks that an existing file may be opened as asked; sets the last error when not.
bool mayOpenExisting(const Request& r, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    bool overwrite = r.disposition == CREATE_ALWAYS || r.disposition == TRUNCATE_EXISTING;
    bool readOnly = !(st.st_mode & S_IWUSR);
    if (readOnly && ((r.access & (FILE_SHARE_WRITE | FILE_SHARE_DELETE)) || overwrite)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // Overwriting a hidden or system file must say so.
    if (r.disposition == CREATE_ALWAYS) {
        DWORD kept = storedAttributes(r.host).value_or(0) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        if (kept & ~r.flags) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
    }
    return true;
}

// Opens (or creates) the descriptor; answers -1 with the last error set.
int openDescriptor(const Request& r, bool& created, bool& existed) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        struct stat st {};
        existed = ::fstatat(r.folder.fd(), r.folder.name().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (!existed && errno != ENOENT) {
            SetLastError(dx::fileErrorFromErrno(errno));
            return -1;
        }
        if (existed) {
            if (r.disposition == CREATE_NEW) {
                SetLastError(ERROR_FILE_EXISTS);
                return -1;
            }
            if (!mayOpenExisting(r, st)) return -1;
        } else if (r.disposition == OPEN_EXISTING || r.disposition == TRUNCATE_EXISTING) {
            SetLastError(ERROR_FILE_NOT_FOUND);  // its folder was walked
            return -1;
        }
        bool overwrite = existed && (r.disposition == CREATE_ALWAYS || r.disposition == TRUNCATE_EXISTING);
        int mode = (r.access & FILE_SHARE_WRITE) || overwrite || !existed ? O_RDWR : O_RDONLY;
        int flags = mode | O_CLOEXEC | (existed ? 0 : O_CREAT | O_EXCL);
        int fd = r.folder.open(flags, kNewFileMode);
        if (fd >= 0) {
            created = !existed;
            return fd;
        }
        // Created or removed by someone else between the look and the open: look again.
        if ((errno == EEXIST && !existed) || (errno == ENOENT && existed)) continue;
        SetLastError(dx::fileErrorFromErrno(errno));
        return -1;
    }
    SetLastError(ERROR_SHARING_VIOLATION);
    return -1;
}

bool enterShareTable(FileObject& file, bool deleteOnClose) {
    ShareTable& table = ShareTable::instance();
    auto guard = table.lock();
    if (table.conflicts(file.key(), file.access(), file.share())) return false;
    table.add(file.key(), &file, file.access(), file.share());
    if (deleteOnClose) table.markDeleteOnClose(file.key(), file.host());
    file.setShared();
    return true;
}

// The share table holds this process's handles only. A writer that shares
// nothing also takes the host's lock on the file, so that two such writers
// in different processes exclude each other as they would on Windows (a
// lock file held by one process stops another). Readers are not checked
// across processes.
bool excludeOtherProcesses(int fd, const Request& r) {
    if (r.share != 0 || !(r.access & FILE_SHARE_WRITE)) return true;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) return errno != EWOULDBLOCK;
    }
    return true;
}

HANDLE createFile(const std::optional<std::string>& host, DWORD desired, DWORD share, DWORD disposition, DWORD flags) {
    if (!host) return INVALID_HANDLE_VALUE;
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::optional<dx::HostFolder> folder = dx::HostFolder::of(*host);
    if (!folder) return INVALID_HANDLE_VALUE;
    Request r{*folder, *host, shareAccessOf(desired, flags), share & kShareMask, disposition, flags};
    if (disposition == TRUNCATE_EXISTING && !(r.access & FILE_SHARE_WRITE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (flags & FILE_FLAG_OVERLAPPED) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    bool created = false, existed = false;
    int fd = openDescriptor(r, created, existed);
    if (fd < 0) return INVALID_HANDLE_VALUE;

    auto file = std::make_shared<FileObject>(fd, keyOf(fd), r.access, r.share, r.host);
    if (!enterShareTable(*file, (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0) || !excludeOtherProcesses(fd, r)) {
        file.reset();
        if (created) ::unlinkat(folder->fd(), folder->name().c_str(), 0);
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }

    bool overwrite = existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
    if (overwrite && isMappedBeyond(file->key(), 0)) {
        SetLastError(ERROR_USER_MAPPED_FILE);
        return INVALID_HANDLE_VALUE;
    }
    if (overwrite && ::ftruncate(fd, 0) != 0) {
        setErrorFor(r.host, errno);
        return INVALID_HANDLE_VALUE;
    }
    if (created || disposition == CREATE_ALWAYS) {
        DWORD attributes = (flags & kCreateAttributes) | FILE_ATTRIBUTE_ARCHIVE;
        if (attributes & FILE_ATTRIBUTE_READONLY) ::fchmod(fd, folder->newMode(kNewFileMode) & 0444);
        bool plain = (attributes & kStoredAttributes) == FILE_ATTRIBUTE_ARCHIVE;
        storeAttributes(r.host, plain ? std::nullopt : std::optional<DWORD>(attributes & kStoredAttributes));
    }
    // Nobody else can open a file that does not share deletion, so its name
    // can go now: then it is gone even if this process dies.
    if ((flags & FILE_FLAG_DELETE_ON_CLOSE) && !(r.share & FILE_SHARE_DELETE)) {
        ::unlinkat(folder->fd(), folder->name().c_str(), 0);
        storeAttributes(r.host, std::nullopt);
    }

    HANDLE handle = handleInsert(std::move(file));
    if (!handle) return INVALID_HANDLE_VALUE;
    bool answeredExisting = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(answeredExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

}  // namespace
}  // namespace dx::files

using namespace dx::files;

DX_API HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE) noexcept {
    try {
        return createFile(resolvePath(lpFileName), dwDesiredAccess, dwShareMode, dwCreationDisposition, dwFlagsAndAttributes);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
}

DX_API HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE) noexcept {
    try {
        return createFile(resolvePath(lpFileName), dwDesiredAccess, dwShareMode, dwCreationDisposition, dwFlagsAndAttributes);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
}
