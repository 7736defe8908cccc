// The set of a page's restricted controls: a bit per control id in
// moveable, zero-filled global memory, grown in 256-byte steps. Control id n
// is bit n mod 8 of byte n / 8. Only ids 0-65535 (the ids a control can
// have) enter it; any other id reads as not restricted.
#pragma once

#include <win/types.h>

namespace uic {

inline constexpr INT kHighestControlId = 0xffff;
inline constexpr DWORD kRestrictedSetStep = 256;

// The two fields a page keeps for its set.
// A plain record (zero is the empty set), as the PageData it sits in is
// zero-filled memory of the private heap.
struct RestrictedControls {
    HGLOBAL block;
    DWORD length;  // bytes
};

// Enters a control id; FALSE when the id is out of range or the set cannot
// grow (the set is then unchanged).
BOOL AddRestrictedControl(RestrictedControls& set, INT id) noexcept;
// 1 when the id is in the set, else 0.
INT IsRestrictedControl(const RestrictedControls& set, INT id) noexcept;
// Frees the set with its page.
void FreeRestrictedControls(RestrictedControls& set) noexcept;

}  // namespace uic
