// The output block most stages collect their encoded bytes in before they
// hand them to the stage below.
#pragma once

#include <cstring>
#include <new>

#include "filters/filter_stage.h"
#include <finishing/private_heap.h>

namespace pscore {

struct StageBuffer {
    static constexpr DWORD kSize = 4096;
    DWORD used = 0;
    BYTE data[kSize];

    BOOL drain(PdlPdev* pdev, FilterStage* stage) {
        if (used == 0) return TRUE;
        BOOL ok = filterWriteNext(pdev, stage, data, used);
        used = 0;
        return ok;
    }
    // Room for n more bytes, draining first when they do not fit.
    BOOL reserve(PdlPdev* pdev, FilterStage* stage, DWORD n) {
        return used + n <= kSize ? TRUE : drain(pdev, stage);
    }
    void put(BYTE b) { data[used++] = b; }
    void put(const void* bytes, DWORD n) {
        std::memcpy(data + used, bytes, n);
        used += n;
    }
};

// Allocates a stage's state from the private heap, value-initialised.
template <class T>
T* newStageState() {
    void* p = jfHeapAlloc(sizeof(T));
    return p ? new (p) T() : nullptr;
}

template <class T>
void freeStageState(FilterStage* stage) {
    if (stage->state) {
        static_cast<T*>(stage->state)->~T();
        jfHeapFree(stage->state);
        stage->state = nullptr;
    }
}

template <class T>
T& stateOf(FilterStage* stage) {
    return *static_cast<T*>(stage->state);
}

// Flush that passes to the stage below.
inline BOOL flushPassDown(PdlPdev* pdev, FilterStage* stage) noexcept { return filterFlushNext(pdev, stage); }

}  // namespace pscore
