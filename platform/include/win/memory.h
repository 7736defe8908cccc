// Memory: global and local memory objects, heaps, virtual memory and the
// block helpers. Fixed global/local memory answers a plain pointer; moveable
// memory answers a handle from the platform's handle table.
#pragma once

#include "win/types.h"

#include <cstring>

// GlobalAlloc / GlobalReAlloc flags.
#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_NOCOMPACT 0x0010u
#define GMEM_NODISCARD 0x0020u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_MODIFY 0x0080u
#define GMEM_DISCARDABLE 0x0100u
#define GMEM_DDESHARE 0x2000u
#define GMEM_SHARE 0x2000u
// Mask for the low byte of a GlobalFlags answer, which holds the lock count. That byte overlaps
// the allocation flags: an answer of 0x0002 means two locks there, not GMEM_MOVEABLE.
#define GMEM_LOCKCOUNT 0x00ffu
#define GMEM_DISCARDED 0x4000u
#define GMEM_INVALID_HANDLE 0x8000u
// GMEM_FIXED is 0, so no bit test can find it; fixed memory is the absence of GMEM_MOVEABLE. GPTR
// is thus 0x0040 and GHND 0x0042.
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)

// LocalAlloc / LocalReAlloc flags.
#define LMEM_FIXED 0x0000u
#define LMEM_MOVEABLE 0x0002u
#define LMEM_NOCOMPACT 0x0010u
#define LMEM_NODISCARD 0x0020u
#define LMEM_ZEROINIT 0x0040u
#define LMEM_MODIFY 0x0080u
// Four bits wide, unlike the single bit of GMEM_DISCARDABLE (0x0100), so the two families of flags
// are not interchangeable here.
#define LMEM_DISCARDABLE 0x0F00u
#define LMEM_LOCKCOUNT 0x00ffu
#define LMEM_DISCARDED 0x4000u
#define LMEM_INVALID_HANDLE 0x8000u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)

// Heap flags.
#define HEAP_NO_SERIALIZE 0x00000001u
#define HEAP_GROWABLE 0x00000002u
#define HEAP_GENERATE_EXCEPTIONS 0x00000004u
#define HEAP_ZERO_MEMORY 0x00000008u
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010u

// Virtual memory: allocation types, states and page protections.
#define MEM_COMMIT 0x00001000u
#define MEM_RESERVE 0x00002000u
#define MEM_DECOMMIT 0x00004000u
#define MEM_RELEASE 0x00008000u
#define MEM_FREE 0x00010000u
#define MEM_PRIVATE 0x00020000u
#define MEM_MAPPED 0x00040000u
#define MEM_TOP_DOWN 0x00100000u
#define MEM_IMAGE 0x01000000u

#define PAGE_NOACCESS 0x01u
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define PAGE_WRITECOPY 0x08u
#define PAGE_EXECUTE 0x10u
#define PAGE_EXECUTE_READ 0x20u
#define PAGE_EXECUTE_READWRITE 0x40u
#define PAGE_EXECUTE_WRITECOPY 0x80u
// A modifier bit, combined with one of the base protections above: a guarded read-write page is
// 0x104.
#define PAGE_GUARD 0x100u
#define PAGE_NOCACHE 0x200u

struct MEMORY_BASIC_INFORMATION {
    PVOID BaseAddress;
    PVOID AllocationBase;
    DWORD AllocationProtect;
    // The eight-byte size is aligned to eight, which leaves four bytes of padding before it; four
    // more after Type bring the record to the 48 bytes asserted below.
    SIZE_T RegionSize;
    DWORD State;
    DWORD Protect;
    DWORD Type;
};
using PMEMORY_BASIC_INFORMATION = MEMORY_BASIC_INFORMATION*;
static_assert(sizeof(MEMORY_BASIC_INFORMATION) == 48);

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_INTEL_PENTIUM 586

struct SYSTEM_INFO {
    union {
        // Shares its four bytes with the two words of the struct, so the architecture is read as
        // u.s.wProcessorArchitecture and a write to either view changes the other.
        DWORD dwOemId;
        struct {
            WORD wProcessorArchitecture;
            WORD wReserved;
        } s;
    } u;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;
static_assert(sizeof(SYSTEM_INFO) == 48);

// Page size 4 KiB, reservation granularity 64 KiB, as on Windows.
DX_API void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo) noexcept;

DX_API HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) noexcept;
DX_API HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) noexcept;
DX_API HGLOBAL GlobalFree(HGLOBAL hMem) noexcept;
// Code that may hold moveable memory goes through this call to reach the bytes, since the handle
// itself is not their address. Each lock is paired with a GlobalUnlock.
DX_API LPVOID GlobalLock(HGLOBAL hMem) noexcept;
DX_API BOOL GlobalUnlock(HGLOBAL hMem) noexcept;
DX_API SIZE_T GlobalSize(HGLOBAL hMem) noexcept;
DX_API UINT GlobalFlags(HGLOBAL hMem) noexcept;
DX_API HGLOBAL GlobalHandle(LPCVOID pMem) noexcept;

DX_API HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) noexcept;
DX_API HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) noexcept;
DX_API HLOCAL LocalFree(HLOCAL hMem) noexcept;
DX_API LPVOID LocalLock(HLOCAL hMem) noexcept;
DX_API BOOL LocalUnlock(HLOCAL hMem) noexcept;
DX_API SIZE_T LocalSize(HLOCAL hMem) noexcept;
DX_API UINT LocalFlags(HLOCAL hMem) noexcept;
DX_API HLOCAL LocalHandle(LPCVOID pMem) noexcept;

DX_API HANDLE HeapCreate(DWORD flOptions, SIZE_T dwInitialSize, SIZE_T dwMaximumSize) noexcept;
DX_API BOOL HeapDestroy(HANDLE hHeap) noexcept;
DX_API HANDLE GetProcessHeap() noexcept;
DX_API LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) noexcept;
DX_API LPVOID HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) noexcept;
DX_API BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem) noexcept;
DX_API SIZE_T HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem) noexcept;

DX_API LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect) noexcept;
DX_API BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType) noexcept;
DX_API BOOL VirtualProtect(LPVOID lpAddress, SIZE_T dwSize, DWORD flNewProtect, PDWORD lpflOldProtect) noexcept;
// To walk the address space, the next query starts at BaseAddress plus RegionSize of the last
// answer.
DX_API SIZE_T VirtualQuery(LPCVOID lpAddress, PMEMORY_BASIC_INFORMATION lpBuffer, SIZE_T dwLength) noexcept;

// The block helpers are macros over the C library on Windows; here inline functions.
// A zero length never touches either pointer.
inline void CopyMemory(void* destination, const void* source, SIZE_T length) noexcept {
    // The guard matters because memcpy requires valid pointers even for zero bytes, so an empty
    // copy from null would be undefined. The two blocks must not overlap; MoveMemory is for those
    // that do.
    if (length) std::memcpy(destination, source, length);
}
inline void MoveMemory(void* destination, const void* source, SIZE_T length) noexcept {
    if (length) std::memmove(destination, source, length);
}
inline void FillMemory(void* destination, SIZE_T length, BYTE fill) noexcept {
    // The length comes before the fill byte here, the reverse of memset, so the arguments are
    // swapped on the way through.
    if (length) std::memset(destination, fill, length);
}
// Goes through FillMemory and so shares its zero-length guard. The order of the last two arguments
// matters: with 16 and 0 exchanged, the length would be 0 and nothing would be cleared.
inline void ZeroMemory(void* destination, SIZE_T length) noexcept { FillMemory(destination, length, 0); }
