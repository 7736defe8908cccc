// Application GDI for pictures: blits between DCs, DIBs drawn onto a DC,
// the stretching mode and colour adjustment they use, and gradient fills.
#pragma once

#include "win/engraster.h"
#include "win/gdi.h"

// The ROP4 of MaskBlt: the ROP3 where the mask is 1 (fore) in the low
// bits, the one where it is 0 (back) in the high byte, as MAKEROP4 builds it.
#define MAKEROP4(fore, back) ((((back) << 8) & 0xff000000u) | (fore))

#define CA_NEGATIVE 0x0001
#define CA_LOG_FILTER 0x0002

// A rectangle of the source DC onto the destination; a raster operation
// that reads no source takes a null source DC.
DX_API BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) noexcept;
// Source and destination extents may differ and be negative (a mirrored picture).
DX_API BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                       int hSrc, DWORD rop) noexcept;
// rop is a ROP4 (MAKEROP4); without a mask, its foreground ROP3 alone.
DX_API BOOL MaskBlt(HDC hdcDest, int xDest, int yDest, int width, int height, HDC hdcSrc, int xSrc, int ySrc,
                    HBITMAP hbmMask, int xMask, int yMask, DWORD rop) noexcept;
// A DIB's source rectangle (pixels, y from the DIB's lower left for a
// bottom-up DIB) onto the destination rectangle; the rows it drew, or 0.
DX_API int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                         int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) noexcept;
// Scan lines StartScan .. StartScan + cLines of a DIB, unstretched; the
// number of lines drawn, or 0.
DX_API int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                             UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse) noexcept;

// The previous mode, or 0 for a bad mode.
DX_API int SetStretchBltMode(HDC hdc, int mode) noexcept;
DX_API int GetStretchBltMode(HDC hdc) noexcept;
DX_API BOOL SetColorAdjustment(HDC hdc, const COLORADJUSTMENT* lpca) noexcept;
DX_API BOOL GetColorAdjustment(HDC hdc, COLORADJUSTMENT* lpca) noexcept;

// Rectangles (GRADIENT_FILL_RECT_H/V) or triangles coloured between their
// vertices, in logical coordinates.
DX_API BOOL GradientFill(HDC hdc, TRIVERTEX* pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh, ULONG ulMode) noexcept;
