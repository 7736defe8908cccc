// Record 28: a blit, with a source bitmap, a mask or the brush alone. On a
// reduced page a one-pixel-wide fill becomes a pen line (a blit that thin
// can vanish when scaled); same-size monochrome bitmaps go through a memory
// DC so that the DC's text and background colours give them their colours.
#include "drawing/brushes_pens.h"
#include "drawing/clip_selection.h"
#include "imposition/gdi_table.h"
#include "drawing/journal_bitmaps.h"
#include "reader/journal_reader.h"
#include "drawing/raster_operations.h"
#include "drawing/turning.h"

#include <journal/record_parts.h>

#include <cstring>

namespace player {
namespace {

using journal::BlitHead;

// What a blit takes, given back in the reverse order on every way out.
class BlitState {
public:
    BlitState(PlayerContext& ctx, const BlitHead& head) : ctx_(ctx), head_(head), gdi_(*ctx.gdi) {}
    BlitState(const BlitState&) = delete;
    BlitState& operator=(const BlitState&) = delete;
    ~BlitState() {
        if (adjusted_) gdi_.setColorAdjustment(ctx_.printerDC, &savedAdjustment_);
        jpGlobalFree(turnedSource_);
        jpGlobalFree(turnedMask_);
        if (brushSelected_) jpBrushDeselect(ctx_, head_.brush);
    }

    // The brush the record names, and the colour of a solid one.
    bool selectBrush() {
        if (head_.brush == 0) return true;
        if (jpSelectBrush(ctx_, head_.brush) != 0) return false;
        brushSelected_ = true;
        if (const BrushDef* brush = jpBrushFind(ctx_, head_.brush); brush && brush->kind == kBrushDefSolid) {
            solidBrush_ = true;
            brushColour_ = brush->colour;
        }
        return true;
    }
    bool adjustColours() {
        std::vector<BYTE> bytes;
        if (!jpReadBytes(ctx_, sizeof(COLORADJUSTMENT), bytes)) return false;
        COLORADJUSTMENT recorded;
        std::memcpy(&recorded, bytes.data(), sizeof recorded);
        gdi_.getColorAdjustment(ctx_.printerDC, &savedAdjustment_);
        gdi_.setColorAdjustment(ctx_.printerDC, &recorded);
        adjusted_ = true;
        return true;
    }
    // A bitmap turned with the page: its header replaced, its bits kept here.
    bool turn(JournalBitmap& bitmap, BYTE*& turned, DWORD& bytes) {
        BITMAPINFOHEADER header;
        turned = jpTurnPageDib(ctx_, bitmap.bits, bitmap.header(), header, bytes);
        if (!turned) return false;
        bitmap.header() = header;
        return true;
    }
    bool turnSource() { return turn(source, turnedSource_, turnedSourceBytes_); }
    bool turnMask() { return turn(mask, turnedMask_, turnedMaskBytes_); }
    const void* sourceBits() const { return turnedSource_ ? turnedSource_ : source.bits.data(); }
    const void* maskBits() const { return turnedMask_ ? turnedMask_ : mask.bits.data(); }

    bool solidBrush() const { return solidBrush_; }
    COLORREF brushColour() const { return brushColour_; }

    JournalBitmap source;
    JournalBitmap mask;

private:
    PlayerContext& ctx_;
    const BlitHead& head_;
    const PlayerGdi& gdi_;
    bool brushSelected_ = false;
    bool solidBrush_ = false;
    COLORREF brushColour_ = 0;
    bool adjusted_ = false;
    COLORADJUSTMENT savedAdjustment_{};
    BYTE* turnedSource_ = nullptr;
    BYTE* turnedMask_ = nullptr;
    DWORD turnedSourceBytes_ = 0, turnedMaskBytes_ = 0;
};

// The destination and source boxes of the record, turned with the page.
struct BlitBoxes {
    Box destination;
    Box source;
    POINT maskOrigin;
};

BlitBoxes boxesOf(const PlayerContext& ctx, const BlitHead& h) {
    BlitBoxes b{{h.destination[0], h.destination[1], h.destination[2], h.destination[3]},
                {h.source[0], h.source[1], h.source[2], h.source[3]},
                {h.maskOrigin[0], h.maskOrigin[1]}};
    if (jpPageTurned(ctx)) {
        b.destination = jpTurnBox(ctx, b.destination);
        b.source = {b.source.y, b.source.x, b.source.height, b.source.width};
        b.maskOrigin = {b.maskOrigin.y, b.maskOrigin.x};
    }
    return b;
}

int stretchModeOf(BYTE flags) {
    const int mode = flags >> journal::kBlitStretchModeShift;
    return mode >= 1 && mode <= 4 ? mode : COLORONCOLOR;
}

// A thin fill on a reduced page: a pen line in white, black or the brush's colour.
bool isHairline(const PlayerContext& ctx, const BlitHead& h, DWORD rop, const BlitState& state) {
    if (ctx.pageScaleX >= 1000 && ctx.pageScaleY >= 1000) return false;
    if (h.destination[2] != 1 && h.destination[3] != 1) return false;
    return rop == WHITENESS || rop == BLACKNESS || (rop == PATCOPY && state.solidBrush());
}

void drawHairline(PlayerContext& ctx, const BlitHead& h, DWORD rop, const BlitState& state) {
    const PlayerGdi& gdi = *ctx.gdi;
    const COLORREF colour = rop == WHITENESS ? RGB(255, 255, 255) : rop == BLACKNESS ? RGB(0, 0, 0) : state.brushColour();
    gdi.saveDC(ctx.printerDC);
    const HPEN pen = gdi.createPen(PS_SOLID, 1, colour);
    const HGDIOBJ before = pen ? gdi.selectObject(ctx.printerDC, pen) : nullptr;
    Box line{h.destination[0], h.destination[1], h.destination[2], h.destination[3]};
    if (jpPageTurned(ctx)) line = jpTurnBoxShort(ctx, line);
    gdi.moveToEx(ctx.printerDC, line.x, line.y, nullptr);
    gdi.lineTo(ctx.printerDC, line.x + line.width, line.y + line.height);
    if (pen) {
        gdi.selectObject(ctx.printerDC, before);
        gdi.deleteObject(pen);
    }
    gdi.restoreDC(ctx.printerDC, -1);
}

int stretchBits(PlayerContext& ctx, const BlitBoxes& b, const void* bits, const BITMAPINFO* info, DWORD rop) {
    const Box& d = b.destination;
    const Box& s = b.source;
    if (ctx.gdi->stretchDIBits(ctx.printerDC, d.x, d.y, d.width, d.height, s.x, s.y, s.width, s.height, bits, info,
                               DIB_RGB_COLORS, rop) == static_cast<int>(GDI_ERROR))
        return ctx.fail();
    return ctx.error();
}

// A monochrome bitmap drawn at its own size: its 0 pixels in the text
// colour, its 1 pixels in the background colour, as a monochrome source
// is drawn on a colour DC.
int blitMonochrome(PlayerContext& ctx, const BlitBoxes& b, BlitState& state, DWORD rop) {
    const PlayerGdi& gdi = *ctx.gdi;
    JournalBitmap& bitmap = state.source;
    const LONG rows = bitmap.header().biHeight < 0 ? -bitmap.header().biHeight : bitmap.header().biHeight;
    const HBITMAP mono = gdi.createBitmap(bitmap.header().biWidth, rows, 1, 1, nullptr);
    if (!mono) return ctx.fail();
    RGBQUAD* entries = reinterpret_cast<RGBQUAD*>(bitmap.info.data() + sizeof(BITMAPINFOHEADER));
    const RGBQUAD recorded[2] = {entries[0], entries[1]};
    entries[0] = {0, 0, 0, 0};
    entries[1] = {255, 255, 255, 0};
    gdi.setDIBits(ctx.printerDC, mono, 0, static_cast<UINT>(rows), state.sourceBits(), bitmap.bitmapInfo(),
                  DIB_RGB_COLORS);
    entries[0] = recorded[0];
    entries[1] = recorded[1];
    int code = ctx.error();
    if (const HDC memory = gdi.createCompatibleDC(ctx.printerDC)) {
        const HGDIOBJ before = gdi.selectObject(memory, mono);
        const COLORREF text = gdi.setTextColor(ctx.printerDC, jpEntryColor(recorded[0]));
        const COLORREF back = gdi.setBkColor(ctx.printerDC, jpEntryColor(recorded[1]));
        const Box& d = b.destination;
        if (!gdi.bitBlt(ctx.printerDC, d.x, d.y, d.width, d.height, memory, b.source.x, b.source.y, rop))
            code = stretchBits(ctx, b, state.sourceBits(), bitmap.bitmapInfo(), rop);
        gdi.setTextColor(ctx.printerDC, text);
        gdi.setBkColor(ctx.printerDC, back);
        gdi.selectObject(memory, before);
        gdi.deleteDC(memory);
    }
    gdi.deleteObject(mono);
    return code;
}

// A bitmap as a GDI bitmap: a DIB section of its format with its bits.
HBITMAP sectionOf(const PlayerGdi& gdi, HDC dc, const JournalBitmap& bitmap, const void* bits) {
    void* sectionBits = nullptr;
    const HBITMAP section = gdi.createDIBSection(dc, bitmap.bitmapInfo(), DIB_RGB_COLORS, &sectionBits, nullptr, 0);
    if (!section || !sectionBits) return section;
    const BITMAPINFOHEADER& h = bitmap.header();
    const std::size_t bytes = std::size_t{jpDibStride(h.biWidth, h.biBitCount)} * static_cast<DWORD>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    std::memcpy(sectionBits, bits, bytes);
    return section;
}

// A blit through a mask: the source in a memory DC like the printer's,
// the mask a monochrome bitmap.
int blitMasked(PlayerContext& ctx, const BlitHead& h, const BlitBoxes& b, BlitState& state) {
    const PlayerGdi& gdi = *ctx.gdi;
    const BITMAPINFOHEADER& m = state.mask.header();
    const LONG maskRows = m.biHeight < 0 ? -m.biHeight : m.biHeight;
    const HBITMAP mask = gdi.createBitmap(m.biWidth, maskRows, 1, 1, nullptr);
    const HDC memory = gdi.createCompatibleDC(ctx.printerDC);
    const HBITMAP source = memory && !state.source.empty() ? sectionOf(gdi, memory, state.source, state.sourceBits())
                                                          : nullptr;
    int code = ctx.error();
    if (!mask || !memory || (!state.source.empty() && !source)) {
        code = ctx.fail();
    } else {
        gdi.setDIBits(ctx.printerDC, mask, 0, static_cast<UINT>(maskRows), state.maskBits(), state.mask.bitmapInfo(),
                      DIB_RGB_COLORS);
        const HGDIOBJ before = source ? gdi.selectObject(memory, source) : nullptr;
        const DWORD rop4 = MAKEROP4(jpRasterOperation(static_cast<BYTE>(h.rop4)),
                                    jpRasterOperation(static_cast<BYTE>(h.rop4 >> 8)));
        const Box& d = b.destination;
        if (!gdi.maskBlt(ctx.printerDC, d.x, d.y, d.width, d.height, source ? memory : nullptr, b.source.x,
                         b.source.y, mask, b.maskOrigin.x, b.maskOrigin.y, rop4))
            code = ctx.fail();
        if (source) gdi.selectObject(memory, before);
    }
    if (memory) gdi.deleteDC(memory);
    if (source) gdi.deleteObject(source);
    if (mask) gdi.deleteObject(mask);
    return code;
}

int draw(PlayerContext& ctx, const BlitHead& h, BlitState& state) {
    if ((h.flags & journal::kBlitColorAdjust) && !state.adjustColours()) return ctx.fail();
    if ((h.flags & journal::kBlitSource) && jpReadBitmap(ctx, state.source) != 0) return ctx.error();
    if (h.flags & journal::kBlitMask) {
        if (jpReadBitmap(ctx, state.mask) != 0) return ctx.error();
        if (jpPageTurned(ctx) && ((!state.source.empty() && !state.turnSource()) || !state.turnMask()))
            return ctx.fail();
        return blitMasked(ctx, h, boxesOf(ctx, h), state);
    }
    const DWORD rop = jpBlitRasterOperation(h.rop4);
    ctx.gdi->setStretchBltMode(ctx.printerDC, stretchModeOf(h.flags));
    if (isHairline(ctx, h, rop, state)) {
        drawHairline(ctx, h, rop, state);
        return ctx.error();
    }
    const BlitBoxes b = boxesOf(ctx, h);
    if (state.source.empty()) {
        const Box& d = b.destination;
        if (!ctx.gdi->bitBlt(ctx.printerDC, d.x, d.y, d.width, d.height, nullptr, 0, 0, rop)) return ctx.fail();
        return ctx.error();
    }
    if (jpPageTurned(ctx) && !state.turnSource()) return ctx.fail();
    const BITMAPINFOHEADER& s = state.source.header();
    const LONG rows = s.biHeight < 0 ? -s.biHeight : s.biHeight;
    if (s.biBitCount == 1 && b.source.width == b.destination.width && b.source.height == b.destination.height &&
        rows > 0)
        return blitMonochrome(ctx, b, state, rop);
    return stretchBits(ctx, b, state.sourceBits(), state.source.bitmapInfo(), rop);
}

}  // namespace

int jpPlayBlit(PlayerContext& ctx) {
    BlitHead head;
    if (!jpReadPart(ctx, head)) return ctx.fail();
    if (jpSelectClip(ctx, head.clip) != 0) return ctx.fail();
    BlitState state(ctx, head);
    if (!state.selectBrush()) return ctx.error() != 0 ? ctx.error() : ctx.fail();
    return draw(ctx, head, state);
}

}  // namespace player
