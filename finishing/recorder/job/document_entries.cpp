// The document and page entries of a recorded job: StartDoc, StartPage,
// SendPage and EndDoc, with the document's initialisation and the journal
// start they share with the escapes.
#include "job/document_recording.h"
#include "job/finishing_settings.h"
#include "job/build_config.h"
#include "job/job_state_life.h"
#include "job/journal_file.h"
#include "job/journal_output.h"
#include "job/object_caches.h"
#include "job/pdev_access.h"
#include "job/recorder_entries.h"

#include <finishing/private_heap.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace jf {
namespace {

constexpr LONG kQueryCover = 25;
constexpr FLONG kEndDocAbort = 0x1;

// Brushes realised in one document are told by the document's stamp, so no
// two documents of the process share one, and none is 0.
std::atomic<DWORD> stampCounter{0};
DWORD nextDocumentStamp() {
    DWORD stamp = ++stampCounter;
    while (stamp == 0) stamp = ++stampCounter;
    return stamp;
}

void askCover(pscore::PdlPdevPrefix& p, JfJobState& state, LONG key) {
    journal::CoverEntry cover{key, key, 0, 0};
    if (renderQuery(p.pHostObject, &p, p.pDevmode, kQueryCover, &cover) != 1) return;
    auto* node = static_cast<CoverNode*>(jfHeapAlloc(sizeof(CoverNode)));
    if (node == nullptr) {
        setStickyError(state, ERROR_OUTOFMEMORY);
        return;
    }
    *node = CoverNode{{nullptr}, cover};
    ListNode** end = &state.covers;
    while (*end != nullptr) end = &(*end)->next;
    *end = &node->link;
}

void writePageCounters(pscore::PdlPdevPrefix& p, const JfJobState& state) {
    jfSetInstructionPageNumber(p.pHostObject, p.pDevmode, state.instructionPage);
    jfSetJobPageNumber(p.pHostObject, p.pDevmode, state.jobPage);
    jfSetPhysicalPageNumber(p.pHostObject, p.pDevmode, state.physicalPage);
}

// The PDEV and its job state behind an entry's surface, or null with the last error.
JfJobState* recordedJob(SURFOBJ* surface, pscore::PdlPdevPrefix*& p) {
    p = surface != nullptr ? prefixOf(surface->dhpdev) : nullptr;
    JfJobState* state = jobStateOf(p);
    if (state == nullptr || p->pHostObject == nullptr || p->pDevmode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return state;
}

BOOL succeeded(const JfJobState& state) { return jobFailed(state) ? FALSE : TRUE; }

// The document's end, whatever happened: the page list goes, the journal
// stops running, and a journal file reaches the journal path only when it
// is complete.
void closeDocument(pscore::PdlPdevPrefix& p, JfJobState& state, bool complete) {
    freePageList(state);
    state.pageOpen = 0;
    state.bitmapSizeCount = 0;
    jfFlush(&p);
    state.flags &= ~DWORD{kDocumentRunning | kDocumentStarted};
    state.journalOffset = 0;
    if (BYTE* second = secondSettings(p)) std::memset(second, 0xFF, std::min(p.iSettingsSize, p.pHostObject->iSettingsSize));
    if (complete && state.stickyError == 0 && !(state.flags & kDocumentCancelled)) {
        if (!commitJournalFile(state)) setStickyError(state, GetLastError());
    } else {
        discardJournalFile(state);
    }
}

}  // namespace

void initialiseDocument(pscore::PdlPdevPrefix& p, JfJobState& state) noexcept {
    state.pageOpen = 0;
    state.journalOffset = 0;
    state.pagesEnded = 0;
    state.documentStamp = nextDocumentStamp();
    if (state.devmodeSnapshot != nullptr) jfHeapFree(state.devmodeSnapshot);
    state.devmodeSnapshot = nullptr;
    state.devmodeSnapshotBytes = 0;
    freePageList(state);
    state.bitmapSizeCount = 0;
    state.physicalPage = 1;
    state.jobPage = 1;
    state.instructionPage = 0;
    const ds::HostObject* host = p.pHostObject;
    BYTE* settings = p.pDevmode;
    jfSetCopyNumber(host, settings, 1);
    jfSetInsertedBlankPage(host, settings, 0);
    jfSetTotalPhysicalPages(host, settings, 0);
    jfSetTotalJobPages(host, settings, 0);
    jfSetRepeatNumber(host, settings, 1);
    writePageCounters(p, state);
    freeCovers(state);
    askCover(p, state, 1);
    askCover(p, state, -1);
}

BOOL startJournal(pscore::PdlPdevPrefix* p, bool byEscape) noexcept {
    JfJobState* state = jobStateOf(p);
    if (state == nullptr || p->pHostObject == nullptr || p->pDevmode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (jobFailed(*state)) return FALSE;
    if (!(state->flags & kDocumentRunning)) {
        state->flags |= kDocumentRunning;
        initialiseDocument(*p, *state);
        p->iPageCount = 1;
        // A file that cannot be made fails the page, but leaves no sticky error.
        if (state->fileMode && !openJournalFile(*state)) return FALSE;
        if (writeDocumentHeader(*p, *state, byEscape) != 0) return succeeded(*state);
    }
    if (BYTE* second = secondSettings(*p)) std::memcpy(second, p->pDevmode, p->iSettingsSize);
    return succeeded(*state);
}

}  // namespace jf

extern "C" BOOL jfStartDoc(SURFOBJ* surface, LPWSTR, DWORD) noexcept {
    pscore::PdlPdevPrefix* p = nullptr;
    jf::JfJobState* state = jf::recordedJob(surface, p);
    if (state == nullptr) return FALSE;
    state->flags &= ~DWORD{jf::kDocumentCancelled};
    if (state->flags & jf::kDocumentRunning) return TRUE;
    // The interface half sends the journal path before the engine's StartDoc.
    if (state->journalPath == nullptr) {
        state->flags |= jf::kDocumentCancelled;
        jf::setStickyError(*state, ERROR_PRINT_CANCELLED);
        SetLastError(ERROR_PRINT_CANCELLED);
        return FALSE;
    }
    state->flags |= jf::kDocumentStarted;
    jf::initialiseDocument(*p, *state);
    p->iPageCount = 1;
    return jf::succeeded(*state);
}

extern "C" BOOL jfStartPage(SURFOBJ* surface) noexcept {
    return jf::startJournal(surface != nullptr ? jf::prefixOf(surface->dhpdev) : nullptr, false);
}

extern "C" BOOL jfSendPage(SURFOBJ* surface) noexcept {
    pscore::PdlPdevPrefix* p = nullptr;
    jf::JfJobState* state = jf::recordedJob(surface, p);
    if (state == nullptr || jf::jobFailed(*state)) return FALSE;
    jf::endPage(*p, *state);
    ++state->physicalPage;
    if (state->jobPage != 0) ++state->jobPage;
    jf::writePageCounters(*p, *state);
    return jf::succeeded(*state);
}

extern "C" BOOL jfEndDoc(SURFOBJ* surface, FLONG flags) noexcept {
    pscore::PdlPdevPrefix* p = nullptr;
    jf::JfJobState* state = jf::recordedJob(surface, p);
    if (state == nullptr) return FALSE;
    if (state->stickyError != 0) {
        jf::closeDocument(*p, *state, false);
        return jf::succeeded(*state);
    }
    if (flags & jf::kEndDocAbort) state->flags |= jf::kDocumentCancelled;
    jf::freeCaches(*state);
    state->embeddedFontCount = 0;
    const bool complete = jf::writeDocumentTail(*p, *state);
    jf::closeDocument(*p, *state, complete);
    return jf::succeeded(*state);
}
