// The About box: the printer name, the package's picture, the list of its
// modules with their versions (or their identification lines while Ctrl
// and Shift are held), titled by the host. It shares the sheet's F1 hook.
#include "sheet/page_messages.h"

#include "items/module_lists.h"

#include "controls/dialog_templates.h"
#include "controls/image_control.h"
#include "controls/pool.h"
#include "controls/rtl_layout.h"
#include "controls/sheet_services.h"

#include <win/help.h>
#include <win/process.h>
#include <win/user_dialogs.h>
#include <win/user_windows.h>

namespace uic {
namespace {

// Fills and closes the About dialog. WM_INITDIALOG brings the PageData, which initAbout checks,
// uses to build the controls and stores in DWLP_USER, where later messages find it. The dialog
// holds one use of the keyboard hook from its setup until OK or Cancel gives it back, and WM_CLOSE
// is turned into Cancel so that it takes the same path.
constexpr INT kPrinterNameControl = 750;
constexpr INT kPictureControl = 751;
constexpr INT kModuleListControl = 752;
constexpr DWORD kPictureBitmap = 751;
constexpr int kTitleLength = 512;

PageData* aboutData(HWND dialog) {
    // Messages that arrive before initAbout has stored the pointer find null here and are left to
    // the default handling.
    auto* d = reinterpret_cast<PageData*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return d && d->tag == kPageDataTag ? d : nullptr;
}

void setTitle(HWND dialog, PageData* d) {
    WCHAR title[kTitleLength] = {};
    LPCWSTR text = secondCaption(d);
    // Stops at 511 characters so that the last array element stays zero. A null caption gives an
    // empty title.
    for (int n = 0; text && n < kTitleLength - 1 && text[n]; ++n) title[n] = text[n];
    SetWindowTextW(dialog, title);
}

void showPicture(HWND dialog, PageData* d) {
    HWND picture = GetDlgItem(dialog, kPictureControl);
    if (picture == nullptr) return;
    ImageZoneDescription z{};
    z.hostModule = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(d->moduleInstance));
    z.bitmap = kPictureBitmap;
    // The message is sent, not posted, so the description may live on this stack frame.
    SendMessageW(picture, IMM_INSERTZONES, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&z));
}

void fillAboutList(HWND dialog, PageData* d, const ModuleListEntry* entries, LONG count) {
    // Keeps the system's critical-error boxes away while the modules are listed. The mode belongs
    // to the whole process, so the old one is put back afterwards.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    setTitle(dialog, d);
    if (HWND list = GetDlgItem(dialog, kModuleListControl)) listModules(d, entries, count, list, ModuleListKind::aboutList);
    SetErrorMode(oldMode);
}

BOOL initAbout(HWND dialog, PageData* d) {
    // Checked before the hook is taken, so this early end has nothing to give back.
    if (d == nullptr || d->tag != kPageDataTag) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    {
        RtlLookup rtl(dialog);
        if (rtl.state()) MirrorDialogFrame(rtl.state(), dialog);
    }
    CreateTemplateControls(dialog, u"AboutBox", d->resourceInstance, d, nullptr);
    uiAttachLegacyLook(dialog, WM_INITDIALOG, 0);
    holdKeyboardHook(d);
    // From here on the F1 hook accepts this window, since it passes over active windows whose
    // DWLP_USER is zero.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
    LONG count = 0;
    ModuleListEntry* entries = buildModuleEntries(d, &count);
    // The box stays open without its title, picture and list. The pointer and the hook use are
    // already in place, so it closes as usual.
    if (entries == nullptr && count == 0 && moduleCount(d) > 0) return TRUE;  // no memory
    LPCWSTR printer = printerName(d);
    SetDlgItemTextW(dialog, kPrinterNameControl, printer ? printer : u"");
    showPicture(dialog, d);
    fillAboutList(dialog, d, entries, count);
    // The entries belong to this function and are needed only while the list is being filled.
    PoolFree(entries);
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK uiAboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_INITDIALOG) return initAbout(dialog, reinterpret_cast<PageData*>(lParam));
    PageData* d = aboutData(dialog);
    if (d == nullptr) return 0;
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return 0;
        // The use taken in initAbout goes back before the dialog ends; without this the hook's
        // count would never return to zero.
        releaseKeyboardHook(d);
        EndDialog(dialog, 1);
        return 1;
    case WM_CLOSE: PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); return 0;
    case WM_SYSCOLORCHANGE: uiAttachLegacyLook(dialog, WM_SYSCOLORCHANGE, 0); return 0;
    case WM_KEYDOWN:
        // F1 arrives here as the WM_KEYDOWN that the keyboard hook sends to the active window.
        sheetHelp(d, dialog, HELP_CONTEXT, static_cast<ULONG_PTR>(GetWindowLongW(dialog, GWL_ID)));
        return 0;
    default: return 0;
    }
}

}  // namespace uic
