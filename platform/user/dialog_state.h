// What a dialog keeps beside its window: its font and base units, whether a
// modal loop runs it and how it ended, the control that had the focus, its
// default button.
#pragma once

#include "window_state.h"

#include <functional>
#include <span>

namespace dx::user {

struct DialogState {
    DialogState() = default;
    DialogState(const DialogState&) = delete;
    DialogState& operator=(const DialogState&) = delete;
    ~DialogState();
    HFONT font = nullptr;  // made from the template, the dialog's own: deleted with it
    SIZE baseUnits{8, 16};
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    HWND owner = nullptr;
    bool ownerDisabled = false;  // the modal loop disabled it and enables it again
    HWND savedFocus = nullptr;
    WORD defaultId = 0;  // 0: none set
};

// The dialog state of a window, or null for a window that is no dialog; lock held.
std::shared_ptr<DialogState> dialogOf(HWND hwnd);

// The base units (average character width, character height) of a dialog
// font of this point size at 96 dpi; the system font's for 0.
SIZE dialogBaseUnits(WORD pointSize);

// A dialog from template bytes (read within them); a property sheet page
// (a hidden child dialog) from its template.
HWND createDialog(HINSTANCE instance, std::span<const BYTE> bytes, HWND parent, DLGPROC proc, LPARAM param, bool modal);
HWND createPageDialog(HINSTANCE instance, std::span<const BYTE> bytes, HWND sheet, DLGPROC proc, LPARAM param);
std::span<const BYTE> templateResource(HINSTANCE instance, LPCWSTR name);
std::span<const BYTE> templateAt(LPCDLGTEMPLATEW t);
// The modal loop of dialog boxes and sheets: pumps until `done`, calls
// `leftAlone` when the idle hook leaves the window alone. `translate` takes
// the messages the window handles itself (IsDialogMessageW when none is given).
bool runModalLoop(HWND modal, const std::function<bool()>& done, const std::function<void()>& leftAlone,
                  const std::function<bool(MSG&)>& translate = {});
// Calls the process's modal idle hook with the modal window; true when it acted.
bool runIdleHook(HWND modal);

// The dialog's controls in tab order, including those of child dialogs
// marked WS_EX_CONTROLPARENT; lock not held.
std::vector<HWND> tabOrder(HWND dialog);

}  // namespace dx::user
