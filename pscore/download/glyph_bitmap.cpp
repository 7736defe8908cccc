// Glyph bitmaps as PostScript string data, for Type 3 glyphs and glyph images.
#include "download/font_download.h"
#include "download/font_programs.h"
#include "download/type1_encoding.h"
#include "filters/filter_stage.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"

namespace pscore {
namespace {

constexpr DWORD kMaxString = 65535;

}  // namespace

bool pdlWriteDataString(PdlPdev* pdev, const BYTE* bytes, DWORD count, DWORD zeros) noexcept {
    static constexpr BYTE kZeros[8] = {};
    const bool ascii85 = pdlAscii85Output(pdev);
    // The string opens once its stage is there, beneath it.
    FilterStage* mark = pdlPushFilter(pdev, ascii85 ? kFilterAscii85 : kFilterAsciiHex, nullptr);
    if (!pdlPushed(pdev, mark)) return false;
    // The opening goes beneath the stage, past the output's kept failure:
    // it is kept here as the writes over the stage keep theirs.
    if (!pdlOutputOk(pdev) ||
        !pdlFilterWrite(pdev, reinterpret_cast<const BYTE*>(ascii85 ? "<~" : "<"), ascii85 ? 2 : 1)) {
        pdlKeepOutputFailure(pdev);
    }
    if (count != 0) pdlWrite(pdev, bytes, count, kModeKeep);
    for (DWORD left = zeros; left > 0 && pdlOutputOk(pdev);) {
        const DWORD n = left < sizeof kZeros ? left : static_cast<DWORD>(sizeof kZeros);
        pdlWrite(pdev, kZeros, n, kModeKeep);
        left -= n;
    }
    return pdlPopFilters(pdev, mark) && pdlOutputOk(pdev);
}

BOOL pdlWriteGlyphBitmap(PdlPdev* pdev, const GLYPHBITS* bits) noexcept {
    if (!pdev || !bits || bits->sizlBitmap.cx <= 0 || bits->sizlBitmap.cy <= 0) return TRUE;
    const ULONGLONG size = static_cast<ULONGLONG>(bits->sizlBitmap.cy) * ((static_cast<ULONGLONG>(bits->sizlBitmap.cx) + 7) / 8);
    if (size > 0xFFFFFFFFull) return FALSE;
    const bool split = size > kMaxString;
    // The procedure hands out the strings in turn and starts again after the
    // last, so that a glyph drawn twice (too large to be cached) has its data.
    if (split) {
        pdlFormat(pdev, "{null dup dup 0 get 1 add dup 2 index length ge {pop 1} if dup 3 1 roll 0 exch put get}"
                        "bind dup 0 [0\n");
    }
    // A failed write is kept and refuses the rest: the last one answers for
    // all. A string answers for its stage, which is no write.
    const BYTE* data = bits->aj;
    for (ULONGLONG at = 0; at < size; at += kMaxString) {
        const DWORD n = static_cast<DWORD>(size - at < kMaxString ? size - at : kMaxString);
        if (!pdlWriteDataString(pdev, data + at, n)) return FALSE;
    }
    if (split) pdlFormat(pdev, "]put");
    return pdlFormat(pdev, " ") >= 0;
}

}  // namespace pscore
