// Metafiles: a 16-bit Windows metafile converted to an enhanced metafile
// and played into a rectangle of a DC.
#pragma once

#include "win/types.h"

#pragma pack(push, 2)
// The Windows metafile's header, as its first 18 bytes hold it.
struct METAHEADER {
    WORD mtType;        // 1 in memory, 2 on disk
    WORD mtHeaderSize;  // in words: 9
    WORD mtVersion;     // 0x0300 (or 0x0100)
    DWORD mtSize;       // the whole metafile, in words
    WORD mtNoObjects;   // the object table's size
    DWORD mtMaxRecord;  // the largest record, in words
    WORD mtNoParameters;
};
#pragma pack(pop)
static_assert(sizeof(METAHEADER) == 18);

struct METAFILEPICT {
    LONG mm;
    LONG xExt;
    LONG yExt;
    HMETAFILE hMF;
};
using LPMETAFILEPICT = METAFILEPICT*;

#define EMR_HEADER 1
#define EMR_EOF 14
#define ENHMETA_SIGNATURE 0x464D4520u

struct ENHMETAHEADER {
    DWORD iType;  // EMR_HEADER
    DWORD nSize;  // sizeof(ENHMETAHEADER)
    RECT rclBounds;  // device units, inclusive
    RECT rclFrame;   // .01 millimetres, inclusive
    DWORD dSignature;  // ENHMETA_SIGNATURE
    DWORD nVersion;
    DWORD nBytes;
    DWORD nRecords;
    WORD nHandles;  // the object table's size, with the reserved index 0
    WORD sReserved;
    DWORD nDescription;
    DWORD offDescription;
    DWORD nPalEntries;
    SIZE szlDevice;       // the reference device, pixels
    SIZE szlMillimeters;  // and millimetres
    DWORD cbPixelFormat;
    DWORD offPixelFormat;
    DWORD bOpenGL;
    SIZE szlMicrometers;
};
using LPENHMETAHEADER = ENHMETAHEADER*;
static_assert(sizeof(ENHMETAHEADER) == 108);

// Windows metafile record functions.
#define META_EOF 0x0000
#define META_SAVEDC 0x001E
#define META_REALIZEPALETTE 0x0035
#define META_CREATEPALETTE 0x00F7
#define META_SETBKMODE 0x0102
#define META_SETMAPMODE 0x0103
#define META_SETROP2 0x0104
#define META_SETRELABS 0x0105
#define META_SETPOLYFILLMODE 0x0106
#define META_SETSTRETCHBLTMODE 0x0107
#define META_SETTEXTCHAREXTRA 0x0108
#define META_RESTOREDC 0x0127
#define META_SELECTOBJECT 0x012D
#define META_SETTEXTALIGN 0x012E
#define META_DIBCREATEPATTERNBRUSH 0x0142
#define META_DELETEOBJECT 0x01F0
#define META_CREATEPATTERNBRUSH 0x01F9
#define META_SETBKCOLOR 0x0201
#define META_SETTEXTCOLOR 0x0209
#define META_SETTEXTJUSTIFICATION 0x020A
#define META_SETWINDOWORG 0x020B
#define META_SETWINDOWEXT 0x020C
#define META_SETVIEWPORTORG 0x020D
#define META_SETVIEWPORTEXT 0x020E
#define META_OFFSETWINDOWORG 0x020F
#define META_OFFSETVIEWPORTORG 0x0211
#define META_LINETO 0x0213
#define META_MOVETO 0x0214
#define META_OFFSETCLIPRGN 0x0220
#define META_CREATEPENINDIRECT 0x02FA
#define META_CREATEFONTINDIRECT 0x02FB
#define META_CREATEBRUSHINDIRECT 0x02FC
#define META_POLYGON 0x0324
#define META_POLYLINE 0x0325
#define META_SCALEWINDOWEXT 0x0410
#define META_SCALEVIEWPORTEXT 0x0412
#define META_EXCLUDECLIPRECT 0x0415
#define META_INTERSECTCLIPRECT 0x0416
#define META_ELLIPSE 0x0418
#define META_RECTANGLE 0x041B
#define META_SETPIXEL 0x041F
#define META_TEXTOUT 0x0521
#define META_POLYPOLYGON 0x0538
#define META_ROUNDRECT 0x061C
#define META_PATBLT 0x061D
#define META_CREATEREGION 0x06FF
#define META_ARC 0x0817
#define META_PIE 0x081A
#define META_CHORD 0x0830
#define META_EXTTEXTOUT 0x0A32

// The Windows metafile's bytes as an enhanced metafile. hdcRef is the
// device the picture was made for (none: a memory DC's); without a
// METAFILEPICT, or with one whose mode is not MM_ISOTROPIC or
// MM_ANISOTROPIC with positive extents, the picture's frame is the whole
// reference surface. Null with ERROR_INVALID_DATA for bytes that are not
// a Windows metafile.
DX_API HENHMETAFILE SetWinMetaFileBits(UINT nSize, const BYTE* lpMeta16Data, HDC hdcRef, const METAFILEPICT* lpMFP) noexcept;
// Plays the picture with its window mapped onto the rectangle (logical
// units of hdc); the DC's state is as it was afterwards. Records of kinds
// the player does not know are skipped.
DX_API BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE hmf, const RECT* lprect) noexcept;
DX_API BOOL DeleteEnhMetaFile(HENHMETAFILE hmf) noexcept;
// The header's size without a buffer; else the bytes copied (at most nSize).
DX_API UINT GetEnhMetaFileHeader(HENHMETAFILE hemf, UINT nSize, LPENHMETAHEADER lpEnhMetaHeader) noexcept;
