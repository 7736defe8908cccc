// The state record's life, its reset values, and the stack of saved copies
// behind "gs"/"gr" and the FontSV save and restore.
#include <cstring>
#include <new>

#include "access/settings_by_id.h"
#include <finishing/private_heap.h>
#include "fonts/font_bits.h"
#include "fonts/font_state.h"
#include "gstate/graphics_state.h"
#include "output/ps_formatter.h"

namespace pscore {
namespace {

PdlGraphicsState* stateOf(PdlPdev* pdev) { return pdev ? pdev->pGraphicsState : nullptr; }

void freeStyle(PdlGraphicsStateCache& cache) {
    if (cache.lineAttrs.pstyle) jfHeapFree(cache.lineAttrs.pstyle);
    cache.lineAttrs.pstyle = nullptr;
    cache.lineAttrs.cstyle = 0;
    cache.cStyleCapacity = 0;
}

void setResetValues(PdlGraphicsStateCache& cache) {
    freeStyle(cache);
    cache.lineAttrs = LINEATTRS{LA_GEOMETRIC, JOIN_MITER, ENDCAP_BUTT, {}, 10.0f, 0, nullptr, {}};
    cache.lineAttrs.elWidth.l = 0;
    cache.lineAttrs.elStyleState.l = 0;
    cache.iLineWidth = 0;
    cache.fColourValid = 0;
    cache.text.aeFontXform[0] = 1.0f;
    cache.text.aeFontXform[1] = 0.0f;
    cache.text.aeFontXform[2] = 0.0f;
    cache.text.aeFontXform[3] = 1.0f;
    cache.worldXform = XFORML{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    cache.text.sEmUnits = 0;
    cache.text.iEmSize = kEmSizeDefault;
    cache.text.iCurrentFontId = 0;
    cache.text.iCurrentFontMode = 0;
    cache.text.iLastReencodedFont = 0;
    cache.text.pReencodedHead = nullptr;
}

// A copy of the live record with a style array of its own.
PdlGraphicsStateCache* copyOf(const PdlGraphicsStateCache& live) {
    auto* copy = static_cast<PdlGraphicsStateCache*>(jfHeapAlloc(sizeof(PdlGraphicsStateCache)));
    if (!copy) return nullptr;
    std::memcpy(copy, &live, sizeof live);
    if (live.lineAttrs.pstyle) {
        DWORD elements = live.cStyleCapacity ? live.cStyleCapacity : 1;
        auto* style = static_cast<FLOAT_LONG*>(jfHeapAlloc(sizeof(FLOAT_LONG) * elements));
        if (!style) {
            jfHeapFree(copy);
            return nullptr;
        }
        std::memcpy(style, live.lineAttrs.pstyle, sizeof(FLOAT_LONG) * elements);
        copy->lineAttrs.pstyle = style;
        copy->cStyleCapacity = elements;
    }
    return copy;
}

void push(PdlGraphicsState& gs, PdlGraphicsStateCache* copy) {
    copy->pLink = gs.pStackTop;
    gs.pStackTop = copy;
}

// The newest saved copy becomes the live record again.
void popInto(PdlGraphicsState& gs) {
    PdlGraphicsStateCache* top = gs.pStackTop;
    freeStyle(gs.cache);
    gs.pStackTop = top->pLink;
    std::memcpy(&gs.cache, top, sizeof *top);
    gs.cache.pLink = nullptr;
    jfHeapFree(top);
}

// The included-font set in force before the FontSV save comes back.
void restoreFontSnapshot(PdlPdev* pdev, PdlGraphicsState& gs) {
    PdlFontState* fonts = pdev->pFontState;
    if (fonts) {
        pdlBitsFree(fonts->pIncludedFonts);
        fonts->pIncludedFonts = gs.cache.pFontSnapshot;
    } else {
        pdlBitsFree(gs.cache.pFontSnapshot);
    }
    gs.cache.pFontSnapshot = nullptr;
}

bool popGsave(PdlPdev* pdev, PdlGraphicsState& gs, bool write) {
    if (!(gs.cache.flags & kStateOpenedByGsave) || !gs.pStackTop) return false;
    popInto(gs);
    return !write || pdlFormat(pdev, "gr\n") >= 0;
}

bool popFontSave(PdlPdev* pdev, PdlGraphicsState& gs, bool write) {
    if (!(gs.cache.flags & kStateFontSaveOpen)) return false;
    bool ok = true;
    while (ok && (gs.cache.flags & kStateOpenedByGsave)) ok = popGsave(pdev, gs, write);
    if (!ok || !(gs.cache.flags & kStateFontSaveOpen) || !gs.pStackTop) return false;
    DWORD recorded = (gs.cache.flags & kStateProcsetsAtSave) >> kStateProcsetShift;
    restoreFontSnapshot(pdev, gs);
    popInto(gs);
    // Procsets first sent inside the level were discarded by the restore.
    gs.procsetsSent &= recorded | ~static_cast<DWORD>(kSentAll);
    if (write && pdlFormat(pdev, "FontSV restore\n") < 0) ok = false;
    pdlForgetDownloadedFonts(pdev);
    return ok;
}

// Pops the top level by the kind that opened it.
bool popAny(PdlPdev* pdev, PdlGraphicsState& gs, bool write) {
    if (gs.cache.flags & kStateOpenedByGsave) return popGsave(pdev, gs, write);
    if (gs.cache.flags & kStateFontSaveOpen) return popFontSave(pdev, gs, write);
    // A saved copy without its opening kind: dropped, so unwinding always ends.
    popInto(gs);
    return false;
}

}  // namespace

BOOL pdlGraphicsStateCreate(PdlPdev* pdev) noexcept {
    if (!pdev) return FALSE;
    auto* gs = static_cast<PdlGraphicsState*>(jfHeapAlloc(sizeof(PdlGraphicsState)));
    if (!gs) return FALSE;
    std::memset(static_cast<void*>(gs), 0, sizeof *gs);
    pdev->pGraphicsState = gs;
    pdlInitGraphicsState(pdev);
    gs->fColourAdjust = colourAdjustment(liveSettings(pdev), gs->colourAdjust) ? 1 : 0;
    return TRUE;
}

void pdlGraphicsStateFree(PdlPdev* pdev) noexcept {
    PdlGraphicsState* gs = stateOf(pdev);
    if (!gs) return;
    while (gs->pStackTop) popAny(pdev, *gs, false);
    if (gs->cache.pFontSnapshot) restoreFontSnapshot(pdev, *gs);
    freeStyle(gs->cache);
    jfHeapFree(gs);
    pdev->pGraphicsState = nullptr;
}

void pdlInitGraphicsState(PdlPdev* pdev) noexcept {
    PdlGraphicsState* gs = stateOf(pdev);
    if (!gs) return;
    pdlResetGraphicsState(pdev);
    gs->cache.flags = 0;
}

void pdlResetGraphicsState(PdlPdev* pdev) noexcept {
    if (PdlGraphicsState* gs = stateOf(pdev)) setResetValues(gs->cache);
}

void pdlForgetPageProcsets(PdlPdev* pdev) noexcept {
    PdlGraphicsState* gs = stateOf(pdev);
    if (!gs) return;
    gs->procsetsSent &= ~static_cast<DWORD>(kSentUtilities | kSentPattern | kSentBwImage | kSentReencode | kSentType42);
    gs->cache.flags &= ~static_cast<DWORD>(kStateHatchSent | kStateEpsfSent);
    if (pdev->pFontState) pdev->pFontState->fCheck42Sent = FALSE;
}

BOOL pdlSaveState(PdlPdev* pdev, BOOL gsave) noexcept {
    PdlGraphicsState* gs = stateOf(pdev);
    if (!gs) return FALSE;
    if (!gsave && (gs->cache.flags & kStateFontSaveOpen)) return FALSE;
    BYTE* included = nullptr;
    if (!gsave && pdev->pFontState && pdev->pFontState->pIncludedFonts) {
        included = pdlBitsClone(pdev->pFontState->pIncludedFonts);
        if (!included) return FALSE;
    }
    PdlGraphicsStateCache* copy = copyOf(gs->cache);
    if (!copy) {
        pdlBitsFree(included);
        return FALSE;
    }
    push(*gs, copy);
    DWORD& flags = gs->cache.flags;
    flags &= ~static_cast<DWORD>(kStateProcsetsAtSave);
    if (gsave) {
        flags |= kStateOpenedByGsave;
        return pdlFormat(pdev, "gs\n") >= 0;
    }
    flags &= ~static_cast<DWORD>(kStateOpenedByGsave);
    flags |= ((gs->procsetsSent & kSentAll) << kStateProcsetShift) | kStateFontSaveOpen;
    // The set of the save waits in the snapshot; the level works on a copy.
    if (PdlFontState* fonts = pdev->pFontState) {
        gs->cache.pFontSnapshot = fonts->pIncludedFonts;
        fonts->pIncludedFonts = included;
    }
    return pdlFormat(pdev, "%s /FontSV save put\n", "ZEL_PS_97") >= 0;
}

BOOL pdlRestoreState(PdlPdev* pdev, BOOL gsave) noexcept {
    PdlGraphicsState* gs = stateOf(pdev);
    if (!gs) return FALSE;
    return (gsave ? popGsave(pdev, *gs, true) : popFontSave(pdev, *gs, true)) ? TRUE : FALSE;
}

BOOL pdlFlushFonts(PdlPdev* pdev) noexcept {
    PdlGraphicsState* gs = stateOf(pdev);
    if (!gs) return FALSE;
    bool ok = pdlFormat(pdev, "flushfonts\n") >= 0;
    pdlForgetDownloadedFonts(pdev);
    while (gs->pStackTop) ok = popAny(pdev, *gs, true) && ok;
    // The flush undefines the fonts: device fonts are announced again.
    if (pdev->pFontState) pdlBitsClear(pdev->pFontState->pIncludedFonts);
    // A page origin translation lived in one of the levels: a later origin
    // is translated again, not undone from a level that is gone.
    pdev->pageOrigin = PdlPageOrigin{};
    return ok ? TRUE : FALSE;
}

}  // namespace pscore
