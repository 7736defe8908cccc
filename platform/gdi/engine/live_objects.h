// The engine objects alive in the process, so that a pointer a driver hands
// back is checked against what the engine made before it is read.
#pragma once

#include "win/types.h"

namespace dx::gdi {

void liveAdd(const void* object, DWORD kind);
void liveRemove(const void* object);
bool liveIs(const void* object, DWORD kind);

// A member that registers its object for as long as it lives.
class LiveRegistration {
public:
    LiveRegistration(const void* object, DWORD kind) : object_(object) { liveAdd(object, kind); }
    ~LiveRegistration() { liveRemove(object_); }
    LiveRegistration(const LiveRegistration&) = delete;
    LiveRegistration& operator=(const LiveRegistration&) = delete;

private:
    const void* object_;
};

}  // namespace dx::gdi
