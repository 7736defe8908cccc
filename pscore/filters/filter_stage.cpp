/*
 * Keeps the output stages as a linked list from pdev->pFilterTop down. A push builds a record
 * already linked to the old top and makes it the new top only once its constructor succeeds. Data
 * enters at the top with pdlTopWrite, and filterWriteNext hands a stage's output to the one below.
 * Popping runs from the top down, so the bytes a close still writes can pass through the stages
 * beneath it.
 */
#include "filters/filter_stage.h"

#include <finishing/private_heap.h>

namespace pscore {
namespace {

constexpr FilterKindOps kKinds[] = {
    {kFilterDeviceSink, constructDeviceSink},
    {kFilterRunLength, constructRunLength},
    {kFilterAscii85, constructAscii85},
    {kFilterControlQuoting, constructControlQuoting},
    {kFilterLzw, constructLzw},
    {kFilterStringEscape, constructStringEscape},
    {kFilterAsciiHex, constructAsciiHex},
    {kFilterDct, constructDct},
    {kFilterFlate, constructFlate},
    {kFilterCallbackSink, constructCallbackSink},
};

FilterConstructFn constructorOf(DWORD kind) {
    for (const FilterKindOps& ops : kKinds) {
        if (ops.kind == kind) return ops.construct;
    }
    return nullptr;
}

BOOL discardWrite(PdlPdev*, FilterStage*, const BYTE*, DWORD) noexcept { return TRUE; }
BOOL discardFlush(PdlPdev*, FilterStage*) noexcept { return TRUE; }

// A stage without a close counts as closed well; the record is freed even when the close fails.
BOOL closeAndFree(PdlPdev* pdev, FilterStage* stage) {
    BOOL ok = stage->close ? stage->close(pdev, stage) : TRUE;
    jfHeapFree(stage);
    return ok;
}

}  // namespace

FilterStage* pdlPushFilter(PdlPdev* pdev, DWORD kind, const void* argument) noexcept {
    FilterStage* old = pdev->pFilterTop;
    auto* stage = static_cast<FilterStage*>(jfHeapAlloc(sizeof(FilterStage)));
    if (!stage) return old;
    *stage = FilterStage{};
    stage->kind = kind;
    stage->next = old;
    stage->construct = constructorOf(kind);
    // At this point next is set but the stage is not yet the top, so after a failed constructor
    // the stack is as it was and only the record has to be freed.
    if (stage->construct && !stage->construct(pdev, stage, argument)) {
        jfHeapFree(stage);
        return old;
    }
    pdev->pFilterTop = stage;
    return old;
}

BOOL pdlPopFilters(PdlPdev* pdev, FilterStage* mark) noexcept {
    BOOL ok = TRUE;
    // A mark that is not on the stack empties it, as the walk then ends only at null.
    while (pdev->pFilterTop && pdev->pFilterTop != mark) {
        FilterStage* stage = pdev->pFilterTop;
        pdev->pFilterTop = stage->next;
        if (!closeAndFree(pdev, stage)) ok = FALSE;
    }
    return ok;
}

BOOL pdlPopAllFilters(PdlPdev* pdev) noexcept { return pdlPopFilters(pdev, nullptr); }

BOOL pdlDropFilters(PdlPdev* pdev, FilterStage* mark) noexcept {
    // With a null mark no stage stays whose functions could be swapped, so this is a plain pop of
    // everything.
    if (!mark) return pdlPopFilters(pdev, mark);
    // Each stage holds the one below it: while they close, the mark's stage
    // takes their bytes and flushes and keeps none.
    const FilterWriteFn write = mark->write;
    const FilterOpFn flush = mark->flush;
    mark->write = discardWrite;
    mark->flush = discardFlush;
    const BOOL ok = pdlPopFilters(pdev, mark);
    // The mark's stage lives on, so it gets its own functions back even when a close failed.
    mark->write = write;
    mark->flush = flush;
    return ok;
}

BOOL filterWriteNext(PdlPdev* pdev, FilterStage* stage, const BYTE* bytes, DWORD count) noexcept {
    FilterStage* next = stage->next;
    if (!next || !next->write) return FALSE;
    return next->write(pdev, next, bytes, count);
}

BOOL filterFlushNext(PdlPdev* pdev, FilterStage* stage) noexcept {
    FilterStage* next = stage->next;
    // A lower stage without a flush counts as flushed; no lower stage at all is a failure.
    if (!next || !next->flush) return next != nullptr;
    return next->flush(pdev, next);
}

BOOL pdlFilterWrite(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept {
    if (!pdev->pFilterTop) return FALSE;
    return filterWriteNext(pdev, pdev->pFilterTop, bytes, count);
}

BOOL pdlTopWrite(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept {
    FilterStage* top = pdev->pFilterTop;
    if (!top || !top->write) return FALSE;
    return top->write(pdev, top, bytes, count);
}

BOOL pdlFlushFilters(PdlPdev* pdev) noexcept {
    FilterStage* top = pdev->pFilterTop;
    if (!top) return FALSE;
    return top->flush ? top->flush(pdev, top) : TRUE;
}

}  // namespace pscore
