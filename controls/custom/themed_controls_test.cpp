// The custom controls on a page of a sheet with visual styles: the page
// preview's frame routine and the image control's fill draw the themed
// parent background through the sheet's wrapper instead of the face colour
// and the two-tone edge; without styles the edge shows.
#include "custom/custom_test.h"

#include "controls/themes.h"

#include <dxtest/root.h>
#include <dxtest/theme_double.h>

#include <filesystem>

namespace uic::test {
namespace {

// Checks by pixel that a page preview and an image control take their background from the theme
// while it is active and from the system colours while it is not. The fixture builds a sheet
// window with a child page and attaches a sheet block to the sheet; installDouble then loads a
// theme library whose state the test writes through double_. Teardown depends on its order: the
// wrapper held in the block goes first, then the block, the base fixture's teardown and last the
// library.
constexpr COLORREF kThemeFill = RGB(40, 150, 210);

class ThemedControls : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        sheetWindow = CreateWindowExW(0, u"#32770", u"Sheet", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                      nullptr, nullptr);
        windows.push_back(sheetWindow);
        page = CreateWindowExW(0, u"#32770", u"", WS_CHILD | WS_VISIBLE, 10, 10, 280, 180, sheetWindow, nullptr,
                               nullptr, nullptr);
        block = attachSheetBlockTo(sheetWindow, SheetBlock{});
    }
    void TearDown() override {
        // The library handle is read out before DestroyThemeWrapper ends the wrapper that holds
        // it, and is freed only afterwards. Clearing theme keeps the block from pointing at the
        // destroyed wrapper.
        editSheetBlock(block, [](SheetBlock& b) {
            if (ThemeWrapper* w = static_cast<ThemeWrapper*>(b.theme)) {
                HMODULE library = w->library;
                DestroyThemeWrapper(w);
                if (library) FreeLibrary(library);
            }
            b.theme = nullptr;
        });
        detachSheetBlockOf(sheetWindow, block);
        ControlTest::TearDown();
        if (doubleModule) FreeLibrary(doubleModule);
    }
    void installDouble(bool active) {
        std::filesystem::copy_file(dxtest::packageBuildDirectory() / "UxTheme.dll",
                                   root.path() / "c/windows/system32/uxtheme.dll");
        doubleModule = LoadLibraryW(u"UxTheme.dll");
        ASSERT_NE(doubleModule, nullptr);
        auto state = reinterpret_cast<dxtest::ThemeDoubleFunction>(GetProcAddress(doubleModule, "dxThemeDouble"));
        ASSERT_NE(state, nullptr);
        double_ = state();
        *double_ = dxtest::ThemeDouble{};
        double_->active = active;
        double_->giveHandles = false;
        double_->parentFill = kThemeFill;
    }

    dxtest::MachineRoot root;
    HMODULE doubleModule = nullptr;
    dxtest::ThemeDouble* double_ = nullptr;
    HWND sheetWindow = nullptr, page = nullptr;
    HGLOBAL block = nullptr;
};

TEST_F(ThemedControls, TheParentBackgroundReplacesTheFaceAndTheEdge) {
    for (bool active : {true, false}) {
        SCOPED_TRACE(active);
        // The library is loaded in the first round only. The second round changes just the active
        // flag, so both rounds run on the same sheet.
        if (doubleModule == nullptr) installDouble(active);
        double_->active = active;
        HWND preview = control(kPagePreviewSuffix, kPreviewSunken, RECT{10, 10, 110, 110}, 50, u"", page);
        HWND image = control(kImageSuffix, IMS_NOFOCUS | IMS_SUNKEN, RECT{130, 10, 250, 110}, 60, u"", page);
        PagePreviewSettings s{0, 0, 0, 0, 100, 0};
        SendMessageW(preview, PGM_SETSETTINGS, 1, reinterpret_cast<LPARAM>(&s));
        // With the preview 100 pixels high, (0, 50) is the middle of its left edge, while (3, 3)
        // already lies inside the edge.
        EXPECT_EQ(pixel(preview, 0, 50), active ? kThemeFill : sys(COLOR_BTNSHADOW)) << "the edge";
        EXPECT_EQ(pixel(preview, 3, 3), active ? kThemeFill : sys(COLOR_BTNFACE)) << "the face";
        EXPECT_EQ(pixel(image, 0, 50), active ? kThemeFill : sys(COLOR_BTNSHADOW));
        EXPECT_EQ(pixel(image, 50, 50), active ? kThemeFill : sys(COLOR_BTNFACE));
        if (active) save(sheetWindow, "controls_preview_themed.png");
        DestroyWindow(preview);
        DestroyWindow(image);
    }
}

}  // namespace
}  // namespace uic::test
