// The graphics engine's module services for drivers: a file mapped
// read-only (any file, a package module or plain data) and the resources of
// a package module.
#pragma once

#include "win/types.h"

// Maps the file read-only and answers a handle, or null with the last error.
DX_API HANDLE EngLoadModule(LPWSTR pwsz) noexcept;
DX_API void EngFreeModule(HANDLE h) noexcept;
// A resource's bytes and size through a handle from EngLoadModule (when the
// file is a package module) or from LoadLibraryW; null when it is not there.
DX_API PVOID EngFindResource(HANDLE h, INT iName, INT iType, PULONG pulSize) noexcept;
// The mapped bytes of a file EngLoadModule mapped, and their size.
DX_API PVOID EngMapModule(HANDLE h, PULONG pSize) noexcept;
