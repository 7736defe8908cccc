// Bitmaps as PostScript images: a rectangle of a GDI bitmap in any format the
// engine hands a printer driver, translated to device colours, written for
// the image procset's "bi" and sent through the image encoding stages. The
// blits call it; the brush fill sends its procsets by the same rule.
#pragma once

#include "pdev/pdl_pdev.h"
#include <win/winddi.h>

namespace pscore {

// Job flags (PdlPdev::flags) the blit code sets around an image.
enum PdlImageJobFlag : DWORD {
    kJobAndRasterOp = 0x10,             // an AND-type raster operation is in force
    kJobInvertingRasterOp = 0x20,       // an inverting raster operation is in force
    kJobOneBitImageAsMask = 0x40000000, // paint the next one-bit image as a mask
};

// The procsets pdlEnsureProcsets sends.
enum PdlProcsetMask : DWORD {
    kProcsetUtilities = 0x200,  // ZEL_WinNT_Utils (its EPS form in EPS output)
    kProcsetPattern = 0x400,    // ZEL_WinNT_Pattern
    kProcsetBwImage = 0x800,    // ZEL_WinNT_BW_Images
    kProcsetReencode = 0x1000,  // ZEL_WinNT_Reencode (the Latin reencoding of device fonts)
    kProcsetType42 = 0x2000,    // QUBA_Type42 (downloaded Type 42 fonts)
};

// Sends, once per job state, each procset of mask that is not yet sent;
// FALSE when one cannot be sent.
BOOL pdlEnsureProcsets(PdlPdev* pdev, DWORD mask) noexcept;

// Paints width x height pixels of source from origin into destination,
// inside clip. A source rectangle reaching outside the bitmap is cut, and
// the destination shrinks in proportion, so the picture keeps its place and
// scale. The AND and inverting raster-operation flags are cleared
// afterwards in every case. TRUE for an empty rectangle; FALSE when the
// image cannot be painted, with no image data written.
BOOL pdlClipAndEmitImage(PdlPdev* pdev, CLIPOBJ* clip, SURFOBJ* source, LONG width, LONG height, const POINTL* origin,
                         const RECTL* destination, XLATEOBJ* xlate) noexcept;

// TRUE when rows rows of rowBytes bytes each, the first at first and the
// others lDelta apart, lie inside the bitmap's bits; TRUE also for a bitmap
// that states no extent (no pvBits or no cjBits).
BOOL pdlRowsInsideBits(const SURFOBJ& bitmap, const BYTE* first, LONG rowBytes, LONG rows) noexcept;

// The image itself, origin and size already inside the bitmap. FALSE, with
// nothing written after the procsets, for an unsupported format, a 16-bit
// source without a translation, a one-bit source without a two-entry table,
// a bitmap whose stride or size disagree, or a buffer or stage that cannot
// be had.
BOOL pdlEmitImage(PdlPdev* pdev, SURFOBJ* source, LONG width, LONG height, const POINTL* origin,
                  const RECTL* destination, XLATEOBJ* xlate) noexcept;

}  // namespace pscore
