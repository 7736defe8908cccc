/*
 * Settles which name the profile functions are given and which file that name means on disk. A
 * switch of 1 picks the bare name from the language module's strings; any other value joins that
 * same string to the documents folder. Neither route falls back on the other: if the folder cannot
 * be found, there is no name. wmProfileFilePath takes the finished name and repeats the platform's
 * placing of it, for code that has to reach the file itself.
 */
#include "store/ini_location.h"

#include "params/model_params.h"

#include <win/com.h>
#include <win/files.h>
#include <win/resources.h>
#include <win/shell.h>
#include <win/strings.h>

namespace wm {
namespace {

LONG textLength(const WCHAR* s) {
    LONG n = 0;
    while (s[n] != 0) ++n;
    return n;
}

// The documents folder's path into MAX_PATH characters; false without one.
bool personalFolder(WCHAR (&path)[MAX_PATH]) {
    path[0] = 0;
    bool initialised = false;
    LPMALLOC allocator = nullptr;
    // The shell's allocator is fetched first because the item list found below has to be freed
    // with it. If it is not to be had, COM is started and the call tried once more.
    if (FAILED(SHGetMalloc(&allocator)) || allocator == nullptr) {
        const HRESULT hr = CoInitialize(nullptr);
        // S_FALSE means COM was already running on this thread; it too must be matched by a
        // CoUninitialize, which comes after the allocator's release.
        if (hr != S_OK && hr != S_FALSE) return false;
        initialised = true;
        if (FAILED(SHGetMalloc(&allocator))) allocator = nullptr;
    }
    bool found = false;
    if (allocator != nullptr) {
        LPITEMIDLIST list = nullptr;
        if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &list)) && list != nullptr) {
            found = SHGetPathFromIDListW(list, path) != FALSE && path[0] != 0;
            allocator->Free(list);
        }
        allocator->Release();
    }
    if (initialised) CoUninitialize();
    return found;
}

// A colon counts as well, so "c:name" is taken as a path.
bool bareName(const WCHAR* name) {
    for (const WCHAR* p = name; *p != 0; ++p)
        if (*p == u'\\' || *p == u'/' || *p == u':') return false;
    return true;
}

}  // namespace

LONG wmGetIniName(HINSTANCE language, WCHAR* buffer, LONG length, const ds::HostObject* host,
                  BYTE* /*settings*/) noexcept {
    if (buffer == nullptr || length <= 0) return 0;
    buffer[0] = 0;
    if (wmGetBareNameSwitch(host) != 1) return wmGetIniPath(language, buffer, length);
    const int n = LoadStringW(language, kIniFileNameString, buffer, length);
    if (n <= 0) {
        buffer[0] = 0;
        return 0;
    }
    return n;
}

LONG wmGetIniPath(HINSTANCE language, WCHAR* buffer, LONG length) noexcept {
    if (buffer == nullptr || length <= 0) return 0;
    buffer[0] = 0;
    WCHAR name[MAX_PATH + 1] = {};
    if (LoadStringW(language, kIniFileNameString, name, MAX_PATH + 1) <= 0) return 0;
    WCHAR folder[MAX_PATH];
    if (!personalFolder(folder)) return 0;
    const LONG total = textLength(folder) + 1 + textLength(name);
    // The total leaves out the terminator, so it must stay below the length: a folder of 20 and a
    // name of 12 make 33 and need a buffer of 34.
    if (total >= length) return 0;
    lstrcpyW(buffer, folder);
    lstrcatW(buffer, u"\\");
    lstrcatW(buffer, name);
    return total;
}

bool wmProfileFilePath(const WCHAR* name, WCHAR* out, DWORD length) noexcept {
    if (name == nullptr || out == nullptr || length == 0 || name[0] == 0) return false;
    out[0] = 0;
    DWORD used = 0;
    if (bareName(name)) {
        used = GetWindowsDirectoryW(out, length);
        // When the buffer is too small the call answers the size it needs, hence the second test.
        if (used == 0 || used >= length) return false;
        // A Windows directory that is a drive's root already ends in a backslash.
        if (out[used - 1] != u'\\') {
            if (used + 1 >= length) return false;
            out[used++] = u'\\';
            out[used] = 0;
        }
    }
    const DWORD n = static_cast<DWORD>(textLength(name));
    if (used + n >= length) {
        out[0] = 0;
        return false;
    }
    lstrcpyW(out + used, name);
    return true;
}

}  // namespace wm
