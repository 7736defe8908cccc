// The animation control's window procedure: the multimedia library bound by
// name, the hidden list of the clip and its segments, the device and clip
// opened on the first request that needs them, and the frame painted around
// the video. The first request waits for the first paint, so that the page
// shows before the thread is held by a play.
#include "controls/animation.h"

#include "controls/module_frame.h"
#include "controls/pool.h"

#include <win/gdi.h>
#include <win/gdi_drawing.h>
#include <win/mmsystem.h>
#include <win/modules.h>
#include <win/regions.h>
#include <win/user_controls.h>
#include <win/user_drawing.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// Strings reach the control as listbox messages and go to a hidden listbox, where item 0 names the
// clip and the later items hold its segments. A play request is only noted in `segment` and
// `pending`; run() carries it out, at once when `ready` is set, otherwise through the AVM_RUN that
// paint() posts. Opening goes from device to clip to video window, closing from clip to device,
// and `deviceOpen` and `fileOpen` tell what there is to close. The state is one AnimationData per
// window, its pointer kept in the window's extra bytes.
constexpr char16_t kDeviceType[] = u"avivideo";
constexpr int kShowCommand = 5;  // SW_SHOW

// Each command overwrites `status`, so it tells only of the last one. The function pointer is not
// tested here: run() and closeAll() do that before anything is sent.
DWORD send(AnimationData* a, UINT device, UINT command, DWORD flags, void* parameters) {
    a->status = a->send(device, command, flags, reinterpret_cast<DWORD_PTR>(parameters));
    return a->status;
}

void openDevice(AnimationData* a) {
    MCI_OPEN_PARMSW open{};
    open.lpstrDeviceType = kDeviceType;
    if (send(a, 0, MCI_OPEN, MCI_OPEN_TYPE, &open) == 0) a->deviceOpen = 1;
}

void closeDevice(AnimationData* a) {
    if (!a->deviceOpen) {
        a->status = kNothingOpen;
        return;
    }
    // openDevice() does not keep the id it got, so the id is looked up again by the device's type
    // name.
    send(a, a->deviceIdOf(kDeviceType), MCI_CLOSE, 0, nullptr);
    a->deviceOpen = 0;
}

void closeClip(AnimationData* a) {
    if (!a->fileOpen) {
        a->status = kNothingOpen;
        return;
    }
    send(a, a->deviceId, MCI_CLOSE, 0, nullptr);
    a->fileOpen = 0;
    // The device took its video window with the clip.
    a->videoWindow = nullptr;
    // With an empty rectangle paint() fills the whole client area and draws no frame.
    a->videoRect = RECT{};
}

void closeAll(AnimationData* a) {
    if (a->send == nullptr) return;
    closeClip(a);
    closeDevice(a);
}

// List item `index` as a private-heap text sized by its own length; null
// when the item is not there.
WCHAR* itemText(AnimationData* a, INT index) {
    // LB_GETCOUNT gives -1 on an error, and then the test below refuses every index.
    const INT count = static_cast<INT>(SendMessageW(a->list, LB_GETCOUNT, 0, 0));
    if (index < 0 || index >= count) return nullptr;
    const LRESULT length = SendMessageW(a->list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) return nullptr;
    // The extra character is for the terminator. The caller owns the text and gives it back with
    // PoolFree.
    auto* text = static_cast<WCHAR*>(PoolAlloc(sizeof(WCHAR) * (static_cast<SIZE_T>(length) + 1)));
    if (text == nullptr) return nullptr;
    // Should LB_GETTEXT fail, the text reads as empty instead of as whatever the heap held.
    text[0] = 0;
    SendMessageW(a->list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    text[length] = 0;
    return text;
}

void openClip(AnimationData* a) {
    WCHAR* name = itemText(a, 0);
    WCHAR core[MAX_PATH] = {};
    WCHAR path[MAX_PATH] = {};
    // A result of 0 is a failure and a result of MAX_PATH means the path was cut short; both count
    // as no clip.
    const DWORD got = GetModuleFileNameW(Module().instance, core, MAX_PATH);
    const bool named = name && got > 0 && got < MAX_PATH && clipPath(core, name, path, MAX_PATH);
    PoolFree(name);
    if (!named) {
        a->status = kNothingOpen;
        return;
    }
    MCI_ANIM_OPEN_PARMSW open{};
    open.lpstrElementName = path;
    open.dwStyle = WS_CHILD;
    open.hWndParent = a->window;
    if (send(a, 0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_ANIM_OPEN_WS | MCI_ANIM_OPEN_PARENT, &open) != 0) return;
    a->deviceId = open.wDeviceID;
    a->fileOpen = 1;
}

// The video sits in the middle of the control, so the frame around it
// stays inside the control.
void placeVideo(AnimationData* a) {
    RECT control{}, video{};
    GetClientRect(a->window, &control);
    GetClientRect(a->videoWindow, &video);
    // Client rectangles start at 0, so right and bottom are width and height. A video 48 wide in a
    // control 80 wide goes to x = (80 - 48) / 2 = 16; one larger than the control is held at 0.
    const int x = (control.right - video.right) / 2, y = (control.bottom - video.bottom) / 2;
    SetWindowPos(a->videoWindow, nullptr, x > 0 ? x : 0, y > 0 ? y : 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void showVideo(AnimationData* a) {
    MCI_ANIM_WINDOW_PARMSW window{};
    window.nCmdShow = kShowCommand;
    send(a, a->deviceId, MCI_WINDOW, MCI_ANIM_WINDOW_STATE, &window);
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_ANIM_STATUS_HWND;
    send(a, a->deviceId, MCI_STATUS, MCI_STATUS_ITEM, &status);
    a->videoWindow = reinterpret_cast<HWND>(status.dwReturn);
    MCI_ANIM_RECT_PARMS where{};
    send(a, a->deviceId, MCI_WHERE, MCI_ANIM_WHERE_SOURCE, &where);
    // `status` is zeroed beforehand, so a query that fills in nothing ends here with a null
    // window, and neither place nor frame is worked out.
    if (a->videoWindow == nullptr || !IsWindow(a->videoWindow)) {
        a->videoWindow = nullptr;
        return;
    }
    placeVideo(a);
    GetClientRect(a->videoWindow, &a->videoRect);
    // The rectangle is mapped as two points into the control's client coordinates, the ones
    // paint() draws in.
    MapWindowPoints(a->videoWindow, a->window, reinterpret_cast<POINT*>(&a->videoRect), 2);
    // The frame goes around the video where it now is.
    InvalidateRect(a->window, nullptr, FALSE);
}

void ensureOpen(AnimationData* a) {
    // An open device ends this early even when its clip failed to open. The clip is tried again
    // only after closeAll(), which a key of another list or AVM_STOP brings about.
    if (a->deviceOpen || SendMessageW(a->list, LB_GETCOUNT, 0, 0) < 1) return;
    closeClip(a);
    openDevice(a);
    if (!a->deviceOpen) return;
    openClip(a);
    if (a->fileOpen) showVideo(a);
}

void playFrames(AnimationData* a, DWORD from, DWORD to) {
    MCI_PLAY_PARMS play{};
    // MCI_WAIT returns only when the play is over, which is what makes the segments of a list
    // follow one another.
    DWORD flags = MCI_WAIT;
    if (from != kOpenEnd) flags |= MCI_FROM;
    if (to != kOpenEnd) flags |= MCI_TO;
    // A segment runs backwards only when both ends are given: 10:5 is sent as from 5 to 10 with
    // the reverse flag. An open end leaves its flag out and is never compared.
    if ((flags & MCI_FROM) && (flags & MCI_TO) && from > to) {
        const DWORD t = from;
        from = to;
        to = t;
        flags |= MCI_ANIM_PLAY_REVERSE;
    }
    play.dwFrom = from;
    play.dwTo = to;
    send(a, a->deviceId, MCI_PLAY, flags, &play);
}

// Segment n is item n + 1; a segment that is not in the list plays nothing.
void playItem(AnimationData* a, INT index) {
    WCHAR* text = itemText(a, index);
    DWORD from = 0, to = 0;
    if (text && parseSegment(text, &from, &to)) playFrames(a, from, to);
    PoolFree(text);
}

void run(AnimationData* a) {
    // Several paints can each post an AVM_RUN for the same request; those after the first find
    // nothing pending.
    if (!a->pending) return;
    if (a->send) ensureOpen(a);
    if (a->deviceOpen && a->fileOpen) {
        if (a->segment == kAllSegments) {
            const INT count = static_cast<INT>(SendMessageW(a->list, LB_GETCOUNT, 0, 0));
            // Item 0 is the clip's name, so the segments start at 1.
            for (INT i = 1; i < count; ++i) playItem(a, i);
        } else if (a->segment >= 0) {
            playItem(a, a->segment + 1);
        }
    }
    // The request is settled even if nothing could be opened, otherwise each later paint would
    // post AVM_RUN again.
    a->pending = 0;
    a->ready = 1;
}

void request(HWND window, AnimationData* a, INT segment) {
    // Only one request is held. A second one before the first paint replaces the first.
    a->segment = segment;
    a->pending = 1;
    if (a->ready) run(a);
    else InvalidateRect(window, nullptr, FALSE);
}

void setKey(AnimationData* a, LONG key) {
    // The low word is the list, the high word the value within it. Going from 0x00020001 to
    // 0x00050001 keeps the clip open; going on to 0x00050002 closes clip and device, so that the
    // next play opens the new list's clip.
    if ((key & 0xFFFF) != (a->key & 0xFFFF)) {
        closeAll(a);
        a->videoWindow = nullptr;
        a->videoRect = RECT{};
    }
    a->key = key;
}

void line(HDC dc, int colour, POINT from, POINT to) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colour));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, from.x, from.y, nullptr);
    // LineTo leaves out the end point. In paint() each corner is therefore drawn by the line that
    // starts there, which gives the top right corner the second colour.
    LineTo(dc, to.x, to.y);
    // The pen has to be out of the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void paint(HWND window, AnimationData* a) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    if (a->videoWindow) InvalidateRect(a->videoWindow, nullptr, FALSE);
    const RECT& v = a->videoRect;
    // The background is painted here rather than erased, around the video
    // only, so the video does not flicker.
    if (dc) {
        RECT client{};
        GetClientRect(window, &client);
        // The saved state limits the exclusion of the video to this one fill.
        const int saved = SaveDC(dc);
        if (v.right > v.left) ExcludeClipRect(dc, v.left, v.top, v.right, v.bottom);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        RestoreDC(dc, saved);
    }
    if (dc && (a->raised || a->sunken) && v.right > v.left && v.bottom > v.top) {
        const int first = a->sunken ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
        const int second = a->sunken ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW;
        // Right and bottom lie just past the video, so +1 there matches -2 on the other sides. A
        // video from 16 to 64 gets lines at columns 14 and 65, one free pixel on either side.
        const POINT bottomLeft{v.left - 2, v.bottom + 1}, topLeft{v.left - 2, v.top - 2},
            topRight{v.right + 1, v.top - 2}, bottomRight{v.right + 1, v.bottom + 1};
        line(dc, first, bottomLeft, topLeft);
        line(dc, first, topLeft, topRight);
        line(dc, second, topRight, bottomRight);
        line(dc, second, bottomRight, bottomLeft);
    }
    EndPaint(window, &ps);
    // Posted, not called, so that painting has ended before a play holds the thread.
    if (a->pending) PostMessageW(window, AVM_RUN, 0, 0);
}

AnimationData* create(HWND window, const CREATESTRUCTW* cs) {
    auto* a = static_cast<AnimationData*>(PoolAlloc(sizeof(AnimationData)));
    if (a == nullptr) return nullptr;
    *a = AnimationData{};
    a->window = window;
    a->segment = kAllSegments;
    a->key = kNoKey;
    a->raised = (cs->style & kAnimationRaised) ? 1 : 0;
    // With both styles set, raised wins; paint() relies on at most one of the two flags.
    a->sunken = !a->raised && (cs->style & kAnimationSunken) ? 1 : 0;
    a->winmm = LoadLibraryW(kMultimediaLibrary);
    // Any handle value below 32, null included, counts as a failed load. The control then still
    // keeps its list but plays nothing.
    if (reinterpret_cast<UINT_PTR>(a->winmm) < 32) {
        a->winmm = nullptr;
    } else {
        a->send = reinterpret_cast<McISendFn>(GetProcAddress(a->winmm, "mciSendCommandW"));
        a->deviceIdOf = reinterpret_cast<McIDeviceIdFn>(GetProcAddress(a->winmm, "mciGetDeviceIDW"));
        // Both functions or neither: closeDevice() calls `deviceIdOf` after only `send` has been
        // tested.
        if (a->send == nullptr || a->deviceIdOf == nullptr) {
            a->send = nullptr;
            a->deviceIdOf = nullptr;
        }
    }
    // Without LBS_SORT the items stay in the order they were added, on which the meaning of item 0
    // and the segment numbers rests.
    a->list = CreateWindowExW(0, u"listbox", u"", WS_CHILD | LBS_HASSTRINGS | LBS_NOREDRAW, 0, 0, 0, 0, window,
                              nullptr, Module().instance, nullptr);
    return a;
}

void destroy(HWND window, AnimationData* a) {
    // The close commands call into the library, so they come before FreeLibrary.
    closeAll(a);
    if (a->list) DestroyWindow(a->list);
    if (a->winmm) FreeLibrary(a->winmm);
    // Messages that arrive after WM_DESTROY then find null instead of freed memory.
    SetWindowLongPtrW(window, 0, 0);
    PoolFree(a);
}

bool forwarded(UINT message) {
    switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_SETCURSEL:
    case LB_GETCURSEL:
    case LB_GETTEXT:
    case LB_GETTEXTLEN:
    case LB_GETCOUNT:
    case LB_GETITEMDATA:
    case LB_SETITEMDATA: return true;
    default: return false;
    }
}

LRESULT ownMessage(HWND window, AnimationData* a, UINT message, WPARAM wParam, LPARAM lParam) {
    if (a == nullptr) return 0;
    switch (message) {
    case AVM_PLAYALL: request(window, a, kAllSegments); return 0;
    case AVM_PLAY: request(window, a, static_cast<INT>(wParam)); return 0;
    case AVM_SETKEY: setKey(a, static_cast<LONG>(lParam)); return 0;
    case AVM_GETKEY: return a->key;
    case AVM_RUN: run(a); return 0;
    case AVM_STOP:
        closeAll(a);
        if (a->list) SendMessageW(a->list, LB_RESETCONTENT, 0, 0);
        // The next request waits for a paint again, as in a new control.
        a->ready = 0;
        return 0;
    default: return 0;
    }
}

bool isDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

// An unsigned decimal number up to `end`, other characters skipped; it
// stops growing past 32 bits.
DWORD number(LPCWSTR& at, WCHAR end) {
    DWORD value = 0;
    // Digits are dropped once the value is above 429496728, as a further one could overflow:
    // 99999999999 stays at 999999999. `at` is left on `end` or on the terminator, which
    // parseSegment() tests.
    for (; *at && *at != end; ++at)
        if (isDigit(*at) && value <= (0xFFFFFFFFu - 9) / 10) value = value * 10 + static_cast<DWORD>(*at - u'0');
    return value;
}

}  // namespace

AnimationData* animationData(HWND window) noexcept {
    return reinterpret_cast<AnimationData*>(GetWindowLongPtrW(window, 0));
}

// Brackets and other stray characters are skipped, so "[10:5]" gives 10 and 5, and ":" gives 0 and
// 0. Without a colon the result is false although `from` has been written.
bool parseSegment(LPCWSTR text, DWORD* from, DWORD* to) noexcept {
    if (text == nullptr) return false;
    LPCWSTR at = text;
    *from = number(at, u':');
    if (*at != u':') return false;
    ++at;
    *to = number(at, 0);
    return true;
}

bool clipPath(LPCWSTR corePath, LPCWSTR name, WCHAR* out, int capacity) noexcept {
    if (name == nullptr || name[0] == 0 || capacity <= 0) return false;
    // Only a plain file name passes, which keeps the clip in the core's folder. Two dots in a row
    // are refused anywhere in the name.
    for (LPCWSTR p = name; *p; ++p)
        if (*p == u'\\' || *p == u'/' || *p == u':' || (p[0] == u'.' && p[1] == u'.')) return false;
    int folder = 0;
    for (int i = 0; corePath && corePath[i]; ++i)
        if (corePath[i] == u'\\') folder = i + 1;
    // Forward slashes count only when the path has no backslash. With neither, the result is the
    // bare name.
    if (folder == 0)
        for (int i = 0; corePath && corePath[i]; ++i)
            if (corePath[i] == u'/') folder = i + 1;
    int n = 0;
    for (int i = 0; i < folder; ++i) {
        if (n + 1 >= capacity) return false;
        out[n++] = corePath[i];
    }
    for (LPCWSTR p = name; *p; ++p) {
        // Room for the terminator is kept: a folder of 7 characters and a name of 10 need a
        // capacity of 18. On false, `out` may hold an unterminated part.
        if (n + 1 >= capacity) return false;
        out[n++] = *p;
    }
    out[n] = 0;
    return true;
}

LRESULT animationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    AnimationData* a = animationData(window);
    // The range test needs AVM_PLAYALL to stay the lowest and AVM_STOP the highest of the
    // control's own messages.
    if (message >= AVM_PLAYALL && message <= AVM_STOP) return ownMessage(window, a, message, wParam, lParam);
    if (forwarded(message)) return a && a->list ? SendMessageW(a->list, message, wParam, lParam) : 0;
    switch (message) {
    case WM_CREATE: {
        a = create(window, reinterpret_cast<const CREATESTRUCTW*>(lParam));
        // A failed allocation stores null and the window is still created; the other branches
        // allow for that.
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(a));
        return 0;
    }
    case WM_DESTROY:
        if (a) destroy(window, a);
        return 0;
    case WM_PAINT:
        if (a == nullptr) break;
        paint(window, a);
        return 0;
    // Reports the background as erased, since paint() fills it.
    case WM_ERASEBKGND: return 1;
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace uic
