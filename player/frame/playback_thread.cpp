// The worker thread that plays the journal, the abort procedure the
// spooler asks between bands and pages, and the error reporting hook.
#include "imposition/gdi_table.h"
#include "reader/journal_reader.h"
#include "frame/player_frame.h"

#include <atomic>

namespace player {
namespace {

std::atomic<PlayerContext*> processPlayer{nullptr};

}  // namespace

PlayerContext* jpProcessPlayer() { return processPlayer.load(); }
void jpSetProcessPlayer(PlayerContext* ctx) { processPlayer.store(ctx); }

DWORD jpPlaybackThread(LPVOID slot) {
    PlayerContext& ctx = **static_cast<PlayerContext**>(slot);
    int code = kPlayOk;
    while (code == kPlayOk && ctx.stopFlag.load() == 0) code = jpPlayNextRecord(ctx);
    if (code != kPlayOk) jpReportError(ctx, code);
    PostMessageW(ctx.window, WM_CLOSE, 0, 0);
    return static_cast<DWORD>(code);
}

void jpSetAbortProc(PlayerContext& ctx) {
    ctx.abortProc = jpAbortProc;
    ctx.gdi->setAbortProc(ctx.printerDC, jpAbortProc);
}

BOOL jpAbortProc(HDC, int spoolerError) {
    PlayerContext* ctx = jpProcessPlayer();
    if (!ctx) return FALSE;
    if (spoolerError != 0) {
        ctx->fail(kPlayFailed);
        return FALSE;
    }
    return ctx->error() == kPlayOk ? TRUE : FALSE;
}

int jpReportError(PlayerContext&, int) { return 1; }

}  // namespace player
