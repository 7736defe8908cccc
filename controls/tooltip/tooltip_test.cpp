// The tooltip of a real property sheet whose page runs the core's page
// procedure: the pointer moves by SendInput, the ticks come from the
// message clock.
#include "controls/item_types.h"
#include "controls/module_frame.h"
#include "controls/page_data.h"
#include "controls/rtl_layout.h"
#include "controls/sheet_overrides.h"
#include "controls/sheet_window.h"
#include "controls/tooltip.h"

#include <controlstest/engine_fixture.h>
#include <controlstest/real_sheet.h>
#include <settings/services_table.h>
#include <dx/window_system.h>
#include <win/bitmaps.h>
#include <win/gdi.h>
#include <win/gdi_blits.h>
#include <win/gdi_text.h>
#include <win/modules.h>
#include <win/strings.h>
#include <win/user.h>
#include <win/user_input.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace uic {
namespace {

using test::EngineSheet;
using test::ScriptedType;

namespace fs = std::filesystem;

constexpr LONG kGroup = 500, kDuplex = 501, kCopies = 502, kDefaults = 503, kEdit = 504, kCollate = 505;
constexpr int kScreenWidth = 1024, kScreenHeight = 768;

fs::path pictureDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    auto dir = bin ? fs::path(bin).parent_path() / "test-output" : fs::temp_directory_path() / "controls-test-output";
    fs::create_directories(dir);
    return dir;
}

// An item type with a tip text of its own.
struct TipType {
    static constexpr INT kTypeId = 1002;
    static LPCWSTR tip(HWND, const ItemDescription*, PageData*, INT, POINT) noexcept { return u"From the type"; }
    static const ItemTypeRecord& record() {
        static const ItemTypeRecord r = [] {
            ItemTypeRecord t{};
            t.typeId = kTypeId;
            t.getTipText = &tip;
            return t;
        }();
        return r;
    }
};

ItemDescription item(LONG controlId, LONG typeId, LONG tipTextId, LONG eventId = 0) {
    ItemDescription i{};
    i.typeId = typeId;
    i.controlId = controlId;
    i.tipTextId = tipTextId;
    i.eventId = eventId;
    i.disabledValue = -1;
    i.hiddenValue = -1;
    i.settingCode = kNoSetting;
    return i;
}

HBITMAP dib(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

std::u16string text(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

class Tooltips : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(uiDllEntry(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr));
        ScriptedType::install();
        uiRegisterItemType(&TipType::record(), nullptr, nullptr);
        engine = std::make_unique<EngineSheet>(64);
        // A tip event carries its result behind the common words.
        engine->host().answer = [this](const ItemEvent& e) -> LONG_PTR {
            if (e.code == IE_GETTIPTEXT) const_cast<TipEvent&>(reinterpret_cast<const TipEvent&>(e)).result = hostTip;
            return 0;
        };
        items = {item(kGroup, ScriptedType::kTypeId, 9500),         item(kDuplex, TipType::kTypeId, 0),
                 item(kCopies, ScriptedType::kTypeId, 9502),        item(kDefaults, ScriptedType::kTypeId, 9503, 7),
                 item(kEdit, ScriptedType::kTypeId, 70000),         item(kCollate, ScriptedType::kTypeId, 0)};
        openSheet();
    }
    void TearDown() override {
        real.reset();
        engine.reset();
        uiUnregisterItemType(&TipType::record(), nullptr, nullptr);
        ScriptedType::uninstall();
        uiDllEntry(GetModuleHandleW(nullptr), DLL_PROCESS_DETACH, nullptr);
    }

    void openSheet() {
        real = std::make_unique<test::RealSheet>(*engine, GetModuleHandleW(nullptr), 300, items);
        sheet = real->sheet();
        page = real->page();
        d = real->data();
        ASSERT_NE(d, nullptr);
        ASSERT_NE(d->tooltip, nullptr);
        ASSERT_EQ(GetActiveWindow(), sheet);
        const std::pair<UINT, const char16_t*> texts[] = {
            {9500, u"Binding of the printed sheets"}, {9502, u"How many copies"}, {9503, u"Back to the defaults"},
            {9504, u"The host's string"}};
        for (auto [id, s] : texts) uiSetTextOverride(page, id, s);
        moveTo({kScreenWidth - 2, kScreenHeight - 2});
        tick();
    }

    void pump() { real->pump(); }
    void tick() {
        dx::advanceMessageClock(kTooltipTickMs);
        pump();
    }
    void mouse(POINT at, DWORD buttons = 0) {
        INPUT in{};
        in.type = INPUT_MOUSE;
        in.mi.dx = at.x * 65536 / kScreenWidth + 32;
        in.mi.dy = at.y * 65536 / kScreenHeight + 32;
        in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
        SendInput(1, &in, sizeof in);
        pump();
    }
    void moveTo(POINT at) {
        pointer = at;
        mouse(at);
    }
    void key(WORD vk, bool up) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        SendInput(1, &in, sizeof in);
        pump();
    }
    // Arrive, then rest one tick.
    void restOn(POINT at) {
        moveTo(at);
        tick();
        tick();
    }
    RECT rectOf(LONG id) const {
        RECT r{};
        GetWindowRect(GetDlgItem(page, id), &r);
        return r;
    }
    POINT centre(LONG id) const {
        const RECT r = rectOf(id);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    bool shown() const { return IsWindowVisible(d->tooltip) != FALSE; }
    std::u16string tip() const { return shown() ? text(d->tipText) : std::u16string(); }
    RECT tipRect() const {
        RECT r{};
        GetWindowRect(d->tooltip, &r);
        return r;
    }
    void setOptions(DWORD clear, DWORD set) {
        SheetBlockLock block(sheet);
        ASSERT_TRUE(block);
        block->options = (block->options & ~clear) | set;
    }
    void remakeTooltip() {
        destroySheetTooltip(d);
        createSheetTooltip(d, sheet);
        ASSERT_NE(d->tooltip, nullptr);
    }
    // Where a tip for a pointer at `at` starts before it is kept on screen.
    static POINT tipOrigin(POINT at) {
        return {at.x + GetSystemMetrics(SM_CXCURSOR) / 2 - 4, at.y + GetSystemMetrics(SM_CYCURSOR) / 2 - 1};
    }
    void moveSheetBy(LONG dx, LONG dy) {
        RECT r;
        GetWindowRect(sheet, &r);
        SetWindowPos(sheet, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        pump();
    }

    std::unique_ptr<EngineSheet> engine;
    std::vector<ItemDescription> items;
    std::unique_ptr<test::RealSheet> real;
    HWND sheet = nullptr, page = nullptr;
    PageData* d = nullptr;
    POINT pointer{};
    LONG_PTR hostTip = 0;  // what the host answers IE_GETTIPTEXT
};

// The tooltip as the sheet made it: its class, styles, first window word,
// font from the page's template, and its fixed answers.
TEST_F(Tooltips, MadeWithThePageDataAndItsTemplateFont) {
    HWND t = d->tooltip;
    WCHAR name[300] = {};
    GetClassNameW(t, name, 300);
    EXPECT_EQ(std::u16string(name), std::u16string(ClassPrefix()) + u"_Tooltip");
    EXPECT_EQ(std::u16string(TooltipClassName()), std::u16string(name));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(t, GWL_STYLE)) & (WS_POPUP | WS_DISABLED), WS_POPUP | WS_DISABLED);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(t, GWL_EXSTYLE)) & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
              WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    EXPECT_EQ(GetWindow(t, GW_OWNER), nullptr);
    EXPECT_EQ(GetWindowLongPtrW(t, 0), reinterpret_cast<LONG_PTR>(d));
    LOGFONTW font{};
    ASSERT_NE(d->tipFont, nullptr);
    GetObjectW(d->tipFont, sizeof font, &font);
    HDC dc = GetDC(t);
    EXPECT_EQ(font.lfHeight, -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72));
    ReleaseDC(t, dc);
    EXPECT_EQ(std::u16string(font.lfFaceName), u"MS Shell Dlg");
    EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(SendMessageW(t, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    EXPECT_EQ(SendMessageW(t, WM_SETFOCUS, 0, 0), 1);

    // The class counts as registered when it exists; removed once.
    EXPECT_NE(kItemTypeTable[37].registerClass(GetModuleHandleW(nullptr), ClassPrefix()), 0);
    EXPECT_EQ(kItemTypeTable[37].update, nullptr);

    // Destroyed, it gives its text and font back.
    restOn(centre(kDefaults));
    ASSERT_TRUE(shown());
    destroySheetTooltip(d);
    EXPECT_EQ(d->tipText, nullptr);
    EXPECT_EQ(d->tipFont, nullptr);
    // Without a PageData the window never shows anything.
    // An add-on page's tooltip is owned by its window.
    HWND empty = CreateTooltip(nullptr, sheet);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GetWindow(empty, GW_OWNER), sheet);
    EXPECT_EQ(GetWindowLongPtrW(empty, 0), 0);
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_FALSE(IsWindowVisible(empty));
    DestroyWindow(empty);
    createSheetTooltip(d, sheet);
}

// Right-to-left reading for a sheet laid out by the core, not by the system.
TEST_F(Tooltips, ReadsRightToLeftOnlyWithoutMirroring) {
    RtlState state{0, 1, 5};
    for (INT mirrored : {0, 1}) {
        state.layoutMirrored = mirrored;
        {
            SheetBlockLock block(sheet);
            block->layout = &state;
        }
        remakeTooltip();
        EXPECT_EQ((GetWindowLongW(d->tooltip, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0, mirrored == 0);
    }
    SheetBlockLock block(sheet);
    block->layout = nullptr;
}

// A real sheet in a right-to-left language: its tooltip, made with its first
// page, reads right to left where the core lays the sheet out itself.
TEST_F(Tooltips, ARightToLeftSheetMakesItsTooltipReadRightToLeft) {
    real.reset();
    auto yes = +[](void*) noexcept -> LONG { return 1; };
    auto& services = engine->sheet().services();
    services.slots[static_cast<int>(ds::ServicesSlot::piIsRightToLeftLanguage)] = reinterpret_cast<void*>(yes);
    services.slots[static_cast<int>(ds::ServicesSlot::piIsMirroringAllowed)] = reinterpret_cast<void*>(yes);
    const INT osClass = Module().osClass;
    for (INT system : {5, 7}) {  // NT 4 lays out by the core, XP mirrors
        Module().osClass = system;
        openSheet();
        ASSERT_TRUE(uiIsRightToLeft(page));
        EXPECT_EQ((GetWindowLongW(d->tooltip, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0, system == 5) << system;
        real.reset();
    }
    Module().osClass = osClass;
    openSheet();
}

// Rest and move: each step, then whether the tip shows.
TEST_F(Tooltips, ShowsWhileThePointerRests) {
    const POINT at = centre(kDefaults);
    const LONG cx = GetSystemMetrics(SM_CXDOUBLECLK), cy = GetSystemMetrics(SM_CYDOUBLECLK);
    HWND other = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 600, 600, 50, 50, nullptr, nullptr, nullptr, nullptr);
    SetActiveWindow(sheet);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool shown;
    } steps[] = {
        {"the pointer arrives: the tick notes where", [&] { moveTo(at); tick(); }, false},
        {"it rests: the next tick shows the tip", [&] { tick(); }, true},
        {"a move inside the double-click area", [&] { moveTo({at.x + cx - 1, at.y + cy - 1}); tick(); }, true},
        {"a move of the double-click width", [&] { moveTo({at.x + 2 * cx - 1, at.y}); tick(); }, false},
        {"a move of the double-click height", [&] { tick(); moveTo({at.x + 2 * cx - 1, at.y + cy}); tick(); }, false},
        {"resting there", [&] { tick(); }, true},
        {"a button down", [&] { mouse(pointer, MOUSEEVENTF_RIGHTDOWN); tick(); }, false},
        {"a drag is not noted",
         [&] {
             const LONG before = d->lastX;
             moveTo({pointer.x + 3 * cx, pointer.y});
             tick();
             EXPECT_EQ(d->lastX, before);
         },
         false},
        {"the button up", [&] { mouse(pointer, MOUSEEVENTF_RIGHTUP); tick(); }, false},
        {"resting after the drag", [&] { tick(); }, true},
        {"a key pressed after the tooltip was made", [&] { key('A', false); tick(); }, false},
        {"the key released", [&] { key('A', true); tick(); }, true},
        {"the tips switched off", [&] { setOptions(kOptionTips, 0); tick(); }, false},
        {"the position still follows",
         [&] {
             moveTo(at);
             tick();
             EXPECT_EQ(d->lastX, at.x);
             EXPECT_EQ(d->lastY, at.y);
         },
         false},
        {"switched on where the pointer rests", [&] { setOptions(0, kOptionTips); tick(); }, true},
        {"another window active", [&] { SetActiveWindow(other); tick(); }, false},
        {"the sheet active again", [&] { SetActiveWindow(sheet); tick(); }, true},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(shown(), s.shown) << s.what;
        if (s.shown) {
            EXPECT_EQ(tip(), u"Back to the defaults") << s.what;
        }
    }
    DestroyWindow(other);
}

// A key already down when the tooltip was made is not typing; another is.
TEST_F(Tooltips, AKeyHeldSinceCreationDoesNotSuppress) {
    key(VK_SHIFT, false);
    remakeTooltip();
    restOn(centre(kDefaults));
    EXPECT_TRUE(shown());
    key('B', false);
    tick();
    EXPECT_FALSE(shown());
    key('B', true);
    key(VK_SHIFT, true);
    tick();
    EXPECT_TRUE(shown());
}

// Beside the pointer, kept on the screen: moved left and up at the right and
// bottom edges, never above or left of 0; a text too large for the screen
// is cut to it.
TEST_F(Tooltips, StaysOnTheScreen) {
    RECT button = rectOf(kDefaults);
    moveSheetBy(kScreenWidth - 1 - button.right, kScreenHeight - 1 - button.bottom);
    button = rectOf(kDefaults);
    const POINT corner{button.right - 2, button.bottom - 2};
    restOn(corner);
    ASSERT_TRUE(shown());
    RECT r = tipRect();
    EXPECT_EQ(r.right, kScreenWidth);
    EXPECT_EQ(r.bottom, kScreenHeight);
    EXPECT_LT(r.left, tipOrigin(corner).x);
    EXPECT_LT(r.top, tipOrigin(corner).y);

    moveSheetBy(-button.left, -button.top);
    ASSERT_EQ(rectOf(kDefaults).left, 0);
    const POINT nearOrigin{1, 1};
    restOn(nearOrigin);
    ASSERT_TRUE(shown());
    r = tipRect();
    EXPECT_EQ(r.left, tipOrigin(nearOrigin).x);
    EXPECT_EQ(r.top, tipOrigin(nearOrigin).y);

    const std::u16string wide(5000, u'W');
    std::u16string tall;
    for (int line = 0; line < 100; ++line) tall += std::u16string(49, u'x') + u"\n";
    for (const std::u16string* long5000 : {&wide, static_cast<const std::u16string*>(&tall)}) {
        ASSERT_EQ(long5000->size(), 5000u);
        hostTip = reinterpret_cast<LONG_PTR>(long5000->c_str());
        tick();
        ASSERT_TRUE(shown());
        EXPECT_TRUE(tip() == *long5000) << "the whole text is kept";
        r = tipRect();
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, kScreenWidth);
        EXPECT_LE(r.bottom, kScreenHeight);
    }
    EXPECT_EQ(tipRect().bottom - tipRect().top, kScreenHeight) << "the tall text fills the screen's height";
}

// Which item's tip: the control under the pointer; where that is the page
// (a group box and a plain static let the pointer through, a disabled
// control is not found), the innermost item whose control holds it.
TEST_F(Tooltips, TheInnermostControlGivesTheTip) {
    const RECT group = rectOf(kGroup);
    struct Case {
        const char* what;
        POINT at;
        bool disableDuplex;
        std::u16string tip;
    } cases[] = {
        {"a check box in the group box", centre(kDuplex), false, u"From the type"},
        {"the same, disabled", centre(kDuplex), true, u"From the type"},
        {"a static text in the group box", centre(kCopies), false, u"How many copies"},
        {"the group box itself", {group.right - 6, group.bottom - 6}, false, u"Binding of the printed sheets"},
        {"the page outside every control", {group.right + 4, group.bottom - 2}, false, u""},
        {"an item without a text", centre(kCollate), false, u""},
        {"a string id outside 1-65534", centre(kEdit), false, u""},
    };
    for (const Case& c : cases) {
        EnableWindow(GetDlgItem(page, kDuplex), !c.disableDuplex);
        moveTo({kScreenWidth - 2, kScreenHeight - 2});
        tick();
        restOn(c.at);
        EXPECT_EQ(tip(), c.tip) << c.what;
        EXPECT_EQ(shown(), !c.tip.empty()) << c.what;
    }
}

// Where the text comes from, in order: the host's IE_GETTIPTEXT answer (a
// text, or a string id), the type's own, the item's string id; no text, no
// tip. The text follows changes while the pointer rests.
TEST_F(Tooltips, TheTextComesFromHostTypeOrItem) {
    static const char16_t kHostText[] = u"The host's own text";
    static const char16_t kEmpty[] = u"";
    struct Case {
        LONG eventId, typeId, tipTextId;
        LONG_PTR host;
        std::u16string tip;
    } cases[] = {
        {7, TipType::kTypeId, 9503, reinterpret_cast<LONG_PTR>(kHostText), kHostText},
        {7, TipType::kTypeId, 9503, 9504, u"The host's string"},
        {7, TipType::kTypeId, 9503, 0, u"From the type"},
        {0, TipType::kTypeId, 9503, reinterpret_cast<LONG_PTR>(kHostText), u"From the type"},
        {7, ScriptedType::kTypeId, 9503, 0, u"Back to the defaults"},
        {7, ScriptedType::kTypeId, 0, 0, u""},
        {7, ScriptedType::kTypeId, 65535, 0, u""},
        {7, ScriptedType::kTypeId, -3, 0, u""},
        {7, ScriptedType::kTypeId, 9503, 65535, u""},  // the host's id is outside 1-65534
        {7, ScriptedType::kTypeId, 9503, reinterpret_cast<LONG_PTR>(kEmpty), u""},
    };
    restOn(centre(kDefaults));
    for (const Case& c : cases) {
        items[3].eventId = c.eventId;
        items[3].typeId = c.typeId;
        items[3].tipTextId = c.tipTextId;
        hostTip = c.host;
        tick();
        EXPECT_EQ(tip(), c.tip) << c.eventId << " " << c.typeId << " " << c.tipTextId << " " << c.host;
        EXPECT_EQ(shown(), !c.tip.empty());
    }
}

// Hiding the tip starts the tick period again (WM_SHOWWINDOW), so a tip
// cancelled by the user's action does not come back before a full period.
TEST_F(Tooltips, HidingStartsThePeriodAgain) {
    restOn(centre(kDefaults));
    ASSERT_TRUE(shown());
    dx::advanceMessageClock(kTooltipTickMs / 2);
    pump();
    cancelSheetTooltip(d);
    EXPECT_FALSE(shown());
    dx::advanceMessageClock(kTooltipTickMs / 2 + 100);
    pump();
    EXPECT_FALSE(shown()) << "no tick a period after the last one";
    dx::advanceMessageClock(kTooltipTickMs / 2);
    pump();
    EXPECT_TRUE(shown()) << "a period after the hide";
}

// A topmost window over the page's controls (a dropped list, a pop-up of a
// control) keeps the tip away.
TEST_F(Tooltips, ATopmostChildOfThePageHidesTheTip) {
    restOn(centre(kDefaults));
    ASSERT_TRUE(shown());
    HWND over = CreateWindowExW(WS_EX_TOPMOST, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, page, nullptr,
                                nullptr, nullptr);
    SetWindowPos(over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_EQ(GetTopWindow(page), over);
    tick();
    EXPECT_FALSE(shown());
    DestroyWindow(over);
    tick();
    EXPECT_TRUE(shown());
}

// The tip lets a click through to the control below it, and the click hides
// it.
TEST_F(Tooltips, AClickGoesThroughTheTip) {
    const RECT button = rectOf(kDefaults);
    restOn({button.left + 3, button.top + 2});
    ASSERT_TRUE(shown());
    const RECT r = tipRect();
    const POINT click{r.left + 2, r.top + 2};
    ASSERT_TRUE(PtInRect(&button, click)) << "the tip lies over the button";
    EXPECT_EQ(WindowFromPoint(click), GetDlgItem(page, kDefaults));
    ScriptedType::log.clear();
    moveTo(click);
    mouse(click, MOUSEEVENTF_LEFTDOWN);
    mouse(click, MOUSEEVENTF_LEFTUP);
    EXPECT_FALSE(shown());
    EXPECT_EQ(ScriptedType::log, (std::vector<std::string>{"command 503"}));
}

// Frame, fill and ink, with and without the version query; and a picture of
// the sheet with its tip, as a screen shot shows it.
TEST_F(Tooltips, PaintsFrameFillAndText) {
    restOn(centre(kDuplex));
    ASSERT_TRUE(shown());
    HWND t = d->tooltip;
    const RECT r = tipRect();
    const int w = r.right - r.left, h = r.bottom - r.top;
    struct Look {
        INT versionQuery;
        COLORREF fill, ink;
        const char* picture;
    } looks[] = {
        {1, GetSysColor(COLOR_INFOBK), GetSysColor(COLOR_INFOTEXT), "controls-tooltip-sheet.png"},
        {0, RGB(255, 255, 128), GetSysColor(COLOR_BTNTEXT), "controls-tooltip-sheet-plain.png"},
    };
    const INT query = Module().versionQuery;
    for (const Look& look : looks) {
        Module().versionQuery = look.versionQuery;
        InvalidateRect(t, nullptr, TRUE);
        UpdateWindow(t);
        HDC dc = GetDC(t);
        EXPECT_EQ(GetPixel(dc, 0, 0) & 0xFFFFFF, GetSysColor(COLOR_WINDOWFRAME) & 0xFFFFFF);
        EXPECT_EQ(GetPixel(dc, w - 1, h - 1) & 0xFFFFFF, GetSysColor(COLOR_WINDOWFRAME) & 0xFFFFFF);
        EXPECT_EQ(GetPixel(dc, 1, 1) & 0xFFFFFF, look.fill & 0xFFFFFF);
        int ink = 0;
        for (int y = 2; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) ink += (GetPixel(dc, x, y) & 0xFFFFFF) == (look.ink & 0xFFFFFF);
        ReleaseDC(t, dc);
        EXPECT_GT(ink, 20) << "the text is drawn inside the tip";

        // The sheet and the tip over it, on the desktop's colour.
        RECT s, both;
        GetWindowRect(sheet, &s);
        UnionRect(&both, &s, &r);
        HDC canvas = CreateCompatibleDC(nullptr), layer = CreateCompatibleDC(nullptr);
        HBITMAP picture = dib(both.right - both.left, both.bottom - both.top);
        ASSERT_NE(picture, nullptr);
        HGDIOBJ oldPicture = SelectObject(canvas, picture);
        RECT all{0, 0, both.right - both.left, both.bottom - both.top};
        FillRect(canvas, &all, GetSysColorBrush(COLOR_BACKGROUND));
        for (HWND window : {sheet, t}) {
            RECT wr;
            GetWindowRect(window, &wr);
            HBITMAP part = dib(wr.right - wr.left, wr.bottom - wr.top);
            HGDIOBJ oldPart = SelectObject(layer, part);
            EXPECT_TRUE(PrintWindow(window, layer, 0));
            BitBlt(canvas, wr.left - both.left, wr.top - both.top, wr.right - wr.left, wr.bottom - wr.top, layer, 0, 0,
                   SRCCOPY);
            SelectObject(layer, oldPart);
            DeleteObject(part);
        }
        SelectObject(canvas, oldPicture);
        EXPECT_TRUE(dx::saveBitmapPng(picture, (pictureDir() / look.picture).string()));
        DeleteObject(picture);
        DeleteDC(layer);
        DeleteDC(canvas);
    }
    Module().versionQuery = query;
}

}  // namespace
}  // namespace uic
