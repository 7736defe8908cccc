// Stepping through the imposed pages while the job plays.
#pragma once

namespace player {

struct PlayerContext;

// The next imposed page: starts sheets as needed and seeks to the page's
// first record. False when no page is left.
bool jpStepToNextPage(PlayerContext& ctx);
// The end record of the page being played. Answers the error code.
int jpEndPage(PlayerContext& ctx);

}  // namespace player
