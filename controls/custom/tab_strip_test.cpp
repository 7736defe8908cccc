// The core's tab strip on its own: rows and the window growing from its
// body, the messages, the notifications and a refused change, the body
// letting clicks through, and pictures in one and two rows, vertical,
// focused and disabled under both looks.
#include "custom/tab_strip_parts.h"
#include "items/child_sets_test.h"

#include "controls/module_frame.h"

#include <win/gdi.h>
#include <win/user_windows.h>

namespace uic::test {
namespace {

// Drives the strip through real windows and messages and checks its data, rectangles,
// notifications and some pixels. SetUp opens a sheet and finds a strip on it; tests that need a
// strip of known size hide that one and make another with id 520 on the same page. State is read
// from the TabStripData behind the window as well as from replies, so the tests depend on its
// fields. Two small window procedures step in front of the page or a button and write what arrives
// to ScriptedType::log, which a test clears before it acts.
class TabStrip : public SetsSheetTest {
protected:
    void SetUp() override {
        SetsSheetTest::SetUp();
        open(402);
        strip = control(501);
        ASSERT_NE(strip, nullptr);
    }
    HWND make(int x, int y, int width, int height, DWORD style = 0) {
        // The name must be the one under which the class was registered, or CreateWindowExW
        // returns null.
        const std::u16string name = std::u16string(u"DORVAXC_4_0_1_13") + kTabStripSuffix;
        HWND w = CreateWindowExW(0, name.c_str(), u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, width, height, page,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(520)), GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(w, nullptr);
        return w;
    }
    // Reads the same extra bytes as dataOf. The reference shows later changes without being
    // fetched again, but it ends with the window.
    static TabStripData& data(HWND w) { return *reinterpret_cast<TabStripData*>(GetWindowLongPtrW(w, 0)); }
    static LRESULT send(HWND w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageW(w, m, wp, lp); }
    static RECT inParent(HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        MapWindowPoints(nullptr, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    void add(HWND w, std::initializer_list<const char16_t*> texts) {
        for (const char16_t* t : texts) send(w, TCXM_ADDTAB, 0, reinterpret_cast<LPARAM>(t));
    }
    void savePicture(const std::string& name) {
        pump();
        EXPECT_TRUE(dx::saveWindowPng(sheet, (pictureDir() / (name + ".png")).string())) << name;
    }
    HWND strip = nullptr;
};

TEST_F(TabStrip, RowsShiftByHalfATabAndTheWindowGrowsOutwardFromItsBody) {
    ShowWindow(strip, SW_HIDE);
    HWND w = make(20, 150, 200, 60);
    // The sizes are set here because the defaults follow the dialog base units, which depend on
    // the system font.
    send(w, TCXM_SETTABWIDTH, 60);
    send(w, TCXM_SETTABHEIGHT, 20);
    // Three tabs need 180 of the 200 pixels and a fourth would need 240, so "Four" opens row 1.
    add(w, {u"One", u"Two", u"Three", u"Four"});
    const TabStripData& t = data(w);
    ASSERT_EQ(t.count, 4);
    EXPECT_EQ(t.tabs[0]->rect.left, 5);
    EXPECT_EQ(t.tabs[1]->rect.left, 65);
    EXPECT_EQ(t.tabs[2]->rect.left, 125);
    EXPECT_EQ(t.tabs[3]->rect.left, 35) << "row 1 starts half a tab in";
    EXPECT_EQ(t.rows, 2);
    EXPECT_EQ(t.tabs[3]->rect.top, 0);
    EXPECT_EQ(t.tabs[0]->rect.top, 20);
    const RECT r = inParent(w);
    EXPECT_EQ(r.top, 150 - 40) << "two rows taller, upward";
    EXPECT_EQ(r.bottom, 210);
    EXPECT_EQ(r.right - r.left, 200);
    savePicture("controls-tabstrip-two-rows");
    // A resize from outside is the new body.
    MoveWindow(w, 20, 150, 400, 60, TRUE);
    // Now the four tabs' 240 pixels fit into 400. One row is left, and the top is 150 - 20 = 130.
    EXPECT_EQ(data(w).rows, 1);
    EXPECT_EQ(inParent(w).top, 130);
}

TEST_F(TabStrip, TheMessagesAsATable) {
    ShowWindow(strip, SW_HIDE);
    HWND w = make(20, 150, 300, 60);
    EXPECT_EQ(send(w, TCXM_GETCURSEL), -1);
    EXPECT_EQ(send(w, TCXM_ADDTAB, 0, 0), 0) << "a null text adds nothing";
    // Adding answers with the new index, 0 up to kMaxStripTabs - 1; the one after that gets -1.
    for (int i = 0; i < kMaxStripTabs; ++i) EXPECT_EQ(send(w, TCXM_ADDTAB, 0, reinterpret_cast<LPARAM>(u"Tab")), i);
    EXPECT_EQ(send(w, TCXM_ADDTAB, 0, reinterpret_cast<LPARAM>(u"21st")), -1);
    EXPECT_EQ(send(w, TCXM_GETCURSEL), -1) << "until the first TCXM_SETCURSEL";
    while (send(w, TCXM_GETCOUNT) > 0) send(w, TCXM_DELETETAB, 0);
    add(w, {u"Alpha", u"beta", u"Gamma"});
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT expected;
    };
    // The cases run in order on one strip, and later ones build on what earlier ones left.
    // TCXM_SETCURSEL with 5 fails but sets the flag, so the next reply is 0 and not -1. Deleting
    // tab 2, current and last, moves the selection to 1. Inserting "First" at 0 leaves that
    // number, which then names "Alpha"; once tab 0 is deleted it names "beta".
    const Case cases[] = {
        {TCXM_SETITEMDATA, 1, 42, 1},    {TCXM_SETITEMDATA, 3, 1, 0},
        {TCXM_GETITEMDATA, 1, 0, 42},    {TCXM_GETITEMDATA, 0, 0, -1},
        {TCXM_GETITEMDATA, 7, 0, -1},    {TCXM_FINDDATA, 0, 42, 1},
        {TCXM_FINDDATA, 0, 43, -1},      {TCXM_FINDTEXT, 0, reinterpret_cast<LPARAM>(u"BETA"), 1},
        {TCXM_FINDTEXT, 0, reinterpret_cast<LPARAM>(u"Delta"), -1},
        {TCXM_GETTEXTLEN, 2, 0, 5},      {TCXM_GETTEXTLEN, 3, 0, 0},
        {TCXM_GETCOUNT, 0, 0, 3},        {TCXM_SETCURSEL, 5, 0, 0},
        {TCXM_GETCURSEL, 0, 0, 0},       {TCXM_SETCURSEL, 2, 0, 1},
        {TCXM_GETCURSEL, 0, 0, 2},       {TCXM_SETTABWIDTH, 70, 0, 0},
        {TCXM_GETTABWIDTH, 0, 0, 70},    {TCXM_DELETETAB, 2, 0, 1},
        {TCXM_GETCURSEL, 0, 0, 1},       {TCXM_DELETETAB, 9, 0, 0},
        {TCXM_INSERTTAB, 0, reinterpret_cast<LPARAM>(u"First"), 0},
        {TCXM_INSERTTAB, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Last"), 3},
        {TCXM_GETCURSEL, 0, 0, 1},       {TCXM_DELETETAB, 0, 0, 1},
        {TCXM_GETCURSEL, 0, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(send(w, c.message, c.wParam, c.lParam), c.expected) << c.message - WM_USER << " " << c.wParam;
    WCHAR text[16] = {};
    EXPECT_EQ(send(w, TCXM_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), 1);
    EXPECT_EQ(std::u16string(text), u"beta") << "the tab that moved into the deleted one's place";
}

// The parent's side of the notifications: a refusal on demand.
LRESULT CALLBACK watchingPage(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
    // lParam is the control that sent the command, and 520 is the id that make gives; commands
    // from other controls go on to the old procedure.
    if (m == WM_COMMAND && GetDlgCtrlID(reinterpret_cast<HWND>(lp)) == 520) {
        ScriptedType::log.push_back("code " + std::to_string(HIWORD(wp)));
        if (HIWORD(wp) == TCXN_SELCHANGING && GetPropW(w, u"test-refuse")) return 1;
        return 0;
    }
    return CallWindowProcW(reinterpret_cast<WNDPROC>(GetPropW(w, u"test-old-proc")), w, m, wp, lp);
}

TEST_F(TabStrip, ClicksAndKeysNotifyAndARefusedChangeKeepsTheTab) {
    ShowWindow(strip, SW_HIDE);
    HWND w = make(20, 150, 300, 60);
    send(w, TCXM_SETTABWIDTH, 60);
    send(w, TCXM_SETTABHEIGHT, 20);
    add(w, {u"One", u"Two", u"Three"});
    // SetWindowLongPtrW returns the procedure it replaces. Kept as a window property, it can be
    // found by watchingPage, which has just the window handle to go by.
    SetPropW(page, u"test-old-proc",
             reinterpret_cast<HANDLE>(SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&watchingPage))));
    ScriptedType::log.clear();
    // Tab 1 begins at 5 + 60 = 65, and 30 more is its middle; y = 10 is halfway down the single
    // row of 20.
    POINT second{65 + 30, 10};
    ClientToScreen(w, &second);
    click(second);
    EXPECT_EQ(data(w).current, 1);
    EXPECT_EQ(GetFocus(), w);
    // TCXN_SELCHANGING, code 1, asks before the change, and TCXN_SELCHANGE, code 0, reports it
    // afterwards.
    EXPECT_EQ(ScriptedType::log, (std::vector<std::string>{"code 1", "code 0"}));
    EXPECT_EQ(send(w, TCXM_GETCURSEL), -1) << "a user's click does not set the selection flag";
    // The click left tab 1 current, so the first press goes to 0 and the second one wraps.
    key(VK_LEFT);
    key(VK_LEFT);
    EXPECT_EQ(data(w).current, 2) << "the left arrow on tab 0 wraps to the last";
    key(VK_DOWN);
    EXPECT_EQ(data(w).current, 0);
    SetPropW(page, u"test-refuse", reinterpret_cast<HANDLE>(1));
    ScriptedType::log.clear();
    key(VK_RIGHT);
    EXPECT_EQ(data(w).current, 0) << "refused";
    // Code 0 is missing because selectTab returns on the refusal before it moves the selection.
    EXPECT_EQ(ScriptedType::log, std::vector<std::string>{"code 1"});
    RemovePropW(page, u"test-refuse");
    // RemovePropW hands back the stored procedure, so the page has its own again before the test
    // ends.
    SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RemovePropW(page, u"test-old-proc")));
}

LRESULT CALLBACK countingButton(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
    if (m == WM_LBUTTONDOWN) ScriptedType::log.push_back("button down");
    return CallWindowProcW(reinterpret_cast<WNDPROC>(GetPropW(w, u"test-old-proc")), w, m, wp, lp);
}

// The button has to lie under the strip's body and clear of its tabs. There the strip answers
// WM_NCHITTEST with HTTRANSPARENT, and the system looks for a window of the same thread beneath
// it.
TEST_F(TabStrip, AClickInTheBodyReachesTheButtonBelow) {
    add(strip, {u"Paper"});
    HWND below = control(510);
    SetPropW(below, u"test-old-proc",
             reinterpret_cast<HANDLE>(SetWindowLongPtrW(below, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&countingButton))));
    ScriptedType::log.clear();
    const RECT r = rectOf(510);
    click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_EQ(ScriptedType::log, std::vector<std::string>{"button down"});
    SetWindowLongPtrW(below, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RemovePropW(below, u"test-old-proc")));
}

TEST_F(TabStrip, PicturesOfOneRowVerticalFocusedAndDisabled) {
    add(strip, {u"Paper", u"Finishing", u"Layout and binding options;hidden part"});
    send(strip, TCXM_SETTABHEIGHT, 44);  // room for the third tab's two lines
    send(strip, TCXM_SETCURSEL, 1);
    savePicture("controls-tabstrip-one-row");
    // The opening under the current tab: no edge line below its middle.
    const TabStripData& t = data(strip);
    HDC dc = GetDC(strip);
    const RECT cur = t.tabs[1]->rect;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // bandHeight is where the body's light line runs and the pixel above it belongs to the shadow
    // line; both must show the plain face colour under the current tab.
    EXPECT_EQ(GetPixel(dc, (cur.left + cur.right) / 2, t.bandHeight), face);
    EXPECT_EQ(GetPixel(dc, (cur.left + cur.right) / 2, t.bandHeight - 1), face);
    const RECT other = t.tabs[0]->rect;
    // Tab 0 is not current, so the light line runs on below it.
    EXPECT_EQ(GetPixel(dc, (other.left + other.right) / 2, t.bandHeight), GetSysColor(COLOR_BTNHIGHLIGHT));
    ReleaseDC(strip, dc);
    SetFocus(strip);
    savePicture("controls-tabstrip-focused");
    // The module's value outlives this strip, so it is put back after both looks have been saved.
    const int saved = Module().versionQuery;
    // With 0 drawLine hands the disabled text to drawGrayText, and with 1 it draws the light and
    // grey copies itself.
    for (int query : {0, 1}) {
        Module().versionQuery = query;
        EnableWindow(strip, FALSE);
        savePicture(std::string("controls-tabstrip-disabled-") + (query ? "version-query" : "legacy"));
        EnableWindow(strip, TRUE);
    }
    Module().versionQuery = saved;
    ShowWindow(strip, SW_HIDE);
    HWND v = make(120, 20, 300, 200, TCXS_VERTICAL);
    add(v, {u"Paper", u"Finishing", u"Layout"});
    send(v, TCXM_SETCURSEL, 2);
    // Vertical tabs of one row follow each other downward, so tab 1 starts one tab height plus the
    // 5 pixel inset from the top.
    EXPECT_EQ(data(v).tabs[1]->rect.top, data(v).tabHeight + 5);
    EXPECT_EQ(inParent(v).left, 120 - data(v).tabWidth) << "the band grows leftward";
    savePicture("controls-tabstrip-vertical");
}

}  // namespace
}  // namespace uic::test
