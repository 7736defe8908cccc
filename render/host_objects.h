// The rendering half's host objects: one per model, built at the model's
// first PDEV with the generator and the recorder loaded into it, kept in a
// cache of twenty slots (under the cache lock) until the driver is disabled.
#pragma once

#include <settings/host_object.h>
#include <win/devmode.h>
#include <win/types.h>

// Builds the model's host object from a printer name (or the DEVMODE handed
// on) and the printer handle; stored in the model's cache slot when `cache`
// is set (the caller holds the cache lock). Null when the generator or its
// table is missing, or memory runs out.
extern "C" ds::HostObject* hostCreateHostObject(INT modelIndex, const void* nameOrDevmode, BOOL cache,
                                                HANDLE printer) noexcept;
// The model's cached host object by printer handle, else by DEVMODE; built on
// first use. Null for an unknown driver, an unreadable printer or a DEVMODE
// that is not this driver's own.
extern "C" ds::HostObject* hostGetHostObject(LPCWSTR deviceName, const DEVMODEW* dm, HANDLE printer) noexcept;
// Unloads the host object's modules and frees it.
extern "C" void hostFreeHostObject(ds::HostObject* host) noexcept;
// Under the cache lock: frees every cached host object and empties its slot.
extern "C" void hostFreeAllHostObjects() noexcept;
// 1 when no cached host object has a PDEV.
extern "C" BOOL hostAllIdle() noexcept;
// The cached host object of the lowest model index, or null.
extern "C" ds::HostObject* hostFirstHostObject() noexcept;
// The printer's PRINTER_INFO at `level` in a zeroed GlobalAlloc block the
// caller frees, or null.
extern "C" BYTE* hostGetPrinterInfo(HANDLE printer, DWORD level) noexcept;

namespace rk {

// The callback slots of the rendering build (settings core, rule thunk,
// render queries, model action, blit hook).
void installRenderingSlots(ds::HostObject& host) noexcept;

}  // namespace rk
