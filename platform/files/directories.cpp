// Creating and removing directories.
#include "attribute_store.h"
#include "host_file.h"

#include "dx/atomic_file.h"
#include "win/errors.h"
#include "win/files.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace dx::files;

namespace {

BOOL createDirectory(const std::optional<std::string>& host) {
    if (!host) return FALSE;
    if (::mkdir(host->c_str(), 0755) == 0) return TRUE;
    if (errno == ENOENT) SetLastError(ERROR_PATH_NOT_FOUND);
    else setErrorFor(*host, errno);
    return FALSE;
}

// True when the directory holds nothing a Windows path can name; the
// platform's own bookkeeping files in it are removed then.
bool clearHidden(const std::string& host) {
    DIR* dir = ::opendir(host.c_str());
    if (!dir) return false;
    bool empty = true;
    std::vector<std::string> own;
    while (struct dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (isVisibleName(name)) empty = false;
        else own.push_back(name);
    }
    ::closedir(dir);
    if (!empty) return false;
    for (const auto& name : own) ::unlink((host + "/" + name).c_str());
    return true;
}

BOOL removeDirectory(const std::optional<std::string>& host) {
    if (!host) return FALSE;
    struct stat st {};
    if (::lstat(host->c_str(), &st) != 0) {
        setErrorFor(*host, errno);
        return FALSE;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    if (::rmdir(host->c_str()) != 0) {
        if (errno != ENOTEMPTY && errno != EEXIST) {
            setErrorFor(*host, errno);
            return FALSE;
        }
        if (!clearHidden(*host) || ::rmdir(host->c_str()) != 0) {
            SetLastError(ERROR_DIR_NOT_EMPTY);
            return FALSE;
        }
    }
    storeAttributes(*host, std::nullopt);
    return TRUE;
}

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
