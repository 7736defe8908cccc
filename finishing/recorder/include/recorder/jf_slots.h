// The slots of the recorder's function table, the JfFuncTable. Their order
// is the interface with the rendering host, which calls some of them by
// number (the others it merges into the generator's table).
#pragma once

namespace jf {

enum JfEntry : int {
    kJfEnablePDEV = 0,
    kJfResetPDEV = 1,
    kJfCompletePDEV = 2,
    kJfDisablePDEV = 3,
    kJfEnableSurface = 4,
    kJfDisableSurface = 5,
    kJfTextOut = 6,
    kJfQueryFont = 7,
    kJfQueryFontTree = 8,
    kJfQueryFontData = 9,
    kJfGetGlyphMode = 10,
    kJfQueryAdvanceWidths = 11,
    kJfStartDoc = 12,
    kJfStartPage = 13,
    kJfSendPage = 14,
    kJfEndDoc = 15,
    kJfStartBanding = 16,
    kJfNextBand = 17,
    kJfEscape = 18,
    kJfDrawEscape = 19,
    kJfRealizeBrush = 20,
    kJfDitherColor = 21,
    kJfBitBlt = 22,
    kJfStretchBlt = 23,
    kJfCopyBits = 24,
    kJfPaint = 25,
    kJfStrokePath = 26,
    kJfFillPath = 27,
    kJfStrokeAndFillPath = 28,
    kJfFontManagement = 29,
    kJfDisableDriver = 30,
    kJfAlphaBlend = 31,
    kJfGradientFill = 32,
    kJfPlgBlt = 33,
    kJfDeviceSupport = 34,
    kJfStretchBltROP = 35,
    kJfTransparentBlt = 36,
    kJfEntryCount = 37,
};

}  // namespace jf
