// Feeds arbitrary bytes to SetWinMetaFileBits and plays what it accepts
// into a small memory DC, twice (two rectangles), reading the header back:
// records lying about their sizes must be refused or skipped, and the DC
// must come back as it was.
#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_drawing.h"
#include "win/metafiles.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HDC dc = [] {
        HDC made = CreateCompatibleDC(nullptr);
        SelectObject(made, CreateBitmap(64, 48, 1, 32, nullptr));
        return made;
    }();
    HENHMETAFILE emf = SetWinMetaFileBits(static_cast<UINT>(size), data, dc, nullptr);
    if (!emf) return 0;
    ENHMETAHEADER header;
    if (GetEnhMetaFileHeader(emf, sizeof header, &header) != sizeof header) std::abort();
    const RECT rects[] = {{0, 0, 64, 48}, {60, 40, -3, 2}};
    for (const RECT& rect : rects) {
        PlayEnhMetaFile(dc, emf, &rect);
        if (GetMapMode(dc) != MM_TEXT || GetTextColor(dc) != 0) std::abort();  // the DC's state came back
    }
    if (!DeleteEnhMetaFile(emf)) std::abort();
    return 0;
}
