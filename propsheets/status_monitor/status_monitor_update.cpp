// Asking the status monitor to refresh a port: Get tray status and the
// automatic configuration raise the request in the tree, start the monitor
// and wait in a small dialog until the monitor clears the request again (or
// the user cancels, or 20 seconds pass). The tray status dialog's source
// choice and Defaults button keep its reported papers.
#include "items/model_items.h"
#include "status_monitor.h"

#include <settings/setting_codes.h>
#include <win/gdi.h>
#include <win/time.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_drawing.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

namespace ps {
namespace {

constexpr UINT kUpdateCaptionString = 7363;
constexpr UINT kUpdateTextString = 7364;
constexpr UINT kUpdateCancelString = 7365;
constexpr int kUpdateText = 8701;
constexpr int kIconAt = 8;  // the icon's left and top, in pixels
constexpr LONG kChanged = -1;  // the result word: settings changed, refresh the page
constexpr LONG kNameRefused = -1000;  // the printer name does not fit: the user was told

// What one run of the dialog knows: the button's call, the port it waits
// for, when it started and the icon it shows.
struct UpdateRun {
    const ItemCall* call;
    LONG port;
    DWORD start;
    HICON icon;
};

UpdateRun* runOf(HWND dialog) { return reinterpret_cast<UpdateRun*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// The icon is drawn at (8, 8) of the dialog; the template's text starts
// where the icon is, so it moves right of the icon, centred on it, and
// keeps its right edge.
void placeTextBesideIcon(HWND dialog) {
    const HWND text = GetDlgItem(dialog, kUpdateText);
    if (text == nullptr) return;
    RECT r{};
    GetWindowRect(text, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    const int icon = GetSystemMetrics(SM_CYICON);
    const int left = kIconAt + GetSystemMetrics(SM_CXICON) + kIconAt;
    if (r.left >= left || r.right - left < 1) return;
    const int height = r.bottom - r.top;
    SetWindowPos(text, nullptr, left, kIconAt + (icon - height) / 2, r.right - left, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Raises the request and starts the monitor; false ends the dialog with 0.
bool startUpdate(HWND dialog, UpdateRun& run) {
    const ItemCall& c = *run.call;
    const ds::SettingsView s = ds::hostView(*c.host, c.settings);
    run.port = piFindMonitorPort(s);
    if (run.port < 0 || run.port > 999) return false;
    const HMODULE language = c.host->hLangModule;
    run.icon = LoadIconW(nullptr, IDI_INFORMATION);
    SetWindowTextW(dialog, languageString(language, kUpdateCaptionString).c_str());
    SetDlgItemTextW(dialog, kUpdateText, languageString(language, kUpdateTextString).c_str());
    SetDlgItemTextW(dialog, IDCANCEL, languageString(language, kUpdateCancelString).c_str());
    placeTextBesideIcon(dialog);
    run.start = GetTickCount();
    if (!piSetUpdateRequest(run.port, 1) || !piSetConfigChanged(run.port, 0)) return false;
    const LONG mode = c.event->eventId == kAutoConfigurationEvent ? 0 : 1;
    if (!piLaunchMonitorProgram(0, s, mode)) {
        piSetUpdateRequest(run.port, 0);
        return false;
    }
    return SetTimer(dialog, kUpdateTimer, kUpdatePollMilliseconds, nullptr) != 0;
}

// One look at the tree: the monitor clears IsRequired when it is done and
// leaves its verdict in IsUpdating.
void poll(HWND dialog, const UpdateRun& run) {
    const LONG required = piGetUpdateRequest(run.port);
    if (required != 0) {
        if (GetTickCount() - run.start < kUpdateWaitMilliseconds) return;
        piSetUpdateRequest(run.port, 0);
        EndDialog(dialog, 0);
        return;
    }
    const LONG updating = piGetUpdating(run.port);
    const bool accepted = piMonitorModelMatches(run.port) != 0;
    if (updating == -3) EndDialog(dialog, accepted ? -3 : 0);
    else if (updating == 0) EndDialog(dialog, accepted ? 1 : 0);
    else EndDialog(dialog, 0);
}

void paintIcon(HWND dialog, const UpdateRun* run) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(dialog, &ps);
    if (run && run->icon) DrawIcon(dc, kIconAt, kIconAt, run->icon);
    EndPaint(dialog, &ps);
}

}  // namespace

INT_PTR CALLBACK piMonitorUpdateDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    switch (message) {
        case WM_INITDIALOG: {
            auto* run = reinterpret_cast<UpdateRun*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            if (run == nullptr || !startUpdate(dialog, *run)) EndDialog(dialog, 0);
            return TRUE;
        }
        case WM_TIMER:
            if (wParam == kUpdateTimer && runOf(dialog)) poll(dialog, *runOf(dialog));
            return TRUE;
        case WM_PAINT:
            paintIcon(dialog, runOf(dialog));
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) != IDCANCEL) return FALSE;
            if (const UpdateRun* run = runOf(dialog); run && run->port >= 0 && run->port <= 999)
                piSetUpdateRequest(run->port, 0);
            EndDialog(dialog, kUpdateCancelled);
            return TRUE;
        case WM_DESTROY:
            KillTimer(dialog, kUpdateTimer);
            return FALSE;
        default:
            return FALSE;
    }
}

INT_PTR runMonitorUpdate(const ItemCall& call) noexcept {
    UpdateRun run{&call, -1, 0, nullptr};
    return DialogBoxParamW(call.host->hLangModule, MAKEINTRESOURCEW(kUpdateDialog), GetFocus(), &piMonitorUpdateDlgProc,
                           reinterpret_cast<LPARAM>(&run));
}

namespace {

void toFront(HWND page) {
    if (page) BringWindowToTop(page);
}

HWND paperSourceBox(const ds::SettingsView& s) {
    const auto box = reinterpret_cast<HWND>(static_cast<UINT_PTR>(static_cast<DWORD>(s.read32(ds::systemCode("hPaperSource")))));
    return box && IsWindow(box) ? box : nullptr;
}

// Runs the update for a button; the dialog's answer, 0 when it could not
// run. The name-too-long message is shown here.
LONG requestUpdate(const ItemCall& c, bool configuration) {
    const ds::SettingsView s = ds::hostView(*c.host, c.settings);
    std::u16string name;
    const LONG port = piFindMonitorPort(s);
    if (!piMonitorInstalled() || !piGetPrinterNames(s, &name, nullptr, nullptr) || name.empty() || port < 0 || port > 999)
        return 0;
    if (!piEscapeNameInPlace(name)) {
        toFront(c.page);
        piMessageBox(c.page, c.host->hLangModule, kNameTooLongString, 1);
        return kNameRefused;
    }
    if (configuration && !piPrepareMibQuery(port, s)) return 0;
    if (!piLockMonitorUpdate()) return 0;
    const auto answer = static_cast<LONG>(runMonitorUpdate(c));
    piUnlockMonitorUpdate();
    if (configuration && (answer == 1 || answer == -3)) {
        if (!piApplyAutoConfiguration(port, s)) return 0;
        if (const HWND box = paperSourceBox(s)) SendMessageW(box, CB_RESETCONTENT, 0, 0);
        c.event->result = kChanged;
    }
    return answer;
}

}  // namespace

// 2417 and 5023, clicked: the monitor refreshes the port, then the tray list
// is refilled or the configuration applied; the user hears when it failed.
LONG statusMonitorUpdateClick(const ItemCall& c) noexcept {
    uic::ItemEvent& e = *c.event;
    const bool configuration = e.eventId == kAutoConfigurationEvent;
    const LONG answer = requestUpdate(c, configuration);
    if (answer == kNameRefused) return 1;
    toFront(c.page);
    const HMODULE language = c.host->hLangModule;
    if (!configuration && answer == 1) {
        const HWND parent = e.control ? GetParent(e.control) : nullptr;
        if (const HWND list = parent ? GetDlgItem(parent, e.controlId - 1) : nullptr) SendMessageW(list, LB_RESETCONTENT, 0, 0);
        e.result = kChanged;
    }
    if (answer == 0) piMessageBox(c.page, language, kNotUpdatedString, 1);
    if (configuration && answer == -3) piMessageBox(c.page, language, kPowerOffDataString, 1);
    return 1;
}

// --- The tray status dialog ------------------------------------------------------

namespace {

constexpr DWORD kTrayCodes[] = {ds::printerCode("iSetStatusBypass"), ds::printerCode("iSetStatusBypassManual"),
                                ds::printerCode("iSetStatusTray1"),  ds::printerCode("iSetStatusTray2"),
                                ds::printerCode("iSetStatusTray3"),  ds::printerCode("iSetStatusTray4"),
                                ds::printerCode("iSetStatusLCT")};

HWND siblingOf(const uic::ItemEvent& e, LONG offset) {
    const HWND parent = e.control ? GetParent(e.control) : nullptr;
    return parent ? GetDlgItem(parent, e.controlId + offset) : nullptr;
}

}  // namespace

// 5103: the source chosen in the tray status dialog, and its tray's paper.
LONG trayDialogSourceChoice(const ItemCall& c) noexcept {
    uic::ItemEvent& e = *c.event;
    if (e.code != uic::IE_VALUECHANGED || e.value != CBN_SELCHANGE) return 0;
    // A control that is gone, or a list without a selection, changes nothing.
    const LRESULT selection = e.control && IsWindow(e.control) ? SendMessageW(e.control, CB_GETCURSEL, 0, 0) : CB_ERR;
    if (selection == CB_ERR) return 0;
    const auto source = static_cast<LONG>(SendMessageW(e.control, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0));
    const ds::SettingsView s = ds::hostView(*c.host, c.settings);
    s.write32(ds::printerCode("iSetStatusPaperSource"), source);
    LONG size = 1;  // a source the dialog does not know
    if (source >= 0 && source <= 6) {
        const LONG paper = s.read32(kTrayCodes[source]);
        size = paper == -2 ? 0 : paper + 1;
    }
    s.write32(ds::printerCode("iSetStatusPaperSize"), size);
    e.result = kChanged;
    return 1;
}

// 5106: the tray status dialog's Defaults: the model's own reports come
// back and the source list four ids lower is refilled.
LONG trayDialogDefaults(const ItemCall& c) noexcept {
    uic::ItemEvent& e = *c.event;
    if (e.code != uic::IE_VALUECHANGED || c.host->pDefaults == nullptr) return 0;
    const ds::SettingsView s = ds::hostView(*c.host, c.settings);
    const ds::SettingsView defaults = ds::hostView(*c.host, c.host->pDefaults);
    for (const DWORD code : {ds::printerCode("iSetStatusPaperSource"), ds::printerCode("iSetStatusPaperSize")})
        s.write32(code, defaults.read32(code));
    for (const DWORD code : kTrayCodes) s.write32(code, defaults.read32(code));
    if (const HWND sources = siblingOf(e, -4)) SendMessageW(sources, CB_RESETCONTENT, 0, 0);
    e.result = kChanged;
    return 1;
}

}  // namespace ps
