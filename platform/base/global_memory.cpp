// Global and local memory objects. Both families share one implementation,
// as they do on Win32: fixed blocks are plain pointers known to a registry,
// moveable blocks are handle-table objects with a lock count.
#include "win/memory.h"

#include "dx/handles.h"
#include "win/errors.h"

#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <unordered_map>

namespace {

// Implements the Global and Local allocation calls over malloc, with a handle being either the
// block's own address (fixed) or a handle-table entry (moveable). Operations ask the registry
// about fixed blocks first and fall back to the handle table, where a MovableBlock holds the data
// pointer, size and lock count. The registry must follow each change of address, because it is
// what tells a fixed pointer from a handle and what finds the handle for a data pointer. Where
// both locks are needed, the block's lock is taken before the registry's; taking them the other
// way round could deadlock.
constexpr UINT kMaxLockCount = 0xff;

// Owns the bytes behind a moveable handle and frees them when the last reference goes, so a call
// still holding the shared pointer keeps them alive. The mutex guards the mutable fields once the
// block is reachable through its handle.
class MovableBlock : public dx::KernelObject {
public:
    explicit MovableBlock(dx::HandleKind kind) : KernelObject(kind) {}
    ~MovableBlock() override { std::free(data); }

    std::mutex lock;
    void* data = nullptr;  // null when discarded
    SIZE_T size = 0;
    UINT lockCount = 0;
    bool discardable = false;
};

// Fixed blocks by address (with their requested sizes), and the data address
// of every moveable block for GlobalHandle.
struct Registry {
    std::mutex lock;
    std::unordered_map<const void*, SIZE_T> fixed;
    std::unordered_map<const void*, HANDLE> movableData;
};

Registry& registry() {
    static Registry* instance = new Registry;  // used by static destructors of other libraries
    return *instance;
}

bool isFixed(const void* p, SIZE_T* size = nullptr) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto it = r.fixed.find(p);
    if (it == r.fixed.end()) return false;
    // The size is written only when the block is found; callers rely on the return value before
    // reading it.
    if (size) *size = it->second;
    return true;
}

std::shared_ptr<MovableBlock> movable(HANDLE h) {
    std::shared_ptr<dx::KernelObject> object = dx::handleLookup(h);
    // Both kinds are accepted, so a Global call also works on a handle from a Local call and the
    // reverse. The check also makes the cast below valid, since the table can hold other kinds of
    // object.
    if (!object || (object->kind() != dx::HandleKind::GlobalMemory && object->kind() != dx::HandleKind::LocalMemory))
        return nullptr;
    return std::static_pointer_cast<MovableBlock>(object);
}

void* allocateBytes(SIZE_T bytes, bool zero) {
    // malloc(0) may return null, which would look like a failure, so an empty request still gets
    // one byte and an address of its own.
    SIZE_T n = bytes ? bytes : 1;
    void* p = zero ? std::calloc(1, n) : std::malloc(n);
    if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

// Resizes a block, moving it only when allowed; zeroes the grown part on request.
void* resizeBytes(void* p, SIZE_T oldSize, SIZE_T newSize, bool mayMove, bool zero) {
    SIZE_T n = newSize ? newSize : 1;
    void* out;
    // The allocator often hands out more than was asked for, so a block can grow within that
    // slack, or shrink, without changing its address. That is the only growth allowed when the
    // block must not move.
    if (n <= malloc_usable_size(p)) {
        out = p;
    } else if (!mayMove) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    } else {
        out = std::realloc(p, n);
        // A failed realloc leaves the old block intact, so the caller's pointer and records remain
        // valid.
        if (!out) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    // Clearing starts at the old requested size, not at the usable size: growing from 10 to 20
    // clears bytes 10 to 19. It is needed in place too, since the slack may hold old data.
    if (zero && newSize > oldSize) std::memset(static_cast<BYTE*>(out) + oldSize, 0, newSize - oldSize);
    return out;
}

HANDLE allocate(dx::HandleKind kind, UINT flags, SIZE_T bytes) {
    bool zero = flags & GMEM_ZEROINIT;
    if (!(flags & GMEM_MOVEABLE)) {
        void* p = allocateBytes(bytes, zero);
        if (!p) return nullptr;
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        r.fixed[p] = bytes;
        return p;
    }
    auto block = std::make_shared<MovableBlock>(kind);
    block->discardable = flags & GMEM_DISCARDABLE;
    if (bytes) {  // a zero-byte moveable object starts out discarded
        block->data = allocateBytes(bytes, zero);
        if (!block->data) return nullptr;
        block->size = bytes;
    }
    // Read before the move below, which leaves block empty.
    void* data = block->data;
    HANDLE h = dx::handleInsert(std::move(block));
    if (h && data) {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        r.movableData[data] = h;
    }
    return h;
}

void forgetData(const void* data) {
    if (!data) return;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.movableData.erase(data);
}

void rememberData(const void* data, HANDLE h) {
    if (!data) return;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.movableData[data] = h;
}

HANDLE freeMemory(HANDLE h) {
    if (!h) return nullptr;
    {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        auto it = r.fixed.find(h);
        if (it != r.fixed.end()) {
            // The entry goes before the memory does, under the same lock. Otherwise another thread
            // could be given the same address and have its new entry erased.
            r.fixed.erase(it);
            std::free(h);
            return nullptr;
        }
    }
    std::shared_ptr<MovableBlock> block = movable(h);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        // Handing the handle back signals failure; success returns null.
        return h;
    }
    {
        std::lock_guard guard(block->lock);
        // The address is forgotten while the data still exists, because once freed it may be given
        // to another block.
        forgetData(block->data);
    }
    dx::handleRemove(h);
    return nullptr;
}

LPVOID lockMemory(HANDLE h) {
    // A fixed block's handle is its address, so there is nothing to count.
    if (isFixed(h)) return h;
    std::shared_ptr<MovableBlock> block = movable(h);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::lock_guard guard(block->lock);
    if (!block->data) {
        SetLastError(ERROR_DISCARDED);
        return nullptr;
    }
    // The count stops at 255 because flagsOf reports it in the low eight bits; further locks still
    // return the pointer.
    if (block->lockCount < kMaxLockCount) ++block->lockCount;
    return block->data;
}

BOOL unlockMemory(HANDLE h) {
    if (isFixed(h)) return TRUE;  // fixed memory is always locked
    std::shared_ptr<MovableBlock> block = movable(h);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard guard(block->lock);
    if (block->lockCount == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--block->lockCount == 0) {
        // FALSE covers two outcomes, told apart by the last error. After two locks, the first
        // unlock returns TRUE, the second FALSE with NO_ERROR, and a third FALSE with
        // ERROR_NOT_LOCKED.
        SetLastError(NO_ERROR);
        return FALSE;
    }
    return TRUE;
}

SIZE_T sizeOf(HANDLE h) {
    SIZE_T size;
    // This is the size that was asked for, not what the allocator reserved. A discarded block
    // gives 0 without an error.
    if (isFixed(h, &size)) return size;
    std::shared_ptr<MovableBlock> block = movable(h);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    std::lock_guard guard(block->lock);
    return block->size;
}

UINT flagsOf(HANDLE h) {
    if (isFixed(h)) return 0;
    std::shared_ptr<MovableBlock> block = movable(h);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GMEM_INVALID_HANDLE;
    }
    std::lock_guard guard(block->lock);
    // The lock count forms the low byte and the state bits are added above it.
    UINT flags = block->lockCount;
    if (block->discardable) flags |= GMEM_DISCARDABLE;
    if (!block->data) flags |= GMEM_DISCARDED;
    return flags;
}

HANDLE handleOf(LPCVOID p) {
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // Only the exact start of a block is known; a pointer into its middle is reported as invalid.
    if (r.fixed.count(p)) return const_cast<void*>(p);
    auto it = r.movableData.find(p);
    if (it != r.movableData.end()) return it->second;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

// A fixed block becomes moveable under GMEM_MODIFY | GMEM_MOVEABLE: its
// bytes stay where they are and a handle now names them.
HANDLE makeMovable(dx::HandleKind kind, HANDLE p, SIZE_T size, UINT flags) {
    auto block = std::make_shared<MovableBlock>(kind);
    block->data = p;
    block->size = size;
    block->discardable = flags & GMEM_DISCARDABLE;
    Registry& r = registry();
    // Held across both map changes, so handleOf finds the address either as fixed or as moveable
    // data, never in neither map.
    std::lock_guard guard(r.lock);
    HANDLE h = dx::handleInsert(block);
    if (!h) {
        // Clearing the pointer stops the block's destructor from freeing memory the caller still
        // owns.
        block->data = nullptr;  // the fixed block stays as it was
        return nullptr;
    }
    r.fixed.erase(p);
    r.movableData[p] = h;
    return h;
}

HANDLE reallocFixed(dx::HandleKind kind, HANDLE p, SIZE_T oldSize, SIZE_T bytes, UINT flags) {
    // With GMEM_MODIFY the byte count is ignored and only attributes change. Without it,
    // GMEM_MOVEABLE merely permits a new address, and the result is still a fixed block.
    if (flags & GMEM_MODIFY) return (flags & GMEM_MOVEABLE) ? makeMovable(kind, p, oldSize, flags) : p;
    void* out = resizeBytes(p, oldSize, bytes, flags & GMEM_MOVEABLE, flags & GMEM_ZEROINIT);
    if (!out) return nullptr;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // Erase first, then insert: when the block was resized in place both addresses are equal, and
    // the other order would drop the entry.
    r.fixed.erase(p);
    r.fixed[out] = bytes;
    return out;
}

HANDLE reallocMovable(HANDLE h, MovableBlock& block, SIZE_T bytes, UINT flags) {
    std::lock_guard guard(block.lock);
    if (flags & GMEM_MODIFY) {
        // The attribute can be added here but not taken away.
        if (flags & GMEM_DISCARDABLE) block.discardable = true;
        return h;
    }
    if (bytes == 0) {  // discards the contents; the handle stays valid
        // A locked block may have its pointer in use, so its contents cannot be discarded.
        if (block.lockCount) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        forgetData(block.data);
        std::free(block.data);
        block.data = nullptr;
        block.size = 0;
        return h;
    }
    bool zero = flags & GMEM_ZEROINIT;
    void* out;
    // A discarded block gets new storage under its old handle; its former contents do not come
    // back.
    if (!block.data) {
        out = allocateBytes(bytes, zero);
    } else {
        // While locked, callers hold the raw address, so the data stays put unless GMEM_MOVEABLE
        // explicitly allows a move.
        bool mayMove = block.lockCount == 0 || (flags & GMEM_MOVEABLE);
        out = resizeBytes(block.data, block.size, bytes, mayMove, zero);
    }
    // On failure the block keeps its old data and size, and the handle stays usable.
    if (!out) return nullptr;
    if (out != block.data) {
        forgetData(block.data);
        rememberData(out, h);
    }
    block.data = out;
    block.size = bytes;
    return h;
}

HANDLE reallocMemory(dx::HandleKind kind, HANDLE h, SIZE_T bytes, UINT flags) {
    SIZE_T oldSize;
    // The kind matters only if a fixed block turns moveable; an existing handle keeps the kind it
    // was created with.
    if (h && isFixed(h, &oldSize)) return reallocFixed(kind, h, oldSize, bytes, flags);
    std::shared_ptr<MovableBlock> block = movable(h);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return reallocMovable(h, *block, bytes, flags);
}

// The bookkeeping allocates too; running out of memory there fails the call.
template <class F>
HANDLE guarded(F f) {
    try {
        return f();
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

}  // namespace

DX_API HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) noexcept { return guarded([&] { return allocate(dx::HandleKind::GlobalMemory, uFlags, dwBytes); }); }
DX_API HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) noexcept {
    return guarded([&] { return reallocMemory(dx::HandleKind::GlobalMemory, hMem, dwBytes, uFlags); });
}
DX_API HGLOBAL GlobalFree(HGLOBAL hMem) noexcept { return freeMemory(hMem); }
DX_API LPVOID GlobalLock(HGLOBAL hMem) noexcept { return lockMemory(hMem); }
DX_API BOOL GlobalUnlock(HGLOBAL hMem) noexcept { return unlockMemory(hMem); }
DX_API SIZE_T GlobalSize(HGLOBAL hMem) noexcept { return sizeOf(hMem); }
DX_API UINT GlobalFlags(HGLOBAL hMem) noexcept { return flagsOf(hMem); }
DX_API HGLOBAL GlobalHandle(LPCVOID pMem) noexcept { return handleOf(pMem); }

DX_API HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) noexcept {
    // LMEM_DISCARDABLE spans several bits; the shared code knows one.
    UINT flags = (uFlags & ~LMEM_DISCARDABLE) | ((uFlags & LMEM_DISCARDABLE) ? GMEM_DISCARDABLE : 0);
    return guarded([&] { return allocate(dx::HandleKind::LocalMemory, flags, uBytes); });
}
DX_API HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) noexcept {
    // Any one of the Local bits is enough to set the shared flag, as in LocalAlloc.
    UINT flags = (uFlags & ~LMEM_DISCARDABLE) | ((uFlags & LMEM_DISCARDABLE) ? GMEM_DISCARDABLE : 0);
    return guarded([&] { return reallocMemory(dx::HandleKind::LocalMemory, hMem, uBytes, flags); });
}
DX_API HLOCAL LocalFree(HLOCAL hMem) noexcept { return freeMemory(hMem); }
DX_API LPVOID LocalLock(HLOCAL hMem) noexcept { return lockMemory(hMem); }
DX_API BOOL LocalUnlock(HLOCAL hMem) noexcept { return unlockMemory(hMem); }
DX_API SIZE_T LocalSize(HLOCAL hMem) noexcept { return sizeOf(hMem); }
DX_API UINT LocalFlags(HLOCAL hMem) noexcept {
    UINT flags = flagsOf(hMem);
    // Turns the shared flag back into the Local form: 0x102, discardable with two locks, becomes
    // 0xF02.
    if (flags & GMEM_DISCARDABLE) flags = (flags & ~GMEM_DISCARDABLE) | LMEM_DISCARDABLE;
    return flags;
}
DX_API HLOCAL LocalHandle(LPCVOID pMem) noexcept { return handleOf(pMem); }
