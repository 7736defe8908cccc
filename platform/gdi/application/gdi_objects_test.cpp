// What applications read back of GDI objects and pixels: GetObjectW of
// every kind, GetPixel and SetPixel, palettes, CreateDIBitmap and GetPath.
#include "dxtest/memory_canvas.h"
#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_text.h"
#include "win/regions.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

using dx::test::MemoryCanvas;

// Runs one set of size checks over a table of objects, then reads single fields back. The later
// checks address the cases by index, so a new case belongs at the end of the table.
TEST(GdiObjects, GetObjectAnswersEachKindsSizeAndDescription) {
    LOGBRUSH hatch{BS_HATCHED, 0x112233, HS_CROSS};
    const DWORD dashes[] = {3, 1, 2};
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 7, 3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    LOGFONTW lf{};
    lf.lfHeight = -13;
    std::memcpy(lf.lfFaceName, u"Arial", sizeof u"Arial");
    LOGPALETTE pal{0x300, 1, {{1, 2, 3, 0}}};
    struct Case {
        HGDIOBJ object;
        int size;
    } cases[] = {
        {CreatePen(PS_DASH, 1, 0x0000ff), int(sizeof(LOGPEN))},
        {ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 5, &hatch, 3, dashes), int(offsetof(EXTLOGPEN, elpStyleEntry) + 3 * sizeof(DWORD))},
        {CreateHatchBrush(HS_CROSS, 0x112233), int(sizeof(LOGBRUSH))},
        {CreateFontIndirectW(&lf), int(sizeof(LOGFONTW))},
        {CreateBitmap(9, 4, 1, 1, nullptr), int(sizeof(BITMAP))},
        {CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), int(sizeof(DIBSECTION))},
        {CreatePalette(&pal), int(sizeof(WORD))},
        {GetStockObject(DEFAULT_PALETTE), int(sizeof(WORD))},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.object, nullptr);
        EXPECT_EQ(GetObjectW(c.object, 0, nullptr), c.size) << GetObjectType(c.object);
        // Eight spare bytes filled with 0xee make a write past the description visible.
        std::vector<BYTE> buffer(size_t(c.size) + 8, 0xee);
        EXPECT_EQ(GetObjectW(c.object, c.size + 8, buffer.data()), c.size);
        EXPECT_EQ(buffer[size_t(c.size)], 0xee);  // nothing written past the description
        // A short buffer takes what fits.
        EXPECT_EQ(GetObjectW(c.object, 2, buffer.data()), 2);
    }
    LOGPEN pen;
    GetObjectW(cases[0].object, sizeof pen, &pen);
    EXPECT_EQ(pen.lopnStyle, UINT{PS_DASH});
    EXPECT_EQ(pen.lopnColor, 0x0000ffu);
    // Sized from the table because EXTLOGPEN declares just one style entry, while this pen has
    // three.
    std::vector<BYTE> ext(size_t(cases[1].size));
    GetObjectW(cases[1].object, cases[1].size, ext.data());
    auto* ep = reinterpret_cast<EXTLOGPEN*>(ext.data());
    EXPECT_EQ(ep->elpWidth, 5u);
    EXPECT_EQ(ep->elpBrushStyle, UINT{BS_HATCHED});
    EXPECT_EQ(ep->elpNumEntries, 3u);
    EXPECT_EQ(ep->elpStyleEntry[2], 2u);
    LOGFONTW font{};
    GetObjectW(cases[3].object, sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -13);
    BITMAP bm;
    GetObjectW(cases[4].object, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 9);
    // Nine pixels of one bit need 9 bits, and rows are rounded up to 16, so 2 bytes.
    EXPECT_EQ(bm.bmWidthBytes, 2);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // CreateBitmap hands out no pointer to its pixels, unlike the DIB section below.
    EXPECT_EQ(bm.bmBits, nullptr);
    DIBSECTION ds;
    GetObjectW(cases[5].object, sizeof ds, &ds);
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    // Seven pixels of 3 bytes make 21, rounded up to a multiple of four: 24.
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 24);
    EXPECT_EQ(ds.dsBmih.biHeight, 3);
    EXPECT_EQ(ds.dsBmih.biBitCount, 24);
    // Only the BITMAP when there is no room for the rest.
    EXPECT_EQ(GetObjectW(cases[5].object, sizeof bm, &bm), int(sizeof bm));
    WORD entries = 0;
    GetObjectW(cases[7].object, sizeof entries, &entries);
    EXPECT_EQ(entries, 20);
    // Regions and bad handles have no description.
    HRGN region = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(GetObjectW(region, 0, nullptr), 0);
    EXPECT_EQ(GetObjectW(nullptr, 0, nullptr), 0);
    DeleteObject(region);
    // This includes the stock palette, for which DeleteObject reports success and does nothing.
    for (const Case& c : cases) DeleteObject(c.object);
}

TEST(GdiPixels, SetAndGetInsideTheClipOnly) {
    MemoryCanvas canvas(10, 8);
    HDC dc = canvas.dc();
    EXPECT_EQ(SetPixel(dc, 3, 2, RGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(dc, 3, 2), RGB(10, 20, 30));
    // The canvas answers 0xRRGGBB while a COLORREF is 0xBBGGRR, so 10, 20, 30 reads as 0a, 14, 1e
    // here.
    EXPECT_EQ(canvas.at(3, 2), 0x0a141eu);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    // Outside the surface, then outside the clip.
    for (POINT p : {POINT{-1, 0}, POINT{10, 0}, POINT{0, 8}}) {
        EXPECT_EQ(GetPixel(dc, p.x, p.y), CLR_INVALID);
        EXPECT_EQ(SetPixel(dc, p.x, p.y, 0), CLR_INVALID);
    }
    // The right edge is exclusive: columns 0 to 4 are cut out, and x = 5 is the first that can
    // still be read.
    ExcludeClipRect(dc, 0, 0, 5, 8);
    EXPECT_EQ(GetPixel(dc, 3, 2), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc, 4, 4, 0), CLR_INVALID);
    // The refused SetPixel left the canvas's white in place.
    EXPECT_EQ(canvas.at(4, 4), 0xffffffu);
    EXPECT_EQ(GetPixel(dc, 5, 2), RGB(255, 255, 255));
    // Logical units: the mapping is taken.
    SelectClipRgn(dc, nullptr);
    // Logical (0, 0) is now device (2, 1), which is where the canvas must show the pixel.
    SetViewportOrgEx(dc, 2, 1, nullptr);
    SetPixel(dc, 0, 0, RGB(1, 2, 3));
    EXPECT_EQ(canvas.at(2, 1), 0x010203u);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
    // A monochrome bitmap takes the nearer of black and white.
    HDC mono = CreateCompatibleDC(nullptr);
    HBITMAP one = CreateBitmap(4, 4, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(mono, one);
    // The answer is the colour that was stored, not the one asked for.
    EXPECT_EQ(SetPixel(mono, 1, 1, RGB(250, 250, 250)), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mono, 1, 1), RGB(255, 255, 255));
    // The bitmap has to leave the DC first, since DeleteObject fails for an object that a DC still
    // holds.
    SelectObject(mono, old);
    DeleteObject(one);
    DeleteDC(mono);
}

TEST(GdiPalettes, SelectAndRealize) {
    MemoryCanvas canvas(2, 2);
    // LOGPALETTE already contains one entry, so room for three more gives four.
    std::vector<BYTE> bytes(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(bytes.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 4;
    // The reds are 0, 60, 120 and 180, so entry 3 read back below must have red 180.
    for (int i = 0; i < 4; ++i) lp->palPalEntry[i] = PALETTEENTRY{BYTE(i * 60), BYTE(i), 0, 0};
    HPALETTE palette = CreatePalette(lp);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 4u);
    PALETTEENTRY entry{};
    EXPECT_EQ(GetPaletteEntries(palette, 3, 1, &entry), 1u);
    EXPECT_EQ(entry.peRed, 180);
    HGDIOBJ stock = GetStockObject(DEFAULT_PALETTE);
    // No palette was selected yet, and the answer is the stock one rather than null.
    EXPECT_EQ(SelectPalette(canvas.dc(), palette, FALSE), stock);
    EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PAL), palette);
    // The memory DC's device has no hardware palette: nothing to map.
    EXPECT_EQ(RealizePalette(canvas.dc()), 0u);
    // Selecting the stock palette again answers ours, and frees it for the DeleteObject at the
    // end.
    EXPECT_EQ(SelectPalette(canvas.dc(), static_cast<HPALETTE>(stock), FALSE), palette);
    EXPECT_EQ(RealizePalette(nullptr), GDI_ERROR);
    // The same entries with another version number: only the version can be the reason for the
    // refusal.
    lp->palVersion = 0x200;
    EXPECT_EQ(CreatePalette(lp), nullptr);
    EXPECT_EQ(SelectPalette(canvas.dc(), nullptr, FALSE), nullptr);
    DeleteObject(palette);
}

TEST(GdiBitmaps, CreateDIBitmapTakesTheBitsOnInit) {
    MemoryCanvas canvas(4, 2);
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    const DWORD bits[] = {0x00ff0000, 0x0000ff00, 0x000000ff, 0x00123456};  // bottom row first
    HBITMAP bitmap = CreateDIBitmap(canvas.dc(), &info.bmiHeader, CBM_INIT, bits, &info, DIB_RGB_COLORS);
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm;
    GetObjectW(bitmap, sizeof bm, &bm);
    // The bitmap takes the depth of the DC, not that of the header.
    EXPECT_EQ(bm.bmBitsPixel, GetDeviceCaps(canvas.dc(), BITSPIXEL));
    HDC source = CreateCompatibleDC(canvas.dc());
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(canvas.dc(), 1, 0, 2, 2, source, 0, 0, SRCCOPY);
    // The first value is the left pixel of the bottom row, (0, 1) in the bitmap. The blit moves it
    // one column right, to (1, 1).
    EXPECT_EQ(canvas.at(1, 1), 0xff0000u);
    EXPECT_EQ(canvas.at(2, 1), 0x00ff00u);
    EXPECT_EQ(canvas.at(1, 0), 0x0000ffu);
    EXPECT_EQ(canvas.at(2, 0), 0x123456u);
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(bitmap);
    // Without CBM_INIT no bits are read; without a DC the bitmap is monochrome.
    HBITMAP blank = CreateDIBitmap(nullptr, &info.bmiHeader, 0, nullptr, nullptr, 0);
    ASSERT_NE(blank, nullptr);
    GetObjectW(blank, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(blank);
    // CBM_INIT promises bits, so a null pointer for them is refused, as is a null header below.
    EXPECT_EQ(CreateDIBitmap(canvas.dc(), &info.bmiHeader, CBM_INIT, nullptr, &info, DIB_RGB_COLORS), nullptr);
    EXPECT_EQ(CreateDIBitmap(canvas.dc(), nullptr, 0, nullptr, nullptr, 0), nullptr);
}

TEST(GdiPaths, GetPathAnswersTheClosedPathInLogicalUnits) {
    MemoryCanvas canvas(40, 40);
    HDC dc = canvas.dc();
    EXPECT_EQ(GetPath(dc, nullptr, nullptr, 0), -1);  // no path
    // The shift puts logical (1, 2) at device (6, 7). Getting (1, 2) back shows that GetPath
    // undoes the mapping.
    SetViewportOrgEx(dc, 5, 5, nullptr);
    BeginPath(dc);
    MoveToEx(dc, 1, 2, nullptr);
    LineTo(dc, 10, 2);
    LineTo(dc, 10, 9);
    // Closing adds no point: it sets PT_CLOSEFIGURE on the last one, (10, 9).
    CloseFigure(dc);
    const POINT curve[] = {{12, 12}, {20, 12}, {20, 20}};
    MoveToEx(dc, 12, 20, nullptr);
    PolyBezierTo(dc, curve, 3);
    EXPECT_EQ(GetPath(dc, nullptr, nullptr, 0), -1);  // still open
    EndPath(dc);
    // Three points for the closed figure, one for the second move and three for the curve.
    ASSERT_EQ(GetPath(dc, nullptr, nullptr, 0), 7);
    POINT points[7];
    BYTE types[7];
    // Room for six of the seven points is a failure, not a partial answer.
    EXPECT_EQ(GetPath(dc, points, types, 6), -1);  // short
    ASSERT_EQ(GetPath(dc, points, types, 7), 7);
    const POINT wantPoints[] = {{1, 2}, {10, 2}, {10, 9}, {12, 20}, {12, 12}, {20, 12}, {20, 20}};
    const BYTE wantTypes[] = {PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE, PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(points[i].x, wantPoints[i].x) << i;
        EXPECT_EQ(points[i].y, wantPoints[i].y) << i;
        EXPECT_EQ(types[i], wantTypes[i]) << i;
    }
}

// Fills the same path in two ways, through PathToRegion and through points read by GetPath and
// replayed with PolyDraw, and expects equal pictures.
TEST(GdiPaths, AFilledGetPathIsPathToRegionsPixels) {
    // Sixteen logical units a pixel: GetPath's whole logical units hold
    // the path's 28.4 points exactly.
    auto prepare = [](HDC dc) {
        // The mode comes first, because the extents are ignored under MM_TEXT.
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 16, 16, nullptr);
        SetViewportExtEx(dc, 1, 1, nullptr);
        BeginPath(dc);
        // The odd additions give edges between pixels: 16 * 2 + 5 is 37 units, or 2 and 5/16
        // pixels.
        Ellipse(dc, 16 * 2 + 5, 16 * 3 + 9, 16 * 30 + 3, 16 * 25);
        RoundRect(dc, 16 * 28, 16 * 4 + 7, 16 * 58, 16 * 37 + 2, 16 * 9, 16 * 6);
        // The star's edges cross each other, so the two ways must also agree on overlapping parts.
        const POINT star[] = {{16 * 20, 16 * 1}, {16 * 31, 16 * 37}, {16 * 2, 16 * 14}, {16 * 38, 16 * 14}, {16 * 9, 16 * 37}};
        Polygon(dc, star, 5);
        EndPath(dc);
    };
    MemoryCanvas fromRegion(60, 40), fromPoints(60, 40);
    prepare(fromRegion.dc());
    HRGN region = PathToRegion(fromRegion.dc());
    ASSERT_NE(region, nullptr);
    FillRgn(fromRegion.dc(), region, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Guards against a match between two blank canvases.
    EXPECT_GT(fromRegion.count(0), 500);

    prepare(fromPoints.dc());
    int count = GetPath(fromPoints.dc(), nullptr, nullptr, 0);
    ASSERT_GT(count, 20);
    std::vector<POINT> points(static_cast<size_t>(count));
    std::vector<BYTE> types(static_cast<size_t>(count));
    ASSERT_EQ(GetPath(fromPoints.dc(), points.data(), types.data(), count), count);
    // Starts a new path in place of the one just read, so the fill below draws the replayed points
    // alone.
    BeginPath(fromPoints.dc());
    ASSERT_TRUE(PolyDraw(fromPoints.dc(), points.data(), types.data(), count));
    EndPath(fromPoints.dc());
    // FillPath paints with the DC's selected brush, whereas FillRgn was handed its brush.
    SelectObject(fromPoints.dc(), GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(FillPath(fromPoints.dc()));
    EXPECT_EQ(fromPoints.picture(), fromRegion.picture());
    DeleteObject(region);
}

}  // namespace
