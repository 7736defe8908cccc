// The interface half's HostObjects: built per model with the companion
// modules loaded, shared through a cache of twenty slots under one lock,
// or built uncached for one driver event.
#pragma once

#include "settings/host_object.h"
#include <win/types.h>

// Builds a HostObject for the model; with cache set it is also stored in the
// model's cache slot (the caller holds the cache lock). Null when the UI
// control core cannot be had or memory runs out.
extern "C" ds::HostObject* dsCreateHostObject(INT modelIndex, INT reserved1, BOOL cache, INT reserved2) noexcept;

// The cached HostObject of a model, built on first use under the lock.
extern "C" ds::HostObject* dsHostObjectForModel(INT modelIndex) noexcept;

// The cached HostObject of the model a DEVMODE names: dmSize + dmDriverExtra
// of at least 556 bytes (and no more than it claims), whatever dmSize,
// iPrinterIndex 0-19 and szDeviceName that model's name exactly. Null for
// any other DEVMODE.
extern "C" ds::HostObject* dsHostObjectForDevmode(const BYTE* devmode) noexcept;

// The cached HostObject of a printer: by the driver of the printer handle,
// else of the printer opened by name (and closed again), else by the
// DEVMODE. Null when the printer cannot be read or is not one of the models.
extern "C" ds::HostObject* dsGetHostObject(LPCWSTR printerName, const BYTE* devmode, HANDLE printer) noexcept;

// An uncached HostObject for a driver name; null for an unknown name.
extern "C" ds::HostObject* dsCreateTempHostObject(LPCWSTR driverName) noexcept;

// Unloads a HostObject's modules and frees it.
extern "C" void dsFreeHostObject(ds::HostObject* host) noexcept;
extern "C" void dsFreeTempHostObject(ds::HostObject* host) noexcept;
// Under the lock: frees every cached HostObject and clears its slot.
extern "C" void dsFreeAllHostObjects() noexcept;

// The DEVMODE size of model 0 with the DEVMODE block of every add-on module,
// each module loaded, asked and freed again.
extern "C" DWORD dsGetDevmodeSize() noexcept;

// Counts its calls; on the first one loads the named library (an empty name
// loads nothing) and binds its entry points by name.
extern "C" void piBindJobTicketLibrary(LPCWSTR fileName) noexcept;
