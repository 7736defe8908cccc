#include "output/output_core.h"

#include <cstring>

#include "filters/filter_stage.h"
#include <win/strings.h>

namespace pscore {
namespace {

BOOL emit(PdlPdev* pdev, const char* text) {
    return pdlTopWrite(pdev, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text)));
}

// The pass-through bracket exists only for journalled or played jobs whose
// page rectangle was set by PDLESC_SETPAGERECT: there the application's data runs
// in its page's place on the sheet, clipped to the page.
BOOL openBracket(PdlPdev* pdev) {
    if (pdev->prefix.iPdevJfMode == kJfPlain || !(pdev->escapeRectFlags & kEscapeRectSet)) return TRUE;
    if (!pdev->fBracketProcsSent && !(pdev->pfnWriteBracketProcs && pdev->pfnWriteBracketProcs(pdev))) return FALSE;
    pdev->fPassThroughBracketOpen = 1;
    return emit(pdev, "\n_tlvxPT_START\n");
}

BOOL closeBracket(PdlPdev* pdev) {
    if (!pdev->fPassThroughBracketOpen) return TRUE;
    pdev->fPassThroughBracketOpen = 0;
    return emit(pdev, "\n_tlvxPT_END\n");
}

// Application data inside the generator's job is a document of its own;
// in application PostScript mode the job is the application's.
bool documentComments(const PdlPdev* pdev) { return pdev->iDsc > 0 && !(pdev->flags & kJobAppPostScript); }

BOOL beginDocumentComment(PdlPdev* pdev) {
    return documentComments(pdev) ? emit(pdev, "%%BeginDocument: Postscript_Data\n") : TRUE;
}

// The comment starts its own line, whatever the application's data ended with.
BOOL endDocumentComment(PdlPdev* pdev) {
    if (!documentComments(pdev)) return TRUE;
    return emit(pdev, pdev->fApplicationLineOpen ? "\n%%EndDocument\n" : "%%EndDocument\n");
}

// In an application's PostScript job the driver's drawing runs in a context
// of its own between the application's data: its procset, its dictionary
// and the device's coordinates. The pass-through closes it before the
// application's data; an EPS the driver places runs inside it.
BOOL applicationDrawing(PdlPdev* pdev, BOOL open) {
    if (!(pdev->flags & kJobAppPostScript) || !pdev->pfnApplicationDrawing) return TRUE;
    return pdev->pfnApplicationDrawing(pdev, open);
}

// The emission of one mode change; the new mode is already recorded.
BOOL emitSwitch(PdlPdev* pdev, LONG from, LONG to) {
    switch (from * 4 + to) {
        case 0 * 4 + 1: return openBracket(pdev) && beginDocumentComment(pdev);
        case 1 * 4 + 0: return endDocumentComment(pdev) && closeBracket(pdev) && applicationDrawing(pdev, TRUE);
        case 1 * 4 + 2: return closeBracket(pdev);
        case 2 * 4 + 0: return endDocumentComment(pdev);
        case 2 * 4 + 1: return openBracket(pdev);
        case 2 * 4 + 3: return pdlSetOutputMode(pdev, kModeGenerator);
        case 3 * 4 + 0: return endDocumentComment(pdev) && closeBracket(pdev);
        case 3 * 4 + 1: return pdlSetOutputMode(pdev, kModeGenerator) && pdlSetOutputMode(pdev, kModeApplication);
        default: return TRUE;
    }
}

}  // namespace

BOOL pdlEnsurePageBegun(PdlPdev* pdev) noexcept {
    if (pdev->flags2 & (kPageOutputBegun | kPageDocumentEnding)) return TRUE;
    return pdev->pfnBeginPage ? pdev->pfnBeginPage(pdev) : FALSE;
}

BOOL pdlSetOutputMode(PdlPdev* pdev, LONG mode) noexcept {
    if (mode == kModeKeep || mode == pdev->iOutputMode) return TRUE;
    // The page begins first, in the mode the job is in: its comments and
    // setup are the generator's, and the switch below brackets only the
    // text of the call that asked for it.
    if (!pdlEnsurePageBegun(pdev)) return FALSE;
    LONG old = pdev->iOutputMode;
    if (mode == old) return TRUE;
    pdev->iOutputMode = mode;
    if (old == kModeGenerator && mode == kModeTransformReset) {
        pdev->iOutputMode = kModeGenerator;
        return TRUE;
    }
    if (!pdev->fBracketingOn) return TRUE;
    return emitSwitch(pdev, old, mode);
}

namespace {

BOOL writeThrough(PdlPdev* pdev, const void* bytes, DWORD count, LONG mode) {
    if (pdev->flags & kJobNoOutput) return FALSE;
    if (!pdlEnsurePageBegun(pdev)) return FALSE;
    if (!pdlSetOutputMode(pdev, mode)) return FALSE;
    return pdlTopWrite(pdev, static_cast<const BYTE*>(bytes), count);
}

}  // namespace

BOOL pdlWrite(PdlPdev* pdev, const void* bytes, DWORD count, LONG mode) noexcept {
    if (!pdlOutputOk(pdev)) return FALSE;
    if (writeThrough(pdev, bytes, count, mode)) return TRUE;
    pdlKeepOutputFailure(pdev);
    return FALSE;
}

BOOL pdlWriteString(PdlPdev* pdev, const char* text, LONG mode) noexcept {
    return pdlWrite(pdev, text, static_cast<DWORD>(std::strlen(text)), mode);
}

extern "C" BOOL pdlWriteDev(PdlPdev* pdev, DWORD flags, const void* buffer, DWORD count) noexcept {
    if ((flags & kWriteDevSkipInEpsOrMacro) && pdev->fEpsOrMacroRun) return TRUE;
    // Called from outside as well: a failure it keeps ends with the call.
    const OutputScope output(pdev);
    return output.answer(pdlWrite(pdev, buffer, count, kModeGenerator));
}

BOOL pdlWriteHex(PdlPdev* pdev, const BYTE* bytes, DWORD count, LONG mode) noexcept {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    constexpr DWORD kChunkBytes = 64;  // 128 characters
    char chunk[2 * kChunkBytes + 1];
    while (count > 0) {
        DWORD take = count < kChunkBytes ? count : kChunkBytes;
        for (DWORD i = 0; i < take; ++i) {
            chunk[2 * i] = kDigits[bytes[i] >> 4];
            chunk[2 * i + 1] = kDigits[bytes[i] & 15];
        }
        DWORD length = 2 * take;
        bytes += take;
        count -= take;
        if (count > 0) chunk[length++] = '\n';
        if (!pdlWrite(pdev, chunk, length, mode)) return FALSE;
    }
    return TRUE;
}

LONG pdlToDevice(LONG length, LONG dpi) noexcept { return MulDiv(length, dpi, 18432); }
LONG pdlToMicrometres(LONG length) noexcept { return MulDiv(length, 25400, 18432); }
LONG pdlFromModelUnits(LONG value, LONG unitsPerInch) noexcept { return MulDiv(value, 18432, unitsPerInch); }

LONG pdlEffectiveResolution(const PdlPdev* pdev) noexcept {
    if ((pdev->flags & kJobEpsPrinting) && !pdev->fSpecialPassThrough) return 72;
    return pdev->iResolution;
}

}  // namespace pscore
