// The animation control: plays segments of an AVI clip inside a page through
// the multimedia library's "avivideo" device, bound at run time. The clip's
// file name and its segments are the texts of a hidden list box inside the
// control; item type 38 fills that list from the host's lists and starts
// the play. Plays are synchronous: the page's thread waits for a segment.
#pragma once

#include <win/types.h>
#include <win/user_messages.h>

namespace uic {

inline constexpr char16_t kAnimationSuffix[] = u"_Animation";
inline constexpr char16_t kMultimediaLibrary[] = u"WINMM.DLL";

// Creation styles: a frame around the video, raised or else sunken.
inline constexpr DWORD kAnimationRaised = 0x4;
inline constexpr DWORD kAnimationSunken = 0x8;

inline constexpr UINT AVM_PLAYALL = 1124;  // every segment in order
inline constexpr UINT AVM_PLAY = 1125;     // wParam: segment number
inline constexpr UINT AVM_SETKEY = 1126;   // lParam: the list's key
inline constexpr UINT AVM_GETKEY = 1127;
inline constexpr UINT AVM_RUN = 1128;      // run the pending request
inline constexpr UINT AVM_STOP = 1129;     // close, empty the list, wait for a paint again

inline constexpr INT kAllSegments = -1;
inline constexpr LONG kNoKey = 0xFFFFF;
inline constexpr DWORD kOpenEnd = 65535;  // a segment's "from the start" or "to the end"
// The status after a close or open skipped because nothing was open.
inline constexpr DWORD kNothingOpen = 276;

using McISendFn = DWORD (*)(UINT device, UINT command, DWORD_PTR flags, DWORD_PTR parameters) noexcept;
using McIDeviceIdFn = UINT (*)(LPCWSTR name) noexcept;

// Window long 0 of an animation control (private heap).
struct AnimationData {
    HMODULE winmm;  // null when the library is not there
    McISendFn send;
    McIDeviceIdFn deviceIdOf;
    HWND window;
    HWND list;         // hidden list box: item 0 the clip, then the segments
    HWND videoWindow;  // the device's window, 0 when none
    RECT videoRect;    // its client area in control coordinates
    INT pending;
    INT segment;  // kAllSegments or a segment number
    INT ready;    // a paint has run the first request
    UINT deviceId;
    INT deviceOpen;
    INT fileOpen;
    INT raised;
    INT sunken;
    LONG key;  // only the low 16 bits are compared
    DWORD status;
};

LRESULT animationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
AnimationData* animationData(HWND window) noexcept;

// A segment text: two unsigned decimal frame numbers separated by a colon,
// other characters skipped; false without a colon.
bool parseSegment(LPCWSTR text, DWORD* from, DWORD* to) noexcept;

// The clip's path: the folder of the core's module file and the name.
// False (nothing to play) for a name that is empty, carries a separator, a
// drive or "..", or does not fit in `capacity` characters with its NUL.
bool clipPath(LPCWSTR corePath, LPCWSTR name, WCHAR* out, int capacity) noexcept;

}  // namespace uic
