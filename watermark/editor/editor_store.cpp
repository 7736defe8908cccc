// The editor's writes to the watermark INI file. A write that fails is
// told to the user with the system's text for the error, so that the list
// keeping what the file holds does not look like a silent loss.
#include "editor/editor_state.h"

#include "params/module_state.h"
#include "store/watermark_store.h"

#include <win/errors.h>
#include <win/strings.h>
#include <win/sysinfo.h>
#include <win/user.h>
#include <win/user_windows.h>

namespace wm {
namespace {

constexpr UINT kStoreCaptionString = 19037;

// The failure of a write, in the system's words.
void tellStoreFailure(HWND window, WatermarkEditorState* state) noexcept {
    const DWORD error = GetLastError();
    WCHAR text[512] = {0};
    if (FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, 0, text, 512, nullptr) == 0) text[0] = 0;
    WCHAR caption[kStringSlotChars];
    lstrcpynW(caption, wmLoadString(wmLanguage(), kStoreCaptionString, 2), kStringSlotChars);
    HWND owner = state->fDialogMode ? window : GetParent(window);
    MessageBoxW(owner, text, caption, MB_OK | MB_ICONERROR);
    SetLastError(error);
}

}  // namespace

BOOL wmStoreItem(HWND window, UINT n, WatermarkEditorState* state, BYTE* working) noexcept {
    if (state == nullptr) return FALSE;
    if (wmWriteItem(n, state->edit, hostOfState(state), working)) return TRUE;
    tellStoreFailure(window, state);
    return FALSE;
}

UINT wmStoreNewItem(HWND window, WatermarkEditorState* state, BYTE* working) noexcept {
    if (state == nullptr) return 0;
    const UINT n = wmAddItem(state->edit, hostOfState(state), working, kLastItemKey);
    if (n == 0) tellStoreFailure(window, state);
    return n;
}

}  // namespace wm
