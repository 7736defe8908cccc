// Reading a text record and setting the DC up for it.
#include "drawing/clip_selection.h"
#include "reader/file_access.h"
#include "imposition/gdi_table.h"
#include "reader/journal_reader.h"
#include "text/text_output.h"
#include "drawing/turning.h"

#include <journal/records.h>

#include <cstdint>

namespace player {
namespace {

using journal::TextHead;

// Moves the reader on by one rectangle, so a list is read by calling it repeatedly.
RECT readRect(journal::ByteReader& in) {
    journal::Rect r;
    journal::readFixed(in, r);
    return RECT{r.left, r.top, r.right, r.bottom};
}

// count items of itemBytes each at the file position, bounded by the journal.
bool readItems(PlayerContext& ctx, std::uint64_t count, std::uint64_t itemBytes, std::vector<BYTE>& out) {
    // A count of 0x80000001 two-byte items asks for 0x100000002 bytes, where a 32-bit product
    // would wrap to 2 and look valid.
    return jpReadBytes(ctx, count * itemBytes, out);  // count < 2^32, so no overflow
}

// GDI hands a font's underline and strike-out to the driver as rectangles
// to fill in the text's colour after the string; the recorder keeps them
// with the string, and they are filled the same way here.
void fillExtraRects(PlayerContext& ctx, const TextHead& head, const std::vector<RECT>& rects) {
    if (rects.empty()) return;
    const PlayerGdi& gdi = *ctx.gdi;
    // The top byte is not part of the colour: 0xAA123456 fills with 0x123456.
    const HBRUSH brush = gdi.createSolidBrush(head.foreground & 0xFFFFFF);
    if (!brush) {
        ctx.fail();
        return;
    }
    const HGDIOBJ previous = gdi.selectObject(ctx.printerDC, brush);
    // Sizes wrap in 32 bits like the turned positions, rather than overflow.
    const auto extent = [](LONG from, LONG to) {
        return static_cast<int>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
    };
    for (const RECT& r : rects)
        gdi.patBlt(ctx.printerDC, r.left, r.top, extent(r.left, r.right), extent(r.top, r.bottom), PATCOPY);
    // The brush has to leave the DC before it can be deleted.
    gdi.selectObject(ctx.printerDC, previous);
    gdi.deleteObject(brush);
}

}  // namespace

// The parts follow one another in the file without offsets, so they must be read in this order,
// and a flagged part must be read even when its value is not needed. A failed read ends the
// function with the context's error.
int jpReadText(PlayerContext& ctx, TextHead& head, TextBody& body) {
    if (!jpReadPart(ctx, head)) return ctx.error();
    // The header itself is changed, so the box, the string and its runs all start from the turned
    // position. On a quarter turn about 4959, (100, 200) becomes (4759, 100).
    if (jpPageTurned(ctx)) {
        const POINT p = jpTurnPoint(ctx, POINT{head.x, head.y}, ctx.rotationPivot);
        head.x = p.x;
        head.y = p.y;
    }
    if (jpSelectClip(ctx, head.clip) != 0) return ctx.error();
    std::vector<BYTE> bytes;
    if (head.flags & journal::kTextOpaqueRect) {
        body.options |= ETO_OPAQUE;
        if (!readItems(ctx, 1, journal::fixedSize<journal::Rect>(), bytes)) return ctx.error();
        journal::ByteReader in(bytes);
        body.opaque = readRect(in);
        if (jpPageTurned(ctx)) body.opaque = jpTurnRect(ctx, body.opaque);
    }
    if (head.accelerators & kTextGlyphIndices) body.options |= ETO_GLYPH_INDEX;
    if (head.count > 0) {
        if (!readItems(ctx, head.count, 2, bytes)) return ctx.error();
        const std::u16string text = jpTextOf(bytes);
        body.characters.assign(text.begin(), text.end());
        if (head.flags & journal::kTextAdvances) {
            if (!readItems(ctx, head.count, 4, bytes)) return ctx.error();
            journal::ByteReader in(bytes);
            // Sized after readItems has succeeded, so a count larger than the journal fails before
            // this allocation.
            body.advances.resize(head.count);
            for (INT& a : body.advances) in(a);
        }
    }
    if (head.flags & journal::kTextFixedPitch) {
        // Read just to move the file position past it; otherwise the extra rectangles' count would
        // be taken from these four bytes.
        DWORD unused = 0;
        if (!jpReadValue(ctx, unused)) return ctx.error();
    }
    if (head.flags & journal::kTextExtraRects) {
        DWORD count = 0;
        if (!jpReadValue(ctx, count) || !readItems(ctx, count, journal::fixedSize<journal::Rect>(), bytes))
            return ctx.error();
        journal::ByteReader in(bytes);
        body.extras.resize(count);
        for (RECT& r : body.extras) r = jpPageTurned(ctx) ? jpTurnRect(ctx, readRect(in)) : readRect(in);
    }
    return ctx.error();
}

// Justification and extra spacing are cleared so that nothing left in the DC widens the string.
// The baseline alignment makes the record's position the start of the baseline.
void jpSetTextAttrs(PlayerContext& ctx, const TextHead& head, UINT options) {
    const PlayerGdi& gdi = *ctx.gdi;
    gdi.setBkMode(ctx.printerDC, options & ETO_OPAQUE ? OPAQUE : TRANSPARENT);
    gdi.setBkColor(ctx.printerDC, head.opaque & 0xFFFFFF);
    gdi.setTextColor(ctx.printerDC, head.foreground & 0xFFFFFF);
    gdi.setTextAlign(ctx.printerDC, TA_BASELINE);
    gdi.setTextJustification(ctx.printerDC, 0, 1);
    gdi.setTextCharacterExtra(ctx.printerDC, 0);
}

int jpPlayText(PlayerContext& ctx) {
    TextHead head;
    TextBody body;
    if (jpReadText(ctx, head, body) != 0) return ctx.error();
    FontDef* def = nullptr;
    // Font 0 leaves def null, which draws the text in the font the DC holds.
    if (head.font != 0 && jpSelectFont(ctx, head.font, def) != 0) return ctx.error();
    jpSetTextAttrs(ctx, head, body.options);
    // The box is painted once, by a call without characters, and the option is then taken off the
    // string, which jpDrawText may split into several calls that carry no rectangle.
    if (body.options & ETO_OPAQUE)
        ctx.gdi->extTextOut(ctx.printerDC, head.x, head.y, ETO_OPAQUE, &body.opaque, nullptr, 0, nullptr);
    // Transparent again, or the glyph cells' background would be painted along with the string.
    ctx.gdi->setBkMode(ctx.printerDC, TRANSPARENT);
    jpDrawText(ctx, def, head, body.characters, body.options & ~ETO_OPAQUE, body.advances);
    fillExtraRects(ctx, head, body.extras);
    // Balances jpSelectFont, and comes after the last drawing that may need the font.
    if (head.font != 0) jpFontDeselect(ctx, head.font);
    return ctx.error();
}

}  // namespace player
