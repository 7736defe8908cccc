// The numeric items over real edits, spinners and up-down controls in a
// fixture page: typing, stepping and the arrows reach the setting; the paper
// fields convert through the model's units; the limits show in either unit.
#include "engine/engine_test.h"

#include "controls/spinner.h"

#include <dxtest/input.h>
#include <dxtest/root.h>
#include <win/commctrl.h>
#include <win/ini.h>
#include <win/modules.h>
#include <win/user.h>

#include <algorithm>
#include <string>
#include <vector>

namespace uic::test {
namespace {

constexpr char16_t kPrefix[] = u"DORVAXC_4_0_1_13";
// Must match the class that registerSpinnerClass makes from kPrefix, or the spinner windows cannot
// be created.
constexpr char16_t kSpinnerClass[] = u"DORVAXC_4_0_1_13_SPINNER";

// The model's paper answers of the fixture host.
LONG gInches = 0;
// Read at each call, so a test can switch the unit while its page stays open.
LONG inches(const ds::HostObject*, BYTE*) noexcept { return gInches; }
LONG resolution(const ds::HostObject*, BYTE*) noexcept { return 300; }
// At 300 units per inch the widths are 98.4 to 297.0 mm and the heights below 148.0 to 431.8 mm;
// the expected texts in the tests follow from these.
LONG minWidth(const ds::HostObject*, BYTE*) noexcept { return 1162; }
LONG maxWidth(const ds::HostObject*, BYTE*) noexcept { return 3508; }
LONG minHeight(const ds::HostObject*, BYTE*) noexcept { return 1748; }
LONG maxHeight(const ds::HostObject*, BYTE*) noexcept { return 5100; }

// The page hands its controls' notifications to the items, as the page
// procedure does.
std::vector<ItemDescription>* gItems = nullptr;
PageData* gData = nullptr;

LRESULT CALLBACK pageProc(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
    // Controls already send notifications while they are being created, before makeFamily has set
    // both pointers; those are passed over.
    if (gItems && gData && (m == WM_COMMAND || m == WM_NOTIFY)) {
        for (const ItemDescription& item : *gItems) {
            // A stored change is refreshed, as the page's refresh pass does.
            if (m == WM_COMMAND && itemOwnsControl(&item, gData, LOWORD(wp)) &&
                itemCommand(w, &item, gData, LOWORD(wp), HIWORD(wp), 0) != 0)
                itemRefresh(w, &item, gData);
            // Each item gets the notification and sorts it out by id and code. The answer is
            // dropped, so the up-down control gets the default reply.
            if (m == WM_NOTIFY) itemNotify(w, &item, gData, reinterpret_cast<const NMHDR*>(lp));
        }
    }
    return DefWindowProcW(w, m, wp, lp);
}

class NumericItems : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A window class can be registered once per process, so the static keeps later tests from
        // trying again.
        static const bool registered = [] {
            WNDCLASSW c{};
            c.lpfnWndProc = &pageProc;
            c.lpszClassName = u"NumericTestPage";
            c.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
            return RegisterClassW(&c) != 0 && registerSpinnerClass(GetModuleHandleW(nullptr), kPrefix) != 0;
        }();
        ASSERT_TRUE(registered);
        auto& s = sheet->sheet().services();
        auto put = [&](ds::ServicesSlot slot, LONG (*fn)(const ds::HostObject*, BYTE*) noexcept) {
            s.slots[static_cast<int>(slot)] = reinterpret_cast<void*>(fn);
        };
        put(ds::ServicesSlot::piGetPaperUnits, &inches);
        put(ds::ServicesSlot::piGetPaperResolution, &resolution);
        put(ds::ServicesSlot::piGetMinPaperWidth, &minWidth);
        put(ds::ServicesSlot::piGetMaxPaperWidth, &maxWidth);
        put(ds::ServicesSlot::piGetMinPaperHeight, &minHeight);
        put(ds::ServicesSlot::piGetMaxPaperHeight, &maxHeight);
        // Tests change the unit and the separator decides the texts, so both are set to known
        // values before each test.
        gInches = 0;
        WriteProfileStringW(u"Intl", u"sDecimal", u".");
    }
    void TearDown() override {
        // Cleared before the window goes, so that messages sent during its destruction do not
        // reach the items.
        gItems = nullptr;
        gData = nullptr;
        if (pageWindow) DestroyWindow(pageWindow);
        EngineTest::TearDown();
    }
    // A page holding the family of `item` with the spinner's creation text.
    HWND familyPage(LONG type, LPCWSTR spinnerText, DWORD spinnerStyle = 0, bool upDown = false) {
        // The edit is 1003 and the setting is the one the tests read and write as index 4. The
        // type is replaced below to choose copies, paper width or limits.
        items = {item(1003, 0, codeAt(4))};
        items[0].typeId = type;
        return makeFamily(spinnerText, spinnerStyle, upDown);
    }
    HWND makeFamily(LPCWSTR spinnerText, DWORD spinnerStyle, bool upDown) {
        pageWindow = CreateWindowExW(0, u"NumericTestPage", u"", WS_POPUP | WS_VISIBLE, 30, 30, 160, 50, nullptr, nullptr,
                                     nullptr, nullptr);
        edit = child(u"Edit", u"", WS_TABSTOP, 10, 12, 60, 22, 1003, WS_EX_CLIENTEDGE);
        // The up-down control first: the spinner finds it at its creation.
        if (upDown) child(u"msctls_updown32", u"", 0, 100, 10, 16, 26, 1005);
        // In the texts used here the numbers are minimum, maximum, step, decimals, deferred and
        // the edit's id, with the up-down control's id last where there is one. The paper fields
        // pass 0,0 as the range because the update sets it from the model.
        spin = child(kSpinnerClass, spinnerText, spinnerStyle, 72, 10, 16, 26, 1004);
        // Set after the controls exist, which keeps their creation out of pageProc.
        gItems = &items;
        gData = d();
        return pageWindow;
    }
    HWND child(LPCWSTR cls, LPCWSTR text, DWORD style, int x, int y, int w, int h, INT id, DWORD ex = 0) {
        return CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, pageWindow,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    std::u16string text(HWND w = nullptr) {
        WCHAR b[64];
        GetWindowTextW(w ? w : edit, b, 64);
        return b;
    }
    INT update() {
        const INT r = itemUpdate(pageWindow, &items[0], d(), 0);
        // UpdatingMark must have put the flag back on whichever way the update returned.
        EXPECT_EQ(d()->flags & kLoadingItem, 0u) << "the update mark is gone";
        return r;
    }
    static void pump() {
        MSG msg;
        // The items post some messages, such as the new value after a step, so results are
        // complete once the queue is empty.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    void key(WORD vk) {
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wVk = in[1].ki.wVk = vk;
        in[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, in, sizeof(INPUT));
        pump();
    }
    void type(std::u16string_view chars) {
        // Focus is set just when it is missing, since gaining it moves the caret or selects the
        // text and would change where the characters go.
        if (GetFocus() != edit) SetFocus(edit);
        for (char16_t c : chars) {
            dxtest::typeChar(c);
            // Emptying the queue after each character lets its change be stored and refreshed
            // before the next one arrives, as with a real user.
            pump();
        }
    }
    void click(HWND w, POINT client) {
        ClientToScreen(w, &client);
        for (DWORD button : {DWORD{MOUSEEVENTF_LEFTDOWN}, DWORD{MOUSEEVENTF_LEFTUP}}) {
            INPUT in{};
            in.type = INPUT_MOUSE;
            // Absolute mouse positions run over 65536 steps per screen. On a screen 1024 wide a
            // pixel spans 64 of them, so adding 32 aims at its middle and not at its edge. By now
            // client holds screen coordinates.
            in.mi.dx = client.x * 65536 / GetSystemMetrics(SM_CXSCREEN) + 32;
            in.mi.dy = client.y * 65536 / GetSystemMetrics(SM_CYSCREEN) + 32;
            in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
            SendInput(1, &in, sizeof(INPUT));
            pump();
        }
    }
    void selectAll() { SendMessageW(edit, EM_SETSEL, 0, -1); }

    dxtest::MachineRoot root;  // its win.ini holds the regional settings
    std::vector<ItemDescription> items;
    HWND pageWindow = nullptr, edit = nullptr, spin = nullptr;
};

TEST_F(NumericItems, TheCopiesFieldStoresWhatIsTypedAndStepped) {
    familyPage(9, u"1,999,1,0,0,1003");
    set(4, 1);
    EXPECT_EQ(itemUpdate(pageWindow, &items[0], d(), 1), 1) << "the first update only clears the mark";
    // This pass loads the field, since the first one returned before familyUpdate.
    update();
    EXPECT_EQ(text(), u"1");
    EXPECT_EQ(SendMessageW(spin, SPM_GETLOADED, 0, 0), 1);
    SetFocus(edit);
    EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), 0) << "focus puts the caret at the start";
    // Selecting the text makes the next character replace it; otherwise 3 would go in front of the
    // 1.
    selectAll();
    type(u"3");
    EXPECT_EQ(at(4), 3);
    selectAll();
    type(u"0");
    EXPECT_EQ(text(), u"1") << "corrected to the minimum";
    EXPECT_EQ(at(4), 1);
    key(VK_UP);
    key(VK_UP);
    EXPECT_EQ(text(), u"3");
    EXPECT_EQ(at(4), 3) << "the arrows step the setting";
    set(4, 9);
    itemRefresh(pageWindow, &items[0], d());
    EXPECT_EQ(text(), u"9") << "a refresh reloads a field that does not defer";
    // The caret goes behind the 9, so the typed 5 makes 95.
    SendMessageW(edit, EM_SETSEL, 1, 1);
    type(u"5");
    EXPECT_EQ(at(4), 95) << "the next change after the update is stored";
    EXPECT_TRUE(dx::saveWindowPng(pageWindow, (pictureDir() / "controls_numeric_copies.png").string()));
}

// The user empties the field and types the number they want: each digit
// goes where they type it, and what they typed is stored; a field left
// empty, or past a limit, shows the stored limit once it is left.
TEST_F(NumericItems, AnEmptiedFieldTakesTheNumberTypedNext) {
    const struct {
        std::u16string typed;
        bool leave;
        LONG stored;
        std::u16string shown;
    } cases[] = {
        {u"2", false, 2, u"2"},     {u"12", false, 12, u"12"}, {u"7", true, 7, u"7"},
        {u"", true, 1, u"1"},       {u"0", true, 1, u"1"},
        {u"05", false, 5, u"5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
        familyPage(9, u"1,999,1,0,0,1003");
        // The button exists to take the focus away, which sends the edit EN_KILLFOCUS and so runs
        // correctLeftText.
        HWND other = child(u"Button", u"x", WS_TABSTOP, 120, 10, 30, 20, 1100);
        set(4, 5);
        update();
        SetFocus(edit);
        pump();
        key(VK_END);
        // Deleting the 5 leaves an empty field, which counts as the minimum: 1 is stored, but the
        // text stays empty while the edit has the focus. Typing 12 then stores 1 and 12 in turn.
        key(VK_BACK);
        type(c.typed);
        if (c.leave) {
            SetFocus(other);
            pump();
        }
        EXPECT_EQ(at(4), c.stored);
        EXPECT_EQ(text(), c.shown);
        // TearDown destroys just the last page, so each case removes its own and clears the
        // handle.
        DestroyWindow(pageWindow);
        pageWindow = nullptr;
    }
}

TEST_F(NumericItems, APaperWidthShowsAndStoresTheUsersUnit) {
    familyPage(33, u"0,0,10,1,1,1003");
    set(4, 2480);
    update();
    // 2480 * 2540 / 3000 rounds to 2100, shown with one decimal.
    EXPECT_EQ(text(), u"210.0");
    SetFocus(edit);
    pump();
    // The limits 1162 and 3508 in tenths of a millimetre; they replace the 0,0 of the creation
    // text.
    EXPECT_EQ(SendMessageW(spin, SPM_GETMIN, 0, 0), 984);
    EXPECT_EQ(SendMessageW(spin, SPM_GETMAX, 0, 0), 2970);
    EXPECT_EQ(at(4), 2480) << "loading an unchanged value stores nothing new";
    selectAll();
    type(u"5");
    // With one decimal a typed 5 is 50 tenths of a millimetre, or 59 device units, and the clamp
    // raises it to 1162.
    EXPECT_EQ(at(4), 1162);
    type(u"0");
    EXPECT_EQ(text(), u"50") << "deferred: the text stays as typed";
    EXPECT_EQ(at(4), 1162) << "clamped to the minimum width of 98.4 mm";
    EXPECT_TRUE(dx::saveWindowPng(pageWindow, (pictureDir() / "controls_numeric_paper_width_mm.png").string()));
}

TEST_F(NumericItems, InInchesAStepOfTenMovesAHundredthOfAnInchTenTimes) {
    gInches = 1;
    familyPage(33, u"0,0,10,2,1,1003");
    set(4, 2480);
    update();
    // 2480 * 1000 / 3000 rounds to 827, shown with two decimals.
    EXPECT_EQ(text(), u"8.27");
    EXPECT_EQ(SendMessageW(spin, SPM_GETMIN, 0, 0), 387);
    EXPECT_EQ(SendMessageW(spin, SPM_GETMAX, 0, 0), 1169);
    // The spinner is 26 high, so a click at 4 lands on its upper half and steps up.
    click(spin, {8, 4});
    EXPECT_EQ(text(), u"8.37");
    // 827 plus the step of 10 is 837, and 837 * 3000 / 1000 is 2511.
    EXPECT_EQ(at(4), 2511) << "0.10 in further, through the edit's change";
    EXPECT_TRUE(dx::saveWindowPng(pageWindow, (pictureDir() / "controls_numeric_paper_width_in.png").string()));
}

TEST_F(NumericItems, ThePaperLimitsReadInEitherUnit) {
    pageWindow = CreateWindowExW(0, u"NumericTestPage", u"", WS_POPUP | WS_VISIBLE, 30, 30, 260, 70, nullptr, nullptr,
                                 nullptr, nullptr);
    int x = 10;
    for (INT id : {1010, 1011, 1012, 1013}) {
        child(u"Static", u"", 0, x, 10, 50, 20, id);
        x += 60;
    }
    // One item covers two windows: 1010 and 1012 hold the minimum, and the maximum is the next id.
    items = {item(1010), item(1012)};
    items[0].typeId = 32;
    items[1].typeId = 30;
    // The same windows serve both units, so the second round also shows that old numbers are
    // replaced. The height limit 1748 reads 1480, then 583.
    for (LONG unit : {0, 1}) {
        gInches = unit;
        for (const ItemDescription& it : items) itemRefresh(pageWindow, &it, d());
        std::vector<std::u16string> shown;
        for (INT id : {1010, 1011, 1012, 1013}) shown.push_back(text(GetDlgItem(pageWindow, id)));
        EXPECT_EQ(shown, unit ? (std::vector<std::u16string>{u"387", u"1169", u"583", u"1700"})
                              : (std::vector<std::u16string>{u"984", u"2970", u"1480", u"4318"}));
    }
    items[0].hideCondition = kAlways;
    itemRefresh(pageWindow, &items[0], d());
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(pageWindow, 1010)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(pageWindow, 1011)));
    // 1013 is checked and not 1012, because forGroup also takes the window after the maximum,
    // which is 1012 on this page without labels.
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(pageWindow, 1013))) << "the height's field is another group";
}

TEST_F(NumericItems, AHiddenItemKeepsItsSetting) {
    familyPage(9, u"1,999,1,0,0,1003");
    items[0].eventId = 5;
    items[0].hideCondition = kAlways;
    // Differs from the setting of 3, so the test can tell the shown text from the stored value.
    items[0].hiddenValue = 7;
    set(4, 3);
    update();
    EXPECT_EQ(at(4), 3);
    EXPECT_EQ(text(), u"7") << "only the hidden edit's text changes";
    EXPECT_FALSE(IsWindowVisible(edit));
    EXPECT_FALSE(IsWindowVisible(spin));
    const std::vector<LONG> codes = host().codesOf(5);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), LONG{IE_HIDDEN}), 1);
    // The text is written before IE_HIDDEN is raised, so the hidden event comes last.
    EXPECT_EQ(codes.back(), IE_HIDDEN) << "the text's own changes were told as changes during the update";
}

// A dialog updates its items before it shows: the conditions still hide and
// show the fields by their own visible style.
TEST_F(NumericItems, ConditionsHoldOnAPageNotYetShown) {
    const struct {
        LONG type;
        ConditionWord hide;
        bool shownBefore, shownAfter;
    } cases[] = {{33, kAlways, true, false}, {33, 0, false, true}, {32, kAlways, true, false}, {32, 0, false, true}};
    // Types 33 and 32 go through different code, familyUpdate and paperRange, and both must go by
    // the window's own style. For type 32 the edit and the spinner window act as minimum and
    // maximum.
    for (const auto& c : cases) {
        familyPage(c.type, u"0,0,10,1,1,1003");
        items[0].hideCondition = c.hide;
        ShowWindow(pageWindow, SW_HIDE);
        // Sets the edit's own style while the page is hidden, which is the state a dialog has
        // before it shows.
        ShowWindow(edit, c.shownBefore ? SW_SHOWNA : SW_HIDE);
        update();
        // IsWindowVisible also asks the parents, so the page must be shown before the edit can be
        // judged.
        ShowWindow(pageWindow, SW_SHOWNA);
        EXPECT_EQ(IsWindowVisible(edit) != FALSE, c.shownAfter) << c.type << " " << c.shownBefore;
        if (c.type == 33 && c.shownAfter) {
            // 98.4 mm is the minimum width of 1162 units, to which the setting is clamped.
            EXPECT_EQ(text(), u"98.4") << "the field is loaded as it shows";
        }
        DestroyWindow(pageWindow);
        pageWindow = nullptr;
    }
}

TEST_F(NumericItems, ALockedItemDisablesAllThreeOnce) {
    familyPage(9, u"1,999,1,0,0,1003,1005", 0, true);
    items[0].eventId = 5;
    addLockedControl(d(), 1003);
    set(4, 2);
    update();
    // The second update finds the edit disabled already and must raise no further event.
    update();
    EXPECT_FALSE(IsWindowEnabled(edit));
    EXPECT_FALSE(IsWindowEnabled(spin));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(pageWindow, 1005)));
    std::vector<LONG> codes = host().codesOf(5);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), LONG{IE_DISABLED}), 1);
}

TEST_F(NumericItems, ADeferredFieldKeepsWhatWasTypedUntilDefaults) {
    familyPage(9, u"1,999,1,0,1,1003");
    set(4, 4);
    update();
    EXPECT_EQ(text(), u"4");
    SetFocus(edit);
    pump();
    selectAll();
    type(u"12");
    EXPECT_EQ(at(4), 12);
    set(4, 5);
    // resetLoaded leaves a deferred spinner's mark alone, so the 5 in the setting does not reach
    // the text yet.
    itemRefresh(pageWindow, &items[0], d());
    EXPECT_EQ(text(), u"12") << "deferred: loaded once";
    EXPECT_EQ(itemSetDefault(pageWindow, &items[0], d(), 1, nullptr), 1);
    EXPECT_EQ(SendMessageW(spin, SPM_GETLOADED, 0, 0), 0) << "Defaults clears the mark";
    // With the mark cleared the refresh loads again, and the typed 12 gives way to the setting.
    itemRefresh(pageWindow, &items[0], d());
    EXPECT_EQ(text(), u"5");
}

TEST_F(NumericItems, AClickOnTheUpDownControlStepsTheSetting) {
    familyPage(9, u"1,999,1,0,0,1003,1005", 0, true);
    set(4, 5);
    update();
    HWND ud = GetDlgItem(pageWindow, 1005);
    RECT r{};
    GetClientRect(ud, &r);
    // A click near the top of the control sends UDN_DELTAPOS to the page, and numericNotify turns
    // it into a step from 5 to 6.
    click(ud, {r.right / 2, 3});
    pump();
    EXPECT_EQ(at(4), 6);
    // deltaStep posts the value to the spinner, so this holds after the queue has been emptied,
    // unlike the setting, which is stored at once.
    EXPECT_EQ(SendMessageW(spin, SPM_GETVALUE, 0, 0), 6);
}

}  // namespace
}  // namespace uic::test
