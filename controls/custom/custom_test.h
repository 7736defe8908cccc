// What the custom controls' tests share: the three classes registered by
// their item types' rows under the core's prefix, this program as host
// module and core (pictures, zone strings, cursors), a parent window that
// records and answers what the controls send it, mouse input by SendInput,
// pixels read back from the windows and pictures saved of them.
#pragma once

#include "engine/engine_test.h"

#include "controls/control_frame.h"
#include "controls/image_control.h"
#include "controls/item_engine.h"
#include "controls/module_frame.h"
#include "controls/owner_button.h"
#include "controls/page_preview.h"
#include "controls/paper_control.h"
#include "controls/rtl_layout.h"

#include <dxtest/input.h>
#include <win/gdi.h>
#include <win/gdi_drawing.h>
#include <win/memory.h>
#include <win/modules.h>
#include <win/user_dialogs.h>
#include <win/user_input.h>
#include <win/user_windows.h>

#include <settings/services_table.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace uic::test {

// Gives control tests a parent window that records what it is sent, and a fixture that registers
// the classes, creates controls and drives them with real mouse input. A control's message reaches
// Host::proc, which stores a copy in static lists and answers from static settings the test can
// change. Because that state is shared by all hosts, it is reset both before and after a test.
// SetUp must run before a control is created, and TearDown destroys the windows before it
// unregisters their classes.
inline constexpr char16_t kPrefix[] = u"DORVAXC_4_0_1_13";
// mouse() scales screen pixels by these numbers, so its input lands on the intended pixel only
// when the primary screen has this size.
inline constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// The parent of the controls under test.
struct Host {
    static inline std::vector<ImageNotify> notes;
    static inline std::vector<WPARAM> commands;
    // The copies outlive the message, but the hDC inside each one is only good while WM_DRAWITEM
    // is being handled.
    static inline std::vector<DRAWITEMSTRUCT> draws;
    static inline std::function<LRESULT(const ImageNotify&)> answer;  // unset: 1
    static inline LRESULT drawAnswer = 0;
    static inline HBRUSH listBrush = nullptr;  // WM_CTLCOLORLISTBOX
    // When set, notifications go to the items of the page as the page
    // procedure routes them.
    static inline PageData* data = nullptr;
    static inline const PageDescription* description = nullptr;
    static inline std::function<LONG_PTR(const ImageTipNotify&)> tipAnswer;

    // Statics outlive a test, so a function left in answer or tipAnswer could refer to locals of a
    // test that has ended.
    static void reset() {
        notes.clear();
        commands.clear();
        draws.clear();
        answer = nullptr;
        drawAnswer = 0;
        listBrush = nullptr;
        data = nullptr;
        description = nullptr;
        tipAnswer = nullptr;
    }
    static std::vector<UINT> codes() {
        std::vector<UINT> out;
        for (const auto& n : notes) out.push_back(n.header.code);
        return out;
    }
    static LRESULT notify(HWND w, LPARAM lp) {
        auto* header = reinterpret_cast<NMHDR*>(lp);
        // Tip requests are sorted out first because their lParam points to an ImageTipNotify, not
        // an ImageNotify. They are not recorded in notes, and the answer travels in the result
        // field while the message itself returns 0.
        if (header->code == IMN_GETTIPTEXT) {
            auto* tip = reinterpret_cast<ImageTipNotify*>(lp);
            if (tipAnswer) tip->result = tipAnswer(*tip);
            return 0;
        }
        const auto& n = *reinterpret_cast<const ImageNotify*>(lp);
        notes.push_back(n);
        // The note is stored before routing, so a test can check it in either case. Both pointers
        // must be set for routing, and then answer is not asked.
        if (data && description) return routeNotify(w, data, header, description);
        return answer ? answer(n) : 1;
    }
    static LRESULT proc(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
        switch (m) {
        case WM_NOTIFY: return notify(w, lp);
        case WM_COMMAND: commands.push_back(wp); return 0;
        case WM_DRAWITEM: draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp)); return drawAnswer;
        // Without a brush from the test the message goes on to DefWindowProcW, which supplies the
        // default one.
        case WM_CTLCOLORLISTBOX:
            if (listBrush) return reinterpret_cast<LRESULT>(listBrush);
            break;
        default: break;
        }
        return DefWindowProcW(w, m, wp, lp);
    }
    // With a parent this makes a child placed in the parent's client area, without one a popup
    // placed on the screen. The rectangle holds edges, so 500,0,730,130 gives a window 230 wide
    // and 130 high.
    static HWND make(HWND parent, RECT at) {
        // The static initialiser runs once per process, so later windows reuse the class.
        static const bool registered = [] {
            WNDCLASSW c{};
            c.lpfnWndProc = &Host::proc;
            c.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            c.lpszClassName = u"CustomControlsHost";
            return RegisterClassW(&c) != 0;
        }();
        (void)registered;
        const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_POPUP | WS_VISIBLE;
        return CreateWindowExW(0, u"CustomControlsHost", u"", style, at.left, at.top, at.right - at.left,
                               at.bottom - at.top, parent, nullptr, nullptr, nullptr);
    }
};

// A pixel of the window as it shows after every paint is done.
inline COLORREF windowPixel(HWND w, int x, int y) {
    // UpdateWindow has a pending WM_PAINT handled at once instead of leaving it to the message
    // loop.
    UpdateWindow(GetAncestor(w, GA_ROOT));
    HDC dc = GetDC(w);
    // GetDC covers the client area, so x and y count from its corner. A point outside the clipping
    // region reads as CLR_INVALID.
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(w, dc);
    return c;
}

// The model's answers a page preview reads (slots 18-21, 31 and 32) as
// words Base to Base + 5 of the current copy.
template <int Word>
LONG settingWord(const ds::HostObject*, BYTE* settings) noexcept {
    LONG v = 0;
    // Word 3 reads bytes 12 to 15. Copying the bytes puts no alignment demand on the settings
    // pointer.
    std::memcpy(&v, settings + 4 * Word, 4);
    return v;
}
template <int Base>
void answerPreviewSlots(ds::DriverServicesTable& table) {
    using ds::ServicesSlot;
    // With Base 10 this slot reads word 10, at byte 40, and the rotation slot word 15, at byte 60.
    // The cast to void* drops the signature, so settingWord must keep the form in which these
    // slots are called.
    table.slots[static_cast<int>(ServicesSlot::piIsPortrait)] = reinterpret_cast<void*>(&settingWord<Base>);
    table.slots[static_cast<int>(ServicesSlot::piGetMirror)] = reinterpret_cast<void*>(&settingWord<Base + 1>);
    table.slots[static_cast<int>(ServicesSlot::piGetNegative)] = reinterpret_cast<void*>(&settingWord<Base + 2>);
    table.slots[static_cast<int>(ServicesSlot::piGetEdgeToEdge)] = reinterpret_cast<void*>(&settingWord<Base + 3>);
    table.slots[static_cast<int>(ServicesSlot::piGetScale)] = reinterpret_cast<void*>(&settingWord<Base + 4>);
    table.slots[static_cast<int>(ServicesSlot::piGetRotation)] = reinterpret_cast<void*>(&settingWord<Base + 5>);
}

// Holds what a single test creates. Top-level windows go into the windows list for TearDown;
// controls are not listed, since destroying a parent destroys its children.
class ControlTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Host::reset();
        self = GetModuleHandleW(nullptr);
        // Module() is shared beyond this test, so its instance is kept here and put back in
        // TearDown.
        savedInstance = Module().instance;
        Module().instance = self;
        // A failed assertion returns from SetUp here, with host still null. TearDown runs all the
        // same, over a windows list without this host.
        for (int type : {12, 13, 23, 25}) ASSERT_NE(kItemTypeTable[type].registerClass(self, kPrefix), 0) << type;
        d()->moduleInstance = self;
        d()->resourceInstance = self;
        host = Host::make(nullptr, RECT{0, 0, 480, 320});
        windows.push_back(host);
    }
    void TearDown() override {
        // Windows go first: UnregisterClassW fails while a window of the class exists, and the
        // sheet window's property still refers to sheetBlock.
        for (HWND w : windows) DestroyWindow(w);
        windows.clear();
        if (sheetBlock) GlobalFree(sheetBlock);
        for (int type : {12, 13, 23, 25}) kItemTypeTable[type].unregisterClass(self, kPrefix);
        Module().instance = savedInstance;
        Host::reset();
        freeTextPool(d());
        EngineTest::TearDown();
    }
    static std::u16string className(LPCWSTR suffix) { return std::u16string(kPrefix) + suffix; }
    // A null parent means host. For a child window the menu argument carries the control id, which
    // the parent sees in its notifications.
    HWND control(LPCWSTR suffix, DWORD style, RECT at, int id = 50, LPCWSTR text = u"", HWND parent = nullptr) {
        const std::u16string name = className(suffix);
        return CreateWindowExW(0, name.c_str(), text, WS_CHILD | WS_VISIBLE | style, at.left, at.top,
                               at.right - at.left, at.bottom - at.top, parent ? parent : host,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), self, nullptr);
    }
    // A sheet window whose right-to-left state says it lays out by mirroring,
    // with a page below it: controls on the page draw mirrored.
    HWND mirroredPage(RECT at) {
        // The sheet starts at x 500, to the right of the host that ends at 480, so neither covers
        // the other's pixels. A page at 10,10,210,110 gets a sheet of 230 by 130. Call this once
        // per test, as a single sheetBlock is kept for freeing.
        HWND sheetWindow = Host::make(nullptr, RECT{500, 0, 500 + at.right + 20, at.bottom + 20});
        windows.push_back(sheetWindow);
        // GHND gives zeroed, movable memory, so fields not set below are 0. The property holds the
        // handle, not the locked pointer.
        sheetBlock = GlobalAlloc(GHND, sizeof(SheetBlock));
        auto* b = static_cast<SheetBlock*>(GlobalLock(sheetBlock));
        b->tag = kSheetBlockTag;
        b->size = sizeof(SheetBlock);
        // The block points into the fixture itself, so the sheet window must be gone before the
        // fixture is.
        b->layout = &mirroredState;
        GlobalUnlock(sheetBlock);
        SetPropW(sheetWindow, reinterpret_cast<LPCWSTR>(kSheetBlockProperty), sheetBlock);
        return Host::make(sheetWindow, at);
    }
    // Empties the thread's queue and returns without waiting. Input that has not arrived by then
    // stays for the next call.
    static void pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    static INPUT mouse(POINT screen, DWORD flags) {
        INPUT in{};
        in.type = INPUT_MOUSE;
        // Absolute input divides the screen into 65536 steps, which makes 64 per pixel across and
        // about 85 down. Adding 32 aims inside the pixel instead of at its edge: x 100 becomes
        // 6400 + 32 = 6432.
        in.mi.dx = screen.x * 65536 / kScreenWidth + 32;
        in.mi.dy = screen.y * 65536 / kScreenHeight + 32;
        in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
        return in;
    }
    static POINT screenOf(HWND w, POINT client) {
        ClientToScreen(w, &client);
        return client;
    }
    // Mouse input at a client point of w, each step pumped.
    static void input(HWND w, POINT client, DWORD flags) {
        INPUT in = mouse(screenOf(w, client), flags);
        SendInput(1, &in, sizeof(INPUT));
        pump();
    }
    // The press is pumped before the release is sent, so the control has handled it, capture
    // included, when the release arrives.
    static void click(HWND w, POINT client) {
        input(w, client, MOUSEEVENTF_LEFTDOWN);
        input(w, client, MOUSEEVENTF_LEFTUP);
    }
    static void key(WORD vk) {
        dxtest::pressKey(vk);
        pump();
    }
    static COLORREF pixel(HWND w, int x, int y) { return windowPixel(w, x, y); }
    static void save(HWND w, const char* name) {
        // A failed assertion returns from save only; the calling test is marked failed but goes
        // on.
        ASSERT_TRUE(dx::saveWindowPng(w, (pictureDir() / name).string())) << name;
    }
    static COLORREF sys(int index) { return GetSysColor(index) & 0xFFFFFF; }

    HINSTANCE self = nullptr;
    HINSTANCE savedInstance = nullptr;
    HWND host = nullptr;
    HGLOBAL sheetBlock = nullptr;
    RtlState mirroredState{1, 1, 7};
};

}  // namespace uic::test
