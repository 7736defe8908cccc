// The spinner's record, shared by the spinner window (window long 0) and
// its buddy edit (property "EditControl"), and the steps both sides use.
#pragma once

#include "controls/spinner.h"

#include <win/user.h>

namespace uic {

// state bits
inline constexpr DWORD kSpinDisabled = 0x1;
inline constexpr DWORD kSpinHidden = 0x2;
inline constexpr DWORD kSpinPointerAway = 0x4;
inline constexpr DWORD kSpinUpperPressed = 0x8;
inline constexpr DWORD kSpinLowerPressed = 0x10;

// Codes of the registered message "TALVEXEDITSUBCLASS".
inline constexpr WPARAM kEditAttach = 1113;
inline constexpr WPARAM kEditDetach = 1120;
inline constexpr WPARAM kEditValidate = 1102;

inline constexpr char16_t kEditSubclassMessage[] = u"TALVEXEDITSUBCLASS";
inline constexpr char16_t kEditControlProperty[] = u"EditControl";

inline constexpr UINT kFirstRepeat = 200;
inline constexpr UINT kRepeatStep = 10;

struct SpinnerData {
    DWORD style;
    HWND buddy;
    HWND self;
    UINT editMessage;
    UINT repeatInterval;
    DWORD state;
    LONG minimum;
    LONG maximum;
    LONG decimals;
    LONG value;
    LONG step;
    LONG upDownId;
    DWORD deferred;
    DWORD timerRunning;
    LONG rangeValid;
    DWORD loaded;
    DWORD formattedEntry;
    LONG fresh;
    WNDPROC buddyOldProc;
};

// --- The spinner's own steps (spinner_control.cpp) -----------------------------
// The buddy's text from the value, when the value lies in the range and the
// text differs.
void reformatBuddy(SpinnerData* s) noexcept;
void setSpinnerValue(SpinnerData* s, LONG value, bool reformat) noexcept;
void updateTextLimit(SpinnerData* s) noexcept;

// --- Painting (spinner_paint.cpp) ----------------------------------------------
void paintSpinner(HWND window, const SpinnerData* s) noexcept;

// --- The buddy subclasses (validating_entry.cpp, formatted_entry.cpp) ----------
LRESULT CALLBACK validatingEntryProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
LRESULT CALLBACK formattedEntryProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

// What both subclasses share: the record of an attached buddy, the attach
// and detach codes, the passing on, the buddy's line and the sign toggle.
SpinnerData* attachedSpinner(HWND edit) noexcept;
// Handles attach and detach; true when the message was one of them.
bool linkMessage(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, SpinnerData* s) noexcept;
LRESULT passToEdit(SpinnerData* s, HWND edit, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
// Line 0 of the edit, at most `most` characters, terminated.
void readBuddyLine(HWND edit, WCHAR* out, int most) noexcept;
void toggleSign(SpinnerData* s, HWND edit) noexcept;
bool isArrowOrPageKey(WPARAM key) noexcept;
// Sets the edit's text past the subclass (no range check of its own).
void setEditText(HWND edit, SpinnerData* s, LPCWSTR text) noexcept;
LRESULT buddyDestroyed(SpinnerData* s, HWND edit, WPARAM wParam, LPARAM lParam) noexcept;

}  // namespace uic
