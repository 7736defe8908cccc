#include <finishingtest/failing_heap.h>

#include <win/types.h>

// The allocator's mangled name, as the linker's wrap sees it.
extern "C" void* __real__Z11jfHeapAllocm(SIZE_T bytes);

namespace finishing::testing {
long gHeapAllocationsLeft = -1;
}

extern "C" void* __wrap__Z11jfHeapAllocm(SIZE_T bytes) {
    long& left = finishing::testing::gHeapAllocationsLeft;
    if (left == 0) return nullptr;
    if (left > 0) --left;
    return __real__Z11jfHeapAllocm(bytes);
}
