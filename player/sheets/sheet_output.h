// Printing the imposed sides: the device change and the driver's side
// escapes at each new side, the start of each side and page cell, blank
// sides, the page and side marks offered to the driver, and the manual
// duplex prompt between the two passes.
#pragma once

#include "reader/player_context.h"

#include <render/private_escapes.h>

#include <array>
#include <string>
#include <string_view>

namespace player {

// The side and page being played; null before the first side, and the page
// also on a side without pages.
const SheetNode* jpCurrentSide(const PlayerContext& ctx);
const SheetNode* jpPreviousSide(const PlayerContext& ctx);
const PageNode* jpCurrentPage(const PlayerContext& ctx);

// ResetDCW with the side's DEVMODE when its settings differ from the side
// before; false (error 1) when the DC cannot be reset.
bool jpApplyDeviceChange(PlayerContext& ctx);
// The copy, blank, set, side and instruction values of the new side, and the
// manual duplex prompt when the side asks for it.
void jpStartSheet(PlayerContext& ctx);
// StartPage, the side's border and its start mark.
void jpStartSide(PlayerContext& ctx);
// The page's cell border, its viewport and its start marks. Answers the error code.
int jpStartPageCell(PlayerContext& ctx);
// A side without pages to play: started and ended at once.
void jpPlayBlankSide(PlayerContext& ctx);

// Marks: the driver is offered a 67-byte block (HOSTESC_QUERYEX, its head a
// PageMarkHead) at each step and answers in the block's answer field
// whether it wants more.
enum MarkCode : WORD {
    kMarkSideStart = 272,
    kMarkSideEnd = 288,
    kMarkPageStart = 529,
    kMarkPageViewport = 530,
    kMarkPageEnd = 546,
    kMarkPageReset = 545,
};
enum PageMarkStep : int {
    kPageMarkStart = 0,     // before the viewport is set
    kPageMarkViewport = 1,  // after it is set
    kPageMarkEnd = 2,       // before it is reset
    kPageMarkReset = 3,     // after it is reset
};
inline constexpr std::size_t kMarkBlockBytes = 67;
inline constexpr std::size_t kMarkAnswerOffset = rk::kPageMarkAnswerAt;
using MarkBlock = std::array<BYTE, kMarkBlockBytes>;

MarkBlock jpPageMarkBlock(const PlayerContext& ctx, const SheetNode& side, const PageNode& page, PageMarkStep step);
MarkBlock jpSheetMarkBlock(const PlayerContext& ctx, const SheetNode& side, bool start);
void jpSendPageMark(PlayerContext& ctx, const PageNode& page, PageMarkStep step);
void jpSendSheetMark(PlayerContext& ctx, const SheetNode& side, bool start);

// The prompt text: the first "%d" of the template replaced by n, every other
// character copied as it is; never longer than the template + 16.
std::u16string jpFormatDuplexPrompt(std::u16string_view text, DWORD n);
// Flushes the first pass to the printer and waits in a box owned by the
// player window until the user has turned the paper. Answers the error code.
int jpPromptManualDuplex(PlayerContext& ctx, DWORD count);

}  // namespace player
