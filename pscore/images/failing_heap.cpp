#include "images/failing_heap.h"

#include <win/types.h>

extern "C" void* __real__Z11jfHeapAllocm(SIZE_T bytes);

namespace pscore::testing {
long gHeapAllocationsLeft = -1;
}

extern "C" void* __wrap__Z11jfHeapAllocm(SIZE_T bytes) {
    long& left = pscore::testing::gHeapAllocationsLeft;
    if (left == 0) return nullptr;
    if (left > 0) --left;
    return __real__Z11jfHeapAllocm(bytes);
}
