// The driver interface of fonts and text: the records of glyph sets, font
// simulations and device metrics, the font services of the engine and the
// driver's font and text functions. Included by win/winddi.h.
#pragma once

#include "win/winddi.h"

// Glyph modes (DrvGetGlyphMode, FONTOBJ_cGetGlyphs).
#define FO_HGLYPHS 0u
#define FO_GLYPHBITS 1u
#define FO_PATHOBJ 2u

#define FO_CFF 0x00100000u
#define FO_POSTSCRIPT 0x00200000u
#define FO_VERT_FACE 0x00800000u
#define FO_DBCS_FONT 0x01000000u

#define SO_DO_NOT_SUBSTITUTE_DEVICE_FONT 0x00000080u
#define SO_GLYPHINDEX_TEXTOUT 0x00000100u
#define SO_ESC_NOT_ORIENT 0x00000200u
#define SO_DXDY 0x00000400u
#define SO_CHARACTER_EXTRA 0x00000800u
#define SO_BREAK_EXTRA 0x00001000u

// IFIMETRICS flInfo.
#define FM_INFO_TECH_TRUETYPE 0x00000001u
#define FM_INFO_TECH_BITMAP 0x00000002u
#define FM_INFO_TECH_STROKE 0x00000004u
#define FM_INFO_TECH_OUTLINE_NOT_TRUETYPE 0x00000008u
#define FM_INFO_ARB_XFORMS 0x00000010u
#define FM_INFO_1BPP 0x00000020u
#define FM_INFO_INTEGER_WIDTH 0x00000800u
#define FM_INFO_CONSTANT_WIDTH 0x00001000u
#define FM_INFO_NOT_CONTIGUOUS 0x00002000u
#define FM_INFO_RETURNS_OUTLINES 0x00008000u
#define FM_INFO_RETURNS_BITMAPS 0x00020000u
#define FM_INFO_RIGHT_HANDED 0x00080000u
#define FM_INFO_FAMILY_EQUIV 0x08000000u
#define FM_INFO_DBCS_FIXED_PITCH 0x10000000u
#define FM_INFO_NONNEGATIVE_AC 0x20000000u

// IFIMETRICS fsSelection.
#define FM_SEL_ITALIC 0x0001u
#define FM_SEL_UNDERSCORE 0x0002u
#define FM_SEL_NEGATIVE 0x0004u
#define FM_SEL_OUTLINED 0x0008u
#define FM_SEL_STRIKEOUT 0x0010u
#define FM_SEL_BOLD 0x0020u
#define FM_SEL_REGULAR 0x0040u

// The simulations a face allows: offsets from this record to a FONTDIFF
// each, 0 for none. The engine's TrueType faces place three bare FONTDIFF
// records (the metrics of each simulated style) behind it.
struct FONTSIM {
    PTRDIFF dpBold;
    PTRDIFF dpItalic;
    PTRDIFF dpBoldItalic;
};

struct FONTDIFF {
    BYTE jReserved1;
    BYTE jReserved2;
    BYTE jReserved3;
    BYTE bWeight;
    USHORT usWinWeight;
    USHORT fsSelection;
    FWORD fwdAveCharWidth;
    FWORD fwdMaxCharInc;
    POINTL ptlCaret;
};
static_assert(sizeof(FONTDIFF) == 20);

// A run of consecutive characters and the glyph handle of each.
struct WCRUN {
    WCHAR wcLow;
    USHORT cGlyphs;
    HGLYPH* phg;
};

struct FD_GLYPHSET {
    ULONG cjThis;
    FLONG flAccel;
    ULONG cGlyphsSupported;
    ULONG cRuns;
    WCRUN awcrun[1];
};
using PFD_GLYPHSET = FD_GLYPHSET*;

#define GS_UNICODE_HANDLES 0x00000001u
#define GS_8BIT_HANDLES 0x00000002u
#define GS_16BIT_HANDLES 0x00000004u

struct POINTE {
    FLOATL x;
    FLOATL y;
};

struct FD_XFORM {
    FLOATL eXX;
    FLOATL eXY;
    FLOATL eYX;
    FLOATL eYY;
};

// DrvQueryFontData's QFD_MAXEXTENTS answer.
struct FD_DEVICEMETRICS {
    FLONG flRealizedType;
    POINTE pteBase;
    POINTE pteSide;
    LONG lD;
    FIX fxMaxAscender;
    FIX fxMaxDescender;
    POINTL ptlUnderline1;
    POINTL ptlStrikeOut;
    POINTL ptlULThickness;
    POINTL ptlSOThickness;
    ULONG cxMax;
    ULONG cyMax;
    ULONG cjGlyphMax;
    FD_XFORM fdxQuantized;
    LONG lNonLinearExtLeading;
    LONG lNonLinearIntLeading;
    LONG lNonLinearMaxCharWidth;
    LONG lNonLinearAvgCharWidth;
    LONG lMinA;
    LONG lMinC;
    LONG lMinD;
    LONG alReserved[1];
};

#define QFD_GLYPHANDBITMAP 1u
#define QFD_GLYPHANDOUTLINE 2u
#define QFD_MAXEXTENTS 3u
#define FD_ERROR 0xffffffffu

#define QFT_LIGATURES 1u
#define QFT_KERNPAIRS 2u
#define QFT_GLYPHSET 3u

#define QAW_GETWIDTHS 0u
#define QAW_GETEASYWIDTHS 1u

// ---- Engine services ----------------------------------------------------------

// Glyph bitmaps (FO_GLYPHBITS) or outlines (FO_PATHOBJ) of the handles, one
// at a time: the answer is 1 and *ppvGlyph a GLYPHDATA valid until the next
// call on the font, or 0 on failure.
DX_API ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) noexcept;
DX_API IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo) noexcept;
// From font units (y down) to device pixels.
DX_API XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo) noexcept;
// The whole font file, a collection included; null for a device font.
DX_API PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile) noexcept;
// The number of glyphs; with phg, every handle (0 .. n - 1).
DX_API ULONG FONTOBJ_cGetAllGlyphHandles(FONTOBJ* pfo, HGLYPH* phg) noexcept;
DX_API FD_GLYPHSET* FONTOBJ_pfdg(FONTOBJ* pfo) noexcept;

DX_API void STROBJ_vEnumStart(STROBJ* pstro) noexcept;
// The next batch of glyph positions, each with its glyph's bitmap or
// outline (in the driver's glyph mode); FALSE with the last batch.
DX_API BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) noexcept;
// The same batches without glyph data made for them: for a driver that
// needs only the glyphs' handles and positions.
DX_API BOOL STROBJ_bEnumPositionsOnly(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) noexcept;
// 0 for Unicode text.
DX_API DWORD STROBJ_dwGetCodePage(STROBJ* pstro) noexcept;

// The glyph set of a code page's characters nFirstChar .. + cChars - 1,
// each handle its code (code page 0 is 1252). The engine keeps the set for
// the process's life; equal requests share one.
DX_API FD_GLYPHSET* EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars) noexcept;

// Draws a STROBJ on an engine bitmap with the glyphs' bitmaps.
DX_API BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                       BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) noexcept;

// ---- Driver functions ---------------------------------------------------------

using PFN_DrvTextOut = BOOL (*)(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
using PFN_DrvQueryFont = IFIMETRICS* (*)(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid);
using PFN_DrvQueryFontTree = PVOID (*)(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid);
using PFN_DrvQueryFontData = LONG (*)(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv,
                                      ULONG cjSize);
using PFN_DrvQueryAdvanceWidths = BOOL (*)(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH* phg, PVOID pvWidths,
                                           ULONG cGlyphs);
using PFN_DrvGetGlyphMode = ULONG (*)(DHPDEV dhpdev, FONTOBJ* pfo);
using PFN_DrvFontManagement = ULONG (*)(SURFOBJ* pso, FONTOBJ* pfo, ULONG iMode, ULONG cjIn, PVOID pvIn, ULONG cjOut,
                                        PVOID pvOut);
using PFN_DrvDestroyFont = void (*)(FONTOBJ* pfo);
