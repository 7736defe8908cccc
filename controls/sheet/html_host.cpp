// The HTML item's host library. It is not part of the package, so it is
// loaded only when an HTML item first needs it, never at attach, and only
// as the file that string 743 names in the core's own folder: without the
// string, or with a name that is not a bare file name, nothing is loaded
// (the core's own path must never be loaded a second time).
#include "controls/html_help.h"
#include "controls/module_frame.h"
#include "items/builtin_types.h"

#include <win/modules.h>
#include <win/process.h>
#include <win/resources.h>
#include <win/strings.h>

namespace uic {
namespace {

constexpr UINT kHtmlHostNameString = 743;

HMODULE hostLibrary = nullptr;  // touched at first use and at detach

bool heldHandle(HMODULE module) { return reinterpret_cast<UINT_PTR>(module) >= 32; }

bool bareFileName(const WCHAR* name, int length) {
    if (length <= 0) return false;
    for (int i = 0; i < length; ++i)
        if (name[i] == u'\\' || name[i] == u'/' || name[i] == u':') return false;
    return !(name[0] == u'.' && (length == 1 || (length == 2 && name[1] == u'.')));
}

// The core's folder with the library's name; false when either is missing
// or they do not fit a path together.
bool hostPath(WCHAR (&path)[MAX_PATH]) {
    WCHAR name[MAX_PATH] = {};
    const int nameLength = LoadStringW(Module().instance, kHtmlHostNameString, name, MAX_PATH);
    if (!bareFileName(name, nameLength)) return false;
    const DWORD length = GetModuleFileNameW(Module().instance, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    int cut = -1;
    for (DWORD i = 0; i < length; ++i)
        if (path[i] == u'\\') cut = static_cast<int>(i);
    if (cut < 0)
        for (DWORD i = 0; i < length; ++i)
            if (path[i] == u'/') cut = static_cast<int>(i);
    if (cut < 0 || cut + 1 + nameLength >= MAX_PATH) return false;
    for (int i = 0; i <= nameLength; ++i) path[cut + 1 + i] = name[i];
    return true;
}

}  // namespace

HMODULE LoadHtmlHost() noexcept {
    if (heldHandle(hostLibrary)) return hostLibrary;
    WCHAR path[MAX_PATH] = {};
    if (!hostPath(path)) return nullptr;
    // The library is optional: a missing file must not stop the sheet with
    // the system's error box.
    const UINT before = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    HMODULE loaded = LoadLibraryW(path);
    SetErrorMode(before);
    hostLibrary = heldHandle(loaded) ? loaded : nullptr;
    return hostLibrary;
}

void FreeHtmlHost() noexcept {
    if (heldHandle(hostLibrary)) FreeLibrary(hostLibrary);
    hostLibrary = nullptr;
}

}  // namespace uic

namespace uic {

// Item type 45's class handlers: the attach loads nothing (the library
// waits for the first HTML item); the detach frees what was loaded.
BOOL htmlItemRegisterClass(HINSTANCE, LPCWSTR) noexcept { return TRUE; }

BOOL htmlItemUnregisterClass(HINSTANCE, LPCWSTR) noexcept {
    FreeHtmlHost();
    return TRUE;
}

}  // namespace uic
