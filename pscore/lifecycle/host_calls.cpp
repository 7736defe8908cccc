/*
 * Runs the host object's callbacks on the PDEV's live settings, giving the untyped slots their
 * function types and testing each slot for null before the call. The stored printer block has to
 * be read in before the merge, so that the devmode is laid over it and not the reverse. The driver
 * query is handed the same live copy.
 */
#include "lifecycle/host_calls.h"

#include <finishing/private_heap.h>

#include <settings/printer_settings.h>

#include <cstring>

namespace pscore {

bool readStoredPrinterBlock(PdlPdev* pdev, HANDLE printer) noexcept {
    const ds::HostObject* host = pdev->prefix.pHostObject;
    auto read = reinterpret_cast<ds::ReadPrinterSettingsFn>(host->pfnReadPrinterSettings);
    // An end at or below the start would wrap the unsigned subtraction; offsets 3000 and 3400 give
    // an expected size of 400.
    if (!read || host->iSystemBlockOffset <= host->iPrinterBlockOffset) return false;
    const DWORD expected = host->iSystemBlockOffset - host->iPrinterBlockOffset;
    DWORD size = 0;
    if (!read(printer, &size, nullptr, 0) || size != expected) return false;
    // Read aside: a failed read leaves its buffer unspecified.
    auto* block = static_cast<BYTE*>(jfHeapAlloc(expected));
    if (!block) return false;
    DWORD got = 0;
    const bool ok = read(printer, &got, block, expected) && got == expected;
    if (ok) std::memcpy(pdev->prefix.pDevmode + host->iPrinterBlockOffset, block, expected);
    jfHeapFree(block);
    return ok;
}

void mergeApplicationDevmode(PdlPdev* pdev, const BYTE* devmode) noexcept {
    ds::HostObject* host = pdev->prefix.pHostObject;
    auto merge = reinterpret_cast<ds::MergeDevmodeFn>(host->pfnMergeDevmode);
    auto toPrivate = reinterpret_cast<ds::MapSettingsFn>(host->pfnPublicToPrivate);
    if (merge) merge(host, pdev->prefix.pDevmode, devmode ? devmode : host->pDefaults);
    if (toPrivate) toPrivate(host, pdev->prefix.pDevmode);
}

LONG driverQuery(PdlPdev* pdev, LONG kind, void* block) noexcept {
    ds::HostObject* host = pdev->prefix.pHostObject;
    const ds::DriverQueryFn query = host ? host->pfnDriverQuery : nullptr;
    return query ? query(host, pdev, pdev->prefix.pDevmode, kind, block, 0) : 0;
}

}  // namespace pscore
