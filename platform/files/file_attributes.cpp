// GetFileAttributes and friends.
#include "attribute_store.h"
#include "host_file.h"

#include "win/errors.h"
#include "win/files.h"

#include <cerrno>
#include <sys/stat.h>

using namespace dx::files;

namespace {

// Fills st and returns true, or returns false. With no host path the last error is left as it
// stands; when stat fails, it is set from errno and the path. stat follows links, so st describes
// the target.
bool statusOf(const std::optional<std::string>& host, struct stat& st) {
    if (!host) return false;
    if (::stat(host->c_str(), &st) == 0) return true;
    setErrorFor(*host, errno);
    return false;
}

// INVALID_FILE_ATTRIBUTES is the failure answer; the reason is in the last error.
DWORD attributesAt(const std::optional<std::string>& host) {
    struct stat st {};
    if (!statusOf(host, st)) return INVALID_FILE_ATTRIBUTES;
    return attributesOf(*host, st);
}

}  // namespace

// The catch keeps exceptions from leaving a noexcept function, which would end the process.
DX_API DWORD GetFileAttributesW(LPCWSTR lpFileName) noexcept {
    try {
        return attributesAt(resolvePath(lpFileName));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_FILE_ATTRIBUTES;
    }
}

DX_API DWORD GetFileAttributesA(LPCSTR lpFileName) noexcept {
    try {
        return attributesAt(resolvePath(lpFileName));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_FILE_ATTRIBUTES;
    }
}

DX_API BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) noexcept {
    // Checked before the path is resolved, so a bad level or a null buffer is reported even when
    // the file does not exist.
    if (fInfoLevelId != GetFileExInfoStandard || !lpFileInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        auto host = resolvePath(lpFileName);
        struct stat st {};
        if (!statusOf(host, st)) return FALSE;
        // Built locally and copied out at the end, so the caller's buffer stays untouched when a
        // step fails.
        WIN32_FILE_ATTRIBUTE_DATA data{};
        data.dwFileAttributes = attributesOf(*host, st);
        data.ftCreationTime = fileTimeOf(st.st_ctim);
        data.ftLastAccessTime = fileTimeOf(st.st_atim);
        data.ftLastWriteTime = fileTimeOf(st.st_mtim);
        // A folder reports size 0. A file's size is split into two halves: 5368709120 bytes (5
        // GiB) gives high 1 and low 1073741824.
        ULONGLONG size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size);
        *static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation) = data;
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

DX_API BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) noexcept {
    try {
        auto host = resolvePath(lpFileName);
        struct stat st {};
        // The status is read first because applyAttributes works from it; a missing file therefore
        // fails here, before a change is tried.
        if (!statusOf(host, st)) return FALSE;
        return applyAttributes(*host, st, dwFileAttributes) ? TRUE : FALSE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}
