// Virtual memory over mmap/mprotect. A reservation is an inaccessible mapping
// aligned to 64 KiB; committing pages makes them accessible, decommitting
// replaces them by fresh inaccessible pages, so pages committed again read
// as zeros. Each reservation keeps the state of its pages for VirtualQuery.
#include "win/memory.h"

#include "win/errors.h"

#include <cerrno>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// The unit of commit state and protection; lengths given to the host are rounded to it.
constexpr SIZE_T kPage = 4096;
// Reservations start on multiples of this, sixteen pages.
constexpr SIZE_T kGranularity = 65536;
constexpr UINT_PTR kMinimumAddress = 0x10000;
// The last usable address itself, not one past it; VirtualQuery adds 1 to get the end.
constexpr UINT_PTR kMaximumAddress = 0x7ffffffeffff;

// The default value means reserved but not committed, which is why new and decommitted pages are
// simply value-initialised.
struct PageState {
    bool committed = false;
    DWORD protect = 0;
};

// One mapping made by reserve(). size is a multiple of the page size and pages has exactly size /
// kPage entries, with entry i describing the page at base + i * kPage.
struct Reservation {
    SIZE_T size;
    // The protection asked for when the range was reserved. Later commits and VirtualProtect leave
    // it unchanged; VirtualQuery reports it.
    DWORD allocationProtect;
    std::vector<PageState> pages;
};

struct Space {
    // Held over both the host call and the table update, so the two cannot drift apart between
    // threads.
    std::mutex lock;
    std::map<UINT_PTR, Reservation> reservations;  // by base address
};

// Made on first use and never destroyed, so memory calls during program exit still find the table.
Space& space() {
    static Space* instance = new Space;
    return *instance;
}

// The unit must be a power of two for the mask to work. With 4096, 0x12345 goes down to 0x12000
// and up to 0x13000; an exact multiple stays put.
UINT_PTR roundDown(UINT_PTR v, SIZE_T unit) { return v & ~static_cast<UINT_PTR>(unit - 1); }
UINT_PTR roundUp(UINT_PTR v, SIZE_T unit) { return roundDown(v + unit - 1, unit); }

// Returns false so that a caller can set the error and leave in one statement; those that return a
// pointer or a count put their own value after a comma.
bool fail(DWORD error) {
    SetLastError(error);
    return false;
}

// The host protection of a page protection; false for one we do not know.
bool hostProtection(DWORD protect, int& prot) {
    // PAGE_NOCACHE is ignored for the host but stays in the value recorded for the page. Any other
    // extra flag makes the value unknown, and prot is then left unset.
    switch (protect & ~static_cast<DWORD>(PAGE_NOCACHE)) {
        case PAGE_NOACCESS: prot = PROT_NONE; return true;
        case PAGE_READONLY: prot = PROT_READ; return true;
        case PAGE_READWRITE:
        // The mappings are private, so copy-on-write needs nothing beyond plain write access.
        case PAGE_WRITECOPY: prot = PROT_READ | PROT_WRITE; return true;
        case PAGE_EXECUTE: prot = PROT_EXEC; return true;
        case PAGE_EXECUTE_READ: prot = PROT_READ | PROT_EXEC; return true;
        case PAGE_EXECUTE_READWRITE:
        case PAGE_EXECUTE_WRITECOPY: prot = PROT_READ | PROT_WRITE | PROT_EXEC; return true;
        default: return false;
    }
}

// The reservation holding [address, address + size), or end().
std::map<UINT_PTR, Reservation>::iterator findReservation(Space& s, UINT_PTR address, SIZE_T size) {
    // Reservations do not overlap, so the last one starting at or below address is the only
    // candidate; upper_bound gives the one after it.
    auto it = s.reservations.upper_bound(address);
    if (it == s.reservations.begin()) return s.reservations.end();
    --it;
    // Compares offsets instead of adding address and size, which could wrap. With base 0x20000 and
    // size 0x3000, a request for 0x2000 bytes at 0x22000 has 0x1000 left and is refused.
    if (address - it->first >= it->second.size || size > it->second.size - (address - it->first)) return s.reservations.end();
    return it;
}

// Maps an inaccessible region of `size` bytes at a 64 KiB boundary (at
// `wanted` when non-zero); 0 on failure with the last error set.
UINT_PTR mapReservation(UINT_PTR wanted, SIZE_T size) {
    constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
    if (wanted) {
        // Plain MAP_FIXED would silently replace whatever is mapped there; this flag makes the
        // call fail instead.
        void* p = mmap(reinterpret_cast<void*>(wanted), size, PROT_NONE, kFlags | MAP_FIXED_NOREPLACE, -1, 0);
        if (p == MAP_FAILED) return fail(ERROR_INVALID_ADDRESS), 0;
        if (reinterpret_cast<UINT_PTR>(p) != wanted) {  // a kernel without MAP_FIXED_NOREPLACE takes it as a hint
            munmap(p, size);
            return fail(ERROR_INVALID_ADDRESS), 0;
        }
        return wanted;
    }
    // The host aligns only to its page, so 64 KiB more is mapped and the surplus cut off. If raw
    // is 0x7f0000013000, base becomes 0x7f0000020000, 0xd000 bytes go in front and 0x3000 behind.
    void* p = mmap(nullptr, size + kGranularity, PROT_NONE, kFlags, -1, 0);
    if (p == MAP_FAILED) return fail(ERROR_NOT_ENOUGH_MEMORY), 0;
    UINT_PTR raw = reinterpret_cast<UINT_PTR>(p);
    UINT_PTR base = roundUp(raw, kGranularity);
    if (base > raw) munmap(p, base - raw);
    UINT_PTR tail = base + size;
    UINT_PTR rawEnd = raw + size + kGranularity;
    if (rawEnd > tail) munmap(reinterpret_cast<void*>(tail), rawEnd - tail);
    return base;
}

// Sets the protection and marks the pages committed. The range must be page-aligned and inside r.
// Pages already committed keep their contents, so VirtualProtect uses this too.
bool commitPages(Reservation& r, UINT_PTR base, UINT_PTR address, SIZE_T size, DWORD protect, int prot) {
    if (mprotect(reinterpret_cast<void*>(address), size, prot) != 0) return fail(ERROR_NOT_ENOUGH_MEMORY);
    // Reached after mprotect succeeds, so a failure leaves the records alone. For base 0x20000,
    // address 0x22000 and size 0x2000, entries 2 and 3 are set.
    for (SIZE_T i = (address - base) / kPage, n = 0; n < size / kPage; ++i, ++n) r.pages[i] = {true, protect};
    return true;
}

// Replaces pages by fresh inaccessible ones: their contents are gone.
bool decommitPages(Reservation& r, UINT_PTR base, UINT_PTR address, SIZE_T size) {
    // MAP_FIXED swaps the pages in one call. Unmapping first would leave a gap that another
    // mapping in the process could take.
    void* p = mmap(reinterpret_cast<void*>(address), size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
    if (p == MAP_FAILED) return fail(ERROR_NOT_ENOUGH_MEMORY);
    for (SIZE_T i = (address - base) / kPage, n = 0; n < size / kPage; ++i, ++n) r.pages[i] = {};
    return true;
}

LPVOID reserve(Space& s, UINT_PTR address, SIZE_T size, DWORD type, DWORD protect, int prot) {
    UINT_PTR base = roundDown(address, kGranularity);
    // The length must cover the part skipped by rounding the start down: 0x1000 bytes at 0x23000
    // become base 0x20000 and length 0x4000. It is computed before base is replaced by the address
    // obtained.
    SIZE_T length = roundUp(address + size, kPage) - base;
    base = mapReservation(base, length);
    if (!base) return nullptr;
    Reservation r{length, protect, std::vector<PageState>(length / kPage)};
    // Commits the whole rounded range, not just the bytes asked for. On failure the mapping is
    // removed here, as no table entry exists yet through which it could be released.
    if ((type & MEM_COMMIT) && !commitPages(r, base, base, length, protect, prot)) {
        munmap(reinterpret_cast<void*>(base), length);
        return nullptr;
    }
    s.reservations.emplace(base, std::move(r));
    return reinterpret_cast<LPVOID>(base);
}

// Commits every page the range touches: two bytes at 0x20fff take the pages at 0x20000 and
// 0x21000. They must lie in one reservation. The result is the start of the first page, not the
// address passed in.
LPVOID commit(Space& s, UINT_PTR address, SIZE_T size, DWORD protect, int prot) {
    UINT_PTR first = roundDown(address, kPage);
    SIZE_T length = roundUp(address + size, kPage) - first;
    auto it = findReservation(s, first, length);
    if (it == s.reservations.end()) return fail(ERROR_INVALID_ADDRESS), nullptr;
    if (!commitPages(it->second, it->first, first, length, protect, prot)) return nullptr;
    return reinterpret_cast<LPVOID>(first);
}

LPVOID allocate(UINT_PTR address, SIZE_T size, DWORD type, DWORD protect) {
    int prot;
    // MEM_TOP_DOWN is accepted but does not influence where the range is placed.
    constexpr DWORD kKnown = MEM_COMMIT | MEM_RESERVE | MEM_TOP_DOWN;
    if (size == 0 || (type & ~kKnown) || !(type & (MEM_COMMIT | MEM_RESERVE)) || !hostProtection(protect, prot))
        return fail(ERROR_INVALID_PARAMETER), nullptr;
    // The size is compared with the room left above address, so the sum cannot wrap. A zero
    // address skips this, as the host then chooses the place.
    if (address && (address < kMinimumAddress || address > kMaximumAddress || size > kMaximumAddress - address))
        return fail(ERROR_INVALID_ADDRESS), nullptr;
    Space& s = space();
    std::lock_guard guard(s.lock);
    // The page vector and the map allocate and may throw; VirtualAlloc is noexcept, so an escaping
    // exception would end the program.
    try {
        // Committing with no address reserves as well, as on Windows.
        if ((type & MEM_RESERVE) || !address) return reserve(s, address, size, type | MEM_RESERVE, protect, prot);
        return commit(s, address, size, protect, prot);
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY), nullptr;
    }
}

BOOL release(UINT_PTR address, SIZE_T size) {
    Space& s = space();
    std::lock_guard guard(s.lock);
    auto it = s.reservations.find(address);
    // A reservation is given back whole: the address must be its exact base and the size zero.
    if (size != 0 || it == s.reservations.end()) return fail(ERROR_INVALID_PARAMETER);
    // Unmapping and erasing happen under one lock. Otherwise another thread could be given the
    // same base while the old entry was still in the map.
    munmap(reinterpret_cast<void*>(it->first), it->second.size);
    s.reservations.erase(it);
    return TRUE;
}

BOOL decommit(UINT_PTR address, SIZE_T size) {
    Space& s = space();
    std::lock_guard guard(s.lock);
    UINT_PTR first = roundDown(address, kPage);
    // Looks up one page first, because a size of zero takes its length from the reservation found.
    auto it = findReservation(s, first, kPage);
    if (it == s.reservations.end()) return fail(ERROR_INVALID_ADDRESS);
    // Size zero from the base decommits the whole reservation.
    if (size == 0 && first != it->first) return fail(ERROR_INVALID_PARAMETER);
    SIZE_T length = size == 0 ? it->second.size : roundUp(address + size, kPage) - first;
    // The range must end inside the same reservation. Pages that are not committed are no error;
    // they are simply replaced again.
    if (findReservation(s, first, length) != it) return fail(ERROR_INVALID_PARAMETER);
    return decommitPages(it->second, it->first, first, length);
}

// Describes an address no reservation of ours holds, from the host's map.
bool describeForeign(UINT_PTR address, MEMORY_BASIC_INFORMATION& info) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    // The host lists mappings by rising address, so the first line ending above address decides
    // the answer.
    while (std::getline(maps, line)) {
        unsigned long long start = 0, end = 0;
        char perms[5] = {};
        unsigned long long offset = 0, inode = 0;
        char dev[16] = {};
        // The range and permissions are enough; a line that yields fewer than three fields is
        // skipped.
        if (std::sscanf(line.c_str(), "%llx-%llx %4s %llx %15s %llu", &start, &end, perms, &offset, dev, &inode) < 3) continue;
        // The address lies in the gap before this mapping, so the free region runs from its page
        // up to start.
        if (address < start) {
            info.BaseAddress = reinterpret_cast<PVOID>(roundDown(address, kPage));
            info.AllocationBase = nullptr;
            info.RegionSize = static_cast<SIZE_T>(start - roundDown(address, kPage));
            info.State = MEM_FREE;
            info.Protect = PAGE_NOACCESS;
            return true;
        }
        if (address < end) {
            bool r = perms[0] == 'r', w = perms[1] == 'w', x = perms[2] == 'x';
            // Write access is reported as read and write, since there is no write-only page
            // protection.
            DWORD protect = x ? (w ? PAGE_EXECUTE_READWRITE : r ? PAGE_EXECUTE_READ : PAGE_EXECUTE)
                              : (w ? PAGE_READWRITE : r ? PAGE_READONLY : PAGE_NOACCESS);
            info.BaseAddress = reinterpret_cast<PVOID>(roundDown(address, kPage));
            info.AllocationBase = reinterpret_cast<PVOID>(start);
            info.AllocationProtect = protect;
            info.RegionSize = static_cast<SIZE_T>(end - roundDown(address, kPage));
            info.State = MEM_COMMIT;
            info.Protect = protect;
            // A non-zero inode means a file lies behind the mapping; executable file mappings are
            // reported as images.
            info.Type = inode ? (x ? MEM_IMAGE : MEM_MAPPED) : MEM_PRIVATE;
            return true;
        }
    }
    // The address is above the last mapping listed; VirtualQuery then describes the free space
    // itself.
    return false;
}

// Reports the run of like pages from the queried page onwards, never looking back. With pages 0
// and 1 committed alike and 2 to 15 reserved, a query in page 1 gives 0x1000 bytes and one in page
// 2 gives 0xe000. The address must lie in r.
void describeOurs(const Reservation& r, UINT_PTR base, UINT_PTR address, MEMORY_BASIC_INFORMATION& info) {
    UINT_PTR page = roundDown(address, kPage);
    SIZE_T i = (page - base) / kPage;
    const PageState first = r.pages[i];
    SIZE_T n = 1;
    while (i + n < r.pages.size() && r.pages[i + n].committed == first.committed && r.pages[i + n].protect == first.protect) ++n;
    info.BaseAddress = reinterpret_cast<PVOID>(page);
    info.AllocationBase = reinterpret_cast<PVOID>(base);
    info.AllocationProtect = r.allocationProtect;
    info.RegionSize = n * kPage;
    info.State = first.committed ? MEM_COMMIT : MEM_RESERVE;
    // A page that is only reserved has no protection of its own, so 0 is reported.
    info.Protect = first.committed ? first.protect : 0;
    info.Type = MEM_PRIVATE;
}

}  // namespace

DX_API void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo) noexcept {
    if (!lpSystemInfo) return;
    SYSTEM_INFO info{};
    info.u.s.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    info.dwPageSize = kPage;
    info.lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(kMinimumAddress);
    info.lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(kMaximumAddress);
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 when it cannot tell; one processor is then reported.
    info.dwNumberOfProcessors = cpus > 0 ? static_cast<DWORD>(cpus) : 1;
    // One bit per processor, so 4 gives 0xf. Shifting by 64 or more would be undefined, hence the
    // separate case.
    info.dwActiveProcessorMask = info.dwNumberOfProcessors >= 64 ? ~DWORD_PTR{0} : (DWORD_PTR{1} << info.dwNumberOfProcessors) - 1;
    info.dwProcessorType = PROCESSOR_INTEL_PENTIUM;
    info.dwAllocationGranularity = kGranularity;
    info.wProcessorLevel = 6;
    *lpSystemInfo = info;
}

DX_API LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect) noexcept {
    return allocate(reinterpret_cast<UINT_PTR>(lpAddress), dwSize, flAllocationType, flProtect);
}

DX_API BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType) noexcept {
    UINT_PTR address = reinterpret_cast<UINT_PTR>(lpAddress);
    // The type is compared whole, so a combination of the two flags matches neither branch and is
    // refused.
    if (dwFreeType == MEM_RELEASE) return release(address, dwSize);
    if (dwFreeType == MEM_DECOMMIT) return decommit(address, dwSize);
    return fail(ERROR_INVALID_PARAMETER);
}

DX_API BOOL VirtualProtect(LPVOID lpAddress, SIZE_T dwSize, DWORD flNewProtect, PDWORD lpflOldProtect) noexcept {
    int prot;
    if (!lpflOldProtect || dwSize == 0 || !hostProtection(flNewProtect, prot)) return fail(ERROR_INVALID_PARAMETER);
    UINT_PTR address = reinterpret_cast<UINT_PTR>(lpAddress);
    UINT_PTR first = roundDown(address, kPage);
    SIZE_T length = roundUp(address + dwSize, kPage) - first;
    Space& s = space();
    std::lock_guard guard(s.lock);
    auto it = findReservation(s, first, length);
    if (it == s.reservations.end()) return fail(ERROR_INVALID_ADDRESS);
    Reservation& r = it->second;
    SIZE_T i = (first - it->first) / kPage;
    // All pages are checked before any is changed, so a range with an uncommitted page fails
    // without effect.
    for (SIZE_T n = 0; n < length / kPage; ++n)
        if (!r.pages[i + n].committed) return fail(ERROR_INVALID_ADDRESS);
    // The old protection of the first page stands for the range, and must be read before
    // commitPages overwrites it.
    DWORD old = r.pages[i].protect;
    if (!commitPages(r, it->first, first, length, flNewProtect, prot)) return FALSE;
    *lpflOldProtect = old;
    return TRUE;
}

DX_API SIZE_T VirtualQuery(LPCVOID lpAddress, PMEMORY_BASIC_INFORMATION lpBuffer, SIZE_T dwLength) noexcept {
    UINT_PTR address = reinterpret_cast<UINT_PTR>(lpAddress);
    if (!lpBuffer || dwLength < sizeof(MEMORY_BASIC_INFORMATION) || address > kMaximumAddress) return fail(ERROR_INVALID_PARAMETER), 0;
    MEMORY_BASIC_INFORMATION info{};
    {
        Space& s = space();
        std::lock_guard guard(s.lock);
        // The lock covers just this lookup and is released before the slower reading of the host's
        // map.
        auto it = findReservation(s, address, 1);
        if (it != s.reservations.end()) {
            describeOurs(it->second, it->first, address, info);
            *lpBuffer = info;
            // Success is the number of bytes filled in; failures return 0.
            return sizeof info;
        }
    }
    // Reading the map builds strings and may throw, which must not leave a noexcept function.
    try {
        if (!describeForeign(address, info)) {
            info.BaseAddress = reinterpret_cast<PVOID>(roundDown(address, kPage));
            // Free space up to the last usable address: for the page 0x7ffffffef000 this gives
            // 0x1000.
            info.RegionSize = kMaximumAddress + 1 - roundDown(address, kPage);
            info.State = MEM_FREE;
            info.Protect = PAGE_NOACCESS;
        }
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY), 0;
    }
    *lpBuffer = info;
    return sizeof info;
}
