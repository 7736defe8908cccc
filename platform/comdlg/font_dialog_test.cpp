/*
 * Tests ChooseFontW in two ways: with the dialog open, where an idle hook reads its controls, and
 * with scripted answers queued before the call. The fixture fills one CHOOSEFONTW and its LOGFONTW
 * with a request for 12 point bold text, and a test alters what it needs before calling. Hooks
 * copy what they see into the test's locals, which are checked once ChooseFontW has returned.
 * Expected heights are worked out from the measured resolution, not fixed in pixels.
 */
#include "comdlg_test_support.h"

#include "dx/text.h"
#include "win/dlgs.h"
#include "win/gdi_text.h"
#include "win/strings.h"

#include <cstring>
#include <map>
#include <string>

using namespace dx::comdlg::test;

namespace {

struct FontDialogs : DialogTest {
    LOGFONTW font{};
    CHOOSEFONTW cf{};
    HDC printer = nullptr;
    int dpi = 96;

    void SetUp() override {
        DialogTest::SetUp();
        HDC screen = CreateCompatibleDC(nullptr);
        dpi = GetDeviceCaps(screen, LOGPIXELSY);
        DeleteDC(screen);
        // CF_BOTH lists printer fonts too and takes their device from hDC; a memory context made
        // from the screen serves here, so no printer is needed. It has to live through the last
        // ChooseFontW call, hence its release in TearDown.
        printer = CreateCompatibleDC(nullptr);
        // copy writes no terminating null; the zeroed font supplies it.
        std::u16string(u"DejaVu Sans").copy(font.lfFaceName, LF_FACESIZE);
        // A negative height asks for character height rather than cell height: 12 points at 96 dpi
        // is -16.
        font.lfHeight = -MulDiv(12, dpi, 72);
        font.lfWeight = FW_BOLD;
        cf.lStructSize = sizeof cf;
        cf.hDC = printer;
        cf.lpLogFont = &font;
        cf.Flags = 0x42043;  // CF_BOTH | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE | CF_TTONLY
        cf.nFontType = SCREEN_FONTTYPE;
        cf.nSizeMin = 6;
        cf.nSizeMax = 72;
    }
    void TearDown() override {
        DeleteDC(printer);
        DialogTest::TearDown();
    }
    static std::u16string text(HWND dialog, int id) {
        WCHAR buffer[64];
        GetDlgItemTextW(dialog, id, buffer, 64);
        return buffer;
    }
    static std::vector<std::u16string> faces(HWND dialog) {
        std::vector<std::u16string> out;
        HWND combo = GetDlgItem(dialog, cmb1);
        for (LRESULT i = 0, n = SendMessageW(combo, CB_GETCOUNT, 0, 0); i < n; ++i) {
            WCHAR name[LF_FACESIZE];
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
            out.push_back(name);
        }
        return out;
    }
};

// Collects type bits by face in the map passed through lParam. A face can be reported once for
// each character set, so the bits are merged; returning 1 keeps the enumeration going.
int typeOf(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM lParam) {
    (*reinterpret_cast<std::map<std::u16string, DWORD>*>(lParam))[font->lfFaceName] |= type;
    return 1;
}

// Opened on the caller's LOGFONTW, as the interface's font button opens it;
// a cancel changes nothing and leaves no error.
TEST_F(FontDialogs, OpensOnTheGivenFontAndCancels) {
    HWND owner = makeOwner();
    cf.hwndOwner = owner;
    // The Help button reports to the owner window through a registered message, so CF_SHOWHELP
    // needs hwndOwner set.
    cf.Flags |= CF_SHOWHELP | CF_EFFECTS;
    font.lfUnderline = 1;
    std::u16string face, style, size;
    dx::setModalIdleHook([&](HWND dialog) {
        face = text(dialog, cmb1);
        style = text(dialog, cmb2);
        size = text(dialog, cmb3);
        savePicture(dialog, "comdlg_font.png");
        SendMessageW(GetDlgItem(dialog, pshHelp), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        return true;
    });
    LOGFONTW before = font;
    EXPECT_FALSE(ChooseFontW(&cf));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(face, u"DejaVu Sans");
    EXPECT_EQ(style, u"Bold");
    EXPECT_EQ(size, u"12");
    EXPECT_EQ(std::memcmp(&before, &font, sizeof font), 0);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], RegisterWindowMessageW(u"commdlg_help"));
    EXPECT_EQ(log.lParams[0], reinterpret_cast<LPARAM>(&cf));
    DestroyWindow(owner);
}

// CF_TTONLY lists TrueType faces only.
// The sample shows its whole text at every size and style, the large and
// bold ones made small enough to fit the sample box.
TEST_F(FontDialogs, TheSampleIsNeverCut) {
    const struct {
        LONG points;
        LONG weight;
    } cases[] = {{8, FW_NORMAL}, {24, FW_NORMAL}, {72, FW_NORMAL}, {100, FW_BOLD}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        font.lfHeight = -MulDiv(c.points, dpi, 72);
        font.lfWeight = c.weight;
        // The 100 point case lies above nSizeMax of 72, so the limit is lifted.
        cf.Flags &= ~static_cast<DWORD>(CF_LIMITSIZE);
        // Zeroed so that the width check after the call fails if the hook never measured; an
        // extent of 0 would otherwise pass as fitting.
        SIZE extent{};
        RECT box{};
        dx::setModalIdleHook([&](HWND dialog) {
            HWND sample = GetDlgItem(dialog, stc5);
            GetClientRect(sample, &box);
            HDC dc = GetDC(sample);
            // Measured with the font the control itself uses, since that is where a large size is
            // made smaller.
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(sample, WM_GETFONT, 0, 0)));
            GetTextExtentPoint32W(dc, u"AaBbYyZz", 8, &extent);
            SelectObject(dc, old);
            ReleaseDC(sample, dc);
            return false;
        });
        EXPECT_FALSE(ChooseFontW(&cf));
        EXPECT_GT(extent.cx, 0);
        EXPECT_LE(extent.cx, box.right - box.left);
        EXPECT_LE(extent.cy, box.bottom - box.top);
    }
}

// Checks the dialog's list against a separate enumeration, in both directions: a listed face must
// have the TrueType bit, and the counts must agree. The map holds a face once, so a face listed
// twice also breaks the count.
TEST_F(FontDialogs, TrueTypeOnlyListsTrueTypeFaces) {
    std::map<std::u16string, DWORD> types;
    HDC screen = CreateCompatibleDC(nullptr);
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(screen, &all, typeOf, reinterpret_cast<LPARAM>(&types), 0);
    DeleteDC(screen);
    std::vector<std::u16string> listed;
    dx::setModalIdleHook([&](HWND dialog) {
        listed = faces(dialog);
        return false;
    });
    EXPECT_FALSE(ChooseFontW(&cf));
    ASSERT_FALSE(listed.empty());
    // Looking up an unknown face adds it with type 0, so it fails here and does not raise the
    // TrueType count below.
    for (const auto& name : listed) EXPECT_TRUE(types[name] & TRUETYPE_FONTTYPE) << dx::utf16ToUtf8(name);
    size_t trueType = 0;
    for (const auto& [name, type] : types) trueType += (type & TRUETYPE_FONTTYPE) ? 1 : 0;
    EXPECT_EQ(listed.size(), trueType);
}

// A chosen face and size come back for the screen's resolution, with the
// point size in tenths and the kind; a size past CF_LIMITSIZE is refused.
TEST_F(FontDialogs, ChoiceComesBackAndLimitsHold) {
    dx::CommonDialogAnswer answer;
    answer.faceName = u"Liberation Serif";
    answer.pointSize = 14;
    // The answer sets no weight, so the bold passed in has to survive. At 96 dpi, 14 points gives
    // a height of -19.
    dx::scriptCommonDialogAnswers({answer});
    ASSERT_TRUE(ChooseFontW(&cf));
    EXPECT_EQ(std::u16string(font.lfFaceName), u"Liberation Serif");
    EXPECT_EQ(font.lfHeight, -MulDiv(14, dpi, 72));
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_EQ(cf.iPointSize, 140);
    EXPECT_EQ(cf.nFontType, BOLD_FONTTYPE | SCREEN_FONTTYPE);
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    answer.pointSize = 99;
    dx::scriptCommonDialogAnswers({answer});
    EXPECT_FALSE(ChooseFontW(&cf));
    auto boxes = dx::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Size must be between 6 and 72 points.");
    // Still the 140 of the accepted answer: a refused size writes nothing back.
    EXPECT_EQ(cf.iPointSize, 140);

    dx::CommonDialogAnswer cancel;
    cancel.cancel = true;
    dx::scriptCommonDialogAnswers({cancel});
    EXPECT_FALSE(ChooseFontW(&cf));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FontDialogs, BadStructuresFailWithTheirError) {
    cf.lStructSize = 12;
    EXPECT_FALSE(ChooseFontW(&cf));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    cf.lStructSize = sizeof cf;
    // Below nSizeMin of 6, which matters because SetUp sets CF_LIMITSIZE. lStructSize is put right
    // first so that the limits are the only error left.
    cf.nSizeMax = 4;
    EXPECT_FALSE(ChooseFontW(&cf));
    EXPECT_EQ(CommDlgExtendedError(), CFERR_MAXLESSTHANMIN);
}

}  // namespace
