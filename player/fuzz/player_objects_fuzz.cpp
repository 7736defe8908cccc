// Any bytes as a journal file whose brushes and pens are asked for: once its
// header has started the job, every aligned word of the file is taken as a
// brush and as a pen reference, and so is its offset, each selected and put
// back, so that definitions are read on demand from anywhere. After the
// shutdown no GDI object may be left.
#include "drawing/brushes_pens.h"
#include "fuzz/fuzz_journal.h"
#include "reader/journal_reader.h"
#include "testing/call_log.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kMostReferences = 512;

void useReference(player::PlayerContext& ctx, DWORD reference) {
    if (player::jpSelectBrush(ctx, reference) == player::kPlayOk) player::jpBrushDeselect(ctx, reference);
    ctx.errorCode = player::kPlayOk;
    if (player::jpSelectPen(ctx, reference) == player::kPlayOk) player::jpPenDeselect(ctx, reference);
    ctx.errorCode = player::kPlayOk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    player_test::resetObjects();
    {
        player_fuzz::FuzzJournal journal("TQKO.TMP", data, size);
        player::PlayerContext& ctx = journal.ctx;
        if (player::jpOpenJournal(ctx) && player::jpPlayNextRecord(ctx) == player::kPlayOk && ctx.printerDC) {
            for (size_t at = 0; at + 4 <= size && at / 4 < kMostReferences; at += 4) {
                DWORD word = 0;
                std::memcpy(&word, data + at, 4);
                useReference(ctx, word);
                useReference(ctx, static_cast<DWORD>(at));
            }
        }
    }
    if (player_test::liveObjects() != 0) std::abort();
    return 0;
}
