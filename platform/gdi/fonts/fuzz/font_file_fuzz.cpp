// Feeds arbitrary bytes to the font loader as a TrueType file or
// collection; every face it accepts is realised upright and turned with
// both simulations, and some of its glyphs are made as bitmaps and as
// outlines, their advances and characters looked up.
#include "fonts/font_realization.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace dx::gdi;

void exercise(const std::shared_ptr<const FontFace>& face, LONG height, LONG escapement, FLONG sims) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    RealizationKey key;
    FontRealization font(lf, FontChoice{face, ANSI_CHARSET, sims}, key, DeviceFontDriver{});
    if (!font.valid()) return;
    std::lock_guard guard(font.lock);
    const HGLYPH glyphs[] = {0, 1, 2, 3, font.glyphOf(u'A'), font.glyphOf(u'g'), face->glyphCount - 1, face->glyphCount};
    for (HGLYPH g : glyphs) {
        font.advanceLogical(g);
        CachedGlyph* bits = font.glyph(g, FO_GLYPHBITS);
        if (bits) {
            const GLYPHBITS* gb = bits->def.pgb;
            size_t rows = static_cast<size_t>(gb->sizlBitmap.cy), pitch = (static_cast<size_t>(gb->sizlBitmap.cx) + 7) / 8;
            if (offsetof(GLYPHBITS, aj) + rows * pitch > bits->bits.size()) std::abort();
        }
        if (CachedGlyph* path = font.glyph(g, FO_PATHOBJ); path && path->def.ppo != &path->path->po) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FaceList faces = loadFontFile(std::vector<BYTE>(data, data + size), u"fuzz.ttf");
    for (const auto& face : faces) {
        exercise(face, -24, 0, 0);
        exercise(face, 300, 450, FO_SIM_BOLD | FO_SIM_ITALIC);
    }
    return 0;
}
