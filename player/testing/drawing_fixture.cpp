#include "testing/drawing_fixture.h"

#include "reader/file_access.h"
#include "imposition/gdi_table.h"
#include "reader/journal_reader.h"

#include <journal/bitmap_code.h>
#include <journaltest/journal_test_data.h>
#include <win/bitmaps.h>
#include <win/gdi_blits.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace player_test {
namespace {

using namespace player;

std::mutex logLock;
std::vector<std::string> log;
DrawingScript* drawingScript = nullptr;

void note(std::string line) {
    std::lock_guard guard(logLock);
    log.push_back(std::move(line));
}

std::string pointsOf(const POINT* p, DWORD n) {
    std::string text;
    for (DWORD i = 0; i < n; ++i) text += (i ? " " : "") + std::to_string(p[i].x) + "," + std::to_string(p[i].y);
    return text;
}

std::string hex(DWORD v) {
    char text[16];
    std::snprintf(text, sizeof text, "%06lx", static_cast<unsigned long>(v));
    return text;
}

BOOL patBlt(HDC dc, int x, int y, int w, int h, DWORD rop) noexcept {
    note("PatBlt " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h) +
         " rop=" + hex(rop));
    return PatBlt(dc, x, y, w, h, rop);
}
BOOL polyDraw(HDC dc, const POINT* p, const BYTE* t, int n) noexcept {
    std::string types;
    for (int i = 0; i < n; ++i) types += (i ? "," : "") + std::to_string(t[i]);
    note("PolyDraw " + std::to_string(n) + " types=" + types + " points=" + pointsOf(p, static_cast<DWORD>(n)));
    if (drawingScript && drawingScript->polyDrawFails) return FALSE;
    return PolyDraw(dc, p, t, n);
}
BOOL polylineTo(HDC dc, const POINT* p, DWORD n) noexcept {
    note("PolylineTo " + std::to_string(n) + " " + pointsOf(p, n));
    return PolylineTo(dc, p, n);
}
BOOL polyBezierTo(HDC dc, const POINT* p, DWORD n) noexcept {
    note("PolyBezierTo " + std::to_string(n));
    return PolyBezierTo(dc, p, n);
}
BOOL moveToEx(HDC dc, int x, int y, LPPOINT before) noexcept {
    note("MoveToEx " + std::to_string(x) + " " + std::to_string(y));
    return MoveToEx(dc, x, y, before);
}
BOOL lineTo(HDC dc, int x, int y) noexcept {
    note("LineTo " + std::to_string(x) + " " + std::to_string(y));
    return LineTo(dc, x, y);
}
BOOL closeFigure(HDC dc) noexcept { return note("CloseFigure"), CloseFigure(dc); }
BOOL strokePath(HDC dc) noexcept { return note("StrokePath"), StrokePath(dc); }
BOOL fillPath(HDC dc) noexcept { return note("FillPath"), FillPath(dc); }
BOOL strokeAndFillPath(HDC dc) noexcept { return note("StrokeAndFillPath"), StrokeAndFillPath(dc); }
int extEscape(HDC, int escape, int inBytes, LPCSTR, int outBytes, LPSTR) noexcept {
    note("ExtEscape " + std::to_string(escape) + " in=" + std::to_string(inBytes) + " out=" + std::to_string(outBytes));
    return drawingScript ? drawingScript->pathSplitAnswer : 0;
}
BOOL gradientFill(HDC dc, TRIVERTEX* v, ULONG nv, PVOID mesh, ULONG nm, ULONG mode) noexcept {
    std::string text = "GradientFill mode=" + std::to_string(mode) + " mesh=" + std::to_string(nm);
    for (ULONG i = 0; i < nv; ++i) text += " " + std::to_string(v[i].x) + "," + std::to_string(v[i].y);
    note(text);
    if (drawingScript && drawingScript->gradientFillFails) return FALSE;
    return GradientFill(dc, v, nv, mesh, nm, mode);
}
BOOL setBrushOrgEx(HDC dc, int x, int y, LPPOINT before) noexcept {
    note("SetBrushOrgEx " + std::to_string(x) + " " + std::to_string(y));
    return SetBrushOrgEx(dc, x, y, before);
}
int stretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) noexcept {
    note("StretchDIBits " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
         std::to_string(h) + " from " + std::to_string(sx) + " " + std::to_string(sy) + " " + std::to_string(sw) + " " +
         std::to_string(sh) + " " + std::to_string(info->bmiHeader.biWidth) + "x" +
         std::to_string(info->bmiHeader.biHeight) + "x" + std::to_string(info->bmiHeader.biBitCount) +
         " compression=" + std::to_string(info->bmiHeader.biCompression) + " rop=" + hex(rop));
    return StretchDIBits(dc, x, y, w, h, sx, sy, sw, sh, bits, info, usage, rop);
}
BOOL bitBlt(HDC dc, int x, int y, int w, int h, HDC source, int sx, int sy, DWORD rop) noexcept {
    note("BitBlt " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h) +
         (source ? " source " : " none ") + std::to_string(sx) + " " + std::to_string(sy) + " rop=" + hex(rop));
    if (drawingScript && drawingScript->bitBltFails) return FALSE;
    return BitBlt(dc, x, y, w, h, source, sx, sy, rop);
}
BOOL maskBlt(HDC dc, int x, int y, int w, int h, HDC source, int sx, int sy, HBITMAP mask, int mx, int my,
             DWORD rop) noexcept {
    note("MaskBlt " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h) +
         (source ? " source" : " none") + (mask ? " mask " : " nomask ") + std::to_string(mx) + " " +
         std::to_string(my) + " rop=" + hex(rop));
    return MaskBlt(dc, x, y, w, h, source, sx, sy, mask, mx, my, rop);
}
COLORREF setTextColor(HDC dc, COLORREF c) noexcept { return note("SetTextColor " + hex(c)), SetTextColor(dc, c); }
COLORREF setBkColor(HDC dc, COLORREF c) noexcept { return note("SetBkColor " + hex(c)), SetBkColor(dc, c); }
HPEN createPen(int style, int width, COLORREF c) noexcept {
    note("CreatePen " + std::to_string(style) + " " + std::to_string(width) + " " + hex(c));
    return CreatePen(style, width, c);
}
int selectClipRgn(HDC dc, HRGN region) noexcept {
    RECT box{};
    std::string text = region ? "SelectClipRgn" : "SelectClipRgn none";
    if (region && GetRgnBox(region, &box) != ERROR)
        text += " " + std::to_string(box.left) + " " + std::to_string(box.top) + " " + std::to_string(box.right) + " " +
                std::to_string(box.bottom);
    note(text);
    return SelectClipRgn(dc, region);
}
BOOL selectClipPath(HDC dc, int mode) noexcept { return note("SelectClipPath " + std::to_string(mode)), SelectClipPath(dc, mode); }
int setStretchBltMode(HDC dc, int mode) noexcept {
    return note("SetStretchBltMode " + std::to_string(mode)), SetStretchBltMode(dc, mode);
}
BOOL setColorAdjustment(HDC dc, const COLORADJUSTMENT* a) noexcept {
    return note("SetColorAdjustment " + std::to_string(a->caBrightness)), SetColorAdjustment(dc, a);
}

const PlayerGdi& loggingGdi() {
    static const PlayerGdi table = [] {
        PlayerGdi t = systemGdi();
        t.patBlt = patBlt, t.polyDraw = polyDraw, t.polylineTo = polylineTo, t.polyBezierTo = polyBezierTo;
        t.moveToEx = moveToEx, t.lineTo = lineTo, t.closeFigure = closeFigure, t.strokePath = strokePath;
        t.fillPath = fillPath, t.strokeAndFillPath = strokeAndFillPath, t.extEscape = extEscape;
        t.gradientFill = gradientFill, t.setBrushOrgEx = setBrushOrgEx, t.stretchDIBits = stretchDIBits;
        t.bitBlt = bitBlt, t.maskBlt = maskBlt, t.setTextColor = setTextColor, t.setBkColor = setBkColor;
        t.createPen = createPen, t.selectClipRgn = selectClipRgn, t.selectClipPath = selectClipPath;
        t.setStretchBltMode = setStretchBltMode, t.setColorAdjustment = setColorAdjustment;
        return t;
    }();
    return table;
}

}  // namespace

DrawingTest::DrawingTest() {
    drawingScript = &drawing;
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    surface_ = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<BYTE*>(bits);
    before_ = SelectObject(dc, surface_);
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    // The page maps one to one, as a page printed at its own size.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, kWidth, kHeight, nullptr);
    SetViewportExtEx(dc, kWidth, kHeight, nullptr);
    ctx = std::make_unique<PlayerContext>();
    ctx->gdi = &loggingGdi();
    ctx->printerDC = dc;
    ctx->pageOpen = 1;
    drawingCalls();
}

DrawingTest::~DrawingTest() {
    jpCloseFile(ctx->journal);
    ctx->journal = INVALID_HANDLE_VALUE;
    ctx->printerDC = nullptr;
    ctx.reset();
    SelectObject(dc, before_);
    DeleteObject(surface_);
    DeleteDC(dc);
    drawingScript = nullptr;
}

std::vector<DWORD> DrawingTest::openRecords(const std::vector<journal::Record>& records, std::vector<DWORD> sizes) {
    journal::Bytes bytes;
    std::vector<DWORD> offsets;
    for (const journal::Record& r : records) {
        offsets.push_back(static_cast<DWORD>(bytes.size()));
        const journal::Bytes one = journal_test::serialise(r);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    openBytes(bytes, std::move(sizes));
    return offsets;
}

void DrawingTest::openBytes(const journal::Bytes& bytes, std::vector<DWORD> sizes) {
    jpCloseFile(ctx->journal);
    const std::string path = writeTemp(bytes, "DRAWING.JNL");
    static std::string held;
    held = path;
    ctx->journal = jpOpenFile(*ctx, held.c_str(), false);
    ctx->journalBase = 0;
    ctx->journalBytes = bytes.size();
    ctx->sizeTable = std::move(sizes);
}

int DrawingTest::playNext() { return jpPlayNextRecord(*ctx); }

int DrawingTest::playAll() {
    int code = kPlayOk;
    while (code == kPlayOk && jpBytesLeft(*ctx) > 0) code = playNext();
    return code;
}

std::vector<std::string> DrawingTest::drawingCalls() {
    std::lock_guard guard(logLock);
    return std::exchange(log, {});
}

std::vector<std::string> DrawingTest::callsStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (std::string& call : drawingCalls())
        if (call.rfind(prefix, 0) == 0) out.push_back(std::move(call));
    return out;
}

DWORD DrawingTest::pixel(int x, int y) const {
    const std::size_t stride = (kWidth * 3 + 3) & ~3;
    const BYTE* p = bits_ + static_cast<std::size_t>(y) * stride + 3 * static_cast<std::size_t>(x);
    return (DWORD{p[2]} << 16) | (DWORD{p[1]} << 8) | p[0];
}

int DrawingTest::countInside(const RECT& r, DWORD colour) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += pixel(x, y) == colour;
    return n;
}

int DrawingTest::countOutside(const RECT& r, DWORD colour) const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) n += pixel(x, y) == colour;
    return n;
}

journal::Bitmap codedBitmap(LONG width, LONG height, WORD bitsPerPixel, const std::vector<BYTE>& rows,
                            DWORD sizeIndex, DWORD colorTable) {
    const journal::TileLayout layout{static_cast<DWORD>(width), static_cast<DWORD>(height < 0 ? -height : height),
                                     bitsPerPixel};
    journal::Bytes coded(journal::maxCodedBytes(layout));
    journal::ByteWriter w(coded);
    journal::encodeBitmap(layout, rows, layout.stride(), journal::PlaneOrder::kByteOrder, w);
    coded.resize(w.position());
    journal::Bitmap b;
    b.header = {sizeIndex, colorTable, width, height, bitsPerPixel, journal::kBitmapTiled};
    b.data = std::move(coded);
    return b;
}

std::vector<journal::PathRecord> pathOf(std::initializer_list<journal::PathRecord> groups) { return groups; }

journal::PathRecord rectangleGroup(LONG left, LONG top, LONG right, LONG bottom) {
    auto at = [](LONG x, LONG y) { return journal::PathPoint{x * 16, y * 16}; };
    return {journal::kPathBeginSubpath | journal::kPathCloseFigure,
            {at(left, top), at(right, top), at(right, bottom), at(left, bottom), at(left, top)}};
}

}  // namespace player_test
