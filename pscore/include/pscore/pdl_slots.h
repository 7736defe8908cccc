// The indices of the generator's function table and the types of its own
// slots. They are the interface between the generator, the rendering host
// and the recorder: the host numbers its hooks by them and the recorder
// overlays slots by them. Slots that take GDI's arguments unchanged use the
// PFN_Drv* types of winddi.h.
#pragma once

#include <win/types.h>
#include <win/winddi.h>

namespace ds {
struct HostObject;
struct RuleProgram;
}  // namespace ds

namespace pscore {

inline constexpr int kPdlSlotCount = 62;

// The slots behind GDI's driver functions, one row each: X(Name, slot) for
// GDI's DrvName, whose index is INDEX_DrvName. The rows are in the order of
// the DRVFN table the rendering host hands GDI, which is made from this list.
// This generator leaves slot 31 (QuerySpoolType) empty.
// clang-format off
#define PSCORE_DDI_SLOTS(X)                                                                                            \
    X(EnablePDEV, 0)            X(ResetPDEV, 1)                X(CompletePDEV, 2)                                    \
    X(DisablePDEV, 3)           X(EnableSurface, 4)            X(DisableSurface, 5)                                  \
    X(TextOut, 6)               X(QueryFont, 7)                X(QueryFontTree, 8)                                   \
    X(QueryFontData, 9)         X(GetGlyphMode, 10)            X(QueryAdvanceWidths, 11)                             \
    X(StartPage, 13)            X(StartDoc, 12)                X(EndDoc, 15)                                         \
    X(SendPage, 14)             X(StartBanding, 16)            X(NextBand, 17)                                       \
    X(RealizeBrush, 20)         X(DitherColor, 21)             X(Escape, 18)                                         \
    X(DrawEscape, 19)           X(BitBlt, 22)                  X(StretchBlt, 23)                                     \
    X(CopyBits, 24)             X(Paint, 25)                   X(StrokePath, 26)                                     \
    X(FillPath, 27)             X(StrokeAndFillPath, 28)       X(FontManagement, 30)                                 \
    X(QuerySpoolType, 31)       X(DisableDriver, 50)           X(AlphaBlend, 51)                                     \
    X(GradientFill, 52)         X(IcmCheckBitmapBits, 53)      X(IcmCreateColorTransform, 54)                        \
    X(IcmDeleteColorTransform, 55) X(PlgBlt, 56)               X(QueryDeviceSupport, 57)                             \
    X(QueryPerBandInfo, 58)     X(StretchBltROP, 59)           X(TransparentBlt, 60)
// The generator's own slots, which no driver function of GDI stands for.
#define PSCORE_OWN_SLOTS(X) X(EvalRule, 29) X(CheckFinishingConfig, 49) X(Extra, 61)
// clang-format on

#define PSCORE_SLOT_ENUMERATOR(name, slot) kSlot##name = slot,
enum PdlSlot : int { PSCORE_DDI_SLOTS(PSCORE_SLOT_ENUMERATOR) PSCORE_OWN_SLOTS(PSCORE_SLOT_ENUMERATOR) };
#undef PSCORE_SLOT_ENUMERATOR

#define PSCORE_SLOT_ONE(name, slot) +1
// The number of rows of PSCORE_DDI_SLOTS.
inline constexpr int kDdiSlotRows = 0 PSCORE_DDI_SLOTS(PSCORE_SLOT_ONE);
#undef PSCORE_SLOT_ONE

// Each slot stands for one function only.
#define PSCORE_SLOT_NUMBER(name, slot) slot,
inline constexpr int kNamedSlots[] = {PSCORE_DDI_SLOTS(PSCORE_SLOT_NUMBER) PSCORE_OWN_SLOTS(PSCORE_SLOT_NUMBER)};
#undef PSCORE_SLOT_NUMBER
constexpr bool namedSlotsDistinct() {
    for (int slot : kNamedSlots) {
        int seen = 0;
        for (int other : kNamedSlots) seen += other == slot ? 1 : 0;
        if (seen != 1 || slot < 0 || slot >= kPdlSlotCount) return false;
    }
    return true;
}
static_assert(namedSlotsDistinct());

// Slot 0 of the generator and of the recorder: the host object, then GDI's
// eleven DrvEnablePDEV arguments.
using PdlEnablePdevFn = DHPDEV (*)(ds::HostObject* host, DEVMODEW* devmode, LPWSTR logAddress, ULONG patternCount,
                                   HSURF* patterns, ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize,
                                   DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName, HANDLE printer) noexcept;
// Slot 10, the glyph mode (always glyph bits), and slots 16 and 17, the
// start-banding and next-band answers (always TRUE). Each has the exact type
// the host calls its slot through: a call through another type is undefined.
using PdlReturnOneFn = ULONG (*)(DHPDEV pdev, FONTOBJ* font) noexcept;
using PdlReturnTrueFn = BOOL (*)(SURFOBJ* surface, POINTL* origin) noexcept;
// Slot 29.
using PdlEvalRuleFn = LONG (*)(const ds::HostObject* host, const ds::RuleProgram* program, BYTE* first, BYTE* second,
                               LONG callerValue) noexcept;
// Slot 49: (host, settings, 80-byte JobFinishingConfig, out font-download flag).
using PdlCheckFinishingConfigFn = LONG (*)(ds::HostObject* host, BYTE* settings, BYTE* config,
                                           INT* fontDownload) noexcept;
// Slot 50: the process-wide clean-up.
using PdlDisableDriverFn = void (*)() noexcept;

}  // namespace pscore
