// The temp, system and Windows directories, full paths, the current
// directory and free space.
#include "answer.h"
#include "host_file.h"

#include "dx/paths.h"
#include "dx/text.h"
#include "win/errors.h"
#include "win/files.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>

using namespace dx::files;

namespace {

// The closing separator lets callers append a file name directly.
std::u16string tempPath() { return std::u16string(dx::kTempDirectory) + u"\\"; }

// Either slash counts, as in Windows paths. The empty test must come first, because back() needs a
// character.
bool endsWithSeparator(std::u16string_view path) { return !path.empty() && (path.back() == u'\\' || path.back() == u'/'); }

// The full form of a path, keeping a trailing separator; nothing (last error set) when it leaves its drive.
std::optional<std::u16string> fullPath(std::u16string_view path) {
    if (path.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return std::nullopt;
    }
    auto full = dx::canonicalWindowsPath(path);
    if (!full) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    // A trailing slash of either kind ends up as one backslash. If "sub/" has the canonical form
    // "C:\sub", the answer is "C:\sub\", while a form that already ends in a separator gets no
    // second one.
    if (endsWithSeparator(path) && !endsWithSeparator(*full)) *full += u'\\';
    return full;
}

// The offset of the last component in a full path; npos when it ends with a separator.
size_t filePartOffset(std::u16string_view full) {
    if (endsWithSeparator(full)) return std::u16string_view::npos;
    // In "C:\a\b.txt" the last backslash is at 4, so the part starts at 5. With no backslash, npos
    // + 1 wraps to 0 and the whole string is the part.
    return full.find_last_of(u'\\') + 1;
}

// This pair of overloads lets fullPathName work in UTF-16 for both character sets.
std::u16string widened(LPCWSTR name) { return std::u16string(dx::wideView(name)); }
std::u16string widened(LPCSTR name) { return dx::ansiToWide(name); }

// Where a place in the full path falls in the caller's characters: in an
// ANSI code page of two-byte characters the bytes before it outnumber the
// UTF-16 units.
size_t callerOffset(std::u16string_view, size_t wide, const WCHAR*) { return wide; }
// The last parameter only selects the overload by the buffer's type. If X takes two bytes, the "f"
// in "C:\XX\f" is at unit 6 but byte 8, so the wide offset would point into the middle of the
// path.
size_t callerOffset(std::u16string_view full, size_t wide, const char*) { return dx::wideToAnsi(full.substr(0, wide)).size(); }

// GetFullPathName in either character set.
template <typename Char>
DWORD fullPathName(const Char* name, DWORD size, Char* buffer, Char** filePart) noexcept {
    try {
        if (!name) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        auto full = fullPath(widened(name));
        if (!full) return 0;
        DWORD answer = answerString(*full, buffer, size);
        // An answer below the size is taken to mean that the path was written with its null.
        // Otherwise the file part pointer is left as the caller had it, and with a size of 0 no
        // offset is added to a buffer that may be null.
        if (answer < size && filePart) {
            // A path that ends in a separator names no file, so the caller gets a null pointer.
            size_t part = filePartOffset(*full);
            *filePart = part == std::u16string_view::npos ? nullptr : buffer + callerOffset(*full, part, buffer);
        }
        return answer;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

// stat follows links, so a link whose target is gone counts as missing. The errno it leaves is
// turned into the last error at once, before another call can change it.
bool exists(std::u16string_view path) {
    auto host = dx::hostPath(path);
    if (!host) return false;
    struct stat st {};
    if (::stat(host->c_str(), &st) == 0) return true;
    setErrorFor(*host, errno);
    return false;
}

// GetShortPathName and GetLongPathName: no 8.3 names exist, so both answer the path as given.
DWORD samePath(LPCWSTR in, LPWSTR out, DWORD size) {
    if (!in) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string path(dx::wideView(in));
    // The item must exist for the call to succeed, but the answer is still the caller's own text:
    // a relative path stays relative.
    if (!exists(path)) return 0;
    return answerString(path, out, size);
}

}  // namespace

// The type of the buffer pointer selects the character set of the answer.
DX_API DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) noexcept { return answerString(tempPath(), lpBuffer, nBufferLength); }
DX_API DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) noexcept { return answerString(tempPath(), lpBuffer, nBufferLength); }

// These four take the buffer first and its size second, the reverse of GetTempPath, so the
// arguments aren't interchangeable.
DX_API UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) noexcept { return answerString(dx::kSystemDirectory, lpBuffer, uSize); }
DX_API UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) noexcept { return answerString(dx::kSystemDirectory, lpBuffer, uSize); }
DX_API UINT GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) noexcept { return answerString(dx::kWindowsDirectory, lpBuffer, uSize); }
DX_API UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) noexcept { return answerString(dx::kWindowsDirectory, lpBuffer, uSize); }

DX_API DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart) noexcept {
    return fullPathName(lpFileName, nBufferLength, lpBuffer, lpFilePart);
}

// Here the size and the returned length count bytes, not UTF-16 units.
DX_API DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart) noexcept {
    return fullPathName(lpFileName, nBufferLength, lpBuffer, lpFilePart);
}

DX_API DWORD GetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer) noexcept {
    // The function is noexcept, so an exception leaving it would end the process. A failed
    // allocation becomes a last error and a 0 answer instead, as in the other entry points with
    // this pattern.
    try {
        return samePath(lpszLongPath, lpszShortPath, cchBuffer);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

DX_API DWORD GetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer) noexcept {
    try {
        return samePath(lpszShortPath, lpszLongPath, cchBuffer);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

DX_API DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) noexcept {
    try {
        return answerString(dx::currentDirectory(), lpBuffer, nBufferLength);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

// The target is looked up and tested before anything is changed, so a missing folder or a plain
// file leaves the current directory as it was.
DX_API BOOL SetCurrentDirectoryW(LPCWSTR lpPathName) noexcept {
    try {
        auto host = resolvePath(lpPathName);
        if (!host) return FALSE;
        struct stat st {};
        if (::stat(host->c_str(), &st) != 0) {
            setErrorFor(*host, errno);
            return FALSE;
        }
        // The name exists but isn't a folder, which gets its own error, apart from the not-found
        // ones.
        if (!S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
        // The caller's Windows path is handed on, not the host path that was just tested.
        return dx::setCurrentDirectory(dx::wideView(lpPathName)) ? TRUE : FALSE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

DX_API BOOL GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller, PULARGE_INTEGER lpTotalNumberOfBytes,
                                PULARGE_INTEGER lpTotalNumberOfFreeBytes) noexcept {
    try {
        // No directory means the current one's drive.
        auto host = lpDirectoryName ? resolvePath(lpDirectoryName) : dx::hostPath(dx::currentDirectory());
        if (!host) return FALSE;
        struct statvfs fs {};
        if (::statvfs(host->c_str(), &fs) != 0) {
            setErrorFor(*host, errno);
            return FALSE;
        }
        // statvfs counts blocks in units of f_frsize; f_bsize stands in when that is 0. The 64-bit
        // type makes the products below 64-bit too: 1000 blocks of 4096 bytes give 4096000.
        ULONGLONG unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
        // f_bavail leaves out blocks reserved for privileged users while f_bfree includes them, so
        // the caller's figure can be the smaller one. Each output is optional and skipped when
        // null.
        if (lpFreeBytesAvailableToCaller) lpFreeBytesAvailableToCaller->QuadPart = unit * fs.f_bavail;
        if (lpTotalNumberOfBytes) lpTotalNumberOfBytes->QuadPart = unit * fs.f_blocks;
        if (lpTotalNumberOfFreeBytes) lpTotalNumberOfFreeBytes->QuadPart = unit * fs.f_bfree;
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}
