// Recorded escapes played again: escape records (type 40), the document
// header's escape block, and the empty record 39.
#pragma once

#include "reader/player_context.h"

namespace player {

// One escape: a record 40's body or one entry of the header's block.
int jpPlayEscape(PlayerContext& ctx);
// The header's block, before StartDocW; the file position is kept.
int jpReplayEscapeBlock(PlayerContext& ctx);
// Record 39: no body.
int jpPlayNop(PlayerContext& ctx);

}  // namespace player
