#include "ddi_hook_table.h"

#include "ddi_hooks.h"
#include "pdl_table.h"

namespace rk {

#define RK_ROW(slot, index, hook) DdiHookRow{slot, index, reinterpret_cast<PFN>(&hook)}

const std::array<DdiHookRow, kDdiHookRows> kDdiHookTable = {{
    RK_ROW(0, INDEX_DrvEnablePDEV, DrvEnablePDEV),
    RK_ROW(1, INDEX_DrvResetPDEV, DrvResetPDEV),
    RK_ROW(2, INDEX_DrvCompletePDEV, DrvCompletePDEV),
    RK_ROW(3, INDEX_DrvDisablePDEV, DrvDisablePDEV),
    RK_ROW(4, INDEX_DrvEnableSurface, DrvEnableSurface),
    RK_ROW(5, INDEX_DrvDisableSurface, DrvDisableSurface),
    RK_ROW(6, INDEX_DrvTextOut, DrvTextOut),
    RK_ROW(7, INDEX_DrvQueryFont, DrvQueryFont),
    RK_ROW(8, INDEX_DrvQueryFontTree, DrvQueryFontTree),
    RK_ROW(9, INDEX_DrvQueryFontData, DrvQueryFontData),
    RK_ROW(10, INDEX_DrvGetGlyphMode, DrvGetGlyphMode),
    RK_ROW(11, INDEX_DrvQueryAdvanceWidths, DrvQueryAdvanceWidths),
    RK_ROW(13, INDEX_DrvStartPage, DrvStartPage),
    RK_ROW(12, INDEX_DrvStartDoc, DrvStartDoc),
    RK_ROW(15, INDEX_DrvEndDoc, DrvEndDoc),
    RK_ROW(14, INDEX_DrvSendPage, DrvSendPage),
    RK_ROW(16, INDEX_DrvStartBanding, DrvStartBanding),
    RK_ROW(17, INDEX_DrvNextBand, DrvNextBand),
    RK_ROW(20, INDEX_DrvRealizeBrush, DrvRealizeBrush),
    RK_ROW(21, INDEX_DrvDitherColor, DrvDitherColor),
    RK_ROW(18, INDEX_DrvEscape, DrvEscape),
    RK_ROW(19, INDEX_DrvDrawEscape, DrvDrawEscape),
    RK_ROW(22, INDEX_DrvBitBlt, DrvBitBlt),
    RK_ROW(23, INDEX_DrvStretchBlt, DrvStretchBlt),
    RK_ROW(24, INDEX_DrvCopyBits, DrvCopyBits),
    RK_ROW(25, INDEX_DrvPaint, DrvPaint),
    RK_ROW(26, INDEX_DrvStrokePath, DrvStrokePath),
    RK_ROW(27, INDEX_DrvFillPath, DrvFillPath),
    RK_ROW(28, INDEX_DrvStrokeAndFillPath, DrvStrokeAndFillPath),
    RK_ROW(30, INDEX_DrvFontManagement, DrvFontManagement),
    RK_ROW(31, INDEX_DrvQuerySpoolType, DrvQuerySpoolType),
    RK_ROW(50, INDEX_DrvDisableDriver, DrvDisableDriver),
    RK_ROW(51, INDEX_DrvAlphaBlend, DrvAlphaBlend),
    RK_ROW(52, INDEX_DrvGradientFill, DrvGradientFill),
    RK_ROW(53, INDEX_DrvIcmCheckBitmapBits, DrvIcmCheckBitmapBits),
    RK_ROW(54, INDEX_DrvIcmCreateColorTransform, DrvIcmCreateColorTransform),
    RK_ROW(55, INDEX_DrvIcmDeleteColorTransform, DrvIcmDeleteColorTransform),
    RK_ROW(56, INDEX_DrvPlgBlt, DrvPlgBlt),
    RK_ROW(57, INDEX_DrvQueryDeviceSupport, DrvQueryDeviceSupport),
    RK_ROW(58, INDEX_DrvQueryPerBandInfo, DrvQueryPerBandInfo),
    RK_ROW(59, INDEX_DrvStretchBltROP, DrvStretchBltROP),
    RK_ROW(60, INDEX_DrvTransparentBlt, DrvTransparentBlt),
}};

#undef RK_ROW

ULONG buildDrvFnTable(const void* table, std::array<DRVFN, kDdiHookRows>& out) noexcept {
    ULONG count = 0;
    for (const DdiHookRow& row : kDdiHookTable)
        if (slotOf(table, row.slot) != nullptr) out[count++] = DRVFN{row.ddiIndex, row.hook};
    return count;
}

}  // namespace rk
