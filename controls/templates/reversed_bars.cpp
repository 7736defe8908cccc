// Horizontal scroll bars and trackbars of a reading-order page run from
// right to left: the bar holds min + max - p while its owner keeps reading
// and writing p.
#include "controls/rtl_layout.h"

#include <win/commctrl.h>
#include <win/user_controls.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

namespace uic {
namespace {

LPCWSTR property() { return reinterpret_cast<LPCWSTR>(kReversedBarProperty); }

// The property holds the procedure the bar had before it was reversed. A null result means that
// the bar is not reversed.
WNDPROC previousProc(HWND window) { return reinterpret_cast<WNDPROC>(GetPropW(window, property())); }

// Mirroring is its own inverse, so one function serves both reading and writing: in 10..50, 20
// becomes 40 and 40 becomes 20 again.
struct Range {
    LONG min = 0, max = 0;
    LONG mirror(LONG v) const { return MirrorRangeValue(v, min, max); }
};

// Asks the previous procedure directly, which keeps the query out of reversedScrollBar. The zeroed
// structure yields 0..0 if the bar fills nothing in.
Range scrollRange(WNDPROC previous, HWND window) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE;
    CallWindowProcW(previous, window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info));
    return {info.nMin, info.nMax};
}

LRESULT CALLBACK reversedScrollBar(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WNDPROC previous = previousProc(window);
    if (previous == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case SBM_SETPOS: {
            // The cast through int brings back the sign of a negative position carried in the
            // unsigned wParam.
            const LONG p = scrollRange(previous, window).mirror(static_cast<LONG>(static_cast<int>(wParam)));
            return CallWindowProcW(previous, window, message, static_cast<WPARAM>(p), lParam);
        }
        case SBM_GETPOS: {
            const LONG p = static_cast<LONG>(CallWindowProcW(previous, window, message, wParam, lParam));
            return scrollRange(previous, window).mirror(p);
        }
        case SBM_SETSCROLLINFO: {
            auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
            if (info) {
                // A range sent along with the position must be the one used to mirror it. When a
                // bar of 0..100 is given 0..200 and position 50, the bar has to hold 150; the old
                // range would give 50.
                const Range r = (info->fMask & SIF_RANGE) ? Range{info->nMin, info->nMax} : scrollRange(previous, window);
                if (info->fMask & SIF_POS) info->nPos = r.mirror(info->nPos);
                if (info->fMask & SIF_TRACKPOS) info->nTrackPos = r.mirror(info->nTrackPos);
            }
            return CallWindowProcW(previous, window, message, wParam, lParam);
        }
        case SBM_GETSCROLLINFO: {
            // The previous procedure fills the structure first; then only the position fields the
            // caller asked for are mirrored.
            const LRESULT result = CallWindowProcW(previous, window, message, wParam, lParam);
            auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
            if (info && (info->fMask & (SIF_POS | SIF_TRACKPOS))) {
                // The range is queried separately because the caller's mask may lack SIF_RANGE,
                // leaving nMin and nMax unfilled.
                const Range r = scrollRange(previous, window);
                if (info->fMask & SIF_POS) info->nPos = r.mirror(info->nPos);
                if (info->fMask & SIF_TRACKPOS) info->nTrackPos = r.mirror(info->nTrackPos);
            }
            return result;
        }
        default: return CallWindowProcW(previous, window, message, wParam, lParam);
    }
}

Range trackRange(WNDPROC previous, HWND window) {
    return {static_cast<LONG>(CallWindowProcW(previous, window, TBM_GETRANGEMIN, 0, 0)),
            static_cast<LONG>(CallWindowProcW(previous, window, TBM_GETRANGEMAX, 0, 0))};
}

LRESULT CALLBACK reversedTrackbar(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WNDPROC previous = previousProc(window);
    if (previous == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case TBM_GETPOS: {
            const LONG p = static_cast<LONG>(CallWindowProcW(previous, window, message, wParam, lParam));
            return trackRange(previous, window).mirror(p);
        }
        case TBM_SETPOS: {
            // TBM_SETPOS carries the position in lParam; wParam is the redraw flag and passes
            // unchanged.
            const LONG p = trackRange(previous, window).mirror(static_cast<LONG>(lParam));
            return CallWindowProcW(previous, window, message, wParam, static_cast<LPARAM>(p));
        }
        default: return CallWindowProcW(previous, window, message, wParam, lParam);
    }
}

}  // namespace

// Subclasses a horizontal bar once. A second call must stop at the previousProc test: it would
// otherwise store the replacement as its own predecessor, and each forwarded message would call
// itself without end.
void ReverseHorizontalBar(const RtlState* state, HWND window, ReversedBarKind kind) noexcept {
    if (state == nullptr || state->layoutMirrored || window == nullptr || previousProc(window)) return;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    const bool scrollBar = kind == ReversedBarKind::ScrollBar;
    if (style & (scrollBar ? SBS_VERT : TBS_VERT)) return;
    const WNDPROC replacement = scrollBar ? reversedScrollBar : reversedTrackbar;
    const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    // The property is set before the procedure is swapped, since the replacement needs it from its
    // first message on and falls back to DefWindowProcW without it. If SetPropW fails, the bar
    // stays as it was.
    if (previous == nullptr || !SetPropW(window, property(), reinterpret_cast<HANDLE>(previous))) return;
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(replacement));
}

// Undoes ReverseHorizontalBar in the opposite order: the procedure goes back first, so the
// replacement is never in place without its property. A null window or a bar that is not reversed
// is left alone, so a repeated call does nothing.
void RestoreReversedBar(HWND window) noexcept {
    const WNDPROC previous = window ? previousProc(window) : nullptr;
    if (previous == nullptr) return;
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    RemovePropW(window, property());
}

}  // namespace uic
