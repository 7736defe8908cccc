/*
 * Runs ChooseColorW end to end against a real dialog window. The call blocks until the dialog
 * closes, so each test first installs an idle hook, which plays the user from inside the modal
 * loop, or queues a scripted answer. The fixture's CHOOSECOLORW and its sixteen custom colours are
 * both input and output, so the checks read them again after the call. The base fixture resets the
 * hook and scripted answers between tests.
 */
#include "comdlg_test_support.h"

#include "win/dlgs.h"

using namespace dx::comdlg::test;

namespace {

// Red sits in the low byte, as COLORREF has it: rgb(10, 20, 30) is 0x1E140A.
constexpr COLORREF rgb(int r, int g, int b) { return static_cast<COLORREF>(r | (g << 8) | (b << 16)); }

struct ColourDialogs : DialogTest {
    COLORREF custom[16] = {};
    CHOOSECOLORW cc{};

    void SetUp() override {
        DialogTest::SetUp();
        for (int i = 0; i < 16; ++i) custom[i] = rgb(255, 255, 255);
        custom[0] = rgb(10, 20, 30);
        cc.lStructSize = sizeof cc;
        cc.rgbResult = rgb(0, 128, 192);
        cc.lpCustColors = custom;
        cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    }
    static UINT number(HWND dialog, int id) { return GetDlgItemInt(dialog, id, nullptr, FALSE); }
};

// Opened full on the caller's colour: its six numbers shown; a colour
// typed and added to the custom colours is written back with OK.
TEST_F(ColourDialogs, FullOpenShowsTheColourAndWritesCustomColoursBack) {
    HWND owner = makeOwner();
    cc.hwndOwner = owner;
    cc.Flags |= CC_SHOWHELP;
    // The hook runs once per idle round. The typing and the OK are split over two rounds so that
    // the second picture shows the added colour.
    int round = 0;
    std::vector<UINT> shown;
    dx::setModalIdleHook([&](HWND dialog) {
        if (++round == 1) {
            for (int id : {COLOR_RED, COLOR_GREEN, COLOR_BLUE, COLOR_HUE, COLOR_SAT, COLOR_LUM}) shown.push_back(number(dialog, id));
            savePicture(dialog, "comdlg_colour_full.png");
            SetDlgItemInt(dialog, COLOR_RED, 200, FALSE);
            SetDlgItemInt(dialog, COLOR_GREEN, 40, FALSE);
            SetDlgItemInt(dialog, COLOR_BLUE, 90, FALSE);
            SendMessageW(GetDlgItem(dialog, COLOR_ADD), BM_CLICK, 0, 0);
            SendMessageW(GetDlgItem(dialog, pshHelp), BM_CLICK, 0, 0);
            return true;
        }
        savePicture(dialog, "comdlg_colour_added.png");
        SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        return true;
    });
    ASSERT_TRUE(ChooseColorW(&cc));
    // Hue, saturation and luminosity follow from 0, 128, 192. Luminosity is (192 + 0) * 240 / 510,
    // about 90; the smallest part is 0, so saturation is the full 240; blue is largest, so hue is
    // 160 + 13 - 40 = 133.
    EXPECT_EQ(shown, (std::vector<UINT>{0, 128, 192, 133, 240, 90}));
    EXPECT_EQ(cc.rgbResult, rgb(200, 40, 90));
    EXPECT_EQ(custom[0], rgb(200, 40, 90));
    EXPECT_EQ(custom[1], rgb(255, 255, 255));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], RegisterWindowMessageW(u"commdlg_help"));
    DestroyWindow(owner);
}

// Opened small, a click on a basic colour picks it; a cancel keeps the
// caller's colour and custom colours and leaves no error.
TEST_F(ColourDialogs, BasicSwatchClickAndCancel) {
    cc.Flags = CC_RGBINIT;
    dx::setModalIdleHook([&](HWND dialog) {
        savePicture(dialog, "comdlg_colour.png");
        // The red swatch: row 2, column 1 of the basic colours.
        RECT r{4 + 2, 14 + 14 + 7, 0, 0};
        // The point (6, 35) is in dialog units, while the mouse message carries client pixels.
        MapDialogRect(dialog, &r);
        SendMessageW(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(r.left, r.top));
        EXPECT_EQ(number(dialog, COLOR_RED), 255u);
        EXPECT_EQ(number(dialog, COLOR_GREEN), 0u);
        SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        return true;
    });
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(cc.rgbResult, rgb(255, 0, 0));

    // With neither a hook nor a scripted answer, the call is expected to end as a cancel.
    dx::setModalIdleHook(nullptr);
    cc.rgbResult = rgb(1, 2, 3);
    EXPECT_FALSE(ChooseColorW(&cc));
    EXPECT_EQ(cc.rgbResult, rgb(1, 2, 3));
    EXPECT_EQ(custom[0], rgb(10, 20, 30));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(ColourDialogs, ScriptedColourAndBadStructures) {
    dx::CommonDialogAnswer answer;
    answer.setColour = true;
    answer.colour = rgb(12, 34, 56);
    dx::scriptCommonDialogAnswers({answer});
    cc.Flags = CC_RGBINIT;
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(cc.rgbResult, rgb(12, 34, 56));
    // Only the size is spoiled, so the error must come from the structure check.
    cc.lStructSize = 8;
    EXPECT_FALSE(ChooseColorW(&cc));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

}  // namespace
