// The paper control: the label formatter and the N-up rule by table, the
// pictures with their pixels checked against the layout, the messages, the
// passive control, the mouse, and lengths a model should never give.
#include "custom/custom_test.h"

#include <dxtest/root.h>

#include <win/gdi_text.h>
#include <win/ini.h>
#include <win/strings.h>

#include <algorithm>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

namespace uic::test {
namespace {

// Checks the paper control at two levels. The label and N-up tables call their functions directly,
// without a window; the fixture's tests create real controls, feed them through the two messages,
// then work out the layout from the window's own data block and look for pixels where that layout
// puts them. A control must be fed before its picture is taken, since the picture reflects the
// block at that moment. The click tests share the list of commands the host has received, and
// depend on the real focus, cursor and key state.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGridGrey = RGB(192, 192, 192);

// WIN.INI of the Windows directory as one case's system settings give it.
void writeIntl(const dxtest::MachineRoot& root, LPCWSTR decimal, LPCWSTR measure) {
    const std::filesystem::path dir = root.path() / "c/windows";
    std::filesystem::create_directories(dir);
    // Truncating drops the settings of the case before, and binary mode keeps the written line
    // ends as they are.
    std::ofstream out(dir / "win.ini", std::ios::binary | std::ios::trunc);
    out << "[intl]\r\n";
    // A null argument leaves its key out, so the formatter meets a missing setting. Characters are
    // narrowed one by one, which suits the plain ASCII values used here.
    if (decimal) out << "sDecimal=" << std::string(decimal, decimal + lstrlenW(decimal)) << "\r\n";
    if (measure) out << "iMeasure=" << std::string(measure, measure + lstrlenW(measure)) << "\r\n";
}

// The returned count sets the string's length, so a result of 0 gives an empty string without
// reading the uninitialised buffer.
std::u16string label(LONG value, LONG resolution, LONG mode, LONG kind, LONG edgeToEdge) {
    WCHAR text[40];
    const int n = paperLabelText(value, resolution, mode, kind, edgeToEdge, text, 40);
    return std::u16string(text, static_cast<size_t>(n));
}

std::string narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// 2480 at 300 is 209.97 mm and gives "209.9", so tenths are cut off; edge to edge gives whole
// millimetres, here 210. Mode 3 follows the kind, 1 for millimetres and 2 for inches, and asks the
// system for kind 0. Mode 0 asks the system even with kind 2. The INT_MAX row needs a product
// wider than 32 bits.
TEST(PaperLabel, WritesMillimetresAndInchesByTheUnitsAndTheSystem) {
    dxtest::MachineRoot root;
    const struct {
        LONG value, resolution, mode, kind, edgeToEdge;
        LPCWSTR decimal, measure;
        const char* text;
    } cases[] = {
        {2480, 300, 1, 0, 0, nullptr, nullptr, "209.9 mm"},
        {2480, 300, 1, 0, 1, nullptr, nullptr, "210 mm"},
        {2450, 300, 1, 0, 1, nullptr, nullptr, "207 mm"},  // a tenth of 4 rounds down
        {2464, 300, 1, 0, 1, nullptr, nullptr, "209 mm"},
        {2550, 300, 2, 0, 0, nullptr, nullptr, "8.5\""},
        {2475, 300, 2, 0, 0, nullptr, nullptr, "8.25\""},
        {2400, 300, 2, 0, 0, nullptr, nullptr, "8\""},
        {2550, 300, 2, 0, 1, nullptr, nullptr, "8.5\""},  // inches keep their fractions
        {2480, 300, 1, 0, 0, u",", nullptr, "209,9 mm"},
        {2550, 300, 3, 2, 0, nullptr, nullptr, "8.5\""},
        {2480, 300, 3, 1, 0, nullptr, nullptr, "209.9 mm"},
        {2480, 300, 3, 0, 0, nullptr, u"0", "209.9 mm"},  // kind 0: the system's measure, metric
        {2550, 300, 3, 0, 0, nullptr, u"1", "8.5\""},
        {2550, 300, 0, 2, 0, nullptr, u"1", "8.5\""},
        {2480, 300, 0, 2, 0, nullptr, u"0", "209.9 mm"},
        {2550, 300, 7, 0, 0, nullptr, nullptr, "8.5\""},  // any mode but 1 is inches
        {0, 300, 1, 0, 0, nullptr, nullptr, "0 mm"},
        {2480, 0, 1, 0, 0, nullptr, nullptr, ""},
        {2480, -300, 2, 0, 0, nullptr, nullptr, ""},
        {INT_MAX, 1, 1, 0, 0, nullptr, nullptr, "54546084633.8 mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.resolution << " mode " << c.mode << " kind "
                                        << c.kind << " edge " << c.edgeToEdge);
        // The settings must be on disk before label runs, because some rows take their unit or
        // decimal sign from them.
        writeIntl(root, c.decimal, c.measure);
        EXPECT_EQ(narrow(label(c.value, c.resolution, c.mode, c.kind, c.edgeToEdge)), c.text);
    }
}

// Kinds 1 and 4 turn the sheet: an upright 2580 by 4150 becomes 4150 by 2580, and kind 4 cuts it 4
// by 2 into cells of 1037 by 1290, fractions dropped. Kind -1 uses the counts passed in, here 3
// and 1. Kinds 0 and 7 have no cells, so the cell is the whole sheet.
TEST(PaperNupRule, CountsTurnTheSheetAndTheCells) {
    const struct {
        LONG kind;
        BOOL landscape;
        NupCells want;
    } cases[] = {
        {-1, FALSE, {3, 1, 4150, 2580, 1383, 2580, true}}, {0, FALSE, {0, 0, 2580, 4150, 2580, 4150, false}},
        {1, FALSE, {2, 0, 4150, 2580, 2075, 2580, true}},  {2, FALSE, {2, 2, 2580, 4150, 1290, 2075, false}},
        {3, FALSE, {2, 3, 2580, 4150, 1290, 1383, false}}, {4, FALSE, {4, 2, 4150, 2580, 1037, 1290, true}},
        {5, FALSE, {3, 3, 2580, 4150, 860, 1383, false}},  {6, FALSE, {4, 4, 2580, 4150, 645, 1037, false}},
        {7, FALSE, {0, 0, 2580, 4150, 2580, 4150, false}}, {-1, TRUE, {1, 3, 2580, 4150, 2580, 1383, true}},
        {0, TRUE, {0, 0, 4150, 2580, 4150, 2580, false}},  {1, TRUE, {0, 2, 2580, 4150, 2580, 2075, true}},
        {2, TRUE, {2, 2, 4150, 2580, 2075, 1290, false}},  {3, TRUE, {3, 2, 4150, 2580, 1383, 1290, false}},
        {4, TRUE, {2, 4, 2580, 4150, 1290, 1037, true}},   {5, TRUE, {3, 3, 4150, 2580, 1383, 860, false}},
        {6, TRUE, {4, 4, 4150, 2580, 1037, 645, false}},   {7, TRUE, {0, 0, 4150, 2580, 4150, 2580, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " landscape " << c.landscape);
        // The rule is given a sheet already laid the way of the landscape flag, so an exchange in
        // a landscape row ends upright.
        const LONG w = c.landscape ? 4150 : 2580, h = c.landscape ? 2580 : 4150;
        const NupCells r = nupRule(c.kind, 3, 1, w, h, c.landscape);
        EXPECT_EQ(r.across, c.want.across);
        EXPECT_EQ(r.down, c.want.down);
        EXPECT_EQ(r.width, c.want.width);
        EXPECT_EQ(r.height, c.want.height);
        EXPECT_EQ(r.cellWidth, c.want.cellWidth);
        EXPECT_EQ(r.cellHeight, c.want.cellHeight);
        EXPECT_EQ(r.exchanged, c.want.exchanged);
    }
    const NupCells none = nupRule(-1, 0, 0, 2580, 4150, FALSE);
    EXPECT_EQ(none.cellWidth, 2580) << "a count of 0 divides by nothing";
    EXPECT_EQ(none.cellHeight, 4150);
}

// Letter paper, a quarter inch of margin, on an interactive control.
PaperGeometry letter(LONG envelope = 0) { return PaperGeometry{2550, 3300, 2400, 3150, 75, 75, envelope, 2}; }

// Units mode 2 asks for inches whatever the system's measure, so the label checks do not depend on
// the machine. Fields not set here, the column and row counts among them, stay 0.
PaperLayout layout(LONG landscape = 0, LONG nupKind = 0, LONG edgeToEdge = 0) {
    PaperLayout l{};
    l.edgeToEdge = edgeToEdge;
    l.landscape = landscape;
    l.nupKind = nupKind;
    l.unitsMode = 2;
    l.resolution = 300;
    l.maxWidth = 3600;
    l.maxHeight = 5100;
    return l;
}

// Bounds of the dark pixels found, both ends included, so columns 3 to 7 are 5 wide. The starting
// values are inside out: the first pixel replaces all four, and with no pixel right stays -1 and
// the width is 0.
struct Ink {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    int width() const { return right < 0 ? 0 : right - left + 1; }
    int height() const { return bottom < 0 ? 0 : bottom - top + 1; }
};

class PaperControl : public ControlTest {
protected:
    // A control 220 wide and 240 high. The literals 219, 220 and 240 in the pixel checks below
    // come from this size and must change with it.
    static constexpr RECT kAt{10, 10, 230, 250};
    HWND paper(DWORD style = 0, RECT at = kAt) { return control(kPaperSuffix, style, at, 60); }
    // Takes copies so that a test can pass temporaries and still have an address to send. A failed
    // ASSERT leaves this helper but not the test that called it.
    static void feed(HWND w, PaperGeometry g, PaperLayout l) {
        ASSERT_EQ(SendMessageW(w, PPM_SETGEOMETRY, 0, reinterpret_cast<LPARAM>(&g)), 0);
        ASSERT_EQ(SendMessageW(w, PPM_SETLAYOUT, 1, reinterpret_cast<LPARAM>(&l)), 0);
    }
    // A snapshot, not a view: after another message the test must call it again. The window has to
    // be alive, since slot 0 is followed without a check.
    static PaperControlData data(HWND w) { return *reinterpret_cast<PaperControlData*>(GetWindowLongPtrW(w, 0)); }
    static RECT client(HWND w) {
        RECT r{};
        GetClientRect(w, &r);
        return r;
    }
    // Uses the same layout function as the control's own hit test, so the expected positions move
    // with the layout instead of being fixed numbers.
    static PaperPicture picture(HWND w) { return paperPicture(data(w), client(w)); }
    // The dark pixels of a box of the window.
    static Ink ink(HWND w, RECT box) {
        Ink k;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                const COLORREF c = pixel(w, x, y);
                // Dark means that no colour channel is above 96. The grid grey of 192 is skipped,
                // and so are the pale edges of smoothed text.
                if ((c & 0xFF) > 96 || ((c >> 8) & 0xFF) > 96 || ((c >> 16) & 0xFF) > 96) continue;
                k.left = std::min(k.left, x);
                k.right = std::max(k.right, x);
                k.top = std::min(k.top, y);
                k.bottom = std::max(k.bottom, y);
            }
        }
        return k;
    }
    static void expectSheet(HWND w, const PaperPicture& a) {
        const RECT& s = a.sheet;
        // The edge samples sit 3 pixels off the middle, where a grid with an even number of cells
        // has a line. Right and bottom are exclusive, hence the - 1 in the checks.
        const int midX = (s.left + s.right) / 2, midY = (s.top + s.bottom) / 2;
        EXPECT_EQ(pixel(w, s.left, midY + 3), kBlack);
        EXPECT_EQ(pixel(w, s.right - 1, midY + 3), kBlack);
        EXPECT_EQ(pixel(w, midX + 3, s.top), kBlack);
        EXPECT_EQ(pixel(w, midX + 3, s.bottom - 1), kBlack);
        EXPECT_EQ(pixel(w, s.left + 2, s.top + 2), kWhite);
        EXPECT_EQ(pixel(w, s.right - 3, s.bottom - 3), kWhite);
    }
    // The columns of the sheet that hold a grey grid pixel.
    static std::vector<int> greyColumns(HWND w, const RECT& s) {
        std::vector<int> out;
        for (int x = s.left + 1; x < s.right - 1; ++x) {
            for (int y = s.top + 1; y < s.bottom - 1; ++y) {
                if (pixel(w, x, y) != kGridGrey) continue;
                out.push_back(x);
                // One hit is enough for a column. A horizontal grey line would put nearly all
                // columns of the sheet in the list, so a list of one also rules such a line out.
                break;
            }
        }
        return out;
    }
    // Arrowhead ink 3 pixels back from a ruler's end, 2 to each side.
    static bool arrowAt(HWND w, POINT tip, int dx, int dy) {
        // (dx, dy) points outward along the ruler and (dy, dx) lies across it. For a tip at (100,
        // 20) pointing right, the pixels tested are (97, 22) and (97, 18).
        const int x = tip.x - 3 * dx, y = tip.y - 3 * dy;
        return pixel(w, x + 2 * dy, y + 2 * dx) == kBlack && pixel(w, x - 2 * dy, y - 2 * dx) == kBlack;
    }
    // Measures text in a memory DC of its own, giving the label checks a width to compare with
    // instead of a fixed pixel count.
    static int textWidth(LPCWSTR text, int height) {
        HDC dc = CreateCompatibleDC(nullptr);
        HFONT font = CreateFontW(height, 0, 0, 0, 100, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                                 CLIP_LH_ANGLES, PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS, u"Arial");
        HGDIOBJ old = SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
        // The font has to be out of the DC before it is deleted.
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteDC(dc);
        return size.cx;
    }
};

TEST_F(PaperControl, StartsWithTheValuesOfItsCreationStyle) {
    // The bits are written as numbers, so a changed constant in the header fails here. Together
    // these three turn rulers and margins off and the whole sheet on.
    HWND w = paper(0x20 | 0x80 | 0x100);
    const PaperControlData p = data(w);
    // The mask hides the window style bits that are not under test. It takes in 0x200 as well,
    // which must be clear.
    EXPECT_EQ(p.style & 0x3A0u, 0x1A0u);
    EXPECT_EQ(p.rulers, 0);
    EXPECT_EQ(p.showMargins, 0);
    EXPECT_EQ(p.wholeSheet, 1);
    EXPECT_EQ(p.showGrid, 1);
    EXPECT_EQ(p.interactive, 1);
    EXPECT_EQ(p.landscape, 1);
    EXPECT_EQ(p.nupKind, 1);
    EXPECT_EQ(p.unitsMode, 2);
    EXPECT_EQ(p.resolution, 300);
    EXPECT_EQ(p.maxWidth, 2600);
    EXPECT_EQ(p.maxHeight, 4250);
    EXPECT_EQ(p.paperWidth, 2580);
    EXPECT_EQ(p.printableHeight, 4050);
    EXPECT_EQ(p.topMargin, 75);
    EXPECT_EQ(p.unitKind, 1);
    EXPECT_NE(p.pointCursor, nullptr);
    EXPECT_NE(p.pressCursor, nullptr);
    // The second control sets other bits, for passive and no grid, and shows that the rulers are
    // on again without theirs.
    const PaperControlData q = data(paper(0x40 | 0x200));
    EXPECT_EQ(q.interactive, 0);
    EXPECT_EQ(q.showGrid, 0);
    EXPECT_EQ(q.rulers, 1);
}

TEST_F(PaperControl, AnswersItsMessages) {
    HWND w = paper();
    EXPECT_EQ(SendMessageW(w, PPM_SETGEOMETRY, 1, 0), 1);
    EXPECT_EQ(SendMessageW(w, PPM_SETLAYOUT, 1, 0), 1);
    // Both ends of the range that is answered with 1, and a value between them.
    for (UINT m : {1026u, 2000u, 32767u}) EXPECT_EQ(SendMessageW(w, m, 0, 0), 1) << m;
    EXPECT_EQ(SendMessageW(w, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(SendMessageW(w, WM_SHOWWINDOW, 1, 0), 0);
    PaperLayout l = layout();
    // The unused words get a value that is none of the expected ones, so it would show if one of
    // them landed in a field checked below.
    l.unused8 = l.unused12 = l.unused20 = l.unused24 = l.unused28 = 77;
    l.columns = 3;
    l.rows = 1;
    feed(w, letter(), l);
    const PaperControlData p = data(w);
    EXPECT_EQ(p.paperWidth, 2550);
    EXPECT_EQ(p.printableHeight, 3150);
    EXPECT_EQ(p.maxWidth, 3600);
    EXPECT_EQ(p.columns, 3);
    EXPECT_EQ(p.rows, 1);
    EXPECT_EQ(p.landscape, 0);
    EXPECT_EQ(p.unitKind, 2);
}

// Each picture: its name, style, geometry and layout, and the checks that
// its pixels agree with the layout.
TEST_F(PaperControl, PicturesAgreeWithTheLayout) {
    // Going by the rule table, kind 1 cuts a turned sheet in two, kind 4 cuts a turned sheet 4 by
    // 2, and kind 2 keeps the sheet upright with 2 by 2 cells.
    PaperLayout twoUp = layout(0, 1), fourUp = layout(0, 4), edge = layout(0, 0, 1), solid = layout(0, 2);
    solid.solidGrid = 1;
    const struct {
        const char* name;
        DWORD style;
        PaperGeometry geometry;
        PaperLayout layout;
    } cases[] = {
        {"paper-portrait.png", 0, letter(), layout()},
        {"paper-landscape.png", 0, PaperGeometry{3300, 2550, 3150, 2400, 75, 75, 0, 2}, layout(1)},
        {"paper-2up.png", 0, letter(), twoUp},
        {"paper-4up.png", 0, letter(), fourUp},
        {"paper-4up-solid.png", 0, letter(), solid},
        {"paper-envelope.png", 0, PaperGeometry{1237, 2850, 1087, 2700, 75, 75, 1, 1}, layout()},
        {"paper-envelope-landscape.png", 0, PaperGeometry{2850, 1237, 2700, 1087, 75, 75, 1, 1}, layout(1)},
        {"paper-no-rulers.png", kPaperNoRulers, letter(), layout()},
        {"paper-edge-to-edge.png", 0, letter(), edge},
        {"paper-whole-sheet.png", kPaperWholeSheet, letter(), fourUp},
        {"paper-raised.png", kPaperRaised, letter(), layout()},
        {"paper-sunken.png", kPaperSunken, letter(), layout()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh control for each case, since the style is read at creation. It is destroyed at
        // the end of the pass because the next one takes the same place.
        HWND w = paper(c.style);
        feed(w, c.geometry, c.layout);
        save(w, c.name);
        const PaperPicture a = picture(w);
        // The two envelope cases have style 0 and meet none of the checks below; their pictures
        // are just saved.
        if (c.geometry.envelope == 0) expectSheet(w, a);
        if (c.style & kPaperRaised) {
            // Raised means light on the left and dark on the right, and sunken the reverse. Column
            // 219 is the last of the 220.
            EXPECT_EQ(pixel(w, 0, 5), sys(COLOR_BTNHIGHLIGHT));
            EXPECT_EQ(pixel(w, 219, 5), sys(COLOR_BTNSHADOW));
        }
        if (c.style & kPaperSunken) {
            EXPECT_EQ(pixel(w, 0, 5), sys(COLOR_BTNSHADOW));
            EXPECT_EQ(pixel(w, 219, 5), sys(COLOR_BTNHIGHLIGHT));
        }
        if (c.style == 0 && c.geometry.envelope == 0) {
            EXPECT_EQ(pixel(w, 0, 5), sys(COLOR_BTNFACE)) << "no frame";
        }
        if (c.style & kPaperNoRulers) {
            // The box stops a row short of the sheet, so its black outline is not counted as ink.
            EXPECT_EQ(ink(w, RECT{0, 0, 220, a.sheet.top - 1}).width(), 0) << "nothing above the sheet";
        }
        DestroyWindow(w);
    }
}

TEST_F(PaperControl, TwoUpTurnsTheSheetWithOneGreyLineAndExchangesTheLabels) {
    HWND w = paper();
    feed(w, letter(), layout(0, 1));
    const PaperPicture a = picture(w);
    ASSERT_TRUE(a.exchanged);
    EXPECT_GT(a.sheet.right - a.sheet.left, a.sheet.bottom - a.sheet.top) << "the sheet lies across";
    const std::vector<int> grey = greyColumns(w, a.sheet);
    // Two cells side by side share one line. It may be a pixel off the middle through rounding.
    ASSERT_EQ(grey.size(), 1u);
    EXPECT_NEAR(grey[0], (a.sheet.left + a.sheet.right) / 2, 1);
    // Above the sheet the printable height, 10.5", wider than the 8" beside it.
    const Ink top = ink(w, RECT{0, 0, 220, a.sheet.top - 10});
    // The limit is halfway between the widths of the two labels, so it tells them apart even if
    // the drawn text differs by a few pixels from the measured one.
    EXPECT_GT(top.width(), (textWidth(u"10.5\"", 14) + textWidth(u"8\"", 14)) / 2);
    const Ink side = ink(w, RECT{a.sheet.right + 9, 0, 220, 240});
    // This label is turned, so the length of its text shows as the height of its ink.
    EXPECT_LT(side.height(), (textWidth(u"10.5\"", 12) + textWidth(u"8\"", 12)) / 2);
    EXPECT_GT(side.height(), side.width()) << "the height label runs down the page";
}

TEST_F(PaperControl, MarginsAreDottedAndRulersCarryArrowheads) {
    HWND w = paper();
    feed(w, letter(), layout());
    const PaperPicture a = picture(w);
    int black = 0, white = 0;
    for (int y = a.sheet.top + 1; y < a.sheet.bottom - 1; ++y) {
        const COLORREF c = pixel(w, a.margin.left, y);
        // Adds the comparison as 0 or 1. A dotted line must give plenty of both colours down the
        // left margin; a solid or a missing one would leave one count near 0.
        black += c == kBlack;
        white += c == kWhite;
    }
    EXPECT_GT(black, 10);
    EXPECT_GT(white, 10);
    EXPECT_TRUE(greyColumns(w, a.sheet).empty()) << "kind 0 has no cells";
    // The rulers run 4 pixels outside the sheet, and their ends line up with the margins, which is
    // where the arrow tips are looked for.
    const int rx = a.sheet.right + 4, ry = a.sheet.top - 4;
    EXPECT_TRUE(arrowAt(w, POINT{a.margin.left, ry}, -1, 0));
    EXPECT_TRUE(arrowAt(w, POINT{a.margin.right, ry}, 1, 0));
    EXPECT_TRUE(arrowAt(w, POINT{rx, a.margin.top}, 0, -1));
    EXPECT_TRUE(arrowAt(w, POINT{rx, a.margin.bottom}, 0, 1));
    const Ink side = ink(w, RECT{a.sheet.right + 9, 0, 220, 240});
    EXPECT_GT(side.height(), side.width()) << "the height label runs down the page";
    // A second control without margins or rulers, and with kind 0 so no grid either, should have
    // no dark pixel inside its outline.
    const Ink noMargins = [&] {
        HWND bare = paper(kPaperNoMargins | kPaperNoRulers);
        feed(bare, letter(), layout());
        const PaperPicture b = picture(bare);
        save(bare, "paper-no-margins.png");
        return ink(bare, RECT{b.sheet.left + 1, b.sheet.top + 1, b.sheet.right - 1, b.sheet.bottom - 1});
    }();
    EXPECT_EQ(noMargins.width(), 0);
}

TEST_F(PaperControl, ShortRulersHaveNoArrowheads) {
    HWND w = paper(0, RECT{10, 10, 130, 40});
    feed(w, letter(), layout());
    save(w, "paper-short-rulers.png");
    const PaperPicture a = picture(w);
    // Makes sure that this 120 by 30 control really gives rulers of 11 pixels or less; otherwise
    // the missing arrowheads would prove nothing about short ones.
    ASSERT_LE(a.margin.right - a.margin.left, 11);
    ASSERT_LE(a.margin.bottom - a.margin.top, 11);
    const int rx = a.sheet.right + 4, ry = a.sheet.top - 4;
    EXPECT_FALSE(arrowAt(w, POINT{a.margin.right, ry}, 1, 0));
    EXPECT_FALSE(arrowAt(w, POINT{rx, a.margin.bottom}, 0, 1));
}

TEST_F(PaperControl, APassiveControlKeepsItsFixedSheet) {
    HWND w = paper(kPaperPassive);
    // None of these odd lengths may reach the data block, though feed still expects both messages
    // to be answered with 0.
    feed(w, PaperGeometry{9999, 50, 40, 30, 1, 1, 1, 2}, layout(0, 0));
    save(w, "paper-passive.png");
    PaperControlData p = data(w);
    EXPECT_EQ(p.paperWidth, 2580);
    EXPECT_EQ(p.paperHeight, 4150);
    EXPECT_EQ(p.printableWidth, 2436);
    EXPECT_EQ(p.leftMargin, 71);
    EXPECT_EQ(p.envelope, 0);
    EXPECT_EQ(p.maxWidth, 2380);
    EXPECT_EQ(p.maxHeight, 3650);
    expectSheet(w, picture(w));
    // The landscape flag is one thing a passive control does accept, and its fixed sheet turns
    // with it: 4150 by 2580, with the margins 75 and 71 exchanged.
    PaperLayout across = layout(1, 0);
    SendMessageW(w, PPM_SETLAYOUT, 1, reinterpret_cast<LPARAM>(&across));
    p = data(w);
    EXPECT_EQ(p.paperWidth, 4150);
    EXPECT_EQ(p.printableHeight, 2436);
    EXPECT_EQ(p.leftMargin, 75);
    EXPECT_EQ(p.topMargin, 71);
    const RECT s = picture(w).sheet;
    const POINT middle{(s.left + s.right) / 2, (s.top + s.bottom) / 2};
    click(w, middle);
    EXPECT_TRUE(Host::commands.empty()) << "no clicks";
    // The cursor is really moved over the sheet, because the control asks for its position; the 0
    // below then comes from being passive, not from pointing elsewhere.
    SetCursorPos(screenOf(w, middle).x, screenOf(w, middle).y);
    EXPECT_EQ(SendMessageW(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELONG(HTCLIENT, WM_MOUSEMOVE)), 0);
}

TEST_F(PaperControl, DisabledItDrawsTheSame) {
    HWND w = paper();
    feed(w, letter(), layout());
    // Sends WM_ENABLE, which the control answers by invalidating itself, so the saved picture is a
    // new drawing.
    EnableWindow(w, FALSE);
    save(w, "paper-disabled.png");
    expectSheet(w, picture(w));
}

TEST_F(PaperControl, AClickOnTheSheetAsksForTheNextSizeOrWithCtrlTheOrientation) {
    // A second control to hold the focus first, so that the click can be seen to move it. Its id
    // 61 would show up in a command from the wrong window.
    HWND other = control(kPaperSuffix, 0, RECT{240, 10, 300, 60}, 61);
    HWND w = paper();
    feed(w, letter(), layout());
    const RECT s = picture(w).sheet;
    const POINT middle{(s.left + s.right) / 2, (s.top + s.bottom) / 2};
    SetFocus(other);
    click(w, middle);
    ASSERT_EQ(Host::commands.size(), 1u);
    EXPECT_EQ(Host::commands[0], static_cast<WPARAM>(MAKELONG(60, 1)));
    EXPECT_EQ(GetFocus(), w);
    EXPECT_EQ(GetCapture(), nullptr) << "released at the button's release";
    INPUT ctrl{};
    ctrl.type = INPUT_KEYBOARD;
    ctrl.ki.wVk = VK_CONTROL;
    // The key goes through the input queue because the control asks GetKeyState, which follows the
    // input messages this thread has processed.
    SendInput(1, &ctrl, sizeof(INPUT));
    click(w, middle);
    ctrl.ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &ctrl, sizeof(INPUT));
    // Lets the key release be processed, so that Ctrl no longer counts as held in the steps that
    // follow.
    pump();
    ASSERT_EQ(Host::commands.size(), 2u);
    EXPECT_EQ(Host::commands[1], static_cast<WPARAM>(MAKELONG(60, 2)));
    click(w, POINT{s.right + 4, (s.top + s.bottom) / 2});
    click(w, POINT{2, 2});
    EXPECT_EQ(Host::commands.size(), 2u) << "the rulers and the border are outside the sheet";
    // Flags of 0 press no button. The cursor has to be in place before WM_SETCURSOR is sent by
    // hand, since the answer depends on its position.
    input(w, middle, 0);
    EXPECT_EQ(SendMessageW(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELONG(HTCLIENT, WM_MOUSEMOVE)), 1);
    input(w, POINT{2, 2}, 0);
    EXPECT_EQ(SendMessageW(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELONG(HTCLIENT, WM_MOUSEMOVE)), 0);
    input(w, middle, MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(GetCapture(), w);
    // The button is still down here, so the lost capture is due to WM_CANCELMODE and not to a
    // release.
    SendMessageW(w, WM_CANCELMODE, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    // Lets go of the simulated button, which would otherwise stay down for later tests.
    input(w, middle, MOUSEEVENTF_LEFTUP);
}

TEST_F(PaperControl, WithStyleTwoTheFocusStaysWhereItWas) {
    HWND other = control(kPaperSuffix, 0, RECT{240, 10, 300, 60}, 61);
    HWND w = paper(kPaperNoFocus);
    feed(w, letter(), layout());
    const RECT s = picture(w).sheet;
    SetFocus(other);
    click(w, POINT{(s.left + s.right) / 2, (s.top + s.bottom) / 2});
    // Keeping the focus away does not stop the click: the command is still sent.
    EXPECT_EQ(Host::commands.size(), 1u);
    EXPECT_EQ(GetFocus(), other);
}

TEST_F(PaperControl, LengthsAModelShouldNeverGiveStillDraw) {
    const LONG lengths[] = {0, -5, 1, INT_MAX, INT_MIN};
    const LONG maxima[] = {0, -1200, -1, INT_MAX};
    // One control serves all 20 pairs, so each is drawn over the data and picture of the pair
    // before.
    HWND w = paper();
    for (LONG length : lengths) {
        for (LONG maximum : maxima) {
            SCOPED_TRACE(testing::Message() << length << " of " << maximum);
            // INT_MIN has no positive counterpart in a LONG, so INT_MAX stands in for its
            // negation.
            const LONG opposite = length == INT_MIN ? INT_MAX : -length;
            // Kind -1 makes the rule use the column and row counts below, so the odd values reach
            // its divisions too.
            PaperLayout l = layout(0, -1);
            l.maxWidth = l.maxHeight = maximum;
            l.columns = length;
            l.rows = opposite;
            l.resolution = length;
            feed(w, PaperGeometry{length, length, length, opposite, length, length, 1, 0}, l);
            // Paints at once; otherwise the drawing could wait until the next pair had replaced
            // these numbers.
            UpdateWindow(w);
            const PaperPicture a = picture(w);
            // Coordinates must stay within 131072 either way. The negation is done in 64 bits
            // because that of INT_MIN would overflow a LONG.
            for (LONG edge : {a.sheet.left, a.sheet.top, a.sheet.right, a.sheet.bottom, a.margin.right})
                EXPECT_LE(edge < 0 ? -static_cast<LONGLONG>(edge) : edge, 1LL << 17) << "drawable coordinates";
            EXPECT_TRUE(IsWindow(w));
        }
    }
}

}  // namespace
}  // namespace uic::test
