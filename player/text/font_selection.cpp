// Realising a font definition as a GDI font turned with the page, and
// selecting it into the printer DC. A TrueType request the DC does not
// answer with the recorded face is retried in other character sets.
#include "reader/file_access.h"
#include "text/fonts.h"
#include "imposition/gdi_table.h"
#include "reader/journal_reader.h"
#include "drawing/turning.h"

#include <dx/byte_reader.h>

#include <algorithm>
#include <vector>

namespace player {
namespace {

int wantedAngle(const PlayerContext& ctx, const FontDef& def) {
    const bool half = ctx.playFlags & kPlayHalfTurn;
    int angle = half && !def.hasMatrix() ? 1800 : 0;
    if (jpPageTurned(ctx)) {
        angle += ctx.playFlags & kPlayTurn90 ? 900 : 2700;
        if (def.hasMatrix() && half) angle += 1800;
    }
    return angle;
}

std::u16string textFace(PlayerContext& ctx) {
    WCHAR face[LF_FACESIZE] = {};
    const int n = ctx.gdi->getTextFace(ctx.printerDC, LF_FACESIZE, face);
    return n > 0 ? std::u16string(face) : std::u16string();
}

// The full name of the selected outline font; false for another kind of font.
bool outlineFullName(PlayerContext& ctx, std::u16string& name) {
    const UINT size = ctx.gdi->getOutlineTextMetrics(ctx.printerDC, 0, nullptr);
    if (size < sizeof(OUTLINETEXTMETRICW)) return false;
    std::vector<BYTE> buffer(size);
    auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    if (ctx.gdi->getOutlineTextMetrics(ctx.printerDC, size, otm) == 0) return false;
    // Up to its NUL, or to the end of the metrics when it has none there.
    name = dx::ByteReader(buffer).at(otm->otmpFullName).readText16();
    return true;
}

bool samePitch(BYTE requested, BYTE realised) {
    const BYTE pitch = requested & 0x03;
    // TMPF_FIXED_PITCH is set for a variable-pitch font.
    const bool variable = realised & TMPF_FIXED_PITCH;
    return (pitch != FIXED_PITCH || !variable) && (pitch != VARIABLE_PITCH || variable);
}

// The font selected in the DC is the one asked for: a TrueType font, on a
// retry also of the same face and attributes, with the recorded full name.
bool accepted(PlayerContext& ctx, const LOGFONTW& lf, const FontDef& def, bool firstAttempt,
              const std::u16string& fullName) {
    TEXTMETRICW tm{};
    if (!ctx.gdi->getTextMetrics(ctx.printerDC, &tm) || !(tm.tmPitchAndFamily & TMPF_TRUETYPE)) return false;
    if (!firstAttempt) {
        if (textFace(ctx) != lf.lfFaceName || tm.tmWeight != lf.lfWeight || (tm.tmItalic != 0) != (lf.lfItalic != 0) ||
            (tm.tmUnderlined != 0) != (lf.lfUnderline != 0) || (tm.tmStruckOut != 0) != (lf.lfStrikeOut != 0) ||
            (tm.tmPitchAndFamily & 0xF0) != (lf.lfPitchAndFamily & 0xF0) ||
            !samePitch(lf.lfPitchAndFamily, tm.tmPitchAndFamily))
            return false;
    }
    return def.fullName.empty() || def.fullName == fullName;
}

}  // namespace

HFONT jpCreateFont(PlayerContext& ctx, LOGFONTW& lf, const FontDef& def) {
    const PlayerGdi& gdi = *ctx.gdi;
    HFONT font = gdi.createFontIndirect(&lf);
    if (!font || lf.lfOutPrecision != OUT_TT_PRECIS) return font;
    HGDIOBJ old = gdi.selectObject(ctx.printerDC, font);
    std::u16string fullName;
    if (!outlineFullName(ctx, fullName)) {
        gdi.selectObject(ctx.printerDC, old);
        return font;
    }
    const BYTE recorded = lf.lfCharSet;
    for (std::size_t attempt = 0;; ++attempt) {
        if (accepted(ctx, lf, def, attempt == 0, fullName)) {
            gdi.selectObject(ctx.printerDC, old);
            return font;
        }
        if (attempt == std::size(kRetryCharSets)) break;
        gdi.selectObject(ctx.printerDC, old);
        gdi.deleteObject(font);
        lf.lfCharSet = kRetryCharSets[attempt];
        font = gdi.createFontIndirect(&lf);
        if (!font) break;
        old = gdi.selectObject(ctx.printerDC, font);
        if (!outlineFullName(ctx, fullName)) fullName.clear();
    }
    if (font) {
        gdi.selectObject(ctx.printerDC, old);
        gdi.deleteObject(font);
    }
    lf.lfCharSet = recorded;
    return gdi.createFontIndirect(&lf);
}

int jpSelectFont(PlayerContext& ctx, DWORD reference, FontDef*& out) {
    out = nullptr;
    const DWORD key = reference + ctx.fontDownloadPosition;
    auto* def = jpObjectFindAs<FontDef>(ctx, kObjectFont, key);
    if (!def) def = static_cast<FontDef*>(jpLoadObject(ctx, key, kObjectFont));
    if (!def) return ctx.fail();
    const int angle = wantedAngle(ctx, *def);
    if (def->realised && def->realisedAngle == angle) {
        jpCacheTouch(ctx, kObjectFont, key);
    } else {
        // A font realised for another turn is made again in its cache place.
        const bool remade = def->realised != nullptr;
        jpDropRealised(ctx, kObjectFont, key);
        LOGFONTW lf = def->font;
        if (angle != 0) {
            lf.lfEscapement = (lf.lfEscapement + angle) % 3600;
            lf.lfOrientation = (lf.lfOrientation + angle) % 3600;
        }
        def->realised = jpCreateFont(ctx, lf, *def);
        if (!def->realised) return ctx.fail();
        def->font.lfCharSet = lf.lfCharSet;
        def->realisedAngle = angle;
        if (remade)
            jpCacheTouch(ctx, kObjectFont, key);
        else
            jpCacheInsert(ctx, kObjectFont, key);
    }
    if (jpSelectRealised(ctx, *def) != 0) return ctx.error();
    out = def;
    return ctx.error();
}

void jpFontDeselect(PlayerContext& ctx, DWORD reference) {
    jpDeselectRealised(ctx, kObjectFont, reference + ctx.fontDownloadPosition);
}

void jpFreeFonts(PlayerContext& ctx) {
    // Fonts of a document that never ended are still realised here.
    jpObjectWalk(ctx, kObjectFont, [&](ObjectDef& def) {
        if (def.realised) ctx.gdi->deleteObject(def.realised);
        def.realised = nullptr;
        return true;
    });
    for (HFONT font : ctx.fonts.substitutionFonts) {
        if (font) ctx.gdi->deleteObject(font);
    }
    ctx.fonts.substitutionFonts.assign(3, nullptr);
}

}  // namespace player
