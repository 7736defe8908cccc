// Visual styles through the sheet's wrapper: on a root without UxTheme.dll,
// and with the recording double installed, styles on or off, a theme handle
// or none for the first control.
#include "controls/module_frame.h"
#include "controls/page_data.h"
#include "controls/pool.h"
#include "controls/sheet_window.h"
#include "controls/themes.h"

#include <controlstest/real_sheet.h>
#include <dx/window_system.h>
#include <dxtest/root.h>
#include <dxtest/theme_double.h>
#include <win/com.h>
#include <win/gdi.h>
#include <win/memory.h>
#include <win/modules.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace uic {
namespace {

namespace fs = std::filesystem;

constexpr COLORREF kThemeFill = RGB(40, 150, 210);

fs::path pictureDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    auto dir = bin ? fs::path(bin).parent_path() / "test-output" : fs::temp_directory_path() / "controls-test-output";
    fs::create_directories(dir);
    return dir;
}

// A custom control as the core's controls paint their background: the
// themed parent background when the visual-style test says so, else the
// button face.
LRESULT themedControl(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
    if (m != WM_PAINT) return DefWindowProcW(w, m, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT client;
    GetClientRect(w, &client);
    if (!uiThemePage(w) || !uiDrawThemeParentBackground(w, dc, &client)) FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    EndPaint(w, &ps);
    return 0;
}

std::vector<std::string> calls(const dxtest::ThemeDouble* s) {
    std::vector<std::string> names;
    for (const auto& c : s->calls) names.push_back(c.function);
    return names;
}

bool registerThemedControl() {
    static const bool registered = [] {
        WNDCLASSW c{};
        c.style = CS_GLOBALCLASS;  // dialog templates name it
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpfnWndProc = &themedControl;
        c.lpszClassName = u"ThemedTestControl";
        return RegisterClassW(&c) != 0;
    }();
    return registered;
}

// The double in the root's system directory, and its state; the test holds
// a reference for its length.
dxtest::ThemeDouble* installDouble(const dxtest::MachineRoot& root, HMODULE& module) {
    if (module == nullptr) {
        fs::copy_file(dxtest::packageBuildDirectory() / "UxTheme.dll", root.path() / "c/windows/system32/uxtheme.dll");
        module = LoadLibraryW(u"UxTheme.dll");
    }
    EXPECT_NE(module, nullptr);
    auto state = module ? reinterpret_cast<dxtest::ThemeDoubleFunction>(GetProcAddress(module, "dxThemeDouble")) : nullptr;
    EXPECT_NE(state, nullptr);
    dxtest::ThemeDouble* s = state ? state() : nullptr;
    if (s) *s = dxtest::ThemeDouble{};
    return s;
}

class Themes : public ::testing::Test {
protected:
    void SetUp() override {
        InitPool();
        ASSERT_TRUE(registerThemedControl());
        sheet = CreateWindowExW(0, u"#32770", u"Sheet", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 300, 160, nullptr, nullptr,
                                nullptr, nullptr);
        for (int i = 0; i < 2; ++i) {
            pages[i] = CreateWindowExW(0, u"#32770", u"", WS_CHILD | WS_VISIBLE, 10 + 140 * i, 10, 130, 100, sheet, nullptr,
                                       nullptr, nullptr);
            controls[i] = CreateWindowExW(0, u"ThemedTestControl", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 60, pages[i],
                                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(100 + i)), nullptr, nullptr);
        }
        block = GlobalAlloc(GHND, sizeof(SheetBlock));
        auto* b = static_cast<SheetBlock*>(GlobalLock(block));
        b->tag = kSheetBlockTag;
        b->size = sizeof(SheetBlock);
        GlobalUnlock(block);
        SetPropW(sheet, reinterpret_cast<LPCWSTR>(kSheetBlockProperty), block);
    }
    void TearDown() override {
        dropWrapper();
        RemovePropW(sheet, reinterpret_cast<LPCWSTR>(kSheetBlockProperty));
        GlobalFree(block);
        DestroyWindow(sheet);
        if (doubleModule) FreeLibrary(doubleModule);
        ReleasePool();
    }
    // What the sheet block's release does, and the library reference the
    // core would keep for the process given back, so the next root starts
    // without it.
    void dropWrapper() {
        auto* b = static_cast<SheetBlock*>(GlobalLock(block));
        if (ThemeWrapper* w = b->theme) {
            HMODULE library = w->library;
            DestroyThemeWrapper(w);
            if (library) FreeLibrary(library);
        }
        b->theme = nullptr;
        GlobalUnlock(block);
    }
    ThemeWrapper* wrapper() {
        auto* b = static_cast<SheetBlock*>(GlobalLock(block));
        ThemeWrapper* w = b->theme;
        GlobalUnlock(block);
        return w;
    }
    dxtest::ThemeDouble* installDouble() { return uic::installDouble(root, doubleModule); }
    static std::vector<std::string> calls(const dxtest::ThemeDouble* s) { return uic::calls(s); }

    dxtest::MachineRoot root;
    HWND sheet = nullptr, pages[2] = {}, controls[2] = {};
    HGLOBAL block = nullptr;
    HMODULE doubleModule = nullptr;
};

// The answer of the visual-style test, for each system the sheet can meet.
TEST_F(Themes, VisualStyleTestByTheSystem) {
    enum class System { none, activeWithHandle, activeWithout, inactive };
    struct Case {
        System system;
        LONG answer;
        std::vector<std::string> calls;  // what the double saw
    } cases[] = {
        {System::none, 0, {}},
        {System::activeWithHandle, 0, {"OpenThemeData"}},  // a theme: styles not asked
        {System::activeWithout, 1, {"OpenThemeData", "IsThemeActive"}},
        {System::inactive, 0, {"OpenThemeData", "IsThemeActive"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.system));
        dropWrapper();
        dxtest::ThemeDouble* s = nullptr;
        if (c.system != System::none) {
            s = installDouble();
            ASSERT_NE(s, nullptr);
            s->active = c.system != System::inactive;
            s->giveHandles = c.system == System::activeWithHandle;
        }
        EXPECT_EQ(uiThemePage(controls[0]), c.answer);
        ThemeWrapper* w = wrapper();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->loadTried);
        EXPECT_EQ(w->library != nullptr, c.system != System::none);
        if (s) {
            EXPECT_EQ(calls(s), c.calls);
            EXPECT_EQ(s->calls[0].first, u"Window,Dialog,TabCtrl");
            EXPECT_EQ(s->calls[0].window, controls[0]);
        }
        // The other calls through the wrapper answer too, never failing
        // without the library.
        RECT r{0, 0, 10, 10};
        HDC dc = GetDC(controls[0]);
        EXPECT_EQ(uiDrawThemeParentBackground(controls[0], dc, &r), 1);
        ReleaseDC(controls[0], dc);
        EXPECT_EQ(SheetSetWindowTheme(controls[0], u"", u""), 1);
        if (c.system == System::none) {
            EXPECT_EQ(WrapperSetWindowTheme(w, controls[0], u"", u""), E_FAIL);
            EXPECT_EQ(WrapperDrawParentBackground(w, controls[0], nullptr, &r), E_FAIL);
            EXPECT_FALSE(WrapperIsThemeActive(w));
        }
    }
}

// One wrapper per sheet, opened for the first control asked; the library
// load is tried once per wrapper, so a library that appears later is not
// seen by it; a new wrapper loads it.
TEST_F(Themes, OneWrapperPerSheetAndOneLoadAttempt) {
    EXPECT_EQ(uiThemePage(controls[0]), 0);
    ThemeWrapper* first = wrapper();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->theme, nullptr);
    EXPECT_EQ(uiThemePage(controls[1]), 0);
    EXPECT_EQ(wrapper(), first);

    dxtest::ThemeDouble* s = installDouble();
    ASSERT_NE(s, nullptr);
    s->giveHandles = false;
    EXPECT_EQ(uiThemePage(controls[1]), 0) << "the wrapper does not try the load again";
    EXPECT_EQ(first->library, nullptr);
    EXPECT_TRUE(s->calls.empty());

    HWND page = pages[0];
    ThemeWrapper* slot = nullptr;
    EXPECT_EQ(VisualStyleTest(&slot, controls[1]), 1) << "a new wrapper, a new load";
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot->library, nullptr);
    EXPECT_EQ(calls(s), (std::vector<std::string>{"OpenThemeData", "IsThemeActive"}));
    EXPECT_EQ(VisualStyleTest(&slot, controls[0]), 1);
    EXPECT_EQ(calls(s), (std::vector<std::string>{"OpenThemeData", "IsThemeActive", "IsThemeActive"}))
        << "bound once, opened once";
    HMODULE library = slot->library;
    DestroyThemeWrapper(slot);
    FreeLibrary(library);

    // Without a sheet block (a control of a window that is not the core's)
    // every answer is 0 and nothing is made.
    HWND loose = CreateWindowExW(0, u"ThemedTestControl", u"", WS_CHILD, 0, 0, 5, 5, page, nullptr, nullptr, nullptr);
    HWND inner = CreateWindowExW(0, u"ThemedTestControl", u"", WS_CHILD, 0, 0, 5, 5, loose, nullptr, nullptr, nullptr);
    EXPECT_EQ(uiThemePage(inner), 0);
    EXPECT_EQ(uiDrawThemeParentBackground(inner, nullptr, nullptr), 0);
    EXPECT_EQ(SheetSetWindowTheme(inner, nullptr, nullptr), 0);
    EXPECT_EQ(uiThemePage(nullptr), 0);
}

// Closing a wrapper closes the theme it opened, through the library.
TEST_F(Themes, DestroyingAWrapperClosesItsTheme) {
    dxtest::ThemeDouble* s = installDouble();
    ASSERT_NE(s, nullptr);
    ThemeWrapper* w = MakeThemeWrapper(controls[0], kSheetThemeClasses);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->theme, nullptr);
    const HTHEME theme = w->theme;
    HMODULE library = w->library;
    DestroyThemeWrapper(w);
    ASSERT_EQ(s->calls.size(), 2u);
    EXPECT_EQ(s->calls[1].function, "CloseThemeData");
    EXPECT_EQ(s->calls[1].theme, theme);
    FreeLibrary(library);
}

// Entry 48 draws what the library draws: the double's fixed fill shows in
// the control where visual styles are on and no theme opened; elsewhere the
// button face.
TEST_F(Themes, ParentBackgroundShowsInTheControl) {
    dxtest::ThemeDouble* s = installDouble();
    ASSERT_NE(s, nullptr);
    s->giveHandles = false;
    s->parentFill = kThemeFill;
    InvalidateRect(sheet, nullptr, TRUE);
    const std::string path = (pictureDir() / "controls-theme-parent-background.png").string();
    ASSERT_TRUE(dx::saveWindowPng(sheet, path));
    HDC dc = GetDC(controls[1]);
    EXPECT_EQ(GetPixel(dc, 50, 30) & 0xFFFFFF, kThemeFill);
    ReleaseDC(controls[1], dc);

    s->active = false;
    InvalidateRect(controls[1], nullptr, TRUE);
    UpdateWindow(controls[1]);
    dc = GetDC(controls[1]);
    EXPECT_EQ(GetPixel(dc, 50, 30) & 0xFFFFFF, GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
    ReleaseDC(controls[1], dc);
    ASSERT_TRUE(dx::saveWindowPng(sheet, (pictureDir() / "controls-theme-styles-off.png").string()));
}

// A real sheet of the core: its controls' first visual-style test makes the
// sheet's one wrapper; the sheet block's release closes its theme. The
// double's fill shows in both controls.
TEST(SheetThemes, TheSheetBlockOwnsOneWrapper) {
    ASSERT_TRUE(registerThemedControl());
    ASSERT_TRUE(uiDllEntry(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr));
    dxtest::MachineRoot root;
    HMODULE module = nullptr;
    dxtest::ThemeDouble* s = installDouble(root, module);
    ASSERT_NE(s, nullptr);
    for (bool handles : {false, true}) {
        *s = dxtest::ThemeDouble{};
        s->giveHandles = handles;
        s->parentFill = kThemeFill;
        {
            test::EngineSheet engine(64);
            std::vector<ItemDescription> items;
            test::RealSheet sheet(engine, GetModuleHandleW(nullptr), 300, items);
            ASSERT_NE(sheet.data(), nullptr);
            ASSERT_TRUE(dx::saveWindowPng(sheet.sheet(), (pictureDir() / (handles ? "controls-theme-sheet-opened.png"
                                                                                   : "controls-theme-sheet.png"))
                                                             .string()));
            for (int id : {602, 603}) {
                HWND control = GetDlgItem(sheet.page(), id);
                HDC dc = GetDC(control);
                // Styles on without a theme of the sheet's own: the parent
                // background; a theme opened: the control's own face.
                EXPECT_EQ(GetPixel(dc, 40, 20) & 0xFFFFFF,
                          (handles ? GetSysColor(COLOR_BTNFACE) : kThemeFill) & 0xFFFFFF);
                ReleaseDC(control, dc);
            }
            std::vector<std::string> opened;
            for (const auto& c : s->calls)
                if (c.function == "OpenThemeData") opened.push_back(c.function);
            EXPECT_EQ(opened.size(), 1u) << "one wrapper for the sheet";
            s->calls.clear();
        }
        EXPECT_EQ(calls(s), handles ? std::vector<std::string>{"CloseThemeData"} : std::vector<std::string>{})
            << "closed with the sheet block";
        FreeLibrary(module);  // the wrapper's reference, kept by the core
    }
    FreeLibrary(module);
    uiDllEntry(GetModuleHandleW(nullptr), DLL_PROCESS_DETACH, nullptr);
}

}  // namespace
}  // namespace uic
