// The process's player and the abort procedure the spooler asks between
// bands and pages. Below the frame: a device change of the sheet output
// gives its new DC the same procedure.
#pragma once

#include "reader/player_context.h"

namespace player {

// Gives the printer DC the player's abort procedure.
void jpSetAbortProc(PlayerContext& ctx);
BOOL jpAbortProc(HDC dc, int spoolerError);

// The process's player: the one the window procedure and the abort
// procedure act on.
PlayerContext* jpProcessPlayer();
void jpSetProcessPlayer(PlayerContext* ctx);

}  // namespace player
