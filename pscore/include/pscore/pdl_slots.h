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

enum PdlSlot : int {
    kSlotEnablePDEV = 0,
    kSlotResetPDEV = 1,
    kSlotCompletePDEV = 2,
    kSlotDisablePDEV = 3,
    kSlotEnableSurface = 4,
    kSlotDisableSurface = 5,
    kSlotTextOut = 6,
    kSlotQueryFont = 7,
    kSlotQueryFontTree = 8,
    kSlotQueryFontData = 9,
    kSlotGetGlyphMode = 10,
    kSlotQueryAdvanceWidths = 11,
    kSlotStartDoc = 12,
    kSlotStartPage = 13,
    kSlotSendPage = 14,
    kSlotEndDoc = 15,
    kSlotStartBanding = 16,
    kSlotNextBand = 17,
    kSlotEscape = 18,
    kSlotDrawEscape = 19,
    kSlotRealizeBrush = 20,
    kSlotDitherColor = 21,
    kSlotBitBlt = 22,
    kSlotStretchBlt = 23,
    kSlotCopyBits = 24,
    kSlotPaint = 25,
    kSlotStrokePath = 26,
    kSlotFillPath = 27,
    kSlotStrokeAndFillPath = 28,
    kSlotEvalRule = 29,
    kSlotFontManagement = 30,
    kSlotQuerySpoolType = 31,  // not offered by this generator
    kSlotCheckFinishingConfig = 49,
    kSlotDisableDriver = 50,
    kSlotGradientFill = 52,
    kSlotExtra = 61,
};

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
