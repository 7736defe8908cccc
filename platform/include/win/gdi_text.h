// Application GDI for fonts and text: logical fonts, the process's font
// table, text metrics, font enumeration and text output.
#pragma once

#include "win/gdi.h"
#include "win/types.h"

// ---- Logical fonts ------------------------------------------------------------

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define MAC_CHARSET 77
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define JOHAB_CHARSET 130
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define OUT_OUTLINE_PRECIS 8
#define OUT_SCREEN_OUTLINE_PRECIS 9
#define OUT_PS_ONLY_PRECIS 10

// lfClipPrecision: the engine clips every glyph exactly, whatever is asked.
#define CLIP_DEFAULT_PRECIS 0x00
#define CLIP_CHARACTER_PRECIS 0x01
#define CLIP_STROKE_PRECIS 0x02
#define CLIP_MASK 0x0f
#define CLIP_LH_ANGLES 0x10
#define CLIP_TT_ALWAYS 0x20
#define CLIP_DFA_DISABLE 0x40
#define CLIP_EMBEDDED 0x80

// lfQuality: glyphs reach a printer as outlines or one-bit bitmaps at any quality.
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5

#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define MONO_FONT 8
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

DX_API HFONT CreateFontIndirectW(const LOGFONTW* lplf) noexcept;
DX_API HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                         DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                         DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName) noexcept;

// ---- The font table -------------------------------------------------------------

#define FR_PRIVATE 0x10u
#define FR_NOT_ENUM 0x20u

// The number of faces added, 0 for a file that is missing or not a font.
DX_API int AddFontResourceW(LPCWSTR lpFileName) noexcept;
DX_API int AddFontResourceA(LPCSTR lpFileName) noexcept;
DX_API int AddFontResourceExW(LPCWSTR name, DWORD fl, PVOID res) noexcept;
DX_API int AddFontResourceExA(LPCSTR name, DWORD fl, PVOID res) noexcept;
DX_API BOOL RemoveFontResourceW(LPCWSTR lpFileName) noexcept;
DX_API BOOL RemoveFontResourceA(LPCSTR lpFileName) noexcept;
// Writes a font resource file naming a TrueType file, for AddFontResource.
DX_API BOOL CreateScalableFontResourceW(DWORD fdwHidden, LPCWSTR lpszFont, LPCWSTR lpszFile, LPCWSTR lpszPath) noexcept;
DX_API BOOL CreateScalableFontResourceA(DWORD fdwHidden, LPCSTR lpszFont, LPCSTR lpszFile, LPCSTR lpszPath) noexcept;

// ---- Metrics -----------------------------------------------------------------

#define TMPF_FIXED_PITCH 0x01  // set for a variable-pitch font, as Windows has it
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using LPTEXTMETRICW = TEXTMETRICW*;
static_assert(sizeof(TEXTMETRICW) == 60);

struct PANOSE {
    BYTE bFamilyType;
    BYTE bSerifStyle;
    BYTE bWeight;
    BYTE bProportion;
    BYTE bContrast;
    BYTE bStrokeVariation;
    BYTE bArmStyle;
    BYTE bLetterform;
    BYTE bMidline;
    BYTE bXHeight;
};
static_assert(sizeof(PANOSE) == 10);

// The string members are byte offsets from the record's start, as Windows
// stores them, each naming a NUL-terminated UTF-16 string behind the record.
struct OUTLINETEXTMETRICW {
    UINT otmSize;
    TEXTMETRICW otmTextMetrics;
    BYTE otmFiller;
    PANOSE otmPanoseNumber;
    UINT otmfsSelection;
    UINT otmfsType;
    int otmsCharSlopeRise;
    int otmsCharSlopeRun;
    int otmItalicAngle;
    UINT otmEMSquare;
    int otmAscent;
    int otmDescent;
    UINT otmLineGap;
    UINT otmsCapEmHeight;
    UINT otmsXHeight;
    RECT otmrcFontBox;
    int otmMacAscent;
    int otmMacDescent;
    UINT otmMacLineGap;
    UINT otmusMinimumPPEM;
    POINT otmptSubscriptSize;
    POINT otmptSubscriptOffset;
    POINT otmptSuperscriptSize;
    POINT otmptSuperscriptOffset;
    UINT otmsStrikeoutSize;
    int otmsStrikeoutPosition;
    int otmsUnderscoreSize;
    int otmsUnderscorePosition;
    ULONG_PTR otmpFamilyName;
    ULONG_PTR otmpFaceName;
    ULONG_PTR otmpStyleName;
    ULONG_PTR otmpFullName;
};
using LPOUTLINETEXTMETRICW = OUTLINETEXTMETRICW*;
static_assert(offsetof(OUTLINETEXTMETRICW, otmfsSelection) == 76 && offsetof(OUTLINETEXTMETRICW, otmsUnderscorePosition) == 196);

DX_API BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) noexcept;
// The size needed when the buffer is null or too small for the record.
DX_API UINT GetOutlineTextMetricsW(HDC hdc, UINT cjCopy, LPOUTLINETEXTMETRICW potm) noexcept;
// The characters copied (NUL included), or the length needed without a buffer.
DX_API int GetTextFaceW(HDC hdc, int c, LPWSTR lpName) noexcept;
DX_API BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) noexcept;
DX_API BOOL GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, INT* lpBuffer) noexcept;
// GetTextExtentPoint32W under its older name.
DX_API BOOL GetTextExtentPointW(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) noexcept;

// Placing characters: one glyph a character, left to right, in the order
// given (no reordering, ligatures or kerning).
struct GCP_RESULTSW {
    DWORD lStructSize;
    LPWSTR lpOutString;
    UINT* lpOrder;
    int* lpDx;
    int* lpCaretPos;
    LPSTR lpClass;
    LPWSTR lpGlyphs;
    UINT nGlyphs;
    int nMaxFit;
};
using LPGCP_RESULTSW = GCP_RESULTSW*;
#define GCP_DBCS 0x0001u
#define GCP_REORDER 0x0002u
#define GCP_USEKERNING 0x0008u
#define GCP_GLYPHSHAPE 0x0010u
#define GCP_LIGATE 0x0020u
#define GCP_DIACRITIC 0x0100u
#define GCP_KASHIDA 0x0400u
#define GCP_ERROR 0x8000u
#define GCP_JUSTIFY 0x00010000u
#define GCP_CLASSIN 0x00080000u
#define GCP_MAXEXTENT 0x00100000u
#define FLI_GLYPHS 0x00040000u
#define FLI_MASK 0x103Bu
#define GCPCLASS_LATIN 1
// The string's extent (width low, height high; 0 on failure) and what the
// results ask for: the characters, their order, advances, caret positions,
// classes and glyph indices; with GCP_MAXEXTENT only what fits nMaxExtent.
DX_API DWORD GetCharacterPlacementW(HDC hdc, LPCWSTR lpString, int nCount, int nMexExtent, LPGCP_RESULTSW lpResults,
                                    DWORD dwFlags) noexcept;
// What the selected font needs of GetCharacterPlacementW: GCP_DBCS for the
// double-byte character sets, GCP_GLYPHSHAPE for the Hebrew and Arabic
// ones, FLI_GLYPHS for an outline face; GCP_ERROR on failure.
DX_API DWORD GetFontLanguageInfo(HDC hdc) noexcept;

// Glyph outlines of the selected font.
struct FIXED {
    WORD fract;
    SHORT value;
};
struct POINTFX {
    FIXED x;
    FIXED y;
};
struct MAT2 {
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
};
struct GLYPHMETRICS {
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin;  // the black box's upper left from the origin, y up
    SHORT gmCellIncX;
    SHORT gmCellIncY;
};
using LPGLYPHMETRICS = GLYPHMETRICS*;
struct TTPOLYGONHEADER {
    DWORD cb;      // this figure's bytes, header included
    DWORD dwType;  // TT_POLYGON_TYPE
    POINTFX pfxStart;
};
struct TTPOLYCURVE {
    WORD wType;  // TT_PRIM_*
    WORD cpfx;
    POINTFX apfx[1];
};
#define GGO_METRICS 0u
#define GGO_BITMAP 1u
#define GGO_NATIVE 2u
#define GGO_BEZIER 3u
#define GGO_GLYPH_INDEX 0x0080u
#define GGO_UNHINTED 0x0100u
#define TT_POLYGON_TYPE 24u
#define TT_PRIM_LINE 1u
#define TT_PRIM_QSPLINE 2u
#define TT_PRIM_CSPLINE 3u
// The glyph of a character (or of a glyph index with GGO_GLYPH_INDEX) in
// device units, y up from the glyph's origin, through lpmat2: GLYPHMETRICS
// and, for GGO_NATIVE, its contours (TTPOLYGONHEADER, then TTPOLYCURVE
// records). Without a buffer (or cjBuffer 0) the bytes GGO_NATIVE needs;
// GGO_METRICS answers 0; GDI_ERROR on failure or a buffer too small.
DX_API DWORD GetGlyphOutlineW(HDC hdc, UINT uChar, UINT fuFormat, LPGLYPHMETRICS lpgm, DWORD cjBuffer, LPVOID pvBuffer,
                              const MAT2* lpmat2) noexcept;

// ---- Enumeration ---------------------------------------------------------------

#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004
#define SCREEN_FONTTYPE 0x2000
#define PRINTER_FONTTYPE 0x4000
#define SIMULATED_FONTTYPE 0x8000

#define NTM_ITALIC 0x00000001u
#define NTM_BOLD 0x00000020u
#define NTM_REGULAR 0x00000040u
#define NTM_PS_OPENTYPE 0x00020000u
#define NTM_TT_OPENTYPE 0x00040000u

#define LF_FULLFACESIZE 64

struct ENUMLOGFONTEXW {
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE];
    WCHAR elfStyle[LF_FACESIZE];
    WCHAR elfScript[LF_FACESIZE];
};

// TEXTMETRICW, then the outline font's own sizes.
struct NEWTEXTMETRICW : TEXTMETRICW {
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
};

static_assert(sizeof(NEWTEXTMETRICW) == 76);

struct FONTSIGNATURE {
    DWORD fsUsb[4];
    DWORD fsCsb[2];
};

struct NEWTEXTMETRICEXW {
    NEWTEXTMETRICW ntmTm;
    FONTSIGNATURE ntmFontSig;
};

// Gets ENUMLOGFONTEXW and NEWTEXTMETRICEXW records; a 0 answer stops.
using FONTENUMPROCW = int (*)(const LOGFONTW* lplf, const TEXTMETRICW* lptm, DWORD FontType, LPARAM lParam);

// Every family (lfFaceName empty) or every face of one family, once per
// charset the face covers (lfCharSet DEFAULT_CHARSET) or for the charset asked.
DX_API int EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam, DWORD dwFlags) noexcept;
// One face per family (lpLogfont null), or the faces of the family named.
DX_API int EnumFontsW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam) noexcept;
// One face of each family without a name; with one, each style of that family.
DX_API int EnumFontFamiliesW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam) noexcept;

// ---- Text output ---------------------------------------------------------------

#define ETO_OPAQUE 0x0002u
#define ETO_CLIPPED 0x0004u
#define ETO_GLYPH_INDEX 0x0010u
#define ETO_PDY 0x2000u

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define GDI_ERROR 0xffffffffu

DX_API UINT SetTextAlign(HDC hdc, UINT align) noexcept;
DX_API UINT GetTextAlign(HDC hdc) noexcept;
DX_API int SetTextCharacterExtra(HDC hdc, int extra) noexcept;
DX_API int GetTextCharacterExtra(HDC hdc) noexcept;
// Spreads `extra` logical units over the next text's `count` break characters.
DX_API BOOL SetTextJustification(HDC hdc, int extra, int count) noexcept;

// lpDx: per character the advance to the next one (with ETO_PDY an x, y pair).
DX_API BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                        const INT* lpDx) noexcept;
DX_API BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) noexcept;
