// The sides are not printed yet: no page is stepped to, so the job ends
// after it has started, and an end record only closes the page being read.
#include "page_stepping.h"

#include "player_context.h"

namespace player {

bool jpStepToNextPage(PlayerContext&) { return false; }

int jpEndPage(PlayerContext& ctx) {
    ctx.pageOpen = 0;
    return ctx.error();
}

}  // namespace player
