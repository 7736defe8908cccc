// The About box opened by a click on page control 302 of a real sheet: the
// printer name, the picture, the module list and the host's title; F1 asks
// for the dialog's help; Esc and Enter close it with the keyboard hook's
// use count as before; Ctrl and Shift list the identification lines; a
// sheet without the template opens nothing.
#include "items/module_lists_test.h"
#include "sheet/page_messages.h"

#include <dx/help.h>

#include <win/help.h>

#include <set>

namespace uic::test {
namespace {

constexpr char16_t kTitle[] = u"About the NORVA Office 4500 driver";

struct Seen {
    int calls = 0;
    std::u16string title, printer;
    std::vector<std::u16string> lines;
    size_t zones = 0;
    LONG hookUses = 0;
    bool hooked = false;
    std::vector<dx::HelpRecord> help;
};

// A key press the modal loop reads as the dialog's own.
void press(WORD vk) {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

class AboutBox : public ModuleListTest {
protected:
    void SetUp() override {
        ModuleListTest::SetUp();
        dx::clearHelpRecords();
        real = std::make_unique<RealSheet>(*sheet, self, kModulesPage, noItems);
        ASSERT_NE(real->page(), nullptr);
        ASSERT_NE(real->data(), nullptr);
    }
    void TearDown() override {
        dx::setModalIdleHook(nullptr);
        real.reset();
        ModuleListTest::TearDown();
    }
    static std::u16string textOf(HWND w) {
        WCHAR text[256] = {};
        GetWindowTextW(w, text, 256);
        return text;
    }
    // The box as it first shows; then `close` (a key, or 0 for WM_CLOSE).
    void watch(WORD close, const char* picture = nullptr) {
        dx::setModalIdleHook([this, close, picture](HWND dialog) {
            if (GetDlgItem(dialog, 752) == nullptr) return false;
            if (seen.calls++ > 0) {
                seen.help = dx::helpRecords();
                if (close) press(close);
                else SendMessageW(dialog, WM_CLOSE, 0, 0);
                return true;
            }
            seen.title = textOf(dialog);
            seen.printer = textOf(GetDlgItem(dialog, 750));
            seen.lines = lines(GetDlgItem(dialog, 752));
            seen.zones = pictureColours(GetDlgItem(dialog, 751));
            seen.hookUses = real->data()->keyboardHookUses;
            seen.hooked = real->data()->keyboardHook != nullptr;
            if (picture) save(dialog, picture);
            press(VK_F1);
            return true;
        });
    }
    // The colours down the picture control's middle column: the face alone
    // when it shows nothing.
    static size_t pictureColours(HWND picture) {
        RECT r{};
        GetClientRect(picture, &r);
        std::set<COLORREF> colours;
        for (int y = 0; y < r.bottom; ++y) colours.insert(pixel(picture, r.right / 2, y));
        return colours.size();
    }
    void clickAbout() {
        HWND button = GetDlgItem(real->page(), kAboutCommand);
        ASSERT_NE(button, nullptr);
        click(button, POINT{10, 8});
        real->pump();
    }

    std::vector<ItemDescription> noItems;
    std::unique_ptr<RealSheet> real;
    Seen seen;
};

TEST_F(AboutBox, AClickOpensItWithThePrinterPictureListAndTitle) {
    watch(VK_ESCAPE, "controls_about.png");
    clickAbout();
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.title, kTitle);
    EXPECT_EQ(seen.printer, u"NORVA Office 4500");
    EXPECT_EQ(seen.lines, versionLines(u"\t"));
    EXPECT_GT(seen.zones, 3u);  // bitmap 751 of the sheet's module
    EXPECT_TRUE(seen.hooked);
    EXPECT_EQ(seen.hookUses, 1);
    ASSERT_EQ(seen.help.size(), 1u);
    EXPECT_EQ(seen.help[0].command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_NE(seen.help[0].file.find(u"about.hlp"), std::u16string::npos);
    // Closed: the hook goes with its last use.
    EXPECT_EQ(real->data()->keyboardHook, nullptr);
    EXPECT_EQ(real->data()->keyboardHookUses, 0);
}

// A hook already held (a triggered dialog below) keeps its use.
TEST_F(AboutBox, EnterAndTheCloseBoxCloseItTheHookCountAsBefore) {
    holdKeyboardHook(real->data());
    HHOOK held = real->data()->keyboardHook;
    for (WORD close : {WORD(VK_RETURN), WORD(0)}) {
        seen = Seen{};
        watch(close);
        clickAbout();
        EXPECT_EQ(seen.calls, 2) << close;
        EXPECT_EQ(seen.hookUses, 2);
        EXPECT_EQ(real->data()->keyboardHook, held);
        EXPECT_EQ(real->data()->keyboardHookUses, 1);
    }
    releaseKeyboardHook(real->data());
    EXPECT_EQ(real->data()->keyboardHook, nullptr);
}

TEST_F(AboutBox, CtrlAndShiftListTheIdentificationLines) {
    watch(VK_ESCAPE, "controls_about_identification.png");
    holdKeys();
    clickAbout();
    EXPECT_EQ(seen.lines, identificationLines());
    releaseKeys();
    seen = Seen{};
    watch(VK_ESCAPE);
    clickAbout();  // read again at each opening
    EXPECT_EQ(seen.lines, versionLines(u"\t"));
}

TEST_F(AboutBox, WithoutItsTemplateNothingOpens) {
    int opened = 0;
    dx::setModalIdleHook([&](HWND) {
        ++opened;
        return false;
    });
    // The listed module's resources carry no "AboutBox".
    HMODULE bare = LoadLibraryExW(u"C:\\WINDOWS\\system32\\LISTEDD.DLL", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(bare, nullptr);
    HINSTANCE resources = real->data()->resourceInstance;
    real->data()->resourceInstance = bare;
    clickAbout();
    real->data()->resourceInstance = resources;
    FreeLibrary(bare);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(real->data()->keyboardHook, nullptr);
}

}  // namespace
}  // namespace uic::test
