// The headless window system's controls for tests and for programs run
// without a user: the message clock that timers follow.
#pragma once

#include "win/user.h"

namespace dx {

// The message clock (milliseconds) that timers and message times follow. It
// moves only when told, so timers fire exactly when a test says.
void advanceMessageClock(DWORD milliseconds) noexcept;
DWORD messageClock() noexcept;
// While `on`, GetTickCount, GetTickCount64 and Sleep follow the message
// clock: tick counts answer it and a Sleep moves it on (firing the timers
// due), so code that waits by the tick count runs as the test drives it.
void followMessageClock(bool on) noexcept;

}  // namespace dx

#include <functional>
#include <string>

namespace dx {

// What a modal loop (a dialog box, a property sheet) does when it has no
// message left: it calls the idle hook with its window. A hook answers true
// when it did something (posted input, changed a control), false when it
// leaves the window alone; a window left alone, or with no hook set, is
// dismissed as Esc would dismiss it (IDCANCEL), so no loop waits for ever.
using ModalIdleHook = std::function<bool(HWND modal)>;
// Sets the hook for every modal loop of the process; answers the one before.
ModalIdleHook setModalIdleHook(ModalIdleHook hook);

}  // namespace dx

namespace dx {

// Runs the pending paints of the window's top-level window (shown or not)
// and writes the window's picture, its frame included, to a host file as an
// 8-bit RGB PNG, replacing the file in one step. The same pixels always give
// the same bytes. false with the last error set.
bool saveWindowPng(HWND window, const std::string& hostPath) noexcept;

// The activation context a property sheet page's dialog was made in (its
// page's PSP_USEFUSIONCONTEXT context, active while the dialog was made);
// null for a page made without one or a window that is no sheet's page.
HANDLE pageDialogContext(HWND pageDialog) noexcept;
// A bitmap's pixels (a DIB section or a device bitmap, selected into a DC
// or not) written as saveWindowPng writes a window's. false with the last
// error set.
bool saveBitmapPng(HBITMAP bitmap, const std::string& hostPath) noexcept;

}  // namespace dx
