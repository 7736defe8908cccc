// A private heap that fails on demand, for tests. Linking the
// private_heap_failing library wraps the allocator (jfHeapAlloc) of
// everything linked into the test program.
#pragma once

namespace finishing::testing {

// The number of allocations that still succeed before every later one
// fails; -1: none fails.
extern long gHeapAllocationsLeft;

}  // namespace finishing::testing
