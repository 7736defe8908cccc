// The paper control's window procedure: its data block, the two messages
// that feed it, and the mouse on an interactive control.
#include "controls/image_control.h"
#include "controls/module_frame.h"
#include "controls/paper_control.h"

#include <win/gdi.h>
#include <win/memory.h>
#include <win/user_input.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// Keeps the state of one paper control in a heap block whose pointer sits at offset 0 of the
// window's extra bytes. WM_NCCREATE allocates the block, WM_CREATE fills it from the style, the
// two PPM messages copy a caller's numbers into it, and painting, hit tests and cursor choice read
// it. WM_NCDESTROY frees it. Messages can arrive before WM_NCCREATE, when the slot still holds
// zero, so the window procedure checks the pointer before use.
PaperControlData* dataOf(HWND window) {
    return reinterpret_cast<PaperControlData*>(GetWindowLongPtrW(window, 0));
}

void create(PaperControlData* p, DWORD style) {
    *p = PaperControlData{};
    p->style = style;
    p->pointCursor = LoadCursorW(Module().instance, MAKEINTRESOURCEW(kPointCursorId));
    p->pressCursor = LoadCursorW(Module().instance, MAKEINTRESOURCEW(kPressCursorId));
    p->landscape = 1;
    // The "No" and "Passive" bits are inverted here: style 0 gives rulers, margins, a grid and a
    // control that answers the mouse, while the whole-sheet flag needs its bit set.
    p->rulers = (style & kPaperNoRulers) == 0;
    p->interactive = (style & kPaperPassive) == 0;
    p->showMargins = (style & kPaperNoMargins) == 0;
    p->wholeSheet = (style & kPaperWholeSheet) != 0;
    p->showGrid = (style & kPaperNoGrid) == 0;
    p->nupKind = 1;
    p->unitsMode = 2;
    p->resolution = 300;
    p->maxWidth = 2600;
    p->maxHeight = 4250;
    p->paperWidth = 2580;
    p->paperHeight = 4150;
    p->printableWidth = 2436;
    p->printableHeight = 4050;
    p->leftMargin = 71;
    p->topMargin = 75;
    p->unitKind = 1;
}

// wParam is the redraw flag of both PPM messages. A caller sends the geometry with 0 and the
// layout with 1, and so gets one repaint after both.
void repaint(HWND window, WPARAM wParam) {
    if (wParam) InvalidateRect(window, nullptr, FALSE);
}

// Answers 1 when there is nothing to copy from or to, otherwise 0, also for a passive control that
// ignored the numbers. Fields are copied during the call, so the sender may pass a local.
LRESULT setGeometry(HWND window, PaperControlData* p, WPARAM wParam, const PaperGeometry* g) {
    if (g == nullptr || p == nullptr) return 1;
    // A passive control shows its fixed sheet whatever it is sent.
    if (p->interactive) {
        p->paperWidth = g->paperWidth;
        p->paperHeight = g->paperHeight;
        p->printableWidth = g->printableWidth;
        p->printableHeight = g->printableHeight;
        p->leftMargin = g->leftMargin;
        p->topMargin = g->topMargin;
        p->envelope = g->envelope;
        p->unitKind = g->unitKind;
    }
    repaint(window, wParam);
    return 0;
}

// Reads p->landscape, so it must run after setLayout has stored the new value. Across, the sheet
// is 4150 by 2580 and the two margins trade places; the maxima do not turn.
void fixedSheet(PaperControlData* p) {
    p->maxWidth = 2380;
    p->maxHeight = 3650;
    const bool across = p->landscape != 0;
    p->paperWidth = across ? 4150 : 2580;
    p->paperHeight = across ? 2580 : 4150;
    p->printableWidth = across ? 4050 : 2436;
    p->printableHeight = across ? 2436 : 4050;
    p->leftMargin = across ? 75 : 71;
    p->topMargin = across ? 71 : 75;
}

LRESULT setLayout(HWND window, PaperControlData* p, WPARAM wParam, const PaperLayout* l) {
    if (l == nullptr || p == nullptr) return 1;
    p->edgeToEdge = l->edgeToEdge;
    p->landscape = l->landscape;
    p->solidGrid = l->solidGrid;
    p->nupKind = l->nupKind;
    p->unitsMode = l->unitsMode;
    p->resolution = l->resolution;
    p->columns = l->columns;
    p->rows = l->rows;
    if (p->interactive) {
        p->maxWidth = l->maxWidth;
        p->maxHeight = l->maxHeight;
    } else {
        fixedSheet(p);
    }
    repaint(window, wParam);
    return 0;
}

// Works the sheet out again from the current data and client size, so the clickable area follows a
// resize or new numbers with no stored rectangle to keep in step. PtInRect leaves out the right
// and bottom edges.
bool inSheet(HWND window, const PaperControlData& p, POINT at) {
    RECT client{};
    GetClientRect(window, &client);
    const RECT sheet = paperPicture(p, client).sheet;
    return PtInRect(&sheet, at) != 0;
}

// WM_SETCURSOR carries no coordinates, so the real cursor position is asked for. The result
// doubles as that message's answer: 1 over the sheet, 0 once the class cursor is set.
LRESULT updateCursor(HWND window, const PaperControlData& p, bool pressed) {
    POINT at{};
    GetCursorPos(&at);
    ScreenToClient(window, &at);
    if (p.interactive && inSheet(window, p, at)) {
        SetCursor(pressed ? p.pressCursor : p.pointCursor);
        return 1;
    }
    SetCursor(reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR)));
    return 0;
}

void buttonDown(HWND window, PaperControlData* p, LPARAM lParam) {
    p->state |= kPaperButtonDown;
    SetCapture(window);
    if (!(p->style & kPaperNoFocus) && GetFocus() != window) SetFocus(window);
    updateCursor(window, *p, true);
    // The point as two unsigned 16-bit words, as the message carries it.
    const POINT at{static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
    // A press beside the sheet sends no command, but capture, focus and the button bit are already
    // set, and the release undoes the capture and the bit.
    if (!inSheet(window, *p, at)) return;
    const WORD code = GetKeyState(VK_CONTROL) < 0 ? kPaperNextOrientation : kPaperNextSize;
    const auto id = static_cast<WORD>(GetDlgCtrlID(window));
    // The low word is the control id and the high word the code, so id 60 with code 1 arrives as
    // MAKELONG(60, 1). The parent may feed new numbers before this call returns; p is not read
    // after it.
    SendMessageW(GetParent(window), WM_COMMAND, static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(id, code))), reinterpret_cast<LPARAM>(window));
}

// The mouse messages of an interactive control; false for any other.
bool mouse(HWND window, PaperControlData* p, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    switch (message) {
    case WM_SETCURSOR: *result = updateCursor(window, *p, false); return true;
    case WM_LBUTTONDOWN: buttonDown(window, p, lParam); return true;
    case WM_LBUTTONUP:
        ReleaseCapture();
        updateCursor(window, *p, false);
        p->state &= ~kPaperButtonDown;
        return true;
    case WM_MOUSEMOVE:
        // Windows sends no WM_SETCURSOR while the mouse is captured, so a drag has to update the
        // cursor from here.
        if (GetCapture() == window) updateCursor(window, *p, (wParam & MK_LBUTTON) != 0);
        return true;
    case WM_CANCELMODE: ReleaseCapture(); return true;
    default: return false;
    }
}

void destroy(PaperControlData* p) {
    if (p->pointCursor) DestroyCursor(p->pointCursor);
    if (p->pressCursor) DestroyCursor(p->pressCursor);
    p->pointCursor = p->pressCursor = nullptr;
}

}  // namespace

LRESULT paperControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    PaperControlData* p = dataOf(window);
    switch (message) {
    case WM_NCCREATE: {
        // LPTR zeroes the block, so messages that come between WM_NCCREATE and WM_CREATE read
        // zeros.
        auto* block = static_cast<PaperControlData*>(LocalAlloc(LPTR, sizeof(PaperControlData)));
        if (block == nullptr) return 0;
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(block));
        return 1;
    }
    case WM_CREATE:
        if (p) create(p, reinterpret_cast<const CREATESTRUCTW*>(lParam)->style);
        return 0;
    case PPM_SETGEOMETRY: return setGeometry(window, p, wParam, reinterpret_cast<const PaperGeometry*>(lParam));
    case PPM_SETLAYOUT: return setLayout(window, p, wParam, reinterpret_cast<const PaperLayout*>(lParam));
    case WM_ENABLE:
    case WM_SETREDRAW: InvalidateRect(window, nullptr, FALSE); return 0;
    case WM_SHOWWINDOW: return 0;
    // Claims the background as erased, so Windows does not fill it before WM_PAINT.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window, &ps);
        if (dc && p) paintPaperControl(window, dc, *p);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_DESTROY:
        if (p) destroy(p);
        return 0;
    case WM_NCDESTROY:
        if (p) LocalFree(p);
        // The slot is cleared with the block, so a later dataOf gives null instead of a freed
        // pointer.
        SetWindowLongPtrW(window, 0, 0);
        return 0;
    default: break;
    }
    // Answers 1 for messages 1026 to 32767 that the switch above has not already taken.
    if (message >= WM_USER + 2 && message <= 32767) return 1;
    LRESULT result = 0;
    if (p && message == WM_SETCURSOR && !p->interactive) return updateCursor(window, *p, false);
    if (p && p->interactive && mouse(window, p, message, wParam, lParam, &result)) return result;
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace uic
