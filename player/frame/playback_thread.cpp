// The worker thread that plays the journal.
#include "reader/journal_reader.h"
#include "frame/player_frame.h"

namespace player {

DWORD jpPlaybackThread(LPVOID slot) {
    PlayerContext& ctx = **static_cast<PlayerContext**>(slot);
    int code = kPlayOk;
    while (code == kPlayOk && ctx.stopFlag.load() == 0) code = jpPlayNextRecord(ctx);
    if (code != kPlayOk) jpReportError(ctx, code);
    PostMessageW(ctx.window, WM_CLOSE, 0, 0);
    return static_cast<DWORD>(code);
}

}  // namespace player
