// The editor's commands: the store's Add, Update and Delete, the list, the
// text, the font and colour dialogs, Centre, the three options, the units
// and the dialog buttons. After each the preview is drawn again and the
// sheet told of a change.
#include "editor/editor_state.h"

#include "params/model_params.h"
#include "params/module_state.h"
#include "store/watermark_store.h"

#include <propsheets/sheet_session.h>
#include <settings/field_layout.h>
#include <win/commdlg.h>
#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/help.h>
#include <win/errors.h>
#include <win/strings.h>
#include <win/sysinfo.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_messages.h>
#include <win/user_windows.h>


namespace wm {
namespace {

constexpr UINT kDeleteCaptionString = 19035;
constexpr UINT kUpdateCaptionString = 19036;
constexpr int kNameChars = 151;
// Position 0 counts towards this limit: addEntry needs fewer than 101 entries before it adds, so
// the last position it can append is 100.
constexpr LONG kMaxEntries = 101;

// What one command works with, gathered by wmEditorCommand. block can be null, so the helpers test
// it before use. They set changed instead of telling the sheet themselves, and wmEditorCommand
// acts on it afterwards.
struct Command {
    HWND window;
    WatermarkEditorState* state;
    const ds::HostObject* host;
    WatermarkBlock* block;
    BYTE* working;
    bool changed = false;
};

// A missing list reads as 0 entries here and as selection -1 below, which fails the n > 1 && s > 0
// tests before a delete or update.
LONG count(HWND list) { return list ? static_cast<LONG>(SendMessageW(list, CB_GETCOUNT, 0, 0)) : 0; }
LONG selection(HWND list) { return list ? static_cast<LONG>(SendMessageW(list, CB_GETCURSEL, 0, 0)) : -1; }

// out must hold kNameChars characters. It stays empty for an invalid index, where CB_GETLBTEXTLEN
// answers with the negative CB_ERR, and for a text that does not fit with its terminator: 150
// characters are copied, 151 are not.
void entryText(HWND list, LONG index, WCHAR* out) {
    out[0] = 0;
    const LRESULT n = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (n < 0 || n >= kNameChars) return;
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(out));
}

bool confirm(HWND owner, const WCHAR* name, UINT caption) {
    WCHAR title[kStringSlotChars];
    lstrcpynW(title, wmLoadString(wmLanguage(), caption, 2), kStringSlotChars);
    return MessageBoxW(owner, name, title, MB_YESNO) == IDYES;
}

HWND sheetOf(HWND control) { return GetParent(GetParent(control)); }

// A COLORREF is 0x00BBGGRR: 0x00102030 has red 0x30, green 0x20 and blue 0x10.
BYTE red(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
BYTE green(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
BYTE blue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

void enableDelete(Command& c) {
    if (HWND b = GetDlgItem(c.window, kDeleteButton)) EnableWindow(b, c.block && c.block->iSelected != 0);
}

void setSelected(Command& c, LONG value) {
    if (c.block) c.block->iSelected = value;
    enableDelete(c);
}

// List positions double as key numbers in the store, so both must stay in step and without gaps.
// Position 0 is refused, and nothing is removed until the user confirms.
void deleteEntry(Command& c, HWND list, HWND button) {
    const LONG n = count(list), s = selection(list);
    WCHAR name[kNameChars];
    entryText(list, s, name);
    if (n > 1 && s > 0 && confirm(sheetOf(button), name, kDeleteCaptionString)) {
        // The last entry leaves no gap, so it is simply removed and the one before it is selected
        // and loaded.
        if (s == n - 1) {
            SendMessageW(list, CB_DELETESTRING, static_cast<WPARAM>(s), 0);
            wmDeleteItem(static_cast<UINT>(s), c.host, c.state->edit.szIniName, nullptr, c.working);
            SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(s - 1), 0);
            wmReadItem(static_cast<UINT>(s - 1), c.state->edit, c.host, c.state->fGreyMode);
        } else {
            // Key numbers are list positions: the last watermark fills the gap.
            SendMessageW(list, CB_DELETESTRING, static_cast<WPARAM>(s), 0);
            // With n = 5 and s = 2, entry 4 is read into the edit record, shown at position 2 and
            // stored under key 2; only then are position 4 and key 4 removed. Deleting key 4 first
            // would lose the data to be moved. The delete and insert at s leave the count at 5, so
            // n - 1 still names the last entry.
            wmReadItem(static_cast<UINT>(n - 1), c.state->edit, c.host, c.state->fGreyMode);
            SendMessageW(list, CB_INSERTSTRING, static_cast<WPARAM>(s), reinterpret_cast<LPARAM>(c.state->edit.szText));
            wmStoreItem(c.window, static_cast<UINT>(s), c.state, c.working);
            SendMessageW(list, CB_DELETESTRING, static_cast<WPARAM>(n - 1), 0);
            SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(s), 0);
            wmDeleteItem(static_cast<UINT>(n - 1), c.host, c.state->edit.szIniName, nullptr, c.working);
        }
        wmShowState(c.window, c.state);
        setSelected(c, selection(list));
        c.changed = true;
    }
    SetFocus(list);
}

void updateEntry(Command& c, HWND list, HWND button) {
    const LONG n = count(list), s = selection(list);
    WCHAR name[kNameChars];
    entryText(list, s, name);
    WCHAR text[kNameChars];
    GetDlgItemTextW(c.window, kTextEdit, text, kNameChars);
    if (n > 1 && s > 0 && confirm(sheetOf(button), name, kUpdateCaptionString) && text[0] != 0) {
        // The list text changes only when the store took the item. A combo box has no message to
        // replace an entry's text, so it is deleted and inserted at the same position, and
        // CB_SETCURSEL then restores the selection.
        if (wmStoreItem(c.window, static_cast<UINT>(s), c.state, c.working)) {
            SendMessageW(list, CB_DELETESTRING, static_cast<WPARAM>(s), 0);
            SendMessageW(list, CB_INSERTSTRING, static_cast<WPARAM>(s), reinterpret_cast<LPARAM>(c.state->edit.szText));
        }
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(s), 0);
        c.changed = true;
    }
    SetFocus(list);
}

void addEntry(Command& c, HWND list) {
    WCHAR text[kNameChars];
    GetDlgItemTextW(c.window, kTextEdit, text, kNameChars);
    // The list and the block follow the file: a write that failed adds
    // nothing, and the key is the file's next free one, which another sheet
    // may have moved on since this list was filled.
    const LONG n = text[0] != 0 && count(list) < kMaxEntries
                       ? static_cast<LONG>(wmStoreNewItem(c.window, c.state, c.working))
                       : 0;
    if (n != 0) {
        // With 4 entries at positions 0 to 3, key 4 is the next position and appending is enough.
        // For another key the list is filled again before the key is used as a position.
        if (n == count(list)) {
            SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        } else {
            wmFillWatermarkList(list, c.host);
        }
        // CB_SETCURSEL sends no CBN_SELCHANGE, so chooseListEntry does not run and the block has
        // to be told of the selection here.
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(n), 0);
        setSelected(c, n);
        c.changed = true;
    }
    SetFocus(list);
}

void chooseListEntry(Command& c, HWND list) {
    const LONG s = selection(list);
    if (count(list) <= 0 || s < 0) return;
    wmReadItem(static_cast<UINT>(s), c.state->edit, c.host, c.state->fGreyMode);
    wmShowState(c.window, c.state);
    setSelected(c, s);
    c.changed = true;
}

void takeText(Command& c) {
    WCHAR text[kNameChars] = {0};
    GetDlgItemTextW(c.window, kTextEdit, text, kNameChars);
    // EN_CHANGE also arrives when code fills the field, and text equal to the record's must not
    // mark it dirty.
    if (lstrcmpW(text, c.state->edit.szText) == 0) return;
    lstrcpynW(c.state->edit.szText, text, kTextChars + 1);
    c.state->edit.fDirty = 1;
    c.changed = true;
}

// A page of a sheet gives its parent as owner, so a common dialog disables the whole sheet and not
// just the page.
HWND dialogOwner(const Command& c) { return c.state->fDialogMode ? c.window : GetParent(c.window); }

// The printer's information DC: the sheet's printer, not the model.
HDC printerDC(const Command& c) {
    ps::SheetSession* session = wmSessionOf(c.state);
    const auto* table = c.host ? static_cast<const ds::DriverServicesTable*>(c.host->pServicesTable) : nullptr;
    using NameFn = LPCWSTR (*)(void*) noexcept;
    auto nameOf = table ? reinterpret_cast<NameFn>(table->at(ds::ServicesSlot::piGetPrinterName)) : nullptr;
    LPCWSTR printer = nameOf && session ? nameOf(session) : nullptr;
    // Only the settings base is wanted, so no part pointers are passed. The port name is read at
    // its DEVMODE field offset from that base.
    BYTE* settings = wmFindModuleBlocks(nullptr, c.state, nullptr, nullptr, nullptr);
    LPCWSTR port = settings ? reinterpret_cast<LPCWSTR>(settings + ds::devmodeField("szPortName").offset) : nullptr;
    // chooseFont copes with a null result. A DC that is returned belongs to the caller, who must
    // end it with DeleteDC.
    if (c.host == nullptr || printer == nullptr) return nullptr;
    return CreateDCW(c.host->pszDriverFile, printer, port, nullptr);
}

void chooseFont(Command& c) {
    WatermarkEditorRecord& e = c.state->edit;
    HDC screen = GetDC(c.window);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    HDC printer = printerDC(c);
    const LONG limit = wmGetSizeLimit(c.host);
    LOGFONTW lf{};
    lstrcpynW(lf.lfFaceName, e.szFace, LF_FACESIZE);
    // A negative height asks for character height rather than cell height. 12 points at 96 dpi
    // give -16, and the way back below gives MulDiv(16, 72, 96) = 12.
    lf.lfHeight = -MulDiv(e.iSize, dpi, 72);
    lf.lfWeight = e.iWeight;
    lf.lfItalic = static_cast<BYTE>(e.fItalic);
    lf.lfCharSet = static_cast<BYTE>(e.iCharSet);
    CHOOSEFONTW cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = dialogOwner(c);
    cf.hDC = printer;
    cf.lpLogFont = &lf;
    cf.Flags = CF_BOTH | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE | CF_TTONLY;
    cf.nFontType = SCREEN_FONTTYPE;
    cf.nSizeMin = 6;
    cf.nSizeMax = limit;
    if (ChooseFontW(&cf)) {
        LONG size = MulDiv(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight, 72, dpi);
        // The size is recomputed from whole pixels and can round above the limit given to the
        // dialog, so it is capped again.
        if (size > limit) size = limit;
        const bool differs = lstrcmpW(lf.lfFaceName, e.szFace) != 0 || size != e.iSize || lf.lfWeight != e.iWeight ||
                             lf.lfItalic != e.fItalic || lf.lfCharSet != e.iCharSet;
        if (differs) {
            lstrcpynW(e.szFace, lf.lfFaceName, kRecordFaceChars);
            e.iSize = size;
            e.iWeight = lf.lfWeight;
            e.fItalic = lf.lfItalic;
            e.iCharSet = lf.lfCharSet;
            SetScrollPos(GetDlgItem(c.window, kSizeBar), SB_CTL, size, TRUE);
            SetDlgItemInt(c.window, kSizeText, static_cast<UINT>(size), TRUE);
            e.fDirty = 1;
            c.changed = true;
        }
    }
    if (screen) ReleaseDC(c.window, screen);
    if (printer) DeleteDC(printer);
}

void chooseColour(Command& c) {
    WatermarkEditorRecord& e = c.state->edit;
    COLORREF custom[16];
    for (UINT i = 0; i < 16; ++i) custom[i] = wmReadCustomColour(i, e);
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = dialogOwner(c);
    cc.rgbResult = RGB(e.iRed, e.iGreen, e.iBlue);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    // Cancel leaves here, so custom colours edited in the dialog are dropped too. After OK they
    // are written back even when the chosen colour is the same, and that alone does not set
    // changed.
    if (!ChooseColorW(&cc)) return;
    if (cc.rgbResult != RGB(e.iRed, e.iGreen, e.iBlue)) {
        e.iRed = red(cc.rgbResult);
        e.iGreen = green(cc.rgbResult);
        e.iBlue = blue(cc.rgbResult);
        e.fDirty = 1;
        c.changed = true;
    }
    for (UINT i = 0; i < 16; ++i) wmWriteCustomColour(custom[i], i, c.host, c.working, e);
}

void centre(Command& c) {
    if (c.state->edit.x == 0 && c.state->edit.y == 0) return;
    c.state->edit.x = c.state->edit.y = 0;
    SetScrollPos(GetDlgItem(c.window, kXBar), SB_CTL, 0, TRUE);
    SetScrollPos(GetDlgItem(c.window, kYBar), SB_CTL, 0, TRUE);
    wmShowPosition(c.window, c.block ? c.block->iPositionUnits : 0, c.state);
    c.state->edit.fDirty = 1;
    c.changed = true;
}

// Outline only and transparent exclude each other.
void toggle(Command& c, int box, LONG WatermarkBlock::*word, int other) {
    // The new state is the inverse of what the box shows now. It goes straight into the block, not
    // the edit record, so fDirty is not set.
    const bool on = IsDlgButtonChecked(c.window, box) != BST_CHECKED;
    CheckDlgButton(c.window, box, on ? BST_CHECKED : BST_UNCHECKED);
    if (c.block) c.block->*word = on ? 1 : 0;
    if (other != 0) {
        if (HWND o = GetDlgItem(c.window, other)) EnableWindow(o, !on);
    }
    c.changed = true;
}

void units(Command& c, int chosen, int other, LONG value) {
    // Acts only while the other unit is checked, so choosing the current unit again changes
    // nothing.
    if (IsDlgButtonChecked(c.window, other) != BST_CHECKED) return;
    CheckDlgButton(c.window, chosen, BST_CHECKED);
    CheckDlgButton(c.window, other, BST_UNCHECKED);
    if (c.block) c.block->iPositionUnits = value;
    wmShowPosition(c.window, value, c.state);
    c.changed = true;
}

// EndDialog's result is 0 when nothing was edited and 1 when there was an edit to store. Returning
// 1 makes wmEditorCommand skip its preview and change steps for the closing dialog.
LONG_PTR dialogOk(Command& c) {
    if (!c.state->edit.fDirty) {
        EndDialog(c.window, 0);
        return 1;
    }
    if (c.block) ++c.block->iConfirmedEdits;
    if (!c.state->fNewMode) {
        wmStoreItem(c.window, static_cast<UINT>(c.block ? c.block->iSelected : 0), c.state, c.working);
    } else {
        const LONG n = static_cast<LONG>(wmStoreNewItem(c.window, c.state, c.working));
        // Key 0 means nothing was stored, so the old selection stays.
        if (c.block && n != 0) c.block->iSelected = n;
    }
    EndDialog(c.window, 1);
    return 1;
}

}  // namespace

LONG_PTR wmEditorCommand(HWND window, int id, HWND control, int notification) noexcept {
    WatermarkEditorState* state = wmStateOf(window);
    if (state == nullptr) return 0;
    Command c{window, state, hostOfState(state), wmBlockOf(state), wmWorkingOf(state)};
    HWND list = GetDlgItem(window, kList);
    switch (id) {
    case kDeleteButton: deleteEntry(c, list, control); break;
    case kUpdateButton: updateEntry(c, list, control); break;
    case kAddButton: addEntry(c, list); break;
    case kList:
        if (notification == CBN_SELCHANGE) chooseListEntry(c, list);
        break;
    case kTextEdit:
        if (notification == EN_CHANGE) takeText(c);
        break;
    case kFontButton: chooseFont(c); break;
    case kColourButton: chooseColour(c); break;
    case kCentreButton: centre(c); break;
    case kOutlineBox: toggle(c, kOutlineBox, &WatermarkBlock::fOutline, kTransparentBox); break;
    case kTransparentBox: toggle(c, kTransparentBox, &WatermarkBlock::fTransparent, kOutlineBox); break;
    case kFirstPageBox: toggle(c, kFirstPageBox, &WatermarkBlock::fFirstPageOnly, 0); break;
    case kInchRadio: units(c, kInchRadio, kMillimetreRadio, 0); break;
    case kMillimetreRadio: units(c, kMillimetreRadio, kInchRadio, 1); break;
    case kHelpButtonId: {
        const DWORD* table = wmHelpTableOf(state);
        WinHelpW(window, wmGetHelpFile(), HELP_CONTEXT, table ? table[1] : 0);
        break;
    }
    case IDOK:
        if (state->fDialogMode) return dialogOk(c);
        break;
    case IDCANCEL:
        if (state->fDialogMode) EndDialog(window, 0);
        break;
    default: break;
    }
    // The preview is also drawn for edits still dirty from earlier commands, while the sheet is
    // told only of a change made by this one. fDirty is tested before wmClearDirtyWhenEmpty gets
    // the state.
    if (c.changed || state->edit.fDirty) wmRedrawPreview(window, state);
    if (c.changed) wmSetChanged(window, 1);
    wmClearDirtyWhenEmpty(state);
    if (state->fDialogMode == 0) wmEnableStoreButtons(window, state, c.block);
    return 0;
}

}  // namespace wm
