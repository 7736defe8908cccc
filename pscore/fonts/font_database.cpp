// The font database: the copy of the file the printer data names, read once
// per PDEV and walked from the private heap.
#include "fonts/font_database.h"

#include <cstring>

#include "fonts/font_state.h"
#include <finishing/private_heap.h>
#include "access/settings_by_id.h"
#include <settings/printer_data_store.h>
#include <win/errors.h>
#include <win/files.h>
#include <win/handleapi.h>
#include <win/access.h>
#include <win/registry.h>
#include <win/winddi.h>

namespace pscore {
namespace {

// The named file is read whole; anything larger is no font database.
constexpr ULONGLONG kMaxDatabaseBytes = 64u << 20;
// The printer data holds a path.
constexpr DWORD kMaxPathBytes = 1024 * sizeof(WCHAR);

// The "FontDataBase" path, terminated; false when there is none.
bool databasePath(HANDLE printer, WCHAR (&path)[kMaxPathBytes / sizeof(WCHAR) + 1]) {
    const ds::PrinterDataStore* store = ds::printerDataStore();
    if (!store || !printer) return false;
    DWORD type = 0, needed = 0;
    std::memset(path, 0, sizeof path);
    DWORD rc = store->getData(printer, u"FontDataBase", &type, reinterpret_cast<BYTE*>(path), kMaxPathBytes, &needed);
    return rc == ERROR_SUCCESS && type == REG_SZ && needed >= sizeof(WCHAR) && path[0] != 0;
}

// The whole file copied into the private heap.
BYTE* copyFile(const WCHAR* path, DWORD& size) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE || !file) return nullptr;
    BYTE* copy = nullptr;
    LARGE_INTEGER length{};
    if (GetFileSizeEx(file, &length) && length.QuadPart > 0 &&
        static_cast<ULONGLONG>(length.QuadPart) <= kMaxDatabaseBytes) {
        HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (mapping) {
            const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
            if (view) {
                size = static_cast<DWORD>(length.QuadPart);
                copy = static_cast<BYTE*>(jfHeapAlloc(size));
                if (copy) std::memcpy(copy, view, size);
                UnmapViewOfFile(view);
            }
            CloseHandle(mapping);
        }
    }
    CloseHandle(file);
    return copy;
}

}  // namespace

BOOL pdlLoadFontDatabase(PdlPdev* pdev) noexcept {
    PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    if (!fonts || settings::fDownloadingFont(pdev) != 0) return FALSE;
    if (fonts->pFontDatabase) return TRUE;
    WCHAR path[kMaxPathBytes / sizeof(WCHAR) + 1];
    if (!databasePath(pdev->prefix.hPdevPrinter, path)) return FALSE;
    DWORD size = 0;
    BYTE* copy = copyFile(path, size);
    if (!copy) return FALSE;
    fonts->pFontDatabase = copy;
    fonts->cbFontDatabase = size;
    return TRUE;
}

void pdlFreeFontDatabase(PdlPdev* pdev) noexcept {
    PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    if (!fonts || !fonts->pFontDatabase) return;
    jfHeapFree(fonts->pFontDatabase);
    fonts->pFontDatabase = nullptr;
    fonts->cbFontDatabase = 0;
}

BOOL pdlWalkFontDatabase(PdlPdev* pdev, void* context, FontDatabaseCallback callback) noexcept {
    PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    if (!fonts) return TRUE;
    return pdlWalkFontDatabaseBytes(fonts->pFontDatabase, fonts->cbFontDatabase, context, callback);
}

}  // namespace pscore
