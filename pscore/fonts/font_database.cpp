// The font database: the walk over its entries, the checks of each
// device-font record, and the copy of the file the printer data names.
#include "fonts/font_database.h"

#include <cstddef>
#include <cstring>

#include "fonts/byte_span.h"
#include "fonts/device_font_record.h"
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

constexpr DWORD kFileTagOffset = 16;
constexpr DWORD kFirstEntryOffset = 12;
constexpr BYTE kFileTag[4] = {'F', 'O', 'N', 'T'};
// The named file is read whole; anything larger is no font database.
constexpr ULONGLONG kMaxDatabaseBytes = 64u << 20;
// The printer data holds a path.
constexpr DWORD kMaxPathBytes = 1024 * sizeof(WCHAR);


bool arrayFits(const ByteSpan& record, DWORD offset, DWORD count, DWORD elementSize, DWORD alignment) {
    if (count == 0) return true;
    return offset % alignment == 0 && record.fits64(offset, static_cast<ULONGLONG>(count) * elementSize);
}

// A PTRDIFF of the IFIMETRICS: 0, or an offset inside it.
bool ifiOffsetInside(const ByteSpan& ifi, LONG offset) {
    return offset >= 0 && static_cast<DWORD>(offset) < ifi.size;
}

bool ifiNameValid(const ByteSpan& ifi, LONG offset) {
    return ifiOffsetInside(ifi, offset) && offset != 0 && ifi.terminated16(static_cast<DWORD>(offset));
}

bool ifiValid(const ByteSpan& record, DWORD offset) {
    DWORD cjThis = 0;
    if (offset % 4 != 0 || !record.u32(offset, cjThis)) return false;
    if (cjThis < sizeof(IFIMETRICS) || !record.fits(offset, cjThis)) return false;
    ByteSpan ifi = record.sub(offset, cjThis);
    IFIMETRICS m;
    std::memcpy(&m, ifi.data, sizeof m);
    return ifiNameValid(ifi, m.dpwszFamilyName) && ifiNameValid(ifi, m.dpwszStyleName) &&
           ifiNameValid(ifi, m.dpwszFaceName) && ifiNameValid(ifi, m.dpwszUniqueName) &&
           ifiOffsetInside(ifi, m.dpFontSim) && ifiOffsetInside(ifi, m.dpCharSets);
}

}  // namespace

BOOL pdlDeviceFontRecordValid(const BYTE* bytes, DWORD size) noexcept {
    ByteSpan record{bytes, size};
    if (!bytes || size < kDeviceFontRecordHead) return FALSE;
    DWORD name, ifi, kernCount, kernOffset, glyphs, widths;
    record.u32(kRecordNameField, name);
    record.u32(kRecordIfiField, ifi);
    record.u32(kRecordKernCountField, kernCount);
    record.u32(kRecordKernOffsetField, kernOffset);
    record.u32(kRecordGlyphCountField, glyphs);
    record.u32(kRecordWidthOffsetField, widths);
    return record.terminated8(name) && ifiValid(record, ifi) &&
           arrayFits(record, kernOffset, kernCount, sizeof(DeviceKerningPair), 2) && arrayFits(record, widths, glyphs, 2, 2);
}

BOOL pdlWalkFontDatabaseBytes(const BYTE* bytes, DWORD size, void* context, FontDatabaseCallback callback) noexcept {
    ByteSpan file{bytes, size};
    DWORD entry = 0;
    if (!bytes || !callback || size < kFontDatabaseHeaderSize) return TRUE;
    if (std::memcmp(bytes + kFileTagOffset, kFileTag, sizeof kFileTag) != 0) return TRUE;
    file.u32(kFirstEntryOffset, entry);
    BOOL result = TRUE;
    // Each entry must lie past the header and past the entry before it, so
    // the walk moves forward through a finite file and always ends; entries
    // are dword-aligned, as the records' fields are read in place.
    DWORD floor = kFontDatabaseHeaderSize;
    while (entry != 0 && entry >= floor && entry % 4 == 0) {
        DWORD next = 0, recordSize = 0, tag = 0;
        if (!file.u32(entry, next) || !file.u32(entry + 4, recordSize)) break;
        ULONGLONG recordAt = static_cast<ULONGLONG>(entry) + kFontEntryHeaderSize;
        if (recordSize == 0 || !file.fits64(recordAt, recordSize)) break;
        if (!file.u32(static_cast<DWORD>(recordAt), tag) || tag != kDeviceFontTag) break;
        result = callback(context, bytes + recordAt, recordSize);
        if (!result) break;
        floor = entry + 1;
        entry = next;
    }
    return result;
}

namespace {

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
