// The sheet frame, dialogs, tooltips and message boxes of a right-to-left
// sheet.
#include "controls/rtl_layout.h"

#include <win/commctrl.h>
#include <win/prsht.h>
#include <win/user.h>
#include <win/user_dialogs.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

namespace uic {
namespace {

void addExStyle(HWND window, DWORD bits) {
    if (window == nullptr) return;
    SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | static_cast<LONG>(bits));
}

}  // namespace

void MirrorSheetFrame(const RtlState* state, HWND page) noexcept {
    if (state == nullptr || page == nullptr) return;
    const bool mirrored = state->layoutMirrored != 0;
    HWND sheet = GetParent(page);
    if (sheet) {
        HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        // Until every page the core made has its tab, the frame is not the
        // sheet's final one; later pages repeat this harmlessly.
        if (tab && SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0) == state->pageCount) {
            addExStyle(sheet, mirrored ? WS_EX_LAYOUTRTL : WS_EX_RIGHT | WS_EX_RTLREADING);
            addExStyle(tab, mirrored ? WS_EX_LAYOUTRTL : WS_EX_RTLREADING);
            HWND button = GetDlgItem(sheet, IDOK);  // then Cancel, Apply and Help
            for (int i = 0; i < 4 && button; ++i, button = GetWindow(button, GW_HWNDNEXT))
                addExStyle(button, mirrored ? WS_EX_LAYOUTRTL : WS_EX_RTLREADING);
        }
    }
    addExStyle(page, mirrored ? WS_EX_LAYOUTRTL : WS_EX_RTLREADING);
}

void MirrorDialogFrame(const RtlState* state, HWND dialog) noexcept {
    if (state == nullptr) return;
    addExStyle(dialog, state->layoutMirrored ? WS_EX_LAYOUTRTL : WS_EX_RIGHT | WS_EX_RTLREADING);
}

void MarkTooltipRtl(const RtlState* state, HWND tooltip) noexcept {
    if (state && !state->layoutMirrored) addExStyle(tooltip, WS_EX_RTLREADING);
}

INT RtlMessageBox(const RtlState* state, HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags) noexcept {
    if (state) {
        flags |= MB_RTLREADING;
        if (state->osClass >= 2 && state->osClass <= 5) flags |= MB_RIGHT;
    }
    return MessageBoxW(owner, text, caption, flags);
}

}  // namespace uic
