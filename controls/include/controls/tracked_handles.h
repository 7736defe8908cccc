// Handles the core must not leave behind: global memory blocks (page
// records, sheet and page data, template copies) and run-time loaded
// libraries, entered in a table the core sweeps when it is unloaded.
#pragma once

#include <win/types.h>

namespace uic {

inline constexpr int kTrackedGlobalMemory = 1;  // freed with GlobalUnlock, then GlobalFree
inline constexpr int kTrackedLibrary = 2;       // freed with FreeLibrary (any type but 1)
inline constexpr int kTrackedBuckets = 17;

// Process attach and detach: the table's lock.
void InitTrackedHandles() noexcept;
void DeleteTrackedHandles() noexcept;

// 1 when the handle was entered, 0 when it was already in the table (the
// first entry and its kind stay) or no entry could be had.
INT TrackHandle(INT type, HANDLE handle) noexcept;
// 1 when the handle was in the table and is removed, else 0; with `free`
// nonzero the handle is also freed by the kind it was entered with.
INT UntrackHandle(INT type, HANDLE handle, INT free) noexcept;
// Process detach: frees every entry's handle by its kind and gives the
// table's memory back to the private heap.
void FreeTrackedHandles() noexcept;

// The bucket of a handle: over its 32-bit value, (high word XOR low word) mod 17.
inline UINT TrackedHandleBucket(HANDLE handle) noexcept {
    const UINT h = static_cast<UINT>(reinterpret_cast<UINT_PTR>(handle));
    return ((h >> 16) ^ (h & 0xffffu)) % kTrackedBuckets;
}

}  // namespace uic
