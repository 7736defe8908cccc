// The renderer on the printer DC of a fixture driver: the watermark-mode
// escapes around each drawing, and the halftone that stands for the colour
// on a two-colour device.
#include "render/fixture_printer_test.h"
#include "render/mono_pattern.h"
#include "render/renderer_test_support.h"

#include <array>
#include <cstring>

namespace {

using dx::test::MemoryCanvas;
using namespace wmtest;

using Words = std::array<LONG, 3>;
std::vector<Words> g_escapes;

}  // namespace

// The fixture driver hands each escape it is sent to the test program.
extern "C" __attribute__((visibility("default"))) void wmFixtureRecordEscape(ULONG escape, ULONG size, const void* bytes) {
    Words words{-1, -1, -1};
    if (escape == 15005 && size == 12) std::memcpy(words.data(), bytes, 12);
    g_escapes.push_back(words);
}

namespace {

class FixturePrinter : public FixturePrinterTest {
protected:
    void SetUp() override {
        FixturePrinterTest::SetUp();
        g_escapes.clear();
    }

    HDC printerDc(bool monochrome) {
        DEVMODEW dm = devmode();
        dm.dmFields = DM_COLOR;
        dm.dmColor = monochrome ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
        HDC dc = CreateDCW(nullptr, printer_.c_str(), nullptr, &dm);
        EXPECT_NE(dc, nullptr) << GetLastError();
        return dc;
    }
};

TEST_F(FixturePrinter, EachStyleSendsItsModeThenTheEnd) {
    HDC dc = printerDc(false);
    ASSERT_NE(dc, nullptr);
    const struct {
        LONG style;
        Words on;
    } cases[] = {
        {0, {11, 0, 13}},
        {1, {11, 0, 9}},
        {2, {11, 4, 13}},
        {3, {11, 4, 9}},
    };
    for (const auto& c : cases) {
        g_escapes.clear();
        wm::WatermarkLayout layout = makeLayout(u"ESCAPE", 36, 450, c.style);
        layout.iPenWidth = 4;
        ASSERT_TRUE(wm::wmDrawRecord(dc, 850, 1100, 100, 100, layout, 1, nullptr, 11));
        ASSERT_EQ(g_escapes.size(), 2u) << c.style;
        EXPECT_EQ(g_escapes[0], c.on) << c.style;
        EXPECT_EQ(g_escapes[1], (Words{0, 0, 0})) << c.style;
    }
    // The method goes into the escape as drawn.
    for (LONG method : {10, 12}) {
        g_escapes.clear();
        wm::WatermarkLayout layout = makeLayout(u"ESCAPE", 36, 0, 1);
        ASSERT_TRUE(wm::wmDrawRecord(dc, 850, 1100, 100, 100, layout, 1, nullptr, method));
        ASSERT_EQ(g_escapes.size(), 2u);
        EXPECT_EQ(g_escapes[0], (Words{method, 0, 9}));
    }
    // A memory DC does not know the escape: the drawing goes on without it.
    g_escapes.clear();
    MemoryCanvas canvas(200, 200);
    wm::WatermarkLayout layout = makeLayout(u"M", 36, 0);
    EXPECT_LE(wm::wmWatermarkModeEscape(10, canvas.dc(), layout), 0);
    EXPECT_TRUE(g_escapes.empty());
    DeleteDC(dc);
}

TEST_F(FixturePrinter, ATwoColourDeviceFillsWithTheHalftone) {
    HDC mono = printerDc(true);
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(GetDeviceCaps(mono, NUMCOLORS), 2);
    // The page of a memory DC like the device, its pixels 32-bit.
    HDC like = CreateCompatibleDC(mono);
    ASSERT_EQ(GetDeviceCaps(like, NUMCOLORS), 2);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 600;
    bi.bmiHeader.biHeight = -300;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP page = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(page, nullptr);
    HGDIOBJ old = SelectObject(like, page);
    auto* pixels = static_cast<DWORD*>(bits);
    for (LONG grey : {0, 130, 255}) {
        std::fill(pixels, pixels + 600 * 300, 0xFFFFFFu);
        wm::WatermarkLayout layout = makeLayout(u"HALF", 100, 0, wm::kStyleOpaqueFilled, u"DejaVu Sans", FW_BOLD);
        layout.crColour = RGB(grey, grey, grey);
        ASSERT_TRUE(wm::wmDrawRecord(like, 600, 300, 96, 96, layout, 1, nullptr, 12));
        savePicture(page, "halftone_grey_" + std::to_string(grey));
        // Inside the letters (away from their edges) every pixel is the
        // pattern's: white where it is set, black elsewhere.
        const wm::MonoPattern pattern = wm::wmMonoPattern(wm::wmGreyOf(layout.crColour));
        int checked = 0, wrong = 0, white = 0;
        std::vector<bool> letter(600 * 300);
        // The letters' area: the path's fill drawn solid black on a second pass.
        std::vector<DWORD> halftone(pixels, pixels + 600 * 300);
        std::fill(pixels, pixels + 600 * 300, 0xFFFFFFu);
        // (The drawing wrote the device size back into its record: a fresh one.)
        wm::WatermarkLayout solid = makeLayout(u"HALF", 100, 0, wm::kStyleOpaqueFilled, u"DejaVu Sans", FW_BOLD);
        solid.crColour = RGB(0, 0, 0);
        ASSERT_TRUE(wm::wmDrawRecord(like, 600, 300, 96, 96, solid, 1, nullptr, 12));
        for (int i = 0; i < 600 * 300; ++i) letter[size_t(i)] = (pixels[i] & 0xFFFFFF) != 0xFFFFFF;
        auto deep = [&](int x, int y) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (!letter[size_t((y + dy) * 600 + x + dx)]) return false;
            return true;
        };
        for (int y = 2; y < 298; ++y)
            for (int x = 2; x < 598; ++x) {
                if (!deep(x, y)) continue;
                ++checked;
                const DWORD p = halftone[size_t(y * 600 + x)] & 0xFFFFFF;
                const bool set = pattern[size_t(y % 8) * 2] & (0x80 >> (x % 8));
                if (p != (set ? 0xFFFFFFu : 0u)) ++wrong;
                white += p == 0xFFFFFF ? 1 : 0;
            }
        EXPECT_GT(checked, 1000) << grey;
        EXPECT_EQ(wrong, 0) << grey;
        EXPECT_NEAR(double(white) / checked, (wm::wmGreyOf(layout.crColour) >> 2) / 64.0, 0.05) << grey;
    }
    // The outline pen is geometric, of the pattern's brush: black and white only.
    std::fill(pixels, pixels + 600 * 300, 0xFFFFFFu);
    wm::WatermarkLayout outline = makeLayout(u"HALF", 100, 0, wm::kStyleOpaqueOutline, u"DejaVu Sans", FW_BOLD);
    outline.crColour = RGB(130, 130, 130);
    outline.iPenWidth = 6;
    ASSERT_TRUE(wm::wmDrawRecord(like, 600, 300, 96, 96, outline, 1, nullptr, 11));
    savePicture(page, "halftone_outline_pen");
    int black = 0, other = 0;
    for (int i = 0; i < 600 * 300; ++i) {
        const DWORD p = pixels[i] & 0xFFFFFF;
        black += p == 0 ? 1 : 0;
        other += p != 0 && p != 0xFFFFFF ? 1 : 0;
    }
    EXPECT_GT(black, 1000);
    EXPECT_EQ(other, 0);
    SelectObject(like, old);
    DeleteObject(page);
    DeleteDC(like);
    DeleteDC(mono);
}

}  // namespace
