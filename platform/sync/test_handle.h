// Test helpers: a handle closed at scope end, and waiting until a number of
// threads are blocked in waits.
#pragma once

#include "dx/handles.h"
#include "dx/waitable.h"

#include <thread>

namespace synctest {

struct Owned {
    HANDLE h;
    Owned(HANDLE handle) : h(handle) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() {
        if (h) dx::handleRemove(h);
    }
};

inline void awaitWaiters(DWORD count) {
    while (dx::waitingThreads() < count) std::this_thread::yield();
}

}  // namespace synctest
