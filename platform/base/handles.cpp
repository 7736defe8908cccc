#include "dx/handles.h"

#include "win/errors.h"

#include <mutex>
#include <vector>

namespace dx {
namespace {

// A value is (generation << 24) | ((slot + 1) << 2): never zero, never -1,
// always below 2^31, and a multiple of four as Windows handles are.
constexpr DWORD kSlotBits = 22;
constexpr DWORD kMaxSlots = (1u << kSlotBits) - 1;
constexpr DWORD kGenerationMask = 0x7f;

struct Slot {
    std::shared_ptr<KernelObject> object;
    DWORD generation = 1;
};

struct Table {
    std::mutex lock;
    std::vector<Slot> slots;
    std::vector<DWORD> freeSlots;
    DWORD open = 0;
};

Table& table() {
    static Table* instance = new Table;  // outlives every static destructor that may close a handle
    return *instance;
}

DWORD encode(DWORD index, DWORD generation) { return (generation << 24) | ((index + 1) << 2); }

bool decode(HANDLE handle, DWORD& index, DWORD& generation) {
    UINT_PTR value = reinterpret_cast<UINT_PTR>(handle);
    if (value == 0 || value > 0x7fffffffu || (value & 3) != 0) return false;
    DWORD v = static_cast<DWORD>(value);
    generation = v >> 24;
    DWORD slotPlusOne = (v >> 2) & kMaxSlots;
    if (slotPlusOne == 0) return false;
    index = slotPlusOne - 1;
    return true;
}

}  // namespace

void setInvalidHandleError() noexcept { SetLastError(ERROR_INVALID_HANDLE); }

HANDLE handleInsert(std::shared_ptr<KernelObject> object) noexcept {
    Table& t = table();
    std::lock_guard guard(t.lock);
    DWORD index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        if (t.slots.size() >= kMaxSlots) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        index = static_cast<DWORD>(t.slots.size());
        t.slots.emplace_back();
    }
    Slot& slot = t.slots[index];
    slot.object = std::move(object);
    ++t.open;
    return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(encode(index, slot.generation)));
}

std::shared_ptr<KernelObject> handleLookup(HANDLE handle) {
    DWORD index, generation;
    if (!decode(handle, index, generation)) return nullptr;
    Table& t = table();
    std::lock_guard guard(t.lock);
    if (index >= t.slots.size()) return nullptr;
    Slot& slot = t.slots[index];
    if (slot.generation != generation) return nullptr;
    return slot.object;
}

bool handleRemove(HANDLE handle) noexcept {
    DWORD index, generation;
    if (!decode(handle, index, generation)) return false;
    std::shared_ptr<KernelObject> doomed;  // released outside the lock: a destructor may close handles
    Table& t = table();
    {
        std::lock_guard guard(t.lock);
        if (index >= t.slots.size()) return false;
        Slot& slot = t.slots[index];
        if (slot.generation != generation || !slot.object) return false;
        doomed = std::move(slot.object);
        slot.generation = (slot.generation % kGenerationMask) + 1;
        t.freeSlots.push_back(index);
        --t.open;
    }
    return true;
}

DWORD handleCount() noexcept {
    Table& t = table();
    std::lock_guard guard(t.lock);
    return t.open;
}

}  // namespace dx
