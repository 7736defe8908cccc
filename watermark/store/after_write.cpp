// After every write the file is hidden and listed among the printer's data
// files. The attributes are those of the file the profile functions wrote:
// a bare name lies in the Windows directory, not in the current one.
#include "store/ini_location.h"
#include "store/watermark_store.h"

#include <win/errors.h>
#include <win/files.h>

namespace wm {

using RegisterDataFileFn = BOOL (*)(BYTE* settings, LPCWSTR fileName) noexcept;
constexpr DWORD kErrorAlreadyRegistered = 1242;  // ERROR_ALREADY_REGISTERED

void wmHideIniFile(const WCHAR* iniName) noexcept {
    WCHAR path[MAX_PATH + kIniNameChars + 2];
    if (wmProfileFilePath(iniName, path, MAX_PATH + kIniNameChars + 2)) {
        const DWORD attributes = GetFileAttributesW(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) == 0)
            SetFileAttributesW(path, attributes | FILE_ATTRIBUTE_HIDDEN);
    }
}

bool wmRegisterIniFile(const ds::HostObject* host, BYTE* settings, const WCHAR* iniName) noexcept {
    if (host == nullptr || host->pfnRegisterDataFile == nullptr) return true;
    return reinterpret_cast<RegisterDataFileFn>(host->pfnRegisterDataFile)(settings, iniName) != FALSE ||
           GetLastError() == kErrorAlreadyRegistered;
}

void wmAfterIniWrite(const ds::HostObject* host, BYTE* settings, const WCHAR* iniName) noexcept {
    wmHideIniFile(iniName);
    wmRegisterIniFile(host, settings, iniName);
}

}  // namespace wm
