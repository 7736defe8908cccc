// Reading the substitution table from printer data or the model's list, and
// looking a face up in it. The walk never passes the units held.
#include "fonts/subst_table.h"

#include <cstring>
#include <string>
#include <string_view>

#include "access/ps_model_data.h"
#include <finishing/private_heap.h>
#include <settings/printer_data_store.h>
#include <settings/printer_tables.h>
#include <win/errors.h>
#include <win/registry.h>

namespace pscore {
namespace {

// Pairs of the model's list taken at most; the list is the driver's own.
constexpr DWORD kMaxDefaultPairs = 1024;

// Length of the name at `at`, or -1 when it does not end inside the units.
LONG nameLength(const WCHAR* table, DWORD units, DWORD at) {
    for (DWORD i = at; i < units; ++i) {
        if (table[i] == 0) return static_cast<LONG>(i - at);
    }
    return -1;
}

bool readSize(const ds::PrinterDataStore& store, HANDLE printer, const WCHAR* name, DWORD& size) {
    DWORD type = 0, needed = 0;
    size = 0;
    DWORD rc = store.getData(printer, name, &type, reinterpret_cast<BYTE*>(&size), sizeof size, &needed);
    return rc == ERROR_SUCCESS && needed == sizeof size && size != 0 && size <= ds::kPrinterTableMaxBytes;
}

WCHAR* allocUnits(DWORD units) {
    auto* table = static_cast<WCHAR*>(jfHeapAlloc(static_cast<SIZE_T>(units) * sizeof(WCHAR)));
    if (table) std::memset(table, 0, static_cast<SIZE_T>(units) * sizeof(WCHAR));
    return table;
}

}  // namespace

WCHAR* pdlReadSubstTable(HANDLE printer, DWORD tableIndex, DWORD* outUnits) noexcept {
    if (outUnits) *outUnits = 0;
    const ds::PrinterDataStore* store = ds::printerDataStore();
    if (!store || !printer || tableIndex >= std::size(ds::kPrinterTables)) return nullptr;
    DWORD size = 0;
    if (!readSize(*store, printer, ds::kPrinterTables[tableIndex].size, size)) return nullptr;
    // One unit more than the bytes can fill, so the table always ends in a NUL.
    DWORD units = (size + 1) / 2 + 1;
    WCHAR* table = allocUnits(units);
    if (!table) return nullptr;
    DWORD type = 0, needed = 0;
    DWORD rc = store->getData(printer, ds::kPrinterTables[tableIndex].value, &type, reinterpret_cast<BYTE*>(table), size, &needed);
    if (rc != ERROR_SUCCESS || needed == 0 || needed > size) {
        jfHeapFree(table);
        return nullptr;
    }
    if (outUnits) *outUnits = units;
    return table;
}

WCHAR* pdlCopyDefaultSubstTable(PdlPdev* pdev, DWORD* outUnits) noexcept {
    if (outUnits) *outUnits = 0;
    const WCHAR* list = psModelRecord(pdev ? pdev->prefix.pHostObject : nullptr).pResidentFonts;
    if (!list) return nullptr;
    // Two passes over the list: the room the cut names take, then the copy.
    DWORD units = 1;
    const WCHAR* at = list;
    for (DWORD pair = 0; pair < kMaxDefaultPairs && *at; ++pair) {
        for (int half = 0; half < 2; ++half) {
            DWORD length = static_cast<DWORD>(std::char_traits<char16_t>::length(at));
            units += (length < kSubstNameMax ? length : kSubstNameMax) + 1;
            at += length + 1;
        }
    }
    WCHAR* table = allocUnits(units);
    if (!table) return nullptr;
    DWORD out = 0;
    at = list;
    for (DWORD pair = 0; pair < kMaxDefaultPairs && *at; ++pair) {
        for (int half = 0; half < 2; ++half) {
            DWORD length = static_cast<DWORD>(std::char_traits<char16_t>::length(at));
            DWORD kept = length < kSubstNameMax ? length : kSubstNameMax;
            std::memcpy(table + out, at, kept * sizeof(WCHAR));
            out += kept + 1;
            at += length + 1;
        }
    }
    if (outUnits) *outUnits = units;
    return table;
}

const WCHAR* pdlLookupSubst(const WCHAR* table, DWORD units, const WCHAR* face) noexcept {
    if (!table || !face) return nullptr;
    std::u16string_view wanted{face};
    DWORD at = 0;
    while (at < units) {
        LONG faceLength = nameLength(table, units, at);
        if (faceLength <= 0) return nullptr;
        DWORD device = at + static_cast<DWORD>(faceLength) + 1;
        LONG deviceLength = nameLength(table, units, device);
        if (deviceLength < 0) return nullptr;
        if (std::u16string_view(table + at, static_cast<size_t>(faceLength)) == wanted) return table + device;
        at = device + static_cast<DWORD>(deviceLength) + 1;
    }
    return nullptr;
}

}  // namespace pscore
