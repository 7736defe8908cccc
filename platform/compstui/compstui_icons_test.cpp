// compstui.dll's icons as drivers reach them: the library loaded by name
// from the system directory, each icon 64000 + n by LoadIconW, into a
// masked 16 x 16 image list for a tree view; pictures of them all and of
// such a tree.
#include <dx/handles.h>
#include <dx/window_system.h>
#include <dxtest/root.h>
#include <win/commctrl.h>
#include <win/errors.h>
#include <win/modules.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Both ends are included, which makes 112 icons.
constexpr int kFirst = 64000, kLast = 64111;

// With the variable set to /b/bin the pictures go to /b/test-output; without it, to a directory
// under the system's temporary one. Creating a directory that exists is no error.
std::filesystem::path outputDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    std::filesystem::path dir = bin ? std::filesystem::path(bin).parent_path() / "test-output" : std::filesystem::temp_directory_path() / "dxcompstui-test-output";
    std::filesystem::create_directories(dir);
    return dir;
}

class CompstuiIcons : public testing::Test {
protected:
    void SetUp() override {
        root.installPackageFiles();
        module = LoadLibraryW(u"COMPSTUI.DLL");
        ASSERT_NE(module, nullptr) << "last error " << GetLastError();
    }
    void TearDown() override {
        // Runs even when SetUp failed, and a test that has released the window or the library
        // itself sets the member to null, so both are checked.
        if (window) DestroyWindow(window);
        if (module) FreeLibrary(module);
    }
    // The window is kept in the fixture for TearDown, which has room for one per test. Its class
    // is the system's dialog class, so none has to be registered.
    HWND popup(const char16_t* caption, int width, int height) {
        window = CreateWindowExW(0, u"#32770", caption, WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40, width, height, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        // Paints now, so that no pending paint later wipes out what a test draws straight onto the
        // window.
        UpdateWindow(window);
        return window;
    }
    dxtest::MachineRoot root;
    HMODULE module = nullptr;
    HWND window = nullptr;
};

TEST_F(CompstuiIcons, EveryNumberLoads) {
    for (int id = kFirst; id <= kLast; ++id) {
        HICON icon = LoadIconW(module, MAKEINTRESOURCEW(id));
        ASSERT_NE(icon, nullptr) << id;
        ICONINFO info{};
        EXPECT_TRUE(GetIconInfo(icon, &info)) << id;
        EXPECT_TRUE(info.fIcon);
        // GetIconInfo hands out new bitmaps that the caller must delete; an icon without colour
        // has no hbmColor. The icon itself is shared and is not destroyed here.
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
    }
    // Just past the range, and then 32000, well below it: neither may find an icon.
    EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(kLast + 1)), nullptr);
    EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(kFirst - 32000)), nullptr) << "the library has no short numbers";
}

// An icon a control shows outlives the library's reference when copied.
TEST_F(CompstuiIcons, ACopyOutlivesTheLibrary) {
    // A second reference beside the fixture's; the FreeLibrary below gives back this one only.
    HMODULE again = LoadLibraryW(u"COMPSTUI.DLL");
    ASSERT_NE(again, nullptr);
    HICON copy = CopyIcon(LoadIconW(again, MAKEINTRESOURCEW(kFirst + 4)));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(FreeLibrary(again));
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(copy, &info));
    EXPECT_TRUE(info.fIcon);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_TRUE(DestroyIcon(copy));
    // The handle is dead after the first DestroyIcon, so destroying or copying it again has to
    // fail.
    EXPECT_FALSE(DestroyIcon(copy)) << "the copy was the caller's alone";
    EXPECT_EQ(CopyIcon(copy), nullptr);
}

// A library loaded and freed again and again (a driver's sheets opened
// many times in one process): its shared icons go with it each time.
TEST_F(CompstuiIcons, SharedIconsGoWithTheirFreedLibrary) {
    // Gives up the fixture's reference, so that each cycle really unloads the library; with it
    // held, the shared icons would stay loaded. The null keeps TearDown from freeing it again.
    FreeLibrary(module);
    module = nullptr;
    auto cycle = [] {
        HMODULE again = LoadLibraryW(u"COMPSTUI.DLL");
        // In a lambda this leaves only the current cycle, not the test.
        ASSERT_NE(again, nullptr);
        for (int id = kFirst; id < kFirst + 4; ++id) EXPECT_NE(LoadIconW(again, MAKEINTRESOURCEW(id)), nullptr);
        EXPECT_TRUE(FreeLibrary(again));
    };
    // Two cycles first, so that handles made once and kept are already in the baseline. After
    // that, a single handle lost per cycle would put the count 10 above it.
    cycle();
    cycle();
    const DWORD settled = dx::handleCount();
    for (int i = 0; i < 10; ++i) cycle();
    EXPECT_LE(dx::handleCount(), settled) << "the handles stay flat";
}

TEST_F(CompstuiIcons, PictureOfAll) {
    constexpr int kColumns = 16;
    // Rounds up to whole rows: 111 + 16 is 127, and 127 / 16 gives 7 rows for 112 icons.
    int rows = (kLast - kFirst + kColumns) / kColumns;
    HWND w = popup(u"compstui.dll icons", kColumns * 40 + 16, rows * 40 + 40);
    HDC dc = GetDC(w);
    RECT client;
    GetClientRect(w, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    for (int id = kFirst; id <= kLast; ++id) {
        int n = id - kFirst;
        HICON icon = LoadIconW(module, MAKEINTRESOURCEW(id));
        // Cells are 40 pixels wide with the 32 pixel icon set in by 4; icon 17 falls in column 1,
        // row 1, at 44, 44.
        EXPECT_TRUE(DrawIconEx(dc, 4 + (n % kColumns) * 40, 4 + (n / kColumns) * 40, icon, 32, 32, 0, nullptr, DI_NORMAL));
    }
    ReleaseDC(w, dc);
    ASSERT_TRUE(dx::saveWindowPng(w, (outputDir() / "compstui_icons.png").string()));
}

// Icons into a masked list, as the option tree gathers them: 16 x 16, appended.
TEST_F(CompstuiIcons, InATree) {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK, 10, 5);
    ASSERT_NE(list, nullptr);
    const int numbers[] = {22, 26, 14, 40, 31, 49, 4};
    // An index of -1 appends, so an icon's place in numbers becomes its image index: 0 is icon
    // 64022 and 4 is 64031. The list keeps its own copy of the picture.
    for (int n : numbers) EXPECT_GE(ImageList_ReplaceIcon(list, -1, LoadIconW(module, MAKEINTRESOURCEW(kFirst + n))), 0) << n;
    EXPECT_EQ(ImageList_GetImageCount(list), 7);
    HWND w = popup(u"Options", 260, 200);
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                                6, 6, 240, 160, w, reinterpret_cast<HMENU>(10), nullptr, nullptr);
    ASSERT_NE(tree, nullptr);
    SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list));
    SendMessageW(tree, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(CLR_NONE));
    auto add = [&](HTREEITEM parent, const char16_t* text, int image, bool branch) {
        TVINSERTSTRUCTW in{};
        in.hParent = parent;
        in.hInsertAfter = TVI_LAST;
        in.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | (branch ? TVIF_CHILDREN : 0u);
        in.item.pszText = const_cast<LPWSTR>(text);
        // The selected image is set as well, or the selected Colour item would show image 0 in
        // place of its own.
        in.item.iImage = in.item.iSelectedImage = image;
        in.item.cChildren = branch ? 1 : 0;
        // Branches are inserted already expanded, so their children show in the picture without a
        // further message.
        in.item.state = in.item.stateMask = branch ? TVIS_EXPANDED : 0u;
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
    };
    HTREEITEM paper = add(TVI_ROOT, u"Paper", 0, true);
    add(paper, u"Orientation: < Portrait >", 0, false);
    add(paper, u"Source: < Tray 1 >", 1, false);
    HTREEITEM finishing = add(TVI_ROOT, u"Finishing", 2, true);
    add(finishing, u"Staple: < On >", 2, false);
    add(finishing, u"Two-sided: < None >", 4, false);
    HTREEITEM colour = add(TVI_ROOT, u"Colour: < Auto >", 3, false);
    add(TVI_ROOT, u"Watermark: < None >", 5, false);
    SetFocus(tree);
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(colour));
    UpdateWindow(w);
    ASSERT_TRUE(dx::saveWindowPng(w, (outputDir() / "compstui_icon_tree.png").string()));
    // A tree view does not own its image list, so the window goes first and the list after it. The
    // null keeps TearDown from destroying the window twice.
    DestroyWindow(w);
    window = nullptr;
    ImageList_Destroy(list);
}

}  // namespace
