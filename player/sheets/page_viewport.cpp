// A page's window, viewport and clip on its side, and what the driver is
// told of it: the page transform (a turned or half-turned page is turned by
// the driver, not by GDI) and the page rectangle.
#include "sheets/page_viewport.h"

#include "imposition/gdi_table.h"
#include "imposition/placement.h"
#include "sheets/sheet_output.h"
#include "drawing/turning.h"

#include <win/devmode.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace player {
namespace {

namespace cfg = journal::cfg;

constexpr SHORT kLandscape = 2;

LONG clampLong(std::int64_t value) {
    return static_cast<LONG>(std::clamp<std::int64_t>(value, std::numeric_limits<LONG>::min(),
                                                      std::numeric_limits<LONG>::max()));
}

// numerator / denominator in 32.32 fixed point; the denominator is not 0.
std::int64_t fixedRatio(LONG numerator, LONG denominator) {
    const std::int64_t shifted = std::int64_t{numerator} * (std::int64_t{1} << 32);
    // The one quotient that leaves the range: the smallest value by -1.
    if (shifted == std::numeric_limits<std::int64_t>::min() && denominator == -1)
        return std::numeric_limits<std::int64_t>::max();
    return shifted / denominator;
}

// A window coordinate at a 32.32 scale, rounded to the nearest device unit.
std::int64_t scaledOrigin(std::int64_t scale, LONG origin) {
    const long double product = static_cast<long double>(scale) * origin / 4294967296.0L;
    return static_cast<std::int64_t>(std::llround(product));
}

// The escape is sent until the driver refuses it once.
void sendOnceRefused(PlayerContext& ctx, int escape, int& support, const void* data, std::size_t bytes) {
    if (support == kEscapeUnsupported) return;
    const int answer =
        ctx.gdi->extEscape(ctx.printerDC, escape, static_cast<int>(bytes), static_cast<LPCSTR>(data), 0, nullptr);
    support = answer > 0 ? kEscapeSupported : kEscapeUnsupported;
}

void replacePageClip(PlayerContext& ctx, HRGN region) {
    ctx.gdi->selectClipRgn(ctx.printerDC, region);
    if (ctx.pageClip) ctx.gdi->deleteObject(ctx.pageClip);
    ctx.pageClip = region;
}

}  // namespace

POINT jpGutterOffset(const PlayerContext& ctx, const SheetNode& side, std::size_t pageIndex) {
    const journal::JobFinishingConfig& config = ctx.imposition.config;
    if (!isBooklet(config) || (side.flags & kSideInstruction) || side.cover) return {};
    std::int64_t g = config.word(cfg::kBookletGutter) / 2;
    // Creep: the sheets nearer the outside of a signature move further out.
    // Signature sizes are whole sheets of four pages.
    const DWORD size = ctx.pages.signatureSize;
    if (size >= 4 && size % 4 == 0) {
        const DWORD sheets = size / 4;
        g += std::int64_t{config.word(cfg::kBookletCreep)} * (sheets - side.sheetIndex % sheets - 1);
    }
    if (pageIndex == 0) g = -g;
    const LONG offset = jpConvertLength(side, config, clampLong(g));
    return side.devmode.orientation == kLandscape ? POINT{offset, 0} : POINT{0, offset};
}

bool jpPageTransform(const Placement& placement, DWORD playFlags, POINT gutter, PageTransform& out) {
    const SIZE window = placement.windowExtent, viewport = placement.viewportExtent;
    if (window.cx == 0 || window.cy == 0) return false;
    PageTransform t;
    t.m11 = fixedRatio(viewport.cx, window.cx);
    t.m22 = fixedRatio(viewport.cy, window.cy);
    std::int64_t dx = std::int64_t{placement.viewportOrigin.x} + gutter.x;
    std::int64_t dy = std::int64_t{placement.viewportOrigin.y} + gutter.y;
    if (playFlags & kPlayHalfTurn) {
        dx += viewport.cx;
        dy += viewport.cy;
        t.m11 = -t.m11;
        t.m22 = -t.m22;
    }
    // GDI maps the window origin onto the viewport origin, so the page's
    // own drawing (passed-through PostScript, EPS) is moved by as much.
    dx -= scaledOrigin(t.m11, placement.windowOrigin.x);
    dy -= scaledOrigin(t.m22, placement.windowOrigin.y);
    if (playFlags & kPlayQuarterTurn) {
        t.m12 = t.m11;
        t.m21 = t.m22;
        t.m11 = t.m22 = 0;
        if (playFlags & kPlayTurn90)
            dy = placement.pivot - dy;
        else
            dx = placement.pivot - dx;
    }
    t.dx = clampLong(dx);
    t.dy = clampLong(dy);
    out = t;
    return true;
}

std::array<BYTE, kPageTransformBytes> jpPageTransformBytes(const PageTransform& t) { return journal::fixedBytes(t); }

int jpSetPageViewport(PlayerContext& ctx) {
    const SheetNode* side = jpCurrentSide(ctx);
    const PageNode* page = jpCurrentPage(ctx);
    if (!side || !page) return ctx.fail();
    const Placement& p = page->placement;
    const POINT gutter = jpGutterOffset(ctx, *side, ctx.currentPage);
    PageTransform transform;
    // A window without extent maps the page nowhere.
    if (!jpPageTransform(p, ctx.playFlags, gutter, transform)) return ctx.fail();
    HDC dc = ctx.printerDC;
    ctx.gdi->setMapMode(dc, MM_ISOTROPIC);
    if (ctx.playFlags & kPlayHalfTurn) {
        ctx.gdi->setWindowOrgEx(dc, p.windowOrigin.x + p.windowExtent.cx, p.windowOrigin.y + p.windowExtent.cy, nullptr);
        ctx.gdi->setWindowExtEx(dc, -p.windowExtent.cx, -p.windowExtent.cy, nullptr);
    } else {
        ctx.gdi->setWindowOrgEx(dc, p.windowOrigin.x, p.windowOrigin.y, nullptr);
        ctx.gdi->setWindowExtEx(dc, p.windowExtent.cx, p.windowExtent.cy, nullptr);
    }
    ctx.gdi->setViewportOrgEx(dc, p.viewportOrigin.x + gutter.x, p.viewportOrigin.y + gutter.y, nullptr);
    ctx.gdi->setViewportExtEx(dc, p.viewportExtent.cx, p.viewportExtent.cy, nullptr);
    const RECT clip{p.clip.x + gutter.x, p.clip.y + gutter.y, p.clip.x + p.clip.width + gutter.x,
                    p.clip.y + p.clip.height + gutter.y};
    replacePageClip(ctx, ctx.gdi->createRectRgn(clip.left, clip.top, clip.right, clip.bottom));
    jpSendPageTransform(ctx, &transform);
    jpSendPageRect(ctx, &clip);
    return ctx.error();
}

void jpResetViewport(PlayerContext& ctx) {
    const SheetNode* side = jpCurrentSide(ctx);
    if (!side) return;
    HDC dc = ctx.printerDC;
    // A world transform a page's records left must not reach the next cell.
    jpSetWorldTransform(ctx, nullptr);
    const LONG width = side->geometry.printableWidth, height = side->geometry.printableHeight;
    ctx.gdi->setMapMode(dc, MM_ISOTROPIC);
    ctx.gdi->setWindowOrgEx(dc, 0, 0, nullptr);
    ctx.gdi->setWindowExtEx(dc, width, height, nullptr);
    ctx.gdi->setViewportOrgEx(dc, 0, 0, nullptr);
    ctx.gdi->setViewportExtEx(dc, width, height, nullptr);
    replacePageClip(ctx, nullptr);
    ctx.graphicsMode = kGraphicsModeUnknown;
}

void jpSendPageTransform(PlayerContext& ctx, const PageTransform* transform) {
    if (!transform) return sendOnceRefused(ctx, pscore::PDLESC_SETPAGETRANSFORM, ctx.transformSupport, nullptr, 0);
    const auto bytes = jpPageTransformBytes(*transform);
    sendOnceRefused(ctx, pscore::PDLESC_SETPAGETRANSFORM, ctx.transformSupport, bytes.data(), bytes.size());
}

void jpSendPageRect(PlayerContext& ctx, const RECT* rect) {
    if (!rect) return sendOnceRefused(ctx, pscore::PDLESC_SETPAGERECT, ctx.rectSupport, nullptr, 0);
    const auto bytes = journal::fixedBytes(pscore::PageRectData{rect->left, rect->top, rect->right, rect->bottom});
    sendOnceRefused(ctx, pscore::PDLESC_SETPAGERECT, ctx.rectSupport, bytes.data(), bytes.size());
}

BOOL jpSetWorldTransform(PlayerContext& ctx, const XFORM* transform) {
    HDC dc = ctx.printerDC;
    if (transform) {
        if (ctx.graphicsMode != kGraphicsModeAdvanced) {
            ctx.gdi->setGraphicsMode(dc, GM_ADVANCED);
            ctx.graphicsMode = kGraphicsModeAdvanced;
        }
        return ctx.gdi->setWorldTransform(dc, transform);
    }
    if (ctx.graphicsMode != kGraphicsModeAdvanced) return TRUE;
    // The compatible mode takes only an identity transform.
    const BOOL reset = ctx.gdi->modifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    ctx.gdi->setGraphicsMode(dc, GM_COMPATIBLE);
    ctx.graphicsMode = kGraphicsModeCompatible;
    return reset;
}

void jpSolveBasis(POINT& vector, double a, double b, double c, double d) {
    const double x = vector.x, y = vector.y;
    const double determinant = d * a - c * b;
    const double divisor = std::fabs(d) < std::fabs(c) ? c : d;
    vector = {0, 0};
    if (determinant == 0 || divisor == 0) return;
    const double g = (d * x - c * y) / determinant;
    const double h = std::fabs(d) < std::fabs(c) ? (x - g * a) / c : (y - g * b) / d;
    // Only a finite value within a LONG is truncated to one.
    const auto truncated = [](double value) -> LONG {
        if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0) return 0;
        return static_cast<LONG>(value);
    };
    vector = {truncated(g), truncated(h)};
}

}  // namespace player
