// The character codes of a run, collected in chunks of at most 255 bytes and
// handed to the output in order. A code's bytes never straddle two chunks:
// the collector is flushed before a group that would not fit.
#include "fonts/device_font_record.h"
#include "output/output_core.h"
#include "text/text_output.h"

namespace pscore {
namespace {

class CodeChunk {
public:
    explicit CodeChunk(PdlPdev* pdev) : pdev_(pdev) {}

    // Room for n more bytes, flushing first when they would not fit.
    bool reserve(ULONG n) { return used_ + n <= kCodeChunk || flush(); }
    void put(BYTE b) { bytes_[used_++] = b; }
    bool flush() {
        if (used_ == 0) return true;
        const ULONG n = used_;
        used_ = 0;
        return pdlWrite(pdev_, bytes_, n, kModeGenerator) != FALSE;
    }

private:
    PdlPdev* pdev_;
    BYTE bytes_[kCodeChunk];
    ULONG used_ = 0;
};

}  // namespace

BOOL pdlEmitByteCodes(PdlPdev* pdev, ULONG count, const BYTE* codes) noexcept {
    for (ULONG done = 0; done < count;) {
        const ULONG n = count - done < kCodeChunk ? count - done : kCodeChunk;
        if (!pdlWrite(pdev, codes + done, n, kModeGenerator)) return FALSE;
        done += n;
    }
    return TRUE;
}

BOOL pdlEmitSubfontCodes(PdlPdev* pdev, ULONG count, const WORD* indices, const DownloadedFontEntry& font) noexcept {
    CodeChunk chunk(pdev);
    DWORD subfont = 0;
    for (ULONG i = 0; i < count; ++i) {
        // A glyph the font lacks has no code: it is left out of the string.
        if (indices[i] >= font.cGlyphs || !font.pCodeOf) continue;
        const WORD code = font.pCodeOf[indices[i]];
        if (code == kMissingGlyph) continue;
        const DWORD wanted = code / kSubfontGlyphs;
        const bool switching = wanted != subfont;
        if (!chunk.reserve(switching ? 3 : 1)) return FALSE;
        if (switching) {
            chunk.put(kSubfontSelector);
            chunk.put(static_cast<BYTE>(wanted));
            subfont = wanted;
        }
        chunk.put(static_cast<BYTE>(code % kSubfontGlyphs + 4));
    }
    return chunk.flush() ? TRUE : FALSE;
}

WORD pdlAdjustDbcsCode(WORD code, DWORD fontFlags) noexcept {
    if (!(fontFlags & kDeviceFontDoubleByte)) return code;
    if (code > 0xEB3F) code = 0x8145;
    if (!(fontFlags & kDeviceFontVertical)) return code;
    const bool adjusted = (code >= 0x8100 && code <= 0x9FFF) || (code >= 0xE000 && code <= 0xFCFF);
    if (!adjusted) return code;
    if (code <= 0x83FF) code = static_cast<WORD>(code + 0x6A00);
    if ((code >> 8) == 0x87) code = static_cast<WORD>(0xEE00 | (code & 0xFF));
    return code;
}

BOOL pdlEmitDbcsCodes(PdlPdev* pdev, ULONG count, const WORD* codes, const BYTE* deviceFont) noexcept {
    const DWORD flags = deviceFont ? pdlRecordField(deviceFont, kRecordFlagsField) : 0;
    CodeChunk chunk(pdev);
    for (ULONG i = 0; i < count; ++i) {
        const WORD code = pdlAdjustDbcsCode(codes[i], flags);
        const bool wide = code >= 256;
        if (!chunk.reserve(wide ? 2 : 1)) return FALSE;
        if (wide) chunk.put(static_cast<BYTE>(code >> 8));
        chunk.put(static_cast<BYTE>(code));
    }
    return chunk.flush() ? TRUE : FALSE;
}

}  // namespace pscore
