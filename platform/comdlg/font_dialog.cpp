// ChooseFontW: the faces of the screen and, with CF_PRINTERFONTS, of the
// caller's printer DC, filtered as the flags ask; a style and a size in
// points (CF_LIMITSIZE bounds it); the choice comes back as a LOGFONTW for
// the screen's resolution, with its point size and kind.
#include "dialog_layout.h"
#include "dx/interface_texts.h"

#include "dx/common_dialogs.h"
#include "dx/text.h"
#include "win/commdlg.h"
#include "win/dlgs.h"
#include "win/gdi_text.h"
#include "win/strings.h"

#include <algorithm>
#include <optional>
#include <string>

namespace dx::comdlg {
namespace {

constexpr UINT kApplyAnswer = WM_APP + 0x3A1;
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The index packs two bits, 1 for italic and 2 for bold, as styleOf computes it; reordering the
// names would break the style tests in accept and updateSample.
constexpr const char16_t* kStyles[] = {u"Regular", u"Italic", u"Bold", u"Bold Italic"};

// One entry per family name, compared without case; gather merges the screen's and the printer's
// findings into it.
struct Face {
    LOGFONTW font{};      // as enumerated
    bool printerOnly = true;  // found only on the printer DC
    bool styles[4] = {};      // which of kStyles the family has as faces
};

// Lives on run's stack while the modal dialog is open; the dialog reaches it through DWLP_USER.
// faces is filled before the dialog opens and not changed after, so pointers from faceNamed stay
// valid.
struct FontDialog {
    LPCHOOSEFONTW cf = nullptr;
    std::vector<Face> faces;
    int dpi = 96;
    HWND dialog = nullptr;
    HFONT sampleFont = nullptr;
    CommonDialogAnswer answer;
    bool accepted = false;
};

// Weight 600 and up counts as bold: 700 with italic gives 3, 500 upright gives 0.
int styleOf(LONG weight, BYTE italic) { return (weight >= 600 ? 2 : 0) + (italic ? 1 : 0); }

struct Gathering {
    FontDialog* state;
    bool printer;
};

// Each flag can only exclude a font; one that passes them all is kept. The pitch sits in the low
// two bits of lfPitchAndFamily, and a leading @ marks a vertical face.
bool wanted(const FontDialog& state, const LOGFONTW& font, DWORD type) {
    DWORD flags = state.cf->Flags;
    if ((flags & CF_TTONLY) && !(type & TRUETYPE_FONTTYPE)) return false;
    if ((flags & CF_SCALABLEONLY) && (type & RASTER_FONTTYPE)) return false;
    if ((flags & CF_FIXEDPITCHONLY) && (font.lfPitchAndFamily & 3) != FIXED_PITCH) return false;
    if ((flags & CF_NOVERTFONTS) && font.lfFaceName[0] == u'@') return false;
    return true;
}

// Enumeration callback, with the Gathering in lParam. It returns 1 even for a font it skips, since
// 0 would end the enumeration.
int gather(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM lParam) {
    auto& [state, printer] = *reinterpret_cast<Gathering*>(lParam);
    if (!wanted(*state, *font, type)) return 1;
    auto same = std::find_if(state->faces.begin(), state->faces.end(),
                             [&](const Face& f) { return equalsNoCase(wideView(f.font.lfFaceName), wideView(font->lfFaceName)); });
    if (same == state->faces.end()) {
        state->faces.push_back({*font, printer, {}});
        // push_back may move the vector's storage, so the iterator is taken again.
        same = state->faces.end() - 1;
    }
    if (!printer) same->printerOnly = false;
    same->styles[styleOf(font->lfWeight, font->lfItalic)] = true;
    return 1;
}

void enumerateFaces(FontDialog& state, HDC dc, bool printer) {
    if (!dc) return;
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    Gathering gathering{&state, printer};
    EnumFontFamiliesExW(dc, &all, gather, reinterpret_cast<LPARAM>(&gathering), 0);
    // The styles of each family are its faces: ask for each family by name.
    for (Face& face : state.faces) {
        LOGFONTW family{};
        family.lfCharSet = DEFAULT_CHARSET;
        std::copy(std::begin(face.font.lfFaceName), std::end(face.font.lfFaceName), family.lfFaceName);
        EnumFontFamiliesExW(dc, &family, gather, reinterpret_cast<LPARAM>(&gathering), 0);
    }
}

// Text past 63 characters is cut, and trailing spaces are dropped so that "Arial " still finds its
// face; leading ones stay.
std::u16string itemText(HWND dialog, int id) {
    WCHAR text[LF_FACESIZE * 2];
    GetDlgItemTextW(dialog, id, text, LF_FACESIZE * 2);
    std::u16string out = text;
    while (!out.empty() && out.back() == u' ') out.pop_back();
    return out;
}

// Null when the text isn't a full face name, as can happen while the user is still typing. The
// pointer goes into state.faces.
const Face* faceNamed(const FontDialog& state, std::u16string_view name) {
    for (const Face& face : state.faces)
        if (equalsNoCase(wideView(face.font.lfFaceName), name)) return &face;
    return nullptr;
}

// Compares with the translated names that initialise put in the list. Text that matches none
// counts as Regular.
int styleChosen(const FontDialog& state) {
    std::u16string text = itemText(state.dialog, cmb2);
    for (int i = 0; i < 4; ++i)
        if (equalsNoCase(text, dx::interfaceText(kStyles[i]))) return i;
    return 0;
}

// The size typed, when it is a whole number of points.
std::optional<int> sizeTyped(const FontDialog& state) {
    // At most four characters pass, so the value tops out at 9999 and can't overflow. "12" builds
    // up as 1, then 12; "12.5", "-3" and an empty field give no value, while "0" comes back as 0
    // and accept turns it down.
    std::u16string text = itemText(state.dialog, cmb3);
    if (text.empty() || text.size() > 4) return std::nullopt;
    int value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Whether the sample's text in `font` fits the sample box whole.
bool sampleFits(HWND sample, HFONT font) {
    RECT box{};
    GetClientRect(sample, &box);
    WCHAR text[32] = {};
    const int length = GetWindowTextW(sample, text, 32);
    HDC dc = GetDC(sample);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, length, &extent);
    // The font must be out of the DC before the caller deletes it, so the DC gets back the font it
    // came with.
    SelectObject(dc, old);
    ReleaseDC(sample, dc);
    return extent.cx <= box.right - box.left && extent.cy <= box.bottom - box.top;
}

void updateSample(FontDialog& state) {
    const Face* face = faceNamed(state, itemText(state.dialog, cmb1));
    // A half-typed name leaves the last sample in place.
    if (!face) return;
    LOGFONTW font = face->font;
    // Zero lets the width follow the new height; the enumerated width belongs to another size.
    font.lfWidth = 0;
    int style = styleChosen(state);
    font.lfWeight = style >= 2 ? FW_BOLD : FW_NORMAL;
    font.lfItalic = style & 1;
    font.lfUnderline = IsDlgButtonChecked(state.dialog, chx2) == BST_CHECKED;
    font.lfStrikeOut = IsDlgButtonChecked(state.dialog, chx1) == BST_CHECKED;
    // The sample box holds no larger text than 24 points, and a wide face
    // shows smaller still: the sample is never cut.
    HWND sample = GetDlgItem(state.dialog, stc5);
    HFONT made = nullptr;
    // 72 starts at 24, 3 at 6, and an unreadable size at 10. Each round tries one point less until
    // the text fits; at 6 the loop ends and that font is used either way. The body runs at least
    // once, so made is set.
    for (int size = std::clamp(sizeTyped(state).value_or(10), 6, 24); size >= 6; --size) {
        if (made) DeleteObject(made);
        font.lfHeight = -MulDiv(size, state.dpi, 72);
        made = CreateFontIndirectW(&font);
        if (!sample || sampleFits(sample, made)) break;
    }
    // The control gets the new font before the old one is deleted, as it doesn't own its font and
    // would otherwise be left with a deleted one.
    SendDlgItemMessageW(state.dialog, stc5, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
    if (state.sampleFont) DeleteObject(state.sampleFont);
    state.sampleFont = made;
}

int ask(FontDialog& state, const std::u16string& text) { return MessageBoxW(state.dialog, text.c_str(), dx::interfaceText(u"Font"), MB_OK | MB_ICONINFORMATION); }

// Checks the name, then the size, then the limits. A failed check shows a box and returns with the
// dialog open and the caller's structure untouched; only after the last check is anything written
// to it.
void accept(FontDialog& state) {
    CHOOSEFONTW& cf = *state.cf;
    const Face* face = faceNamed(state, itemText(state.dialog, cmb1));
    if (!face) {
        ask(state, dx::interfaceText(u"There is no font with that name.\nChoose a font from the list of fonts."));
        return;
    }
    std::optional<int> size = sizeTyped(state);
    if (!size || *size == 0) {
        ask(state, dx::interfaceText(u"Size must be a number."));
        return;
    }
    if ((cf.Flags & CF_LIMITSIZE) && (*size < cf.nSizeMin || *size > cf.nSizeMax)) {
        ask(state, dx::interfaceText(u"Size must be between ") + utf8ToUtf16(std::to_string(cf.nSizeMin)) + dx::interfaceText(u" and ") +
                       utf8ToUtf16(std::to_string(cf.nSizeMax)) + dx::interfaceText(u" points."));
        return;
    }
    int style = styleChosen(state);
    LOGFONTW font = face->font;
    // The negative height means character height without internal leading: 12 points at 96 dpi
    // give -16.
    font.lfHeight = -MulDiv(*size, state.dpi, 72);
    font.lfWidth = 0;
    font.lfEscapement = font.lfOrientation = 0;
    font.lfWeight = style >= 2 ? FW_BOLD : FW_NORMAL;
    font.lfItalic = style & 1;
    // Without CF_EFFECTS the boxes aren't in the dialog, so both effects come back off, even if
    // the caller's font had them.
    font.lfUnderline = (cf.Flags & CF_EFFECTS) && IsDlgButtonChecked(state.dialog, chx2) == BST_CHECKED;
    font.lfStrikeOut = (cf.Flags & CF_EFFECTS) && IsDlgButtonChecked(state.dialog, chx1) == BST_CHECKED;
    *cf.lpLogFont = font;
    // Kept in tenths of a point: 12 becomes 120.
    cf.iPointSize = *size * 10;
    // Regular is flagged only when neither bit is set; Bold Italic, style 3, gets both other
    // flags.
    WORD kind = style == 0 ? REGULAR_FONTTYPE : 0;
    if (style & 1) kind |= ITALIC_FONTTYPE;
    if (style & 2) kind |= BOLD_FONTTYPE;
    kind |= face->printerOnly ? PRINTER_FONTTYPE : SCREEN_FONTTYPE;
    if (!face->styles[style]) kind |= SIMULATED_FONTTYPE;
    cf.nFontType = kind;
    state.accepted = true;
    EndDialog(state.dialog, IDOK);
}

// Acts through the fields and buttons, so a scripted answer meets the same checks in accept as a
// user's. An empty name or a size of 0 leaves the preset value.
void applyAnswer(FontDialog& state) {
    if (state.answer.cancel) {
        SendMessageW(GetDlgItem(state.dialog, IDCANCEL), BM_CLICK, 0, 0);
        return;
    }
    if (!state.answer.faceName.empty()) SetDlgItemTextW(state.dialog, cmb1, state.answer.faceName.c_str());
    if (state.answer.pointSize) SetDlgItemTextW(state.dialog, cmb3, utf8ToUtf16(std::to_string(state.answer.pointSize)).c_str());
    SendMessageW(GetDlgItem(state.dialog, IDOK), BM_CLICK, 0, 0);
}

void fillSizes(FontDialog& state) {
    HWND sizes = GetDlgItem(state.dialog, cmb3);
    // The combo box doesn't sort this list, so the rising order here is what the user sees; sorted
    // as text, 10 would come before 8.
    for (int size : kSizes) {
        if ((state.cf->Flags & CF_LIMITSIZE) && (size < state.cf->nSizeMin || size > state.cf->nSizeMax)) continue;
        SendMessageW(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(utf8ToUtf16(std::to_string(size)).c_str()));
    }
}

void initialise(FontDialog& state, HWND dialog) {
    state.dialog = dialog;
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&state));
    CHOOSEFONTW& cf = *state.cf;
    HWND faces = GetDlgItem(dialog, cmb1);
    for (const Face& face : state.faces) SendMessageW(faces, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.font.lfFaceName));
    for (const char16_t* style : kStyles)
        SendDlgItemMessageW(dialog, cmb2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(dx::interfaceText(style)));
    fillSizes(state);
    const Face* initial = &state.faces.front();
    int style = 0, size = cf.iPointSize > 0 ? cf.iPointSize / 10 : 10;
    if ((cf.Flags & CF_INITTOLOGFONTSTRUCT) && cf.lpLogFont) {
        const LOGFONTW& given = *cf.lpLogFont;
        // A name that fills all 32 characters may lack a terminator, so the search stops at the
        // array's end.
        size_t n = std::find(given.lfFaceName, given.lfFaceName + LF_FACESIZE, u'\0') - given.lfFaceName;
        if (const Face* named = faceNamed(state, std::u16string_view(given.lfFaceName, n))) initial = named;
        style = styleOf(given.lfWeight, given.lfItalic);
        // The reverse of the height in accept: -16 at 96 dpi gives 12 points. A height of 0 keeps
        // the size from iPointSize.
        if (given.lfHeight != 0) size = MulDiv(given.lfHeight < 0 ? -given.lfHeight : given.lfHeight, 72, state.dpi);
        CheckDlgButton(dialog, chx1, given.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, chx2, given.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
    }
    // CB_SELECTSTRING takes an entry that begins with the name, so the next line sets the exact
    // text, which is what accept reads.
    SendMessageW(faces, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(initial->font.lfFaceName));
    SetDlgItemTextW(dialog, cmb1, initial->font.lfFaceName);
    SendDlgItemMessageW(dialog, cmb2, CB_SETCURSEL, static_cast<WPARAM>(style), 0);
    SetDlgItemTextW(dialog, cmb2, dx::interfaceText(kStyles[style]));
    std::u16string sizeText = utf8ToUtf16(std::to_string(size));
    // A size missing from the list, such as 13, gives a negative index; it's then shown as text
    // alone.
    LRESULT listed = SendDlgItemMessageW(dialog, cmb3, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(sizeText.c_str()));
    if (listed >= 0) SendDlgItemMessageW(dialog, cmb3, CB_SETCURSEL, static_cast<WPARAM>(listed), 0);
    SetDlgItemTextW(dialog, cmb3, sizeText.c_str());
    updateSample(state);
    // Posted, not sent, so the answer is applied from the message loop after WM_INITDIALOG is
    // done.
    if (takeCommonDialogAnswer(state.answer)) PostMessageW(dialog, kApplyAnswer, 0, 0);
}

INT_PTR dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        initialise(*reinterpret_cast<FontDialog*>(lParam), dialog);
        return TRUE;
    }
    auto* state = reinterpret_cast<FontDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Messages that arrive before WM_INITDIALOG find no state yet.
    if (!state) return FALSE;
    if (message == kApplyAnswer) {
        applyAnswer(*state);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    WORD id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
        case IDOK: accept(*state); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case pshHelp: sendHelpMessage(state->cf->hwndOwner, dialog, reinterpret_cast<LPARAM>(state->cf)); return TRUE;
        case cmb1:
        case cmb2:
        case cmb3:
            if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
                // A pick in the list becomes the field's text before the sample follows it.
                HWND combo = GetDlgItem(dialog, id);
                LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
                WCHAR text[LF_FACESIZE * 2];
                if (code == CBN_SELCHANGE && at >= 0 && SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text)) > 0)
                    SetWindowTextW(combo, text);
                updateSample(*state);
            }
            return TRUE;
        case chx1:
        case chx2: updateSample(*state); return TRUE;
        default: return FALSE;
    }
}

std::vector<BYTE> layout(const CHOOSEFONTW& cf) {
    constexpr DWORD simple = CBS_SIMPLE | CBS_AUTOHSCROLL | CBS_DISABLENOSCROLL | WS_VSCROLL | WS_TABSTOP;
    // Order matters: a label comes right before its combo box, so that its mnemonic moves the
    // focus there, and Tab follows the same sequence.
    std::vector<LayoutItem> items = {
        {SS_LEFT, 7, 7, 98, 9, stc1, u"Static", dx::interfaceText(u"&Font:")},
        {simple | CBS_SORT | WS_GROUP, 7, 16, 98, 76, cmb1, u"ComboBox", u""},
        {SS_LEFT, 110, 7, 74, 9, stc2, u"Static", dx::interfaceText(u"Font st&yle:")},
        {simple | WS_GROUP, 110, 16, 74, 76, cmb2, u"ComboBox", u""},
        {SS_LEFT, 189, 7, 36, 9, stc3, u"Static", dx::interfaceText(u"&Size:")},
        {simple | WS_GROUP, 189, 16, 36, 76, cmb3, u"ComboBox", u""},
        {BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 231, 16, 45, 14, IDOK, u"Button", dx::interfaceText(u"OK")},
        {WS_TABSTOP, 231, 32, 45, 14, IDCANCEL, u"Button", dx::interfaceText(u"Cancel")},
        {BS_GROUPBOX, 110, 97, 116, 43, 0xFFFF, u"Button", dx::interfaceText(u"Sample")},
        {SS_CENTER | SS_NOPREFIX, 118, 108, 100, 28, stc5, u"Static", u"AaBbYyZz"},
    };
    if (cf.Flags & CF_SHOWHELP) items.push_back({WS_TABSTOP, 231, 48, 45, 14, pshHelp, u"Button", dx::interfaceText(u"&Help")});
    if (cf.Flags & CF_EFFECTS) {
        items.push_back({BS_GROUPBOX, 7, 97, 98, 43, grp1, u"Button", dx::interfaceText(u"Effects")});
        items.push_back({BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 13, 110, 80, 10, chx1, u"Button", dx::interfaceText(u"Stri&keout")});
        items.push_back({BS_AUTOCHECKBOX | WS_TABSTOP, 13, 124, 80, 10, chx2, u"Button", dx::interfaceText(u"&Underline")});
    }
    // The right column ends at 231 + 45 = 276, so the width of 283 leaves a margin of 7.
    return dialogTemplate(283, 148, dx::interfaceText(u"Font"), items);
}

bool validStructSize(DWORD size) { return size == sizeof(CHOOSEFONTW) || size == 60; }  // 60: the 32-bit layout

BOOL run(LPCHOOSEFONTW cf) {
    // Clears an earlier call's error, so that after a cancel the caller reads 0.
    setExtendedError(0);
    if (!cf || !validStructSize(cf->lStructSize)) {
        setExtendedError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!cf->lpLogFont) {
        setExtendedError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if ((cf->Flags & CF_LIMITSIZE) && cf->nSizeMax < cf->nSizeMin) {
        setExtendedError(CFERR_MAXLESSTHANMIN);
        return FALSE;
    }
    FontDialog state;
    state.cf = cf;
    // The screen's fonts and resolution are those of a DC compatible with
    // the screen (the window system has no screen DC of its own).
    HDC screen = CreateCompatibleDC(nullptr);
    state.dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (state.dpi <= 0) state.dpi = 96;
    // With neither flag set, or with no font passing wanted, faces stays empty and the call fails
    // with CFERR_NOFONTS.
    if (cf->Flags & CF_SCREENFONTS) enumerateFaces(state, screen, false);
    if (cf->Flags & CF_PRINTERFONTS) enumerateFaces(state, cf->hDC, true);
    if (screen) DeleteDC(screen);
    if (state.faces.empty()) {
        setExtendedError(CFERR_NOFONTS);
        return FALSE;
    }
    std::vector<BYTE> bytes = layout(*cf);
    INT_PTR result = DialogBoxIndirectParamW(cf->hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), cf->hwndOwner, dialogProcedure,
                                             reinterpret_cast<LPARAM>(&state));
    // The dialog is gone by now, so no control uses the font any more.
    if (state.sampleFont) DeleteObject(state.sampleFont);
    if (result == -1) setExtendedError(CDERR_DIALOGFAILURE);
    // Set by accept alone; a cancel and a dialog that couldn't be created both leave it false, and
    // the extended error tells them apart.
    return state.accepted ? TRUE : FALSE;
}

}  // namespace
}  // namespace dx::comdlg

// Exceptions may not cross this noexcept boundary, so a failed allocation in run, or anything else
// thrown there, becomes CDERR_MEMALLOCFAILURE.
DX_API BOOL ChooseFontW(LPCHOOSEFONTW lpcf) noexcept {
    try {
        return dx::comdlg::run(lpcf);
    } catch (...) {
        dx::comdlg::setExtendedError(CDERR_MEMALLOCFAILURE);
        return FALSE;
    }
}
