// The support check of the recorded escapes, QUERYESCSUPPORT's answers and
// the escape record.
#include "job/build_config.h"
#include "job/job_state_life.h"
#include "job/journal_output.h"
#include "job/object_caches.h"
#include "job/pdev_access.h"
#include "text/recorder_escapes.h"

#include <journal/record_parts.h>
#include <pscore/pdl_slots.h>
#include <win/errors.h>

namespace jf {
namespace {

// Decides whether an escape is supported and writes the escapes that go into the journal. A
// support question goes to the generator first, and an escape it supports may then be put to the
// rendering host, whose answer is cached in the job state. Escapes are appended as records while
// the document runs and are held for the header's block before that. A sticky error in the state
// stops further recording.
constexpr LONG kQueryEscapeSupport = 2;

}  // namespace

// For these escapes support is settled by asking the generator and the host; for others a fixed
// list of private escapes decides.
bool supportCheckedEscape(ULONG escape) noexcept {
    switch (escape) {
    case SETCOPYCOUNT: case PASSTHROUGH: case GETTECHNOLOGY: case EPSPRINTING: case POSTSCRIPT_DATA:
    case POSTSCRIPT_IGNORE: case DOWNLOADFACE: case BEGIN_PATH: case CLIP_TO_PATH: case END_PATH:
    case DOWNLOADHEADER: case POSTSCRIPT_PASSTHROUGH: case POSTSCRIPT_IDENTIFY: case GET_PS_FEATURESETTING:
    case SPCLPASSTHROUGH2: case pscore::PDLESC_EPSPRINTING:
        return true;
    default: return false;
    }
}

namespace {

// The private escapes the recorder reports while it records a job.
bool reportedPrivateEscape(ULONG escape) {
    return escape == JFESC_DEVICEFONTS || (escape >= JFESC_GETJOURNALPATH && escape <= JFESC_SETDEVICENAME) ||
           escape == JFESC_SETFILEMODE;
}

}  // namespace

ULONG refused(ULONG answer) noexcept {
    SetLastError(ERROR_INVALID_PARAMETER);
    return answer;
}

// Escape and input are separate from the call so that supportCheck can send a query of its own on
// the same surface. The driver signature takes a non-const input, hence the cast.
ULONG generatorEscape(const EscapeCall& call, ULONG escape, ULONG inSize, const void* in) noexcept {
    auto slot = generatorSlotAs<PFN_DrvEscape>(call.pdev->pHostObject, pscore::kSlotEscape);
    if (slot == nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    return slot(call.surface, escape, inSize, const_cast<void*>(in), call.outSize, call.out);
}

ULONG generatorEscape(const EscapeCall& call) noexcept {
    return generatorEscape(call, call.escape, call.inSize, call.in);
}

ULONG supportCheck(const EscapeCall& call, ULONG escape) noexcept {
    JfJobState& state = *call.state;
    EscapeCall query = call;
    // The query must not write into the output buffer of the application's call.
    query.outSize = 0;
    query.out = nullptr;
    const DWORD asked = escape;
    const ULONG generator = generatorEscape(query, QUERYESCSUPPORT, sizeof asked, &asked);
    if (state.stopSupportQueries || generator == 0) return generator;
    // A cached 0 counts as a miss, so an escape the host answered with 0 is asked about again.
    if (DWORD cached = cacheFind(state, kCacheEscapeSupport, escape, nullptr, 0)) return cached;
    // The host gets the generator's answer in the second element and may replace it there.
    DWORD block[2] = {escape, generator};
    pscore::PdlPdevPrefix* p = call.pdev;
    if (renderQuery(p->pHostObject, p, p->pDevmode, kQueryEscapeSupport, block) == 0) {
        // A host that does not answer is not asked again in this job.
        state.stopSupportQueries = 1;
        return generator;
    }
    cacheInsert(state, kCacheEscapeSupport, escape, nullptr, 0, block[1]);
    return block[1];
}

ULONG queryEscapeSupport(const EscapeCall& call) noexcept {
    const std::optional<DWORD> asked = call.read<DWORD>(0);
    if (!asked) return 0;
    // SETCOPYCOUNT's answer is the generator's copy limit, as applications read it.
    if (supportCheckedEscape(*asked)) return supportCheck(call, *asked);
    return reportedPrivateEscape(*asked) ? 1 : 0;
}

void recordEscape(pscore::PdlPdevPrefix* pdev, JfJobState& state, WORD escape, const void* data, DWORD length,
                  bool raw) noexcept {
    if (state.stickyError != 0) return;
    if (state.flags & kDocumentRunning) {
        // The order is fixed: record start, then the head with the length, then that many bytes. A
        // failed step leaves out the rest.
        if (jfBeginRecord(pdev, journal::kRecordEscape) != 0) return;
        if (appendFixed(pdev, journal::EscapeHead{escape, length}) != 0) return;
        jfAppend(pdev, data, length);
        return;
    }
    if (!appendEarlyEscape(state, escape, data, length, raw)) setStickyError(state, ERROR_OUTOFMEMORY);
}

}  // namespace jf
