// Bitmaps of the journal: colour tables (one record each, read once a job),
// bitmaps decoded from their coded data by the journal library's bounded
// decoders, and the blit record that draws them.
#pragma once

#include "reader/drawing_state.h"
#include "reader/player_context.h"

#include <win/bitmaps.h>

#include <vector>

namespace player {

// Record 29.
int jpPlayColorTable(PlayerContext& ctx);
// The colour table whose record lies at key: from the tables read, or read
// now from the journal (the file position is kept). Null when there is none.
const ColorTableNode* jpLoadColorTable(DWORD key, PlayerContext& ctx);
void jpFreeColorTables(PlayerContext& ctx);

// A bitmap read from the journal: its BITMAPINFO (the header and its colour
// entries) and its bits, and the source rectangle {0, 0, width, |height|}.
struct JournalBitmap {
    std::vector<BYTE> info;
    std::vector<BYTE> bits;
    RECT source{};

    bool empty() const { return info.size() < sizeof(BITMAPINFOHEADER); }
    BITMAPINFOHEADER& header() { return *reinterpret_cast<BITMAPINFOHEADER*>(info.data()); }
    const BITMAPINFOHEADER& header() const { return *reinterpret_cast<const BITMAPINFOHEADER*>(info.data()); }
    const BITMAPINFO* bitmapInfo() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
    DWORD colorCount() const { return static_cast<DWORD>((info.size() - sizeof(BITMAPINFOHEADER)) / sizeof(RGBQUAD)); }
    const RGBQUAD* colors() const { return bitmapInfo()->bmiColors; }
};

// Reads a bitmap header and its data at the file position; answers the
// error code (1 for a malformed bitmap: nothing is kept then).
int jpReadBitmap(PlayerContext& ctx, JournalBitmap& bitmap);
// Reverses the order of rows rows of stride bytes in place.
void jpFlipRows(DWORD rows, std::size_t stride, BYTE* bits);
void jpFreeBitmap(JournalBitmap& bitmap);
// A colour entry (stored 0x00RRGGBB) as a COLORREF.
inline COLORREF jpEntryColor(const RGBQUAD& entry) {
    return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
}

// Record 28.
int jpPlayBlit(PlayerContext& ctx);

}  // namespace player
