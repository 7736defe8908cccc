// Any bytes as a journal file: opened by its trailer, its header and tail
// read, its records dispatched until the playback ends, then shut down,
// every GDI call going to the call log. After the shutdown no GDI object
// of the call log may be left.
#include "fuzz/fuzz_journal.h"
#include "reader/journal_reader.h"
#include "testing/call_log.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    player_test::resetObjects();
    {
        player_fuzz::FuzzJournal journal("TQKF.TMP", data, size);
        player::PlayerContext& ctx = journal.ctx;
        if (player::jpOpenJournal(ctx)) {
            int code = player::kPlayOk;
            // Records without a body take one byte each: the file's size bounds the loop.
            for (size_t i = 0; i <= size && code == player::kPlayOk && ctx.stopFlag == 0; ++i)
                code = player::jpPlayNextRecord(ctx);
        }
    }
    if (player_test::liveObjects() != 0) std::abort();
    return 0;
}
