// EDIT, single line: typing replaces the selection, within the limit;
// ES_NUMBER takes digits only, ES_PASSWORD shows its password character;
// each change is told to the parent (EN_UPDATE, EN_CHANGE). Cut, copy and
// paste go through the process clipboard as CF_UNICODETEXT.
#include "controls.h"
#include "paint_tools.h"

#include "dx/text.h"
#include "win/gdi_drawing.h"
#include "win/clipboard.h"
#include "win/gdi_text.h"
#include "win/memory.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace dx::user {
namespace {

// Runs a one-line text field as a window procedure over one EditState per window. Messages arrive
// at editProc, which hands them to small helpers; typing, deleting and pasting all end in
// replaceSelection, while WM_CREATE and WM_SETTEXT assign the text directly. After an edit the
// caller runs changed, which asks for a repaint and then tells the parent. The text has to be
// updated before that call, since a parent may read it back while handling the notice. paint later
// rebuilds the picture from the state and settles the horizontal scroll as it does so.
constexpr UINT kDefaultLimit = 0x7FFE;
constexpr UINT kLargestLimit = 0x7FFFFFFE;

struct EditState {
    std::u16string text;
    size_t anchor = 0;  // the selection runs from anchor to caret
    // Both ends are indexes in UTF-16 units and stay within 0 to text.size(); the replace and
    // substr calls depend on that. The caret may stand on either side of the anchor, so ranges are
    // taken through low() and high().
    size_t caret = 0;
    // Counted in UTF-16 units. Lowering it does not cut text already held; it only bounds what is
    // put in afterwards.
    UINT limit = kDefaultLimit;
    // Zero means the text is shown as it is. Any other value masks the display and also makes
    // copySelection refuse.
    WCHAR passwordChar = 0;
    bool modified = false;
    HFONT font = nullptr;
    int scroll = 0;  // pixels of text scrolled out to the left, so that the caret shows
    size_t low() const { return std::min(anchor, caret); }
    size_t high() const { return std::max(anchor, caret); }
};

void changed(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    notifyParent(hwnd, EN_UPDATE);
    notifyParent(hwnd, EN_CHANGE);
}

// Replaces the selection with text as typing would: case forced, limit kept.
bool replaceSelection(HWND hwnd, EditState& s, std::u16string insert) {
    DWORD style = styleOf(hwnd);
    if (style & ES_UPPERCASE) insert = dx::toUpper(insert);
    if (style & ES_LOWERCASE) insert = dx::toLower(insert);
    // What remains once the selection is gone decides the room left. With limit 5, text "abcd" and
    // "bc" selected, keep is 2, so "wxyz" is cut to "wxy" and the result is "awxyd" with the caret
    // at 4.
    size_t keep = s.text.size() - (s.high() - s.low());
    bool truncated = false;
    if (keep + insert.size() > s.limit) {
        // The text can already be longer than a lowered limit; the test stops the unsigned
        // subtraction from wrapping and inserts nothing instead.
        insert.resize(s.limit > keep ? s.limit - keep : 0);
        truncated = true;
    }
    s.text.replace(s.low(), s.high() - s.low(), insert);
    // low() is read before either end is assigned, so it still gives the old start of the
    // selection; both ends then meet just after the inserted text.
    s.anchor = s.caret = s.low() + insert.size();
    s.modified = true;
    if (truncated) notifyParent(hwnd, EN_MAXTEXT);
    return true;
}

void typed(HWND hwnd, EditState& s, WCHAR c) {
    DWORD style = styleOf(hwnd);
    if (style & ES_READONLY) return;
    // Tested ahead of the control character filter below, which would drop it. With no selection,
    // the character before the caret is selected first: caret 3 sets anchor 2, and the range from
    // 2 to 3 is removed.
    if (c == 8) {  // backspace
        if (s.anchor == s.caret) {
            if (s.caret == 0) return;
            s.anchor = s.caret - 1;
        }
        replaceSelection(hwnd, s, u"");
        changed(hwnd);
        return;
    }
    // Enter, Tab and the codes that Ctrl with a letter produces arrive as characters below 0x20
    // and must not enter the text.
    if (c < 0x20) return;
    if ((style & ES_NUMBER) && (c < u'0' || c > u'9')) return;  // refused: no digit
    // A full field with nothing selected takes no character, so comparing with the old text keeps
    // the parent from hearing of a change that did not happen.
    std::u16string before = s.text;
    replaceSelection(hwnd, s, std::u16string(1, c));
    if (s.text != before) changed(hwnd);
}

void keyDown(HWND hwnd, EditState& s, WPARAM vk) {
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    size_t caret = s.caret;
    switch (vk) {
    case VK_LEFT: caret = caret ? caret - 1 : 0; break;
    case VK_RIGHT: caret = std::min(caret + 1, s.text.size()); break;
    case VK_HOME: caret = 0; break;
    case VK_END: caret = s.text.size(); break;
    case VK_DELETE:
        if (styleOf(hwnd) & ES_READONLY) return;
        if (s.anchor == s.caret) {
            if (s.caret == s.text.size()) return;
            // Delete with no selection stretches the caret over the next character, so that the
            // same replacement with nothing removes it. The test above keeps the caret from
            // passing the end.
            s.caret++;
        }
        replaceSelection(hwnd, s, u"");
        changed(hwnd);
        return;
    default: return;
    }
    s.caret = caret;
    // With Shift held the anchor stays behind and the selection grows or shrinks: anchor 2 and
    // caret 4 become 2 and 3 after Left. Without it both ends meet at the new caret.
    if (!shift) s.anchor = caret;
    InvalidateRect(hwnd, nullptr, FALSE);
}

void setSelection(EditState& s, LONG_PTR start, LONG_PTR end) {
    size_t size = s.text.size();
    // Has to come before the clamp, which would turn -1 into the end of the text.
    if (start == -1) {  // no selection: the caret stays where it is
        s.anchor = s.caret;
        return;
    }
    // Negative positions mean the end and large ones are cut to it. For five characters, 0 and -1
    // select everything, and 2 and 99 select from 2 to 5.
    auto clamp = [&](LONG_PTR v) { return v < 0 ? size : std::min(static_cast<size_t>(v), size); };
    s.anchor = clamp(start);
    s.caret = clamp(end);
}

LRESULT getText(const EditState& s, WPARAM capacity, LPWSTR out) {
    if (!out || capacity == 0) return 0;
    // The capacity includes the terminator: 4 for "hello" copies "hel" and a zero, and returns 3.
    size_t n = std::min(s.text.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(out, s.text.data(), n * sizeof(WCHAR));
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

// EM_GETLINE: the buffer's first word holds its size in characters; the
// line is copied without a terminator.
LRESULT getLine(const EditState& s, LPWSTR out) {
    if (!out) return 0;
    // Read before the copy, because the text overwrites this same word.
    size_t capacity = *reinterpret_cast<const WORD*>(out);
    size_t n = std::min(s.text.size(), capacity);
    std::memcpy(out, s.text.data(), n * sizeof(WCHAR));
    return static_cast<LRESULT>(n);
}

// The selection onto the clipboard; a password is never copied out.
bool copySelection(HWND hwnd, const EditState& s) {
    if (s.passwordChar || s.low() == s.high()) return false;
    std::u16string_view selected = std::u16string_view(s.text).substr(s.low(), s.high() - s.low());
    // The block is filled before the clipboard is opened, so a failed allocation leaves the
    // clipboard's old content alone. SetClipboardData needs a movable block.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (selected.size() + 1) * sizeof(WCHAR));
    if (!memory) return false;
    auto* out = static_cast<WCHAR*>(GlobalLock(memory));
    std::memcpy(out, selected.data(), selected.size() * sizeof(WCHAR));
    out[selected.size()] = 0;
    GlobalUnlock(memory);
    if (!OpenClipboard(hwnd)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    // Once accepted, the block belongs to the system and must not be freed here; only a refused
    // one is still ours.
    if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    CloseClipboard();
    return true;
}

// The clipboard's text up to its first line break (a single line holds no
// more), bounded by the memory block's size.
std::u16string clipboardLine(HWND hwnd) {
    std::u16string line;
    if (!OpenClipboard(hwnd)) return line;
    HGLOBAL memory = GetClipboardData(CF_UNICODETEXT);
    const auto* text = memory ? static_cast<const WCHAR*>(GlobalLock(memory)) : nullptr;
    if (text) {
        // The block may lack a terminator, so its size bounds the scan; it may also be larger than
        // the text, so the zero is looked for as well. The block stays the clipboard's: it is
        // unlocked but not freed.
        size_t most = GlobalSize(memory) / sizeof(WCHAR);
        for (size_t i = 0; i < most && text[i] && text[i] != u'\r' && text[i] != u'\n'; ++i) line.push_back(text[i]);
        GlobalUnlock(memory);
    }
    CloseClipboard();
    return line;
}

void clearSelection(HWND hwnd, EditState& s) {
    // Returning early on an empty selection spares the parent a notice for no change.
    if ((styleOf(hwnd) & ES_READONLY) || s.low() == s.high()) return;
    replaceSelection(hwnd, s, u"");
    changed(hwnd);
}

void paste(HWND hwnd, EditState& s) {
    if (styleOf(hwnd) & ES_READONLY) return;
    std::u16string line = clipboardLine(hwnd);
    // Without text on the clipboard the selection is kept rather than deleted.
    if (line.empty()) return;
    replaceSelection(hwnd, s, std::move(line));
    changed(hwnd);
}

// What the control shows: its text, or the password character for each one.
std::u16string shownText(const EditState& s) {
    // The masked string has the same length as the text, so caret and selection indexes fit both.
    return s.passwordChar ? std::u16string(s.text.size(), s.passwordChar) : s.text;
}

int extent(HDC dc, std::u16string_view text) {
    SIZE size{};
    if (!text.empty()) GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

constexpr int kMargin = 1;

// The text's left edge: aligned as the style says, scrolled to keep the caret in view.
int textLeft(HWND hwnd, EditState& s, HDC dc, const RECT& r, const std::u16string& shown) {
    int width = r.right - r.left - 2 * kMargin, whole = extent(dc, shown);
    DWORD style = styleOf(hwnd);
    if (whole <= width) {
        // Text that fits again, after a deletion or a wider window, must drop its old offset.
        // Alignment applies only in this case; longer text is placed by the scroll alone.
        s.scroll = 0;
        if (style & ES_CENTER) return r.left + kMargin + (width - whole) / 2;
        // WS_EX_RIGHT: a right-to-left field's text stands at its right end.
        if ((style & ES_RIGHT) || (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_RIGHT)) return r.right - kMargin - whole;
        return r.left + kMargin;
    }
    int caret = extent(dc, std::u16string_view(shown).substr(0, s.caret));
    // The offset moves only as far as needed. With width 100, a caret at 150 gives scroll 50;
    // moving the caret back to 30 then gives scroll 30.
    if (caret - s.scroll > width) s.scroll = caret - width;
    if (caret < s.scroll) s.scroll = caret;
    return r.left + kMargin - s.scroll;
}

// The text, its selection in the highlight colours while focused, and a
// steady caret while it is not hidden (a test sees it wherever it stands).
void paint(HWND hwnd, EditState& s) {
    DWORD style = styleOf(hwnd);
    bool plain = (style & ES_READONLY) || !IsWindowEnabled(hwnd);
    ControlPaint paint(hwnd, s.font, plain ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    if (!paint.dc()) return;
    HDC dc = paint.dc();
    RECT r = paint.client();
    if (paint.background()) FillRect(dc, &r, paint.background());
    std::u16string shown = shownText(s);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    int top = r.top + std::max(0, (r.bottom - r.top - static_cast<int>(tm.tmHeight)) / 2);
    int left = textLeft(hwnd, s, dc, r, shown);
    RECT clip{r.left + kMargin, r.top, r.right - kMargin, r.bottom};
    if (!paint.enabled()) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // The whole text is drawn first in normal colours; the selected part is painted over it below.
    ExtTextOutW(dc, left, top, ETO_CLIPPED, &clip, shown.c_str(), static_cast<UINT>(shown.size()), nullptr);
    if (GetFocus() != hwnd) return;
    std::u16string_view view(shown);
    // Measured from the start of the shown text, so both edges share the origin that textLeft has
    // just settled.
    int selLeft = left + extent(dc, view.substr(0, s.low())), selRight = left + extent(dc, view.substr(0, s.high()));
    if (s.low() != s.high()) {
        RECT band{selLeft, top, selRight, top + static_cast<int>(tm.tmHeight)};
        // Scrolled text can put the band's ends outside the field; cutting it to clip keeps the
        // highlight off the margins.
        IntersectRect(&band, &band, &clip);
        fillSysColour(dc, band, COLOR_HIGHLIGHT);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        std::u16string_view selected = view.substr(s.low(), s.high() - s.low());
        ExtTextOutW(dc, selLeft, top, ETO_CLIPPED, &band, selected.data(), static_cast<UINT>(selected.size()), nullptr);
    }
    if (!caretShownIn(hwnd)) return;
    int caret = s.caret == s.low() ? selLeft : selRight;
    RECT bar{caret, top, caret + 1, top + static_cast<int>(tm.tmHeight)};
    // Cut against the full client area, not clip: a caret scrolled to the right edge stands at
    // r.right - 1, in the margin that clip leaves out.
    if (IntersectRect(&bar, &bar, &r)) fillSysColour(dc, bar, COLOR_WINDOWTEXT);
}

LRESULT CALLBACK editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = controlState<EditState>(hwnd);
    // Creation and destruction of the state, and messages that come while there is none, go to
    // controlLifetime; below this line s is not null.
    if (!s || message == WM_NCCREATE || message == WM_NCDESTROY) return controlLifetime<EditState>(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // A first unit of 0xFFFF marks a resource ordinal in place of a string, so it is not taken
        // as text.
        if (cs->lpszName && cs->lpszName[0] != 0xFFFF) s->text = std::u16string(dx::wideView(cs->lpszName)).substr(0, s->limit);
        if (styleOf(hwnd) & ES_PASSWORD) s->passwordChar = u'*';
        return 0;
    }
    // DLGC_HASSETSEL lets a dialog select the whole text with EM_SETSEL when focus arrives by
    // keyboard; the arrow keys are kept from dialog navigation.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETTEXT:
        s->text = std::u16string(dx::wideView(reinterpret_cast<LPCWSTR>(lParam))).substr(0, s->limit);
        s->anchor = s->caret = 0;
        s->modified = false;
        changed(hwnd);
        return TRUE;
    case WM_GETTEXT: return getText(*s, wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->text.size());
    case WM_CHAR: typed(hwnd, *s, static_cast<WCHAR>(wParam)); return 0;
    case WM_KEYDOWN: keyDown(hwnd, *s, wParam); return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_SETFOCUS:
        CreateCaret(hwnd, nullptr, 1, 0);
        ShowCaret(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        notifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // The caret is shared by the thread's windows, so one that another window has since
        // created must be left alone.
        if (caretOwner() == hwnd) DestroyCaret();
        InvalidateRect(hwnd, nullptr, FALSE);
        notifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    case EM_GETSEL:
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s->low());
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(s->high());
        // The packed result holds 16 bits for each end and stops at 0xFFFF; the optional pointers
        // above receive 32-bit positions.
        return MAKELONG(static_cast<WORD>(std::min<size_t>(s->low(), 0xFFFF)), static_cast<WORD>(std::min<size_t>(s->high(), 0xFFFF)));
    case EM_SETSEL:
        // Narrowing to INT first makes a -1 that arrives as 0xFFFFFFFF in a 64-bit parameter
        // negative again, as setSelection expects.
        setSelection(*s, static_cast<LONG_PTR>(static_cast<INT>(wParam)), static_cast<LONG_PTR>(static_cast<INT>(lParam)));
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case EM_REPLACESEL:
        // Read-only style is not checked here, unlike in typed, paste and clearSelection, so a
        // program can still write into a read-only field.
        replaceSelection(hwnd, *s, std::u16string(dx::wideView(reinterpret_cast<LPCWSTR>(lParam))));
        changed(hwnd);
        return 0;
    case EM_GETLINE: return getLine(*s, reinterpret_cast<LPWSTR>(lParam));
    case WM_COPY: copySelection(hwnd, *s); return 0;
    case WM_CUT:
        // A refused copy, as from a password field, removes nothing. In a read-only field the copy
        // is made and clearSelection then declines.
        if (copySelection(hwnd, *s)) clearSelection(hwnd, *s);
        return 0;
    case WM_CLEAR: clearSelection(hwnd, *s); return 0;
    case WM_PASTE: paste(hwnd, *s); return 0;
    case EM_LIMITTEXT:
        // Zero asks for the largest limit, and greater values are lowered to it.
        s->limit = wParam == 0 || wParam > kLargestLimit ? kLargestLimit : static_cast<UINT>(wParam);
        return 0;
    case EM_GETLIMITTEXT: return s->limit;
    case EM_SETPASSWORDCHAR:
        s->passwordChar = static_cast<WCHAR>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_GETPASSWORDCHAR: return s->passwordChar;
    case EM_GETMODIFY: return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY: s->modified = wParam != 0; return 0;
    case EM_SETREADONLY: {
        DWORD style = styleOf(hwnd);
        // Kept in the window style rather than in EditState, because the editing helpers read it
        // from there each time.
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
        return TRUE;
    }
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_PAINT: paint(hwnd, *s); return 0;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void registerEditClass() { registerControlClass(u"Edit", editProc, CS_DBLCLKS | CS_PARENTDC, 32513); }

}  // namespace dx::user
