// The editor's dialog procedure and the module's generic page procedure:
// scroll bars go straight to the editor, every other message through a
// table of {code, handler} pairs, with the property sheet's notifications,
// help and the tooltip window handled around the handlers.
#include "module/page_proc.h"

#include "editor/editor_state.h"
#include "module/page_descriptions.h"
#include "params/module_state.h"

#include <win/help.h>
#include <win/resources.h>
#include <win/user_input.h>
#include <win/modules.h>
#include <win/prsht.h>
#include <win/user_dialogs.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

namespace wm {
namespace {

// Routes the messages of the editor's window to their handlers. wmPageDialogProc keeps the scroll
// messages for itself and hands the others to wmPageDispatch with kHandlers, where a code is
// looked up and its function called with the signature that code implies. Property sheet
// notifications take one more step through notify, which translates a handler's answer into the
// result the sheet expects. The editor's state is found again from the window at each message, so
// it has to stay attached until the destroy handler has run.
constexpr UINT kHelpFileString = 19050;
constexpr UINT kLegacyLookFirst = 4591;
constexpr UINT kLegacyLookSecond = 4592;

// These are keys into a handler table, not window messages. A code without a row is allowed:
// kHandlers has none for kErase, so WM_ERASEBKGND is answered with 0 and the default erasing goes
// on.
enum HandlerCode : LONG_PTR {
    kInit = 0, kDrawItem = 1, kMeasureItem = 2, kCommand = 3, kPaint = 4, kErase = 5, kSetActive = 6,
    kKillActive = 7, kApply = 8, kReset = 10, kDestroy = 11,
};

using MessageHandler = LONG_PTR (*)(HWND, WPARAM, LPARAM) noexcept;
using CommandHandler = LONG_PTR (*)(HWND, int, HWND, int) noexcept;
using WindowHandler = LONG_PTR (*)(HWND) noexcept;
using EraseHandler = LONG_PTR (*)(HWND, WPARAM) noexcept;
using SheetHandler = LONG_PTR (*)(HWND, HWND) noexcept;
using NotifyHandler = LONG_PTR (*)(HWND, HWND, LPARAM) noexcept;

// Tells only whether the window has its state; nothing is drawn or measured.
LONG_PTR ownerDraw(HWND window, WPARAM, LPARAM) noexcept { return wmStateOf(window) ? 1 : 0; }

// BeginPaint and EndPaint run even without a state, because they validate the window; otherwise
// WM_PAINT would keep coming back. The preview itself is drawn through the pane's own DC, not
// through this one.
LONG_PTR paint(HWND window) noexcept {
    PAINTSTRUCT ps{};
    BeginPaint(window, &ps);
    WatermarkEditorState* state = wmStateOf(window);
    if (state == nullptr) {
        EndPaint(window, &ps);
        return 0;
    }
    // The pane is left to paint itself too: the window system paints a
    // sheet's children after their page, over what the page drew into them.
    wmRedrawPreview(window, state);
    EndPaint(window, &ps);
    return 1;
}

LONG_PTR setActive(HWND window, HWND) noexcept {
    WatermarkEditorState* state = wmStateOf(window);
    if (state == nullptr) return 0;
    wmFillEditor(window, wmBlockOf(state), state, hostOfState(state));
    return 1;
}

LONG_PTR reset(HWND, HWND, LPARAM) noexcept { return 1; }

// Reaches the state through the window, so it must run before the property is removed. Clearing
// both handles keeps a second call from destroying the cursors twice.
LONG_PTR destroy(HWND window) noexcept {
    WatermarkEditorState* state = wmStateOf(window);
    if (state && state->fDragEnabled == 1) {
        if (state->hoverCursor) DestroyCursor(state->hoverCursor);
        if (state->dragCursor) DestroyCursor(state->dragCursor);
        state->hoverCursor = state->dragCursor = nullptr;
    }
    return 1;
}

// Handlers of different signatures share one table as plain integers. The type is lost here, so
// the row's code alone says what handlerOf must cast back to.
template <class Fn>
UINT_PTR fn(Fn f) {
    return reinterpret_cast<UINT_PTR>(f);
}

// The row count is repeated in wmPageDialogProc's call; change both together. A handler's
// signature must match the alias that the dispatcher uses for its code, since the compiler cannot
// check it through the casts.
const LONG_PTR kHandlers[10][2] = {
    {kInit, static_cast<LONG_PTR>(fn(&wmEditorInit))},
    {kDrawItem, static_cast<LONG_PTR>(fn(&ownerDraw))},
    {kMeasureItem, static_cast<LONG_PTR>(fn(&ownerDraw))},
    {kCommand, static_cast<LONG_PTR>(fn(&wmEditorCommand))},
    {kPaint, static_cast<LONG_PTR>(fn(&paint))},
    {kSetActive, static_cast<LONG_PTR>(fn(&setActive))},
    {kKillActive, static_cast<LONG_PTR>(fn(&wmEditorKillActive))},
    {kApply, static_cast<LONG_PTR>(fn(&wmEditorApply))},
    {kReset, static_cast<LONG_PTR>(fn(&reset))},
    {kDestroy, static_cast<LONG_PTR>(fn(&destroy))},
};

// The first row with the code wins, and null means there is none. `Fn` has to be the handler's
// true type.
template <class Fn>
Fn handlerOf(int count, const LONG_PTR (*table)[2], LONG_PTR code) {
    for (int i = 0; i < count; ++i)
        if (table[i][0] == code) return reinterpret_cast<Fn>(table[i][1]);
    return nullptr;
}

// The state's address is the word that names the tooltip to the host's services: hiding, enabling
// and destroying must all pass the same one.
void hideTip(WatermarkEditorState* state) {
    if (state) callService(hostOfState(state), ds::ServicesSlot::piHideAddOn, asWord(state));
}

void enableTip(WatermarkEditorState* state, HWND window, UINT_PTR enable) {
    if (state) callService(hostOfState(state), ds::ServicesSlot::piEnableAddOn, asWord(state), asWord(window), enable);
}

void help(HWND window, UINT command, const void* data) {
    WinHelpW(window, wmGetHelpFile(), command, reinterpret_cast<ULONG_PTR>(data));
}

// The help id of `control` in the table, or its default.
DWORD helpIdOf(const DWORD* table, int control) {
    if (table == nullptr) return 0;
    // The first pair is not a control: its second number is the default. The search starts at the
    // second pair and stops at a pair of zeros. With {0, 700, 12, 701, 0, 0} control 12 gets 701
    // and control 13 gets 700.
    for (const DWORD* p = table + 2; p[0] != 0 || p[1] != 0; p += 2)
        if (static_cast<int>(p[0]) == control) return p[1];
    return table[1];
}

// A dialog procedure's return value only says that the message was handled; the sheet reads the
// real answer from this window slot.
void messageResult(HWND window, LONG_PTR value) { SetWindowLongPtrW(window, DWLP_MSGRESULT, value); }

INT_PTR notify(HWND window, const NMHDR* header, LPARAM lParam, int count, const LONG_PTR (*table)[2]) {
    WatermarkEditorState* state = wmStateOf(window);
    hideTip(state);
    HWND from = header->hwndFrom;
    switch (header->code) {
    case PSN_SETACTIVE: {
        enableTip(state, window, 1);
        if (auto h = handlerOf<SheetHandler>(count, table, kSetActive)) h(window, from);
        return 1;
    }
    case PSN_KILLACTIVE:
    case PSN_QUERYCANCEL: {
        // A cancel query leaves the tooltip enabled, since the page is not being left for another
        // one.
        if (header->code == PSN_KILLACTIVE) enableTip(state, window, 0);
        auto h = handlerOf<SheetHandler>(count, table, kKillActive);
        const LONG_PTR answer = h ? h(window, from) : 0;
        // The sense is turned round: a handler returns nonzero to let the page go, while the sheet
        // takes nonzero as a refusal. A table without this handler therefore refuses too.
        messageResult(window, answer == 0 ? 1 : 0);
        return 1;
    }
    case PSN_APPLY: {
        auto h = handlerOf<NotifyHandler>(count, table, kApply);
        const LONG_PTR answer = h ? h(window, from, lParam) : 0;
        // An answer of 0, also given when the handler is absent, refuses the apply and keeps the
        // sheet open.
        messageResult(window, answer != 0 ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE);
        return 1;
    }
    case PSN_RESET:
        if (auto h = handlerOf<NotifyHandler>(count, table, kReset)) h(window, from, lParam);
        return 1;
    case PSN_HELP: {
        const DWORD* helpTable = wmHelpTableOf(state);
        WinHelpW(from, wmGetHelpFile(), HELP_CONTEXT, helpTable ? helpTable[1] : 0);
        return 1;
    }
    default: return 0;
    }
}

INT_PTR keyDown(HWND window, WPARAM key) {
    WatermarkEditorState* state = wmStateOf(window);
    hideTip(state);
    if (key != VK_F1) return 0;
    HWND focus = GetFocus();
    // Without a focused window the lookup uses control id 0.
    const int control = focus ? GetDlgCtrlID(focus) : 0;
    WinHelpW(window, wmGetHelpFile(), HELP_CONTEXT, helpIdOf(wmHelpTableOf(state), control));
    return 1;
}

}  // namespace

// The returned buffer is static and shared: the next call rewrites it, and callers must not free
// it. A failure returns what the last successful call left there, or an empty string if there was
// none.
const WCHAR* wmGetHelpFile() noexcept {
    static WCHAR path[MAX_PATH + 1] = {0};
    WCHAR name[20];
    if (LoadStringW(wmLanguage(), kHelpFileString, name, 20) <= 0 || name[0] == 0) return path;
    WCHAR own[MAX_PATH + 1] = {0};
    const DWORD n = GetModuleFileNameW(wmInstance(), own, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return path;
    DWORD cut = n;
    while (cut > 0 && own[cut - 1] != u'\\' && own[cut - 1] != u'/') --cut;
    DWORD at = 0;
    for (; at < cut; ++at) path[at] = own[at];
    // Stops at MAX_PATH, which leaves the array's last element for the terminator; a longer name
    // is cut.
    for (int i = 0; name[i] && at < MAX_PATH; ++i) path[at++] = name[i];
    path[at] = 0;
    return path;
}

const DWORD* wmHelpTableOf(WatermarkEditorState* state) noexcept {
    if (state == nullptr) return nullptr;
    // Dialog mode is tested first: fNewMode matters only there, and a property page uses the
    // page's table whatever it holds.
    const uic::PageDescription& d =
        state->fDialogMode == 0 ? watermarkPage() : (state->fNewMode ? newDialog() : editDialog());
    return static_cast<const DWORD*>(d.helpPairs);
}

INT_PTR wmPageDispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int count,
                       const LONG_PTR (*table)[2]) noexcept {
    if (table == nullptr || count <= 0) return 0;
    // Fetched before the handlers run, so WM_DESTROY still has the pointer for its own steps
    // afterwards.
    WatermarkEditorState* state = wmStateOf(window);
    switch (message) {
    case WM_INITDIALOG: {
        auto h = handlerOf<MessageHandler>(count, table, kInit);
        return h ? h(window, wParam, lParam) : 0;
    }
    case WM_COMMAND: {
        hideTip(state);
        auto h = handlerOf<CommandHandler>(count, table, kCommand);
        return h ? h(window, LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam)) : 0;
    }
    case WM_PAINT: {
        auto h = handlerOf<WindowHandler>(count, table, kPaint);
        return h ? h(window) : 0;
    }
    case WM_ERASEBKGND: {
        auto h = handlerOf<EraseHandler>(count, table, kErase);
        return h ? h(window, wParam) : 0;
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM: {
        auto h = handlerOf<MessageHandler>(count, table, message == WM_DRAWITEM ? kDrawItem : kMeasureItem);
        return h ? h(window, wParam, lParam) : 0;
    }
    case WM_DESTROY: {
        // The order matters: the handler finds the state through the window, the tooltip service
        // needs the state's address, and only then is the property taken off.
        auto h = handlerOf<WindowHandler>(count, table, kDestroy);
        const LONG_PTR answer = h ? h(window) : 0;
        if (state) {
            callService(hostOfState(state), ds::ServicesSlot::piDestroyAddOn, asWord(state));
            RemovePropW(window, kStateProperty);
        }
        return answer;
    }
    case WM_NOTIFY: return lParam ? notify(window, reinterpret_cast<const NMHDR*>(lParam), lParam, count, table) : 0;
    case WM_HELP: {
        hideTip(state);
        const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
        if (info) help(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, wmHelpTableOf(state));
        return 1;
    }
    case WM_CONTEXTMENU:
        hideTip(state);
        help(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, wmHelpTableOf(state));
        return 1;
    case WM_KEYDOWN: return keyDown(window, wParam);
    case kLegacyLookFirst:
    case kLegacyLookSecond:
        return state ? static_cast<INT_PTR>(callService(hostOfState(state), ds::ServicesSlot::piAttachLegacyLook,
                                                        asWord(window), static_cast<UINT_PTR>(message),
                                                        static_cast<UINT_PTR>(lParam)))
                     : 0;
    default: return 0;
    }
}

INT_PTR wmPageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_HSCROLL || message == WM_VSCROLL) {
        const int code = LOWORD(wParam);
        // The position is the upper 16 bits and must be read as signed, or negative angles and
        // offsets would arrive as large positive numbers: 0xFFD3 is -45, not 65491.
        const int position = static_cast<SHORT>(HIWORD(wParam));
        HWND bar = reinterpret_cast<HWND>(lParam);
        if (message == WM_HSCROLL) {
            wmEditorHScroll(window, bar, code, position);
        } else {
            wmEditorVScroll(window, bar, code, position);
        }
        return 0;
    }
    return wmPageDispatch(window, message, wParam, lParam, 10, kHandlers);
}

}  // namespace wm
