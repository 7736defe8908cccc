// jfResetPDEV: a recording carried over from the old PDEV to the new one.
#include "job/build_config.h"
#include "job/finishing_settings.h"
#include "job/job_state_life.h"
#include "job/pdev_access.h"
#include "job/recorder_entries.h"

#include <finishing/private_heap.h>
#include <settings/bytes.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace jf {
namespace {

namespace cfg = journal::cfg;
using journal::JobFinishingConfig;

// The kind passed to renderQuery when a running journal meets a changed layout; the verdict comes
// back through the block pointer.
constexpr LONG kQueryConfigChange = 6;
// Flag bits outside this mask may differ between two configurations without counting as a layout
// change.
constexpr WORD kComparedFlags = journal::kFlagCollate | journal::kFlagManualDuplex | journal::kFlagFaceUp |
                                journal::kFlagRightToLeft | journal::kFlagNup | journal::kFlagBorders |
                                journal::kFlagScaleBorders | journal::kFlagScaledLayout;

bool sameBytes(const JobFinishingConfig& a, const JobFinishingConfig& b, DWORD offset, DWORD length) {
    return std::memcmp(a.data() + offset, b.data() + offset, length) == 0;
}

// The parts of the configuration a running journal document depends on.
bool sameLayout(const JobFinishingConfig& a, const JobFinishingConfig& b) {
    // Once the masked bits are equal, testing a flag on a alone also answers for b; the N-up and
    // border checks below rely on that.
    if ((a.flags() & kComparedFlags) != (b.flags() & kComparedFlags)) return false;
    // Order, grid and rotation rule matter only while N-up is on, so leftover differences in them
    // are ignored when it is off.
    if (a.hasFlag(journal::kFlagNup)) {
        for (DWORD word : {cfg::kNupOrder, cfg::kGridFirst, cfg::kGridSecond, cfg::kReserved49})
            if (a.word(word) != b.word(word)) return false;
        if (!sameBytes(a, b, cfg::kRotationRule, cfg::kRotationRuleSize)) return false;
    }
    for (DWORD word : {cfg::kBooklet, cfg::kPageChange, cfg::kAlignment, cfg::kPrintOrder, cfg::kNupVariant, cfg::kZoom,
                       cfg::kSizeUnits, cfg::kLayoutMode})
        if (a.word(word) != b.word(word)) return false;
    // The border entry is treated the same way: without the border flag its bytes may differ
    // freely.
    return !a.hasFlag(journal::kFlagBorders) || sameBytes(a, b, cfg::kBorderEntry, cfg::kBorderEntrySize);
}

// A changed layout is accepted unless the render query answers with
// anything but 1.
bool changeAccepted(const pscore::PdlPdevPrefix& next, const JfJobState& old, const JfJobState& fresh) {
    if (sameLayout(old.config, fresh.config)) return true;
    // Preset to 1, and a query that does not return 1 also accepts. A refusal therefore needs both
    // a return of 1 and a stored answer other than 1, for example 0.
    DWORD answer = 1;
    if (renderQuery(next.pHostObject, const_cast<pscore::PdlPdevPrefix*>(&next), next.pDevmode, kQueryConfigChange,
                    &answer) != 1)
        return true;
    return answer == 1;
}

BOOL refuse() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// A copy of the PDEV's DEVMODE (public and private part), for the next page.
BYTE* devmodeCopy(const pscore::PdlPdevPrefix& p, DWORD& bytes) {
    // The length is written even if the allocation then fails, so callers must test the pointer. A
    // zero length also gives null. The copy belongs to the caller.
    bytes = journalDevmodeBytes(p);
    auto* copy = bytes != 0 ? static_cast<BYTE*>(jfHeapAlloc(bytes)) : nullptr;
    if (copy != nullptr) std::memcpy(copy, p.pDevmode, bytes);
    return copy;
}

// After the first page: the new PDEV continues the old one's journal.
BOOL continueRecording(pscore::PdlPdevPrefix& old, pscore::PdlPdevPrefix& next) {
    // Both states must exist here; jfResetPDEV comes this way only with a running old state and a
    // non-null new one.
    auto* continuing = static_cast<JfJobState*>(old.pJfJobState);
    auto* other = static_cast<JfJobState*>(next.pJfJobState);
    DWORD snapshotBytes = 0;
    // Allocated before anything is swapped, so that a failure returns with both PDEVs still
    // holding their own states and tables.
    BYTE* snapshot = devmodeCopy(next, snapshotBytes);
    if (snapshot == nullptr) return FALSE;
    // The states trade places, so the one with the running journal goes on under next while old
    // still has a state to be disabled with. The table pointer has to move along, because it is
    // the same address as the state.
    old.pJfJobState = other;
    old.pDdiTable = other;
    next.pJfJobState = continuing;
    next.pDdiTable = continuing;
    // Each state keeps the surface of the PDEV it now belongs to.
    exchangeSurfaces(*continuing, *other);
    if (continuing->devmodeSnapshot != nullptr) jfHeapFree(continuing->devmodeSnapshot);
    continuing->devmodeSnapshot = snapshot;
    continuing->devmodeSnapshotBytes = snapshotBytes;
    const ds::HostObject* host = next.pHostObject;
    BYTE* settings = next.pDevmode;
    // The page counters live in the job state, while next has a DEVMODE of its own, so the numbers
    // reached so far are written into it.
    jfSetInstructionPageNumber(host, settings, continuing->instructionPage);
    jfSetJobPageNumber(host, settings, continuing->jobPage);
    jfSetPhysicalPageNumber(host, settings, continuing->physicalPage);
    // Totals go back to 0, and the repeat and copy numbers to their first value, 1.
    jfSetTotalPhysicalPages(host, settings, 0);
    jfSetTotalJobPages(host, settings, 0);
    jfSetRepeatNumber(host, settings, 1);
    jfSetCopyNumber(host, settings, 1);
    jfSetInsertedBlankPage(host, settings, 0);
    return TRUE;
}

// Before the first page: the job data and what was recorded so far move.
void handOver(JfJobState& old, JfJobState& next) {
    exchangeJobData(old, next);
    // Moved rather than copied, so that the file handle and the path each keep a single holder and
    // are not released twice when both PDEVs are disabled.
    next.journalFile = std::exchange(old.journalFile, nullptr);
    next.journalTempPath = std::exchange(old.journalTempPath, nullptr);
    next.fileMode = old.fileMode;
}

}  // namespace
}  // namespace jf

// Checks the pair, lets the generator reset its own part, then carries the recording over: whole
// states are swapped if a document is running, only their contents move if none is. Mismatched
// modes and refused layouts set ERROR_INVALID_PARAMETER.
extern "C" BOOL jfResetPDEV(DHPDEV oldPdev, DHPDEV newPdev) noexcept {
    pscore::PdlPdevPrefix* old = jf::prefixOf(oldPdev);
    pscore::PdlPdevPrefix* next = jf::prefixOf(newPdev);
    if (old == nullptr || next == nullptr || old->iPdevJfMode != next->iPdevJfMode) return jf::refuse();
    jf::JfJobState* oldState = jf::jobStateOf(old);
    jf::JfJobState* newState = jf::jobStateOf(next);
    const bool running = oldState != nullptr && (oldState->flags & jf::kDocumentRunning) != 0;
    // Asked before the generator is called, so a refusal here leaves its PDEVs untouched.
    if (running && newState != nullptr && !jf::changeAccepted(*next, *oldState, *newState)) return jf::refuse();
    auto reset = jf::generatorSlotAs<PFN_DrvResetPDEV>(next->pHostObject, pscore::kSlotResetPDEV);
    if (reset == nullptr || !reset(oldPdev, newPdev)) return FALSE;
    // Without a job state on the new PDEV, as with two plain ones, the generator's reset was the
    // whole work.
    if (newState == nullptr) return TRUE;
    if (!running) {
        if (oldState != nullptr) jf::handOver(*oldState, *newState);
        return TRUE;
    }
    if (!jf::changeAccepted(*next, *oldState, *newState)) return jf::refuse();
    return jf::continueRecording(*old, *next);
}
