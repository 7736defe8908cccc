// The process's player and the abort procedure the spooler asks between
// bands and pages.
#include "reader/abort_procedure.h"

#include "imposition/gdi_table.h"

#include <atomic>

namespace player {
namespace {

std::atomic<PlayerContext*> processPlayer{nullptr};

}  // namespace

PlayerContext* jpProcessPlayer() { return processPlayer.load(); }
void jpSetProcessPlayer(PlayerContext* ctx) { processPlayer.store(ctx); }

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

}  // namespace player
