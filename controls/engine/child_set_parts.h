// What the child item sets' operations share: the window's states locked
// for one operation, and the page description a set's page events carry.
#pragma once

#include "controls/child_sets.h"

#include <win/memory.h>
#include <win/user_windows.h>

namespace uic {

inline HGLOBAL statesOf(HWND window) {
    return static_cast<HGLOBAL>(GetPropW(window, reinterpret_cast<LPCWSTR>(kChildSetsProperty)));
}

// The window's states locked for one operation; the block moves between
// operations.
class StatesLock {
public:
    explicit StatesLock(HWND window) : memory_(window ? statesOf(window) : nullptr) {
        states_ = memory_ ? static_cast<ChildSetState*>(GlobalLock(memory_)) : nullptr;
    }
    ~StatesLock() {
        if (states_) GlobalUnlock(memory_);
    }
    StatesLock(const StatesLock&) = delete;
    StatesLock& operator=(const StatesLock&) = delete;
    explicit operator bool() const { return states_ != nullptr; }
    // The state of `index`, null outside the list (the all-zero state ends it).
    ChildSetState* at(LONG index) const {
        if (states_ == nullptr || index < 0) return nullptr;
        for (LONG i = 0; states_[i].set != nullptr; ++i)
            if (i == index) return &states_[i];
        return nullptr;
    }
    template <class Step>
    void each(Step step) const {
        for (ChildSetState* s = states_; s && s->set; ++s) step(*s);
    }

private:
    HGLOBAL memory_;
    ChildSetState* states_ = nullptr;
};

// The set's eight words as words 1 to 8 of a page description, words 9 to
// 12 zero.
inline PageDescription eventDescription(const ChildItemSet& set) {
    PageDescription p{};
    p.templateId = set.templateId;
    p.kindFlags = set.kindFlags;
    p.helpContextId = set.helpContextId;
    p.pageEventId = set.pageEventId;
    p.openCounter = set.openCounter;
    p.helpPairs = set.helpPairs;
    p.itemCount = set.itemCount;
    p.items = set.items;
    return p;
}

}  // namespace uic
