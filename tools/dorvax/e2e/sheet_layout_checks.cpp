/*
 * Reads a live window through Win32 calls and turns whatever lies outside the page, overlaps, or
 * lacks room for its text into lines of text. layoutFaults drives most of it: shown children are
 * compared in pairs and checked as column lists, then children with a size have their labels and
 * combo entries measured, and last comes the window's own caption. Text is measured by DrawTextW
 * with DT_CALCRECT and held against a room derived from window and client rectangles less fixed
 * margins, while column starts are read from rendered pixels. No state is kept between calls, and
 * an empty string or vector means nothing was found.
 */
#include "sheet_layout_checks.h"
#include "testing/printer_sheet.h"

#include <dx/text.h>
#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/user.h>

#include <algorithm>
#include <cstdlib>

namespace dorvax::e2e {
namespace {

// Starts from zeros, so a window whose rectangle can't be read comes out with no size and isShown
// rejects it.
RECT screenRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}
// Shared edges count as inside: a control that fills the page exactly passes.
bool contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Two controls may share place when one is a group box holding the other
// whole: the frame is drawn around what it groups.
bool placedTogether(HWND a, HWND b) {
    const RECT ra = screenRect(a), rb = screenRect(b);
    // Asked both ways round, since callers pass pairs in z-order and either one may be the box. A
    // control that crosses the frame is not held whole and remains an overlap.
    return (isGroupBox(a) && contains(ra, rb)) || (isGroupBox(b) && contains(rb, ra));
}

// The room a control's label has inside its client area, and how its
// window procedure lays the label out (as the system controls draw them).
struct LabelRoom {
    // In the control's client coordinates.
    RECT room;
    // DrawTextW flags for the layout alone; labelCut adds DT_CALCRECT.
    UINT format;
};

// False means the label is not to be measured, and out is then left as it was: owner-drawn, icon
// and bitmap buttons, statics that shorten their own text, and other window classes.
bool labelRoom(HWND control, LabelRoom& out) {
    RECT client{};
    GetClientRect(control, &client);
    const DWORD style = styleOf(control);
    const std::string cls = className(control);
    if (cls == "Button") {
        const UINT type = buttonType(control);
        const UINT lines = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
        if (type == BS_OWNERDRAW || (style & (BS_ICON | BS_BITMAP))) return false;
        if (type == BS_GROUPBOX) {
            // A group box's label sits in its top frame line, kept 8 pixels from either end, and
            // does not wrap.
            out = {{client.left + 8, client.top, client.right - 8, client.bottom}, DT_SINGLELINE};
        } else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (style & BS_PUSHLIKE)) {
            // Tested before the check mark cases, because a push-like check box or radio button is
            // drawn as a push button without a mark. A client area of 75x23 leaves 69x17.
            out = {{client.left + 3, client.top + 3, client.right - 3, client.bottom - 3}, lines};
        } else if (style & BS_LEFTTEXT) {
            // The mark takes 17 pixels. BS_LEFTTEXT puts the text left of it, so the room shrinks
            // from the right here and from the left in the branch below.
            out = {{client.left, client.top, client.right - 17, client.bottom}, lines};
        } else {
            out = {{client.left + 17, client.top, client.right, client.bottom}, lines};
        }
        return true;
    }
    if (cls == "Static") {
        const UINT kind = style & SS_TYPEMASK;
        // These styles end a long text in an ellipsis by design, so a shortened label is no fault.
        if (style & SS_ELLIPSISMASK) return false;
        if (kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT) out = {client, DT_WORDBREAK | DT_EXPANDTABS};
        else if (kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP) out = {client, DT_SINGLELINE | DT_EXPANDTABS};
        else return false;
        // Without SS_NOPREFIX an ampersand marks the underlined letter and takes no width; with it
        // the ampersand is drawn and must be measured.
        if (style & SS_NOPREFIX) out.format |= DT_NOPREFIX;
        return true;
    }
    return false;
}

// The label's extent in the control's own font, laid out in the room's
// width; a cut label is wider or taller than its room.
bool labelCut(HWND control, std::string& why) {
    // Writes why only when it returns true. A label needing 80x13 in a room of 69x17 is cut, as 80
    // exceeds 69 although the height fits.
    LabelRoom room{};
    const std::string label = windowText(control);
    if (label.empty() || !labelRoom(control, room)) return false;
    const std::u16string text = dx::utf8ToUtf16(label);
    HDC dc = GetDC(control);
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    // WM_GETFONT gives null for a control using the system font; the DC's own default font then
    // stands.
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    RECT measured = room.room;
    // With DT_WORDBREAK the width is kept and the rectangle grows downwards, widening only for a
    // word longer than the line. On a single line it is the right edge that moves.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, room.format | DT_CALCRECT);
    if (old) SelectObject(dc, old);
    ReleaseDC(control, dc);
    const LONG needW = measured.right - measured.left, needH = measured.bottom - measured.top;
    const LONG haveW = room.room.right - room.room.left, haveH = room.room.bottom - room.room.top;
    if (needW <= haveW && needH <= haveH) return false;
    why = describe(control) + " needs " + std::to_string(needW) + "x" + std::to_string(needH) + ", has " +
          std::to_string(haveW) + "x" + std::to_string(haveH);
    return true;
}

// A text's width in a control's font, on one line.
LONG textWidth(HWND control, const std::u16string& text, HFONT font = nullptr) {
    // A font passed in stays the caller's to delete. DT_NOPREFIX below makes an ampersand count as
    // a drawn character.
    HDC dc = GetDC(control);
    if (font == nullptr) font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    if (old) SelectObject(dc, old);
    ReleaseDC(control, dc);
    return r.right - r.left;
}

// Empty text stands for an empty entry, for an error (the length is then negative) and for an
// entry over 1024 units.
std::u16string entryText(HWND control, bool listBox, LRESULT i) {
    const LRESULT length = SendMessageW(control, listBox ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length <= 0 || length > 1024) return {};
    // One unit more than the length, because the message also writes the terminating null; the
    // resize below drops it again.
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(control, listBox ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

bool drawsItsOwnEntries(HWND control) {
    // The low two bits hold the combo's type: 1 simple, 2 drop-down with an edit field, 3
    // drop-down list. The first two give true as well, so comboEntryCuts passes them over.
    return (styleOf(control) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0 || (styleOf(control) & 3) != CBS_DROPDOWNLIST;
}

// The room a line of a drop-down list's dropped list has: inside its
// border and text margins, less the scroll bar when the lines outnumber
// the rows it shows.
LONG droppedRoom(HWND combo) {
    RECT dropped{};
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    RECT field{};
    GetWindowRect(combo, &field);
    // At least 1, as this divides below and the message may answer with an error of -1.
    const LONG line = std::max<LONG>(1, static_cast<LONG>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0)));
    // With the list's bottom at 300 and the closed field's at 198, 100 pixels remain after the
    // border; lines of 20 give 5 rows, and a sixth entry brings the scroll bar.
    const LONG rows = (dropped.bottom - field.bottom - 2) / line;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    return dropped.right - dropped.left - 2 - 4 - (count > rows ? GetSystemMetrics(SM_CXVSCROLL) : 0);
}

// Each entry of a drop-down list as it shows chosen in the field and as it
// shows in the dropped list.
void comboEntryCuts(HWND combo, std::vector<std::string>& faults) {
    if (className(combo) != "ComboBox" || drawsItsOwnEntries(combo)) return;
    const LONG field = fieldRoom(combo), dropped = droppedRoom(combo);
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const std::u16string text = entryText(combo, false, i);
        const LONG need = textWidth(combo, text);
        const std::string entry = "control " + std::to_string(GetDlgCtrlID(combo)) + " entry \"" + dx::utf16ToUtf8(text) + "\"";
        // Field and dropped list are judged apart, since their widths can differ; one entry may
        // give two faults.
        if (need > field) faults.push_back(entry + " needs " + std::to_string(need) + ", its field has " + std::to_string(field));
        if (need > dropped)
            faults.push_back(entry + " needs " + std::to_string(need) + ", its dropped list has " + std::to_string(dropped));
    }
}

// The labels just above a list, left to right: its column headers.
std::vector<HWND> headersOf(HWND list, const std::vector<HWND>& controls) {
    const RECT r = screenRect(list);
    std::vector<HWND> headers;
    for (HWND c : controls) {
        const RECT h = screenRect(c);
        // For a list whose top is at 100, labels ending from 92 to 100 count, provided they stay
        // between its left and right edges.
        if (className(c) == "Static" && h.bottom <= r.top && h.bottom >= r.top - 8 && h.left >= r.left && h.right <= r.right)
            headers.push_back(c);
    }
    // The controls come in z-order; columnFaults relies on header n standing over column n.
    std::sort(headers.begin(), headers.end(), [](HWND a, HWND b) { return screenRect(a).left < screenRect(b).left; });
    return headers;
}

// The left edge of each run of ink on the line of a list's entry, runs
// parted by a gap wider than a word's space: where its columns start.
std::vector<LONG> inkedColumnStarts(HWND list, LRESULT index) {
    RECT line{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&line));
    RECT client{};
    GetClientRect(list, &client);
    const LONG width = client.right, height = client.bottom;
    std::vector<LONG> starts;
    const std::vector<DWORD> pixels = test::windowPixels(list, width, height, PW_CLIENTONLY);
    if (pixels.empty()) return starts;
    // Inside the line's focus frame, against the colour at its far end.
    const LONG top = std::max<LONG>(line.top + 1, 0), bottom = std::min(line.bottom - 1, height);
    // The ground is sampled on the line's middle row, two pixels from the right edge, so that spot
    // must be free of text. With no rows to scan the value goes unused.
    const DWORD ground = top < bottom ? pixels[static_cast<size_t>((top + bottom) / 2 * width + width - 2)] & 0xFFFFFF : 0;
    // Large enough that the first ink found opens a column wherever it lies.
    LONG gap = 1000;
    for (LONG x = 1; x < width - 1; ++x) {
        bool inked = false;
        for (LONG y = top; y < bottom; ++y)
            inked |= (pixels[static_cast<size_t>(y * width + x)] & 0xFFFFFF) != ground;
        // Ink ending at x 30 and resuming at 37 leaves 6 blank pixels and is the same run;
        // resuming at 38 leaves 7 and starts a new column.
        if (inked && gap > 6) starts.push_back(x);
        gap = inked ? 0 : gap + 1;
    }
    return starts;
}

// A list of columns under labels: each column starts under its label, and
// no entry's field reaches into the next column (or past the list's end).
void columnFaults(HWND list, const std::vector<HWND>& controls, std::vector<std::string>& faults) {
    // Columns are looked for only in list boxes with tab stops, and fewer than two headers above
    // leave nothing to compare.
    if (className(list) != "ListBox" || !(styleOf(list) & LBS_USETABSTOPS)) return;
    const std::vector<HWND> headers = headersOf(list, controls);
    if (headers.size() < 2) return;
    POINT origin{0, 0};
    ClientToScreen(list, &origin);
    RECT client{};
    GetClientRect(list, &client);
    std::vector<LONG> starts;
    // Brings the labels' screen positions into the list's client coordinates, those of the pixels
    // and tab fields: a label at 112 over a client area starting at 102 gives 10.
    for (HWND h : headers) starts.push_back(screenRect(h).left - origin.x);
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    // The columns' places are read off the first line not chosen: a chosen
    // line is drawn in its band.
    const LRESULT first = SendMessageW(list, LB_GETCURSEL, 0, 0) == 0 ? 1 : 0;
    for (LRESULT i = 0; i < count; ++i) {
        const std::u16string text = entryText(list, true, i);
        std::size_t at = 0;
        // An entry "A5\t148 x 210" gives the fields at 0 to 2 and 3 to 12; at then becomes 13,
        // past the size of 12, and the loop ends. Fields beyond the last header are not looked at.
        for (std::size_t column = 0; at <= text.size() && column < starts.size(); ++column) {
            const std::size_t tab = std::min(text.find(u'\t', at), text.size());
            const std::u16string field = text.substr(at, tab - at);
            const LONG end = column + 1 < starts.size() ? starts[column + 1] : client.right;
            const LONG need = textWidth(list, field) + 4;
            // With columns at 10 and 60, a field 50 wide needs 54 with its 4 pixels of clearance,
            // and 10 + 54 passes 60: a fault, reported as having 50.
            if (!field.empty() && starts[column] + need > end)
                faults.push_back(describe(list) + " entry " + std::to_string(i) + " field \"" + dx::utf16ToUtf8(field) +
                                 "\" needs " + std::to_string(need) + ", its column has " + std::to_string(end - starts[column]));
            at = tab + 1;
        }
        // Widths are checked for all entries, but the starts on this one line, which spares
        // rendering the list again for the others.
        if (i != first) continue;
        const std::vector<LONG> inked = inkedColumnStarts(list, i);
        for (std::size_t column = 0; column < starts.size() && column < inked.size(); ++column)
            if (std::abs(inked[column] - starts[column]) > 6)
                faults.push_back(describe(list) + " column " + std::to_string(column + 1) + " starts at " +
                                 std::to_string(inked[column]) + ", its label \"" + windowText(headers[column]) + "\" at " +
                                 std::to_string(starts[column]));
    }
}

}  // namespace

LONG fieldRoom(HWND combo) {
    // The button is taken to be as wide as a vertical scroll bar: a client width of 120 with a bar
    // of 17 leaves 93.
    RECT client{};
    GetClientRect(combo, &client);
    return client.right - client.left - 10 - GetSystemMetrics(SM_CXVSCROLL);
}

std::string captionCut(HWND window) {
    const DWORD style = styleOf(window);
    // WS_CAPTION is two bits, border and dialog frame, so both must be set; a window with just a
    // border has no caption bar.
    if ((style & WS_CAPTION) != WS_CAPTION || (style & WS_CHILD)) return {};
    const std::string title = windowText(window);
    if (title.empty()) return {};
    const RECT frame = screenRect(window);
    RECT client{};
    GetClientRect(window, &client);
    const LONG edge = ((frame.right - frame.left) - client.right) / 2;
    // A frame of 306 around a client area of 300 has edges of 3, leaving 295. With SM_CXSIZE at 18
    // a button counts 16: the close button brings the room to 275, the minimize and maximize pair
    // to 241, or a help button instead to 257.
    LONG room = frame.right - frame.left - 2 * edge - 3 - 2;
    if (style & WS_SYSMENU) {
        const LONG button = GetSystemMetrics(SM_CXSIZE) - 2;
        room -= 2 + button + 2;
        // Either style reserves both buttons, as Windows then shows the pair with the missing one
        // disabled. The help button does not appear beside them, hence the else.
        if (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) room -= 2 * button + 2;
        else if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_CONTEXTHELP) room -= button + 2;
    }
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, 0, 0,
                             VARIABLE_PITCH | FF_SWISS, u"DejaVu Sans");
    const LONG need = textWidth(window, dx::utf8ToUtf16(title), font);
    // Must follow textWidth, which has by then selected the font out of its DC; a font still
    // selected can't properly be deleted.
    DeleteObject(font);
    if (need <= room) return {};
    return "the caption \"" + title + "\" needs " + std::to_string(need) + ", its bar has " + std::to_string(room);
}

std::string windowText(HWND window) {
    // Holds 511 units and the null; a longer text comes back shortened, and so is measured short
    // by labelCut and captionCut.
    WCHAR text[512] = {};
    const int n = GetWindowTextW(window, text, 512);
    return dx::utf16ToUtf8(std::u16string_view(text, static_cast<size_t>(std::max(n, 0))));
}

std::string className(HWND window) {
    WCHAR name[128] = {};
    const int n = GetClassNameW(window, name, 128);
    return dx::utf16ToUtf8(std::u16string_view(name, static_cast<size_t>(std::max(n, 0))));
}

std::string describe(HWND control) {
    return "control " + std::to_string(GetDlgCtrlID(control)) + " (" + className(control) + " \"" +
           windowText(control) + "\")";
}

DWORD styleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }
bool isButton(HWND window) { return className(window) == "Button"; }
// These bits mean a button type only for the Button class, which is why isGroupBox and isRadio ask
// isButton first.
UINT buttonType(HWND window) { return styleOf(window) & BS_TYPEMASK; }
bool isGroupBox(HWND window) { return isButton(window) && buttonType(window) == BS_GROUPBOX; }
bool isRadio(HWND window) {
    return isButton(window) && (buttonType(window) == BS_RADIOBUTTON || buttonType(window) == BS_AUTORADIOBUTTON);
}

bool isShown(HWND control) {
    const RECT r = screenRect(control);
    // IsWindowVisible is also false when a parent is hidden, so a page must itself be on screen
    // for its controls to count.
    return IsWindowVisible(control) && r.right > r.left && r.bottom > r.top;
}

bool isWorkedByKeys(HWND control) {
    const std::string cls = className(control);
    if (cls == "Edit" || cls == "ComboBox" || cls == "ListBox") return true;
    // A group box has the Button class too but takes no input. Only class and type decide here; a
    // disabled control still counts.
    return isButton(control) && !isGroupBox(control);
}

std::vector<HWND> shownControls(HWND page) {
    std::vector<HWND> controls;
    // Walks direct children only; controls nested in another child window are not reached.
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (isShown(child)) controls.push_back(child);
    return controls;
}

std::string textCut(HWND control) {
    std::string why;
    return labelCut(control, why) ? why : std::string();
}

std::vector<std::string> layoutFaults(HWND page) {
    std::vector<std::string> faults;
    const RECT pageRect = screenRect(page);
    const std::vector<HWND> controls = shownControls(page);
    for (size_t i = 0; i < controls.size(); ++i) {
        const RECT r = screenRect(controls[i]);
        if (!contains(pageRect, r)) faults.push_back(describe(controls[i]) + " lies outside the page");
        // Starting past i takes each pair once and avoids comparing a control with itself.
        for (size_t j = i + 1; j < controls.size(); ++j) {
            RECT both{};
            const RECT other = screenRect(controls[j]);
            // Right and bottom edges are exclusive, so controls that merely touch, one ending at
            // 50 and the next starting there, do not intersect.
            if (IntersectRect(&both, &r, &other) && !placedTogether(controls[i], controls[j]))
                faults.push_back(describe(controls[i]) + " overlaps " + describe(controls[j]));
        }
        columnFaults(controls[i], controls, faults);
    }
    // A control its conditions hide now may show later: its texts are
    // measured as well, whenever it has room on the page.
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const RECT r = screenRect(child);
        // Size alone is asked here, not visibility, unlike in shownControls.
        if (r.right <= r.left || r.bottom <= r.top) continue;
        std::string why;
        if (labelCut(child, why)) faults.push_back(why);
        comboEntryCuts(child, faults);
    }
    if (std::string cut = captionCut(page); !cut.empty()) faults.push_back(cut);
    return faults;
}

}  // namespace dorvax::e2e

namespace dorvax::e2e {

// The field's text room is its client area inside the sunken edge, the
// selection band and the text margin, less the drop-down button. An
// owner-drawn list draws its entries its own way and is not measured.
std::string chosenEntryCut(HWND combo) {
    const LRESULT chosen = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // A negative index means no entry is chosen. Unlike comboEntryCuts, this also measures combos
    // with an edit field.
    if (chosen < 0 || (styleOf(combo) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) return {};
    WCHAR text[256] = {};
    // CB_GETLBTEXT is told no buffer size, so the length must be checked first: 255 units and the
    // null are the most that fit.
    if (SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(chosen), 0) >= 256) return {};
    const int n = static_cast<int>(
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(text)));
    const LONG room = fieldRoom(combo);
    HDC dc = GetDC(combo);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(combo, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text, n, &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(combo, dc);
    if (r.right - r.left <= room) return {};
    return std::to_string(GetDlgCtrlID(combo)) + " \"" +
           dx::utf16ToUtf8(std::u16string_view(text, static_cast<size_t>(n))) + "\" needs " +
           std::to_string(r.right - r.left) + ", has " + std::to_string(room);
}

}  // namespace dorvax::e2e
