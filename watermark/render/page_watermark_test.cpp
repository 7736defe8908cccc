// The print-time watermark on the printer DC of a fixture driver that
// answers the settings escapes from a blob of the test's own and records
// the watermark-mode escapes and the texts it is asked to draw.
#include "module/module_entries.h"
#include "render/fixture_printer_test.h"
#include "render/render_entries.h"

#include <dx/text.h>
#include <dxtest/root.h>
#include <settings/setting_access.h>
#include <settings/setting_codes.h>
#include <settingstest/test_host.h>
#include <win/devmode.h>
#include <win/winddi.h>
#include <win/errors.h>
#include <win/gdi_drawing.h>
#include <win/gdi_text.h>
#include <win/ini.h>
#include <win/modules.h>
#include <win/regions.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Words = std::array<LONG, 3>;
// One text the driver was asked to draw, with size and turn worked out from its font transform.
struct Text {
    ULONG glyphs;
    RECTL box;
    double em;     // the font's em on the device, in pixels
    double angle;  // its turn, degrees counter-clockwise
};

// Shared between the tests and the functions the fixture driver calls: the driver's reports
// collect in the first two, and g_blob is the settings copy it hands out. They outlive a test, so
// the fixture and the tests clear them.
std::vector<Words> g_escapes;
std::vector<Text> g_texts;
std::vector<BYTE> g_blob;

}  // namespace

// Exported under a plain C name so that the driver, a separate module, can find it. Only a
// watermark-mode escape of three words keeps its contents; another escape is stored as -1 words,
// which watermarkEscapes() drops.
extern "C" __attribute__((visibility("default"))) void wmFixtureRecordEscape(ULONG escape, ULONG size, const void* bytes) {
    Words words{-1, -1, -1};
    if (escape == 15005 && size == 12) std::memcpy(words.data(), bytes, 12);
    g_escapes.push_back(words);
}

// The pointer goes into g_blob itself, so it holds only until job() or a clear changes the blob.
// An empty blob answers size 0 and null.
extern "C" __attribute__((visibility("default"))) const BYTE* wmFixtureSettings(ULONG* size) {
    *size = static_cast<ULONG>(g_blob.size());
    return g_blob.empty() ? nullptr : g_blob.data();
}

// The em is the length of the transform's second row times the units per em. Device y grows
// downwards, so eM12 is negated to make counter-clockwise turns positive: eM11 = 0.7 with eM12 =
// -0.7 gives 45 degrees.
extern "C" __attribute__((visibility("default"))) void wmFixtureRecordText(ULONG glyphs, const RECTL* box,
                                                                           const XFORML* xform, ULONG unitsPerEm) {
    const double em = std::hypot(xform->eM21, xform->eM22) * unitsPerEm;
    const double angle = std::atan2(-xform->eM12, xform->eM11) * 180 / M_PI;
    g_texts.push_back({glyphs, box ? *box : RECTL{}, em, angle});
}

namespace {

// Holds a printer DC, a host with the watermark module as its only module, and the stored items. A
// test calls open(), then job() for the settings, then event(), and reads what the driver
// recorded.
class PageWatermark : public wmtest::FixturePrinterTest {
protected:
    void SetUp() override {
        FixturePrinterTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // checked before going on.
        if (HasFatalFailure()) return;
        language_ = LoadLibraryW(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL");
        ASSERT_NE(language_, nullptr);
        host_ = std::make_unique<ds::test::TestHost>(0, std::vector<const ds::ModuleFuncTable*>{GetFuncTable()});
        host_->host().hLangModule = language_;
        // The first two fields are the offsets, the sixth the angle in tenths of a degree, the
        // tenth the size in points; the face and the text come last.
        item(1, u"0,0,128,128,128,0,400,0,1,100,DejaVu Sans,SECRETO");
        g_escapes.clear();
        g_texts.clear();
    }
    void TearDown() override {
        if (dc_) DeleteDC(dc_);
        host_.reset();
        if (language_) FreeLibrary(language_);
        g_blob.clear();
    }

    // Stores one item under the model's own section. The key takes a single digit, so n must stay
    // within 0..9.
    void item(int n, const std::u16string& value) {
        const std::u16string key = u"Item" + std::u16string(1, static_cast<char16_t>(u'0' + n));
        ASSERT_TRUE(WritePrivateProfileStringW(host_->host().pModelRow->name, key.c_str(), value.c_str(), u"KestoP.INI"));
    }

    // Without DM_PRINTQUALITY in dmFields the 600 does not count and the driver's own resolution
    // applies. TearDown() deletes only the DC held in dc_, so a test opens one.
    HDC open(bool fine) {
        DEVMODEW dm = devmode();
        dm.dmFields = fine ? DM_PRINTQUALITY : 0;
        dm.dmPrintQuality = 600;
        dc_ = CreateDCW(nullptr, printer_.c_str(), nullptr, &dm);
        EXPECT_NE(dc_, nullptr) << GetLastError();
        return dc_;
    }

    // The job's settings as the rendering half answers them: the block's
    // words and the physical page number.
    void job(std::array<LONG, 5> words, LONG page) {
        // Starts from the host's default settings, so that what the test does not set keeps a
        // valid value. In the order the tests use, the words are the selected item, one left at 0,
        // transparent, outline and first page only.
        const ds::HostObject& h = host_->host();
        g_blob.assign(host_->defaults(), host_->defaults() + h.iSettingsSize);
        std::memcpy(g_blob.data() + ds::hostModules(h)[0].iDevmodeOffset, words.data(), sizeof words);
        const ds::SettingsView view = ds::hostView(h, g_blob.data());
        // wmReadJobWatermark() finds the printer and system blocks through the copy's own header,
        // so both offsets must be in it before it is read.
        view.write32(ds::devmodeCode("iOffsetPS"), static_cast<LONG>(h.iPrinterBlockOffset));
        view.write32(ds::devmodeCode("iOffsetSS"), static_cast<LONG>(h.iSystemBlockOffset));
        view.write32(ds::systemCode("iPhysicalPageNumber"), page);
    }

    int event(int code) { return wm::wmDocumentEvent(&host_->host(), nullptr, dc_, code, 0, nullptr, 0, nullptr); }

    // The watermark-mode escapes alone, in the order they came.
    std::vector<Words> watermarkEscapes() const {
        std::vector<Words> mode;
        for (const Words& w : g_escapes)
            if (w[0] != -1) mode.push_back(w);
        return mode;
    }

    HMODULE language_ = nullptr;
    std::unique_ptr<ds::test::TestHost> host_;
    HDC dc_ = nullptr;
};

// Runs all 48 combinations of the five settings at the driver's default resolution.
TEST_F(PageWatermark, ThePageFilterAndTheEscapeWordsFollowTheBlock) {
    ASSERT_NE(open(false), nullptr);
    for (LONG selected : {0, 1})
        for (LONG firstOnly : {0, 1})
            for (LONG page : {0, 1, 2})
                for (LONG transparent : {0, 1})
                    for (LONG outline : {0, 1}) {
                        SCOPED_TRACE(testing::Message() << selected << firstOnly << page << transparent << outline);
                        g_escapes.clear();
                        g_texts.clear();
                        job({selected, 0, transparent, outline, firstOnly}, page);
                        EXPECT_EQ(event(7), 1);
                        // The same rule as pageWanted(): page 0 draws nothing, and page 2 draws
                        // only when the first-page word is 0.
                        const bool drawn = selected > 0 && page > 0 && (page == 1 || firstOnly == 0);
                        if (!drawn) {
                            EXPECT_TRUE(watermarkEscapes().empty());
                            EXPECT_TRUE(g_texts.empty());
                            continue;
                        }
                        // The pen is the point size over 12, so 100 gives 8 without regard to the
                        // resolution. The raster operations are 9 for R2_MASKPEN and 13 for
                        // R2_COPYPEN; the closing escape is all zeros.
                        const Words on{10, outline ? 100 / 12 : 0, transparent ? 9 : 13}, off{0, 0, 0};
                        EXPECT_EQ(watermarkEscapes(), (std::vector<Words>{on, off}));
                        ASSERT_EQ(g_texts.size(), 1u);
                        // One glyph for each letter of SECRETO.
                        EXPECT_EQ(g_texts[0].glyphs, 7u);
                    }
}

// 0x10007 counts as event 7, while 0x70000 has low bits of 0 and is answered with 0. Event 6 is
// answered with 1 but draws nothing.
TEST_F(PageWatermark, EventsAnswerByTheirLowSixteenBits) {
    ASSERT_NE(open(false), nullptr);
    job({1, 0, 0, 0, 0}, 1);
    const struct {
        int code;
        int answer;
        bool draws;
    } cases[] = {{1, 1, false}, {6, 1, false}, {7, 1, true}, {0x10007, 1, true}, {0x70000, 0, false},
                 {2, 0, false}, {8, 0, false}, {11, 0, false}};
    for (const auto& c : cases) {
        g_escapes.clear();
        g_texts.clear();
        EXPECT_EQ(event(c.code), c.answer) << c.code;
        EXPECT_EQ(!g_texts.empty(), c.draws) << c.code;
        EXPECT_EQ(watermarkEscapes().size(), c.draws ? 2u : 0u) << c.code;
    }
    // No settings: no escape, still 1.
    g_blob.clear();
    // With size 0 pageEvent() returns before it reads or draws, and the answer depends on the
    // event code alone.
    g_escapes.clear();
    EXPECT_EQ(event(7), 1);
    EXPECT_TRUE(watermarkEscapes().empty());
}

// 3150 is above 900 and becomes -450, a clockwise turn. 5000 must come out level; signedAngle()
// alone would make it 1400, so the zero has to come from reading the item.
TEST_F(PageWatermark, AHundredPointsAt600DpiAndTheirTurns) {
    ASSERT_NE(open(true), nullptr);
    const struct {
        LONG angle;
        double degrees;
    } cases[] = {{0, 0}, {450, 45}, {3150, -45}, {1800, 180}, {5000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        item(2, dx::utf8ToUtf16("0,0,0,0,0," + std::to_string(c.angle) + ",400,0,1,100,DejaVu Sans,SECRETO"));
        g_escapes.clear();
        g_texts.clear();
        job({2, 0, 0, 1, 0}, 1);
        EXPECT_EQ(event(7), 1);
        // The pen stays 8 at 600 dpi as well, since drawPlaced() takes it from the point size.
        EXPECT_EQ(watermarkEscapes(), (std::vector<Words>{{10, 8, 13}, {0, 0, 0}}));
        ASSERT_EQ(g_texts.size(), 1u);
        // 100 points at 600 dpi are 100 * 600 / 72 = 833 pixels, passed as a negative height so
        // that it sets the em and not the cell.
        EXPECT_NEAR(g_texts[0].em, 833, 1.5);
        // Compared modulo a full turn, as a half turn may be reported as 180 or -180 degrees.
        EXPECT_NEAR(std::remainder(g_texts[0].angle - c.degrees, 360), 0, 0.5);
    }
}

TEST_F(PageWatermark, TheTextCentreLandsOnThePageCentreMovedByTheOffsets) {
    ASSERT_NE(open(true), nullptr);
    // 1/10 inch right and up at 300 units an inch: 60 pixels at 600 dpi.
    item(2, u"3000,-3000,0,0,0,0,400,0,1,20,DejaVu Sans,SECRETO");
    job({2, 0, 0, 0, 0}, 1);
    EXPECT_EQ(event(7), 1);
    ASSERT_EQ(g_texts.size(), 1u);
    // The text is not turned here, so the middle of its box can stand for its centre: 630 across
    // and 650 down are expected.
    const RECTL& b = g_texts[0].box;
    // The box is in device pixels from the printable corner, (30, 40) into
    // the 1200 x 1500 physical page.
    EXPECT_NEAR((b.left + b.right) / 2.0, 1200 / 2 + 60 - 30, 3);
    EXPECT_NEAR((b.top + b.bottom) / 2.0, 1500 / 2 - 60 - 40, 4);
    // Beyond half the page: both escapes, no text.
    item(3, u"90000,0,0,0,0,0,400,0,1,20,DejaVu Sans,SECRETO");
    // 90000 comes to 1800 pixels, beyond the 600 of half the page width, so drawPlaced() leaves
    // out the text.
    g_escapes.clear();
    g_texts.clear();
    job({3, 0, 0, 0, 0}, 1);
    EXPECT_EQ(event(7), 1);
    EXPECT_EQ(watermarkEscapes().size(), 2u);
    EXPECT_TRUE(g_texts.empty());
}

// What saveAndSet() and drawText() change on the DC, compared field by field because the Win32
// structs have no equality operator. The clip is compared by its kind and bounding box.
struct DcState {
    int mapMode, bkMode, rop2, graphicsMode;
    UINT align;
    COLORREF colour;
    SIZE windowExt, viewportExt;
    POINT windowOrg, viewportOrg;
    int clipKind;
    RECT clipBox;
    bool operator==(const DcState& o) const {
        return mapMode == o.mapMode && bkMode == o.bkMode && rop2 == o.rop2 && graphicsMode == o.graphicsMode &&
               align == o.align && colour == o.colour && windowExt.cx == o.windowExt.cx &&
               windowExt.cy == o.windowExt.cy && viewportExt.cx == o.viewportExt.cx &&
               viewportExt.cy == o.viewportExt.cy && windowOrg.x == o.windowOrg.x && windowOrg.y == o.windowOrg.y &&
               viewportOrg.x == o.viewportOrg.x && viewportOrg.y == o.viewportOrg.y && clipKind == o.clipKind &&
               clipBox.left == o.clipBox.left && clipBox.top == o.clipBox.top && clipBox.right == o.clipBox.right &&
               clipBox.bottom == o.clipBox.bottom;
    }
};

DcState stateOf(HDC dc) {
    DcState s{};
    s.mapMode = GetMapMode(dc);
    s.bkMode = GetBkMode(dc);
    s.rop2 = GetROP2(dc);
    s.graphicsMode = GetGraphicsMode(dc);
    s.align = GetTextAlign(dc);
    s.colour = GetTextColor(dc);
    GetWindowExtEx(dc, &s.windowExt);
    GetViewportExtEx(dc, &s.viewportExt);
    GetWindowOrgEx(dc, &s.windowOrg);
    GetViewportOrgEx(dc, &s.viewportOrg);
    // GetClipRgn() fills a region that must already exist. It answers 1 when there is a clip and 0
    // when there is none, and then clipBox keeps its zeros.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    s.clipKind = GetClipRgn(dc, region);
    if (s.clipKind == 1) GetRgnBox(region, &s.clipBox);
    DeleteObject(region);
    return s;
}

// The colour, modes, extents and origins set here differ from those used for drawing, so one that
// is not put back shows up. The mapping mode is the exception, being anisotropic in both.
TEST_F(PageWatermark, TheDcsStateIsPutBackAsItWas) {
    ASSERT_NE(open(true), nullptr);
    job({1, 0, 1, 0, 0}, 1);
    for (bool clipped : {false, true}) {
        SCOPED_TRACE(clipped);
        // Set before the extents, which are ignored in a fixed mode such as MM_TEXT.
        SetMapMode(dc_, MM_ANISOTROPIC);
        SetWindowExtEx(dc_, 300, 400, nullptr);
        SetViewportExtEx(dc_, 600, 800, nullptr);
        SetWindowOrgEx(dc_, 5, 6, nullptr);
        SetViewportOrgEx(dc_, 7, 8, nullptr);
        SetTextColor(dc_, RGB(1, 2, 3));
        SetBkMode(dc_, OPAQUE);
        SetROP2(dc_, R2_XORPEN);
        SetTextAlign(dc_, TA_BASELINE | TA_CENTER);
        if (clipped) {
            HRGN clip = CreateEllipticRgn(10, 10, 200, 300);
            SelectClipRgn(dc_, clip);
            // SelectClipRgn() works on a copy, so the region can be deleted at once.
            DeleteObject(clip);
        }
        const DcState before = stateOf(dc_);
        g_texts.clear();
        EXPECT_EQ(event(7), 1);
        // Without a drawn text an unchanged state would prove nothing.
        EXPECT_EQ(g_texts.size(), 1u);
        EXPECT_TRUE(stateOf(dc_) == before);
        SelectClipRgn(dc_, nullptr);
    }
}

}  // namespace
