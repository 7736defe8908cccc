// XLATEOBJ: colour translation between two engine palettes.
#include "translation.h"

#include <bit>


namespace dx::gdi {
namespace {

// A colour channel (0-255) placed into a bit-field mask, and taken out.
ULONG toMask(BYTE value, FLONG mask) {
    // A zero mask has 32 trailing zeros, and shifting a 32-bit value by 32 is undefined.
    if (!mask) return 0;
    int shift = std::countr_zero(mask);
    int width = std::popcount(mask);
    // Narrow fields keep the channel's top bits: 255 in mask 0xf800 is 255 >> 3 = 31, shifted to
    // 0xf800. Wider ones put the eight bits at the top of the field. The mask's bits must be
    // contiguous, since the width is just their count.
    ULONG scaled = width >= 8 ? static_cast<ULONG>(value) << (width - 8) : static_cast<ULONG>(value) >> (8 - width);
    return (scaled << shift) & mask;
}

BYTE fromMask(ULONG color, FLONG mask) {
    if (!mask) return 0;
    int shift = std::countr_zero(mask);
    int width = std::popcount(mask);
    ULONG value = (color & mask) >> shift;
    if (width >= 8) return static_cast<BYTE>(value >> (width - 8));
    ULONG max = (1u << width) - 1;
    // Rescales to the full 0-255 range, rounding to nearest: in five bits 31 gives 255, and 16
    // gives (4080 + 15) / 31 = 132.
    return static_cast<BYTE>((value * 255 + max / 2) / max);
}

ULONG distance(COLORREF a, COLORREF b) {
    // The subtraction is done in int, so the sign is lost only by squaring. Three channels add up
    // to at most 195075, well inside a ULONG.
    auto d = [](int x, int y) { return static_cast<ULONG>((x - y) * (x - y)); };
    return d(a & 0xff, b & 0xff) + d((a >> 8) & 0xff, (b >> 8) & 0xff) + d((a >> 16) & 0xff, (b >> 16) & 0xff);
}

// Palettes that give every pixel value the same colour.
bool palettesEqual(const Palette& a, const Palette& b) {
    if (a.mode != b.mode) return false;
    // Entries are compared whole, including the high byte that translation masks off.
    if (a.mode == PAL_INDEXED) return a.colors == b.colors;
    if (a.mode == PAL_BITFIELDS) return a.red == b.red && a.green == b.green && a.blue == b.blue;
    return true;
}

}  // namespace

ULONG colorToPalette(const Palette& palette, COLORREF rgb) {
    BYTE r = rgb & 0xff, g = (rgb >> 8) & 0xff, b = (rgb >> 16) & 0xff;
    switch (palette.mode) {
        case PAL_RGB: return rgb & 0xffffff;
        case PAL_BGR: return static_cast<ULONG>(b) | (static_cast<ULONG>(g) << 8) | (static_cast<ULONG>(r) << 16);
        case PAL_BITFIELDS: return toMask(r, palette.red) | toMask(g, palette.green) | toMask(b, palette.blue);
        case PAL_INDEXED: {
            // The nearest entry wins, and the lowest index among equals. With black and white,
            // 0x808080 is 3 * 128² = 49152 from black and 3 * 127² = 48387 from white, so it gives
            // index 1. An empty palette gives 0.
            ULONG best = 0, bestDistance = 0xffffffffu;
            for (ULONG i = 0; i < palette.colors.size(); ++i) {
                ULONG d = distance(palette.colors[i] & 0xffffff, rgb & 0xffffff);
                if (d < bestDistance) best = i, bestDistance = d;
            }
            return best;
        }
        default: return rgb;
    }
}

COLORREF colorFromPalette(const Palette& palette, ULONG color) {
    switch (palette.mode) {
        case PAL_RGB: return color & 0xffffff;
        // Swaps the outer bytes and keeps green: 0x112233 becomes 0x332211.
        case PAL_BGR: return ((color >> 16) & 0xff) | (color & 0xff00) | ((color & 0xff) << 16);
        case PAL_BITFIELDS:
            return static_cast<COLORREF>(fromMask(color, palette.red)) | (static_cast<COLORREF>(fromMask(color, palette.green)) << 8) |
                   (static_cast<COLORREF>(fromMask(color, palette.blue)) << 16);
        // An index past the end of the palette reads as black.
        case PAL_INDEXED: return color < palette.colors.size() ? palette.colors[color] & 0xffffff : 0;
        default: return color;
    }
}

namespace {

// A translation between two palettes with their types; trivial when
// either is missing.
std::unique_ptr<Translation> between(HPALETTE source, HPALETTE target) {
    auto t = std::make_unique<Translation>();
    // The translation shares ownership of both palettes, so they live as long as it does, even if
    // their handles are deleted.
    t->source = paletteGet(source);
    t->target = paletteGet(target);
    if (!t->source || !t->target) {
        t->xo.flXlate = XO_TRIVIAL;
        return t;
    }
    t->xo.iSrcType = static_cast<USHORT>(t->source->mode);
    t->xo.iDstType = static_cast<USHORT>(t->target->mode);
    return t;
}

}  // namespace

std::unique_ptr<Translation> translationCreate(HPALETTE source, HPALETTE target) {
    auto t = between(source, target);
    // Past this check both palettes are non-null, which the code below depends on.
    if (t->xo.flXlate & XO_TRIVIAL) return t;
    if (palettesEqual(*t->source, *t->target)) {
        t->xo.flXlate = XO_TRIVIAL;  // both palettes still answer XLATEOBJ_cGetPalette
        return t;
    }
    if (t->source->mode == PAL_INDEXED) {
        for (ULONG c : t->source->colors) t->table.push_back(colorToPalette(*t->target, c & 0xffffff));
        t->xo.flXlate = XO_TABLE;
        t->xo.cEntries = static_cast<ULONG>(t->table.size());
        // Taken only once the table is complete: a later push_back could move the storage and
        // leave pulXlate dangling.
        t->xo.pulXlate = t->table.data();
    }
    // For a source that is not indexed flXlate stays 0 and translateColor converts each value
    // through both palettes.
    return t;
}

std::unique_ptr<Translation> translationTwoColours(COLORREF zero, COLORREF one, HPALETTE target) {
    ULONG colors[2] = {zero & 0xffffff, one & 0xffffff};
    HPALETTE source = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
    if (!source) return nullptr;
    auto translation = translationCreate(source, target);
    // The handle is no longer needed, as the translation holds its own reference to the source
    // palette.
    EngDeletePalette(source);
    return translation;
}

std::unique_ptr<Translation> translationToMono(HPALETTE source, HPALETTE target, COLORREF background) {
    auto t = between(source, target);
    if (t->xo.flXlate & XO_TRIVIAL) return t;
    // Only the 24 colour bits take part in the comparisons, here and in translateColor.
    background &= 0xffffff;
    t->monoBackground = background;
    t->xo.flXlate = XO_TO_MONO;
    if (t->source->mode == PAL_INDEXED) {
        for (ULONG c : t->source->colors) t->table.push_back((c & 0xffffff) == background ? 1 : 0);
        // Added to XO_TO_MONO, not replacing it. The table already holds the 0 and 1 answers, so
        // translateColor uses it before it looks at monoBackground.
        t->xo.flXlate |= XO_TABLE;
        t->xo.cEntries = static_cast<ULONG>(t->table.size());
        t->xo.pulXlate = t->table.data();
    }
    return t;
}

Translation* translationFromObject(XLATEOBJ* pxlo) {
    // The cast relies on `xo` being the first member of Translation.
    return liveIs(pxlo, kXlateTag) ? reinterpret_cast<Translation*>(pxlo) : nullptr;
}

ULONG translateColor(const Translation& t, ULONG color) {
    // The order matters: a trivial translation may have null palettes, so it must return before
    // they are dereferenced. The table comes next, with 0xffffffff for an index beyond it, then
    // the monochrome test, then the general conversion.
    if (t.xo.flXlate & XO_TRIVIAL) return color;
    if (t.xo.flXlate & XO_TABLE) return color < t.xo.cEntries ? t.xo.pulXlate[color] : 0xffffffffu;
    if (t.monoBackground) return colorFromPalette(*t.source, color) == *t.monoBackground ? 1 : 0;
    return colorToPalette(*t.target, colorFromPalette(*t.source, color));
}

}  // namespace dx::gdi

using namespace dx::gdi;

ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) noexcept {
    Translation* t = translationFromObject(pxlo);
    // An object that is not a Translation leaves the colour unchanged.
    return t ? translateColor(*t, iColor) : iColor;
}

ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal) noexcept {
    Translation* t = translationFromObject(pxlo);
    if (!t) return 0;
    const Palette* palette = nullptr;
    if (iPal == XO_SRCPALETTE || iPal == XO_SRCBITFIELDS) palette = t->source.get();
    if (iPal == XO_DESTPALETTE || iPal == XO_DESTDCPALETTE || iPal == XO_DESTBITFIELDS) palette = t->target.get();
    // Reached with null for an unknown iPal, and for a trivial translation whose palette on that
    // side is missing.
    if (!palette) return 0;
    if (iPal == XO_SRCBITFIELDS || iPal == XO_DESTBITFIELDS) {
        if (palette->mode != PAL_BITFIELDS) return 0;
        const ULONG masks[3] = {palette->red, palette->green, palette->blue};
        // A null buffer asks for the count alone; otherwise at most cPal values are written and
        // the number written is returned. The colours below follow the same rule.
        if (!pPal) return 3;
        ULONG n = cPal < 3 ? cPal : 3;
        for (ULONG i = 0; i < n; ++i) pPal[i] = masks[i];
        return n;
    }
    ULONG count = static_cast<ULONG>(palette->colors.size());
    if (!pPal) return count;
    ULONG n = cPal < count ? cPal : count;
    for (ULONG i = 0; i < n; ++i) pPal[i] = palette->colors[i];
    return n;
}
