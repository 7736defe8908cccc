// The preview pane's window procedure: it paints the pane, and with
// dragging enabled the mouse places the watermark's centre on the paper.
#include "editor/editor_state.h"

#include <win/gdi.h>
#include <win/gdi_drawing.h>
#include <win/prsht.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

namespace wm {
namespace {

// The pane's DC with the page mapping: one logical unit a model unit.
struct MappedPane {
    HWND pane;
    HDC dc;
    // In pane pixels, while `paper` below is in model units; the mapping joins the two.
    RECT page{};
    SIZE paper{};
    int oldMode = 0;
    // Whether the cursor was over the page at construction. It stays false without a DC, so the
    // mouse code then leaves the watermark alone.
    bool inside = false;

    MappedPane(HWND window, WatermarkEditorState* state) : pane(window), dc(GetDC(window)) {
        RECT client{};
        GetClientRect(pane, &client);
        // The same geometry that wmDrawPreview paints with, so a click lands on the point of the
        // paper the user sees.
        wmGetPreviewGeometry(state, &client, &page, nullptr, &paper, nullptr);
        if (dc == nullptr) return;
        oldMode = SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, paper.cx, paper.cy, nullptr);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetViewportExtEx(dc, page.right - page.left, page.bottom - page.top, nullptr);
        SetViewportOrgEx(dc, page.left, page.top, nullptr);
        POINT cursor{};
        GetCursorPos(&cursor);
        ScreenToClient(pane, &cursor);
        inside = PtInRect(&page, cursor) != FALSE;
    }
    // Puts the mapping mode back and returns the DC, so `mouse` can leave by any path.
    ~MappedPane() {
        if (dc == nullptr) return;
        SetMapMode(dc, oldMode);
        ReleaseDC(pane, dc);
    }
    // A copy would release the same DC twice.
    MappedPane(const MappedPane&) = delete;
    MappedPane& operator=(const MappedPane&) = delete;
};

HCURSOR classCursor(HWND window) { return reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR)); }

void mouse(HWND window, UINT message, WatermarkEditorState* state) {
    MappedPane mapped(window, state);
    switch (message) {
    case WM_SETCURSOR: SetCursor(mapped.inside ? state->hoverCursor : classCursor(window)); break;
    case WM_LBUTTONDOWN:
        // A drag can begin only on the paper. The capture taken next is also the mark by which
        // WM_MOUSEMOVE knows that a drag is on.
        if (!mapped.inside) break;
        SetCapture(window);
        wmMoveToCursor(mapped.dc, window, &mapped.page, mapped.paper, state);
        SetCursor(state->dragCursor);
        break;
    case WM_MOUSEMOVE:
        // Leaving the paper pauses a drag but does not end it: the capture stays until the button
        // is released, so coming back goes on moving the watermark.
        if (!mapped.inside) {
            SetCursor(classCursor(window));
        } else if (GetCapture() == window) {
            wmMoveToCursor(mapped.dc, window, &mapped.page, mapped.paper, state);
            SetCursor(state->dragCursor);
        }
        break;
    default: break;
    }
}

// One procedure serves all subclassed panes, so they must share the same original one.
WNDPROC g_staticProc = nullptr;

}  // namespace

void wmSubclassPane(HWND pane) noexcept {
    const auto old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(pane, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&wmPreviewPaneProc)));
    // Subclassing a pane again must not store this procedure as the original, or WM_NCDESTROY
    // would call itself without end.
    if (old != nullptr && old != &wmPreviewPaneProc) g_staticProc = old;
}

LRESULT CALLBACK wmPreviewPaneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The static control frees what it keeps of itself as it goes: its own
    // procedure still sees the window's last message.
    if (message == WM_NCDESTROY && g_staticProc != nullptr) return g_staticProc(window, message, wParam, lParam);
    WatermarkEditorState* state = wmStateOf(GetParent(window));
    if (state == nullptr) return 0;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        wmDrawPreview(dc, window, state);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SETCURSOR:
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
        if (state->fDragEnabled == 1) mouse(window, message, state);
        return 0;
    case WM_LBUTTONUP:
        if (state->fDragEnabled == 1) ReleaseCapture();
        return 0;
    // The static control's own procedure is passed over here, so its handling does not mix with
    // the preview's.
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

void wmMoveToCursor(HDC dc, HWND pane, const RECT* page, SIZE paper, WatermarkEditorState* state) noexcept {
    if (state == nullptr || page == nullptr) return;
    HWND editor = GetParent(pane);
    POINT cursor{};
    // Reads the cursor's present place, not the message's, so a late message still uses the latest
    // position.
    GetCursorPos(&cursor);
    ScreenToClient(pane, &cursor);
    if (PtInRect(page, cursor)) {
        POINT pt = cursor;
        DPtoLP(dc, &pt, 1);
        // The position runs from the paper's centre in hundredths of a model unit, y growing
        // downwards: at 1500 on a paper 2550 wide, x is (1500 - 1275) * 100 = 22500.
        state->edit.x = (pt.x - paper.cx / 2) * 100;
        state->edit.y = (pt.y - paper.cy / 2) * 100;
    }
    // Reached also with the cursor off the page; the old position is then shown again. The bars
    // work in whole model units, hence the division.
    SetScrollPos(GetDlgItem(editor, kYBar), SB_CTL, state->edit.y / 100, TRUE);
    SetScrollPos(GetDlgItem(editor, kXBar), SB_CTL, state->edit.x / 100, TRUE);
    const WatermarkBlock* block = wmBlockOf(state);
    wmShowPosition(editor, block ? block->iPositionUnits : 0, state);
    state->edit.fDirty = 1;
    wmRedrawPreview(editor, state);
    // Has to follow the line that sets the flag and precede the buttons: a watermark without text
    // must not become storable by being moved.
    wmClearDirtyWhenEmpty(state);
    // Only the property page has a sheet to tell about the change.
    if (state->fDialogMode == 0) {
        wmEnableStoreButtons(editor, state, block);
        if (state->edit.fDirty) wmSetChanged(editor, 1);
    }
}

}  // namespace wm
