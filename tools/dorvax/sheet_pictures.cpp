/*
 * Pictures an open property sheet by acting as its modal idle hook, doing a little in each call. A
 * call first compares the window it is given with the stack open_, to learn whether a dialog
 * opened, closed or did not appear, then presses one more button or turns to the next page. True
 * keeps the window open for another call; false leaves it alone, which cancels it. Presses go
 * through performStep, which only queues the input, so a later call reads their outcome. Once a
 * picture cannot be written, every further call returns false.
 */
#include "sheet_pictures.h"

#include "sheet_steps.h"

#include <dx/text.h>
#include <dx/window_system.h>
#include <win/commctrl.h>
#include <win/prsht.h>
#include <win/user.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace dorvax {
namespace {

// The Latin-1 letters from U+00C0 to U+00FF without their accents; "-" for
// the two signs among them.
constexpr std::string_view kUnaccented = "AAAAAAACEEEEIIIIDNOOOOO-OUUUUYTs"
                                         "aaaaaaaceeeeiiiidnooooo-ouuuuyty";

// The table starts at U+00C0, so "ñ" (U+00F1) is index 49, which holds "n". Characters beyond
// U+00FF must not reach it and become "-".
char plainLetter(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return static_cast<char>(c);
    if (c >= 0xC0 && c <= 0xFF) return kUnaccented[c - 0xC0];
    return '-';
}

std::u16string textOf(HWND window) {
    WCHAR text[256] = {};
    const int n = GetWindowTextW(window, text, 256);
    return std::u16string(text, static_cast<std::size_t>(std::max(n, 0)));
}

// A label as it reads: without its mnemonic marks.
std::string labelOf(HWND window) {
    // A mark is dropped and the character after it kept, whatever it is: "&Fuentes..." gives
    // "Fuentes..." and "A && B" gives "A & B". A single "&" at the very end stays.
    std::u16string out;
    const std::u16string text = textOf(window);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out.push_back(text[i]);
    }
    return dx::utf16ToUtf8(out);
}

bool endsInEllipsis(const std::u16string& text) {
    const std::u16string_view t(text);
    return (t.size() >= 3 && t.substr(t.size() - 3) == u"...") || (!t.empty() && t.back() == u'\u2026');
}

bool isPushButton(HWND control) {
    WCHAR name[16] = {};
    GetClassNameW(control, name, 16);
    if (!dx::equalsNoCase(std::u16string_view(name), u"Button")) return false;
    const LONG kind = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

// Where a window's controls are: the sheet's current page, or the dialog.
HWND controlsOf(HWND window) {
    if (!isPropertySheet(window)) return window;
    return reinterpret_cast<HWND>(SendMessageW(window, PSM_GETCURRENTPAGEHWND, 0, 0));
}

int pageCount(HWND sheet) {
    auto tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    return tab ? static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)) : 0;
}

// Dialogs opened from dialogs are followed this deep, so a dialog that
// opened itself again could not go on for ever.
constexpr std::size_t kDeepest = 3;

}  // namespace

std::string pictureName(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        const char plain = plainLetter(c);
        // A dash goes in only after a letter or digit: in "Über × 2" the first space gives the
        // dash, the sign and the second space add none. One left at the end is removed after the
        // loop.
        if (plain == '-' && (out.empty() || out.back() == '-')) continue;
        out.push_back(plain);
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out;
}

std::vector<int> dialogButtons(HWND window) {
    std::vector<int> ids;
    HWND parent = controlsOf(window);
    if (parent == nullptr) return ids;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!isPushButton(child) || !IsWindowVisible(child) || !IsWindowEnabled(child)) continue;
        // The id is kept, not the handle: pressNext looks the control up again, as its state may
        // have changed by then.
        if (endsInEllipsis(textOf(child))) ids.push_back(GetDlgCtrlID(child));
    }
    return ids;
}

SheetPictures::SheetPictures(std::string prefix, Observer observer)
    : prefix_(std::move(prefix)), observer_(std::move(observer)) {}

std::vector<std::string> SheetPictures::written() const {
    std::vector<std::string> files;
    for (const PicturedPage& page : pages_) {
        if (!page.file.empty()) files.push_back(page.file);
        for (const PicturedDialog& dialog : page.dialogs) files.push_back(dialog.file);
    }
    return files;
}

bool SheetPictures::operator()(HWND modal) {
    if (!failed_.empty()) return false;
    if (open_.empty()) open_.push_back({modal, {}, {}, 0, {}, true});
    const auto at = std::find_if(open_.begin(), open_.end(), [modal](const OpenWindow& w) { return w.window == modal; });
    if (at != open_.end()) {
        // A dialog over this window closed (or none opened).
        open_.erase(at + 1, open_.end());
    } else if (!pictureDialog(modal)) {
        return false;
    }
    OpenWindow& top = open_.back();
    // The window is on top again and answered is still false, so the last press opened nothing;
    // pictureDialog would have set it. Setting it here records the button just once.
    if (!top.answered && !pages_.empty()) {
        const std::string where = top.caption.empty() ? "" : top.caption + ": ";
        pages_.back().silentButtons.push_back(where + top.pressed);
        top.answered = true;
    }
    if (top.next < top.buttons.size()) return pressNext(top);
    // Done with a dialog: left alone, it is cancelled as Escape cancels it.
    if (open_.size() > 1) return false;
    return nextPage(modal);
}

bool SheetPictures::nextPage(HWND sheet) {
    if (titles_.empty()) titles_ = pageTitles(sheet);
    // page_ starts at -1, so the first call shows page 0; with three pages the fourth call reaches
    // 3 and ends the sheet.
    if (++page_ >= pageCount(sheet)) return false;
    SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(page_), 0);
    PicturedPage page;
    page.file = prefix_ + "-page-" + std::to_string(page_ + 1) + ".png";
    page.title = static_cast<std::size_t>(page_) < titles_.size() ? titles_[static_cast<std::size_t>(page_)] : "";
    if (!save(sheet, page.file)) return false;
    pages_.push_back(std::move(page));
    OpenWindow& top = open_.front();
    // Read after PSM_SETCURSEL, since dialogButtons looks at the page shown at the moment.
    top.buttons = dialogButtons(sheet);
    top.next = 0;
    return true;
}

bool SheetPictures::pictureDialog(HWND dialog) {
    // A reference into open_: it must not be used after the push_back at the end, which may move
    // the elements.
    OpenWindow& under = open_.back();
    under.answered = true;
    std::u16string caption = textOf(dialog);
    if (caption.empty()) caption = u"dialog";
    const std::string named = dx::utf16ToUtf8(caption);
    OpenWindow opened{dialog, under.caption.empty() ? named : under.caption + " / " + named, {}, 0, {}, true};
    // The new dialog is not on the stack yet. Over the sheet and two dialogs the size is 3, so a
    // third dialog is pictured but its buttons are not pressed.
    if (open_.size() < kDeepest) opened.buttons = dialogButtons(dialog);
    if (pages_.empty()) pages_.push_back({});  // a window over the sheet before its first page
    const std::string file = dialogFile(opened.caption);
    if (!save(dialog, file)) return false;
    pages_.back().dialogs.push_back({file, opened.caption, under.pressed});
    open_.push_back(std::move(opened));
    return true;
}

bool SheetPictures::pressNext(OpenWindow& top) {
    // next moves on before the press, so a button that is skipped or fails is not tried again.
    const int id = top.buttons[top.next++];
    HWND control = GetDlgItem(controlsOf(top.window), id);
    // A button an earlier dialog's end hid or disabled is not pressed.
    if (control == nullptr || !IsWindowVisible(control) || !IsWindowEnabled(control)) return true;
    top.pressed = labelOf(control);
    top.answered = false;
    bool again = false;
    std::string error;
    return performStep(top.window, SheetStep{"click", std::to_string(id), {}}, 0, again, error);
}

bool SheetPictures::save(HWND window, const std::string& path) {
    if (!dx::saveWindowPng(window, path)) {
        failed_ = path;
        return false;
    }
    if (observer_) observer_(window, path);
    return true;
}

// PREFIX-<page>-<caption>.png, numbered from 2 when the name was taken.
std::string SheetPictures::dialogFile(const std::string& caption) {
    const auto named = [](const std::string& text, const char* otherwise) {
        const std::string name = pictureName(dx::utf8ToUtf16(text));
        return name.empty() ? std::string(otherwise) : name;
    };
    // Needs a page in pages_, which pictureDialog sees to. With the prefix P, the page "Papel" and
    // the caption "Fuentes / Sustituir" this gives P-Papel-Fuentes-Sustituir.png, and a second
    // such dialog gets "-2" before the extension.
    const std::string stem = prefix_ + "-" + named(pages_.back().title, "sheet") + "-" + named(caption, "dialog");
    std::string file = stem + ".png";
    const std::vector<std::string> taken = written();
    for (int n = 2; std::find(taken.begin(), taken.end(), file) != taken.end(); ++n)
        file = stem + "-" + std::to_string(n) + ".png";
    return file;
}

}  // namespace dorvax
