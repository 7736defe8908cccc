// The job control dialog: retention mode and PIN, account number, the
// finished-job notice and the job ID (user and job name) a job carries. From
// the Main page it edits the sheet's settings and can be cancelled; at
// StartDoc it must be answered. Each dialog keeps its own state, so a second
// one (another sheet, another thread's StartDoc) never sees this one's.
#include "job_identity.h"
#include "items/model_items.h"
#include "status_monitor/status_monitor.h"

#include <dx/handles.h>
#include <settings/setting_codes.h>
#include <win/bitmaps.h>
#include <win/gdi.h>
#include <win/gdi_blits.h>
#include <win/help.h>
#include <win/memory.h>
#include <win/spooler.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

#include <memory>
#include <vector>

namespace ps {
namespace {

// Runs a modal dialog that edits the job identity fields of a settings block and writes them back
// only on an accepted OK. piRunJobControlDialog passes the record to piJobControlDlgProc, whose
// WM_INITDIALOG allocates a DialogState, hangs it on the window and fills the controls; later
// messages fetch that state again, and WM_NCDESTROY frees it. Button and edit notifications go
// through command, which keeps enabled controls and remembered names in step with the screen. The
// code calculates with the control ids: the four retention buttons and the three information
// buttons must each stay consecutive.
enum : int {
    kRetentionGroup = 8601,
    kRetentionNormal = 8602,
    kRetentionProof = 8605,
    kPinLabel = 8606,
    kPinEdit = 8607,
    kNotifyCheck = 8608,
    kAccountLabel = 8609,
    kAccountEdit = 8610,
    kJobIdGroup = 8611,
    kUserLabel = 8612,
    kUserEdit = 8613,
    kJobLabel = 8614,
    kJobEdit = 8615,
    kUseAlwaysCheck = 8616,
    kRetentionInfo = 8617,
    kNotifyInfo = 8618,
    kJobIdInfo = 8619,
    kDefaultsButton = 300,
};

// Length of both the PIN and the account number: the edits take at most this many characters, and
// OK accepts exactly this many or none.
constexpr int kSecretChars = 5;
constexpr int kDocNameChars = 80;
constexpr UINT kInfoBitmap = 1142;
constexpr UINT kInfoBitmapPressed = 1143;

// Pairs of control id and help topic, in the layout WinHelp expects. The closing 0, 0 ends its
// search, so a new pair goes before it.
constexpr DWORD kHelpPairs[] = {8600, 1100, 8601, static_cast<DWORD>(-1), 8617, 1101, 8618, 1102, 8619, 1103,
                                8602, 1110, 8603, 1110, 8604, 1110, 8605, 1110, 8606, 1111, 8607, 1112,
                                300,  1121, 8608, 1113, 8609, 1114, 8610, 1115, 8611, 1116, 8612, 1117,
                                8613, 1118, 8614, 1119, 8615, 1120, 1,    1122, 2,    1123, 8616, 1124,
                                0,    0};

struct Texts {
    int control;
    UINT id;
};
// Captions that are the same in every mode. The job ID group and Cancel are left out because
// setTexts chooses theirs by mode.
constexpr Texts kTexts[] = {{kRetentionGroup, 7295}, {8602, 7296},         {8603, 7297},         {8604, 7298},
                            {8605, 7299},            {kAccountLabel, 7300}, {kPinLabel, 7301},    {kNotifyCheck, 7302},
                            {kUserLabel, 7305},      {kJobLabel, 7306},     {kUseAlwaysCheck, 7309},
                            {kDefaultsButton, 7294}, {IDOK, 7310}};

// What one dialog remembers between its messages.
struct DialogState {
    // A shallow copy: the host, document and settings it points to must outlive the dialog.
    JobControlRecord record{};
    ds::SettingsView s;
    bool copier = false;
    bool scanner = false;
    // Mirrors the notify check box as 0 or 1, so code that sets the box must set this too.
    LONG notify = 0;
    bool monitorForUser = false;
    // Counts characters when the edit is limited or filled, but ANSI bytes when a typed name is
    // checked.
    int jobNameLimit = 18;
    LONG useAlways = 0;
    bool asked = false;
    // The last accepted text of each name edit, which a refused change is put back to.
    std::u16string lastUser, lastJob;
};

// Null until WM_INITDIALOG has stored the state and again after WM_NCDESTROY has cleared it; the
// dialog procedure ignores messages in between those gaps.
DialogState* stateOf(HWND dialog) {
    return reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

HMODULE language(const DialogState& d) { return d.record.host->hLangModule; }

std::u16string text(HMODULE module, UINT id) { return languageString(module, id, 255); }

std::u16string editText(HWND dialog, int id) {
    WCHAR buffer[256] = {};
    const int n = GetDlgItemTextW(dialog, id, buffer, 256);
    return std::u16string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void show(HWND dialog, int id, bool on) { ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE); }

void enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

std::u16string settingText(const DialogState& d, DWORD code, DWORD bytes) {
    return widen(readNarrowSetting(d.s, code, bytes));
}

// Pass `remember` only for the two name edits: any id other than kUserEdit is recorded as the job
// name, so the PIN and account edits must leave it null.
void setEdit(HWND dialog, int id, std::u16string_view value, DialogState* remember = nullptr) {
    const std::u16string v(value);
    SetDlgItemTextW(dialog, id, v.c_str());
    if (remember) (id == kUserEdit ? remember->lastUser : remember->lastJob) = v;
}

// The PIN edit follows the retention choice: a normal print needs none.
void followRetention(HWND dialog, const DialogState& d) {
    // Reads the radio buttons, so it has to run after they are set.
    const bool on = d.copier && !checked(dialog, kRetentionNormal);
    enable(dialog, kPinLabel, on);
    enable(dialog, kPinEdit, on);
}

void showNotifyInfo(HWND dialog, const DialogState& d) {
    // The button explains why a requested notice cannot appear, so it shows only while the notice
    // is on and the monitor is not there for this user.
    show(dialog, kNotifyInfo, !d.monitorForUser && d.notify != 0);
}

// Modes 1 and 2 must be answered: OK takes Cancel's place, Cancel and the
// system menu go.
void answerOnly(HWND dialog) {
    HWND ok = GetDlgItem(dialog, IDOK);
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    RECT r{};
    GetWindowRect(cancel, &r);
    POINT corner{r.left, r.top};
    // GetWindowRect answers in screen coordinates, while SetWindowPos places a child in its
    // parent's client coordinates.
    ScreenToClient(dialog, &corner);
    SetWindowPos(ok, nullptr, corner.x, corner.y, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(cancel, SW_HIDE);
    SetWindowLongW(dialog, GWL_STYLE, GetWindowLongW(dialog, GWL_STYLE) & ~static_cast<LONG>(WS_SYSMENU));
    // Moves and sizes nothing; SWP_FRAMECHANGED makes the window recalculate its frame, without
    // which the style change might not show.
    SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

std::u16string docName(const DialogState& d) {
    if (d.record.doc == nullptr || d.record.doc->lpszDocName == nullptr) return {};
    std::u16string name(d.record.doc->lpszDocName);
    if (name.size() > kDocNameChars) name.resize(kDocNameChars);
    return name;
}

bool doubleByte(std::u16string_view t) {
    return piHasDoubleByteChar(t.data(), static_cast<int>(t.size())) != 0;
}

// Picks the user name to show. With `saved` the stored name wins; otherwise the login name does,
// with the stored one as fallback. Mode 2 also passes over names holding double-byte characters
// and ends at the language library's unknown-user text.
std::u16string userNameShown(const DialogState& d, bool saved) {
    const std::u16string stored = settingText(d, ds::devmodeCode("szUserName"), 164);
    const std::u16string unknown = text(language(d), kUnknownUserString);
    if (saved) return stored.empty() ? unknown : stored;
    const std::u16string login = widen(loginName());
    if (d.record.mode != 2) return login.empty() ? stored : login;
    if (!login.empty() && !doubleByte(login)) return login;
    return stored.empty() || doubleByte(stored) ? unknown : stored;
}

// Starts from the stored job name and lets the document's name replace it only at StartDoc and
// only when the user's saved ID is not in force.
std::u16string jobNameShown(const DialogState& d, bool saved) {
    std::u16string shown = settingText(d, ds::devmodeCode("szJobName"), 164);
    const std::u16string doc = docName(d);
    if (!saved && d.record.mode == 1 && !doc.empty()) shown = doc;
    // The document name was already cut to 80 characters, so in mode 2 it can still qualify when
    // its double-byte characters all lie beyond the cut.
    if (!saved && d.record.mode == 2 && !doc.empty() && !doubleByte(doc)) shown = doc;
    // EM_LIMITTEXT restricts typing but not text set by the program, so the name is cut here: a
    // 40-character document name becomes 30 characters with a scanner unit, 18 without.
    if (shown.size() > static_cast<std::size_t>(d.jobNameLimit)) shown.resize(static_cast<std::size_t>(d.jobNameLimit));
    return shown.empty() ? text(language(d), kUnknownJobString) : shown;
}

void askUseAlways(HWND dialog, DialogState& d) {
    // Kind 2 offers OK and Cancel. Cancel leaves the check box as it was, and agreeing only ticks
    // it: the choice is stored when the dialog's own OK is pressed.
    if (piMessageBox2(dialog, language(d), kAlwaysAskString, kAlwaysAskMoreString, 2) != 1) return;
    d.useAlways = 1;
    CheckDlgButton(dialog, kUseAlwaysCheck, BST_CHECKED);
}

void setTexts(HWND dialog, const DialogState& d) {
    SetWindowTextW(dialog, text(language(d), kJobControlCaption).c_str());
    for (const Texts& t : kTexts) SetDlgItemTextW(dialog, t.control, text(language(d), t.id).c_str());
    SetDlgItemTextW(dialog, kJobIdGroup, text(language(d), d.record.mode == 0 ? 7303 : 7304).c_str());
    if (d.record.mode == 0) SetDlgItemTextW(dialog, IDCANCEL, text(language(d), 7311).c_str());
}

void setLimits(HWND dialog, const DialogState& d) {
    SendDlgItemMessageW(dialog, kAccountEdit, EM_LIMITTEXT, kSecretChars, 0);
    SendDlgItemMessageW(dialog, kPinEdit, EM_LIMITTEXT, kSecretChars, 0);
    SendDlgItemMessageW(dialog, kUserEdit, EM_LIMITTEXT, kUserNameBytes, 0);
    SendDlgItemMessageW(dialog, kJobEdit, EM_LIMITTEXT, static_cast<WPARAM>(d.jobNameLimit), 0);
}

void setRetention(HWND dialog, const DialogState& d) {
    if (d.copier) {
        const LONG r = d.s.read32(ds::devmodeCode("iRetentionList"));
        // The stored value 0 to 3 is an offset from the first radio button, so 2 selects 8604; a
        // value outside that range falls back to the normal print.
        CheckRadioButton(dialog, kRetentionNormal, kRetentionProof, kRetentionNormal + (r >= 0 && r <= 3 ? r : 0));
        setEdit(dialog, kPinEdit, settingText(d, ds::devmodeCode("szPinNumber"), 12));
    } else {
        // Without the copier unit the whole group, its frame included, is disabled and pinned to
        // the normal print, whatever the settings hold.
        for (int id = kRetentionGroup; id <= kRetentionProof; ++id) enable(dialog, id, false);
        CheckRadioButton(dialog, kRetentionNormal, kRetentionProof, kRetentionNormal);
    }
    followRetention(dialog, d);
    setEdit(dialog, kAccountEdit, settingText(d, ds::devmodeCode("szAccountNumber"), 12));
}

BOOL initDialog(HWND dialog, const JobControlRecord* record) {
    if (record == nullptr || record->host == nullptr || record->settings == nullptr) {
        EndDialog(dialog, -1);
        return FALSE;
    }
    auto owned = std::make_unique<DialogState>();
    DialogState& d = *owned;
    d.record = *record;
    d.s = record->view ? *record->view : ds::hostView(*record->host, record->settings);
    // The window owns the state from here on. It is attached before any control is filled because
    // setting an edit's text sends EN_CHANGE back into this procedure at once.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(owned.release()));
    d.copier = d.s.read32(ds::printerCode("fCopierUnit")) == 1;
    d.scanner = d.s.read32(ds::printerCode("fScannerUnit")) == 1;
    d.notify = d.s.read32(ds::devmodeCode("iJobEndNotify")) == 1 ? 1 : 0;
    d.monitorForUser = piMonitorInstalled() != 0 && piMonitorRunsForUser() != 0;
    d.jobNameLimit = d.scanner ? 30 : 18;
    d.asked = false;

    show(dialog, kRetentionInfo, !d.copier);
    showNotifyInfo(dialog, d);
    setTexts(dialog, d);
    if (d.record.mode != 0) answerOnly(dialog);
    setLimits(dialog, d);
    CheckDlgButton(dialog, kNotifyCheck, d.notify ? BST_CHECKED : BST_UNCHECKED);
    setRetention(dialog, d);

    // The per-user registry value decides here, not the iUseIDAlways setting that pressOk also
    // writes.
    d.useAlways = readUseAlwaysThisId(d.s);
    // Asked only when the document name holds double-byte characters and the user has not yet
    // chosen to keep one ID. The answer must come before the names are filled, since agreeing
    // switches both to the stored ones.
    const bool ask = d.record.mode == 2 && d.useAlways == 0;
    show(dialog, kJobIdInfo, ask);
    if (ask && !d.asked) {
        d.asked = true;
        askUseAlways(dialog, d);
    }
    CheckDlgButton(dialog, kUseAlwaysCheck, d.useAlways == 1 ? BST_CHECKED : BST_UNCHECKED);
    const bool saved = d.useAlways == 1;
    setEdit(dialog, kUserEdit, userNameShown(d, saved), &d);
    setEdit(dialog, kJobEdit, jobNameShown(d, saved), &d);
    SetFocus(GetDlgItem(dialog, IDOK));
    // FALSE tells the dialog manager to keep the focus just set on OK instead of moving it to the
    // first control.
    return FALSE;
}

// A typed name that does not fit the printer's panel is taken back.
void nameChanged(HWND dialog, DialogState& d, int id) {
    const std::u16string now = editText(dialog, id);
    std::u16string& last = id == kUserEdit ? d.lastUser : d.lastJob;
    // Putting the old text back raises EN_CHANGE again; this comparison ends that second round.
    if (now == last) return;
    // The 1024-byte bound is far above either limit, so an overlong name still measures as too
    // long instead of being cut to fit.
    const std::string bytes = narrowTo(now, 1024);
    const std::size_t limit = id == kUserEdit ? kUserNameBytes : static_cast<std::size_t>(d.jobNameLimit);
    // The limit counts bytes: nine double-byte characters make 18 bytes and exceed the user name's
    // 16, though the edit's own limit of 16 characters lets them through. Without a scanner unit,
    // a single lead byte is enough to refuse the change.
    const bool refused = bytes.size() > limit || (!d.scanner && holdsLeadByte(bytes));
    if (!refused) {
        last = now;
        return;
    }
    // A copy, so the text handed over stays valid even if a nested EN_CHANGE touches the
    // remembered name.
    const std::u16string previous = last;
    piRestoreEditText(GetDlgItem(dialog, id), previous.c_str(), static_cast<int>(now.size()),
                      static_cast<int>(previous.size()));
    if (id == kUserEdit) MessageBeep(MB_OK);
}

bool okLength(const std::u16string& t) { return t.empty() || t.size() == kSecretChars; }

LONG selectedRetention(HWND dialog) {
    for (int i = 0; i < 4; ++i) {
        if (checked(dialog, kRetentionNormal + i)) return i;
    }
    // No button checked counts as the normal print.
    return 0;
}

void pressOk(HWND dialog, DialogState& d) {
    const std::u16string account = editText(dialog, kAccountEdit);
    const std::u16string pin = editText(dialog, kPinEdit);
    // Nothing is stored until both numbers pass: a refused OK followed by
    // Cancel leaves the settings as they were.
    if (!okLength(account)) {
        piMessageBox(dialog, language(d), kAccountLengthString, 1);
        return;
    }
    // A disabled PIN edit is not checked, because a normal print needs no PIN and must not be held
    // up by one.
    if (IsWindowEnabled(GetDlgItem(dialog, kPinEdit)) && !okLength(pin)) {
        piMessageBox(dialog, language(d), kPinLengthString, 1);
        return;
    }
    writeNarrowSetting(d.s, ds::devmodeCode("szUserName"), 164, narrowTo(editText(dialog, kUserEdit), kUserNameBytes));
    writeNarrowSetting(d.s, ds::devmodeCode("szPinNumber"), 12, narrowTo(pin, kSecretChars));
    d.useAlways = checked(dialog, kUseAlwaysCheck) ? 1 : 0;
    d.s.write32(ds::devmodeCode("iUseIDAlways"), d.useAlways);
    // Kept under the user's model key as well as in the job's settings, so that the next dialog
    // opens with the same choice.
    writeUseAlwaysThisId(d.s, d.useAlways);
    d.s.write32(ds::devmodeCode("iJobEndNotify"), checked(dialog, kNotifyCheck) ? 1 : 0);
    d.s.write32(ds::devmodeCode("iRetentionList"), selectedRetention(dialog));
    writeNarrowSetting(d.s, ds::devmodeCode("szJobName"), 164, narrowTo(editText(dialog, kJobEdit), kJobNameBytes));
    writeNarrowSetting(d.s, ds::devmodeCode("szAccountNumber"), 12, narrowTo(account, kSecretChars));
    EndDialog(dialog, 1);
}

void pressDefaults(HWND dialog, DialogState& d) {
    if (d.copier) {
        CheckRadioButton(dialog, kRetentionNormal, kRetentionProof, kRetentionNormal);
        // command has already run followRetention for this click, before the radio button was
        // reset, so the PIN controls are disabled here directly.
        enable(dialog, kPinLabel, false);
        enable(dialog, kPinEdit, false);
    }
    CheckDlgButton(dialog, kNotifyCheck, BST_CHECKED);
    // CheckDlgButton sends no BN_CLICKED, so the mirror is set by hand; otherwise the next click
    // would toggle from the wrong value.
    d.notify = 1;
    showNotifyInfo(dialog, d);
    setEdit(dialog, kAccountEdit, u"");
    setEdit(dialog, kPinEdit, u"");
    const std::u16string unknownJob = text(language(d), kUnknownJobString);
    // In mode 2 the names return to those in the settings; in the other modes they become the
    // unknown-user and unknown-job texts. Nothing is stored until OK.
    if (d.record.mode == 2) {
        setEdit(dialog, kUserEdit, settingText(d, ds::devmodeCode("szUserName"), 164), &d);
        const std::u16string job = settingText(d, ds::devmodeCode("szJobName"), 164);
        setEdit(dialog, kJobEdit, job.empty() ? unknownJob : job, &d);
    } else {
        setEdit(dialog, kUserEdit, text(language(d), kUnknownUserString), &d);
        setEdit(dialog, kJobEdit, unknownJob, &d);
    }
    CheckDlgButton(dialog, kUseAlwaysCheck, BST_UNCHECKED);
}

BOOL command(HWND dialog, DialogState& d, int id, UINT code) {
    if (code == EN_CHANGE && (id == kUserEdit || id == kJobEdit)) {
        nameChanged(dialog, d, id);
        return TRUE;
    }
    // BN_CLICKED is 0, the code that Enter and Esc also carry when the dialog manager turns them
    // into IDOK and IDCANCEL.
    if (code != BN_CLICKED) return FALSE;
    // Runs for every click, so the retention buttons need no case of their own below.
    followRetention(dialog, d);
    switch (id) {
    case kNotifyCheck:
        d.notify = d.notify ? 0 : 1;
        showNotifyInfo(dialog, d);
        return TRUE;
    case IDOK: pressOk(dialog, d); return TRUE;
    case IDCANCEL:
        // Hiding Cancel does not stop Esc from sending IDCANCEL, so the mode is tested here too.
        if (d.record.mode == 0) EndDialog(dialog, 0);
        return TRUE;
    case kDefaultsButton: pressDefaults(dialog, d); return TRUE;
    case kRetentionInfo: piMessageBox(dialog, language(d), kRetentionNeedsDiskString, 1); return TRUE;
    case kNotifyInfo: piMessageBox(dialog, language(d), kNotifyNeedsMonitorString, 1); return TRUE;
    case kJobIdInfo: askUseAlways(dialog, d); return TRUE;
    default: return FALSE;
    }
}

// The information buttons: the bitmap's right half is the mask (AND), its
// left half the picture (XOR), centred on the face colour.
BOOL drawInfoButton(const DialogState& d, const DRAWITEMSTRUCT* item) {
    if (item == nullptr || item->CtlID < kRetentionInfo || item->CtlID > kJobIdInfo) return FALSE;
    HBRUSH face = GetSysColorBrush(COLOR_3DFACE);
    FillRect(item->hDC, &item->rcItem, face);
    const HINSTANCE module = d.record.host->hDriverModule;
    const UINT id = (item->itemState & ODS_SELECTED) ? kInfoBitmapPressed : kInfoBitmap;
    HBITMAP bitmap = module ? LoadBitmapW(module, MAKEINTRESOURCEW(id)) : nullptr;
    // The face colour is already painted, so the item counts as drawn even without its picture.
    if (bitmap == nullptr) return TRUE;
    BITMAP info{};
    GetObjectW(bitmap, sizeof(info), &info);
    // With a bitmap 32 pixels wide, half is 16: the picture is columns 0 to 15 and the mask
    // columns 16 to 31.
    const int half = info.bmWidth / 2;
    HDC memory = CreateCompatibleDC(item->hDC);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const int x = item->rcItem.left + (item->rcItem.right - item->rcItem.left - half) / 2;
    const int y = item->rcItem.top + (item->rcItem.bottom - item->rcItem.top - info.bmHeight) / 2;
    // White mask pixels keep the face colour and black ones clear it to 0, so the XOR that follows
    // puts the picture's own colours there. The two steps cannot be swapped.
    BitBlt(item->hDC, x, y, half, info.bmHeight, memory, half, 0, SRCAND);
    BitBlt(item->hDC, x, y, half, info.bmHeight, memory, 0, 0, SRCINVERT);
    // The bitmap must leave the device context before it can be deleted. The face brush belongs to
    // the system and is not freed.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return TRUE;
}

// The installed driver's help file, through the printer of the settings.
std::u16string helpFile(const DialogState& d) {
    HANDLE printer = dx::handleFromSlot(static_cast<DWORD>(d.s.read32(ds::systemCode("hPrinter"))));
    if (printer == nullptr) return {};
    DWORD needed = 0;
    // This first call has no buffer and is expected to fail; it only reports the size needed. A
    // size of 0 or above 65536 bytes gives up on the help file.
    GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
    if (needed == 0 || needed > 65536) return {};
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed)) return {};
    const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    // pHelpFile points into the buffer, so the name is copied out before the buffer is freed on
    // return.
    return info->pHelpFile ? std::u16string(info->pHelpFile) : std::u16string();
}

BOOL help(const DialogState& d, HWND window, UINT command) {
    try {
        const std::u16string file = helpFile(d);
        WinHelpW(window, file.c_str(), command, reinterpret_cast<ULONG_PTR>(kHelpPairs));
    } catch (...) {
    }
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK piJobControlDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    try {
        if (message == WM_INITDIALOG) return initDialog(dialog, reinterpret_cast<const JobControlRecord*>(lParam));
        DialogState* d = stateOf(dialog);
        if (d == nullptr) return FALSE;
        switch (message) {
        case WM_COMMAND: return command(dialog, *d, LOWORD(wParam), HIWORD(wParam));
        case WM_DRAWITEM: return drawInfoButton(*d, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        case WM_HELP: {
            const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
            // For WM_HELP the window passed on is the control that asked, whose id WinHelp looks
            // up in kHelpPairs.
            return info ? help(*d, static_cast<HWND>(info->hItemHandle), HELP_WM_HELP) : FALSE;
        }
        case WM_CONTEXTMENU: return help(*d, reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU);
        case WM_NCDESTROY:
            // WM_NCDESTROY is the last message a window gets, so no handler still needs the state.
            // The slot is cleared first so that it never holds a freed pointer.
            SetWindowLongPtrW(dialog, DWLP_USER, 0);
            delete d;
            return FALSE;
        default: return FALSE;
        }
    } catch (...) {
        return FALSE;
    }
}

// The record is passed by address, which works because DialogBoxParamW returns only after the
// dialog has ended. Its own failure answer is also -1, the value initDialog ends with for an
// incomplete record.
INT_PTR piRunJobControlDialog(HWND owner, const JobControlRecord& record) noexcept {
    if (record.host == nullptr || record.host->hLangModule == nullptr) return -1;
    return DialogBoxParamW(record.host->hLangModule, MAKEINTRESOURCEW(kJobControlDialog), owner, piJobControlDlgProc,
                           reinterpret_cast<LPARAM>(&record));
}

}  // namespace ps
