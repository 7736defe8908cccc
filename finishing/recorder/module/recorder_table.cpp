// The JfFuncTable, GetFuncTable and the module's clean-up.
#include "job/recorder_entries.h"

#include "drawing/drawing_entries.h"

#include <finishing/private_heap.h>
#include <pscore/pdl_slots.h>

#include <array>

namespace jf {
namespace {

template <class F>
PFN entry(F function) {
    return reinterpret_cast<PFN>(function);
}

// The slots left null (alpha blend, parallelogram blit, device support,
// transparent blit) are not hooked: the engine draws those calls through
// the others.
const std::array<PFN, kJfEntryCount> kTable = [] {
    std::array<PFN, kJfEntryCount> t{};
    t[kJfEnablePDEV] = entry(&jfEnablePDEV);
    t[kJfResetPDEV] = entry(&jfResetPDEV);
    t[kJfCompletePDEV] = entry(&jfCompletePDEV);
    t[kJfDisablePDEV] = entry(&jfDisablePDEV);
    t[kJfEnableSurface] = entry(&jfEnableSurface);
    t[kJfDisableSurface] = entry(&jfDisableSurface);
    t[kJfQueryFont] = entry(&jfQueryFont);
    t[kJfQueryFontTree] = entry(&jfQueryFontTree);
    t[kJfQueryFontData] = entry(&jfQueryFontData);
    t[kJfGetGlyphMode] = entry(&jfGetGlyphMode);
    t[kJfQueryAdvanceWidths] = entry(&jfQueryAdvanceWidths);
    t[kJfStartDoc] = entry(&jfStartDoc);
    t[kJfStartPage] = entry(&jfStartPage);
    t[kJfSendPage] = entry(&jfSendPage);
    t[kJfEndDoc] = entry(&jfEndDoc);
    t[kJfStartBanding] = entry(&jfStartBanding);
    t[kJfNextBand] = entry(&jfStartBanding);
    t[kJfTextOut] = entry(&jfTextOut);
    t[kJfEscape] = entry(&jfEscape);
    t[kJfDrawEscape] = entry(&jfDrawEscape);
    t[kJfFontManagement] = entry(&jfFontManagement);
    t[kJfDitherColor] = entry(&jfDitherColor);
    t[kJfPaint] = entry(&jfPaint);
    t[kJfRealizeBrush] = entry(&jfRealizeBrush);
    t[kJfBitBlt] = entry(&jfBitBlt);
    t[kJfStretchBlt] = entry(&jfStretchBlt);
    t[kJfCopyBits] = entry(&jfCopyBits);
    t[kJfStrokePath] = entry(&jfStrokePath);
    t[kJfFillPath] = entry(&jfFillPath);
    t[kJfStrokeAndFillPath] = entry(&jfStrokeAndFillPath);
    t[kJfGradientFill] = entry(&jfGradientFill);
    t[kJfStretchBltROP] = entry(&jfStretchBltROP);
    t[kJfDisableDriver] = entry(&jfDisableDriver);
    return t;
}();

}  // namespace

using namespace pscore;

// clang-format off
const int kMergedSlotOf[kJfEntryCount] = {
    -1,                  kSlotResetPDEV,     kSlotCompletePDEV,  kSlotDisablePDEV,
    kSlotEnableSurface,  kSlotDisableSurface, kSlotTextOut,      -1,
    -1,                  -1,                 -1,                 -1,
    kSlotStartDoc,       kSlotStartPage,     kSlotSendPage,      kSlotEndDoc,
    kSlotStartBanding,   kSlotNextBand,      kSlotEscape,        kSlotDrawEscape,
    kSlotRealizeBrush,   kSlotDitherColor,   kSlotBitBlt,        kSlotStretchBlt,
    kSlotCopyBits,       kSlotPaint,         kSlotStrokePath,    kSlotFillPath,
    kSlotStrokeAndFillPath, kSlotFontManagement, -1,              kSlotAlphaBlend,
    kSlotGradientFill,   kSlotPlgBlt,        kSlotQueryDeviceSupport, kSlotStretchBltROP,
    kSlotTransparentBlt,
};
// clang-format on

const PFN* recorderEntries() noexcept { return kTable.data(); }

RecorderModuleState& recorderModuleState() noexcept {
    static RecorderModuleState state;
    return state;
}

}  // namespace jf

extern "C" const void* GetFuncTable() noexcept {
    jf::RecorderModuleState& state = jf::recorderModuleState();
    if (state.fFirstCall) {
        jfHeapInit();
        state.fFirstCall = 0;
    }
    return jf::kTable.data();
}

extern "C" void jfDisableDriver() noexcept {
    jfHeapTerm();
    // A later GetFuncTable in a load that was not unloaded sets up a new heap.
    jf::recorderModuleState().fFirstCall = 1;
}
