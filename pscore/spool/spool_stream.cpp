#include "spool/spool_stream.h"

#include <finishing/private_heap.h>
#include "spool/output_hooks.h"
#include <dx/function_table.h>
#include <win/errors.h>

namespace pscore {
namespace {

dx::BoundTable<SpoolerServices> services{"spooler services"};

DWORD usedBytes(const SpoolBuffer& b) { return static_cast<DWORD>(b.writePointer - b.base); }

void resetBuffer(SpoolBuffer& b) {
    putSpoolHeader(b.base, {b.dataType, 0, kSpoolTag});
    b.currentRecord = b.base;
    b.writePointer = b.base + kSpoolHeaderSize;
}

// Only an empty data header: nothing to send.
bool holdsNothing(const SpoolBuffer& b) {
    if (usedBytes(b) != kSpoolHeaderSize) return false;
    SpoolHeader h = getSpoolHeader(b.base);
    return h.type == kSpoolData && h.length == 0;
}

void newRecord(PdlPdev* pdev) {
    SpoolBuffer& b = pdev->spool;
    if (!b.fRecordMode) {
        pdlSpoolFlush(pdev);
        return;
    }
    putSpoolHeader(b.writePointer, {b.dataType, 0, kSpoolTag});
    b.currentRecord = b.writePointer;
    b.writePointer += kSpoolHeaderSize;
}

void setCurrentHeader(SpoolBuffer& b, DWORD type, LONG length) {
    putSpoolHeader(b.currentRecord, {type, length, kSpoolTag});
}

// Bytes of a NUL-terminated UTF-16 text with its NUL, looking no further than limit bytes.
DWORD textBytes(const WCHAR* text, DWORD limit) {
    DWORD n = 0;
    while (2 * (n + 1) <= limit && text[n] != 0) ++n;
    return 2 * (n + 1);
}

}  // namespace

void pdlSetSpoolerServices(const SpoolerServices& s) noexcept {
    dx::requireEntries(services.name(), s, s.writePrinter, s.loadLibrary, s.getProcAddress, s.freeLibrary);
    services.set(s);
}

const SpoolerServices& pdlSpoolerServices() noexcept { return services.get(); }

BOOL pdlSpoolInit(PdlPdev* pdev, const SpoolModelInputs& model) noexcept {
    SpoolBuffer& b = pdev->spool;
    b = SpoolBuffer{};
    b.base = static_cast<BYTE*>(jfHeapAlloc(kSpoolBufferSize));
    if (!b.base) return FALSE;
    b.capacity = kSpoolBufferSize;
    b.dataType = kSpoolData;
    for (LONG& s : b.recordSwitches) s = 1;
    resetBuffer(b);
    bool named = model.hooksModuleName && model.hooksModuleName[0] != 0;
    bool ruled = model.recordModeRule && model.layout &&
                 evalRule(*model.layout, model.recordModeRule, pdev->prefix.pDevmode,
                          pdev->prefix.pDevmode, 0) != 0;
    b.fRecordMode = named && ruled ? 1 : 0;
    b.fModelRecordMode = b.fRecordMode;
    return TRUE;
}

void pdlSpoolFree(PdlPdev* pdev) noexcept {
    jfHeapFree(pdev->spool.base);
    pdev->spool.base = pdev->spool.currentRecord = pdev->spool.writePointer = nullptr;
}

BOOL pdlSpoolWrite(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept {
    if (count == 0) return TRUE;
    DWORD written = 0;
    BOOL ok;
    if (pdev->hooks.fRequested) {
        if (!pdev->hooks.hLibrary || !pdev->hooks.pfnWritePrinter) return FALSE;
        ok = pdev->hooks.pfnWritePrinter(pdev->hooks.hSession, const_cast<BYTE*>(bytes), count, &written);
    } else {
        ok = pdlSpoolerServices().writePrinter(pdev->prefix.hPdevPrinter, bytes, count, &written);
    }
    // A short write loses job bytes: it is a failure, whatever the last error says.
    return ok && written == count;
}

BOOL pdlSpoolFlush(PdlPdev* pdev) noexcept {
    SpoolBuffer& b = pdev->spool;
    if (!b.base) return FALSE;
    BOOL ok = TRUE;
    if (b.fRecordMode) {
        if (!holdsNothing(b)) ok = pdlSpoolWrite(pdev, b.base, usedBytes(b));
    } else {
        ok = pdlSpoolWrite(pdev, b.base + kSpoolHeaderSize, usedBytes(b) - kSpoolHeaderSize);
    }
    resetBuffer(b);
    return ok;
}

DWORD pdlSpoolData(PdlPdev* pdev, DWORD count, const BYTE* bytes) noexcept {
    SpoolBuffer& b = pdev->spool;
    if (!b.base) return 0;
    if (static_cast<ULONGLONG>(usedBytes(b)) + count + kSpoolHeaderSize >= b.capacity) {
        if (!pdlSpoolFlush(pdev)) return 0;
    } else if (getSpoolHeader(b.currentRecord).type != b.dataType) {
        newRecord(pdev);
    }
    if (static_cast<ULONGLONG>(count) + kSpoolHeaderSize > b.capacity) {
        BYTE header[kSpoolHeaderSize];
        putSpoolHeader(header, {b.dataType, static_cast<LONG>(count), kSpoolTag});
        if (!pdlSpoolWrite(pdev, header, kSpoolHeaderSize) || !pdlSpoolWrite(pdev, bytes, count)) return 0;
        return count;
    }
    SpoolHeader current = getSpoolHeader(b.currentRecord);
    setCurrentHeader(b, b.dataType, current.length + static_cast<LONG>(count));
    std::memcpy(b.writePointer, bytes, count);
    b.writePointer += count;
    return count;
}

LONG pdlSpoolRecord(PdlPdev* pdev, DWORD type, LONG length, const WCHAR* text) noexcept {
    SpoolBuffer& b = pdev->spool;
    if (!b.base) return 0;
    const bool carriesText = type == kSpoolSetName || type == kSpoolFileReplay || type == kSpoolFileInsert;
    const bool payload = carriesText && length > 0 && text;
    if (carriesText && length > 0) {
        DWORD room = b.capacity - kSpoolHeaderSize;
        if (static_cast<DWORD>(length) > room || (text && static_cast<DWORD>(length) > textBytes(text, room))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
    }
    if (!b.fRecordMode && type != kSpoolData && type != kSpoolDirectData) return 0;
    DWORD need = kSpoolHeaderSize + (carriesText && length > 0 ? static_cast<DWORD>(length) : 0);
    if (need + usedBytes(b) < b.capacity) {
        newRecord(pdev);
    } else if (!pdlSpoolFlush(pdev)) {
        return 0;
    }
    setCurrentHeader(b, type, length);
    if (!payload) return 0;
    std::memcpy(b.writePointer, text, static_cast<DWORD>(length));
    b.writePointer += length;
    return length;
}

BOOL pdlDeviceWrite(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept {
    if (count == 0) return TRUE;
    if (pdev->spool.fRecordMode) return pdlSpoolData(pdev, count, bytes) == count;
    return pdlSpoolWrite(pdev, bytes, count);
}

}  // namespace pscore
