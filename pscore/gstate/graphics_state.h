// The generator's shadow of the PostScript graphics state: an operator is
// written only when its value changes, and the shadow stays right across
// "gs"/"gr" and across the FontSV save level that bounds downloaded fonts.
// The operators are the abbreviations of the main procset.
#pragma once

#include "access/colour_tables.h"
#include "pdev/pdl_pdev.h"
#include <win/winddi.h>

namespace pscore {

// PdlGraphicsStateCache::flags.
enum PdlStateFlag : DWORD {
    kStateOpenedByGsave = 0x1,
    kStateTransformOwed = 0x4,   // "CM" written, "SM" still owed
    kStateHatchSent = 0x10,
    kStateEpsfSent = 0x200,
    kStateFontSaveOpen = 0x400,
    kStateProcsetsAtSave = 0xF800,  // the job's procset-sent flags at the FontSV save, shifted by 11
};
inline constexpr DWORD kStateProcsetShift = 11;

// The job's procset-sent flags (PdlGraphicsState::procsetsSent), in the
// order the FontSV save records them.
enum PdlProcsetSent : DWORD {
    kSentUtilities = 0x1,
    kSentType42 = 0x2,
    kSentReencode = 0x4,  // the Latin reencoding procset of device-font text
    kSentPattern = 0x8,
    kSentBwImage = 0x10,
    kSentAll = 0x1F,
};

// The text state, kept in the shadow so that it follows gsave/grestore.
struct PdlTextState {
    LONG iCurrentFontId;    // the FONTOBJ iUniq last selected with "MF"; 0 for none
    LONG iCurrentFontMode;  // whether it was selected as a device font standing in for TrueType
    FLOATL aeFontXform[4];
    SHORT sEmUnits;
    LONG iEmSize;  // 24.8 points
    LONG iLastReencodedFont;
    void* pReencodedHead;
    CHAR szFontName[80];    // the current font's PostScript name
    CHAR szFontPsName[80];  // its safe form, made when first written; empty until then
};

struct PdlGraphicsStateCache {
    PdlGraphicsStateCache* pLink;  // next older saved copy, in saved copies only
    DWORD flags;                   // PdlStateFlag
    LINEATTRS lineAttrs;           // last written; pstyle is this record's own copy
    DWORD cStyleCapacity;          // elements allocated behind lineAttrs.pstyle
    LONG iLineWidth;               // 24.8; -1 unknown
    COLORREF lastColour;
    LONG fColourValid;
    PdlTextState text;
    XFORML worldXform;             // last written with "CM"
    BYTE* pFontSnapshot;           // the included-font set of the FontSV save
};

// Per PDEV: the live shadow, its stack and the switches the drawing calls read.
struct PdlGraphicsState {
    PdlGraphicsStateCache cache;
    PdlGraphicsStateCache* pStackTop;  // newest saved copy, null when empty
    LONG fPathNewpathWritten;          // "n" written for the path being collected
    LONG iAllBlack;                    // 0 not yet read, 1 on, -1 off
    LONG fWatermarkTransparent;
    LONG iWatermarkOutlineWidth;
    LONG fColourAdjust;
    ColourAdjustment colourAdjust;
    DWORD procsetsSent;                // PdlProcsetSent, set by the procset sender
};

inline constexpr LONG kEmSizeDefault = 2560;  // 10 points in 24.8

// Allocates the state from the private heap, sets it to its initial values
// and builds the colour adjustment tables from the live settings.
BOOL pdlGraphicsStateCreate(PdlPdev* pdev) noexcept;
// Frees every saved copy, the style copies and the record.
void pdlGraphicsStateFree(PdlPdev* pdev) noexcept;

// Reset values with the state flags cleared (PDEV creation).
void pdlInitGraphicsState(PdlPdev* pdev) noexcept;
// Reset values, flags kept (after each page, stream replay, resetting escapes).
void pdlResetGraphicsState(PdlPdev* pdev) noexcept;

// A page in a save of its own loses the drawing procsets it sent (utilities,
// pattern, image, hatches, the EPS wrappers, the Latin reencoding, Type 42
// support and its printer check) with that save: the next page sends them again.
void pdlForgetPageProcsets(PdlPdev* pdev) noexcept;

// gsave 1: "gs"; 0: the FontSV save. FALSE, writing nothing, when refused or out of memory.
BOOL pdlSaveState(PdlPdev* pdev, BOOL gsave) noexcept;
// gsave 1: "gr" (only over a "gs" level); 0: the FontSV restore.
BOOL pdlRestoreState(PdlPdev* pdev, BOOL gsave) noexcept;
// "flushfonts", the downloaded fonts forgotten, every level popped by its kind.
BOOL pdlFlushFonts(PdlPdev* pdev) noexcept;

BOOL pdlSetColor(PdlPdev* pdev, const COLORREF* colour) noexcept;
// dmColor of the live copy is DMCOLOR_COLOR and the colour model is not grey.
bool pdlColourPage(const PdlPdev* pdev) noexcept;
// FALSE only when the style copy cannot be allocated (after the dash was written).
BOOL pdlSetLineAttrs(PdlPdev* pdev, LINEATTRS* attrs, XFORMOBJ* xform) noexcept;
BOOL pdlSetLineWidth(PdlPdev* pdev, LONG width) noexcept;
BOOL pdlFillOp(PdlPdev* pdev, FLONG fillFlags) noexcept;
// The watermark's outline pen (device pixels) as slwmark takes its width:
// in points, 24.8 fixed for %f.
LONG pdlWatermarkPenPoints(const PdlPdev* pdev) noexcept;
BOOL pdlConcatTransform(PdlPdev* pdev, const LINEATTRS* attrs, XFORMOBJ* xform) noexcept;
BOOL pdlClipOp(PdlPdev* pdev, BOOL winding) noexcept;

// Opens a clip level for a drawing call: 1 when one was opened (the caller
// closes it with pdlRestoreState(pdev, TRUE)), 0 when none is needed, -1
// when a needed level could not be opened (the caller gives up with FALSE;
// nothing of the level is left open).
LONG pdlSetClip(PdlPdev* pdev, CLIPOBJ* clip, RECTL* outBounds, const RECTL* objectBounds) noexcept;

BOOL pdlBeginEPSF(PdlPdev* pdev) noexcept;
BOOL pdlEndEPSF(PdlPdev* pdev) noexcept;

// The value times 256, truncated toward zero; saturated at the LONG range.
LONG pdlFloatToFixed8(FLOATL value) noexcept;

// True while the BEGIN_PATH/END_PATH escapes collect a path.
inline bool pdlCollectingPath(const PdlPdev* pdev) noexcept { return (pdev->flags2 & kPagePathEscapeOpen) != 0; }

}  // namespace pscore
