// Heaps: each heap owns the blocks allocated from it and frees them all when
// destroyed. A heap with a maximum size refuses to grow past it. Every heap
// serialises its calls, HEAP_NO_SERIALIZE or not: it costs little and makes
// a caller's mistake harmless.
#include "win/memory.h"

#include "dx/handles.h"
#include "win/errors.h"

#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <unordered_map>

namespace {

constexpr DWORD kKnownAllocFlags = HEAP_NO_SERIALIZE | HEAP_GENERATE_EXCEPTIONS | HEAP_ZERO_MEMORY | HEAP_REALLOC_IN_PLACE_ONLY;

class Heap : public dx::KernelObject {
public:
    Heap(SIZE_T maximum, bool permanent) : KernelObject(dx::HandleKind::Heap), maximum_(maximum), permanent_(permanent) {}
    ~Heap() override {
        for (auto& [p, size] : blocks_) std::free(const_cast<void*>(p));
    }

    bool permanent() const { return permanent_; }

    void* allocate(SIZE_T bytes, bool zero) {
        std::lock_guard guard(lock_);
        if (!fits(0, bytes)) return nullptr;
        SIZE_T n = bytes ? bytes : 1;
        void* p = zero ? std::calloc(1, n) : std::malloc(n);
        if (!p) return outOfMemory();
        blocks_[p] = bytes;
        used_ += bytes;
        return p;
    }

    void* reallocate(void* p, SIZE_T bytes, bool zero, bool inPlaceOnly) {
        std::lock_guard guard(lock_);
        auto it = blocks_.find(p);
        if (it == blocks_.end()) return invalidBlock();
        SIZE_T oldSize = it->second;
        if (!fits(oldSize, bytes)) return nullptr;
        SIZE_T n = bytes ? bytes : 1;
        void* out = p;
        if (n > malloc_usable_size(p)) {
            if (inPlaceOnly) return outOfMemory();
            out = std::realloc(p, n);
            if (!out) return outOfMemory();
            blocks_.erase(it);
        }
        if (zero && bytes > oldSize) std::memset(static_cast<BYTE*>(out) + oldSize, 0, bytes - oldSize);
        blocks_[out] = bytes;
        used_ = used_ - oldSize + bytes;
        return out;
    }

    bool release(void* p) {
        std::lock_guard guard(lock_);
        auto it = blocks_.find(p);
        if (it == blocks_.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        used_ -= it->second;
        blocks_.erase(it);
        std::free(p);
        return true;
    }

    SIZE_T sizeOf(const void* p) {
        std::lock_guard guard(lock_);
        auto it = blocks_.find(p);
        if (it == blocks_.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return static_cast<SIZE_T>(-1);
        }
        return it->second;
    }

private:
    bool fits(SIZE_T oldSize, SIZE_T newSize) {
        if (maximum_ == 0 || newSize <= oldSize || newSize - oldSize <= maximum_ - used_) return true;
        outOfMemory();
        return false;
    }
    static void* outOfMemory() {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    static void* invalidBlock() {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }

    std::mutex lock_;
    std::unordered_map<const void*, SIZE_T> blocks_;
    SIZE_T maximum_;  // 0: growable
    SIZE_T used_ = 0;
    bool permanent_;
};

std::shared_ptr<Heap> heapOf(HANDLE h) { return dx::handleGet<Heap>(h, dx::HandleKind::Heap); }

bool flagsKnown(DWORD flags) {
    if (flags & ~kKnownAllocFlags) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

}  // namespace

DX_API HANDLE HeapCreate(DWORD flOptions, SIZE_T dwInitialSize, SIZE_T dwMaximumSize) noexcept {
    if (dwMaximumSize && dwInitialSize > dwMaximumSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        return dx::handleInsert(std::make_shared<Heap>(dwMaximumSize, false));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API HANDLE GetProcessHeap() noexcept {
    static HANDLE processHeap = dx::handleInsert(std::make_shared<Heap>(0, true));
    return processHeap;
}

// The process heap lives as long as the process.
DX_API BOOL HeapDestroy(HANDLE hHeap) noexcept {
    std::shared_ptr<Heap> heap = heapOf(hHeap);
    if (!heap) return FALSE;
    if (heap->permanent()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    dx::handleRemove(hHeap);
    return TRUE;
}

DX_API LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) noexcept {
    std::shared_ptr<Heap> heap = heapOf(hHeap);
    if (!heap || !flagsKnown(dwFlags)) return nullptr;
    try {
        return heap->allocate(dwBytes, dwFlags & HEAP_ZERO_MEMORY);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API LPVOID HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) noexcept {
    std::shared_ptr<Heap> heap = heapOf(hHeap);
    if (!heap || !flagsKnown(dwFlags)) return nullptr;
    if (!lpMem) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        return heap->reallocate(lpMem, dwBytes, dwFlags & HEAP_ZERO_MEMORY, dwFlags & HEAP_REALLOC_IN_PLACE_ONLY);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem) noexcept {
    std::shared_ptr<Heap> heap = heapOf(hHeap);
    if (!heap) return FALSE;
    if (!lpMem) return TRUE;
    return heap->release(lpMem) ? TRUE : FALSE;
}

DX_API SIZE_T HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem) noexcept {
    std::shared_ptr<Heap> heap = heapOf(hHeap);
    if (!heap) return static_cast<SIZE_T>(-1);
    return heap->sizeOf(lpMem);
}
