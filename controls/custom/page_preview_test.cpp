// The page preview: the paper measured on the picture, the letter's outline
// by the rotation and mirror table and probed on the picture, plain and in
// a mirrored sheet, negative printing, scale and clipping, the frames, a
// rotation outside the table, the messages, and item type 23 following the
// settings.
#include "custom/custom_test.h"

#include "items/builtin_types.h"

#include <settings/services_table.h>

#include <dxtest/memory_canvas.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace uic::test {
namespace {

// These three have equal red, green and blue parts, so they read the same as a COLORREF and as the
// 0x00RRGGBB words of Drawn.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A window's client area as drawn, copied out in one blit.
struct Drawn {
    int width = 0, height = 0;
    std::vector<DWORD> pixels;  // 0x00RRGGBB, top row first
    // Unchecked: x must be below width and y below height. An x equal to width would silently read
    // the first pixel of the next row.
    DWORD at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Drawn drawnPixels(HWND w) {
    // New settings only invalidate the control, so the pending paint is run from the top window
    // down before the pixels are copied.
    UpdateWindow(GetAncestor(w, GA_ROOT));
    RECT r{};
    GetClientRect(w, &r);
    dx::test::MemoryCanvas canvas(r.right, r.bottom);
    HDC dc = GetDC(w);
    // EXPECT and not ASSERT, because the function returns a value and the DC must still be
    // released after a failure.
    EXPECT_TRUE(canvas.ready() && BitBlt(canvas.dc(), 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY));
    ReleaseDC(w, dc);
    return Drawn{r.right, r.bottom, canvas.pixels()};
}

class PagePreview : public ControlTest {
protected:
    // The control takes identifier 50, the number the item test passes to item() so that the
    // update can find this window.
    HWND preview(RECT at, DWORD style = 0, HWND parent = nullptr) {
        return control(kPagePreviewSuffix, style, at, 50, u"", parent);
    }
    // wParam 1 asks for a repaint, and the 0 expected back means that the settings were stored.
    // The copy passed by value lasts until the send returns.
    static void show(HWND w, PagePreviewSettings s) {
        ASSERT_EQ(SendMessageW(w, PGM_SETSETTINGS, 1, reinterpret_cast<LPARAM>(&s)), 0);
    }
    // The arguments come as landscape, rotation, mirror, but the struct has mirror second and
    // rotation last. Negative and edge to edge stay 0 and the scale 100.
    static PagePreviewSettings settings(LONG landscape = 0, LONG rotation = 0, LONG mirror = 0) {
        return PagePreviewSettings{landscape, mirror, 0, 0, 100, rotation};
    }
    // The black outline of the paper on the row and column through the centre.
    static SIZE measuredPaper(HWND w, int width, int height) {
        // Keeps the first and the last black pixel on each line, so the letter's own black edges
        // between them do not matter. If no black is found, both ends stay at -1 and the size
        // comes out as 1, which matches no case.
        int left = -1, right = -1, top = -1, bottom = -1;
        for (int x = 0; x < width; ++x) {
            if (pixel(w, x, height / 2) != kBlack) continue;
            if (left < 0) left = x;
            right = x;
        }
        for (int y = 0; y < height; ++y) {
            if (pixel(w, width / 2, y) != kBlack) continue;
            if (top < 0) top = y;
            bottom = y;
        }
        return SIZE{right - left + 1, bottom - top + 1};
    }
};

TEST_F(PagePreview, ThePaperIsFourToFiveOfTheLimitingSide) {
    // Width limits the square cases: three quarters of 100 is 75, and 75 * 50 / 40 is 93.75, cut
    // to 93. Height limits the wide ones: 75 high gives 60 across. Landscape only swaps the pair.
    const struct {
        int width, height;
        LONG landscape;
        SIZE paper;
    } cases[] = {{100, 100, 0, {75, 93}}, {100, 100, 1, {93, 75}}, {300, 100, 0, {60, 75}}, {300, 100, 1, {75, 60}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " landscape " << c.landscape);
        HWND w = preview(RECT{0, 0, c.width, c.height});
        show(w, settings(c.landscape));
        // Rectangle leaves out the right and bottom coordinates, so the last black column is right
        // - 1 and the measured size equals the rectangle's width and height without a correction.
        const SIZE measured = measuredPaper(w, c.width, c.height);
        EXPECT_EQ(measured.cx, c.paper.cx);
        EXPECT_EQ(measured.cy, c.paper.cy);
        const RECT paper = pagePreviewPaper(c.width, c.height, c.landscape);
        EXPECT_EQ(paper.right - paper.left, c.paper.cx);
        EXPECT_EQ(paper.bottom - paper.top, c.paper.cy);
        DestroyWindow(w);
    }
}

// The letter box of a 200 x 250 portrait client area, upright and on its
// side, by the Part's integer steps.
TEST_F(PagePreview, TheOutlineFollowsTheRotationAndMirrorTable) {
    const RECT upright{0, 0, 200, 250}, side{0, 0, 250, 200};
    // The insets leave 10..190 by 5..245, so the fifths are 36 and 48: the stem ends at 46 and the
    // top bar at 53. For the sideways shape 15..235 by 0..200 gives fifths of 44 and 40, hence 59,
    // 103 and 147 across and 160 down.
    const POINT u[10] = {{10, 5},   {190, 5},   {190, 53},  {46, 53}, {46, 101},
                         {100, 101}, {100, 149}, {46, 149}, {46, 245}, {10, 245}};
    const POINT s[10] = {{15, 200},  {15, 0},    {59, 0},    {59, 160},  {103, 160},
                         {103, 100}, {147, 100}, {147, 160}, {235, 160}, {235, 200}};
    // The expected flips are written out here and not taken from the control's table, so a changed
    // entry there fails the test.
    const struct {
        LONG rotation;
        BOOL mirrored;
        bool flipX, flipY;
    } table[] = {{0, FALSE, false, false}, {0, TRUE, true, false}, {1, FALSE, false, false}, {1, TRUE, false, true},
                 {2, FALSE, true, true},   {2, TRUE, false, true}, {3, FALSE, true, true},   {3, TRUE, true, false}};
    for (const auto& c : table) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " mirrored " << c.mirrored);
        const bool sideways = c.rotation % 2 == 1;
        const RECT box = sideways ? side : upright;
        // The box after its insets, about which the points are reflected. Upright, 10 + 190 sends
        // x 46 to 154.
        const RECT inner = sideways ? RECT{15, 0, 235, 200} : RECT{10, 5, 190, 245};
        POINT v[10];
        ASSERT_TRUE(pagePreviewOutline(box, FALSE, c.mirrored, c.rotation, 100, v));
        for (int i = 0; i < 10; ++i) {
            const POINT base = sideways ? s[i] : u[i];
            EXPECT_EQ(v[i].x, c.flipX ? inner.left + inner.right - base.x : base.x) << i;
            EXPECT_EQ(v[i].y, c.flipY ? inner.top + inner.bottom - base.y : base.y) << i;
        }
    }
    POINT v[10] = {};
    // -1 and 4 lie just outside either end of the valid range 0 to 3.
    for (LONG rotation : {-1L, 4L, 7L}) EXPECT_FALSE(pagePreviewOutline(upright, FALSE, FALSE, rotation, 100, v));
    // Half scale takes 180 to 90 about centre 100, giving 55..145, and 240 to 120 about centre
    // 125, giving 65..185. Points 0, 1 and 9 are the top left, top right and bottom left corners.
    ASSERT_TRUE(pagePreviewOutline(upright, FALSE, FALSE, 0, 50, v));
    EXPECT_EQ(v[0].x, 55) << "half the inset box about its centre";
    EXPECT_EQ(v[1].x, 145);
    EXPECT_EQ(v[0].y, 65);
    EXPECT_EQ(v[9].y, 185);
}

// Even-odd test: an edge that crosses the height y to the right of the point toggles the answer,
// so an odd number of crossings means inside.
bool insidePolygon(const POINT* v, int n, double x, double y) {
    bool in = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        // An edge counts only when its ends lie on different sides of y. That skips horizontal
        // edges, so the division below never has a zero divisor, and a corner shared by two edges
        // is not counted twice.
        if ((v[i].y > y) != (v[j].y > y) &&
            x < static_cast<double>(v[j].x - v[i].x) * (y - v[i].y) / static_cast<double>(v[j].y - v[i].y) + v[i].x)
            in = !in;
    }
    return in;
}

// Just inside each edge of the outline the letter's grey shows, just outside
// the paper's white, wherever the probe lies within the clip.
void probeOutline(HWND w, const POINT* v, RECT clip) {
    for (int i = 0; i < 10; ++i) {
        const POINT a = v[i], b = v[(i + 1) % 10];
        const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        // The probe starts from the middle of the edge. On an edge under 6 pixels long a corner is
        // less than 3 pixels away, and the probe could hit the black line of a neighbouring edge.
        if (len < 6) continue;
        // The edge's direction turned by a right angle and cut to length 1. Which way it points
        // does not matter, as both sides are probed and insidePolygon decides which colour to
        // expect.
        const double nx = -(b.y - a.y) / len, ny = (b.x - a.x) / len;
        for (int side : {-1, 1}) {
            // 2.5 pixels off the edge gets past the one-pixel black outline on either side, even
            // after rounding.
            const int px = static_cast<int>(std::lround(mx + side * 2.5 * nx));
            const int py = static_cast<int>(std::lround(my + side * 2.5 * ny));
            // Outside the clip the letter is cut off and a point inside the outline need not be
            // grey, so such probes are dropped, with one pixel to spare.
            if (px < clip.left + 1 || py < clip.top + 1 || px >= clip.right - 1 || py >= clip.bottom - 1) continue;
            // Tests the centre of the pixel. The corners have whole coordinates, so the half keeps
            // the height off all of them.
            const bool in = insidePolygon(v, 10, px + 0.5, py + 0.5);
            EXPECT_EQ(windowPixel(w, px, py), in ? kGrey : kWhite) << "edge " << i << " at " << px << "," << py;
        }
    }
}

TEST_F(PagePreview, TheLetterShowsInsideItsOutlinePlainAndInAMirroredSheet) {
    const RECT at{0, 0, 200, 250};
    for (bool mirroredSheet : {false, true}) {
        // The mirrored parent is 220 x 270, which leaves room for the whole 200 x 250 preview.
        HWND parent = mirroredSheet ? mirroredPage(RECT{0, 0, 220, 270}) : nullptr;
        for (LONG rotation = 0; rotation < 4; ++rotation) {
            for (LONG mirror : {0L, 1L}) {
                SCOPED_TRACE(testing::Message() << "sheet mirrored " << mirroredSheet << " rotation " << rotation
                                                << " mirror " << mirror);
                HWND w = preview(at, 0, parent);
                show(w, settings(0, rotation, mirror));
                const RECT paper = pagePreviewPaper(200, 250, FALSE);
                const bool sideways = rotation % 2 == 1;
                const int pw = paper.right - paper.left, ph = paper.bottom - paper.top;
                // Repeats what the control does for a quarter turn: the paper's sides swapped
                // about the same centre, here 187 x 150 at (6, 50) for a paper of 150 x 187.
                const RECT box = sideways ? RECT{(200 - ph) >> 1, (250 - pw) >> 1, ((200 - ph) >> 1) + ph,
                                                 ((250 - pw) >> 1) + pw}
                                          : paper;
                POINT v[10];
                // In a mirrored sheet the mirror setting counts the other way round: with both
                // set, the plain outline is expected.
                ASSERT_TRUE(pagePreviewOutline(box, FALSE, (mirror != 0) != mirroredSheet, rotation, 100, v));
                // The 3 pixels match the control's clip margin for settings without edge to edge.
                probeOutline(w, v, RECT{paper.left + 3, paper.top + 3, paper.right - 3, paper.bottom - 3});
                DestroyWindow(w);
            }
        }
    }
}

TEST_F(PagePreview, NegativeSwapsTheBrushesAndScaleIsClippedAtTheEdgeOrInside) {
    HWND w = preview(RECT{0, 0, 200, 250});
    PagePreviewSettings s = settings();
    s.negative = 1;
    show(w, s);
    const RECT paper = pagePreviewPaper(200, 250, FALSE);
    // This point lies inside the black border but within the 3-pixel margin the letter cannot
    // enter, so it shows the paper itself.
    EXPECT_EQ(pixel(w, paper.left + 1, paper.bottom - 2), kGrey) << "grey paper";
    POINT v[10];
    ASSERT_TRUE(pagePreviewOutline(paper, FALSE, FALSE, 0, 100, v));
    // Point 0 is the top left corner of the letter, and 3 pixels in from it is past the black
    // outline and within the top bar.
    EXPECT_EQ(pixel(w, v[0].x + 3, v[0].y + 3), kWhite) << "a white letter";
    for (LONG edge : {0L, 1L}) {
        SCOPED_TRACE(edge);
        s = PagePreviewSettings{0, 0, 0, edge, 150, 0};
        show(w, s);
        // The paper starts at x 25 and the letter at full size spans 35..165. At 150 percent the
        // width is 195 about centre 100, so the left edge moves to 3, well past the paper.
        ASSERT_TRUE(pagePreviewOutline(paper, FALSE, FALSE, 0, 150, v));
        ASSERT_LT(v[0].x, paper.left) << "the letter reaches past the paper";
        const int y = paper.top + 6;
        ASSERT_LT(y, v[2].y) << "within the top bar";
        // One pixel in from the paper's edge tells the two clips apart: edge to edge lets the
        // letter reach it, while the margin leaves it white. At 3 pixels in, the first column
        // inside the margin, both show the letter.
        EXPECT_EQ(pixel(w, paper.left + 1, y), edge ? kGrey : kWhite);
        EXPECT_EQ(pixel(w, paper.left + 3, y), kGrey);
        EXPECT_EQ(pixel(w, paper.left - 1, y), sys(COLOR_BTNFACE)) << "never past the paper";
    }
}

TEST_F(PagePreview, AFrameIsRaisedSunkenOrNone) {
    // With both flags set the frame looks raised, since the control takes raised or sunken from
    // the raised flag alone.
    const struct {
        DWORD style;
        COLORREF topLeft, bottomRight;
    } cases[] = {{0, sys(COLOR_BTNFACE), sys(COLOR_BTNFACE)},
                 {kPreviewRaised, sys(COLOR_BTNHIGHLIGHT), sys(COLOR_BTNSHADOW)},
                 {kPreviewSunken, sys(COLOR_BTNSHADOW), sys(COLOR_BTNHIGHLIGHT)},
                 {kPreviewRaised | kPreviewSunken, sys(COLOR_BTNHIGHLIGHT), sys(COLOR_BTNSHADOW)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        HWND w = preview(RECT{0, 0, 100, 100}, c.style);
        show(w, settings());
        EXPECT_EQ(pixel(w, 0, 50), c.topLeft);
        EXPECT_EQ(pixel(w, 50, 0), c.topLeft);
        EXPECT_EQ(pixel(w, 99, 50), c.bottomRight);
        EXPECT_EQ(pixel(w, 50, 99), c.bottomRight);
        // At this size the paper starts at x 12, so (3, 3) is inside the frame but still beside
        // the paper.
        EXPECT_EQ(pixel(w, 3, 3), sys(COLOR_BTNFACE)) << "the face inside";
        DestroyWindow(w);
    }
}

TEST_F(PagePreview, ARotationOutsideTheTableDrawsNoLetter) {
    HWND w = preview(RECT{0, 0, 100, 100});
    // Rotation 0 goes first to show that the count finds a letter when there is one; without it, a
    // count of zero for 7 and -1 would prove little. The window has no frame whose shade could be
    // counted as grey.
    for (LONG rotation : {0L, 7L, -1L}) {
        show(w, settings(0, rotation));
        int grey = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) grey += pixel(w, x, y) == kGrey;
        EXPECT_EQ(grey > 0, rotation == 0) << rotation;
    }
}

TEST_F(PagePreview, MessagesAnswerAsTheTableSays) {
    HWND w = preview(RECT{0, 0, 100, 100});
    // Clears the update region left from creation, so that the GetUpdateRect calls below speak
    // only of the sends before them.
    UpdateWindow(host);
    EXPECT_EQ(SendMessageW(w, PGM_SETSETTINGS, 1, 0), 1) << "no settings";
    PagePreviewSettings s = settings(1, 2, 1);
    EXPECT_EQ(SendMessageW(w, PGM_SETSETTINGS, 0, reinterpret_cast<LPARAM>(&s)), 0);
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE)) << "wParam 0 does not repaint";
    // Reads the control's own block to show that a send with wParam 0 still stores the settings,
    // although nothing is redrawn.
    const auto* p = reinterpret_cast<const PagePreviewData*>(GetWindowLongPtrW(w, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->landscape, 1);
    EXPECT_EQ(p->rotation, 2);
    // The same settings are sent again: a nonzero wParam invalidates the window even when no value
    // has changed.
    EXPECT_EQ(SendMessageW(w, PGM_SETSETTINGS, 1, reinterpret_cast<LPARAM>(&s)), 0);
    EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
    // The answer of 1 covers the range from just above WM_USER up to and including 32767.
    for (UINT m : {WM_USER + 1u, 20000u, 32767u}) EXPECT_EQ(SendMessageW(w, m, 0, 0), 1) << m;
    EXPECT_EQ(SendMessageW(w, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(SendMessageW(w, WM_SHOWWINDOW, 1, 0), 0);
    WNDCLASSW c{};
    EXPECT_TRUE(GetClassInfoW(self, className(kPagePreviewSuffix).c_str(), &c));
    EXPECT_EQ(c.style, UINT{CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW});
    // The class already exists at this point, so this is a second registration, and it must still
    // report success.
    EXPECT_NE(kItemTypeTable[23].registerClass(self, kPrefix), 0) << "an existing class counts";
}

TEST_F(PagePreview, TypeTwentyThreeFollowsTheSettings) {
    answerPreviewSlots<0>(sheet->sheet().services());
    // Mirror, negative and edge to edge each a value of its own, so that
    // none can pass for another.
    const LONG words[6] = {0, 1, 0, 1, 80, 3};
    // The values are 4 bytes apart. As the checks below show, offset 4 holds the mirror, 8
    // negative, 12 edge to edge, 16 the scale and 20 the rotation.
    for (DWORD i = 0; i < 6; ++i) set(4 * i, words[i]);
    ItemDescription it = item(50);
    it.typeId = 23;
    HWND w = preview(RECT{20, 20, 160, 160});
    // Points at the control's live block, so the checks after each update read the current values
    // without fetching it again.
    const auto* p = reinterpret_cast<const PagePreviewData*>(GetWindowLongPtrW(w, 0));
    EXPECT_EQ(itemUpdate(host, &it, d(), 1), 1);
    EXPECT_EQ(p->scale, 100) << "the first update leaves the control alone";
    // The refresh runs the same update with first at 0, which gathers the six values and sends
    // them to the control.
    EXPECT_EQ(itemRefresh(host, &it, d()), 1);
    EXPECT_EQ(p->landscape, 1) << "slot 18 answers 0";
    EXPECT_EQ(p->mirror, 1);
    EXPECT_EQ(p->negative, 0);
    EXPECT_EQ(p->edgeToEdge, 1);
    EXPECT_EQ(p->scale, 80);
    EXPECT_EQ(p->rotation, 3);
    save(host, "controls_page_preview_item.png");
    set(4, 0);
    set(8, 1);
    set(12, 0);
    // Mirror, negative and edge to edge have now each been seen as both 0 and 1, so a value stuck
    // at either one would show.
    EXPECT_EQ(itemRefresh(host, &it, d()), 1);
    EXPECT_EQ(p->mirror, 0);
    EXPECT_EQ(p->negative, 1);
    EXPECT_EQ(p->edgeToEdge, 0);
    set(0, 1);
    // An update with first at 0 must send the settings just as a refresh does.
    EXPECT_EQ(itemUpdate(host, &it, d(), 0), 1);
    EXPECT_EQ(p->landscape, 0) << "portrait when slot 18 answers nonzero";
}

// One picture of the previews a user sees: orientations, rotations, mirror,
// negative, scale and the frames.
TEST_F(PagePreview, Picture) {
    // The fields are landscape, mirror, negative, edge to edge, scale and rotation. The loops
    // below refer to entries by position: 5 must stay the mirrored twin of 0.
    const PagePreviewSettings shown[] = {{0, 0, 0, 0, 100, 0}, {1, 0, 0, 0, 100, 0}, {0, 0, 0, 0, 100, 1},
                                         {0, 0, 0, 0, 100, 2}, {0, 0, 0, 0, 100, 3}, {0, 1, 0, 0, 100, 0},
                                         {0, 0, 1, 0, 100, 0}, {0, 0, 0, 1, 150, 0}, {0, 0, 0, 0, 50, 0},
                                         {0, 0, 0, 0, 100, 7}};
    const DWORD styles[] = {kPreviewSunken, kPreviewRaised, 0};
    std::vector<HWND> windows;
    int i = 0;
    for (const auto& s : shown) {
        // Five previews to a row, each 84 x 100 and set 92 by 110 apart, so that none covers
        // another. Entry 7 falls in column 2 of the second row, at (194, 120).
        HWND w = preview(RECT{10 + (i % 5) * 92, 10 + (i / 5) * 110, 10 + (i % 5) * 92 + 84, 10 + (i / 5) * 110 + 100},
                         styles[i % 3]);
        show(w, s);
        windows.push_back(w);
        ++i;
    }
    save(host, "controls_page_preview.png");
    // Each preview as drawn: the paper's outline where its orientation puts
    // it, the letter's ink inside the box its rotation and scale give (none
    // for a rotation outside the table), and the mirrored letter another
    // drawing than the plain one.
    std::vector<std::vector<bool>> inks;
    for (std::size_t k = 0; k < windows.size(); ++k) {
        SCOPED_TRACE(k);
        const PagePreviewSettings& s = shown[k];
        const Drawn drawn = drawnPixels(windows[k]);
        const RECT paper = pagePreviewPaper(drawn.width, drawn.height, s.landscape);
        if (!s.edgeToEdge) {  // else the letter covers the paper's edge
            EXPECT_EQ(drawn.at(paper.left, paper.top), 0u);
            EXPECT_EQ(drawn.at(paper.right - 1, paper.bottom - 1), 0u);
            EXPECT_EQ(drawn.at(paper.left + 1, paper.bottom - 2), s.negative ? 0x808080u : 0xFFFFFFu) << "the paper";
        }
        const DWORD ink = s.negative ? 0xFFFFFF : 0x808080;
        // Starts inside out, so the first inked pixel sets all four sides. With no ink the right
        // side stays 0, which is how a missing letter is recognised below.
        RECT inked{drawn.width, drawn.height, 0, 0};
        std::vector<bool> mask(static_cast<std::size_t>(drawn.width * drawn.height), false);
        // Leaves out the outermost pixel on each side, the place of the paper's black border.
        for (int y = paper.top + 1; y < paper.bottom - 1; ++y) {
            for (int x = paper.left + 1; x < paper.right - 1; ++x) {
                if (drawn.at(x, y) != ink) continue;
                mask[static_cast<std::size_t>(y * drawn.width + x)] = true;
                inked = RECT{std::min<LONG>(inked.left, x), std::min<LONG>(inked.top, y),
                             std::max<LONG>(inked.right, x + 1), std::max<LONG>(inked.bottom, y + 1)};
            }
        }
        // Stored before the early continue below, so that inks keeps the same index as the
        // previews even when one has no letter.
        inks.push_back(mask);
        const int pw = paper.right - paper.left, ph = paper.bottom - paper.top;
        const bool sideways = s.rotation == 1 || s.rotation == 3;
        const int bw = sideways ? ph : pw, bh = sideways ? pw : ph;
        const RECT box{(drawn.width - bw) >> 1, (drawn.height - bh) >> 1, ((drawn.width - bw) >> 1) + bw,
                       ((drawn.height - bh) >> 1) + bh};
        POINT v[10];
        if (!pagePreviewOutline(box, s.landscape, s.mirror, s.rotation, s.scale, v)) {
            EXPECT_EQ(inked.right, 0) << "no letter";
            continue;
        }
        const int inset = s.edgeToEdge ? 0 : 3;
        RECT outline{v[0].x, v[0].y, v[0].x, v[0].y};
        for (const POINT& pt : v) {
            outline = RECT{std::min(outline.left, pt.x), std::min(outline.top, pt.y), std::max(outline.right, pt.x),
                           std::max(outline.bottom, pt.y)};
        }
        // The letter's extent cut to the clip. Edge to edge has no margin, but the scan above
        // skipped one pixel on each side, so the limit is at least 1.
        const RECT expected{std::max<LONG>(outline.left, paper.left + std::max(inset, 1)),
                            std::max<LONG>(outline.top, paper.top + std::max(inset, 1)),
                            std::min<LONG>(outline.right, paper.right - std::max(inset, 1)),
                            std::min<LONG>(outline.bottom, paper.bottom - std::max(inset, 1))};
        ASSERT_LT(inked.left, inked.right) << "a letter";
        // One pixel of tolerance allows for the letter's black outline, which is not counted as
        // ink: the grey starts one pixel to the right of the outline's left edge.
        EXPECT_NEAR(inked.left, expected.left, 1);
        EXPECT_NEAR(inked.top, expected.top, 1);
        EXPECT_NEAR(inked.right, expected.right, 1);
        EXPECT_NEAR(inked.bottom, expected.bottom, 1);
    }
    // Preview 5 is preview 0 mirrored: another drawing, its box checked above.
    EXPECT_NE(inks[0], inks[5]);
}

}  // namespace
}  // namespace uic::test
