// The driver interface between the graphics engine and a printer graphics
// driver: the enable records, GDI's function numbers, the engine objects a
// driver is handed and the engine services it may call. Records hold the
// fields of the Windows 2000 interface; the prefix before the first pointer
// member keeps its Windows offsets, pointers and handles are native.
#pragma once

#include "win/devmode.h"
#include "win/gdi.h"
#include "win/gdi_text.h"
#include "win/types.h"

// ---- Scalar types -----------------------------------------------------------

using FIX = LONG;       // 28.4 fixed point
using LDECI4 = LONG;    // a decimal with four digits behind the point
using FLOATL = FLOAT;
using FWORD = SHORT;
using PTRDIFF = LONG;   // a byte offset inside a record
using HGLYPH = ULONG;
using MIX = ULONG;
using ROP4 = ULONG;
using PFN = void (*)();  // cast to the function's own type before the call

// A DHPDEV or DHSURF is the driver's own value, which the engine stores and passes back. HDEV and
// HSURF are the engine's handles, and the driver treats them as opaque.
DX_DECLARE_HANDLE(DHPDEV);
DX_DECLARE_HANDLE(DHSURF);
DX_DECLARE_HANDLE(HSURF);
DX_DECLARE_HANDLE(HDEV);
DX_DECLARE_HANDLE(HSEMAPHORE);
using HDRVOBJ = HANDLE;

struct POINTL {
    LONG x;
    LONG y;
};
using PPOINTL = POINTL*;
using SIZEL = SIZE;
using PSIZEL = SIZEL*;
using RECTL = RECT;
using PRECTL = RECTL*;

// Coordinates in sixteenths of a pixel: 1.5 pixels is stored as 24. Shift right by 4 for the whole
// pixel, adding 8 first to round to the nearest.
struct POINTFIX {
    FIX x;
    FIX y;
};
using PPOINTFIX = POINTFIX*;

// The input of the ENCAPSULATED_POSTSCRIPT escape: a 32-byte header, then
// the EPS data. cbData counts the header and the data.
struct EPSDATA {
    // With 1000 bytes of EPS this is 1032. Subtract the 32 header bytes to get the length of the
    // data that follows.
    DWORD cbData;
    DWORD nVersion;           // PostScript language level of the data: 1
    // Three corners fix a parallelogram, so the picture may be rotated or sheared; the fourth
    // corner follows as upper right + lower left - upper left.
    POINTFIX aPoints[3];      // upper left, upper right, lower left corners
};
using PEPSDATA = EPSDATA*;
static_assert(sizeof(EPSDATA) == 32);

struct RECTFX {
    FIX xLeft;
    FIX yTop;
    FIX xRight;
    FIX yBottom;
};
using PRECTFX = RECTFX*;

struct POINTQF {
    LARGE_INTEGER x;
    LARGE_INTEGER y;
};

union FLOAT_LONG {
    FLOATL e;
    LONG l;
};
using PFLOAT_LONG = FLOAT_LONG*;

// Applied to row vectors: x' = x * eM11 + y * eM21 + eDx and y' = x * eM12 + y * eM22 + eDy.
// Exchanging eM12 and eM21 reverses the direction of rotation.
struct FLOATOBJ_XFORM {
    FLOATL eM11;
    FLOATL eM12;
    FLOATL eM21;
    FLOATL eM22;
    FLOATL eDx;
    FLOATL eDy;
};

// ---- Enabling the driver ----------------------------------------------------

#define DDI_DRIVER_VERSION_NT4 0x00020000u
// Versions compare as plain numbers. The engine passes NT5 (0x00030000), which lies below NT5_01
// (0x00030100), so a driver that insists on at least NT5_01 will decline to load.
#define DDI_DRIVER_VERSION_SP3 0x00020003u
#define DDI_DRIVER_VERSION_NT5 0x00030000u
#define DDI_DRIVER_VERSION_NT5_01 0x00030100u
// What this engine passes to DrvEnableDriver.
#define DX_ENGINE_VERSION DDI_DRIVER_VERSION_NT5

#define DRVQUERY_USERMODE 1u

// One entry of the driver's function table. The iFunc number identifies the function, so entries
// may come in whatever order the driver likes and unsupported functions are simply left out.
struct DRVFN {
    ULONG iFunc;
    // Must be cast back to the exact PFN_Drv type that belongs to iFunc; calling through another
    // signature is undefined behaviour.
    PFN pfn;
};
using PDRVFN = DRVFN*;

struct DRVENABLEDATA {
    ULONG iDriverVersion;
    // The number of entries in pdrvfn, not a size in bytes.
    ULONG c;
    // Points at the driver's own table, usually a static array. A table on the stack of
    // DrvEnableDriver would be gone when that function returns.
    DRVFN* pdrvfn;
};
using PDRVENABLEDATA = DRVENABLEDATA*;

// GDI's numbers of the driver functions.
#define INDEX_DrvEnablePDEV 0u
// The numbers have gaps (9, 21, 36, 39, 63 and 77 to 84), so a loop over the range meets numbers
// without a function and must expect empty slots.
#define INDEX_DrvCompletePDEV 1u
#define INDEX_DrvDisablePDEV 2u
#define INDEX_DrvEnableSurface 3u
#define INDEX_DrvDisableSurface 4u
#define INDEX_DrvAssertMode 5u
#define INDEX_DrvOffset 6u
#define INDEX_DrvResetPDEV 7u
#define INDEX_DrvDisableDriver 8u
#define INDEX_DrvCreateDeviceBitmap 10u
#define INDEX_DrvDeleteDeviceBitmap 11u
#define INDEX_DrvRealizeBrush 12u
#define INDEX_DrvDitherColor 13u
#define INDEX_DrvStrokePath 14u
#define INDEX_DrvFillPath 15u
#define INDEX_DrvStrokeAndFillPath 16u
#define INDEX_DrvPaint 17u
#define INDEX_DrvBitBlt 18u
#define INDEX_DrvCopyBits 19u
#define INDEX_DrvStretchBlt 20u
#define INDEX_DrvSetPalette 22u
#define INDEX_DrvTextOut 23u
#define INDEX_DrvEscape 24u
#define INDEX_DrvDrawEscape 25u
#define INDEX_DrvQueryFont 26u
#define INDEX_DrvQueryFontTree 27u
#define INDEX_DrvQueryFontData 28u
#define INDEX_DrvSetPointerShape 29u
#define INDEX_DrvMovePointer 30u
#define INDEX_DrvLineTo 31u
#define INDEX_DrvSendPage 32u
#define INDEX_DrvStartPage 33u
#define INDEX_DrvEndDoc 34u
#define INDEX_DrvStartDoc 35u
#define INDEX_DrvGetGlyphMode 37u
#define INDEX_DrvSynchronize 38u
#define INDEX_DrvSaveScreenBits 40u
#define INDEX_DrvGetModes 41u
#define INDEX_DrvFree 42u
#define INDEX_DrvDestroyFont 43u
#define INDEX_DrvQueryFontCaps 44u
#define INDEX_DrvLoadFontFile 45u
#define INDEX_DrvUnloadFontFile 46u
#define INDEX_DrvFontManagement 47u
#define INDEX_DrvQueryTrueTypeTable 48u
#define INDEX_DrvQueryTrueTypeOutline 49u
#define INDEX_DrvGetTrueTypeFile 50u
#define INDEX_DrvQueryFontFile 51u
#define INDEX_DrvMovePanning 52u
#define INDEX_DrvQueryAdvanceWidths 53u
#define INDEX_DrvSetPixelFormat 54u
#define INDEX_DrvDescribePixelFormat 55u
#define INDEX_DrvSwapBuffers 56u
#define INDEX_DrvStartBanding 57u
#define INDEX_DrvNextBand 58u
#define INDEX_DrvGetDirectDrawInfo 59u
#define INDEX_DrvEnableDirectDraw 60u
#define INDEX_DrvDisableDirectDraw 61u
#define INDEX_DrvQuerySpoolType 62u
#define INDEX_DrvIcmCreateColorTransform 64u
#define INDEX_DrvIcmDeleteColorTransform 65u
#define INDEX_DrvIcmCheckBitmapBits 66u
#define INDEX_DrvIcmSetDeviceGammaRamp 67u
#define INDEX_DrvGradientFill 68u
#define INDEX_DrvStretchBltROP 69u
#define INDEX_DrvPlgBlt 70u
#define INDEX_DrvAlphaBlend 71u
#define INDEX_DrvSynthesizeFont 72u
#define INDEX_DrvGetSynthesizedFontFiles 73u
#define INDEX_DrvTransparentBlt 74u
#define INDEX_DrvQueryPerBandInfo 75u
#define INDEX_DrvQueryDeviceSupport 76u
#define INDEX_DrvDeriveSurface 85u
#define INDEX_DrvQueryGlyphAttrs 86u
#define INDEX_DrvNotify 87u
#define INDEX_DrvSynchronizeSurface 88u
#define INDEX_DrvResetDevice 89u
// The highest number in use, not a count: a table indexed by function number needs INDEX_LAST + 1
// = 90 slots. Check iFunc against it before indexing, as the number comes from the driver.
#define INDEX_LAST 89u

// ---- Device capabilities ----------------------------------------------------

struct CIECHROMA {
    // Chromaticity x and y with luminance Y, as integers scaled by 10000: an x of 0.3127 is stored
    // as 3127.
    LDECI4 x;
    LDECI4 y;
    LDECI4 Y;
};

// Seven colours of 12 bytes and nine single values of 4 bytes make 84 + 36 = 120. The record is
// embedded in both DEVHTINFO and GDIINFO, so a change here shifts the offsets checked for GDIINFO.
struct COLORINFO {
    CIECHROMA Red;
    CIECHROMA Green;
    CIECHROMA Blue;
    CIECHROMA Cyan;
    CIECHROMA Magenta;
    CIECHROMA Yellow;
    CIECHROMA AlignmentWhite;
    // Also scaled by 10000, so a gamma of 1.0 is 10000.
    LDECI4 RedGamma;
    LDECI4 GreenGamma;
    LDECI4 BlueGamma;
    LDECI4 MagentaInCyanDye;
    LDECI4 YellowInCyanDye;
    LDECI4 CyanInMagentaDye;
    LDECI4 YellowInMagentaDye;
    LDECI4 CyanInYellowDye;
    LDECI4 MagentaInYellowDye;
};
static_assert(sizeof(COLORINFO) == 120);

// A device's halftone description: flags, pattern size (HT_PATSIZE_*), the
// device's pel size in dpi, and its colours.
struct DEVHTINFO {
    DWORD HTFlags;
    DWORD HTPatternSize;
    DWORD DevPelsDPI;
    COLORINFO ColorInfo;
};
static_assert(sizeof(DEVHTINFO) == 132);
using PDEVHTINFO = DEVHTINFO*;

// Even values are the plain patterns and the odd value after each is its _M variant. The side
// follows from the value as 2 * (v / 2) + 2 in integer division: 6 and 7 both give 8.
#define HT_PATSIZE_2x2 0u
#define HT_PATSIZE_2x2_M 1u
#define HT_PATSIZE_4x4 2u
#define HT_PATSIZE_4x4_M 3u
#define HT_PATSIZE_6x6 4u
#define HT_PATSIZE_6x6_M 5u
#define HT_PATSIZE_8x8 6u
#define HT_PATSIZE_8x8_M 7u
#define HT_PATSIZE_10x10 8u
#define HT_PATSIZE_10x10_M 9u
#define HT_PATSIZE_12x12 10u
#define HT_PATSIZE_12x12_M 11u
#define HT_PATSIZE_14x14 12u
#define HT_PATSIZE_14x14_M 13u
#define HT_PATSIZE_16x16 14u
#define HT_PATSIZE_16x16_M 15u

// What the device halftone dialog edits: the device kind, its resolution,
// the default description and the one the dialog adjusts.
#define DEVHTADJF_COLOR_DEVICE 0x00000001u
#define DEVHTADJF_ADDITIVE_DEVICE 0x00000002u

// Holds pointers to two descriptions, so the dialog can change pAdjHTInfo and still return to the
// values in pDefHTInfo. Both must stay valid while the dialog is open.
struct DEVHTADJDATA {
    DWORD DeviceFlags;
    DWORD DeviceXDPI;
    DWORD DeviceYDPI;
    PDEVHTINFO pDefHTInfo;
    PDEVHTINFO pAdjHTInfo;
};
using PDEVHTADJDATA = DEVHTADJDATA*;

#define GDI_DRIVER_VERSION 0x4000u

// Filled by the driver in DrvEnablePDEV, where it arrives as the ULONG array pdevcaps of cjCaps
// bytes. Write no more than cjCaps bytes, and use the struct rather than array indices from
// pHTPatA on, where the members become 8 bytes wide.
struct GDIINFO {
    ULONG ulVersion;
    ULONG ulTechnology;
    ULONG ulHorzSize;
    ULONG ulVertSize;
    ULONG ulHorzRes;
    ULONG ulVertRes;
    ULONG cBitsPixel;
    ULONG cPlanes;
    ULONG ulNumColors;
    ULONG flRaster;
    ULONG ulLogPixelsX;
    ULONG ulLogPixelsY;
    ULONG flTextCaps;
    ULONG ulDACRed;
    ULONG ulDACGreen;
    ULONG ulDACBlue;
    // Relative pixel width, height and diagonal. For square pixels with 36 and 36 the diagonal is
    // about 51, the square root of 2592.
    ULONG ulAspectX;
    ULONG ulAspectY;
    ULONG ulAspectXY;
    // How fast a cosmetic dash pattern advances: the step divided by denStyleStep gives style
    // units per pixel. With a step of 1 and a denominator of 3, one style unit covers three
    // pixels. The denominator must not be zero.
    LONG xStyleStep;
    LONG yStyleStep;
    LONG denStyleStep;
    POINTL ptlPhysOffset;
    SIZEL szlPhysSize;
    ULONG ulNumPalReg;
    COLORINFO ciDevice;
    ULONG ulDevicePelsDPI;
    ULONG ulPrimaryOrder;
    // One of the HT_PATSIZE_ values; ulHTOutputFormat next to it takes an HT_FORMAT_ value.
    ULONG ulHTPatternSize;
    ULONG ulHTOutputFormat;
    ULONG flHTFlags;
    ULONG ulVRefresh;
    ULONG ulBltAlignment;
    ULONG ulPanningHorzRes;
    ULONG ulPanningVertRes;
    ULONG xPanningAlignment;
    ULONG yPanningAlignment;
    ULONG cxHTPat;
    ULONG cyHTPat;
    LPBYTE pHTPatA;
    LPBYTE pHTPatB;
    LPBYTE pHTPatC;
    ULONG flShadeBlend;
    ULONG ulPhysicalPixelCharacteristics;
    ULONG ulPhysicalPixelGamma;
};
using PGDIINFO = GDIINFO*;
// 304 bytes in the 32-bit layout; the three pattern pointers are 8 bytes here.
static_assert(offsetof(GDIINFO, ptlPhysOffset) == 88 && offsetof(GDIINFO, ciDevice) == 108);
// The 8 bytes of cxHTPat and cyHTPat end at 280, which is already a multiple of 8, so the three
// pointers follow without padding and end at 304.
static_assert(offsetof(GDIINFO, cxHTPat) == 272 && offsetof(GDIINFO, flShadeBlend) == 304);
// Three ULONGs after offset 304 end at 316; alignment to 8 adds the last 4 bytes.
static_assert(sizeof(GDIINFO) == 320);

// flTextCaps bits (TC_...) and raster bits are those of GetDeviceCaps.
#define TC_OP_CHARACTER 0x00000001u
// These bits describe text abilities. TC_RECTANGLES and TC_PATHOBJ further down share the prefix
// but are values of CLIPOBJ::iMode and do not belong in flTextCaps.
#define TC_OP_STROKE 0x00000002u
#define TC_CP_STROKE 0x00000004u
#define TC_CR_90 0x00000008u
#define TC_CR_ANY 0x00000010u
#define TC_SF_X_YINDEP 0x00000020u
#define TC_SA_DOUBLE 0x00000040u
#define TC_SA_INTEGER 0x00000080u
#define TC_SA_CONTIN 0x00000100u
#define TC_EA_DOUBLE 0x00000200u
#define TC_IA_ABLE 0x00000400u
#define TC_UA_ABLE 0x00000800u
#define TC_SO_ABLE 0x00001000u
#define TC_RA_ABLE 0x00002000u
#define TC_VA_ABLE 0x00004000u
#define TC_SCROLLBLT 0x00010000u

// Not the BMF_ numbering: 8 bits per pixel is 4 here but 3 as BMF_8BPP, and the value 1 is unused.
// Translate between the two rather than copying.
#define HT_FORMAT_1BPP 0u
#define HT_FORMAT_4BPP 2u
#define HT_FORMAT_4BPP_IRGB 3u
#define HT_FORMAT_8BPP 4u
#define HT_FORMAT_16BPP 5u
#define HT_FORMAT_24BPP 6u
#define HT_FORMAT_32BPP 7u

// The driver's second answer from DrvEnablePDEV, bounded by cjDevInfo. The flags precede three
// LOGFONTW records of 92 bytes, which puts cFonts at 4 + 276 = 280.
struct DEVINFO {
    FLONG flGraphicsCaps;
    LOGFONTW lfDefaultFont;
    LOGFONTW lfAnsiVarFont;
    LOGFONTW lfAnsiFixFont;
    ULONG cFonts;
    // A BMF_ format number, the bitmap format in which dithered brushes are made.
    ULONG iDitherFormat;
    USHORT cxDither;
    USHORT cyDither;
    // Made by the driver with EngCreatePalette and released by it with EngDeletePalette once the
    // device is disabled.
    HPALETTE hpalDefault;
    FLONG flGraphicsCaps2;
};
using PDEVINFO = DEVINFO*;
// 300 bytes in the 32-bit layout; the palette handle is 8 bytes here.
static_assert(offsetof(DEVINFO, cFonts) == 280 && offsetof(DEVINFO, cxDither) == 288);

#define GCAPS_BEZIERS 0x00000001u
#define GCAPS_GEOMETRICWIDE 0x00000002u
#define GCAPS_ALTERNATEFILL 0x00000004u
#define GCAPS_WINDINGFILL 0x00000008u
#define GCAPS_HALFTONE 0x00000010u
#define GCAPS_COLOR_DITHER 0x00000020u
#define GCAPS_HORIZSTRIKE 0x00000040u
#define GCAPS_VERTSTRIKE 0x00000080u
#define GCAPS_OPAQUERECT 0x00000100u
#define GCAPS_VECTORFONT 0x00000200u
#define GCAPS_MONO_DITHER 0x00000400u
#define GCAPS_ASYNCCHANGE 0x00000800u
#define GCAPS_ASYNCMOVE 0x00001000u
#define GCAPS_DONTJOURNAL 0x00002000u
#define GCAPS_DIRECTDRAW 0x00004000u
#define GCAPS_ARBRUSHOPAQUE 0x00008000u
#define GCAPS_PANNING 0x00010000u
#define GCAPS_HIGHRESTEXT 0x00040000u
#define GCAPS_PALMANAGED 0x00080000u
#define GCAPS_DITHERONREALIZE 0x00200000u
#define GCAPS_NO64BITMEMACCESS 0x00400000u
#define GCAPS_FORCEDITHER 0x00800000u
#define GCAPS_GRAY16 0x01000000u
#define GCAPS_ICM 0x02000000u
#define GCAPS_CMYKCOLOR 0x04000000u
#define GCAPS_LAYERED 0x08000000u
#define GCAPS_ARBRUSHTEXT 0x10000000u
#define GCAPS_SCREENPRECISION 0x20000000u
#define GCAPS_FONT_RASTERIZER 0x40000000u
#define GCAPS_NUP 0x80000000u

// Bits for flGraphicsCaps2. They reuse the values of the first set (GCAPS2_JPEGSRC equals
// GCAPS_BEZIERS), so a flag put in the wrong word silently claims a different ability.
#define GCAPS2_JPEGSRC 0x00000001u
#define GCAPS2_SYNCFLUSH 0x00000002u
#define GCAPS2_PNGSRC 0x00000008u
#define GCAPS2_CHANGEGAMMARAMP 0x00000010u
#define GCAPS2_ALPHACURSOR 0x00000020u
#define GCAPS2_SYNCTIMER 0x00000040u
#define GCAPS2_ICD_MULTIMON 0x00000100u
#define GCAPS2_MOUSETRAILS 0x00000200u
#define GCAPS2_RESERVED1 0x00000400u

// ---- Surfaces and bitmaps ----------------------------------------------------

struct SURFOBJ {
    // The value the driver gave when it created a device surface, handed back so that it can find
    // its own data. It does not point at pixels.
    DHSURF dhsurf;
    HSURF hsurf;
    DHPDEV dhpdev;
    HDEV hdev;
    SIZEL sizlBitmap;
    ULONG cjBits;
    PVOID pvBits;
    // Address of the top scan line, while pvBits is the start of the memory. They differ for a
    // bottom-up bitmap: with 3 lines of 300 bytes, pvScan0 is pvBits + 600.
    PVOID pvScan0;
    // Signed byte distance from one scan line to the next one down, negative for bottom-up
    // bitmaps. Line y starts at pvScan0 + y * lDelta, so do this arithmetic in signed types.
    LONG lDelta;
    // Lets a driver recognise a surface whose contents it has cached: a changed value means the
    // cached copy is stale. BMF_DONTCACHE in fjBitmap rules such caching out.
    ULONG iUniq;
    ULONG iBitmapFormat;
    // One of the STYPE_ values. Check it before touching pvScan0, because a STYPE_DEVICE surface
    // has no bits the caller can read.
    USHORT iType;
    USHORT fjBitmap;
};
using PSURFOBJ = SURFOBJ*;

#define STYPE_BITMAP 0
#define STYPE_DEVICE 1
#define STYPE_DEVBITMAP 3

#define BMF_1BPP 1u
#define BMF_4BPP 2u
#define BMF_8BPP 3u
#define BMF_16BPP 4u
#define BMF_24BPP 5u
#define BMF_32BPP 6u
#define BMF_4RLE 7u
#define BMF_8RLE 8u
#define BMF_JPEG 9u
#define BMF_PNG 10u

// Flags that may be combined, for fjBitmap and the fl argument of EngCreateBitmap; the BMF_
// formats above are single values for iBitmapFormat.
#define BMF_TOPDOWN 0x0001u
#define BMF_NOZEROINIT 0x0002u
#define BMF_DONTCACHE 0x0004u
#define BMF_USERMEM 0x0008u
#define BMF_KMSECTION 0x0010u
#define BMF_NOTSYSMEM 0x0020u
#define BMF_WINDOW_BLT 0x0040u

// The drawing calls a driver hooks on a surface (EngAssociateSurface).
#define HOOK_BITBLT 0x00000001u
#define HOOK_STRETCHBLT 0x00000002u
#define HOOK_PLGBLT 0x00000004u
#define HOOK_TEXTOUT 0x00000008u
#define HOOK_PAINT 0x00000010u
#define HOOK_STROKEPATH 0x00000020u
#define HOOK_FILLPATH 0x00000040u
#define HOOK_STROKEANDFILLPATH 0x00000080u
#define HOOK_LINETO 0x00000100u
#define HOOK_COPYBITS 0x00000400u
#define HOOK_MOVEPANNING 0x00000800u
#define HOOK_SYNCHRONIZE 0x00001000u
#define HOOK_STRETCHBLTROP 0x00002000u
#define HOOK_SYNCHRONIZEACCESS 0x00004000u
#define HOOK_TRANSPARENTBLT 0x00008000u
#define HOOK_ALPHABLEND 0x00010000u
#define HOOK_GRADIENTFILL 0x00020000u
// Combines the hooks above except HOOK_MOVEPANNING (0x0800) and HOOK_SYNCHRONIZEACCESS (0x4000):
// all of them together would be 0x3fdff.
#define HOOK_FLAGS 0x0003b5ffu

// ---- Clipping ---------------------------------------------------------------

struct CLIPOBJ {
    ULONG iUniq;
    RECTL rclBounds;
    // Tells how much work clipping is. With DC_TRIVIAL nothing needs clipping, with DC_RECT
    // rclBounds is the whole clip region, and with DC_COMPLEX the rectangles must be enumerated,
    // rclBounds being just their bounding box.
    BYTE iDComplexity;
    BYTE iFComplexity;
    BYTE iMode;
    BYTE fjOptions;
};
using PCLIPOBJ = CLIPOBJ*;

#define DC_TRIVIAL 0
#define DC_RECT 1
#define DC_COMPLEX 3

#define FC_RECT 1
#define FC_RECT4 2
#define FC_COMPLEX 3

#define TC_RECTANGLES 0
#define TC_PATHOBJ 2

#define OC_BANK_CLIP 1

#define CT_RECTANGLES 0u

// Bit 0 means leftwards and bit 1 upwards, so CD_LEFTUP is 1 + 2 = 3. The order matters when
// source and target overlap on one surface; CD_ANY leaves it to the engine.
#define CD_RIGHTDOWN 0u
#define CD_LEFTDOWN 1u
#define CD_RIGHTUP 2u
#define CD_LEFTUP 3u
#define CD_ANY 4u

// Room for a caller's enumeration buffer: a count and that many rectangles.
struct ENUMRECTS {
    ULONG c;
    // Declared with one element but used as the start of a longer array. A buffer for 50
    // rectangles takes 4 + 50 * 16 = 804 bytes, and that byte size is what CLIPOBJ_bEnum takes as
    // cj.
    RECTL arcl[1];
};

// ---- Paths ------------------------------------------------------------------

struct PATHOBJ {
    FLONG fl;
    ULONG cCurves;
};
using PPATHOBJ = PATHOBJ*;

#define PO_BEZIERS 0x00000001u
#define PO_ELLIPSE 0x00000002u
#define PO_ALL_INTEGERS 0x00000004u
#define PO_ENUM_AS_INTEGERS 0x00000008u

// One stretch of a path as PATHOBJ_bEnum returns it. A subpath may be spread over several records,
// so begin and finish figures by the flags and not by record boundaries.
struct PATHDATA {
    FLONG flags;
    ULONG count;
    // Points in 28.4 coordinates that belong to the engine. Copy them if they are needed after the
    // next enumeration call.
    POINTFIX* pptfx;
};
using PPATHDATA = PATHDATA*;

#define PD_BEGINSUBPATH 0x00000001u
#define PD_ENDSUBPATH 0x00000002u
#define PD_RESETSTYLE 0x00000004u
#define PD_CLOSEFIGURE 0x00000008u
// The points are Bezier control points in groups of three, each curve starting where the previous
// one ended. In the first record of a subpath, the first point is the starting point and not part
// of a group.
#define PD_BEZIERS 0x00000010u
#define PD_ALL (PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_RESETSTYLE | PD_CLOSEFIGURE | PD_BEZIERS)

// Fill options of DrvFillPath and DrvStrokeAndFillPath.
#define FP_ALTERNATEMODE 1u
#define FP_WINDINGMODE 2u

// ---- Lines ------------------------------------------------------------------

struct LINEATTRS {
    // LA_ flags. LA_GEOMETRIC selects a pen whose width scales with the transform; joins, end caps
    // and the miter limit matter for that kind.
    FLONG fl;
    ULONG iJoin;
    ULONG iEndCap;
    FLOAT_LONG elWidth;
    FLOATL eMiterLimit;
    // The number of entries in pstyle; 0 with a null pstyle is a solid line. Entries alternate
    // between dash and gap, starting with a gap when LA_STARTGAP is set.
    ULONG cstyle;
    PFLOAT_LONG pstyle;
    FLOAT_LONG elStyleState;
};
using PLINEATTRS = LINEATTRS*;

#define LA_GEOMETRIC 0x00000001u
#define LA_ALTERNATE 0x00000002u
#define LA_STARTGAP 0x00000004u
#define LA_STYLED 0x00000008u

#define JOIN_ROUND 0u
#define JOIN_BEVEL 1u
#define JOIN_MITER 2u

#define ENDCAP_ROUND 0u
#define ENDCAP_SQUARE 1u
#define ENDCAP_BUTT 2u

// ---- Brushes, colours and transforms -----------------------------------------

struct BRUSHOBJ {
    // The device colour of a solid brush, or 0xFFFFFFFF when the brush has a pattern. In that case
    // the driver needs its realization from BRUSHOBJ_pvGetRbrush.
    ULONG iSolidColor;
    // The driver's realization of the brush, in memory from BRUSHOBJ_pvAllocRbrush. Fetch it
    // through BRUSHOBJ_pvGetRbrush, since it may not have been made yet.
    PVOID pvRbrush;
    FLONG flColorType;
};
using PBRUSHOBJ = BRUSHOBJ*;

#define BR_DEVICE_ICM 0x00000001u
#define BR_HOST_ICM 0x00000002u
#define BR_CMYKCOLOR 0x00000004u

struct XLATEOBJ {
    ULONG iUniq;
    FLONG flXlate;
    USHORT iSrcType;
    USHORT iDstType;
    ULONG cEntries;
    // With XO_TABLE in flXlate, an array of cEntries target colours indexed by source colour.
    // Without that flag use XLATEOBJ_iXlate for the conversion; with XO_TRIVIAL colours pass
    // unchanged.
    ULONG* pulXlate;
};
using PXLATEOBJ = XLATEOBJ*;

#define XO_TRIVIAL 0x00000001u
#define XO_TABLE 0x00000002u
#define XO_TO_MONO 0x00000004u
#define XO_FROM_CMYK 0x00000008u
#define XO_DEVICE_ICM 0x00000010u
#define XO_HOST_ICM 0x00000020u

#define XO_SRCPALETTE 1u
#define XO_DESTPALETTE 2u
#define XO_DESTDCPALETTE 3u
#define XO_SRCBITFIELDS 4u
#define XO_DESTBITFIELDS 5u

#define PAL_INDEXED 0x00000001u
#define PAL_BITFIELDS 0x00000002u
#define PAL_RGB 0x00000004u
#define PAL_BGR 0x00000008u
#define PAL_CMYK 0x00000010u

// Opaque to the driver: the matrix is read with XFORMOBJ_iGetXform and points are converted with
// XFORMOBJ_bApplyXform.
struct XFORMOBJ {
    ULONG ulReserved;
};
using PXFORMOBJ = XFORMOBJ*;

struct XFORML {
    FLOATL eM11;
    FLOATL eM12;
    FLOATL eM21;
    FLOATL eM22;
    FLOATL eDx;
    FLOATL eDy;
};
using PXFORML = XFORML*;

// XFORMOBJ_iGetXform answers.
#define GX_IDENTITY 0u
// The kinds run from simple to general, so a driver can take a short cut on the small values.
// DDI_ERROR_XFORM is the largest ULONG, so rule it out first; a test such as >= GX_SCALE would
// accept it.
#define GX_OFFSET 1u
#define GX_SCALE 2u
#define GX_GENERAL 3u
#define DDI_ERROR_XFORM 0xffffffffu

// XFORMOBJ_bApplyXform modes.
#define XF_LTOL 0u
#define XF_INV_LTOL 1u
// The mode also fixes the point types: output here is POINTFIX, so a logical 1 under the identity
// becomes 16. The INV modes go from device back to logical coordinates.
#define XF_LTOFX 2u
#define XF_INV_FXTOL 3u

// ---- Fonts and text ---------------------------------------------------------

struct FONTOBJ {
    // Identifies one realization of a font, which makes it a key for downloaded or cached glyphs;
    // iFace names the face, which several realizations can share.
    ULONG iUniq;
    ULONG iFace;
    ULONG cxMax;
    FLONG flFontType;
    ULONG_PTR iTTUniq;
    ULONG_PTR iFile;
    SIZE sizLogResPpi;
    ULONG ulStyleSize;
    // Free for a driver that draws with the font to hang its own data on. Such data is to be
    // released when DrvDestroyFont announces the end of the font.
    PVOID pvConsumer;
    PVOID pvProducer;
};
using PFONTOBJ = FONTOBJ*;

#define FO_TYPE_RASTER 0x00000001u
#define FO_TYPE_DEVICE 0x00000002u
#define FO_TYPE_TRUETYPE 0x00000004u
#define FO_TYPE_OPENTYPE 0x00000008u
#define FO_SIM_BOLD 0x00002000u
#define FO_SIM_ITALIC 0x00004000u
#define FO_EM_HEIGHT 0x00008000u
#define FO_GRAY16 0x00010000u
#define FO_NOGRAY16 0x00020000u
#define FO_NOHINTS 0x00040000u
#define FO_NO_CHOICE 0x00080000u

struct GLYPHBITS {
    // Offset from the glyph's position to the upper left corner of its bitmap. The y value is
    // typically negative, as the bitmap rises above the baseline.
    POINTL ptlOrigin;
    SIZEL sizlBitmap;
    // First byte of a longer array. In a monochrome glyph each row is padded to a whole byte and
    // not to 4 as in a bitmap surface: 10 x 7 pixels take 2 * 7 = 14 bytes.
    BYTE aj[1];
};

// Carries no tag: whether the bitmap or the path is valid depends on the kind of glyph data that
// was asked for, so the reader must know it from the request.
union GLYPHDEF {
    GLYPHBITS* pgb;
    PATHOBJ* ppo;
};

struct GLYPHPOS {
    HGLYPH hg;
    GLYPHDEF* pgdf;
    POINTL ptl;
};
using PGLYPHPOS = GLYPHPOS*;

struct GLYPHDATA {
    GLYPHDEF gdf;
    HGLYPH hg;
    FIX fxD;
    // Distance from the origin to the left edge of the ink; fxAB goes on to its right edge. In
    // sixteenths, fxD = 160, fxA = 16 and fxAB = 144 mean a 10-pixel advance, 8 pixels of ink and
    // 1 pixel of space on either side.
    FIX fxA;
    FIX fxAB;
    FIX fxInkTop;
    FIX fxInkBottom;
    RECTL rclInk;
    POINTQF ptqD;
};

struct STROBJ {
    ULONG cGlyphs;
    FLONG flAccel;
    // Nonzero when the glyphs are evenly spaced: positions then follow from the first glyph by
    // adding this value, and the later ptl fields should not be relied on.
    ULONG ulCharInc;
    RECTL rclBkGround;
    // Null when the glyph positions are not available in one block; they must then be enumerated
    // piece by piece.
    GLYPHPOS* pgp;
    LPWSTR pwszOrg;
};
using PSTROBJ = STROBJ*;

#define SO_FLAG_DEFAULT_PLACEMENT 0x00000001u
#define SO_HORIZONTAL 0x00000002u
#define SO_VERTICAL 0x00000004u
#define SO_REVERSED 0x00000008u
#define SO_ZERO_BEARINGS 0x00000010u
#define SO_CHAR_INC_EQUAL_BM_BASE 0x00000020u
#define SO_MAXEXT_EQUAL_BM_SIDE 0x00000040u

struct IFIMETRICS {
    // Size of the whole block, with the strings and tables that follow the fixed fields. Copy this
    // many bytes and not sizeof(IFIMETRICS), or the offsets below point past the copy.
    ULONG cjThis;
    ULONG cjIfiExtra;
    // This and the other PTRDIFF members are byte offsets from the start of the record, so the
    // block can be moved or copied whole. Add them to a byte pointer, not to an IFIMETRICS
    // pointer.
    PTRDIFF dpwszFamilyName;
    PTRDIFF dpwszStyleName;
    PTRDIFF dpwszFaceName;
    PTRDIFF dpwszUniqueName;
    PTRDIFF dpFontSim;
    LONG lEmbedId;
    LONG lItalicAngle;
    LONG lCharBias;
    PTRDIFF dpCharSets;
    BYTE jWinCharSet;
    BYTE jWinPitchAndFamily;
    USHORT usWinWeight;
    ULONG flInfo;
    USHORT fsSelection;
    USHORT fsType;
    // The scale of the design-unit fields: with 2048 units to the em, an ascender of 1854 at 100
    // pixels per em is 1854 * 100 / 2048, about 90.5 pixels.
    FWORD fwdUnitsPerEm;
    FWORD fwdLowestPPEm;
    FWORD fwdWinAscender;
    FWORD fwdWinDescender;
    FWORD fwdMacAscender;
    FWORD fwdMacDescender;
    FWORD fwdMacLineGap;
    FWORD fwdTypoAscender;
    FWORD fwdTypoDescender;
    FWORD fwdTypoLineGap;
    FWORD fwdAveCharWidth;
    FWORD fwdMaxCharInc;
    FWORD fwdCapHeight;
    FWORD fwdXHeight;
    FWORD fwdSubscriptXSize;
    FWORD fwdSubscriptYSize;
    FWORD fwdSubscriptXOffset;
    FWORD fwdSubscriptYOffset;
    FWORD fwdSuperscriptXSize;
    FWORD fwdSuperscriptYSize;
    FWORD fwdSuperscriptXOffset;
    FWORD fwdSuperscriptYOffset;
    FWORD fwdUnderscoreSize;
    FWORD fwdUnderscorePosition;
    FWORD fwdStrikeoutSize;
    FWORD fwdStrikeoutPosition;
    BYTE chFirstChar;
    BYTE chLastChar;
    BYTE chDefaultChar;
    BYTE chBreakChar;
    WCHAR wcFirstChar;
    WCHAR wcLastChar;
    WCHAR wcDefaultChar;
    WCHAR wcBreakChar;
    POINTL ptlBaseline;
    POINTL ptlAspect;
    POINTL ptlCaret;
    RECTL rclFontBox;
    BYTE achVendId[4];
    ULONG cKerningPairs;
    ULONG ulPanoseCulture;
    PANOSE panose;
};
using PIFIMETRICS = IFIMETRICS*;
static_assert(offsetof(IFIMETRICS, fwdUnitsPerEm) == 56 && offsetof(IFIMETRICS, ptlBaseline) == 120);
// The 10 bytes of panose end at 182 and 4-byte alignment rounds to 184. The record holds offsets
// instead of pointers, so its layout does not depend on the pointer size.
static_assert(offsetof(IFIMETRICS, panose) == 172 && sizeof(IFIMETRICS) == 184);

// ---- Engine services --------------------------------------------------------

DX_API HSEMAPHORE EngCreateSemaphore() noexcept;
// Must be matched by EngReleaseSemaphore on each way out of the protected section, early returns
// included.
DX_API void EngAcquireSemaphore(HSEMAPHORE hsem) noexcept;
DX_API void EngReleaseSemaphore(HSEMAPHORE hsem) noexcept;
DX_API void EngDeleteSemaphore(HSEMAPHORE hsem) noexcept;

// A surface the driver draws itself; iFormatCompat is the format the engine
// assumes when it has to read it.
DX_API HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) noexcept;
// A bitmap in engine memory: lWidth bytes a scan line (0: the engine picks,
// rounded to 4 bytes), pvBits the caller's memory or null. For BMF_4RLE and
// BMF_8RLE, pvBits is the caller's stream and lWidth its byte count.
DX_API HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) noexcept;
// Ties a surface to the engine device of a PDEV with the calls the driver hooks.
DX_API BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) noexcept;
DX_API BOOL EngDeleteSurface(HSURF hsurf) noexcept;
// Gives access to the object behind the handle. Pair it with EngUnlockSurface, check for null, and
// do not use the pointer after unlocking.
DX_API SURFOBJ* EngLockSurface(HSURF hsurf) noexcept;
DX_API void EngUnlockSurface(SURFOBJ* pso) noexcept;
// Fills a rectangle of a bitmap surface with one colour; a device surface
// answers TRUE with nothing to fill.
DX_API BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) noexcept;

// iMode selects the arguments that count: PAL_INDEXED uses cColors and pulColors, PAL_BITFIELDS
// the three masks. A 5-6-5 format would pass 0xF800, 0x07E0 and 0x001F.
DX_API HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen, FLONG flBlue) noexcept;
DX_API BOOL EngDeletePalette(HPALETTE hpal) noexcept;

// The local time as a SYSTEMTIME-shaped record with the Windows fields.
struct ENG_TIME_FIELDS {
    USHORT usYear;
    USHORT usMonth;
    USHORT usDay;
    USHORT usHour;
    USHORT usMinute;
    USHORT usSecond;
    USHORT usMilliseconds;
    // Last here, whereas SYSTEMTIME has the weekday in third place. Copy field by field; a block
    // copy would shift the day and the times.
    USHORT usWeekday;  // 0 = Sunday
};
using PENG_TIME_FIELDS = ENG_TIME_FIELDS*;
DX_API void EngQueryLocalTime(PENG_TIME_FIELDS ptf) noexcept;

// The driver's output into the job of the printer handle it was enabled with.
DX_API BOOL EngWritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) noexcept;

// A path of the driver's own, freed by EngDeletePath; paths the engine hands
// a driver belong to the engine.
DX_API PATHOBJ* EngCreatePath() noexcept;
DX_API void EngDeletePath(PATHOBJ* ppo) noexcept;

DX_API void PATHOBJ_vEnumStart(PATHOBJ* ppo) noexcept;
// Returns TRUE while more records remain, and the record delivered with FALSE is still valid.
// Process the data first and test the result after, as in a do-while loop, or the last stretch is
// lost.
DX_API BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) noexcept;
DX_API void PATHOBJ_vGetBounds(PATHOBJ* ppo, PRECTFX prectfx) noexcept;

// Must come before CLIPOBJ_bEnum, as it sets the direction and restarts the enumeration. With a
// cLimit, an answer of 0xFFFFFFFF means that there are more rectangles than that.
DX_API ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit) noexcept;
// Fills an ENUMRECTS of cj bytes and returns TRUE while more remain. As with paths, handle the
// rectangles of the final FALSE answer too.
DX_API BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) noexcept;
// The clip region as a path the caller frees with EngDeletePath.
DX_API PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco) noexcept;

// For use inside DrvRealizeBrush. The engine owns the memory and frees it with the brush, so
// anything the realization points to needs separate care.
DX_API PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) noexcept;
// Returns the existing realization or has the engine call DrvRealizeBrush to make one, so the
// driver can be re-entered here. Null means that it failed.
DX_API PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) noexcept;
DX_API ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) noexcept;

DX_API ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) noexcept;
DX_API ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal) noexcept;

DX_API ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) noexcept;
// The mode decides the types behind the two void pointers, and cPoints counts points, not bytes.
// Size pvOut for the same number of points as pvIn.
DX_API BOOL XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut) noexcept;

// ---- Printer interface DLL: document events ---------------------------------

#define DOCUMENTEVENT_FIRST 1
#define DOCUMENTEVENT_CREATEDCPRE 1
#define DOCUMENTEVENT_CREATEDCPOST 2
#define DOCUMENTEVENT_RESETDCPRE 3
#define DOCUMENTEVENT_RESETDCPOST 4
#define DOCUMENTEVENT_STARTDOC 5
// Shares the value 5 with DOCUMENTEVENT_STARTDOCPRE, as ENDDOC shares 8 with ENDDOCPRE. Using both
// names as case labels in one switch does not compile.
#define DOCUMENTEVENT_STARTDOCPRE 5
#define DOCUMENTEVENT_STARTPAGE 6
#define DOCUMENTEVENT_ENDPAGE 7
#define DOCUMENTEVENT_ENDDOC 8
#define DOCUMENTEVENT_ENDDOCPRE 8
#define DOCUMENTEVENT_ABORTDOC 9
#define DOCUMENTEVENT_DELETEDC 10
#define DOCUMENTEVENT_ESCAPE 11
#define DOCUMENTEVENT_ENDDOCPOST 12
// The numbers do not follow the order of events: the start of a document is confirmed with 13, its
// end with 12. Do not compare them to find out how far a job has got.
#define DOCUMENTEVENT_STARTDOCPOST 13
// One above the highest event, 13, so valid events satisfy FIRST <= iEsc < LAST.
#define DOCUMENTEVENT_LAST 14

#define DOCUMENTEVENT_SUCCESS 1
#define DOCUMENTEVENT_UNSUPPORTED 0
// Nonzero, so a plain truth test would take failure for success. Compare with
// DOCUMENTEVENT_SUCCESS, or test for greater than zero.
#define DOCUMENTEVENT_FAILURE (-1)

struct DOCEVENT_CREATEDCPRE {
    PWSTR pszDriver;
    PWSTR pszDevice;
    // The settings for the DC about to be created. The pointer may be null when the application
    // passed none.
    DEVMODEW* pdm;
    BOOL bIC;
};

struct DOCEVENT_ESCAPE {
    int iEscape;
    // The byte count of pvInData; iEscape determines how those bytes are read.
    int cjInput;
    PVOID pvInData;
};

using PFN_DrvDocumentEvent = int (*)(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);

// ---- The driver functions GDI calls, by their DRVFN numbers -----------------

#define ED_ABORTDOC 0x00000001u

using PFN_DrvEnableDriver = BOOL (*)(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
using PFN_DrvDisableDriver = void (*)();
using PFN_DrvQueryDriverInfo = BOOL (*)(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded);
using PFN_DrvEnablePDEV = DHPDEV (*)(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps,
                                     ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR pwszDeviceName,
                                     HANDLE hDriver);
using PFN_DrvCompletePDEV = void (*)(DHPDEV dhpdev, HDEV hdev);
using PFN_DrvResetPDEV = BOOL (*)(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
using PFN_DrvDisablePDEV = void (*)(DHPDEV dhpdev);
using PFN_DrvEnableSurface = HSURF (*)(DHPDEV dhpdev);
using PFN_DrvDisableSurface = void (*)(DHPDEV dhpdev);
using PFN_DrvStartDoc = BOOL (*)(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
using PFN_DrvEndDoc = BOOL (*)(SURFOBJ* pso, FLONG fl);
using PFN_DrvStartPage = BOOL (*)(SURFOBJ* pso);
using PFN_DrvSendPage = BOOL (*)(SURFOBJ* pso);
using PFN_DrvEscape = ULONG (*)(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
using PFN_DrvDrawEscape = ULONG (*)(SURFOBJ* pso, ULONG iEsc, CLIPOBJ* pco, RECTL* prcl, ULONG cjIn, PVOID pvIn);
using PFN_DrvRealizeBrush = BOOL (*)(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                                     XLATEOBJ* pxlo, ULONG iHatch);

// DrvFillPath options.
#define FP_ALTERNATEMODE 1u
// The same pair is defined further up among the path flags. The preprocessor accepts the
// repetition because the replacement text is identical, so a change has to be made in both places.
#define FP_WINDINGMODE 2u

using PFN_DrvFillPath = BOOL (*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                                 FLONG flOptions);
using PFN_DrvPaint = BOOL (*)(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix);
using PFN_DrvBitBlt = BOOL (*)(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                               RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                               ROP4 rop4);
using PFN_DrvStrokePath = BOOL (*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                                   LINEATTRS* plineattrs, MIX mix);
using PFN_DrvStrokeAndFillPath = BOOL (*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                          LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                          FLONG flOptions);

#include "win/winddi_text.h"
