/*
 * Checks the theme double itself, from a failed load to the record of its calls. One test loads
 * the library from a fresh root, binds its exports by name and drives them with real windows. The
 * test and the library share one ThemeDouble: the test flips its active switch between calls and
 * finally compares the recorded calls with the order in which it made them.
 */
#include "dxtest/root.h"
#include "dxtest/theme_double.h"
#include "win/com.h"
#include "win/errors.h"
#include "win/modules.h"
#include "win/user.h"
#include "win/uxtheme.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The cast is unchecked, so F must match the export's real signature. A missing name gives null.
template <class F>
F bind(HMODULE library, const char* name) {
    return reinterpret_cast<F>(GetProcAddress(library, name));
}

// A root has no UxTheme.dll: the load fails as on a system without visual
// styles. The double placed there answers the five calls and records them.
TEST(Themes, AbsentThenTheDoubleWithStylesOnAndOff) {
    dxtest::MachineRoot root;
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(u"UxTheme.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    // The copy must come after the failed load above and before the next one, which finds it in
    // the system directory.
    fs::copy_file(dxtest::packageBuildDirectory() / "UxTheme.dll", root.path() / "c/windows/system32/uxtheme.dll");
    HMODULE library = LoadLibraryW(u"UxTheme.dll");
    ASSERT_NE(library, nullptr);
    auto* state = bind<dxtest::ThemeDoubleFunction>(library, "dxThemeDouble")();
    state->calls.clear();
    auto open = bind<OpenThemeDataFunction>(library, "OpenThemeData");
    auto close = bind<CloseThemeDataFunction>(library, "CloseThemeData");
    auto setTheme = bind<SetWindowThemeFunction>(library, "SetWindowTheme");
    auto active = bind<IsThemeActiveFunction>(library, "IsThemeActive");
    auto parentBackground = bind<DrawThemeParentBackgroundFunction>(library, "DrawThemeParentBackground");
    // Stops here if an export is missing, before a null pointer is called.
    ASSERT_TRUE(open && close && setTheme && active && parentBackground);

    HWND parent = CreateWindowExW(0, u"#32770", u"page", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    HWND control = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, parent, nullptr, nullptr, nullptr);
    state->active = true;
    HTHEME theme = open(control, u"Window,Dialog,TabCtrl");
    EXPECT_NE(theme, nullptr);
    EXPECT_TRUE(active());
    EXPECT_EQ(setTheme(control, u"", u""), S_OK);
    HDC dc = GetDC(control);
    RECT r{0, 0, 50, 20};
    EXPECT_EQ(parentBackground(control, dc, &r), S_OK);
    ReleaseDC(control, dc);
    EXPECT_EQ(close(theme), S_OK);
    // Takes effect at once, since the pointer leads to the library's own state.
    state->active = false;
    EXPECT_FALSE(active());
    EXPECT_EQ(open(control, u"Window"), nullptr);

    std::vector<std::string> names;
    for (const auto& call : state->calls) names.push_back(call.function);
    // The last two calls are made with styles off and are still recorded.
    EXPECT_EQ(names, (std::vector<std::string>{"OpenThemeData", "IsThemeActive", "SetWindowTheme", "DrawThemeParentBackground", "CloseThemeData",
                                               "IsThemeActive", "OpenThemeData"}));
    EXPECT_EQ(state->calls[0].first, u"Window,Dialog,TabCtrl");
    EXPECT_EQ(state->calls[0].window, control);
    EXPECT_EQ(state->calls[2].first, u"");
    // Entry 4 is the close, and it must carry the handle that the first open gave.
    EXPECT_EQ(state->calls[4].theme, theme);
    // Destroying the parent destroys the control with it.
    DestroyWindow(parent);
    // The state lives in the library, so it must not be read after this.
    FreeLibrary(library);
}

}  // namespace
