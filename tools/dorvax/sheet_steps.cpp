/*
 * Reads the steps of a script for an open sheet and carries them out with injected mouse and
 * keyboard input, as a person would. parseSheetStep checks the words of a step without needing a
 * window; performStep later finds the control on the current page or dialog and clicks or types.
 * SendInput only queues events, so a step that depends on its own first click asks, through again,
 * to be called a second time once the click has been taken. Window messages serve to read state,
 * find entries and scroll lists. Failures come back as false with a text in error that names the
 * page or dialog.
 */
#include "error_text.h"
#include "sheet_steps.h"

#include <controls/image_control.h>
#include <dx/text.h>
#include <dx/window_system.h>
#include <win/commctrl.h>
#include <win/prsht.h>
#include <win/user.h>

#include <array>
#include <cctype>
#include <utility>

namespace dorvax {
namespace {

struct Verb {
    const char* name;
    int arguments;  // after the verb
};
// A verb added here also needs its name in kVerbNames and a branch in performStep, where a verb
// not caught by an earlier branch is carried out as "type".
constexpr std::array<Verb, 8> kVerbs = {{{"page", 1},
                                         {"click", 1},
                                         {"check", 1},
                                         {"choose", 2},
                                         {"type", 2},
                                         {"key", 1},
                                         {"zone", 2},
                                         {"point", 2}}};
constexpr char kVerbNames[] = "page, click, check, choose, type, key, zone or point";

// A person pauses between two steps longer than a double click takes: two
// clicks of two steps on one control stay two clicks.
constexpr DWORD kPauseBetweenSteps = 1000;

// Verbs are matched with their exact case; null means the word is no verb.
const Verb* verbOf(const std::string& word) {
    for (const Verb& v : kVerbs)
        if (word == v.name) return &v;
    return nullptr;
}

std::string textOf(HWND window) {
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    return dx::utf16ToUtf8(text);
}

// A title as it reads: without its mnemonic marks.
std::u16string shown(std::u16string text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out.push_back(text[i]);
    }
    return out;
}

// Null for a window without a child of this id, which isPropertySheet relies on to tell a sheet
// from a plain dialog.
HWND tabsOf(HWND sheet) { return GetDlgItem(sheet, IDC_PROPSHEET_TABCONTROL); }

// The buffer holds 127 characters and the terminator. It starts zeroed, so a message that writes
// nothing gives an empty title.
std::u16string tabText(HWND tabs, int index) {
    WCHAR text[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return text;
}

// Names the place for an error text: the current page by its tab, or a dialog by its caption.
std::string where(HWND modal) {
    if (!isPropertySheet(modal)) return "the dialog " + quotedValue(textOf(modal));
    HWND tabs = tabsOf(modal);
    const int current = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
    return "page " + quotedValue(dx::utf16ToUtf8(shown(tabText(tabs, current))));
}

// --- Injected input -------------------------------------------------------

INPUT mouse(POINT screen, DWORD flags) {
    // Absolute mouse positions run over 65536 units across the primary screen, whatever its size.
    // Half the width is added to round to the nearest unit: on a screen 1920 wide, x = 5 is 170.67
    // units and becomes 171, which maps back to 5.01, where 170 would map back to 4.98 and fall
    // short of the pixel. The 64-bit product cannot overflow for large coordinates.
    const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = static_cast<LONG>((static_cast<LONGLONG>(screen.x) * 65536 + width / 2) / width);
    in.mi.dy = static_cast<LONG>((static_cast<LONGLONG>(screen.y) * 65536 + height / 2) / height);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
    return in;
}

void clickAt(POINT screen) {
    // Move, press and release go in one SendInput call, so no other input can come between them.
    // They are only queued here: the control reacts when the message loop runs.
    INPUT in[3] = {mouse(screen, 0), mouse(screen, MOUSEEVENTF_LEFTDOWN), mouse(screen, MOUSEEVENTF_LEFTUP)};
    SendInput(3, in, sizeof(INPUT));
}

void clickCentre(HWND window, RECT r) {
    // The rectangle is in the client coordinates of the window, so its centre is turned into
    // screen coordinates before the click.
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(window, &p);
    clickAt(p);
}

void clickWindow(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    clickCentre(window, r);
}

INPUT keyInput(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

// Modifiers go down first and come up in reverse order after the key: for Ctrl+Alt+F4 that is
// Ctrl, Alt, F4 down, then F4, Alt, Ctrl up. A modifier left down would change the meaning of all
// input after it. The events are appended, so several key presses can be sent as one batch.
void pressKeys(const std::vector<WORD>& modifiers, WORD vk, std::vector<INPUT>& out) {
    for (WORD m : modifiers) out.push_back(keyInput(m, false));
    out.push_back(keyInput(vk, false));
    out.push_back(keyInput(vk, true));
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) out.push_back(keyInput(*m, true));
}

void send(std::vector<INPUT>& inputs) {
    if (!inputs.empty()) SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// --- Keys -----------------------------------------------------------------

std::string lower(std::string s) {
    // The cast matters for UTF-8 text: a byte above 127 may be a negative char, for which
    // std::tolower is undefined.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Gives the virtual key of a name in either case, or 0 for an unknown one, which parseKey turns
// into a failure.
WORD namedKey(const std::string& name) {
    static const std::pair<const char*, WORD> keys[] = {
        {"tab", VK_TAB},     {"enter", VK_RETURN}, {"return", VK_RETURN}, {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},
        {"space", VK_SPACE}, {"up", VK_UP},        {"down", VK_DOWN},     {"left", VK_LEFT},     {"right", VK_RIGHT},
        {"home", VK_HOME},   {"end", VK_END},      {"pageup", VK_PRIOR},  {"pagedown", VK_NEXT}, {"backspace", VK_BACK},
        {"delete", VK_DELETE}};
    const std::string n = lower(name);
    for (const auto& [key, vk] : keys)
        if (n == key) return vk;
    // The digit test guarantees std::stoi a number to read, so it does not throw. "F12" gives 12
    // and so VK_F1 + 11; "F0" and "F13" fall through to 0.
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f' && std::isdigit(static_cast<unsigned char>(n[1]))) {
        const int f = std::stoi(n.substr(1));
        if (f >= 1 && f <= 12) return static_cast<WORD>(VK_F1 + f - 1);
    }
    // The virtual keys of letters and digits equal their upper-case ASCII codes, so "a" gives the
    // code of "A".
    if (n.size() == 1 && (std::isalnum(static_cast<unsigned char>(n[0]))))
        return static_cast<WORD>(std::toupper(static_cast<unsigned char>(n[0])));
    return 0;
}

// "Shift+Tab", "Ctrl+Alt+F4": the modifiers before the last "+".
bool parseKey(const std::string& name, std::vector<WORD>& modifiers, WORD& vk) {
    std::string rest = name;
    // Each turn cuts one modifier off the front: "Ctrl+Alt+F4" becomes "Alt+F4", then "F4", which
    // is left for namedKey. A "+" at the very end is not taken as a separator. When this fails,
    // modifiers may already hold those read before the bad word.
    for (std::size_t plus = rest.find('+'); plus != std::string::npos && plus + 1 < rest.size(); plus = rest.find('+')) {
        const std::string m = lower(rest.substr(0, plus));
        if (m == "shift") modifiers.push_back(VK_SHIFT);
        else if (m == "ctrl" || m == "control") modifiers.push_back(VK_CONTROL);
        else if (m == "alt") modifiers.push_back(VK_MENU);
        else return false;
        rest = rest.substr(plus + 1);
    }
    vk = namedKey(rest);
    return vk != 0;
}

// --- Controls -------------------------------------------------------------

bool controlId(const std::string& text, int& id) {
    // At most five digits, so std::stoi cannot overflow. The last test then limits the id to 16
    // bits: "65535" passes, "70000" does not.
    if (text.empty() || text.size() > 5) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    id = std::stoi(text);
    return id <= 0xFFFF;
}

// A control of no size shows nothing of itself: for a person it is hidden.
bool hasSize(HWND control) {
    RECT r{};
    // The rectangle starts at zero, so a call that fails counts as no size.
    GetWindowRect(control, &r);
    return r.right > r.left && r.bottom > r.top;
}

// The control of the id on the sheet's current page (or the sheet's own
// buttons), or in the dialog; null with `error`.
HWND usableControl(HWND modal, const std::string& target, std::string& error) {
    int id = 0;
    if (!controlId(target, id)) {
        error = quotedValue(target) + " is not a control id";
        return nullptr;
    }
    HWND control = nullptr;
    if (isPropertySheet(modal)) {
        auto page = reinterpret_cast<HWND>(SendMessageW(modal, PSM_GETCURRENTPAGEHWND, 0, 0));
        if (page) control = GetDlgItem(page, id);
    }
    // The page is asked first, so an id found on both the page and the sheet means the control of
    // the page. For a plain dialog this is the only lookup.
    if (control == nullptr) control = GetDlgItem(modal, id);
    const std::string named = "control " + target + " on " + where(modal);
    if (control == nullptr) {
        error = "no " + named;
        return nullptr;
    }
    // Checked before any input is sent: a click aimed at a hidden or disabled control would go to
    // another window or be lost, and the step would seem to have worked.
    if (!IsWindowVisible(control) || !hasSize(control)) {
        error = named + " is hidden";
        return nullptr;
    }
    if (!IsWindowEnabled(control)) {
        error = named + " is disabled";
        return nullptr;
    }
    return control;
}

std::u16string classOf(HWND control) {
    WCHAR name[64] = {};
    GetClassNameW(control, name, 64);
    return name;
}

bool isCheckable(HWND control) {
    if (!dx::equalsNoCase(classOf(control), u"Button")) return false;
    // The low four bits hold the button kind as a number. Push buttons and group boxes share the
    // class "Button", so the class alone does not tell.
    const LONG kind = GetWindowLongW(control, GWL_STYLE) & 0xF;
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON || kind == BS_3STATE ||
           kind == BS_AUTO3STATE || kind == BS_AUTORADIOBUTTON;
}

// Keys go to the window that has the focus when they are injected: a step
// that clicks a control and then types waits for the click to be taken.
bool focusTaken(HWND modal, HWND control, const SheetStep& step, std::string& error) {
    // GetFocus sees only windows of the calling thread, so this must run on the thread of the
    // dialog. A child with the focus counts too, as some controls pass it on to a window inside
    // them.
    HWND focus = GetFocus();
    if (focus == control || (focus && IsChild(control, focus))) return true;
    error = "control " + step.target + " on " + where(modal) + " did not take the focus";
    return false;
}

// The result points into the text of the caller, which must outlive it.
std::u16string_view trimmed(std::u16string_view text) {
    while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
    return text;
}

// The entry a person picks by the text they see: the exact text first,
// else the text without the spaces around it (the language library pads
// some entries, " 4-Up", which the list shows as "4-Up"); -1 when none.
LRESULT entryIndex(HWND control, bool listBox, const std::u16string& text) {
    // Starting at -1 searches the list from its first entry. A failed search gives a negative
    // number, so 0 is a valid index.
    const LRESULT exact = SendMessageW(control, listBox ? LB_FINDSTRINGEXACT : CB_FINDSTRINGEXACT,
                                       static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (exact >= 0) return exact;
    const LRESULT count = SendMessageW(control, listBox ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(control, listBox ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length < 0) continue;
        // One more unit than the length, for the terminator the message writes; it is cut off
        // again below.
        std::u16string entry(static_cast<std::size_t>(length) + 1, u'\0');
        SendMessageW(control, listBox ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(entry.data()));
        entry.resize(static_cast<std::size_t>(length));
        // Both sides lose their spaces, so "4-Up" finds " 4-Up" and the other way round. Of
        // several that match, the first is taken.
        if (dx::equalsNoCase(trimmed(entry), trimmed(text))) return i;
    }
    return -1;
}

// An entry of a list as far as the list shows it: a list whose lines are
// wider than its window (a horizontal extent for its longest entry) shows
// only their part in its client area, where a click on the entry lands.
RECT shownEntry(HWND list, LRESULT index) {
    RECT entry{}, client{}, shown{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&entry));
    GetClientRect(list, &client);
    return IntersectRect(&shown, &entry, &client) ? shown : entry;
}

// The list a combo box dropped: the window just below its field.
HWND droppedList(HWND combo) {
    if (!SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) return nullptr;
    RECT field{};
    GetWindowRect(combo, &field);
    // Under the field, or over it where the window had more room there.
    for (const LONG y : {field.bottom + 2, field.top - 3}) {
        // For a field from 100 to 121 this looks at y = 123, then at 97. The class is checked
        // because any other window may lie at that point.
        HWND list = WindowFromPoint(POINT{(field.left + field.right) / 2, y});
        if (list && dx::equalsNoCase(classOf(list), u"ComboLBox")) return list;
    }
    return nullptr;
}

// A list box is done in one phase, a combo box in two: phase 0 drops the list and sets again, the
// next phase clicks the entry. The entry is looked up before either click, so an unknown text
// fails without dropping the list.
bool choose(HWND modal, HWND control, const SheetStep& step, int phase, bool& again, std::string& error) {
    const std::u16string text = dx::utf8ToUtf16(step.text);
    const std::u16string kind = classOf(control);
    const std::string named = "control " + step.target + " on " + where(modal);
    if (dx::equalsNoCase(kind, u"ListBox")) {
        const LRESULT index = entryIndex(control, true, text);
        if (index < 0) {
            error = "no entry " + quotedValue(step.text) + " in " + named;
            return false;
        }
        // Scrolled into view, as a person would scroll to it.
        SendMessageW(control, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
        clickCentre(control, shownEntry(control, index));
        return true;
    }
    if (dx::equalsNoCase(kind, u"ComboBox")) {
        const LRESULT index = entryIndex(control, false, text);
        if (index < 0) {
            error = "no entry " + quotedValue(step.text) + " in " + named;
            return false;
        }
        // A click drops the list; then a click on the entry takes it, as a
        // person picks it: one change, never the entries on the way to it
        // (each of which would count as chosen, with what it entails).
        if (phase == 0) {
            clickWindow(control);
            again = true;
            return true;
        }
        HWND list = droppedList(control);
        if (list == nullptr) {
            error = named + " did not drop its list";
            return false;
        }
        // An entry has the same index in the combo box and in its list. Scrolling comes first,
        // since shownEntry reads where the entry is now.
        SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
        clickCentre(list, shownEntry(list, index));
        return true;
    }
    error = named + " is not a list";
    return false;
}

// Takes two phases: the first clicks the field to give it the focus, the second types. Class and
// style are checked in both.
bool type(HWND modal, HWND control, const SheetStep& step, int phase, bool& again, std::string& error) {
    const std::string named = "control " + step.target + " on " + where(modal);
    if (!dx::equalsNoCase(classOf(control), u"Edit")) {
        error = named + " is not a text field";
        return false;
    }
    if (GetWindowLongW(control, GWL_STYLE) & ES_READONLY) {
        error = named + " is read-only";
        return false;
    }
    if (phase == 0) {
        clickWindow(control);
        again = true;
        return true;
    }
    // Without this check the keys, Delete among them, would go to whatever window has the focus.
    if (!focusTaken(modal, control, step, error)) return false;
    // The text there is selected and typed over.
    std::vector<INPUT> keys;
    // Home, Shift+End and Delete clear the field before the first character, so a step with an
    // empty text leaves it empty.
    pressKeys({}, VK_HOME, keys);
    pressKeys({VK_SHIFT}, VK_END, keys);
    pressKeys({}, VK_DELETE, keys);
    for (char16_t unit : dx::utf8ToUtf16(step.text)) {
        for (bool up : {false, true}) {
            // A Unicode event carries the UTF-16 unit itself in place of a virtual key, so the
            // text does not depend on the keyboard layout. A character outside the basic plane
            // goes as its two units in turn.
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wScan = unit;
            in.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
            keys.push_back(in);
        }
    }
    send(keys);
    return true;
}

// "LIST:VALUE" of a zone, "X,Y" of a point.
bool twoNumbers(const std::string& text, char separator, LONG& first, LONG& second) {
    // "12:3" has its separator at 2 and gives 12 and 3. Both sides need one to five digits; signs,
    // spaces and a second separator fail the digit test, so the numbers lie between 0 and 99999.
    // On false, first and second are left as they were.
    const std::size_t at = text.find(separator);
    if (at == std::string::npos || at == 0 || at + 1 >= text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != at && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    if (at > 5 || text.size() - at - 1 > 5) return false;
    first = std::stol(text.substr(0, at));
    second = std::stol(text.substr(at + 1));
    return true;
}

// Matched by the end of the class name, so different classes with this suffix count as pictures.
// The size is tested first, or the subtraction would wrap for a shorter name.
bool isPicture(HWND control) {
    const std::u16string kind = classOf(control);
    constexpr std::u16string_view suffix = uic::kImageSuffix;
    return kind.size() >= suffix.size() && dx::equalsNoCase(std::u16string_view(kind).substr(kind.size() - suffix.size()), suffix);
}

bool holdsZone(HWND picture, LONG list, LONG value) {
    std::vector<LONG> pairs(static_cast<std::size_t>(SendMessageW(picture, uic::IMM_GETZONECOUNT, 0, 0)));
    // The message returns how many numbers it filled in, and the vector is cut to that.
    pairs.resize(static_cast<std::size_t>(
        SendMessageW(picture, uic::IMM_GETZONES, pairs.size(), reinterpret_cast<LPARAM>(pairs.data()))));
    // The pairs hold the value first and the list second, the reverse of the "LIST:VALUE" of a
    // step.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
        if (pairs[i] == value && pairs[i + 1] == list) return true;
    return false;
}

// The point of the zone a click reaches (not covered by another zone, not
// disabled) nearest the middle of all such points; false without one.
bool zonePoint(HWND picture, LONG list, LONG value, POINT& screen) {
    RECT r{};
    GetClientRect(picture, &r);
    // The hit test answers with the list in the high word and the value in the low one: list 2
    // with value 5 is 0x20005.
    const LRESULT wanted = static_cast<LRESULT>((static_cast<DWORD>(list) << 16) | (static_cast<DWORD>(value) & 0xFFFF));
    std::vector<POINT> hits;
    // Tries every second pixel both ways, a quarter of the messages a full scan would need.
    for (LONG y = r.top; y < r.bottom; y += 2)
        for (LONG x = r.left; x < r.right; x += 2) {
            POINT p{x, y};
            ClientToScreen(picture, &p);
            // The hit test gets the address of p, so the point to keep is copied beforehand.
            const POINT at = p;
            if (SendMessageW(picture, uic::IMM_HITTEST, 0, reinterpret_cast<LPARAM>(&p)) == wanted) hits.push_back(at);
        }
    if (hits.empty()) return false;
    LONGLONG sx = 0, sy = 0;
    for (const POINT& p : hits) sx += p.x, sy += p.y;
    // The mean itself may lie outside the zone, for one with a hole or in two parts, so the
    // nearest hit is used. For hits at x = 10, 12 and 40 on one line the mean is 20 and the click
    // goes to 12.
    const LONGLONG mx = sx / static_cast<LONGLONG>(hits.size()), my = sy / static_cast<LONGLONG>(hits.size());
    screen = hits.front();
    LONGLONG best = -1;
    for (const POINT& p : hits) {
        const LONGLONG d = (p.x - mx) * (p.x - mx) + (p.y - my) * (p.y - my);
        if (best < 0 || d < best) best = d, screen = p;
    }
    return true;
}

// A click on a zone of a picture: of list LIST with value VALUE, as the
// picture's lists number them.
bool zone(HWND modal, HWND control, const SheetStep& step, std::string& error) {
    const std::string named = "control " + step.target + " on " + where(modal);
    LONG list = 0, value = 0;
    // The result is not looked at because parseSheetStep has already refused a text of another
    // form.
    twoNumbers(step.text, ':', list, value);
    if (!isPicture(control)) {
        error = named + " is not a picture";
        return false;
    }
    // Asked before zonePoint, so that a zone the picture does not have and one that no click
    // reaches get different errors.
    if (!holdsZone(control, list, value)) {
        error = "no zone " + step.text + " in " + named;
        return false;
    }
    POINT screen{};
    if (!zonePoint(control, list, value, screen)) {
        error = "zone " + step.text + " of " + named + " is disabled";
        return false;
    }
    clickAt(screen);
    return true;
}

// A click at a point of a control, in its client coordinates.
bool point(HWND modal, HWND control, const SheetStep& step, std::string& error) {
    LONG x = 0, y = 0;
    twoNumbers(step.text, ',', x, y);
    RECT r{};
    GetClientRect(control, &r);
    // A client area starts at 0,0, so right and bottom are its size and lie just outside: a
    // control 100 wide takes x from 0 to 99. Negative numbers cannot occur, as twoNumbers accepts
    // digits only.
    if (x >= r.right || y >= r.bottom) {
        error = "the point " + step.text + " lies outside control " + step.target + " on " + where(modal) + " (" +
                std::to_string(r.right) + " x " + std::to_string(r.bottom) + ")";
        return false;
    }
    POINT p{x, y};
    ClientToScreen(control, &p);
    clickAt(p);
    return true;
}

bool page(HWND modal, const SheetStep& step, std::string& error) {
    if (!isPropertySheet(modal)) {
        error = "no page " + quotedValue(step.target) + ": the open window is " + where(modal);
        return false;
    }
    HWND tabs = tabsOf(modal);
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    const std::u16string wanted = shown(dx::utf8ToUtf16(step.target));
    for (int i = 0; i < count; ++i) {
        // Both titles lose their mnemonic marks and case is ignored, so "papel" finds a tab
        // labelled "&Papel". With two tabs of one title the first is clicked.
        if (!dx::equalsNoCase(shown(tabText(tabs, i)), wanted)) continue;
        RECT r{};
        SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        clickCentre(tabs, r);
        return true;
    }
    error = "no page " + quotedValue(step.target) + " in the sheet";
    return false;
}

}  // namespace

bool isStepVerb(const std::string& word) { return verbOf(word) != nullptr; }

// args[i] must exist and is the verb. On success i stands on the last word used, so a loop that
// adds one reaches the next step: {"choose", "110", "A4"} moves i from 0 to 2. Some failures come
// after i and step have been changed.
bool parseSheetStep(const std::vector<std::string>& args, std::size_t& i, SheetStep& step, std::string& error) {
    const Verb* verb = verbOf(args[i]);
    if (verb == nullptr) {
        error = "unknown step " + quotedValue(args[i]) + " (" + kVerbNames + ")";
        return false;
    }
    if (i + static_cast<std::size_t>(verb->arguments) >= args.size()) {
        error = std::string("the step ") + verb->name + " needs " + (verb->arguments == 1 ? "a value" : "two values");
        return false;
    }
    step = SheetStep{verb->name, args[i + 1], verb->arguments == 2 ? args[i + 2] : std::string()};
    i += static_cast<std::size_t>(verb->arguments);
    // Parsed here only to report a bad key before any window is involved; performStep parses it
    // again for the keys themselves.
    if (step.verb == "key") {
        std::vector<WORD> modifiers;
        WORD vk = 0;
        if (!parseKey(step.target, modifiers, vk)) {
            error = "unknown key " + quotedValue(step.target);
            return false;
        }
    }
    int id = 0;
    // The target of "page" is a title and that of "key" a key name; for the other verbs it is a
    // control id.
    if (step.verb != "page" && step.verb != "key" && !controlId(step.target, id)) {
        error = quotedValue(step.target) + " is not a control id";
        return false;
    }
    LONG first = 0, second = 0;
    if (step.verb == "zone" && !twoNumbers(step.text, ':', first, second)) {
        error = quotedValue(step.text) + " is not a zone (LIST:VALUE)";
        return false;
    }
    if (step.verb == "point" && !twoNumbers(step.text, ',', first, second)) {
        error = quotedValue(step.text) + " is not a point (X,Y)";
        return false;
    }
    return true;
}

const char* stepVerbNames() { return kVerbNames; }

// Call with phase 0 first. When it returns true with again set, let the message loop take the
// input, then call once more with the same step and a higher phase. True means that the input was
// sent, not that the control has acted on it.
bool performStep(HWND modal, const SheetStep& step, int phase, bool& again, std::string& error) {
    again = false;
    // Only the first phase moves the clock, so the clicks within one step are not spread apart.
    if (phase == 0) dx::advanceMessageClock(kPauseBetweenSteps);
    if (step.verb == "page") return page(modal, step, error);
    if (step.verb == "key") {
        std::vector<WORD> modifiers;
        WORD vk = 0;
        if (!parseKey(step.target, modifiers, vk)) {
            error = "unknown key " + quotedValue(step.target);
            return false;
        }
        std::vector<INPUT> keys;
        pressKeys(modifiers, vk, keys);
        send(keys);
        return true;
    }
    // Looked up anew in each phase, as the click of the first may have hidden or disabled the
    // control.
    HWND control = usableControl(modal, step.target, error);
    if (control == nullptr) return false;
    if (step.verb == "click") {
        clickWindow(control);
        return true;
    }
    if (step.verb == "check") {
        if (!isCheckable(control)) {
            error = "control " + step.target + " on " + where(modal) + " is not a check box or radio button";
            return false;
        }
        // Clicking a box that is already checked would clear it, so the step does nothing then and
        // can be repeated.
        if (SendMessageW(control, BM_GETCHECK, 0, 0) != BST_CHECKED) clickWindow(control);
        return true;
    }
    if (step.verb == "choose") return choose(modal, control, step, phase, again, error);
    if (step.verb == "zone") return zone(modal, control, step, error);
    if (step.verb == "point") return point(modal, control, step, error);
    return type(modal, control, step, phase, again, error);
}

// Cancel presses nothing and succeeds: the window is simply left alone. OK and Apply belong to the
// sheet, so a dialog still open over it is an error that names the dialog.
bool pressFinish(HWND modal, SheetFinish finish, std::string& error) {
    if (finish == SheetFinish::cancel) return true;
    if (!isPropertySheet(modal)) {
        error = "cannot press " + std::string(finish == SheetFinish::ok ? "OK" : "Apply") + ": " + where(modal) +
                " is still open";
        return false;
    }
    HWND button = GetDlgItem(modal, finish == SheetFinish::ok ? IDOK : IDC_PROPSHEET_APPLYNOW);
    const std::string name = finish == SheetFinish::ok ? "OK" : "Apply";
    if (button == nullptr || !IsWindowVisible(button)) {
        error = "the sheet has no " + name + " button";
        return false;
    }
    // A property sheet keeps Apply disabled until a page reports a change, hence the extra words
    // for that button.
    if (!IsWindowEnabled(button)) {
        error = "the sheet's " + name + " button is disabled" + (finish == SheetFinish::apply ? ": nothing changed" : "");
        return false;
    }
    clickWindow(button);
    return true;
}

// Both the id and the class must fit, so a dialog that uses the same id for another kind of
// control is not taken for a sheet.
bool isPropertySheet(HWND modal) {
    HWND tabs = tabsOf(modal);
    return tabs != nullptr && dx::equalsNoCase(classOf(tabs), u"SysTabControl32");
}

// Titles come in tab order, so SheetPictures can index them by page number. A window that is no
// sheet gives an empty list.
std::vector<std::string> pageTitles(HWND sheet) {
    std::vector<std::string> titles;
    if (!isPropertySheet(sheet)) return titles;
    HWND tabs = tabsOf(sheet);
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) titles.push_back(dx::utf16ToUtf8(shown(tabText(tabs, i))));
    return titles;
}

}  // namespace dorvax
