// After every write the file is hidden and listed among the printer's data
// files. The attributes are those of the file the profile functions wrote:
// a bare name lies in the Windows directory, not in the current one.
#include "store/ini_location.h"
#include "store/watermark_store.h"

#include <win/files.h>

namespace wm {

using RegisterDataFileFn = BOOL (*)(BYTE* settings, LPCWSTR fileName) noexcept;

void wmAfterIniWrite(const ds::HostObject* host, BYTE* settings, const WCHAR* iniName) noexcept {
    WCHAR path[MAX_PATH + kIniNameChars + 2];
    if (wmProfileFilePath(iniName, path, MAX_PATH + kIniNameChars + 2)) {
        const DWORD attributes = GetFileAttributesW(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) == 0)
            SetFileAttributesW(path, attributes | FILE_ATTRIBUTE_HIDDEN);
    }
    if (host != nullptr && host->pfnRegisterDataFile != nullptr)
        reinterpret_cast<RegisterDataFileFn>(host->pfnRegisterDataFile)(settings, iniName);
}

}  // namespace wm
