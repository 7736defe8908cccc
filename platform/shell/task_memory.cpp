// The task allocator and the apartment calls. Blocks carry their size in a
// header so GetSize and Realloc can answer without a table.
#include "win/com.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr DWORD kBlockMagic = 0x4B534154;  // "TASK"

struct alignas(16) BlockHeader {
    SIZE_T size;
    DWORD magic;
};

BlockHeader* headerOf(void* pv) { return pv ? static_cast<BlockHeader*>(pv) - 1 : nullptr; }

void* allocate(SIZE_T cb) {
    if (cb > (SIZE_T(1) << 40)) return nullptr;
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + cb));
    if (!header) return nullptr;
    header->size = cb;
    header->magic = kBlockMagic;
    return header + 1;
}

void release(void* pv) {
    BlockHeader* header = headerOf(pv);
    if (!header) return;
    header->magic = 0;
    std::free(header);
}

void* reallocate(void* pv, SIZE_T cb) {
    if (!pv) return allocate(cb);
    if (cb == 0) {
        release(pv);
        return nullptr;
    }
    void* moved = allocate(cb);
    if (!moved) return nullptr;  // the old block stays valid, as documented
    std::memcpy(moved, pv, std::min(cb, headerOf(pv)->size));
    release(pv);
    return moved;
}

// The process's one task allocator; it is never freed, so its counts do nothing.
class TaskAllocator final : public IMalloc {
public:
    HRESULT QueryInterface(REFIID, void** ppvObject) noexcept override {
        if (!ppvObject) return E_POINTER;
        *ppvObject = this;  // IUnknown and IMalloc are the only interfaces asked of it
        return S_OK;
    }
    ULONG AddRef() noexcept override { return 2; }
    ULONG Release() noexcept override { return 1; }
    void* Alloc(SIZE_T cb) noexcept override { return allocate(cb); }
    void* Realloc(void* pv, SIZE_T cb) noexcept override { return reallocate(pv, cb); }
    void Free(void* pv) noexcept override { release(pv); }
    SIZE_T GetSize(void* pv) noexcept override { return pv ? headerOf(pv)->size : static_cast<SIZE_T>(-1); }
    INT DidAlloc(void* pv) noexcept override { return pv ? (headerOf(pv)->magic == kBlockMagic ? 1 : 0) : -1; }
    void HeapMinimize() noexcept override {}
};

TaskAllocator taskAllocator;

thread_local int apartmentCount = 0;

}  // namespace

DX_API LPVOID CoTaskMemAlloc(SIZE_T cb) noexcept { return allocate(cb); }
DX_API LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb) noexcept { return reallocate(pv, cb); }
DX_API void CoTaskMemFree(LPVOID pv) noexcept { release(pv); }

DX_API HRESULT CoGetMalloc(DWORD dwMemContext, LPMALLOC* ppMalloc) noexcept {
    if (!ppMalloc) return E_POINTER;
    *ppMalloc = nullptr;
    if (dwMemContext != 1) return E_INVALIDARG;  // MEMCTX_TASK
    *ppMalloc = &taskAllocator;
    return S_OK;
}

DX_API HRESULT CoInitializeEx(LPVOID, DWORD) noexcept { return apartmentCount++ == 0 ? S_OK : S_FALSE; }
DX_API HRESULT CoInitialize(LPVOID pvReserved) noexcept { return CoInitializeEx(pvReserved, 0); }
DX_API void CoUninitialize() noexcept {
    if (apartmentCount > 0) --apartmentCount;
}
