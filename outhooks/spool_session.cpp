/*
 * Opens and closes the session of one document and gives it a heap of its own. openSession takes
 * the struct from GlobalAlloc and builds it in place; the allocation helpers then draw from its
 * heap. closeSession closes the capture and the streams while that heap still exists, then
 * destroys it with whatever is left in it.
 */
#include "spool_session.h"

#include "session_files.h"
#include <dx/function_table.h>

#include <win/handleapi.h>
#include <win/memory.h>

#include <new>

namespace outhooks {

namespace {
constexpr SIZE_T kSessionHeapSize = 8192;
}

void* sessionAlloc(SpoolSession* s, SIZE_T bytes) noexcept { return HeapAlloc(s->heap, HEAP_ZERO_MEMORY, bytes); }

void* sessionRealloc(SpoolSession* s, void* block, SIZE_T bytes) noexcept {
    return block ? HeapReAlloc(s->heap, HEAP_ZERO_MEMORY, block, bytes) : sessionAlloc(s, bytes);
}

void sessionFree(SpoolSession* s, void* block) noexcept {
    if (block) HeapFree(s->heap, 0, block);
}

SpoolSession* openSession(HANDLE output, DWORD jobId, const SpoolServices& services, KnownFiles* knownFiles) noexcept {
    dx::requireEntries("spool session services", services, services.writePrinter, services.showError,
                       services.setPrinterData);
    void* memory = GlobalAlloc(GPTR, sizeof(SpoolSession));
    HANDLE heap = memory ? HeapCreate(0, kSessionHeapSize, 0) : nullptr;
    if (!heap) {
        if (memory) GlobalFree(memory);
        // Ownership of knownFiles passes even when opening fails, so a caller must not delete it
        // after a null answer.
        delete knownFiles;
        return nullptr;
    }
    auto* s = new (memory) SpoolSession{};
    s->signature = kSessionSignature;
    s->output = output;
    s->jobId = jobId;
    s->state = kStateStarted;
    // Starts as TRUE because closeSession discards an open named capture when the last result is
    // FALSE.
    s->lastResult = TRUE;
    s->heap = heap;
    s->capture = INVALID_HANDLE_VALUE;
    s->services = services;
    s->knownFiles = knownFiles;
    return s;
}

void closeSession(SpoolSession* s) noexcept {
    if (!s) return;
    // A named capture still open when the document was aborted or failed is
    // incomplete; it must not be taken for a finished file.
    const bool incomplete = (s->state & kStateAborted) || !s->lastResult;
    closeCapture(s, incomplete);
    while (s->streamCount > 0) dropStream(s, s->streamCount - 1);
    HeapDestroy(s->heap);
    delete s->knownFiles;
    s->~SpoolSession();
    GlobalFree(s);
}

}  // namespace outhooks
