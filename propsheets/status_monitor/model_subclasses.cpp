// The three controls the model layer subclasses (the user settings combo
// box, the About dialog's model banner and the control of the paper-source
// hook) and what a sheet keeps beside its settings. A subclass's previous
// procedure, the HostObject and the settings copy it serves live here, not
// in the settings bytes that travel with the job: the window's user data is
// the settings pointer the item set, and a procedure that finds anything
// else there only calls the previous procedure.
#include "items/model_items.h"

#include "status_monitor.h"

#include <settings/setting_codes.h>
#include <win/gdi.h>
#include <win/gdi_drawing.h>
#include <win/gdi_text.h>
#include <win/strings.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_drawing.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

#include <algorithm>
#include <vector>

namespace ps {
namespace {

struct SubclassEntry {
    HWND window;
    Subclass kind;
    WNDPROC previous;
    const ds::HostObject* host;
    BYTE* settings;
};

std::vector<SubclassEntry>& subclasses() {
    static std::vector<SubclassEntry> entries;
    return entries;
}

SubclassEntry* entryOf(HWND window) {
    for (SubclassEntry& e : subclasses())
        if (e.window == window) return &e;
    return nullptr;
}

WNDPROC procedureOf(Subclass kind) {
    switch (kind) {
    case Subclass::UserSettingsCombo: return piUserSettingsComboProc;
    case Subclass::ModelBanner: return piModelBannerProc;
    case Subclass::TrayStatusList: return piTrayStatusListProc;
    case Subclass::TraySourceCombo: return piTraySourceComboProc;
    default: return piMimicButtonProc;
    }
}

// The settings the window serves: its user data when that is the copy its
// item subclassed it for.
BYTE* checkedSettings(HWND window, const SubclassEntry& e) {
    const auto data = reinterpret_cast<BYTE*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return data != nullptr && data == e.settings ? data : nullptr;
}

LRESULT callPrevious(HWND window, UINT message, WPARAM w, LPARAM l) {
    SubclassEntry* e = entryOf(window);
    if (e == nullptr) return DefWindowProcW(window, message, w, l);
    const WNDPROC previous = e->previous;
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        std::erase_if(subclasses(), [window](const SubclassEntry& s) { return s.window == window; });
    }
    return CallWindowProcW(previous, window, message, w, l);
}

HWND slotWindow(const ds::SettingsView& s, DWORD code) {
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(static_cast<DWORD>(s.read32(code))));
}

HFONT arial(LONG height) {
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH, u"Arial");
}

// The banner's 18 points, or the size whose line fills the control's
// height when 18 points would not fit it: the about dialog's banner line
// is lower than an 18-point line, which would show with its top and
// bottom cut off.
HFONT bannerFont(HDC dc, LONG lineHeight) {
    HFONT font = arial(-MulDiv(18, GetDeviceCaps(dc, LOGPIXELSY), 72));
    if (font == nullptr || lineHeight <= 0) return font;
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    const bool measured = GetTextMetricsW(dc, &metrics) != 0;
    SelectObject(dc, old);
    if (!measured || metrics.tmHeight <= lineHeight) return font;
    DeleteObject(font);
    return arial(lineHeight);
}

void paintBanner(HWND window, const SubclassEntry& e, BYTE* settings) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    if (dc == nullptr) return;
    const ds::SettingsView s = ds::hostView(*e.host, settings);
    const std::u16string text = bannerText(e.host->hLangModule, s.read32(ds::devmodeCode("iPrinterIndex")));
    RECT client{};
    GetClientRect(window, &client);
    HFONT font = bannerFont(dc, client.bottom - client.top);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    if (old) SelectObject(dc, old);
    if (font) DeleteObject(font);
    EndPaint(window, &ps);
}

}  // namespace

std::u16string bannerText(HMODULE language, LONG printerIndex) {
    const UINT id = printerIndex >= 1 && printerIndex <= 19 ? kFirstModelNameString + static_cast<UINT>(printerIndex)
                                                             : kFirstModelNameString;
    return languageString(language, id, 31) + u' ' + languageString(language, kLanguageNameString, 31);
}

bool subclassControl(Subclass kind, HWND control, const ds::HostObject& host, BYTE* settings) noexcept {
    if (control == nullptr || settings == nullptr) return false;
    if (SubclassEntry* e = entryOf(control)) {
        // A procedure left in place under a later subclass serves again.
        if (e->settings != nullptr || e->kind != kind) return false;
        e->host = &host;
        e->settings = settings;
        SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(settings));
        return true;
    }
    SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(settings));
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedureOf(kind))));
    if (previous == nullptr) return false;
    subclasses().push_back(SubclassEntry{control, kind, previous, &host, settings});
    return true;
}

void unsubclassControl(HWND control) noexcept {
    SubclassEntry* e = entryOf(control);
    if (e == nullptr) return;
    SetWindowLongPtrW(control, GWLP_USERDATA, 0);
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC)) != procedureOf(e->kind)) {
        // A later subclass (the legacy look's) still calls this procedure:
        // without its entry the messages would end there and the control
        // would never see its own destruction. It stays, serving no
        // settings, until the window's WM_NCDESTROY drops it.
        e->host = nullptr;
        e->settings = nullptr;
        return;
    }
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(e->previous));
    std::erase_if(subclasses(), [control](const SubclassEntry& s) { return s.window == control; });
}

LRESULT CALLBACK piUserSettingsComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    SubclassEntry* e = entryOf(window);
    BYTE* settings = e ? checkedSettings(window, *e) : nullptr;
    if (settings == nullptr) return callPrevious(window, message, wParam, lParam);
    const ds::SettingsView s = ds::hostView(*e->host, settings);
    const DWORD hook = ds::devmodeCode("iUserSettingsHook");
    if (message == CB_SETCURSEL) {
        // The core's own selection never moves the box off the set in use.
        wParam = static_cast<WPARAM>(s.read32(hook));
    } else if (message == CB_GETITEMDATA) {
        const LRESULT selection = CallWindowProcW(e->previous, window, CB_GETCURSEL, 0, 0);
        if (selection != CB_ERR) s.write32(hook, static_cast<LONG>(selection));
    }
    return callPrevious(window, message, wParam, lParam);
}

LRESULT CALLBACK piModelBannerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    SubclassEntry* e = entryOf(window);
    BYTE* settings = e ? checkedSettings(window, *e) : nullptr;
    if (settings == nullptr || message != WM_PAINT) return callPrevious(window, message, wParam, lParam);
    paintBanner(window, *e, settings);
    return 0;
}

LRESULT CALLBACK piMimicButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    SubclassEntry* e = entryOf(window);
    BYTE* settings = e ? checkedSettings(window, *e) : nullptr;
    if (settings != nullptr && message == WM_LBUTTONDOWN) {
        const ds::SettingsView s = ds::hostView(*e->host, settings);
        sheetStateOf(window).savedPaperSource = s.read32(ds::devmodeCode("iPaperSource"));
        s.write32(ds::systemCode("fUpdateCheck"), 1);
        if (HWND button = slotWindow(s, ds::systemCode("hMimic2")); button && IsWindow(button))
            PostMessageW(button, BM_CLICK, 0, 0);
    }
    return callPrevious(window, message, wParam, lParam);
}

namespace {

// An inserted entry's text rewritten before the control keeps it.
LRESULT insertRewritten(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        std::u16string (*rewrite)(const ds::HostObject&, BYTE*, std::u16string_view)) {
    SubclassEntry* e = entryOf(window);
    BYTE* settings = e ? checkedSettings(window, *e) : nullptr;
    if (settings == nullptr || lParam == 0) return callPrevious(window, message, wParam, lParam);
    const std::u16string text = rewrite(*e->host, settings, reinterpret_cast<const WCHAR*>(lParam));
    return callPrevious(window, message, wParam, reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace

LRESULT CALLBACK piTrayStatusListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message != LB_INSERTSTRING) return callPrevious(window, message, wParam, lParam);
    return insertRewritten(window, message, wParam, lParam, trayStatusEntry);
}

LRESULT CALLBACK piTraySourceComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message != CB_INSERTSTRING) return callPrevious(window, message, wParam, lParam);
    return insertRewritten(window, message, wParam, lParam, traySourceEntry);
}

}  // namespace ps
