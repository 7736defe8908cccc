// DXGDIDRV.DLL's text functions. The test program picks the glyph mode
// (dxgdiTestGlyphMode); device font 1 is "NORVA Mono", font 2 a record
// whose name lies outside it, font 3 none.
#include "gdi_driver_text.h"

#include "win/winddi_glyph_outlines.h"

#include "dx/text.h"
#include "win/errors.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace dxgdidrv {
namespace {

std::string n(long v) { return std::to_string(v); }
std::string rect(const RECTL& r) { return n(r.left) + "," + n(r.top) + "-" + n(r.right) + "," + n(r.bottom); }
// No 0x prefix is written. The buffer holds the 16 digits of a 64-bit value with room to spare.
std::string hex(unsigned long v) {
    char b[24];
    std::snprintf(b, sizeof(b), "%lx", v);
    return b;
}
std::string num(double v) {
    char b[32];
    // Six significant digits hide float noise: an XFORM's 0.1f, widened to 0.100000001..., prints
    // as 0.1.
    std::snprintf(b, sizeof(b), "%.6g", v);
    return b;
}

std::string fontText(FONTOBJ* pfo) {
    std::string out = "font[uniq=" + n(pfo->iUniq) + " tt=" + n(static_cast<long>(pfo->iTTUniq)) + " face=" + n(pfo->iFace) +
                      " type=" + hex(pfo->flFontType);
    if (IFIMETRICS* ifi = FONTOBJ_pifi(pfo)) {
        // The name's offset counts bytes from the start of the metrics record, hence the step
        // through BYTE before the cast to WCHAR.
        auto* name = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFamilyName);
        out += " family=" + dx::utf16ToUtf8(dx::wideView(name)) + " upem=" + n(ifi->fwdUnitsPerEm);
    }
    XFORML m{};
    XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(pfo), &m);
    out += " xform=" + num(m.eM11) + "," + num(m.eM12) + "," + num(m.eM21) + "," + num(m.eM22);
    ULONG size = 0;
    auto* file = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(pfo, &size));
    // The first four bytes are read big-endian as the file's tag: 00 01 00 00 prints as "/10000".
    // A null file, or one under four bytes, gives its size alone.
    out += " file=" + n(size) + (file && size >= 4 ? "/" + hex(static_cast<unsigned long>(file[0]) << 24 | file[1] << 16 | file[2] << 8 | file[3]) : "");
    return out + "]";
}

// Whether the test program has the driver read positions only, as one
// that downloads outlines does (dxgdiTestPositionsOnly): the whole array
// when there is one, else STROBJ_bEnumPositionsOnly.
bool positionsOnly() {
    using Flag = bool (*)();
    // The hook is looked up by name at run time, so a test program that doesn't export it gets the
    // full enumeration.
    auto flag = reinterpret_cast<Flag>(dlsym(RTLD_DEFAULT, "dxgdiTestPositionsOnly"));
    return flag && flag();
}

std::string glyphsText(STROBJ* pstro) {
    std::string out = " n=" + n(pstro->cGlyphs) + (pstro->pgp ? " whole" : " batches");
    const bool bare = positionsOnly();
    // The enumeration starts from the first glyph. Without this, a run that was partly enumerated
    // before would be recorded short.
    STROBJ_vEnumStart(pstro);
    BOOL more = TRUE;
    std::string batches, positions;
    int shown = 0;
    while (more) {
        ULONG count = 0;
        GLYPHPOS* gp = nullptr;
        // The whole array is taken in one pass and counts as a single batch. In the other branch
        // the enumerator fills in each batch and says whether more follow.
        if (bare && pstro->pgp) {
            count = pstro->cGlyphs;
            gp = pstro->pgp;
            more = FALSE;
        } else {
            more = bare ? STROBJ_bEnumPositionsOnly(pstro, &count, &gp) : STROBJ_bEnum(pstro, &count, &gp);
        }
        // Batch sizes are joined with a plus sign: a run delivered as 64 glyphs and then 6 reads
        // "64+6".
        batches += (batches.empty() ? "" : "+") + n(count);
        // `shown` carries over between batches, so at most 12 positions are written for the run,
        // while the batch sizes still cover all its glyphs.
        for (ULONG i = 0; i < count && shown < 12; ++i, ++shown) {
            std::string def = "none";
            if (gp[i].pgdf && gp[i].pgdf->pgb) def = "def";
            positions += " " + n(static_cast<long>(gp[i].hg)) + "@" + n(gp[i].ptl.x) + "," + n(gp[i].ptl.y) + ":" + def;
        }
        // An empty batch ends the loop even if the enumerator claims there is more, so it can't
        // spin for ever.
        if (!count) break;
    }
    return out + " batches=" + batches + positions;
}

BOOL textOut(SURFOBJ*, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque, BRUSHOBJ* pboFore,
             BRUSHOBJ* pboOpaque, POINTL*, MIX mix) {
    std::string line = "TextOut accel=" + hex(pstro->flAccel) + " inc=" + n(pstro->ulCharInc) + " bk=" + rect(pstro->rclBkGround) +
                       " cp=" + n(static_cast<long>(STROBJ_dwGetCodePage(pstro))) + " text=" +
                       (pstro->pwszOrg ? dx::utf16ToUtf8(std::u16string_view(pstro->pwszOrg, pstro->cGlyphs)) : "none");
    line += " opaque=" + (prclOpaque ? rect(*prclOpaque) : std::string("none"));
    line += " extra=";
    // The extra rectangles are an array ended by an all-zero one. The caller has three slots and
    // fills at most two, for underline and strike-out, which leaves the last as the end mark.
    for (RECTL* r = prclExtra; r && (r->left | r->top | r->right | r->bottom); ++r) line += rect(*r) + ";";
    // A null brush is written as 0, the same as a solid colour of 0, and a null clip as -1.
    line += " fore=" + hex(pboFore ? pboFore->iSolidColor : 0) + " back=" + hex(pboOpaque ? pboOpaque->iSolidColor : 0) +
            " mix=" + hex(mix) + " clip=" + n(pco ? pco->iDComplexity : -1) + " " + fontText(pfo) + glyphsText(pstro);
    record(line);
    // TRUE tells the caller that the text is drawn, though only a line was recorded. FALSE would
    // send a bitmap surface on to EngTextOut.
    return TRUE;
}

ULONG glyphMode(DHPDEV, FONTOBJ*) {
    using Mode = ULONG (*)();
    auto mode = reinterpret_cast<Mode>(dlsym(RTLD_DEFAULT, "dxgdiTestGlyphMode"));
    // Without the test program's hook the driver asks for glyph bitmaps.
    return mode ? mode() : FO_GLYPHBITS;
}

// The device font's metrics record with its names behind it.
struct DeviceFont {
    // The record comes first because the name offsets are taken from the start of DeviceFont but
    // applied to the address of this member.
    IFIMETRICS ifi{};
    WCHAR family[16] = u"NORVA Mono";
    WCHAR face[16] = u"NORVA Mono";
};

DeviceFont makeFont(bool sound) {
    DeviceFont f;
    IFIMETRICS& i = f.ifi;
    i.cjThis = sizeof(DeviceFont);
    // cjThis keeps the true size, so a reader can tell that 4096 lies past the end. The face,
    // style and unique names stay valid in both fonts.
    i.dpwszFamilyName = sound ? static_cast<PTRDIFF>(offsetof(DeviceFont, family)) : 4096;
    i.dpwszFaceName = static_cast<PTRDIFF>(offsetof(DeviceFont, face));
    i.dpwszStyleName = i.dpwszUniqueName = i.dpwszFaceName;
    i.jWinCharSet = 0;
    i.jWinPitchAndFamily = 0x31;  // fixed pitch, modern
    i.usWinWeight = 400;
    i.fwdUnitsPerEm = 1000;
    i.fwdWinAscender = 800;
    i.fwdWinDescender = 200;
    i.fwdAveCharWidth = 600;
    i.fwdMaxCharInc = 600;
    i.fwdUnderscoreSize = 50;
    i.fwdUnderscorePosition = -100;
    i.fwdStrikeoutSize = 50;
    i.fwdStrikeoutPosition = 300;
    i.wcFirstChar = 0x20;
    // 0x20 to 0xff is 224 characters, the same range queryFontTree passes as first 32, count 224.
    // Change both together.
    i.wcLastChar = 0xff;
    i.wcDefaultChar = 0x20;
    i.wcBreakChar = 0x20;
    return f;
}

// Both records live as long as the module, since queryFont hands out pointers into them.
DeviceFont g_font = makeFont(true);
DeviceFont g_badFont = makeFont(false);

IFIMETRICS* queryFont(DHPDEV, ULONG_PTR, ULONG iFace, ULONG_PTR* pid) {
    if (pid) *pid = 0;
    if (iFace == 1) return &g_font.ifi;
    if (iFace == 2) return &g_badFont.ifi;
    // Faces other than 1 and 2 fail with an error set.
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

PVOID queryFontTree(DHPDEV, ULONG_PTR, ULONG iFace, ULONG iMode, ULONG_PTR* pid) {
    if (pid) *pid = 0;
    // Just face 1 has a glyph set. Face 2 and the other tree modes get null.
    return iFace == 1 && iMode == QFT_GLYPHSET ? EngComputeGlyphSet(0, 32, 224) : nullptr;
}

// 600 units of a 1000-unit em, in 28.4 device pixels.
BOOL queryAdvanceWidths(DHPDEV, FONTOBJ* pfo, ULONG, HGLYPH*, PVOID pvWidths, ULONG cGlyphs) {
    XFORML m{};
    XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(pfo), &m);
    auto* widths = static_cast<USHORT*>(pvWidths);
    // The length of the transform's first row keeps the width right for turned text. At 0.05
    // pixels a unit, 600 units are 30 pixels, stored as 480.
    for (ULONG i = 0; i < cGlyphs; ++i) widths[i] = static_cast<USHORT>(std::lround(600 * std::hypot(m.eM11, m.eM12) * 16));
    return TRUE;
}

// Device pixels of the em of a realisation.
double emPixels(FONTOBJ* pfo) {
    XFORML m{};
    XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(pfo), &m);
    // The second row scales the em's height, so text stretched only along its baseline keeps the
    // same em. With eM21 = 0 and eM22 = 0.04 the em is 40 pixels.
    return 1000 * std::hypot(m.eM21, m.eM22);
}

// The maxima of the font in device pixels: 9/10 of the em above the
// baseline, a quarter below, 3/4 wide (the metrics record says 8/10, 2/10
// and 6/10, so a test sees which it got).
LONG maxExtents(FONTOBJ* pfo, PVOID pv, ULONG cjSize) {
    if (!pv || cjSize < sizeof(FD_DEVICEMETRICS)) return static_cast<LONG>(FD_ERROR);
    const double em = emPixels(pfo);
    auto* m = static_cast<FD_DEVICEMETRICS*>(pv);
    *m = FD_DEVICEMETRICS{};
    // The two fx fields are 28.4 and the others whole pixels. For an em of 40, the ascender is 36
    // pixels (576), the descender 10 (160), cxMax 30, cyMax 46 and lD 24.
    m->fxMaxAscender = static_cast<FIX>(std::lround(0.9 * em * 16));
    m->fxMaxDescender = static_cast<FIX>(std::lround(0.25 * em * 16));
    m->cxMax = static_cast<ULONG>(std::lround(0.75 * em));
    m->cyMax = static_cast<ULONG>(std::lround(1.15 * em));
    m->lD = std::lround(0.6 * em);
    return static_cast<LONG>(sizeof(FD_DEVICEMETRICS));
}

// Every glyph's outline is a square of half the em on the baseline, from the origin.
LONG glyphOutline(FONTOBJ* pfo, HGLYPH hg, GLYPHDATA* pgd, PVOID pv) {
    if (!pv) return static_cast<LONG>(FD_ERROR);
    auto* path = static_cast<PATHOBJ*>(pv);
    const FIX side = static_cast<FIX>(std::lround(emPixels(pfo) / 2 * 16));
    // Device y grows downwards, so negative values lie above the baseline. An em of 40 gives a
    // side of 20 pixels, or 320, and a square from (0,0) to (320,-320).
    POINTFIX corners[3] = {{side, 0}, {side, -side}, {0, -side}};
    if (!PATHOBJ_bMoveTo(path, POINTFIX{0, 0}) || !PATHOBJ_bPolyLineTo(path, corners, 3) || !PATHOBJ_bCloseFigure(path))
        return static_cast<LONG>(FD_ERROR);
    if (pgd) pgd->hg = hg;
    // For this mode pv is a path object and not a byte buffer, so success is 0 and not a size.
    return 0;
}

// Every glyph is one black pixel above the origin.
LONG queryFontData(DHPDEV, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv, ULONG cjSize) {
    // The request is recorded before the mode is looked at, so refused ones show up too.
    record("QueryFontData mode=" + n(iMode) + " uniq=" + n(pfo ? pfo->iUniq : 0));
    if (iMode == QFD_MAXEXTENTS) return maxExtents(pfo, pv, cjSize);
    if (iMode == QFD_GLYPHANDOUTLINE) return glyphOutline(pfo, hg, pgd, pv);
    if (iMode != QFD_GLYPHANDBITMAP) return static_cast<LONG>(FD_ERROR);
    LONG size = static_cast<LONG>(sizeof(GLYPHBITS));
    // A null buffer asks for the size needed; the bitmap is written on a second call with room for
    // it.
    if (!pv) return size;
    if (cjSize < static_cast<ULONG>(size)) return static_cast<LONG>(FD_ERROR);
    auto* gb = static_cast<GLYPHBITS*>(pv);
    // The bitmap's top left is one row above the baseline, and 0x80 sets its leftmost pixel.
    gb->ptlOrigin = POINTL{0, -1};
    gb->sizlBitmap = SIZEL{1, 1};
    gb->aj[0] = 0x80;
    if (pgd) pgd->hg = hg;
    return size;
}

ULONG fontManagement(SURFOBJ*, FONTOBJ* pfo, ULONG iMode, ULONG cjIn, PVOID, ULONG cjOut, PVOID pvOut) {
    record("FontManagement mode=" + n(iMode) + " in=" + n(cjIn) + " out=" + n(cjOut) + " " + (pfo ? fontText(pfo) : "nofont"));
    // The name is cut to fit and still terminated: cjOut of 5 gives "Test".
    if (iMode == GETFACENAME && pvOut && cjOut > 0) std::snprintf(static_cast<char*>(pvOut), cjOut, "%s", "TestFace");
    return 1;
}

}  // namespace

// The casts to PFN drop the signatures, so the compiler can't catch a mismatch. Each function must
// match the type its caller casts back to for that index.
const DRVFN kTextFunctions[] = {
    {INDEX_DrvTextOut, reinterpret_cast<PFN>(&textOut)},
    {INDEX_DrvGetGlyphMode, reinterpret_cast<PFN>(&glyphMode)},
    {INDEX_DrvQueryFont, reinterpret_cast<PFN>(&queryFont)},
    {INDEX_DrvQueryFontTree, reinterpret_cast<PFN>(&queryFontTree)},
    {INDEX_DrvQueryAdvanceWidths, reinterpret_cast<PFN>(&queryAdvanceWidths)},
    {INDEX_DrvQueryFontData, reinterpret_cast<PFN>(&queryFontData)},
    {INDEX_DrvFontManagement, reinterpret_cast<PFN>(&fontManagement)},
};
const unsigned kTextFunctionCount = sizeof(kTextFunctions) / sizeof(kTextFunctions[0]);

}  // namespace dxgdidrv
