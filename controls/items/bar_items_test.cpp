// The scroll bar and trackbar items on a real sheet page: the record read
// from the bar's text, the value text, the stores of every scroll code left
// to right and reversed, the companions, and clicks and drags by SendInput.
#include "items/bar_record.h"
#include "items/builtin_types.h"
#include "items/item_test_support.h"

#include "controls/rtl_layout.h"
#include "controls/sheet_window.h"

#include <win/commctrl.h>
#include <win/ini.h>
#include <win/strings.h>
#include <win/user_controls.h>

#include <string>

namespace uic {
namespace {

// Each test opens one sheet page with four bar items and changes a setting either through real
// mouse and keyboard input or by calling the item's handlers directly. It then compares the stored
// setting with what the bar and its companion texts show. The fixture fills the item table before
// a page is opened, and the tests rely on its order when they pass an index to update. The last
// three tests need no page: they check the text formatting, the text parsing and the rows of the
// type table.
constexpr LONG kDarkness = 600, kDarknessText = 12531, kContrast = 620, kContrastText = 630, kGamma = 640,
               kSharpness = 650;
// Each item gets a code of its own, so a store through one bar cannot change the setting another
// test step reads.
const LONG kDarknessCode = test::codeAt(0), kContrastCode = test::codeAt(4), kGammaCode = test::codeAt(8),
           kSharpnessCode = test::codeAt(12);

// Returns at most 79 characters. The buffer starts zeroed, so a window without text gives an empty
// string.
std::u16string textOf(HWND w) {
    WCHAR t[80] = {};
    GetWindowTextW(w, t, 80);
    return t;
}

// The index in items is the index update takes: 0 darkness (scroll bar with a value text), 1
// contrast (trackbar with a value text), 2 gamma (plain scroll bar), 3 sharpness (plain trackbar).
class Bars : public test::ItemSheetTest {
protected:
    void SetUp() override {
        test::ItemSheetTest::SetUp();
        items = {test::itemOf(22, kDarkness, kDarknessCode), test::itemOf(40, kContrast, kContrastCode),
                 test::itemOf(11, kGamma, kGammaCode), test::itemOf(39, kSharpness, kSharpnessCode)};
        engine->sheet().working()[0] = 20;  // the darkness starts at 20
    }
    // The sheet's block may still point at this fixture's rtl, so the pointer is cleared while the
    // sheet exists, before the base class tears down.
    void TearDown() override {
        setReadingOrder(false);
        test::ItemSheetTest::TearDown();
    }
    // Does nothing until a sheet window exists, so call it after open. Only the address of rtl is
    // stored, and bars already set up need a first update before they are marked as reversed.
    void setReadingOrder(bool on) {
        if (!sheet || !IsWindow(sheet)) return;
        SheetBlockLock block(sheet);
        if (block) block->layout = on ? &rtl : nullptr;
    }
    LONG scrollPos(LONG id) { return GetScrollPos(control(id), SB_CTL); }
    // Names the arrow by its place on the screen, three pixels inside the edge. In a reversed bar
    // this arrow lowers the value.
    POINT rightArrow(LONG id) {
        const RECT r = rectOf(id);
        return {r.right - 3, (r.top + r.bottom) / 2};
    }
    POINT leftArrow(LONG id) {
        const RECT r = rectOf(id);
        return {r.left + 3, (r.top + r.bottom) / 2};
    }
    RtlState rtl{0, 1, 5};
};

TEST_F(Bars, ValueTextArrowAndPageClicksOfTheScrollBar) {
    open(400);
    EXPECT_EQ(textOf(control(kDarknessText)), u"20%");
    INT low = 0, high = 0;
    GetScrollRange(control(kDarkness), SB_CTL, &low, &high);
    EXPECT_EQ(low, -50);
    EXPECT_EQ(high, 50);
    EXPECT_EQ(scrollPos(kDarkness), 20);

    click(rightArrow(kDarkness));
    EXPECT_EQ(value(kDarknessCode), 21);
    EXPECT_EQ(textOf(control(kDarknessText)), u"21%");
    EXPECT_EQ(scrollPos(kDarkness), 21);

    // A page click right of the thumb from 45 stops at the maximum.
    set(kDarknessCode, 45);
    // set changes the setting alone; the update brings the bar to 45 before the mouse uses it.
    update(0);
    const RECT r = rectOf(kDarkness);
    // Left of the arrow button but right of the thumb, so the bar pages: 45 + 10 is 55, held at
    // 50.
    click({r.right - 20, (r.top + r.bottom) / 2});
    EXPECT_EQ(value(kDarknessCode), 50);
    EXPECT_EQ(textOf(control(kDarknessText)), u"50%");

    // The record was read once: a new text moves nothing.
    SetWindowTextW(control(kDarkness), u"0,10,1,0,0,0,0,0,0");
    update(0);
    GetScrollRange(control(kDarkness), SB_CTL, &low, &high);
    EXPECT_EQ(low, -50);
    EXPECT_EQ(high, 50);
    // Already at 50, the step right is held there. Had the new text been read, the maximum would
    // now be 10.
    click(rightArrow(kDarkness));
    EXPECT_EQ(value(kDarknessCode), 50);
    click(leftArrow(kDarkness));
    EXPECT_EQ(value(kDarknessCode), 49);
    EXPECT_EQ(workingValue(0), 20) << "the host's copy changes on OK only";
    pressOk();
    EXPECT_EQ(workingValue(0), 49);
}

TEST_F(Bars, ThumbDragStoresEveryPosition) {
    open(400);
    set(kGammaCode, 0);
    update(2);
    const RECT r = rectOf(kGamma);
    const LONG y = (r.top + r.bottom) / 2;
    const LONG arrow = GetSystemMetrics(SM_CXHSCROLL);
    // At value 0 the thumb lies against the left arrow, so a point three pixels past that arrow is
    // on the thumb.
    mouse({r.left + arrow + 3, y});
    mouse({r.left + arrow + 3, y}, MOUSEEVENTF_LEFTDOWN);
    std::vector<LONG> seen;
    // Stops short of the right arrow: at the end of the track the value would repeat and the
    // strict comparison below would fail.
    for (LONG x = r.left + arrow + 13; x < r.right - arrow - 20; x += 15) {
        mouse({x, y});
        seen.push_back(value(kGammaCode));
    }
    mouse({r.right - arrow - 25, y}, MOUSEEVENTF_LEFTUP);
    // Without enough samples the loop below would pass having compared almost nothing.
    ASSERT_GE(seen.size(), 5u);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]) << i;
    EXPECT_EQ(scrollPos(kGamma), value(kGammaCode));
}

// Codes 0-8 from the minimum, 45 and the maximum, left to right and
// reversed; the thumb codes carry position 30.
TEST_F(Bars, EveryScrollCodeInBothDirections) {
    open(400);
    // ltr and rtl hold the expected value for each entry of starts, in the same order.
    struct Case {
        LONG code;
        LONG ltr[3];
        LONG rtl[3];
    };
    // Reversal swaps the line codes 0 and 1 and the page codes 2 and 3: code 3 from 45 gives 50
    // left to right (55 held at the maximum) but 35 reversed. The thumb codes 4 and 5 mirror the
    // position within -50 to 50, so 30 becomes -30. Codes 6 and 7 go to the minimum and maximum in
    // both directions, and 8 stores nothing.
    const Case cases[] = {
        {0, {-50, 44, 49}, {-49, 46, 50}},   {1, {-49, 46, 50}, {-50, 44, 49}},
        {2, {-50, 35, 40}, {-40, 50, 50}},   {3, {-40, 50, 50}, {-50, 35, 40}},
        {4, {30, 30, 30}, {-30, -30, -30}},  {5, {30, 30, 30}, {-30, -30, -30}},
        {6, {-50, -50, -50}, {-50, -50, -50}}, {7, {50, 50, 50}, {50, 50, 50}},
        {8, {-50, 45, 50}, {-50, 45, 50}},
    };
    const LONG starts[] = {-50, 45, 50};
    for (bool reversed : {false, true}) {
        setReadingOrder(reversed);
        for (const Case& c : cases) {
            for (int s = 0; s < 3; ++s) {
                set(kDarknessCode, starts[s]);
                // Cleared for each case, so the changed flag checked below can come only from this
                // command.
                d->flags = 0;
                const LONG want = reversed ? c.rtl[s] : c.ltr[s];
                // The handler is called directly and starts from the setting, so the bar needs no
                // update first. Position 30 goes with every code, but only 4 and 5 may use it.
                const INT answer = itemCommand(page, &items[0], d, kDarkness, c.code, 30);
                EXPECT_EQ(value(kDarknessCode), want) << c.code << " from " << starts[s] << " reversed " << reversed;
                // A command that leaves the value alone, such as a line left from -50, must answer
                // 0 and leave the flag clear.
                EXPECT_EQ(answer, want != starts[s] ? 1 : 0) << c.code;
                EXPECT_EQ((d->flags & kChangedThisPass) != 0, want != starts[s]) << c.code;
            }
        }
    }
    // The thumb position is a signed 16-bit half.
    setReadingOrder(false);
    set(kDarknessCode, 0);
    // The cast makes -20 arrive as 65516. Taken unsigned it would lie far above the maximum of 50,
    // so the handler has to extend the sign of the low 16 bits.
    itemCommand(page, &items[0], d, kDarkness, SB_THUMBTRACK, static_cast<INT>(static_cast<WORD>(-20)));
    EXPECT_EQ(value(kDarknessCode), -20);
}

TEST_F(Bars, ReadingOrderRunsHorizontalBarsFromTheRight) {
    open(400);
    setReadingOrder(true);
    // The page was opened left to right, so the first update is repeated with its flag set to make
    // the bars take up the new direction.
    for (size_t i = 0; i < items.size(); ++i) itemUpdate(page, &items[i], d, 1);  // as a first update would
    EXPECT_NE(GetPropW(control(kDarkness), reinterpret_cast<LPCWSTR>(kReversedBarProperty)), nullptr);
    set(kDarknessCode, 20);
    update(0);
    click(leftArrow(kDarkness));
    EXPECT_EQ(value(kDarknessCode), 21);
    click(rightArrow(kDarkness));
    EXPECT_EQ(value(kDarknessCode), 20);

    // A reversed trackbar at its maximum: End moves the thumb to the
    // control's own end, which the store puts back.
    set(kContrastCode, 100);
    update(1);
    HWND contrast = control(kContrast);
    EXPECT_EQ(SendMessageW(contrast, TBM_GETPOS, 0, 0), 100);
    SetFocus(contrast);
    key(VK_END);
    EXPECT_EQ(value(kContrastCode), 100);
    EXPECT_EQ(SendMessageW(contrast, TBM_GETPOS, 0, 0), 100);
    set(kContrastCode, 60);
    update(1);
    // Home stores the minimum even in a reversed bar, just as End stores the maximum; only line,
    // page and thumb codes depend on direction.
    key(VK_HOME);
    EXPECT_EQ(value(kContrastCode), 0);
    EXPECT_EQ(SendMessageW(contrast, TBM_GETPOS, 0, 0), 0);
    set(kGammaCode, 20);
    set(kSharpnessCode, 5);
    update(2);
    update(3);
    EXPECT_EQ(scrollPos(kGamma), 20) << "the owner reads its own value";
    picture("controls_bars_reversed");

    // destroy frees the record and takes the reversal away.
    itemDestroy(page, &items[0], d);
    EXPECT_EQ(GetPropW(control(kDarkness), u"DSS"), nullptr);
    EXPECT_EQ(GetPropW(control(kDarkness), reinterpret_cast<LPCWSTR>(kReversedBarProperty)), nullptr);
}

TEST_F(Bars, TrackbarSetUpFromItsText) {
    open(400);
    HWND contrast = control(kContrast);
    EXPECT_EQ(SendMessageW(contrast, TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessageW(contrast, TBM_GETRANGEMAX, 0, 0), 100);
    EXPECT_EQ(SendMessageW(contrast, TBM_GETPAGESIZE, 0, 0), 10);
    // Eleven ticks over 0 to 100 is one every 10, with both ends counted.
    EXPECT_EQ(SendMessageW(contrast, TBM_GETNUMTICS, 0, 0), 11);
    EXPECT_EQ(textOf(control(kContrastText)), u"0.0%");
    SetFocus(contrast);
    // One page is 10 units, and with one decimal a setting of 10 reads 1.0%.
    key(VK_NEXT);
    EXPECT_EQ(value(kContrastCode), 10);
    EXPECT_EQ(textOf(control(kContrastText)), u"1.0%");
    key(VK_RIGHT);
    EXPECT_EQ(value(kContrastCode), 11);
    EXPECT_EQ(textOf(control(kContrastText)), u"1.1%");
}

// Types 22 and 40 hide, disable and lock their companions with the bar; a
// companion without a window (639) is passed over.
TEST_F(Bars, CompanionsFollowTheBar) {
    // Set before open, so the page's first update already finds the item disabled.
    items[1].disableCondition = kAlways;
    // While disabled, the item takes this value: the setting becomes 40, the trackbar moves there
    // and the text reads 4.0%.
    items[1].disabledValue = 40;
    open(400);
    const LONG companions[] = {kContrastText, 631, 632};
    EXPECT_FALSE(IsWindowEnabled(control(kContrast)));
    for (LONG id : companions) EXPECT_FALSE(IsWindowEnabled(control(id))) << id;
    EXPECT_EQ(value(kContrastCode), 40);
    EXPECT_EQ(SendMessageW(control(kContrast), TBM_GETPOS, 0, 0), 40);
    EXPECT_EQ(textOf(control(kContrastText)), u"4.0%");
    picture("controls_bars_disabled");

    items[1].disableCondition = nullptr;
    update(1);
    EXPECT_TRUE(IsWindowEnabled(control(kContrast)));
    for (LONG id : companions) EXPECT_TRUE(IsWindowEnabled(control(id))) << id;

    // The lock disables the bar and its companions at once but lasts only until the next update,
    // which judges the item's conditions afresh.
    EXPECT_EQ(itemLock(page, &items[1], d), 1);
    EXPECT_FALSE(IsWindowEnabled(control(kContrast)));
    for (LONG id : companions) EXPECT_FALSE(IsWindowEnabled(control(id))) << id;
    update(1);
    EXPECT_TRUE(IsWindowEnabled(control(kContrast))) << "unlocked by the update";

    items[1].hideCondition = kAlways;
    update(1);
    EXPECT_FALSE(IsWindowVisible(control(kContrast)));
    for (LONG id : companions) EXPECT_FALSE(IsWindowVisible(control(id))) << id;
    items[1].hideCondition = nullptr;
    update(1);
    EXPECT_TRUE(IsWindowVisible(control(kContrast)));
    for (LONG id : companions) EXPECT_TRUE(IsWindowVisible(control(id))) << id;

    // Locked by the restricted sheet's set: bar and companions together.
    addLockedControl(d, kDarkness);
    // Unlike itemLock above, membership in the locked set is applied by the update itself, so the
    // bar stays disabled after it.
    update(0);
    EXPECT_FALSE(IsWindowEnabled(control(kDarkness)));
    EXPECT_FALSE(IsWindowEnabled(control(kDarknessText)));
}

TEST_F(Bars, PicturesAtMinimumMiddleAndMaximum) {
    open(400);
    // The number scales each range: darkness runs -50, 0, 50, contrast and gamma 0, 50, 100, and
    // sharpness 0, 10, 20.
    const std::pair<const char*, LONG> positions[] = {{"min", 0}, {"middle", 1}, {"max", 2}};
    for (auto [name, at] : positions) {
        set(kDarknessCode, -50 + 50 * at);
        set(kContrastCode, 50 * at);
        set(kGammaCode, 50 * at);
        set(kSharpnessCode, 10 * at);
        for (size_t i = 0; i < items.size(); ++i) update(i);
        EXPECT_EQ(scrollPos(kDarkness), -50 + 50 * at);
        EXPECT_EQ(SendMessageW(control(kSharpness), TBM_GETPOS, 0, 0), 10 * at);
        picture(std::string("controls_bars_") + name);
    }
}

// The value text: decimals 0-3, values 20, -5 and 0, the suffix (0 is "%")
// and the user's separator.
TEST(BarValueText, DecimalsSuffixAndSeparator) {
    struct Case {
        LONG decimals, value, suffix;
        const char16_t* separator;
        const char16_t* text;
    };
    // The sign must survive a whole part of zero: -5 with two decimals is -0.05%, though -5 / 100
    // is 0. Decimals outside 1 to 3, such as 4 and -1, give the plain number, and a separator
    // longer than one character is written whole.
    const Case cases[] = {
        {0, 20, 0, u".", u"20%"},     {0, -5, 0, u".", u"-5%"},       {0, 0, 37, u".", u"0%"},
        {1, 20, 0, u".", u"2.0%"},    {1, -5, 0, u".", u"-0.5%"},     {1, 0, 0, u".", u"0.0%"},
        {2, 20, 37, u".", u"0.20%"},  {2, -5, 37, u".", u"-0.05%"},   {2, 0, 37, u".", u"0.00%"},
        {3, 20, 0, u".", u"0.020%"},  {3, -5, 0, u".", u"-0.005%"},   {3, 0, 0, u".", u"0.000%"},
        {1, -5, 0, u",", u"-0,5%"},   {2, 20, 'x', u",", u"0,20x"},  {0, 20, 'x', u",", u"20x"},
        {4, 20, 0, u".", u"20%"},     {-1, -5, 0, u".", u"-5%"},     {1, 20, 0, u"::", u"2::0%"},
    };
    for (const Case& c : cases) {
        BarRecord r{};
        r.decimals = c.decimals;
        r.suffix = c.suffix;
        WCHAR out[32];
        formatBarValue(r, c.value, c.separator, out, 32);
        EXPECT_EQ(std::u16string(out), c.text) << c.decimals << " " << c.value;
    }
    BarRecord r{};
    r.decimals = 3;
    WCHAR small[4];
    // The full text would be -123.456%; a capacity of 4 leaves three characters and the
    // terminating null.
    formatBarValue(r, -123456, u".", small, 4);
    EXPECT_EQ(std::u16string(small), u"-12");
    // The smallest LONG has no positive counterpart in a LONG, so its digits cannot be had by
    // plain negation.
    formatBarValue(r, LONG{-2147483647 - 1}, u".", small, 4);
    EXPECT_EQ(std::u16string(small), u"-21");
}

TEST(BarRecordText, TheTwoFieldOrdersAndBadTexts) {
    BarRecord s = parseBarText(u"-50,50,10,12531,0,0,0,0,37", false);
    EXPECT_EQ(s.minimum, -50);
    EXPECT_EQ(s.maximum, 50);
    EXPECT_EQ(s.page, 10);
    EXPECT_EQ(s.companion[0], 12531);
    EXPECT_EQ(s.suffix, 37);
    EXPECT_EQ(s.tickFrequency, 0);
    // The trackbar order has the tick frequency as its fourth field, which moves the companions
    // and all later fields one place on.
    BarRecord t = parseBarText(u"0,100,10,5,630,631,632,633,2,120", true);
    EXPECT_EQ(t.tickFrequency, 5);
    EXPECT_EQ(t.companion[3], 633);
    EXPECT_EQ(t.decimals, 2);
    EXPECT_EQ(t.suffix, 120);
    BarRecord e = parseBarText(u"10,400,10;99,99", false);
    EXPECT_EQ(e.maximum, 400);
    EXPECT_EQ(e.companion[0], 0) << "the ';' ends the text";
    // Characters other than digits are skipped inside a field, so "+1x0" reads as 10 and "a4b0" as
    // 40; an empty field is 0.
    BarRecord g = parseBarText(u"+1x0,a4b0,,", false);
    EXPECT_EQ(g.minimum, 10);
    EXPECT_EQ(g.maximum, 40);
    EXPECT_EQ(g.page, 0);
    // The clamp is on the size of the number, so the negative end is -2147483647 and not the
    // smallest LONG.
    BarRecord h = parseBarText(u"99999999999999999999,-99999999999999999999", false);
    EXPECT_EQ(h.minimum, 2147483647);
    EXPECT_EQ(h.maximum, -2147483647);
    std::u16string many;
    // A hundred fields against a record of ten: the tenth lands in the suffix and the rest must
    // not be written past the record.
    for (int i = 0; i < 100; ++i) many += u"7,";
    BarRecord m = parseBarText(many.c_str(), true);
    EXPECT_EQ(m.suffix, 7);
    BarRecord none = parseBarText(u"no digits at all", false);
    EXPECT_EQ(none.minimum, 0);
    EXPECT_EQ(parseBarText(nullptr, false).maximum, 0);
}

TEST(BarItemRows, TheTrackbarClassRowAndTheSlots) {
    EXPECT_TRUE(kItemTypeTable[39].registerClass(GetModuleHandleW(nullptr), u"BARTEST"));
    // Registering reported success yet left no class of that name, so there is nothing to
    // unregister. The test registers the class itself to see the row remove it.
    EXPECT_FALSE(kItemTypeTable[39].unregisterClass(GetModuleHandleW(nullptr), u"BARTEST"));
    WNDCLASSW c{};
    c.lpfnWndProc = DefWindowProcW;
    c.hInstance = GetModuleHandleW(nullptr);
    // The class name is the prefix given to the row followed by "_Trackbar".
    c.lpszClassName = u"BARTEST_Trackbar";
    ASSERT_NE(RegisterClassW(&c), 0);
    EXPECT_TRUE(kItemTypeTable[39].unregisterClass(GetModuleHandleW(nullptr), u"BARTEST"));
    WNDCLASSW gone{};
    EXPECT_FALSE(GetClassInfoW(GetModuleHandleW(nullptr), u"BARTEST_Trackbar", &gone));
    // Type 11 carries no companions and has no lock handler, while type 22 needs one to disable
    // its companions too.
    EXPECT_EQ(kItemTypeTable[11].lock, nullptr);
    EXPECT_NE(kItemTypeTable[22].lock, nullptr);
    // Row 39 alone handles the trackbar class, so row 40 leaves the slot empty.
    EXPECT_EQ(kItemTypeTable[40].registerClass, nullptr);
}

}  // namespace
}  // namespace uic
