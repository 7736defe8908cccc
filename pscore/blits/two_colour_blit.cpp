// Masking raster operations of an 8- or 24-bit source that holds only white
// and one other colour: painted as one image mask in that colour, white
// leaving the page as it is. A source of more colours goes to the engine.
#include "blits/blit_parts.h"

#include <algorithm>
#include <cstring>

#include <finishing/private_heap.h>
#include "access/settings_by_id.h"
#include "filters/image_filters.h"
#include "gstate/graphics_state.h"
#include "images/data_comments.h"
#include "images/image_parts.h"
#include "images/image_writer.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"

namespace pscore {
namespace {

constexpr ULONG kTableEntries = 256;
constexpr DWORD kMaskChunk = 32;  // bytes of mask handed to the stages at once

struct Rgb {
    BYTE red, green, blue;
    bool operator==(const Rgb&) const = default;
    bool white() const { return red == 255 && green == 255 && blue == 255; }
};

// The colour table of one pass, freed with it.
struct PassTable {
    BYTE* entries = nullptr;
    PassTable() = default;
    PassTable(const PassTable&) = delete;
    PassTable& operator=(const PassTable&) = delete;
    ~PassTable() {
        if (entries) jfHeapFree(entries);
    }
};

// The pixels a pass reads: the source rectangle, checked once against the
// bitmap, and the table of an 8-bit source.
struct SourcePixels {
    const BYTE* first;  // the rectangle's first pixel
    LONG delta;
    LONG bytesPerPixel;  // 1 or 3
    LONG width, height;
    const BYTE* table;

    Rgb at(LONG x, LONG y) const {
        const BYTE* p = first + static_cast<LONGLONG>(delta) * y + static_cast<LONGLONG>(x) * bytesPerPixel;
        if (bytesPerPixel == 3) return Rgb{p[2], p[1], p[0]};
        const BYTE* entry = table + 3 * static_cast<size_t>(*p);
        return Rgb{entry[0], entry[1], entry[2]};
    }
};

// Raises a negative source start to 0 and cuts the extent to the bitmap;
// the destination loses the pixels cut, so every pixel keeps its place.
void cutAxis(LONG& start, LONG& extent, LONG limit, LONG& low, LONG& high) {
    if (start < 0) {
        const LONGLONG cut = -static_cast<LONGLONG>(start);
        if (cut >= extent) {
            extent = 0;
        } else {
            extent -= static_cast<LONG>(cut);
            low += static_cast<LONG>(cut);
        }
        start = 0;
    }
    const LONG room = start >= limit ? 0 : limit - start;
    if (extent > room) extent = room;
    high = low + (extent > 0 ? extent : 0);
}

// The cut rectangle's rows, inside the bitmap and, when its extent is
// known, inside its bits; false for an empty rectangle or rows that do not
// fit the bitmap.
bool sourcePixels(const SURFOBJ& s, LONG bytesPerPixel, const POINTL& at, LONG width, LONG height,
                  SourcePixels& out) {
    if (!s.pvScan0 || width <= 0 || height <= 0) return false;
    const LONGLONG stride = s.lDelta < 0 ? -static_cast<LONGLONG>(s.lDelta) : s.lDelta;
    const LONGLONG rowBytes = static_cast<LONGLONG>(width) * bytesPerPixel;
    if (stride < static_cast<LONGLONG>(s.sizlBitmap.cx) * bytesPerPixel) return false;
    const BYTE* first = static_cast<const BYTE*>(s.pvScan0) + static_cast<LONGLONG>(s.lDelta) * at.y +
                        static_cast<LONGLONG>(at.x) * bytesPerPixel;
    if (s.pvBits && s.cjBits != 0) {
        const BYTE* begin = static_cast<const BYTE*>(s.pvBits);
        const BYTE* last = first + static_cast<LONGLONG>(s.lDelta) * (height - 1);
        const BYTE* low = s.lDelta < 0 ? last : first;
        const BYTE* high = (s.lDelta < 0 ? first : last) + rowBytes;
        if (low < begin || high > begin + s.cjBits) return false;
    }
    out = SourcePixels{first, s.lDelta, bytesPerPixel, width, height, nullptr};
    return true;
}

// One pass's view of the source, with its own colour table for 8 bits.
bool openPass(const TwoColourCall& call, PassTable& table, SourcePixels& pixels, RECTL& destination) {
    const SURFOBJ* s = call.source;
    if (!s || s->iType != STYPE_BITMAP) return false;
    const LONG bytesPerPixel = s->iBitmapFormat == BMF_8BPP ? 1 : s->iBitmapFormat == BMF_24BPP ? 3 : 0;
    if (bytesPerPixel == 0) return false;
    POINTL at = call.sourcePoint;
    destination = call.destination;
    const LONGLONG wide = LONGLONG{destination.right} - destination.left;
    const LONGLONG high = LONGLONG{destination.bottom} - destination.top;
    if (wide <= 0 || high <= 0) return false;
    LONG width = static_cast<LONG>(std::min<LONGLONG>(wide, 0x7FFFFFFF));
    LONG height = static_cast<LONG>(std::min<LONGLONG>(high, 0x7FFFFFFF));
    cutAxis(at.x, width, s->sizlBitmap.cx, destination.left, destination.right);
    cutAxis(at.y, height, s->sizlBitmap.cy, destination.top, destination.bottom);
    if (!sourcePixels(*s, bytesPerPixel, at, width, height, pixels)) return false;
    if (bytesPerPixel == 1) {
        table.entries = pdlPackRgbTable(kTableEntries, call.xlate);
        if (!table.entries) return false;
        pixels.table = table.entries;
    }
    return true;
}

// White and at most one other colour; that colour in scan.
bool checkColours(const SourcePixels& pixels, TwoColourScan& scan) {
    scan.colourFound = false;
    for (LONG y = 0; y < pixels.height; ++y) {
        for (LONG x = 0; x < pixels.width; ++x) {
            const Rgb c = pixels.at(x, y);
            if (c.white()) continue;
            const Rgb known{scan.red, scan.green, scan.blue};
            if (scan.colourFound && !(c == known)) return false;
            scan.colourFound = true;
            scan.red = c.red, scan.green = c.green, scan.blue = c.blue;
        }
    }
    return true;
}

BYTE adjusted(const PdlGraphicsState* gs, const std::array<BYTE, 256>& table, BYTE value) {
    return gs && gs->fColourAdjust ? table[value] : value;
}

bool writeColour(PdlPdev* pdev, const TwoColourScan& scan) {
    const PdlGraphicsState* gs = pdev->pGraphicsState;
    const ColourAdjustment* a = gs ? &gs->colourAdjust : nullptr;
    const BYTE red = a ? adjusted(gs, a->red, scan.red) : scan.red;
    const BYTE green = a ? adjusted(gs, a->green, scan.green) : scan.green;
    const BYTE blue = a ? adjusted(gs, a->blue, scan.blue) : scan.blue;
    return pdlFormat(pdev, "%d 256 div %d 256 div %d 256 div r\n", red, green, blue) >= 0;
}

// The clip, the colour and the header with its data comment, written under
// the pushed stages; the clip level opened in level.
bool writeHead(PdlPdev* pdev, const TwoColourCall& call, const RECTL& d, const SourcePixels& pixels,
               const TwoColourScan& scan, BOOL keepColour, DWORD encoding, LONG& level) {
    level = pdlSetClip(pdev, call.clip, nullptr, &d);
    if (level < 0) return false;
    if (!keepColour && !writeColour(pdev, scan)) return false;
    const BOOL smooth = settings::fBitmapSmoothing(pdev) != 0;
    const DWORD stages = encoding & (kImageRunLength | kImageAscii85 | kImageQuoting | kImageLzw | kImageFlate);
    return pdlFormat(pdev, "%l %l %d %l %l %l %l %b [%d %d] %d bi\n", pixels.width, pixels.height, 1,
                     d.right - d.left, d.bottom - d.top, d.left, d.top, smooth, 0, 1,
                     pdlImageProcIndex(encoding)) >= 0 &&
           pdlBeginData(pdev, pixels.height, pdlImageRowBytes(pixels.width, 1),
                        stages ? static_cast<LONG>(stages) : kDataBinary, 5) &&
           pdlFormat(pdev, "imsk\n") >= 0;
}

// The rows as bits, 1 for white, each row's unused low bits set. A failed
// chunk is kept and refuses the rest: the output answers once, at the end.
bool writeMask(PdlPdev* pdev, const SourcePixels& pixels) {
    BYTE chunk[kMaskChunk];
    DWORD used = 0;
    auto put = [&](BYTE b) {
        chunk[used++] = b;
        if (used < kMaskChunk) return;
        used = 0;
        pdlWrite(pdev, chunk, kMaskChunk, kModeKeep);
    };
    for (LONG y = 0; y < pixels.height; ++y) {
        BYTE bits = 0;
        LONG x = 0;
        for (; x < pixels.width; ++x) {
            bits = static_cast<BYTE>(bits << 1 | (pixels.at(x, y).white() ? 1 : 0));
            if (x % 8 == 7) {
                put(bits);
                bits = 0;
            }
        }
        if (x % 8 != 0) {
            const int unused = 8 - x % 8;
            put(static_cast<BYTE>(bits << unused | ((1 << unused) - 1)));
        }
    }
    if (used != 0) pdlWrite(pdev, chunk, used, kModeKeep);
    return pdlOutputOk(pdev);
}

// The emit pass once the table and the source are had: nothing is written
// before the stages are pushed.
BOOL emitMask(PdlPdev* pdev, const TwoColourCall& call, const RECTL& d, const SourcePixels& pixels,
              const TwoColourScan& scan, BOOL keepColour, BOOL& declined) {
    if (!pdlEnsureProcsets(pdev, kProcsetBwImage | kProcsetUtilities) || !pdlEnsurePageBegun(pdev) ||
        !pdlSetOutputMode(pdev, kModeGenerator)) {
        return FALSE;
    }
    DWORD encoding = pdlImageEncoding(pdev, pixels.width, pixels.height, 1);
    if (encoding & kImageDct) encoding = (encoding & ~static_cast<DWORD>(kImageDct)) | kImageRunLength;
    bool pushed = false;
    FilterStage* mark = pdlPushImageFilters(pdev, encoding, nullptr, pushed);
    if (!pushed) {
        declined = TRUE;
        return FALSE;
    }
    LONG level = 0;
    bool headWritten;
    {
        UnderStages under(pdev, mark);
        headWritten = writeHead(pdev, call, d, pixels, scan, keepColour, encoding, level);
    }
    bool ok = headWritten && writeMask(pdev, pixels);
    // Without the head the stages took nothing: their end marks would stand alone.
    ok = (headWritten ? pdlPopFilters(pdev, mark) : pdlDropFilters(pdev, mark)) && ok;
    ok = ok && pdlEndData(pdev) && pdlFormat(pdev, "\nei\n") >= 0;
    if (pdev->pGraphicsState) pdev->pGraphicsState->cache.fColourValid = 0;
    if (level == 1 && !pdlRestoreState(pdev, TRUE)) ok = false;
    return ok ? TRUE : FALSE;
}

}  // namespace

BYTE* pdlPackRgbTable(ULONG count, XLATEOBJ* xlate) noexcept {
    if (!xlate || !xlate->pulXlate || count == 0) return nullptr;
    auto* table = static_cast<BYTE*>(jfHeapAlloc(3 * static_cast<SIZE_T>(count)));
    if (!table) return nullptr;
    std::memset(table, 0, 3 * static_cast<size_t>(count));
    const ULONG entries = xlate->cEntries < count ? xlate->cEntries : count;
    for (ULONG i = 0; i < entries; ++i) {
        const ULONG colour = xlate->pulXlate[i];
        table[3 * i] = static_cast<BYTE>(colour);
        table[3 * i + 1] = static_cast<BYTE>(colour >> 8);
        table[3 * i + 2] = static_cast<BYTE>(colour >> 16);
    }
    return table;
}

BOOL pdlTwoColourMask(PdlPdev* pdev, const TwoColourCall& call, BOOL check, BOOL keepColour, TwoColourScan& scan,
                      BOOL& declined) noexcept {
    declined = TRUE;
    if (!pdev) return FALSE;
    PassTable table;
    SourcePixels pixels{};
    RECTL destination{};
    if (!openPass(call, table, pixels, destination)) return FALSE;
    if (check) {
        if (!checkColours(pixels, scan)) return FALSE;
        declined = FALSE;
        return TRUE;
    }
    declined = FALSE;
    // An all-white source leaves the page as it is.
    if (!scan.colourFound) return TRUE;
    return emitMask(pdev, call, destination, pixels, scan, keepColour, declined);
}

BOOL pdlTwoColourBlit(PdlPdev* pdev, const BlitCall& call, BOOL keepColour, BOOL& declined) noexcept {
    declined = TRUE;
    if (!call.targetRect || !call.sourcePoint) return FALSE;
    const TwoColourCall pass{call.source, *call.sourcePoint, *call.targetRect, call.xlate, call.clip};
    TwoColourScan scan;
    if (!pdlTwoColourMask(pdev, pass, TRUE, keepColour, scan, declined)) return FALSE;
    return pdlTwoColourMask(pdev, pass, FALSE, keepColour, scan, declined);
}

}  // namespace pscore
