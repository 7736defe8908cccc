// Interlocked operations: full barriers, as on Windows.
#include "win/sync.h"

// Returns the new value, unlike InterlockedExchangeAdd, which returns the old one. Overflow wraps:
// 0x7fffffff becomes 0x80000000.
DX_API LONG InterlockedIncrement(LONG volatile* Addend) noexcept {
    return __atomic_add_fetch(Addend, 1, __ATOMIC_SEQ_CST);
}

DX_API LONG InterlockedDecrement(LONG volatile* Addend) noexcept {
    return __atomic_sub_fetch(Addend, 1, __ATOMIC_SEQ_CST);
}

DX_API LONG InterlockedExchange(LONG volatile* Target, LONG Value) noexcept {
    return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}

DX_API LONG InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comperand) noexcept {
    // On a mismatch the builtin writes the value it found into Comperand; on a match Comperand
    // already equals it. With 5 stored, a comparand of 4 returns 5 and stores nothing. The false
    // asks for the strong form, which does not fail when the values are equal.
    __atomic_compare_exchange_n(Destination, &Comperand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return Comperand;  // the initial value, either way
}

DX_API LONG InterlockedExchangeAdd(LONG volatile* Addend, LONG Value) noexcept {
    return __atomic_fetch_add(Addend, Value, __ATOMIC_SEQ_CST);
}

DX_API PVOID InterlockedExchangePointer(PVOID volatile* Target, PVOID Value) noexcept {
    return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}

DX_API PVOID InterlockedCompareExchangePointer(PVOID volatile* Destination, PVOID Exchange, PVOID Comperand) noexcept {
    __atomic_compare_exchange_n(Destination, &Comperand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return Comperand;
}
