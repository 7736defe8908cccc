// Turning the recorded drawing of a page that is drawn a quarter or half
// turn round on its side. The DC's mapping mode is not used for a quarter
// turn: every coordinate is turned while it is played, bitmaps pixel by pixel,
// hatch and pattern brushes so that their patterns follow the page.
//
// A quarter turn of 90 degrees maps the logical point (x, y) (y downwards)
// to (y, P - x), one of 270 degrees to (P - y, x), P being the page's
// rotation pivot. Every turn is computed in wrapping 32-bit arithmetic.
#pragma once

#include "imposition/page_table.h"
#include "reader/player_context.h"

#include <win/bitmaps.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace player {

// The placement bits of the play flags, copied from the current page.
inline constexpr DWORD kPlayQuarterTurn = 0x01;  // the page is drawn a quarter turn
inline constexpr DWORD kPlayTurn90 = 0x02;       // that turn is 90 degrees (clear: 270)
inline constexpr DWORD kPlayHalfTurn = 0x04;     // the page is turned half round

inline bool jpPageTurned(const PlayerContext& ctx) { return (ctx.playFlags & kPlayQuarterTurn) != 0; }
// 90 or 270: the quarter turn of the current page.
inline int jpQuarterAngle(const PlayerContext& ctx) { return (ctx.playFlags & kPlayTurn90) ? 90 : 270; }

// Coordinates, for the quarter turn of the current page (the callers call
// them when the page is turned).
// A rectangle {left, top, right, bottom}, normalised after the turn.
RECT jpTurnRect(const PlayerContext& ctx, RECT rect);
// A box {x, y, width, height}: a blit's destination.
Box jpTurnBox(const PlayerContext& ctx, Box box);
// The same rule for the hairline a blit becomes.
Box jpTurnBoxShort(const PlayerContext& ctx, Box box);
// A point by the rule above with the given pivot (path points take the
// pivot in sixteenths).
POINT jpTurnPoint(const PlayerContext& ctx, POINT point, LONG pivot);
// A direction, without the pivot: 90 gives (y, -x), 270 (-y, x).
POINT jpTurnVector(const PlayerContext& ctx, POINT vector);

// The row length of a DIB row: bits rounded up to whole 32-bit words. 0 when
// the width is not positive or the row would not fit 32 bits.
DWORD jpDibStride(LONG width, WORD bitsPerPixel);

// A DIB's pixels turned by 90, 180 or 270 degrees (the rule above on its
// pixel grid, row 0 at the top). bits holds the rows (or the RLE data of a
// BI_RLE8 or BI_RLE4 bitmap, biSizeImage bytes of it at most). turned gets
// the new header: for a quarter turn the size exchanged and bottom-up, the
// resolutions exchanged; for a half turn the same size; BI_RGB unless it was
// BI_BITFIELDS, biSizeImage 0. The new bits are in a locked moveable global
// block of turnedBytes bytes (free it with jpGlobalFree); none when the
// header or bits are unusable or memory runs out.
BYTE* jpTurnDib(std::span<const BYTE> bits, const BITMAPINFOHEADER& header, BITMAPINFOHEADER& turned,
                DWORD& turnedBytes, int angle);
// jpTurnDib by the quarter turn of the current page.
BYTE* jpTurnPageDib(const PlayerContext& ctx, std::span<const BYTE> bits, const BITMAPINFOHEADER& header,
                    BITMAPINFOHEADER& turned, DWORD& turnedBytes);
// A moveable global block of bytes, locked; null when it cannot be had
// (more than 32 bits of bytes, or no memory).
BYTE* jpGlobalBlock(std::uint64_t bytes);
// Unlocks and frees a block of jpGlobalBlock, jpTurnDib or jpTurnPackedDib;
// null is allowed.
void jpGlobalFree(const void* block);

// Expands BI_RLE8 or BI_RLE4 data into |height| rows of stride bytes
// (destination holds at least that many), filled with 0xFF first. Every
// run, move and copy is clipped to the bitmap; expansion stops at the end
// of the bitmap or when fewer than two bytes of the data remain.
void jpExpandRle(std::span<BYTE> destination, std::span<const BYTE> rle, const BITMAPINFOHEADER& header,
                 std::size_t stride);

// A hatch style realised at one angle, for another: a turn other than a
// half turn exchanges horizontal with vertical and the two diagonals.
int jpTurnHatchStyle(int style, int realisedAngle, int wantedAngle);
// A packed DIB (headerBytes of header and colour table, then the bits)
// turned by 90, 180 or 270 degrees into a new locked moveable global
// block with the same header length: the turned header, the old colour
// table and the turned bits, its whole length in packedBytes when given.
// Null when the DIB is unusable or memory runs out; the old block is the
// caller's.
BYTE* jpTurnPackedDib(std::span<const BYTE> packed, DWORD headerBytes, int angle, DWORD* packedBytes = nullptr);

}  // namespace player
