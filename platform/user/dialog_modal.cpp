// The modal loop of DialogBox(Indirect)ParamW: the owner disabled, messages
// pumped through IsDialogMessageW until EndDialog, the idle hook run when the
// queue is empty. Loops nest: each ends with its own dialog.
#include "dialog_state.h"
#include "window_classes.h"

#include "dx/window_system.h"
#include "win/errors.h"
#include "win/sysinfo.h"

#include <mutex>
#include <span>

namespace dx::user {

namespace {

std::mutex hookMutex;
ModalIdleHook idleHook;

// Rounds in a row in which the hook said it acted but nothing came: after
// these the window counts as left alone.
constexpr int kIdleRoundsWithoutProgress = 1000;

bool ended(HWND dialog) {
    Lock lock(state().mutex);
    auto d = dialogOf(dialog);
    return !d || d->ended;
}

// A dialog nobody drives is left as a user would leave it: Esc, and when it
// ignores Cancel (a dialog that must be answered), Enter. One that ignores
// both ends with -1, as a dialog that failed, and says so.
void dismiss(HWND dialog) {
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    SendMessageW(dialog, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
    if (ended(dialog)) return;
    const LRESULT defaultId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    const WORD id = HIWORD(defaultId) == DC_HASDEFID ? LOWORD(defaultId) : WORD{IDOK};
    HWND button = GetDlgItem(dialog, id);
    if (!button || IsWindowEnabled(button))
        SendMessageW(dialog, WM_COMMAND, MAKELONG(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    if (ended(dialog)) return;
    OutputDebugStringW(u"dialog left alone ignored Cancel and Enter: ended with -1\n");
    EndDialog(dialog, -1);
}

}  // namespace

bool runIdleHook(HWND modal) {
    ModalIdleHook hook;
    {
        std::lock_guard lock(hookMutex);
        hook = idleHook;
    }
    return hook && hook(modal);
}

// Pumps the calling thread's queue for a modal window until `done` says so.
// Answers false when WM_QUIT came (it is posted again for the outer loop).
bool runModalLoop(HWND modal, const std::function<bool()>& done, const std::function<void()>& leftAlone,
                  const std::function<bool(MSG&)>& translate) {
    int idleRounds = 0;
    HWND owner = GetWindow(modal, GW_OWNER);
    bool idleMessages = !(GetWindowLongW(modal, GWL_STYLE) & DS_NOIDLEMSG);
    while (!done()) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            idleRounds = 0;
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return false;
            }
            if (!(translate ? translate(msg) : IsDialogMessageW(modal, &msg))) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            continue;
        }
        if (owner && idleMessages) SendMessageW(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(modal));
        if (done()) break;
        if (runIdleHook(modal) && ++idleRounds < kIdleRoundsWithoutProgress) continue;
        idleRounds = 0;
        leftAlone();
    }
    return true;
}

INT_PTR dialogBox(HINSTANCE instance, std::span<const BYTE> bytes, HWND parent, DLGPROC proc, LPARAM param) {
    if (parent && !IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    bool disabled = owner && IsWindowEnabled(owner);
    if (disabled) EnableWindow(owner, FALSE);
    HWND dialog = createDialog(instance, bytes, owner, proc, param, true);
    if (!dialog) {
        if (disabled) EnableWindow(owner, TRUE);
        return -1;
    }
    {
        Lock lock(state().mutex);
        if (auto d = dialogOf(dialog)) {
            d->owner = owner;
            d->ownerDisabled = disabled && !d->ended;
        }
    }
    if (disabled && ended(dialog)) EnableWindow(owner, TRUE);  // ended in WM_INITDIALOG
    if (!ended(dialog)) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        runModalLoop(dialog, [&] { return ended(dialog); }, [&] { dismiss(dialog); });
    }
    INT_PTR result = 0;
    bool enableOwner = false;
    {
        Lock lock(state().mutex);
        if (auto d = dialogOf(dialog)) {
            result = d->ended ? d->result : 0;
            enableOwner = d->ownerDisabled;
        }
    }
    if (enableOwner) EnableWindow(owner, TRUE);
    DestroyWindow(dialog);
    return result;
}

}  // namespace dx::user

using namespace dx::user;

DX_API INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam) noexcept {
    if (!hDialogTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    try {
        ensureSystemClasses();
        return dialogBox(hInstance, templateAt(hDialogTemplate), hWndParent, lpDialogFunc, dwInitParam);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
}

DX_API INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) noexcept {
    try {
        ensureSystemClasses();
        auto bytes = templateResource(hInstance, lpTemplateName);
        if (bytes.empty()) return -1;
        return dialogBox(hInstance, bytes, hWndParent, lpDialogFunc, dwInitParam);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
}

namespace dx {

ModalIdleHook setModalIdleHook(ModalIdleHook hook) {
    std::lock_guard lock(user::hookMutex);
    std::swap(user::idleHook, hook);
    return hook;
}

}  // namespace dx
