// The indices of the generator's function table. They are the interface
// between the generator, the rendering host and the recorder: the host
// numbers its hooks by them and the recorder overlays slots by them.
#pragma once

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

}  // namespace pscore
