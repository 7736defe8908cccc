// Creating and removing directories.
#include "attribute_store.h"
#include "host_file.h"

#include "dx/atomic_file.h"
#include "dx/host_folder.h"
#include "win/errors.h"
#include "win/files.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace dx::files;

namespace {

// An empty host gives FALSE with the last error left as it stands. Only ENOENT is translated here,
// to ERROR_PATH_NOT_FOUND, because for a new folder it means that a parent is missing.
BOOL createDirectory(const std::optional<std::string>& host) {
    if (!host) return FALSE;
    const std::optional<dx::HostFolder> folder = dx::HostFolder::of(*host);
    if (!folder) return FALSE;
    if (folder->makeFolder(0755) == 0) return TRUE;
    SetLastError(errno == ENOENT ? static_cast<DWORD>(ERROR_PATH_NOT_FOUND) : dx::fileErrorFromErrno(errno));
    return FALSE;
}

// True when the directory holds nothing a Windows path can name; the
// platform's own bookkeeping files in it are removed then.
bool clearHidden(const dx::HostFolder& folder) {
    // fdopendir takes over the descriptor when it succeeds, and closedir then closes it. Only when
    // fdopendir fails is it still ours to close.
    const int fd = folder.open(O_RDONLY | O_DIRECTORY);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    bool empty = true;
    // Names are collected first and removed only after the whole listing showed nothing visible,
    // so a visible entry found last still leaves the hidden files in place.
    std::vector<std::string> own;
    while (struct dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (isVisibleName(name)) empty = false;
        else own.push_back(name);
    }
    if (empty)
        for (const auto& name : own) ::unlinkat(::dirfd(dir), name.c_str(), 0);
    ::closedir(dir);
    return empty;
}

// Tries a plain removal first and clears hidden files only when the folder turns out not to be
// empty.
BOOL removeDirectory(const std::optional<std::string>& host) {
    if (!host) return FALSE;
    const std::optional<dx::HostFolder> folder = dx::HostFolder::of(*host);
    if (!folder) return FALSE;
    struct stat st {};
    // Looks at the entry itself: a link to a folder is not a folder here and ends in
    // ERROR_DIRECTORY.
    if (::fstatat(folder->fd(), folder->name().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        SetLastError(dx::fileErrorFromErrno(errno));
        return FALSE;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    const auto remove = [&] { return ::unlinkat(folder->fd(), folder->name().c_str(), AT_REMOVEDIR); };
    if (remove() != 0) {
        // POSIX allows either code for a folder that still has entries; other errors end the
        // attempt.
        if (errno != ENOTEMPTY && errno != EEXIST) {
            SetLastError(dx::fileErrorFromErrno(errno));
            return FALSE;
        }
        if (!clearHidden(*folder) || remove() != 0) {
            SetLastError(ERROR_DIR_NOT_EMPTY);
            return FALSE;
        }
    }
    // Reached only once the folder is gone, so a failed removal leaves the stored attributes
    // alone.
    storeAttributes(*host, std::nullopt);
    return TRUE;
}

// The exported functions are noexcept, so an escaping exception would end the process. Path
// resolution runs inside the lambda and is covered too.
template <class F>
BOOL guarded(F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

}  // namespace

DX_API BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) noexcept {
    return guarded([&] { return createDirectory(resolvePath(lpPathName)); });
}
DX_API BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) noexcept {
    return guarded([&] { return createDirectory(resolvePath(lpPathName)); });
}
DX_API BOOL RemoveDirectoryW(LPCWSTR lpPathName) noexcept {
    return guarded([&] { return removeDirectory(resolvePath(lpPathName)); });
}
DX_API BOOL RemoveDirectoryA(LPCSTR lpPathName) noexcept {
    return guarded([&] { return removeDirectory(resolvePath(lpPathName)); });
}
