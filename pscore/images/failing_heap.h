// A private heap that fails on demand, for tests linked with
// -Wl,--wrap=_Z11jfHeapAllocm (the allocator's mangled name).
#pragma once

namespace pscore::testing {

// The number of allocations that still succeed before every later one
// fails; -1: none fails.
extern long gHeapAllocationsLeft;

}  // namespace pscore::testing
