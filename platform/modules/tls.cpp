// Thread-local storage slots. Each slot has a generation; a thread's value
// counts only while its generation is the slot's, so TlsFree clears the slot
// in every thread at once, as Windows does.
#include "win/errors.h"
#include "win/process.h"

#include <mutex>
#include <vector>

namespace {

constexpr DWORD kSlots = 1088;  // TLS_MINIMUM_AVAILABLE plus the expansion slots

struct Slot {
    bool used = false;
    DWORD generation = 0;
};

std::mutex slotLock;
Slot slots[kSlots];

struct Value {
    DWORD generation = 0;
    LPVOID value = nullptr;
};
thread_local std::vector<Value> values;

// The slot's generation when it is allocated; 0 when it is not.
DWORD liveGeneration(DWORD index) {
    if (index >= kSlots) return 0;
    std::lock_guard guard(slotLock);
    return slots[index].used ? slots[index].generation : 0;
}

}  // namespace

DX_API DWORD TlsAlloc() noexcept {
    std::lock_guard guard(slotLock);
    for (DWORD i = 0; i < kSlots; ++i) {
        if (slots[i].used) continue;
        slots[i].used = true;
        ++slots[i].generation;
        return i;
    }
    SetLastError(ERROR_NO_MORE_ITEMS);
    return TLS_OUT_OF_INDEXES;
}

DX_API BOOL TlsFree(DWORD dwTlsIndex) noexcept {
    std::lock_guard guard(slotLock);
    if (dwTlsIndex >= kSlots || !slots[dwTlsIndex].used) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    slots[dwTlsIndex].used = false;
    ++slots[dwTlsIndex].generation;
    return TRUE;
}

DX_API LPVOID TlsGetValue(DWORD dwTlsIndex) noexcept {
    DWORD generation = liveGeneration(dwTlsIndex);
    if (!generation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);  // tells a stored null from a failure
    if (dwTlsIndex >= values.size() || values[dwTlsIndex].generation != generation) return nullptr;
    return values[dwTlsIndex].value;
}

DX_API BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue) noexcept {
    DWORD generation = liveGeneration(dwTlsIndex);
    if (!generation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        if (dwTlsIndex >= values.size()) values.resize(dwTlsIndex + 1);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    values[dwTlsIndex] = {generation, lpTlsValue};
    return TRUE;
}
