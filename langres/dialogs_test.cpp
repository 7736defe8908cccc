// The dialog templates of the language library, read back through the
// platform's template reader and checked against the table of what each must
// hold; then made into windows, checked for a layout a user can read, and
// saved as pictures (build/test-output/langres-dialog-<id>.png).
#include "expected_dialogs.h"

#include <dx/dialog_template.h>
#include <dx/window_system.h>

#include <dxtest/root.h>
#include <win/gdi.h>
#include <win/gdi_drawing.h>
#include <win/gdi_text.h>
#include <win/modules.h>
#include <win/resources.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace langres::expected;
using dx::user::DialogTemplate;
using dx::user::TemplateItem;

// Exists only once the fixture has installed the package files, so SetUp must do that before it
// loads the library.
constexpr const WCHAR* kLibraryPath = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL";
constexpr const char16_t* kImageClass = u"DORVAXC_4_0_1_13_IMAGE";
constexpr const char16_t* kSpinnerClass = u"DORVAXC_4_0_1_13_SPINNER";

// Gives pointers into the table, in table order. The tests pair row i with item i of the template
// or with child window i, so the rows of a dialog must stand in the template's order.
std::vector<const DialogControl*> controlsOf(WORD dialog) {
    std::vector<const DialogControl*> out;
    for (const auto& c : kDialogControls)
        if (c.dialog == dialog) out.push_back(&c);
    return out;
}

// The class atom a predefined class is stored as; 0 for the two classes stored by name.
WORD atomOf(ControlClass cls) {
    switch (cls) {
    case ControlClass::Button: return 0x80;
    case ControlClass::Edit: return 0x81;
    case ControlClass::Static: return 0x82;
    case ControlClass::ListBox: return 0x83;
    case ControlClass::ScrollBar: return 0x84;
    case ControlClass::ComboBox: return 0x85;
    default: return 0;
    }
}

// The style bits a role names are compared under their class's mask.
DWORD maskOf(ControlClass cls) {
    // WS_TABSTOP and WS_GROUP lie outside all of these masks, so the tables don't carry them; the
    // tab stop test checks them on its own.
    switch (cls) {
    case ControlClass::Button: return 0x0F;
    case ControlClass::Static: return 0x1F;
    case ControlClass::Edit: return ES_AUTOHSCROLL | ES_PASSWORD | ES_NUMBER | ES_MULTILINE | ES_READONLY;
    case ControlClass::ComboBox: return 0x03 | WS_VSCROLL;
    // Takes in all the list box's own style bits, so sorting, notification and selection mode must
    // match the row exactly.
    case ControlClass::ListBox: return 0xFFFF | WS_BORDER | WS_VSCROLL;
    case ControlClass::ScrollBar: return SBS_VERT;
    default: return 0xFFFF;
    }
}

// A "#n" text names string n; any other text, and "#0", stands as it is.
std::optional<UINT> hashNumber(const std::u16string& text) {
    // A lone "#" has no number and stays plain text.
    if (text.size() < 2 || text[0] != u'#') return std::nullopt;
    UINT n = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        // One character that is no digit makes the whole text literal, so "#12a" is not read as
        // string 12.
        if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
        n = n * 10 + static_cast<UINT>(text[i] - u'0');
    }
    if (n == 0) return std::nullopt;
    return n;
}

// Splits a control's text into its comma-separated numbers. The comma appended to the text closes
// the last field, so "1,2,3" gives three numbers. An empty field counts as 0, and an empty text
// gives a single 0 rather than an empty list.
std::vector<int> numbersOf(const std::u16string& text) {
    std::vector<int> out;
    std::string field;
    for (char16_t ch : text + u",") {
        if (ch == u',') {
            out.push_back(std::atoi(field.c_str()));
            field.clear();
        } else {
            field += static_cast<char>(ch);
        }
    }
    return out;
}

class LibraryDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        root_.installPackageFiles();
        module_ = LoadLibraryW(kLibraryPath);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        if (module_) {
            EXPECT_TRUE(FreeLibrary(module_));
        }
    }

    // The span points into the loaded library and is valid only until TearDown frees it. A
    // template that isn't found gives an empty span.
    std::span<const BYTE> bytesOf(WORD id) {
        HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(id), RT_DIALOG);
        if (!found) return {};
        auto data = static_cast<const BYTE*>(LockResource(LoadResource(module_, found)));
        return {data, SizeofResource(module_, found)};
    }
    DialogTemplate read(WORD id) {
        auto parsed = dx::user::readDialogTemplate(bytesOf(id));
        EXPECT_TRUE(parsed.has_value()) << id;
        // After a failed parse the test goes on with a blank template, so the remaining dialogs
        // are still checked.
        return parsed.value_or(DialogTemplate{});
    }
    std::u16string string(UINT id) {
        const WCHAR* stored = nullptr;
        // With a buffer size of 0, LoadStringW stores a pointer to the text inside the resource
        // and returns its length. That text need not end in a terminator, so the string is built
        // from pointer and length.
        int n = LoadStringW(module_, id, reinterpret_cast<LPWSTR>(&stored), 0);
        return n > 0 ? std::u16string(stored, static_cast<std::size_t>(n)) : std::u16string();
    }
    // What the user sees: "#n" resolved, or the string the dialog procedure sets.
    std::u16string shown(const std::u16string& text, WORD procedureText) {
        // A string set by the dialog procedure wins over the template's text, even if that is a
        // "#n" text.
        if (procedureText) return string(procedureText);
        if (auto n = hashNumber(text)) return string(*n);
        return text;
    }

    // Destroyed with the fixture, after TearDown has freed the library that was loaded from it.
    dxtest::MachineRoot root_;
    HMODULE module_ = nullptr;
};

TEST_F(LibraryDialogs, EveryTemplateHasItsStyleSizeCaptionAndFont) {
    for (const auto& head : kDialogs) {
        DialogTemplate t = read(head.id);
        EXPECT_EQ(t.style, head.style) << head.id;
        EXPECT_EQ(t.exStyle, 0u) << head.id;
        EXPECT_EQ(t.cx, head.cx) << head.id;
        EXPECT_EQ(t.cy, head.cy) << head.id;
        EXPECT_EQ(t.title, std::u16string(head.caption)) << head.id;
        EXPECT_TRUE(t.menu.empty()) << head.id;
        EXPECT_TRUE(t.windowClass.empty()) << head.id;
        EXPECT_EQ(t.pointSize, 8) << head.id;
        EXPECT_EQ(t.font, u"MS Shell Dlg") << head.id;
        EXPECT_EQ(t.items.size(), head.count) << head.id;
        // Checks the tables against each other: the count in the dialog's head must equal the
        // number of its control rows.
        EXPECT_EQ(controlsOf(head.id).size(), head.count) << head.id;
    }
}

TEST_F(LibraryDialogs, TheLibraryHoldsExactlyTheTwentyOneTemplates) {
    std::set<WORD> found;
    EnumResourceNamesW(
        module_, RT_DIALOG,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR into) -> BOOL {
            // The callback captures nothing, so the set travels through the LONG_PTR argument.
            // Templates named by a string have no number and are passed over.
            if (IS_INTRESOURCE(name)) reinterpret_cast<std::set<WORD>*>(into)->insert(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&found));
    std::set<WORD> expected;
    for (const auto& head : kDialogs) expected.insert(head.id);
    EXPECT_EQ(found, expected);
    // The set drops repeated numbers, so this also shows that the table names 21 different
    // dialogs.
    EXPECT_EQ(expected.size(), 21u);
}

TEST_F(LibraryDialogs, EveryControlHasItsIdClassTextStyleAndSize) {
    for (const auto& head : kDialogs) {
        DialogTemplate t = read(head.id);
        auto rows = controlsOf(head.id);
        // Stops the test on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(t.items.size(), rows.size()) << head.id;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TemplateItem& item = t.items[i];
            const DialogControl& row = *rows[i];
            std::string where = std::to_string(head.id) + "/" + std::to_string(row.id);
            // An id of -1 is stored as 0xFFFF; the cast to short turns it back into the table's
            // -1.
            EXPECT_EQ(static_cast<short>(item.id), row.id) << where;
            if (WORD atom = atomOf(row.cls)) {
                EXPECT_TRUE(item.windowClass.isOrdinal) << where;
                EXPECT_EQ(item.windowClass.ordinal, atom) << where;
            } else {
                EXPECT_FALSE(item.windowClass.isOrdinal) << where;
                EXPECT_EQ(item.windowClass.text, row.cls == ControlClass::Image ? kImageClass : kSpinnerClass) << where;
            }
            // Even a text made of digits, such as an image's "1004", must be stored as a string
            // and not as an ordinal.
            EXPECT_FALSE(item.title.isOrdinal) << where;
            EXPECT_EQ(item.title.text, std::u16string(row.text)) << where;
            // The comparison is exact within the mask, so an extra style bit fails just as a
            // missing one does.
            EXPECT_EQ(item.style & maskOf(row.cls), row.style) << where;
            EXPECT_EQ(item.style & WS_CHILD, static_cast<DWORD>(WS_CHILD)) << where;
            EXPECT_EQ(item.exStyle, 0u) << where;
            EXPECT_TRUE(item.creationData.empty()) << where;
            // The row's hidden mark must agree both ways: a control without width or height has to
            // be marked, and a marked one must lack one of them.
            EXPECT_EQ(item.cx <= 0 || item.cy <= 0, row.hidden) << where;
        }
    }
}

TEST_F(LibraryDialogs, IdsAreUniqueWithinATemplate) {
    for (const auto& head : kDialogs) {
        // Labels share the id -1, so they are left out; for the others, insert reports a repeated
        // id through its second value.
        std::set<int> seen;
        for (const auto* c : controlsOf(head.id))
            if (c->id != -1) {
                EXPECT_TRUE(seen.insert(c->id).second) << head.id << "/" << c->id;
            }
    }
}

// Input controls are reached by Tab; the first of each radio group starts a group.
TEST_F(LibraryDialogs, WhatTakesInputIsATabStop) {
    for (const auto& head : kDialogs) {
        DialogTemplate t = read(head.id);
        for (std::size_t i = 0; i < t.items.size(); ++i) {
            const auto& item = t.items[i];
            // Classes stored by name, controls without width and invisible ones can't be reached
            // by Tab and are skipped.
            if (!item.windowClass.isOrdinal || item.cx <= 0 || !(item.style & WS_VISIBLE)) continue;
            WORD atom = item.windowClass.ordinal;
            // A group box is of the button class too, but takes no input.
            bool button = atom == 0x80 && (item.style & 0x0F) != BS_GROUPBOX;
            bool takesInput = button || atom == 0x81 || atom == 0x83 || atom == 0x84 || atom == 0x85;
            if (takesInput) {
                EXPECT_TRUE(item.style & WS_TABSTOP) << head.id << "/" << static_cast<short>(item.id);
            }
            bool radio = atom == 0x80 && (item.style & 0x0F) == BS_AUTORADIOBUTTON;
            bool afterRadio = i > 0 && t.items[i - 1].windowClass.isOrdinal && t.items[i - 1].windowClass.ordinal == 0x80 &&
                              (t.items[i - 1].style & 0x0F) == BS_AUTORADIOBUTTON;
            // A group runs until the next WS_GROUP, so both its start and the control after it
            // need the style. For radio, radio, edit, the first radio and the edit must have it
            // and the second radio is not asked. A label right after the radios is exempt.
            if ((radio && !afterRadio) || (!radio && afterRadio && takesInput)) {
                EXPECT_TRUE(item.style & WS_GROUP) << head.id << "/" << static_cast<short>(item.id);
            }
        }
    }
}

TEST_F(LibraryDialogs, HashTextsNameStringsOfTheLibrary) {
    for (const auto& head : kDialogs) {
        std::u16string caption(head.caption);
        if (auto n = hashNumber(caption)) {
            EXPECT_FALSE(string(*n).empty()) << head.id << " " << *n;
        }
        for (const auto* c : controlsOf(head.id)) {
            auto n = hashNumber(c->text);
            // Dialog 201 must hold its texts literally, without any reference to a string.
            if (head.id == 201) {
                EXPECT_FALSE(n.has_value()) << c->id;
            }
            if (n) {
                EXPECT_FALSE(string(*n).empty()) << head.id << "/" << c->id << " " << *n;
            }
        }
    }
    for (const auto& c : kDialogControls)
        if (c.procedureText) {
            EXPECT_FALSE(string(c.procedureText).empty()) << c.dialog << "/" << c.id;
        }
}

TEST_F(LibraryDialogs, SpinnersDriveAnEditAndScrollBarsNameTheirLabel) {
    for (const auto& head : kDialogs) {
        std::map<int, ControlClass> classes;
        for (const auto* c : controlsOf(head.id)) classes[c->id] = c->cls;
        for (const auto* c : controlsOf(head.id)) {
            std::u16string text(c->text);
            if (c->cls == ControlClass::Spinner) {
                // A spinner's text is its settings: six numbers, the last of which is the id of
                // the edit it drives.
                auto f = numbersOf(text);
                ASSERT_EQ(f.size(), 6u) << head.id << "/" << c->id;
                // An id missing from the dialog counts as a button, so the comparison fails
                // instead of operator[] adding an entry.
                EXPECT_EQ(classes.count(f[5]) ? classes[f[5]] : ControlClass::Button, ControlClass::Edit) << head.id << "/" << c->id;
            }
            if (c->cls == ControlClass::ScrollBar && !text.empty()) {
                auto f = numbersOf(text);
                // A scroll bar may have no text, three numbers or nine. In the long form the
                // fourth must be the id of a control in the same dialog.
                EXPECT_TRUE(f.size() == 3 || f.size() == 9) << head.id << "/" << c->id;
                if (f.size() > 3) {
                    EXPECT_TRUE(classes.count(f[3])) << head.id << "/" << c->id;
                }
            }
        }
    }
}

const DialogControl* find(WORD dialog, int id) {
    for (const auto* c : controlsOf(dialog))
        if (c->id == id) return c;
    return nullptr;
}

TEST_F(LibraryDialogs, SharedControlsStandWhereTheyBelong) {
    struct Case {
        int id;
        std::set<WORD> dialogs;
    };
    const Case cases[] = {
        {300, {2000, 3000, 5000, 5500, 6500, 8500, 8600, 9500}},
        {1028, {1000}},
        {1029, {1000, 2000, 3000, 5000, 11500}},
        {1031, {1000, 2000, 3000, 5000}},
        {1, {1500, 3500, 7500, 8500, 9500, 10500, 201, 8600}},
        {2, {1500, 2500, 3500, 5500, 6500, 7500, 8500, 9500, 201, 8600, 8700}},
        {9511, {9500, 12500}},
        {9513, {9500, 12500}},
    };
    for (const auto& c : cases) {
        // The set is built from all dialogs and compared whole, so a control that turns up in an
        // unlisted dialog fails as well as one that is absent.
        std::set<WORD> where;
        for (const auto& head : kDialogs)
            if (find(head.id, c.id)) where.insert(head.id);
        EXPECT_EQ(where, c.dialogs) << c.id;
    }
    for (WORD page : {1000, 2000, 3000, 5000}) {
        EXPECT_EQ(find(page, 1031)->cls, ControlClass::Image);
        EXPECT_EQ(std::u16string(find(page, 1031)->text), u"1004");
        EXPECT_TRUE(find(page, 1029)->hidden);
    }
    // Both lists must sort their entries in each of the two dialogs.
    for (WORD dialog : {9500, 12500})
        for (int list : {9511, 9513}) EXPECT_EQ(find(dialog, list)->style & LBS_SORT, static_cast<DWORD>(LBS_SORT));
}

// ---- The templates as windows ----

// Stand-ins for the two classes of the UI control core: a framed box, so
// that a picture shows where each sits and how large it is.
LRESULT CALLBACK standInProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint must both run, as they mark the window as painted; otherwise
    // WM_PAINT would keep coming back.
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    WCHAR cls[40] = {};
    // One procedure serves both classes, so the class name decides whether arrows are drawn.
    GetClassNameW(hwnd, cls, 40);
    bool spinner = std::u16string(cls) == kSpinnerClass;
    if (spinner) {
        RECT half = r;
        // The upper half holds the up arrow, and the lower half starts where it ends: a height of
        // 20 gives 0 to 10 and 10 to 20.
        half.bottom = (r.top + r.bottom) / 2;
        DrawFrameControl(dc, &half, DFC_SCROLL, DFCS_SCROLLUP);
        half.top = half.bottom;
        half.bottom = r.bottom;
        DrawFrameControl(dc, &half, DFC_SCROLL, DFCS_SCROLLDOWN);
    }
    EndPaint(hwnd, &ps);
    return 0;
}

void registerStandIns() {
    for (const char16_t* name : {kImageClass, kSpinnerClass}) {
        WNDCLASSW wc{};
        // The classes are registered without a module, while the dialogs are created for the
        // library's; a global class is found from there too.
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = standInProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = name;
        // The result is not checked, because SetUp runs for every test and a name already
        // registered is refused while the first registration stays in force.
        RegisterClassW(&wc);
    }
}

// TRUE on WM_INITDIALOG lets the dialog manager set the first focus; FALSE leaves every other
// message to its default handling.
INT_PTR CALLBACK quietProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

LRESULT CALLBACK frameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProcW(hwnd, message, wParam, lParam); }

std::filesystem::path outputDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    namespace fs = std::filesystem;
    // With DORVAX_BIN_DIR set to /x/build/bin the pictures go to /x/build/test-output; without it
    // they go under the system's temporary directory.
    fs::path dir = bin ? fs::path(bin).parent_path() / "test-output" : fs::temp_directory_path() / "langres-test-output";
    std::filesystem::create_directories(dir);
    return dir;
}

// Keeps one dialog open at a time. open() stores the outermost window in top_, and each test
// destroys that window and clears top_ before it opens the next.
class LibraryDialogWindows : public LibraryDialogs {
protected:
    void SetUp() override {
        LibraryDialogs::SetUp();
        registerStandIns();
        WNDCLASSW wc{};
        wc.lpfnWndProc = frameProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = u"LangresPageFrame";
        RegisterClassW(&wc);
    }
    void TearDown() override {
        // Still set only when a test stopped before its own clean-up. The window and its waiting
        // messages must go before the base fixture frees the library.
        if (top_) DestroyWindow(top_);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        LibraryDialogs::TearDown();
    }
    // The dialog made from the template, "#" texts and the procedures' strings
    // in place; a page sits in a plain frame of its size, as in a sheet.
    HWND open(const DialogHead& head) {
        auto bytes = bytesOf(head.id);
        bool page = (head.style & WS_CHILD) != 0;
        HWND parent = nullptr;
        if (page) {
            // The frame must exist first, as the dialog's parent. Its 10 by 10 size is
            // provisional, since the real one is known only when the dialog can convert its units.
            parent = CreateWindowExW(0, u"LangresPageFrame", u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
            top_ = parent;
        }
        HWND dialog = CreateDialogIndirectParamW(module_, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), parent, quietProc, 0);
        EXPECT_NE(dialog, nullptr) << head.id;
        if (!dialog) return nullptr;
        // A page's frame is already in top_, and destroying the frame takes the page with it.
        if (!page) top_ = dialog;
        if (page) {
            // A page in a sheet shows no caption and is enabled, so those styles are removed and
            // the page is made visible.
            SetWindowLongW(dialog, GWL_STYLE, (GetWindowLongW(dialog, GWL_STYLE) & ~(WS_CAPTION | WS_DISABLED)) | WS_VISIBLE);
            RECT r{0, 0, head.cx, head.cy};
            // Converts dialog units to pixels by the dialog's own font, which is why the dialog
            // has to exist by now. With base units of 6 by 13, a size of 200 by 80 becomes 300 by
            // 130.
            MapDialogRect(dialog, &r);
            // SWP_FRAMECHANGED makes the window recompute its frame after the style change above.
            SetWindowPos(dialog, nullptr, 0, 0, r.right, r.bottom, SWP_NOZORDER | SWP_FRAMECHANGED);
            SetWindowPos(parent, nullptr, 0, 0, r.right, r.bottom, SWP_NOZORDER | SWP_NOMOVE);
        }
        std::u16string caption = shown(head.caption, head.procedureCaption);
        if (!page) SetWindowTextW(dialog, caption.c_str());
        auto rows = controlsOf(head.id);
        std::size_t i = 0;
        // The dialog manager creates the children in template order and GetWindow walks them in
        // that order, so row i belongs to child i.
        for (HWND c = GetWindow(dialog, GW_CHILD); c && i < rows.size(); c = GetWindow(c, GW_HWNDNEXT), ++i) {
            std::u16string text = shown(rows[i]->text, rows[i]->procedureText);
            // The texts of these three classes are settings, not words to show, so they stay as
            // created.
            if (rows[i]->cls != ControlClass::Spinner && rows[i]->cls != ControlClass::ScrollBar && rows[i]->cls != ControlClass::Image)
                SetWindowTextW(c, text.c_str());
        }
        ShowWindow(top_, SW_SHOW);
        // Handles what is already queued and then paints at once, so a test can measure or save
        // the window straight away.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        UpdateWindow(top_);
        return dialog;
    }
    HWND top_ = nullptr;
};

// Joins a table row to its real window. The row points into the table, while the window handle is
// good only until the dialog is destroyed.
struct Placed {
    const DialogControl* row;
    HWND hwnd;
    RECT rect;  // in the dialog's client pixels
};

std::vector<Placed> placedControls(HWND dialog, WORD id) {
    std::vector<Placed> out;
    auto rows = controlsOf(id);
    std::size_t i = 0;
    for (HWND c = GetWindow(dialog, GW_CHILD); c && i < rows.size(); c = GetWindow(c, GW_HWNDNEXT), ++i) {
        RECT r;
        GetWindowRect(c, &r);
        // Converts from screen to client coordinates; the count of 2 covers both corners of the
        // rectangle.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        out.push_back({rows[i], c, r});
    }
    // The walk ends at the shorter of the two lists, so a row left without a window shows up here.
    EXPECT_EQ(out.size(), rows.size()) << id;
    return out;
}

bool visible(const Placed& p) {
    // Looks at the control's own style bit instead of asking whether it is on the screen, so the
    // state of its parents has no influence.
    return (GetWindowLongW(p.hwnd, GWL_STYLE) & WS_VISIBLE) && !p.row->hidden && p.rect.right > p.rect.left && p.rect.bottom > p.rect.top;
}

bool isGroupBox(const DialogControl& c) { return c.cls == ControlClass::Button && c.style == BS_GROUPBOX; }

// The order of the two ids does not matter, neither in the call nor in the table.
bool coinciding(WORD dialog, int a, int b) {
    for (const auto& pair : kCoinciding)
        if (pair.dialog == dialog && ((pair.first == a && pair.second == b) || (pair.first == b && pair.second == a))) return true;
    return false;
}

// Shared edges count as inside, so a control may reach right up to the border.
bool contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

TEST_F(LibraryDialogWindows, EveryVisibleControlLiesInsideAndApart) {
    for (const auto& head : kDialogs) {
        HWND dialog = open(head);
        ASSERT_NE(dialog, nullptr);
        RECT client;
        GetClientRect(dialog, &client);
        auto placed = placedControls(dialog, head.id);
        for (std::size_t i = 0; i < placed.size(); ++i) {
            if (!visible(placed[i])) continue;
            EXPECT_TRUE(contains(client, placed[i].rect)) << head.id << "/" << placed[i].row->id;
            // Starting at i + 1 looks at each pair once and never compares a control with itself.
            for (std::size_t j = i + 1; j < placed.size(); ++j) {
                if (!visible(placed[j])) continue;
                RECT both;
                // Rectangles that merely touch have an empty intersection and count as apart.
                if (!IntersectRect(&both, &placed[i].rect, &placed[j].rect)) continue;
                const auto &a = placed[i], &b = placed[j];
                // Overlap with a group box is allowed only if the box holds the other control
                // entirely; one that crosses its border is reported.
                bool member = (isGroupBox(*a.row) && contains(a.rect, b.rect)) || (isGroupBox(*b.row) && contains(b.rect, a.rect));
                EXPECT_TRUE(member || coinciding(head.id, a.row->id, b.row->id))
                    << head.id << ": " << a.row->id << " overlaps " << b.row->id;
            }
        }
        // Destroys the frame or the dialog, whichever is outermost; clearing top_ keeps TearDown
        // from destroying it again.
        DestroyWindow(top_);
        top_ = nullptr;
    }
}

// The room a control's text has: a check box or radio button gives its glyph
// and a gap, a push button and a group box title their margins.
int textRoom(const DialogControl& c, const RECT& r) {
    int width = r.right - r.left;
    if (c.cls != ControlClass::Button) return width;
    switch (c.style) {
    case BS_AUTOCHECKBOX:
    case BS_CHECKBOX:
    // A control 100 pixels wide leaves 100 - 13 - 4 = 83 for its text; a group box of that width
    // leaves 84 and a push button 94.
    case BS_AUTORADIOBUTTON: return width - 13 - 4;
    case BS_GROUPBOX: return width - 16;
    default: return width - 6;
    }
}

TEST_F(LibraryDialogWindows, EveryTextFitsItsControl) {
    for (const auto& head : kDialogs) {
        HWND dialog = open(head);
        ASSERT_NE(dialog, nullptr);
        HDC dc = GetDC(dialog);
        // Texts must be measured in the dialog's own font; a fresh device context starts with the
        // system's default one.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
        for (const auto& p : placedControls(dialog, head.id)) {
            if (!visible(p)) continue;
            bool labelled = p.row->cls == ControlClass::Button || p.row->cls == ControlClass::Static;
            // Edits, lists and the other classes show no fixed label that would have to fit.
            if (!labelled) continue;
            std::u16string text = shown(p.row->text, p.row->procedureText);
            if (text.empty()) continue;
            int room = textRoom(*p.row, p.rect);
            int height = p.rect.bottom - p.rect.top;
            RECT line{0, 0, 0, 0};
            // DT_CALCRECT only computes the rectangle and draws nothing.
            DrawTextW(dc, text.c_str(), -1, &line, DT_CALCRECT | DT_SINGLELINE);
            bool wraps = p.row->cls == ControlClass::Static || (GetWindowLongW(p.hwnd, GWL_STYLE) & BS_MULTILINE);
            // The single-line measure ignores line breaks, so a text with a newline goes to the
            // wrapped check even if it seems narrow enough.
            bool singleLine = text.find(u'\n') == std::u16string::npos;
            if (line.right <= room && singleLine) {
                // A label may stand one pixel taller than its control; a group box gets no such
                // allowance.
                EXPECT_LE(line.bottom, height + (isGroupBox(*p.row) ? 0 : 1)) << head.id << "/" << p.row->id;
                continue;
            }
            // A text too long for one line is accepted only where the control breaks lines: a
            // static, or a button with BS_MULTILINE.
            EXPECT_TRUE(wraps) << head.id << "/" << p.row->id << " needs " << line.right << " has " << room;
            RECT wrapped{0, 0, room, 0};
            DrawTextW(dc, text.c_str(), -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
            // Word breaking can't split a single long word, and the measured rectangle then grows
            // wider than the room it was given.
            EXPECT_LE(wrapped.right, room) << head.id << "/" << p.row->id;
            EXPECT_LE(wrapped.bottom, height) << head.id << "/" << p.row->id << " needs " << wrapped.bottom << " lines high";
        }
        // The old font goes back before the context is released, since a font belonging to the
        // dialog must not stay selected in it.
        SelectObject(dc, old);
        ReleaseDC(dialog, dc);
        DestroyWindow(top_);
        top_ = nullptr;
    }
}

// Adds nothing to its base; the separate name lets the picture test be chosen or left out by a
// test filter.
class LibraryDialogPictures : public LibraryDialogWindows {};

TEST_F(LibraryDialogPictures, EachTemplateIsSavedAsTheWindowSystemDrawsIt) {
    for (const auto& head : kDialogs) {
        HWND dialog = open(head);
        ASSERT_NE(dialog, nullptr);
        // Of each pair of unit alternatives the engine shows one: millimetres here.
        if (head.id == 2500) {
            // These controls share their places with the millimetre ones, so leaving them visible
            // would draw one over the other.
            for (int inch : {2503, 2506, 2507, 2508, 2511, 2514, 2515, 2516}) ShowWindow(GetDlgItem(dialog, inch), SW_HIDE);
            CheckRadioButton(dialog, 2518, 2519, 2518);
        }
        auto path = outputDir() / ("langres-dialog-" + std::to_string(head.id) + ".png");
        // Saves the outermost window, so a page is pictured through its frame and a dialog of its
        // own with its caption.
        EXPECT_TRUE(dx::saveWindowPng(top_, path.string())) << head.id;
        // A picture file of 500 bytes or less counts as a failed drawing.
        EXPECT_GT(std::filesystem::file_size(path), 500u) << head.id;
        DestroyWindow(top_);
        top_ = nullptr;
    }
}

}  // namespace
