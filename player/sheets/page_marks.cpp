// The page and side marks: at each step of a side and of a page cell the
// driver is offered a block describing it, and answers in the block whether
// it wants the next. The answer comes back in the escape's output, a copy of
// the block: the player never hands out an address to write through.
#include "imposition/gdi_table.h"
#include "sheets/page_viewport.h"
#include "sheets/sheet_output.h"
#include "drawing/turning.h"

#include <journal/byte_io.h>
#include <render/private_escapes.h>

#include <cstring>

namespace player {
namespace {

namespace cfg = journal::cfg;

constexpr BYTE kBackSide = 0xFF;
constexpr WORD kHalfTurnDegrees = 180;

// The type of the value sets the width of the cell, so the casts at the call sites are part of the
// block's layout. Cells such as the DWORD at 17 are unaligned, hence memcpy. Nothing checks the
// end: offset plus size must stay within the 67 bytes.
template <class T>
void put(MarkBlock& block, std::size_t offset, T value) {
    std::memcpy(block.data() + offset, &value, sizeof value);
}

// Fills 16 bytes, so the rectangle put at 51 ends exactly with the 67-byte block.
void putRect(MarkBlock& block, std::size_t offset, LONG left, LONG top, LONG right, LONG bottom) {
    put(block, offset, left);
    put(block, offset + 4, top);
    put(block, offset + 8, right);
    put(block, offset + 12, bottom);
}

// The block starts zeroed, so cells a step does not fill go out as 0. The callers put their own
// cells from offset 17 on, behind the side byte.
MarkBlock head(const SheetNode& side, WORD code, WORD rotation) {
    MarkBlock block{};
    journal::ByteWriter out(block);
    journal::writeFixed(out, rk::PageMarkHead{{kMarkBlockBytes, rk::kQueryExPageMarks}});
    out(code), out(rotation), out((side.flags & kSideBack) ? kBackSide : BYTE{0});
    return block;
}

// The answer cell of a block.
DWORD answerOf(const MarkBlock& block) {
    journal::ByteReader in(block);
    rk::PageMarkHead head;
    journal::readFixed(in, head);
    return head.answer;
}

WORD halfTurn(const PlayerContext& ctx) { return (ctx.playFlags & kPlayHalfTurn) ? kHalfTurnDegrees : 0; }

// Poster mode at a zoom of 100 or less counts as an ordinary layout here.
bool posterTiles(const journal::JobFinishingConfig& config) {
    return config.word(cfg::kLayoutMode) == journal::kLayoutPoster && config.word(cfg::kZoom) > 100;
}

WORD pageTurn(const PageNode& page) {
    if (!(page.flags & kPageTurned)) return 0;
    return (page.flags & kPageTurnSense) ? 90 : 270;
}

// Offers the block; false when the driver wants no further marks.
bool offer(PlayerContext& ctx, const MarkBlock& block) {
    MarkBlock answer = block;
    // Cleared before the call, so a driver that writes nothing back reads as a refusal.
    put(answer, kMarkAnswerOffset, DWORD{0});
    ctx.gdi->extEscape(ctx.printerDC, rk::HOSTESC_QUERYEX, static_cast<int>(block.size()),
                       reinterpret_cast<LPCSTR>(block.data()), static_cast<int>(answer.size()),
                       reinterpret_cast<LPSTR>(answer.data()));
    return answerOf(answer) != 0;
}

// One refusal sets the flag, which silences page and side marks alike, since both pass through
// here.
void send(PlayerContext& ctx, const MarkBlock& block) {
    if (ctx.playFlags & kPlayNoPageMarks) return;
    if (!offer(ctx, block)) ctx.playFlags |= kPlayNoPageMarks;
}

}  // namespace

MarkBlock jpPageMarkBlock(const PlayerContext& ctx, const SheetNode& side, const PageNode& page, PageMarkStep step) {
    // Indexed by PageMarkStep, so the order must follow its values: kPageMarkReset is 3 and picks
    // 545.
    static constexpr WORD kCodes[] = {kMarkPageStart, kMarkPageViewport, kMarkPageEnd, kMarkPageReset};
    const journal::JobFinishingConfig& config = ctx.imposition.config;
    const Placement& p = page.placement;
    MarkBlock block = head(side, kCodes[step], halfTurn(ctx));
    const bool posters = posterTiles(config);
    put(block, 17, static_cast<DWORD>(p.scaleX));
    put(block, 21, pageTurn(page));
    // Outside posters, advance sets cellsPlayed to 1 on a new side and jpEndPage raises it only
    // after the reset mark, so the four marks of a cell carry one number: 2 for the second cell.
    put(block, 23, static_cast<WORD>(posters ? page.tileIndex + 1 : ctx.cellsPlayed));
    put(block, 25, static_cast<WORD>(page.logicalNumber));
    put(block, 27, static_cast<WORD>(posters ? 1 : cellsPerSide(config)));
    put(block, 29, static_cast<WORD>(posters ? side.postersPerPage : 1));
    put(block, 31, static_cast<DWORD>(p.pivot));
    // The same shift as in jpSetPageViewport, so the driver is told the viewport the DC gets. It
    // is computed for ctx.currentPage, so page must be the current page.
    const POINT gutter = jpGutterOffset(ctx, side, ctx.currentPage);
    const LONG left = p.viewportOrigin.x + gutter.x, top = p.viewportOrigin.y + gutter.y;
    putRect(block, 35, left, top, left + p.viewportExtent.cx, top + p.viewportExtent.cy);
    // Only the two steps outside the page's viewport carry the page rectangle; the others leave it
    // zero.
    if (step == kPageMarkStart || step == kPageMarkReset)
        putRect(block, 51, p.pageRect.left, p.pageRect.top, p.pageRect.right, p.pageRect.bottom);
    return block;
}

MarkBlock jpSheetMarkBlock(const PlayerContext& ctx, const SheetNode& side, bool start) {
    // A blank side reports no rotation even when kPlayHalfTurn is set.
    MarkBlock block = head(side, start ? kMarkSideStart : kMarkSideEnd, side.blank() ? 0 : halfTurn(ctx));
    put(block, 17, static_cast<DWORD>(side.scale));
    put(block, 21, static_cast<WORD>(side.cells.rows));
    put(block, 23, static_cast<WORD>(side.cells.columns));
    put(block, 25, static_cast<DWORD>(side.cells.pitchX));
    put(block, 29, static_cast<DWORD>(side.cells.pitchY));
    return block;
}

void jpSendPageMark(PlayerContext& ctx, const PageNode& page, PageMarkStep step) {
    const SheetNode* side = jpCurrentSide(ctx);
    if (!side || (ctx.playFlags & kPlayNoPageMarks)) return;
    send(ctx, jpPageMarkBlock(ctx, *side, page, step));
}

void jpSendSheetMark(PlayerContext& ctx, const SheetNode& side, bool start) {
    if (ctx.playFlags & kPlayNoPageMarks) return;
    send(ctx, jpSheetMarkBlock(ctx, side, start));
}

}  // namespace player
