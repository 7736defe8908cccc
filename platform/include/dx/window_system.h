// The headless window system's controls for tests and for programs run
// without a user: the message clock that timers follow.
#pragma once

#include "win/user.h"

namespace dx {

// The message clock (milliseconds) that timers and message times follow. It
// moves only when told, so timers fire exactly when a test says.
void advanceMessageClock(DWORD milliseconds) noexcept;
DWORD messageClock() noexcept;

}  // namespace dx
