// Stepping through the imposed sides while the job plays: each new side is
// started on the printer, each page's first record is sought, and the end
// record of a page closes its cell and, after its side's last page, the side.
#include "sheets/page_stepping.h"

#include "drawing/clip_selection.h"
#include "reader/file_access.h"
#include "imposition/gdi_table.h"
#include "sheets/page_viewport.h"
#include "reader/player_context.h"
#include "imposition/side_order.h"
#include "sheets/sheet_output.h"

#include <win/errors.h>

#include <algorithm>

namespace player {
namespace {

bool hasNextPage(const PlayerContext& ctx) {
    const SheetNode* side = jpCurrentSide(ctx);
    return side && !side->blank() && side->pages && ctx.currentPage + 1 < side->pages->size();
}

// Moves to the next page, or to the first page of the next side. False
// when no side is left.
bool advance(PlayerContext& ctx, bool& newSide) {
    newSide = !hasNextPage(ctx);
    if (!newSide) {
        ++ctx.currentPage;
        return true;
    }
    ctx.cellsPlayed = 1;
    const std::size_t next = ctx.currentSide == kNoSide ? 0 : ctx.currentSide + 1;
    if (next >= ctx.pages.sides.size()) return false;
    ctx.currentSide = next;
    ctx.currentPage = 0;
    return true;
}

// The page's records are next to play.
bool openPage(PlayerContext& ctx, const PageNode& page) {
    if (!page.blank() && jpSeek(ctx.journal, &ctx, page.entry.firstRecord, FILE_BEGIN) != 0) return ctx.fail(), false;
    ctx.pageOpen = 1;
    ctx.playFlags = (ctx.playFlags & ~kPlayPlacementFlags) | ((page.flags >> 1) & kPlayPlacementFlags);
    ctx.rotationPivot = page.placement.pivot;
    ctx.pageScaleX = page.placement.scaleX;
    ctx.pageScaleY = page.placement.scaleY;
    return true;
}

bool pageIsBlank(const SheetNode& side, const PageNode* page) { return side.blank() || !page || page->blank(); }

void endSide(PlayerContext& ctx, const SheetNode& side) {
    if (!(side.flags & kSideInstruction))
        ctx.physicalPagesPrinted += static_cast<DWORD>(std::max<SHORT>(side.devmode.copies, 1));
    jpSendSheetMark(ctx, side, false);
    if (ctx.headerFlags & journal::kHeaderOpenedByPassThrough) return;
    ctx.pageStarted = false;
    if (ctx.gdi->endPage(ctx.printerDC) <= 0)
        ctx.fail(GetLastError() == ERROR_PRINT_CANCELLED ? kPlayCancelled : kPlayFailed);
}

}  // namespace

bool jpStepToNextPage(PlayerContext& ctx) {
    while (ctx.error() == kPlayOk) {
        bool newSide = false;
        if (!advance(ctx, newSide)) break;
        ++ctx.pageCounter;
        if (newSide) {
            if (!jpApplyDeviceChange(ctx)) break;
            jpStartSheet(ctx);
            if (ctx.error() != kPlayOk) break;
        }
        const SheetNode& side = *jpCurrentSide(ctx);
        if (side.blank()) {
            jpPlayBlankSide(ctx);
            continue;
        }
        const PageNode* page = jpCurrentPage(ctx);
        if (!page || !openPage(ctx, *page)) break;
        if (newSide) jpStartSide(ctx);
        if (page->blank()) {
            jpEndPage(ctx);
            continue;
        }
        return jpStartPageCell(ctx) == kPlayOk;
    }
    ctx.stopFlag = 1;
    return false;
}

int jpEndPage(PlayerContext& ctx) {
    if (ctx.pageOpen == 0) return ctx.error();
    const SheetNode* side = jpCurrentSide(ctx);
    if (!side) {
        ctx.pageOpen = 0;
        return ctx.error();
    }
    const PageNode* page = jpCurrentPage(ctx);
    const bool blank = pageIsBlank(*side, page);
    // The next page's records build their clips afresh on the page clip.
    jpResetRecordClip(ctx);
    if (!blank) jpSendPageMark(ctx, *page, kPageMarkEnd);
    jpSendPageTransform(ctx, nullptr);
    jpSendPageRect(ctx, nullptr);
    jpResetViewport(ctx);
    if (!blank) jpSendPageMark(ctx, *page, kPageMarkReset);
    ++ctx.cellsPlayed;
    if (side->blank() || jpIsLastPageOnSide(*side, ctx.currentPage)) endSide(ctx, *side);
    ctx.pageOpen = 0;
    return ctx.error();
}

}  // namespace player
