// The clip of the drawing records: rectangle clips are kept as one region
// built from their rectangles, clip paths are selected as they are read, and
// every drawing record selects the clip it names on top of the page's own
// clip region before it draws.
#pragma once

#include "reader/player_context.h"

#include <span>
#include <vector>

namespace player {

struct PlayerGdi;

// Record 41, in the stream or loaded on demand. Answers the error code.
int jpPlayClip(PlayerContext& ctx);
// Selects the clip a drawing record names (0: the page clip region alone);
// 0 when it is selected, 1 when it cannot be.
int jpSelectClip(PlayerContext& ctx, DWORD clipReference);
// Back to the page clip region alone, the built region deleted: at the end
// of every side and after the journal's tail.
void jpResetRecordClip(PlayerContext& ctx);

// count rectangles at the file position, turned with the page; answers
// the error code.
int jpReadClipRects(PlayerContext& ctx, DWORD count, std::vector<RECT>& rects);
// The union of the rectangles (an empty region for none); null when the
// first region cannot be made.
HRGN jpRectsToRegion(const PlayerGdi& gdi, std::span<const RECT> rects);

}  // namespace player
