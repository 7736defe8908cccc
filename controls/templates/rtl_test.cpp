// Right-to-left layout: the style rules by item type, the page of the
// language library in reading order and in layout mirroring (pictures
// build-test/test-output/controls-rtl-<mode>-<id>.png), the sheet frame,
// reversed bars, the state's creation and the message box flags.
#include "templates/rtl_rules.h"
#include "templates/template_test_support.h"

#include "controls/module_frame.h"
#include "controls/rtl_layout.h"

#include <dx/messagebox.h>
#include <win/commctrl.h>
#include <win/memory.h>
#include <win/prsht.h>
#include <win/sysinfo.h>
#include <win/user_controls.h>
#include <win/user_input.h>
#include <win/user_windows.h>

#include <map>
#include <vector>

namespace uic::test {
namespace {

DWORD styleOf(HWND w) { return static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE)); }
DWORD exStyleOf(HWND w) { return static_cast<DWORD>(GetWindowLongW(w, GWL_EXSTYLE)); }

// ---- The rules ----

struct RuleCase {
    LONG type;
    WORD id;  // the item's control is 100
    DWORD style, exStyle;
    DWORD wantStyle, wantExStyle;
};

constexpr DWORD R = WS_EX_RTLREADING;
// Ids 101 and 102 stand for the item's further controls. Type 9 shows the difference: 100 gets the
// edit rule, 102 the spin rule, and 101 stays as it was. Type 8 does not look at the id, so 101 is
// flipped there too. Types 1 and 11 have no rule and come back unchanged.
constexpr RuleCase kRules[] = {
    {0, 100, SS_LEFT, 0, SS_RIGHT, R},
    {30, 100, SS_RIGHT, 0, SS_LEFT, R},
    {43, 100, SS_CENTER, 0, SS_CENTER, R},
    {32, 100, SS_ETCHEDFRAME, 0, SS_ETCHEDFRAME, R},
    {7, 100, BS_AUTOCHECKBOX, 0, BS_AUTOCHECKBOX | BS_RIGHT | BS_LEFTTEXT, R},
    {3, 100, BS_AUTORADIOBUTTON | BS_LEFT, 0, BS_AUTORADIOBUTTON | BS_RIGHT | BS_LEFTTEXT, R},
    {4, 100, BS_AUTOCHECKBOX | BS_LEFTTEXT | BS_RIGHT, 0, BS_AUTOCHECKBOX | BS_LEFT, R},
    {7, 100, BS_CHECKBOX | BS_CENTER, 0, BS_CHECKBOX | BS_CENTER | BS_LEFTTEXT, R},
    {24, 100, BS_PUSHBUTTON, 0, BS_PUSHBUTTON | BS_LEFTTEXT, R},
    {19, 100, BS_PUSHBUTTON | BS_RIGHT, 0, BS_PUSHBUTTON | BS_LEFT | BS_LEFTTEXT, R},
    {5, 100, CBS_DROPDOWNLIST, 0, CBS_DROPDOWNLIST, WS_EX_RIGHT | WS_EX_LEFTSCROLLBAR | R},
    {41, 100, 0, WS_EX_RIGHT, 0, WS_EX_LEFTSCROLLBAR | R},
    {8, 100, ES_LEFT, 0, ES_RIGHT, WS_EX_LEFTSCROLLBAR | R},
    {8, 101, ES_RIGHT, WS_EX_LEFTSCROLLBAR, ES_LEFT, R},
    {9, 100, ES_LEFT, 0, ES_RIGHT, WS_EX_LEFTSCROLLBAR | R},
    {31, 102, UDS_ALIGNRIGHT, 0, UDS_ALIGNLEFT, 0},
    {33, 102, UDS_ALIGNLEFT, 0, UDS_ALIGNRIGHT, 0},
    {9, 102, 0, 0, UDS_ALIGNLEFT, 0},
    {9, 101, SS_LEFT, 0, SS_LEFT, 0},
    {10, 100, ES_LEFT, 0, ES_RIGHT, R},
    {10, 102, ES_LEFT, 0, ES_LEFT, 0},
    {22, 101, SS_LEFT, 0, SS_RIGHT, R},
    {40, 100, SBS_HORZ, 0, SBS_HORZ, 0},
    {35, 100, 0, 0, 0, R},
    {46, 100, 0, WS_EX_CLIENTEDGE, 0, WS_EX_CLIENTEDGE | R},
    {1, 100, SS_LEFT, 0, SS_LEFT, 0},
    {11, 100, SBS_HORZ, 0, SBS_HORZ, 0},
};

TEST(RtlRules, EachItemTypeChangesItsControlsAsTheTableSays) {
    for (const RuleCase& c : kRules) {
        DWORD style = c.style, ex = c.exStyle;
        applyRtlRule(c.type, c.id, 100, style, ex);
        EXPECT_EQ(style, c.wantStyle) << "type " << c.type << " control " << c.id;
        EXPECT_EQ(ex, c.wantExStyle) << "type " << c.type << " control " << c.id;
    }
    // 300 - 50 - 10: the gap of 10 on the left becomes a gap of 10 on the right.
    EXPECT_EQ(mirroredX(300, 10, 50), 240);
}

// The rules read the type and the control id alone, so the other fields can stay zero.
ItemDescription item(LONG type, LONG controlId) {
    ItemDescription d{};
    d.typeId = type;
    d.controlId = controlId;
    return d;
}

TEST(RtlRules, ControlsFollowTheItemOfTheControlBeforeThem) {
    const ItemDescription items[] = {item(8, 10), item(7, 20), item(24, 30)};
    RtlItemMatcher m(items, 3);
    struct Step {
        WORD id;
        DWORD style, wantStyle, wantEx;
    };
    // The label comes first and ends the matcher's initial search, so 10 is not looked up: the
    // next entry is 20, no match, and the current entry, the first, is used. The same happens for
    // 12. Then 20 and 30 each match the next entry and move the position on. At the last step
    // there is no next entry, so 10 gets the rule of type 24.
    const Step steps[] = {
        {0xFFFF, SS_LEFT, SS_RIGHT, R},                                        // a label: the static rule
        {10, ES_LEFT, ES_RIGHT, WS_EX_LEFTSCROLLBAR | R},                      // the first item's own
        {12, ES_LEFT, ES_RIGHT, WS_EX_LEFTSCROLLBAR | R},                      // belongs to it still
        {20, BS_AUTOCHECKBOX, BS_AUTOCHECKBOX | BS_RIGHT | BS_LEFTTEXT, R},    // the next item
        {0xFFFF, SS_RIGHT, SS_LEFT, R},
        {30, BS_PUSHBUTTON, BS_PUSHBUTTON | BS_LEFTTEXT, R},
        {10, ES_LEFT, ES_LEFT | BS_LEFTTEXT, R},  // no going back: the push button's rule
    };
    // One matcher serves all the steps, so their order matters; the styles start afresh at each.
    for (const Step& s : steps) {
        DWORD style = s.style, ex = 0;
        m.apply(s.id, style, ex);
        EXPECT_EQ(style, s.wantStyle) << s.id;
        EXPECT_EQ(ex, s.wantEx) << s.id;
    }
}

TEST(RtlRules, TheFirstControlSearchesAndWithoutItemsNothingChanges) {
    const ItemDescription items[] = {item(5, 40), item(7, 50)};
    RtlItemMatcher search(items, 2);
    DWORD style = BS_AUTOCHECKBOX, ex = 0;
    // As the first control, 50 is searched for through the whole list and found at index 1, past
    // an entry that has no control here.
    search.apply(50, style, ex);
    EXPECT_EQ(style, BS_AUTOCHECKBOX | BS_RIGHT | BS_LEFTTEXT) << "found further down the list";
    RtlItemMatcher none(items, 2);
    style = SS_LEFT, ex = 0;
    // The failed search leaves the styles alone but still uses up the one search the matcher
    // makes.
    none.apply(60, style, ex);
    EXPECT_EQ(style, SS_LEFT) << "no item has it: kept";
    EXPECT_EQ(ex, 0u);
    style = SS_LEFT;
    // Now 61 is compared with the next entry (50) only. It does not match, so the current entry,
    // type 5, applies its list rule, which changes the extended style and not the style.
    none.apply(61, style, ex);
    EXPECT_EQ(ex, WS_EX_LEFTSCROLLBAR | WS_EX_RIGHT | R) << "the first entry stays current";
    RtlItemMatcher empty(nullptr, 0);
    style = SS_LEFT, ex = 0;
    // A null item list returns before the label rule, so even a label is left as it is.
    empty.apply(0xFFFF, style, ex);
    EXPECT_EQ(style, SS_LEFT);
    EXPECT_EQ(ex, 0u);
}

// ---- Pages in the three modes ----

// The type a page of the interface half gives a control's item, by the
// control's kind.
LONG typeOf(HWND control) {
    WCHAR cls[64] = {};
    GetClassNameW(control, cls, 64);
    const std::u16string name = cls;
    // The low four bits hold the button type; kind has a meaning only in the button branch below.
    const DWORD style = styleOf(control), kind = style & 0x0F;
    if (name == u"Button" || name == u"button") {
        if (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX) return 7;
        if (kind == BS_AUTORADIOBUTTON || kind == BS_RADIOBUTTON) return 3;
        // A group box gets the static rule. Its type number is neither SS_LEFT nor SS_RIGHT, so
        // the style stays and only the reading bit is added.
        if (kind == BS_GROUPBOX) return 0;
        return 24;
    }
    if (name == u"ComboBox" || name == u"combobox") return 5;
    if (name == u"ListBox" || name == u"listbox") return 6;
    if (name == u"Edit" || name == u"edit") return 8;
    if (name == u"Static" || name == u"static") return 0;
    // Type 1 has no rule, but the control still takes up an item, so the matcher keeps step with
    // the template.
    return 1;
}

// A control's look copied out of the window, so that two builds of a page can be compared after
// the first one has been destroyed.
struct Shot {
    DWORD style, exStyle;
    RECT rect;    // in the page's client coordinates
    RECT screen;  // on the screen
};

// Builds a page up to three times, for its item list, plainly and in a right-to-left mode, and
// compares the results. The frame and the sheet block are held one at a time: closePage has to run
// before the next build, or attach would overwrite a block that is still in use.
class RtlPages : public TemplateTest {
protected:
    // Covers a test that left through a failed ASSERT before closePage. The property goes before
    // the memory, so the frame does not name a freed block.
    void TearDown() override {
        if (block_) {
            if (frame_) RemovePropW(frame_, reinterpret_cast<LPCWSTR>(kSheetBlockProperty));
            GlobalFree(block_);
        }
        TemplateTest::TearDown();
    }
    // The sheet block on the frame, carrying `state` (null: none).
    void attach(HWND sheet, RtlState* state) {
        // GHND gives zeroed, movable memory: fields not set below are 0, and the block has to be
        // locked to be written and unlocked again before others use it.
        block_ = GlobalAlloc(GHND, sizeof(SheetBlock));
        auto* b = static_cast<SheetBlock*>(GlobalLock(block_));
        b->tag = kSheetBlockTag;
        b->size = sizeof(SheetBlock);
        b->layout = state;
        GlobalUnlock(block_);
        SetPropW(sheet, reinterpret_cast<LPCWSTR>(kSheetBlockProperty), block_);
    }
    // Page `id` in a mode: 0 none, else the state's; its controls by id.
    std::map<int, Shot> build(WORD id, RtlState* state, const PageDescription* items, HWND* pageOut = nullptr) {
        TemplateCopy copy;
        HWND page = openCopy(library_, id, copy);
        EXPECT_NE(page, nullptr);
        std::map<int, Shot> out;
        if (!page) return out;
        // The lookup below gets nothing but the page window, and CreateTemplateControls is not
        // given the state either, so the block must be on the frame before both.
        if (state) attach(frame_, state);
        RtlLookup lookup(page);
        // The page is marked before its controls exist, because a child takes over WS_EX_LAYOUTRTL
        // from its parent when it is created. Without a state the call returns at once.
        MirrorSheetFrame(lookup.state(), page);
        EXPECT_EQ(CreateTemplateControls(page, MAKEINTRESOURCEW(id), library_, nullptr, items), 1);
        for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            RECT r, screen;
            GetWindowRect(c, &screen);
            r = screen;
            // With exactly two points the call treats them as a rectangle and swaps left and right
            // for a mirrored window, so left stays the smaller value in each mode.
            MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
            // Controls that share an id, as labels do, leave one entry: that of the last one
            // walked.
            out[GetDlgCtrlID(c)] = {styleOf(c), exStyleOf(c), r, screen};
        }
        if (pageOut) *pageOut = page;
        FreeTemplateCopy(&copy);
        return out;
    }
    void closePage() {
        if (block_) {
            RemovePropW(frame_, reinterpret_cast<LPCWSTR>(kSheetBlockProperty));
            GlobalFree(block_);
            // Cleared so that TearDown does not free the block a second time.
            block_ = nullptr;
        }
        DestroyWindow(frame_);
        frame_ = nullptr;
        pump();
    }
    // Draws the frame that is open now, so it has to come before closePage.
    void picture(const std::string& name) {
        show();
        EXPECT_TRUE(dx::saveWindowPng(frame_, (pictureDir() / ("controls-rtl-" + name + ".png")).string()));
    }
    // The page's items: one per control, in template order.
    PageDescription describe(WORD id) {
        // The page is built once without a state or items, just to read its controls. The result
        // points into items_, so it holds good until the next describe or the end of the fixture.
        HWND page = nullptr;
        build(id, nullptr, nullptr, &page);
        items_.clear();
        // Labels get no item: the matcher knows them by their id, and an entry for one would put
        // the list out of step with the controls.
        for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (GetDlgCtrlID(c) != 0xFFFF) items_.push_back(item(typeOf(c), GetDlgCtrlID(c)));
        closePage();
        PageDescription d{};
        d.templateId = id;
        d.itemCount = static_cast<DWORD>(items_.size());
        d.items = items_.data();
        return d;
    }

    // Owned by the fixture; null while no block is attached.
    HGLOBAL block_ = nullptr;
    // The storage behind the description that describe returned last.
    std::vector<ItemDescription> items_;
};

// The mean x of the window-coloured (white) pixels inside a control: a
// check box's box.
double boxCentre(HWND frame, HWND control) {
    HDC dc = GetWindowDC(frame);
    RECT r, top;
    GetWindowRect(control, &r);
    GetWindowRect(frame, &top);
    // The window DC has its origin at the frame's top left corner, borders included, so the
    // control's screen rectangle is moved by that corner.
    OffsetRect(&r, -top.left, -top.top);
    double sum = 0;
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if ((GetPixel(dc, x, y) & 0xFFFFFF) == 0xFFFFFF) {
                // Counted from the control's own left edge, so the mean can be held against half
                // its width: white at columns 3 and 5 gives 4.
                sum += x - r.left;
                ++n;
            }
    ReleaseDC(frame, dc);
    // With no white pixel the answer is -1, which fails the callers' check that the box lies in
    // the right half.
    return n ? sum / n : -1;
}

// The library's pages pictured in the three modes.
const WORD kPages[] = {1000, 2000, 3000, 4000, 5000, 19000};

TEST_F(RtlPages, ReadingOrderMirrorsPositionsAndStylesByItem) {
    for (WORD id : kPages) {
        const PageDescription items = describe(id);
        const auto ltr = build(id, nullptr, &items);
        picture("none-" + std::to_string(id));
        closePage();
        // No layout mirroring, one page, system class 5: the core moves the controls itself.
        RtlState reading{0, 1, 5};
        HWND page = nullptr;
        const auto rtl = build(id, &reading, &items, &page);
        EXPECT_EQ(exStyleOf(page) & WS_EX_RTLREADING, WS_EX_RTLREADING);
        RECT client;
        GetClientRect(page, &client);
        // Stops here if a control was lost or added, before the lookups by id below, which throw
        // for a missing one.
        ASSERT_EQ(rtl.size(), ltr.size());
        for (const auto& [control, shot] : ltr) {
            const Shot& r = rtl.at(control);
            SCOPED_TRACE(testing::Message() << id << "/" << control);
            // With a client width of 400, a control from 20 to 120 has to start at 400 - 100 - 20
            // = 280 and end at 380. Both builds are measured in client coordinates, so the frame's
            // place on the screen plays no part.
            EXPECT_EQ(r.rect.left, mirroredX(client.right, shot.rect.left, shot.rect.right - shot.rect.left));
            EXPECT_EQ(r.rect.top, shot.rect.top);
            EXPECT_EQ(r.rect.right - r.rect.left, shot.rect.right - shot.rect.left);
        }
        picture("reading-" + std::to_string(id));
        if (id == 1000) {
            const Shot& box = rtl.at(1019);
            // The check box had no alignment bit, so the rule gives it BS_RIGHT as well as turning
            // BS_LEFTTEXT on.
            EXPECT_EQ(box.style & (BS_RIGHT | BS_LEFT | BS_LEFTTEXT), BS_RIGHT | BS_LEFTTEXT);
            EXPECT_EQ(box.exStyle & WS_EX_RTLREADING, WS_EX_RTLREADING);
            const Shot& label = rtl.at(1002);
            EXPECT_EQ(label.style & 0x1F, SS_RIGHT);
            HWND check = GetDlgItem(page, 1019);
            RECT r;
            GetClientRect(check, &r);
            EXPECT_GT(boxCentre(frame_, check), r.right / 2.0) << "the box lies right of its text";
        }
        closePage();
    }
}

// The Hebrew library's texts on a reading-order page: right-aligned and
// read right to left.
TEST_F(RtlPages, HebrewTextsStandRightAndReadRightToLeft) {
    std::vector<ItemDescription> list;
    // Type 8 makes 305 an edit item; the others follow the static rule.
    for (LONG id : {301, 302, 303, 304, 305, 306}) list.push_back(item(id == 305 ? 8 : 0, id));
    PageDescription items{};
    items.itemCount = static_cast<DWORD>(list.size());
    items.items = list.data();
    TemplateCopy copy;
    HWND page = openCopy(self_, 300, copy);
    ASSERT_NE(page, nullptr);
    RtlState reading{0, 1, 5};
    // Done by hand because this page does not go through build. MirrorSheetFrame is not called, so
    // what is checked below comes from the creation of the controls.
    attach(frame_, &reading);
    ASSERT_EQ(CreateTemplateControls(page, MAKEINTRESOURCEW(300), self_, nullptr, &items), 1);
    HWND title = GetDlgItem(page, 301);
    EXPECT_EQ(styleOf(title) & 0x1F, SS_RIGHT);
    EXPECT_EQ(exStyleOf(title) & WS_EX_RTLREADING, WS_EX_RTLREADING);
    RECT client, r;
    GetClientRect(page, &client);
    GetWindowRect(title, &r);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    // The title is measured by its left edge: standing wholly in the right half shows that it was
    // moved, not just aligned right within its old place.
    EXPECT_GT(r.left, client.right / 2) << "the first column stands at the right";
    picture("reading-hebrew");
    FreeTemplateCopy(&copy);
    closePage();
}

TEST_F(RtlPages, LayoutMirroringChangesNoControlAndMarksThePage) {
    for (WORD id : kPages) {
        const PageDescription items = describe(id);
        const auto ltr = build(id, nullptr, &items);
        closePage();
        // Class 7 with layout mirroring on: the core leaves the controls' positions and styles to
        // the window system.
        RtlState mirrored{1, 1, 7};
        HWND page = nullptr;
        const auto rtl = build(id, &mirrored, &items, &page);
        // The page carries the layout bit alone; the reading bit belongs to the other mode.
        EXPECT_EQ(exStyleOf(page) & (WS_EX_LAYOUTRTL | WS_EX_RTLREADING), WS_EX_LAYOUTRTL);
        RECT pageOnScreen;
        GetWindowRect(page, &pageOnScreen);
        for (const auto& [control, shot] : ltr) {
            const Shot& r = rtl.at(control);
            SCOPED_TRACE(testing::Message() << id << "/" << control);
            EXPECT_EQ(r.style, shot.style);
            // The window system hands the page's mirroring down to its controls;
            // the core itself adds nothing to them.
            EXPECT_EQ(r.exStyle, shot.exStyle | WS_EX_LAYOUTRTL);
            // In a mirrored window client x runs from the right edge, so the same numbers name
            // mirrored places on the screen.
            EXPECT_TRUE(EqualRect(&r.rect, &shot.rect)) << "the page's own coordinates are unchanged";
            const RECT& onScreen = r.screen;
            // On the screen the control's right edge decides: on a page 400 wide, one from 20 to
            // 120 starts 400 - 120 = 280 from the page's left edge.
            EXPECT_EQ(onScreen.left - pageOnScreen.left, (pageOnScreen.right - pageOnScreen.left) - shot.rect.right)
                << "mirrored about the page";
            EXPECT_EQ(onScreen.right - onScreen.left, shot.rect.right - shot.rect.left);
            EXPECT_EQ(onScreen.top - pageOnScreen.top, shot.rect.top);
        }
        picture("mirrored-" + std::to_string(id));
        if (id == 1000) {
            // The check box draws its box at its left: its mirrored DC puts it right.
            HWND check = GetDlgItem(page, 1019);
            HDC dc = GetDC(check);
            EXPECT_EQ(GetLayout(dc), LAYOUT_RTL);
            ReleaseDC(check, dc);
            RECT r;
            GetClientRect(check, &r);
            EXPECT_GT(boxCentre(frame_, check), r.right / 2.0) << "the box lies right of its text";
        }
        closePage();
    }
}

// ---- The sheet frame ----

HWND gTab = nullptr;
// Lets a plain window pass for a property sheet: it answers the one sheet message MirrorSheetFrame
// sends and leaves the rest to the default procedure.
LRESULT CALLBACK sheetProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == PSM_GETTABCONTROL) return reinterpret_cast<LRESULT>(gTab);
    return DefWindowProcW(w, m, wp, lp);
}

class RtlFrames : public TemplateTest {
protected:
    void SetUp() override {
        TemplateTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = sheetProc;
        wc.lpszClassName = u"RtlTestSheet";
        // The class outlives the test, so registering it again for the next one fails without
        // harm; the result is not looked at.
        RegisterClassW(&wc);
    }
    // Builds a bare sheet with a page, a tab control and buttons, and a chosen number of tabs. The
    // test compares that number with the state's page count.
    void makeSheet(int tabs) {
        frame_ = CreateWindowExW(0, u"RtlTestSheet", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        page_ = CreateWindowExW(0, u"static", u"", WS_CHILD, 0, 0, 300, 200, frame_, nullptr, nullptr, nullptr);
        gTab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD, 0, 0, 300, 20, frame_, nullptr, nullptr, nullptr);
        for (int i = 0; i < tabs; ++i) {
            TCITEMW t{};
            t.mask = TCIF_TEXT;
            t.pszText = const_cast<LPWSTR>(u"Tab");
            SendMessageW(gTab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&t));
        }
        // Created in the order MirrorSheetFrame walks them from OK on. The fifth, 77, is there to
        // show where the walk ends.
        for (int id : {IDOK, IDCANCEL, 0x3021, IDHELP, 77})
            buttons_.push_back(CreateWindowExW(0, u"button", u"", WS_CHILD, 0, 0, 10, 10, frame_,
                                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr));
    }
    HWND page_ = nullptr;
    std::vector<HWND> buttons_;
};

TEST_F(RtlFrames, TheFrameIsMarkedOnceEveryPageHasItsTab) {
    struct Case {
        INT mirrored;
        int tabs;
        DWORD sheet, tab, button, page;
    };
    // The state below always says two pages. With one tab the frame is not complete, so the page
    // alone is marked; with two, the sheet, the tab control and four buttons are marked as well.
    // In reading order the sheet also gets WS_EX_RIGHT, which the others do not.
    const Case cases[] = {
        {1, 1, 0, 0, 0, WS_EX_LAYOUTRTL},
        {1, 2, WS_EX_LAYOUTRTL, WS_EX_LAYOUTRTL, WS_EX_LAYOUTRTL, WS_EX_LAYOUTRTL},
        {0, 1, 0, 0, 0, R},
        {0, 2, WS_EX_RIGHT | R, R, R, R},
    };
    // Other extended bits may be set by the window system, so the comparison is limited to these
    // three.
    const DWORD kMarks = WS_EX_LAYOUTRTL | WS_EX_RIGHT | R;
    for (const Case& c : cases) {
        makeSheet(c.tabs);
        RtlState state{c.mirrored, 2, c.mirrored ? 7 : 5};
        // The children were made before the frame was marked, so a layout bit found on them was
        // set by this call and not taken over from a parent.
        MirrorSheetFrame(&state, page_);
        SCOPED_TRACE(testing::Message() << "mirrored " << c.mirrored << " tabs " << c.tabs);
        EXPECT_EQ(exStyleOf(frame_) & kMarks, c.sheet);
        EXPECT_EQ(exStyleOf(gTab) & kMarks, c.tab);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(exStyleOf(buttons_[static_cast<size_t>(i)]) & kMarks, c.button) << i;
        EXPECT_EQ(exStyleOf(buttons_[4]) & kMarks, 0u) << "only the four after OK";
        EXPECT_EQ(exStyleOf(page_) & kMarks, c.page);
        // Destroys the page, the tab control and the buttons along with the frame.
        DestroyWindow(frame_);
        frame_ = nullptr;
        // Without this the next case would append its buttons and check the destroyed ones at the
        // front.
        buttons_.clear();
    }
}

TEST_F(RtlFrames, DialogsAndTooltipsByMode) {
    const DWORD kMarks = WS_EX_LAYOUTRTL | WS_EX_RIGHT | R;
    RtlState mirrored{1, 1, 6}, reading{0, 1, 5};
    for (const RtlState* s : {&mirrored, &reading}) {
        // A static window will do for both, as the two calls touch nothing but the extended style.
        HWND dialog = CreateWindowExW(0, u"static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        HWND tip = CreateWindowExW(0, u"static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        MirrorDialogFrame(s, dialog);
        MarkTooltipRtl(s, tip);
        EXPECT_EQ(exStyleOf(dialog) & kMarks, s->layoutMirrored ? WS_EX_LAYOUTRTL : WS_EX_RIGHT | R);
        // A tooltip is left alone in layout mirroring and gets the reading bit otherwise, while a
        // dialog is marked in both modes.
        EXPECT_EQ(exStyleOf(tip) & kMarks, s->layoutMirrored ? 0u : R);
        DestroyWindow(dialog);
        DestroyWindow(tip);
    }
}

// ---- Reversed bars ----

std::vector<int> gScrollCodes;
// Notes the scroll code from the low word and does not move the bar, so a click changes no
// position by way of the owner.
LRESULT CALLBACK barOwnerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_HSCROLL) gScrollCodes.push_back(LOWORD(wp));
    return DefWindowProcW(w, m, wp, lp);
}

// Bars in a visible frame at a fixed place on the screen, since some tests click on them and read
// their pixels. The range is 0 to 100 throughout, unless a test sets another, so a reversed bar
// holds 100 minus the position its user sees.
class ReversedBars : public TemplateTest {
protected:
    void SetUp() override {
        TemplateTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = barOwnerProc;
        // A system colour used as a class brush is given as its index plus one.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = u"RtlBarOwner";
        RegisterClassW(&wc);
        frame_ = CreateWindowExW(0, u"RtlBarOwner", u"", WS_POPUP | WS_VISIBLE, 100, 100, 300, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    HWND bar(DWORD style, LPCWSTR cls = u"scrollbar") {
        HWND b = CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 20, frame_, nullptr, nullptr, nullptr);
        // The two kinds take the range differently: a scroll bar as two parameters, a trackbar
        // packed into one, with the redraw flag first.
        if (std::u16string(cls) == u"scrollbar") SendMessageW(b, SBM_SETRANGE, 0, 100);
        else SendMessageW(b, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
        return b;
    }
    // Asks the bar's earlier window procedure, kept in the property, and so gets past the reversal
    // to the position the control really holds. The bar must be reversed at the time, or there is
    // no procedure to call.
    static LRESULT held(HWND b, UINT m) {
        auto previous = reinterpret_cast<WNDPROC>(GetPropW(b, reinterpret_cast<LPCWSTR>(kReversedBarProperty)));
        return CallWindowProcW(previous, b, m, 0, 0);
    }
    // A click on the screen, as the mouse gives it.
    void clickAt(POINT at) {
        // Press and release go out separately, with the messages handled after each.
        for (DWORD flags : {DWORD{MOUSEEVENTF_LEFTDOWN}, DWORD{MOUSEEVENTF_LEFTUP}}) {
            INPUT in{};
            in.type = INPUT_MOUSE;
            // Absolute mouse input divides the screen into 65536 steps each way. At a width of
            // 1024 a pixel is 64 steps, so the 32 aims at its middle: x = 104 gives 104 * 64 + 32
            // = 6688. At a height of 768 a pixel is about 85 steps, and 32 still falls inside it.
            in.mi.dx = at.x * 65536 / 1024 + 32;
            in.mi.dy = at.y * 65536 / 768 + 32;
            in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
            SendInput(1, &in, sizeof(INPUT));
            pump();
        }
    }
    // Reading order, the mode in which bars are reversed by the core.
    RtlState reading_{0, 1, 5};
};

TEST_F(ReversedBars, AHorizontalScrollBarHoldsTheMirroredPosition) {
    HWND b = bar(SBS_HORZ);
    ReverseHorizontalBar(&reading_, b, ReversedBarKind::ScrollBar);
    // An ASSERT, because held would otherwise call through a null procedure.
    ASSERT_NE(GetPropW(b, reinterpret_cast<LPCWSTR>(kReversedBarProperty)), nullptr);
    SendMessageW(b, SBM_SETPOS, 30, TRUE);
    // 0 + 100 - 30: the control holds the mirrored value, while the same message sent the normal
    // way gives back 30.
    EXPECT_EQ(held(b, SBM_GETPOS), 70);
    EXPECT_EQ(SendMessageW(b, SBM_GETPOS, 0, 0), 30);

    // The mask names the position alone, so the zero range in this record does not count and the
    // bar's own is used: 100 - 20 = 80.
    SCROLLINFO set{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 20, 0};
    SendMessageW(b, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&set));
    EXPECT_EQ(held(b, SBM_GETPOS), 80);
    SCROLLINFO got{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    SendMessageW(b, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.nPos, 20);
    EXPECT_EQ(got.nMax, 100);
    // Here the range changes in the same call, so the position must be mirrored in the new one: 50
    // - 10 = 40. The old range would give 90.
    SCROLLINFO ranged{sizeof(SCROLLINFO), SIF_RANGE | SIF_POS, 0, 50, 0, 10, 0};
    SendMessageW(b, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&ranged));
    EXPECT_EQ(held(b, SBM_GETPOS), 40) << "the range of the caller's record";
    EXPECT_EQ(SendMessageW(b, SBM_GETPOS, 0, 0), 10);

    RestoreReversedBar(b);
    EXPECT_EQ(GetPropW(b, reinterpret_cast<LPCWSTR>(kReversedBarProperty)), nullptr);
    // Once restored the bar answers for itself, and the held 40 shows through; it is not turned
    // back to 10.
    EXPECT_EQ(SendMessageW(b, SBM_GETPOS, 0, 0), 40);
}

TEST_F(ReversedBars, ATrackbarRoundTripsAndVerticalOrMirroredBarsStayAsTheyAre) {
    HWND t = bar(TBS_HORZ, TRACKBAR_CLASSW);
    ReverseHorizontalBar(&reading_, t, ReversedBarKind::Trackbar);
    // TBM_SETPOS takes the redraw flag first and the position second, the other way round from
    // SBM_SETPOS.
    SendMessageW(t, TBM_SETPOS, TRUE, 30);
    EXPECT_EQ(held(t, TBM_GETPOS), 70);
    EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), 30);
    RestoreReversedBar(t);

    RtlState mirrored{1, 1, 7};
    // Three bars that must be left alone: two because they are vertical, the last because layout
    // mirroring already turns it, and again because there is no state. A missing property shows
    // that nothing was put in front of their procedures.
    HWND vertical = bar(SBS_VERT), verticalTrack = bar(TBS_VERT, TRACKBAR_CLASSW), laidOut = bar(SBS_HORZ);
    ReverseHorizontalBar(&reading_, vertical, ReversedBarKind::ScrollBar);
    ReverseHorizontalBar(&reading_, verticalTrack, ReversedBarKind::Trackbar);
    ReverseHorizontalBar(&mirrored, laidOut, ReversedBarKind::ScrollBar);
    ReverseHorizontalBar(nullptr, laidOut, ReversedBarKind::ScrollBar);
    for (HWND w : {vertical, verticalTrack, laidOut})
        EXPECT_EQ(GetPropW(w, reinterpret_cast<LPCWSTR>(kReversedBarProperty)), nullptr);
}

TEST_F(ReversedBars, AClickOnTheLeftArrowReachesTheOwnerAsLineLeft) {
    HWND b = bar(SBS_HORZ);
    ReverseHorizontalBar(&reading_, b, ReversedBarKind::ScrollBar);
    SendMessageW(b, SBM_SETPOS, 50, TRUE);
    UpdateWindow(frame_);
    pump();
    RECT r;
    GetWindowRect(b, &r);
    // Drops the codes that setting up the bar may have caused.
    gScrollCodes.clear();
    // Four pixels in from the left edge and halfway down falls on the arrow.
    clickAt(POINT{r.left + 4, (r.top + r.bottom) / 2});
    ASSERT_FALSE(gScrollCodes.empty());
    // Only the position is mirrored; the code reaches the owner as a plain bar sends it.
    EXPECT_EQ(gScrollCodes.front(), SB_LINELEFT);
}

// In layout mirroring the window system mirrors the bar itself: it starts
// at its right end, where its thumb stands at 0, and its left arrow moves
// it on (SB_LINERIGHT).
TEST_F(ReversedBars, AMirroredBarStartsAtItsRightEnd) {
    const int arrow = GetSystemMetrics(SM_CXHSCROLL);
    for (DWORD ex : {DWORD{0}, DWORD{WS_EX_LAYOUTRTL}}) {
        SCOPED_TRACE(ex);
        HWND b = bar(SBS_HORZ);
        // The bit is set on the bar alone and ReverseHorizontalBar is not called, so the result is
        // the window system's own doing.
        SetWindowLongW(b, GWL_EXSTYLE, static_cast<LONG>(ex));
        SendMessageW(b, SBM_SETPOS, 0, TRUE);
        InvalidateRect(b, nullptr, TRUE);
        UpdateWindow(frame_);
        pump();
        RECT r;
        GetWindowRect(b, &r);
        HDC dc = GetWindowDC(frame_);
        RECT top;
        GetWindowRect(frame_, &top);
        const int y = (r.top + r.bottom) / 2 - top.top;
        // Says whether the thumb covers a screen x. Two neighbouring pixels must both have the
        // button colour, so that one matching pixel of a patterned track does not count.
        auto face = [&](int x) {
            const int at = x - top.left;
            const COLORREF want = GetSysColor(COLOR_BTNFACE);
            return (GetPixel(dc, at, y) & 0xFFFFFF) == want && (GetPixel(dc, at + 1, y) & 0xFFFFFF) == want;
        };
        const bool mirrored = ex != 0;
        EXPECT_EQ(face(r.left + arrow + 4), !mirrored) << "the thumb at 0 by the left arrow";
        // With the bar from 110 to 310 and arrows 16 wide, the samples are at 130 and 288, each
        // just past an arrow. The thumb covers the first in a plain bar and the second in a
        // mirrored one.
        EXPECT_EQ(face(r.right - arrow - 6), mirrored) << "the thumb at 0 by the right arrow";
        ReleaseDC(frame_, dc);
        gScrollCodes.clear();
        clickAt(POINT{r.left + 4, (r.top + r.bottom) / 2});
        ASSERT_FALSE(gScrollCodes.empty());
        EXPECT_EQ(gScrollCodes.front(), mirrored ? SB_LINERIGHT : SB_LINELEFT);
        // The next bar is made at the same place, so this one must be gone before it is drawn and
        // clicked.
        DestroyWindow(b);
        pump();
    }
}

// ---- The state, the entries and message boxes ----

std::vector<int> gAsked;
LONG gAnswers[3] = {};  // slots 112, 111, 113
// Each query notes its slot number before it answers, so a test can check which were asked and in
// what order.
LONG ask112(void*) noexcept { gAsked.push_back(112); return gAnswers[0]; }
LONG ask111(void*) noexcept { gAsked.push_back(111); return gAnswers[1]; }
LONG ask113(void*) noexcept { gAsked.push_back(113); return gAnswers[2]; }

// Changes the module state and the Windows version, both shared with other tests, so SetUp keeps a
// copy of the state and TearDown puts both back.
class RtlStates : public TemplateTest {
protected:
    void SetUp() override {
        TemplateTest::SetUp();
        saved_ = Module();
        services_.slots[112] = reinterpret_cast<void*>(&ask112);
        services_.slots[111] = reinterpret_cast<void*>(&ask111);
        services_.slots[113] = reinterpret_cast<void*>(&ask113);
    }
    void TearDown() override {
        Module() = saved_;
        dx::resetWindowsVersion();
        dx::resetMessageBoxes();
        TemplateTest::TearDown();
    }
    // The version stand-in, asked as the core asks it at attach.
    void runOn(DWORD major, DWORD minor, DWORD build) {
        dx::setWindowsVersion(major, minor, build, u"");
        ModuleState& m = Module();
        m.extendedVersion = {};
        // GetVersionExW fails unless the size is filled in first, and the line above has just
        // cleared it.
        m.extendedVersion.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        m.extendedVersionKnown = GetVersionExW(&m.extendedVersion);
        m.versionQuery = m.extendedVersionKnown ? 1 : 0;
        // Cleared so that no class from an earlier version stays behind when a test changes
        // versions midway.
        m.osClass = 0;
    }
    ModuleState saved_;
    ds::DriverServicesTable services_{};
};

TEST_F(RtlStates, TheStateIsMadeOnlyWhenEveryQueryAgreesAskedInOrder) {
    struct Case {
        int query;
        LONG rtl, mirroring;
        std::vector<int> asked;
        bool made;
    };
    // Each case gets one question further than the one before. Without a version query nothing is
    // asked; a no on the language ends it after 112, a no on mirroring after 111. The page count,
    // 113, is asked last and only for a state that is really made.
    const Case cases[] = {
        {0, 1, 1, {}, false},
        {1, 0, 1, {112}, false},
        {1, 1, 0, {112, 111}, false},
        {1, 1, 1, {112, 111, 113}, true},
    };
    for (const Case& c : cases) {
        runOn(4, 0, 1381);
        // Replaces the value runOn has just set, so this has to come after it.
        Module().versionQuery = c.query;
        gAsked.clear();
        gAnswers[0] = c.rtl;
        gAnswers[1] = c.mirroring;
        gAnswers[2] = 3;
        RtlState* s = CreateRtlState(&services_, nullptr);
        EXPECT_EQ(gAsked, c.asked);
        EXPECT_EQ(s != nullptr, c.made);
        if (s) {
            EXPECT_EQ(s->pageCount, 3);
            EXPECT_EQ(s->osClass, 5);
            EXPECT_EQ(s->layoutMirrored, 0) << "NT 4.0 lays out in reading order";
        }
        // Also called with null, for the cases in which no state was made.
        EXPECT_EQ(DestroyRtlState(s), nullptr);
    }
    // A second version in the same test: the answers are the same, and the system class alone
    // turns layout mirroring on.
    runOn(5, 1, 2600);
    gAnswers[0] = gAnswers[1] = 1;
    RtlState* xp = CreateRtlState(&services_, nullptr);
    ASSERT_NE(xp, nullptr);
    EXPECT_EQ(xp->osClass, 7);
    EXPECT_EQ(xp->layoutMirrored, 1) << "XP mirrors windows itself";
    DestroyRtlState(xp);
}

TEST_F(RtlStates, EntriesFiftyAndFiftyOneAnswerForTheWindowsSheet) {
    using Entry = LONG (*)(HWND) noexcept;
    // The table holds untyped pointers, so they are cast back to the signature of the entries
    // before they are called.
    auto isRtl = reinterpret_cast<Entry>(UIFuncTable()->slots[50]);
    auto direction = reinterpret_cast<Entry>(UIFuncTable()->slots[51]);
    ASSERT_NE(isRtl, nullptr);
    ASSERT_NE(direction, nullptr);
    HWND sheet = makeFrame(100, 100);
    HWND page = CreateWindowExW(0, u"static", u"", WS_CHILD, 0, 0, 10, 10, sheet, nullptr, nullptr, nullptr);
    EXPECT_EQ(isRtl(page), 0) << "no sheet block";
    EXPECT_EQ(direction(page), 0);
    RtlState state{1, 1, 7};
    HGLOBAL block = GlobalAlloc(GHND, sizeof(SheetBlock));
    auto* b = static_cast<SheetBlock*>(GlobalLock(block));
    // The layout pointer stays null from the zeroed memory, which is the case of a block without a
    // state.
    b->tag = kSheetBlockTag;
    GlobalUnlock(block);
    SetPropW(sheet, reinterpret_cast<LPCWSTR>(kSheetBlockProperty), block);
    EXPECT_EQ(isRtl(page), 0) << "a block without a state";
    // Puts the state into the block already on the sheet. Both entries are asked about the page, a
    // child, and have to reach the sheet's block from there.
    static_cast<SheetBlock*>(GlobalLock(block))->layout = &state;
    GlobalUnlock(block);
    EXPECT_EQ(isRtl(page), 1);
    EXPECT_EQ(direction(page), 1);
    state.layoutMirrored = 0;
    // The same state in reading order: the direction follows the field at each call.
    EXPECT_EQ(direction(page), 0);
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u) << "unlocked after each use";
    RemovePropW(sheet, reinterpret_cast<LPCWSTR>(kSheetBlockProperty));
    GlobalFree(block);
}

TEST_F(RtlStates, MessageBoxesReadRightToLeftAndAlignRightBeforeWindows2000) {
    HWND owner = makeFrame(100, 100);
    // Classes 2 to 5 get MB_RIGHT beside the reading flag; 6 and 7 get the reading flag alone.
    for (INT osClass = 2; osClass <= 7; ++osClass) {
        // Emptied each round, so that the one box expected below is this round's.
        dx::resetMessageBoxes();
        RtlState state{0, 1, osClass};
        RtlMessageBox(&state, owner, u"text", u"caption", MB_OK | MB_ICONWARNING);
        const auto shown = dx::shownMessageBoxes();
        ASSERT_EQ(shown.size(), 1u);
        const UINT want = MB_OK | MB_ICONWARNING | MB_RTLREADING | (osClass <= 5 ? MB_RIGHT : 0u);
        EXPECT_EQ(shown[0].type, want) << osClass;
    }
    dx::resetMessageBoxes();
    // Without a state the flags pass through unchanged.
    RtlMessageBox(nullptr, owner, u"text", u"caption", MB_OK);
    ASSERT_EQ(dx::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(dx::shownMessageBoxes()[0].type, static_cast<UINT>(MB_OK));
}

}  // namespace
}  // namespace uic::test
