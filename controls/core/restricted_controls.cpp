/*
 * Keeps a set of control ids as bits in a moveable global memory block: bit id % 8 of byte id / 8.
 * Adding an id first grows the block as needed; a query never grows it and answers 0 beyond its
 * end. The block is locked only while its bytes are used, and the set owns it until
 * FreeRestrictedControls.
 */
#include "controls/restricted_controls.h"

#include <win/memory.h>

#include <cstring>

namespace uic {
namespace {

// The bytes that hold bit `id`, in whole 256-byte steps.
DWORD lengthFor(INT id) { return kRestrictedSetStep * (static_cast<DWORD>(id) / (kRestrictedSetStep * 8) + 1); }

bool inRange(INT id) { return id >= 0 && id <= kHighestControlId; }

// A set at least `length` bytes long, the old bits kept.
bool grow(RestrictedControls& set, DWORD length) {
    if (set.block && set.length >= length) return true;
    // Zeroed, so that bits past the copied part read as not restricted. The set keeps its old
    // block until the copy is done, so a failure leaves it unchanged.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length);
    if (!block) return false;
    if (set.block) {
        void* to = GlobalLock(block);
        const void* from = GlobalLock(set.block);
        if (!to || !from) {
            if (from) GlobalUnlock(set.block);
            if (to) GlobalUnlock(block);
            GlobalFree(block);
            return false;
        }
        std::memcpy(to, from, set.length);
        GlobalUnlock(set.block);
        GlobalUnlock(block);
        GlobalFree(set.block);
    }
    set.block = block;
    set.length = length;
    return true;
}

}  // namespace

BOOL AddRestrictedControl(RestrictedControls& set, INT id) noexcept {
    if (!inRange(id) || !grow(set, lengthFor(id))) return FALSE;
    auto* bits = static_cast<BYTE*>(GlobalLock(set.block));
    if (!bits) return FALSE;
    // For id 300 this is bit 4 of byte 37, as 300 = 37 * 8 + 4.
    bits[id / 8] = static_cast<BYTE>(bits[id / 8] | 1u << (id % 8));
    GlobalUnlock(set.block);
    return TRUE;
}

INT IsRestrictedControl(const RestrictedControls& set, INT id) noexcept {
    if (!inRange(id) || !set.block || static_cast<DWORD>(id) / 8 >= set.length) return 0;
    const auto* bits = static_cast<const BYTE*>(GlobalLock(set.block));
    if (!bits) return 0;
    const INT answer = (bits[id / 8] >> (id % 8)) & 1;
    GlobalUnlock(set.block);
    return answer;
}

void FreeRestrictedControls(RestrictedControls& set) noexcept {
    if (set.block) GlobalFree(set.block);
    set = {};
}

}  // namespace uic
