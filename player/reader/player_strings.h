// The player's messages, loaded from the language library: below the
// frame, so that the sheet output's manual duplex prompt can ask for its text.
#pragma once

#include "reader/player_context.h"

namespace player {

// Loaded strings live in two slots of 512 characters; -1 frees them.
LPCWSTR jpLoadString(PlayerContext& ctx, int message, int slot);
LPCWSTR jpLoadClassName(PlayerContext& ctx);
LPCWSTR jpLoadJournalString(PlayerContext& ctx, int message, UINT stringId);

}  // namespace player
