// The registry of live engine objects.
#include "live_objects.h"

#include <mutex>
#include <unordered_map>

namespace dx::gdi {
namespace {

std::mutex& liveLock() {
    static std::mutex lock;
    return lock;
}

std::unordered_map<const void*, DWORD>& live() {
    static std::unordered_map<const void*, DWORD> objects;
    return objects;
}

}  // namespace

void liveAdd(const void* object, DWORD kind) {
    std::lock_guard guard(liveLock());
    // An address has one kind: adding it again replaces the old kind.
    live()[object] = kind;
}

void liveRemove(const void* object) {
    std::lock_guard guard(liveLock());
    live().erase(object);
}

// The pointer is only compared, not followed, so any value may be asked about. A live object of
// another kind also gives false.
bool liveIs(const void* object, DWORD kind) {
    if (!object) return false;
    std::lock_guard guard(liveLock());
    auto it = live().find(object);
    return it != live().end() && it->second == kind;
}

}  // namespace dx::gdi
