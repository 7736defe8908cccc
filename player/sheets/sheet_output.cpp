// The start of every side: the printer DC reset when the side's settings
// change, the values the driver stamps on the sheet, then StartPage, the
// side's border and its first mark; and the start of every page cell.
#include "sheets/sheet_output.h"

#include "sheets/borders.h"
#include "imposition/gdi_table.h"
#include "reader/journal_reader.h"
#include "sheets/page_stepping.h"
#include "sheets/page_viewport.h"
#include "reader/abort_procedure.h"

#include <journal/byte_io.h>
#include <pscore/private_escapes.h>
#include <win/devmode.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace player {
namespace {

// Sides may share one stored DEVMODE, found by its offset, and still differ in the three values
// that jpApplyDeviceChange lays over it, so those are compared as well.
bool sameSettings(const SheetNode& a, const SheetNode& b) {
    return a.devmode.offset == b.devmode.offset && a.devmode.paperSize == b.devmode.paperSize &&
           a.devmode.orientation == b.devmode.orientation && a.devmode.copies == b.devmode.copies;
}

template <class T>
void put(std::vector<std::uint64_t>& storage, std::size_t offset, T value) {
    std::memcpy(reinterpret_cast<BYTE*>(storage.data()) + offset, &value, sizeof value);
}

// A side escape with an output as large as its input; the answers are not needed.
void sendSideEscape(PlayerContext& ctx, int escape, std::span<const BYTE> in) {
    std::array<BYTE, 8> out{};
    // Input and output share one length, capped at the 8-byte buffer; a longer payload would go
    // out cut to its first 8 bytes.
    const int bytes = static_cast<int>(std::min(in.size(), out.size()));
    ctx.gdi->extEscape(ctx.printerDC, escape, bytes, reinterpret_cast<LPCSTR>(in.data()), bytes,
                       reinterpret_cast<LPSTR>(out.data()));
}
template <journal::FixedPart T>
void sendSideEscape(PlayerContext& ctx, int escape, const T& payload) {
    // The temporary bytes live until this call returns, so the span stays valid. The constraint
    // has to keep byte arrays out, or this template would be the better match here and call
    // itself.
    sendSideEscape(ctx, escape, journal::fixedBytes(payload));
}

// StartPage and the side in its own device units.
void openSide(PlayerContext& ctx) {
    // A pass-through job has its page opened already; endSide makes the same test and leaves out
    // EndPage, so the two must stay in step.
    if (!(ctx.headerFlags & journal::kHeaderOpenedByPassThrough)) {
        ctx.gdi->startPage(ctx.printerDC);
        ctx.pageStarted = true;
    }
    ctx.gdi->setICMMode(ctx.printerDC, ICM_OFF);
    jpResetViewport(ctx);
}

}  // namespace

const SheetNode* jpCurrentSide(const PlayerContext& ctx) {
    // Before the first side currentSide is kNoSide, which the range test turns into null.
    return ctx.currentSide < ctx.pages.sides.size() ? &ctx.pages.sides[ctx.currentSide] : nullptr;
}

const SheetNode* jpPreviousSide(const PlayerContext& ctx) {
    // An index equal to the number of sides is let through and yields the last side.
    if (ctx.currentSide == 0 || ctx.currentSide > ctx.pages.sides.size()) return nullptr;
    return &ctx.pages.sides[ctx.currentSide - 1];
}

const PageNode* jpCurrentPage(const PlayerContext& ctx) {
    const SheetNode* side = jpCurrentSide(ctx);
    if (!side || !side->pages || ctx.currentPage >= side->pages->size()) return nullptr;
    return &(*side->pages)[ctx.currentPage];
}

bool jpApplyDeviceChange(PlayerContext& ctx) {
    const SheetNode* side = jpCurrentSide(ctx);
    if (!side) return ctx.fail(), false;
    const SheetNode* before = jpPreviousSide(ctx);
    // The first side has no predecessor, so the DC is reset for it whatever its settings.
    if (before && sameSettings(*before, *side)) return true;
    const std::vector<BYTE> bytes = jpReadJournalDevmode(ctx, side->devmode.offset, side->devmode.length);
    // ResetDCW reads the DEVMODE by its own sizes: they must lie within it.
    if (!jpDevmodeHolds(bytes)) return ctx.fail(), false;
    // Whole 8-byte words give the copy the alignment a DEVMODEW needs; 220 bytes take 28 words, or
    // 224 bytes.
    std::vector<std::uint64_t> devmode((bytes.size() + 7) / 8);
    std::memcpy(devmode.data(), bytes.data(), bytes.size());
    put(devmode, offsetof(DEVMODEW, dmOrientation), side->devmode.orientation);
    put(devmode, offsetof(DEVMODEW, dmPaperSize), side->devmode.paperSize);
    put(devmode, offsetof(DEVMODEW, dmCopies), side->devmode.copies);
    HDC dc = ctx.gdi->resetDC(ctx.printerDC, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    if (!dc) return ctx.fail(), false;
    // Stored before jpSetAbortProc, which is handed only the context and must find the DC that
    // ResetDC returned.
    ctx.printerDC = dc;
    jpSetAbortProc(ctx);
    return true;
}

void jpStartSheet(PlayerContext& ctx) {
    const SheetNode* side = jpCurrentSide(ctx);
    if (!side) return;
    const SheetNode* before = jpPreviousSide(ctx);
    using pscore::SheetValueData;
    // Sent for the first side and then only when the number changes. Copies are counted from 0
    // here and from 1 by the driver: copyNumber 0 is sent as 1.
    if (!before || before->copyNumber != side->copyNumber)
        sendSideEscape(ctx, pscore::PDLESC_SETSHEETVALUE,
                       SheetValueData{pscore::kSheetCopyNumber, side->copyNumber + 1u});
    if (!before || before->blank() != side->blank())
        sendSideEscape(ctx, pscore::PDLESC_SETSHEETVALUE,
                       SheetValueData{pscore::kSheetInsertedBlank, side->blank() ? 1u : 0u});
    // Unlike the values around it, this one is sent for every side, changed or not.
    sendSideEscape(ctx, pscore::PDLESC_SETREPEAT, pscore::RepeatData{side->setNumber + 1, side->sideNumber});
    const bool instruction = (side->flags & kSideInstruction) != 0;
    // outputState remembers the mode last sent, so the escape goes out only on a change. The two
    // are known to differ inside the branch, so the XOR brings the bit in line with this side.
    if (instruction != ((ctx.outputState & kOutputInstructionMode) != 0)) {
        ctx.outputState ^= kOutputInstructionMode;
        const DWORD on = instruction ? 1u : 0u;
        sendSideEscape(ctx, pscore::PDLESC_SETINSTRUCTIONPAGE, {reinterpret_cast<const BYTE*>(&on), sizeof on});
    }
    // The prompt comes before this side's StartPage, so the count covers only sides already ended
    // by endSide.
    if (side->flags & kSideDuplexPrompt) jpPromptManualDuplex(ctx, ctx.physicalPagesPrinted);
}

void jpStartSide(PlayerContext& ctx) {
    const SheetNode* side = jpCurrentSide(ctx);
    if (!side) return;
    // Must come first: it starts the page and sets the side's device units that the border and the
    // start mark follow.
    openSide(ctx);
    jpDrawSheetBorder(ctx, *side);
    jpSendSheetMark(ctx, *side, true);
}

int jpStartPageCell(PlayerContext& ctx) {
    const PageNode* page = jpCurrentPage(ctx);
    if (!page) return ctx.fail();
    // The cell border and the start mark belong to the side's units, so the viewport is reset
    // before them and the page's own is set only afterwards.
    jpResetViewport(ctx);
    jpDrawCellBorder(ctx, *page);
    jpSendPageMark(ctx, *page, kPageMarkStart);
    // On failure the viewport mark is left out and jpStepToNextPage returns false.
    if (jpSetPageViewport(ctx) != kPlayOk) return ctx.error();
    jpSendPageMark(ctx, *page, kPageMarkViewport);
    return ctx.error();
}

void jpPlayBlankSide(PlayerContext& ctx) {
    const SheetNode* side = jpCurrentSide(ctx);
    if (!side) return;
    openSide(ctx);
    jpSendSheetMark(ctx, *side, true);
    ++ctx.pageCounter;
    // openPage is not called for a blank side, and jpEndPage returns at once while pageOpen is 0.
    // Setting it here lets jpEndPage run through to endSide, which sends the end mark and ends the
    // page.
    ctx.pageOpen = 1;
    jpEndPage(ctx);
}

}  // namespace player
