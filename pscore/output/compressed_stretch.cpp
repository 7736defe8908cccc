/*
 * Opens and closes a compressed run on the PDEV's filter stack. Opening takes the current top as a
 * mark, pushes the encoders above it and writes the announcement straight to the mark, while later
 * writes enter at the new top. The mark and the open flag stay in the PDEV until closing pops back
 * to the mark.
 */
#include "output/compressed_stretch.h"

#include <cstring>

#include "filters/filter_stage.h"
#include "output/output_core.h"

namespace pscore {
namespace {

constexpr LONG kLzwFlate = 2;

bool wanted(const PdlPdev* pdev, LONG fLzw) {
    return fLzw != 0 && (pdev->iOutputProtocol == 0 || pdev->iOutputProtocol == 1) && !pdev->fStretchOpen;
}

bool pushStages(PdlPdev* pdev, FilterStage* mark, LONG fLzw, LONG flateLevel) {
    // ASCII85 goes on first and so lies below the compressor: text is compressed, then made
    // printable.
    if (pdev->iOutputProtocol == 1) {
        if (!pdlPushed(pdev, pdlPushFilter(pdev, kFilterAscii85, nullptr))) return false;
    }
    FilterStage* before = pdev->pFilterTop;
    const FlateParams flate{flateLevel};
    if (fLzw == kLzwFlate) {
        pdlPushFilter(pdev, kFilterFlate, &flate);
    } else {
        pdlPushFilter(pdev, kFilterLzw, nullptr);
    }
    // An unchanged top means the compressor was not pushed; popping to the mark also removes an
    // ASCII85 stage.
    if (pdev->pFilterTop == before) {
        pdlPopFilters(pdev, mark);
        return false;
    }
    return true;
}

// The announcement goes to the stage under the new ones: it is read as plain text.
BOOL writeBelow(PdlPdev* pdev, FilterStage* mark, const char* text) {
    return mark->write(pdev, mark, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text)));
}

}  // namespace

BOOL pdlBeginCompressedStretch(PdlPdev* pdev, LONG fLzw, LONG flateLevel) noexcept {
    // Set ahead of the checks, so it holds even when no stretch opens.
    pdev->fCompressionAllowed = 1;
    if (!wanted(pdev, fLzw)) return FALSE;
    // Page begin and mode switch first, as for any write.
    if (!pdlWrite(pdev, "", 0, kModeGenerator)) return FALSE;
    FilterStage* mark = pdev->pFilterTop;
    if (!mark || !mark->write || !pushStages(pdev, mark, fLzw, flateLevel)) return FALSE;
    BOOL ok = writeBelow(pdev, mark, "\ncurrentfile ");
    if (ok && pdev->iOutputProtocol == 1) ok = writeBelow(pdev, mark, "/ASCII85Decode filter ");
    if (ok) ok = writeBelow(pdev, mark, fLzw == kLzwFlate ? "/FlateDecode" : "/LZWDecode");
    if (ok) ok = writeBelow(pdev, mark, " filter cvx exec\n");
    if (!ok) {
        pdlPopFilters(pdev, mark);
        return FALSE;
    }
    pdev->pStretchMark = mark;
    pdev->fStretchOpen = 1;
    return ok;
}

BOOL pdlEndCompressedStretch(PdlPdev* pdev) noexcept {
    if (!pdev->fStretchOpen) return FALSE;
    // Popped before the newline, which thus follows the end marks as plain text.
    BOOL ok = pdlPopFilters(pdev, pdev->pStretchMark);
    pdev->fStretchOpen = 0;
    pdev->pStretchMark = nullptr;
    return pdlWriteString(pdev, "\n", kModeGenerator) && ok;
}

}  // namespace pscore
