// Leaving the editor with an unsaved watermark (the user saves it, drops
// it or stays), and Apply of a dialog run on its own.
#include "editor/editor_state.h"

#include "params/module_state.h"
#include "store/watermark_store.h"

#include <propsheets/sheet_session.h>
#include <settings/services_table.h>
#include <win/compstui.h>
#include <win/strings.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

#include <cstring>

namespace wm {
namespace {

// Asks about an unsaved watermark when the editor is left, stores it on Yes, and passes a
// standalone dialog's settings back on Apply. Both handlers start from the window's state and
// reach the block or session through it. Saving writes the file first and only then updates the
// list, the job's selection and the buttons, so that a list position stays equal to the item's
// key.
constexpr UINT kSaveChosenString = 19038;
constexpr UINT kSaveNewString = 19039;
constexpr UINT kSaveCaptionString = 19037;
constexpr WORD kUserDefaultMode = 0x40;

int question(HWND window, WatermarkEditorState* state, LONG chosen) {
    // Room for both parts: at most 255 characters of question, 125 of name and the terminator, so
    // the unbounded lstrcatW below stays inside the buffer.
    WCHAR message[256 + 126] = {0};
    lstrcpynW(message, wmLoadString(wmLanguage(), chosen != 0 ? kSaveChosenString : kSaveNewString, 2), 256);
    WCHAR name[126] = {0};
    HWND list = GetDlgItem(window, kList);
    if (chosen != 0 && list) {
        const LRESULT n = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(chosen), 0);
        // The length excludes the terminator, so 125 is the longest name that fits. CB_ERR is
        // negative and leaves the name empty.
        if (n >= 0 && n < 126) SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(name));
    } else if (chosen == 0) {
        GetDlgItemTextW(window, kTextEdit, name, 126);
    }
    lstrcatW(message, name);
    WCHAR caption[kStringSlotChars];
    lstrcpynW(caption, wmLoadString(wmLanguage(), kSaveCaptionString, 2), kStringSlotChars);
    return MessageBoxW(GetParent(window), message, caption, MB_YESNOCANCEL);
}

void save(HWND window, WatermarkEditorState* state, WatermarkBlock* block) {
    HWND list = GetDlgItem(window, kList);
    const LONG chosen = block ? block->iSelected : 0;
    // The list follows the file: nothing changes when the write fails. A new
    // watermark takes the file's next free key.
    LONG target = chosen;
    if (chosen != 0) {
        if (chosen > static_cast<LONG>(kLastItemKey) || !wmStoreItem(window, static_cast<UINT>(chosen), state, wmWorkingOf(state))) return;
    } else {
        target = static_cast<LONG>(wmStoreNewItem(window, state, wmWorkingOf(state)));
        if (target == 0) return;
    }
    const LONG listed = list ? static_cast<LONG>(SendMessageW(list, CB_GETCOUNT, 0, 0)) : 0;
    // A free key can lie in a gap: with 6 entries, 0 to 5, and key 3 free, appending would put the
    // text at 6. The list is then filled again from the file; only when the key equals the count
    // is appending right.
    if (list && chosen == 0 && target != listed) {
        wmFillWatermarkList(list, hostOfState(state));
    } else if (list) {
        // A combo box cannot change an entry's text in place, so the entry is deleted and inserted
        // at the same index. Index -1 appends a new one.
        if (chosen != 0) SendMessageW(list, CB_DELETESTRING, static_cast<WPARAM>(chosen), 0);
        SendMessageW(list, CB_INSERTSTRING, static_cast<WPARAM>(chosen != 0 ? chosen : -1),
                     reinterpret_cast<LPARAM>(state->edit.szText));
    }
    // Set before the buttons are refreshed, because wmEnableStoreButtons is given this block.
    if (block) block->iSelected = target;
    if (list) SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(target), 0);
    wmEnableStoreButtons(window, state, block);
    if (HWND b = GetDlgItem(window, kDeleteButton)) EnableWindow(b, target != 0);
}

}  // namespace

LONG_PTR wmEditorKillActive(HWND window, HWND) noexcept {
    WatermarkEditorState* state = wmStateOf(window);
    if (state == nullptr || state->edit.fDirty != 1) return 1;
    WatermarkBlock* block = wmBlockOf(state);
    const int answer = question(window, state, block ? block->iSelected : 0);
    // 0 keeps the user in the editor; No falls through to 1 and leaves without writing.
    if (answer == IDCANCEL) return 0;
    if (answer == IDYES) save(window, state, block);
    return 1;
}

LONG_PTR wmEditorApply(HWND window, HWND, LPARAM) noexcept {
    WatermarkEditorState* state = wmStateOf(window);
    if (state == nullptr) return 0;
    const ds::HostObject* host = hostOfState(state);
    // Every page of a sheet is applied by the sheet's own OK.
    if (callService(host, ds::ServicesSlot::piIsAddOnAttached, asWord(state)) != 0) return 1;
    ps::SheetSession* session = wmSessionOf(state);
    if (session == nullptr) return 1;
    if (session->fLoadedFromPrinter && (session->fMode & kUserDefaultMode)) {
        const auto* table = static_cast<const ds::DriverServicesTable*>(host->pServicesTable);
        using ApplyFn = LONG (*)(void*) noexcept;
        // Called through the table rather than callService, which would put the host in front;
        // this service takes the session alone.
        if (auto apply = reinterpret_cast<ApplyFn>(table->at(ds::ServicesSlot::piApplySheet))) apply(session);
    }
    if (session->fDocumentSheet && session->pfnComPropSheet)
        session->pfnComPropSheet(session->hComPropSheet, CPSFUNC_SET_RESULT, 0, CPSUI_OK);
    // The working copy goes out only if the caller asked for an update or a copy and both buffers
    // exist; otherwise Apply succeeds without writing.
    if ((session->fMode & (DM_UPDATE | DM_COPY)) && session->pdmOut && session->pWorking) {
        // The caller's buffer must hold the whole DEVMODE part, or nothing is written.
        if (session->cbOut < session->iDevmodeSize) return 0;
        std::memcpy(session->pdmOut, session->pWorking, session->iDevmodeSize);
    }
    return 1;
}

}  // namespace wm
