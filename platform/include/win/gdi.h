// Application GDI for printer DCs: creating, resetting and deleting a DC,
// the document and page calls, escapes and the device capabilities.
#pragma once

#include "win/devmode.h"
#include "win/gdi_drawing.h"
#include "win/types.h"

#define LF_FACESIZE 32

struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
using PLOGFONTW = LOGFONTW*;
using LPLOGFONTW = LOGFONTW*;
static_assert(sizeof(LOGFONTW) == 92);

struct DOCINFOW {
    int cbSize;
    LPCWSTR lpszDocName;
    LPCWSTR lpszOutput;
    LPCWSTR lpszDatatype;
    DWORD fwType;
};
using LPDOCINFOW = DOCINFOW*;

#define DI_APPBANDING 0x00000001u
#define DI_ROPS_READ_DESTINATION 0x00000002u

// Answers of the page and document calls.
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

using ABORTPROC = BOOL (*)(HDC hdc, int iError);

// Escapes GDI answers or passes on.
#define NEWFRAME 1
#define ABORTDOC 2
#define NEXTBAND 3
#define SETCOLORTABLE 4
#define GETCOLORTABLE 5
#define FLUSHOUTPUT 6
#define DRAFTMODE 7
#define QUERYESCSUPPORT 8
#define SETABORTPROC 9
#define STARTDOC 10
#define ENDDOC 11
#define GETPHYSPAGESIZE 12
#define GETPRINTINGOFFSET 13
#define GETSCALINGFACTOR 14
#define SETCOPYCOUNT 17
#define PASSTHROUGH 19
#define GETTECHNOLOGY 20
#define GETEXTENDEDTEXTMETRICS 256
#define GETFACENAME 513
#define DOWNLOADFACE 514
#define POSTSCRIPT_DATA 37
#define POSTSCRIPT_IGNORE 38
#define GETDEVICEUNITS 42
#define EPSPRINTING 33
#define POSTSCRIPT_PASSTHROUGH 4115
#define ENCAPSULATED_POSTSCRIPT 4116
#define POSTSCRIPT_IDENTIFY 4117
#define POSTSCRIPT_INJECTION 4118
#define CHECKJPEGFORMAT 4119
#define CHECKPNGFORMAT 4120
#define GET_PS_FEATURESETTING 4121
#define BEGIN_PATH 4096
#define CLIP_TO_PATH 4097
#define END_PATH 4098
#define DOWNLOADHEADER 4111
#define SPCLPASSTHROUGH2 4568

// GetDeviceCaps indexes.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define SCALINGFACTORX 114
#define SCALINGFACTORY 115
#define VREFRESH 116
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
#define BLTALIGNMENT 119
#define SHADEBLENDCAPS 120
#define COLORMGMTCAPS 121

// Technologies.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_RASCAMERA 3
#define DT_CHARSTREAM 4
#define DT_METAFILE 5
#define DT_DISPFILE 6

// Raster capabilities.
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

// A printer DC: lpszDevice names the printer, lpszOutput is kept for the
// document, lpInitData may be a public-only DEVMODE; the driver merges it
// with the printer's settings. lpszDriver is ignored (as on Windows NT)
// unless it is "DISPLAY": then the DC is the screen's (1024 x 768, 96
// pixels an inch, 32 bits a pixel), which measures, builds paths and reads
// outlines but has no pixels to draw on, the window system being headless.
DX_API HDC CreateDCW(LPCWSTR lpszDriver, LPCWSTR lpszDevice, LPCWSTR lpszOutput, const DEVMODEW* lpInitData) noexcept;
// An information context: no surface, no documents; "DISPLAY" as for CreateDCW.
DX_API HDC CreateICW(LPCWSTR lpszDriver, LPCWSTR lpszDevice, LPCWSTR lpszOutput, const DEVMODEW* lpInitData) noexcept;
// The DC itself on success, null otherwise. Not inside a page.
DX_API HDC ResetDCW(HDC hdc, const DEVMODEW* lpInitData) noexcept;
DX_API BOOL DeleteDC(HDC hdc) noexcept;

// The job id (> 0), or SP_ERROR with the last error.
DX_API int StartDocW(HDC hdc, const DOCINFOW* lpdi) noexcept;
DX_API int StartPage(HDC hdc) noexcept;
DX_API int EndPage(HDC hdc) noexcept;
DX_API int EndDoc(HDC hdc) noexcept;
DX_API int AbortDoc(HDC hdc) noexcept;
DX_API int SetAbortProc(HDC hdc, ABORTPROC lpAbortProc) noexcept;

DX_API int ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) noexcept;
DX_API int Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut) noexcept;
// Passes a drawing escape to the driver's DrvDrawEscape, clipped to the page.
DX_API int DrawEscape(HDC hdc, int iEscape, int cjIn, LPCSTR lpIn) noexcept;
DX_API int GetDeviceCaps(HDC hdc, int index) noexcept;

// Image colour management. This GDI manages no colours: ICM_OFF succeeds and
// changes nothing, ICM_QUERY answers ICM_OFF, ICM_ON fails.
#define ICM_OFF 1
#define ICM_ON 2
#define ICM_QUERY 3
#define ICM_DONE_OUTSIDEDC 4
DX_API int SetICMMode(HDC hdc, int mode) noexcept;

