// Showing a run of glyphs in the current font: the glyphs become character
// codes of that font, the codes a PostScript string, and the string is shown
// at the first glyph's place by the procedure the run's modes ask for
// (bold, outline and transparent watermark text), or with the advance of
// every glyph when GDI placed the glyphs itself.
#include "access/settings_by_id.h"
#include "filters/filter_stage.h"
#include "fonts/device_font_record.h"
#include "gstate/graphics_state.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"
#include "text/text_output.h"
#include <finishing/private_heap.h>
#include <win/strings.h>

#include <cstring>

namespace pscore {
namespace {

constexpr ULONG kLocalGlyphs = 64;
constexpr DWORD kAdvanceGroup = 62;  // numbers handed to the integer writer at once

bool ascii85Output(const PdlPdev* pdev) { return pdev->iOutputProtocol == 1; }

// The codes of a run: one byte a glyph, or 16-bit codes of a CJK device
// font. Up to 64 glyphs fit the local buffer; longer runs allocate.
class RunCodes {
public:
    ~RunCodes() {
        if (codes_ != local_) jfHeapFree(codes_);
    }
    bool reserve(ULONG count) {
        if (count <= kLocalGlyphs) return true;
        codes_ = static_cast<WORD*>(jfHeapAlloc(sizeof(WORD) * count));
        if (!codes_) codes_ = local_;
        return codes_ != local_;
    }
    BYTE* bytes() { return reinterpret_cast<BYTE*>(codes_); }
    WORD* words() { return codes_; }

    bool wide = false;

private:
    WORD local_[kLocalGlyphs + 1];
    WORD* codes_ = local_;
};

void deviceCodes(const GLYPHPOS* glyphs, ULONG count, const TextRunState& run, const BYTE* record, const WCHAR* text,
                 RunCodes& codes) {
    const IFIMETRICS* ifi = record ? pdlRecordIfi(record) : nullptr;
    if (run.fSubstituted) {
        // The substitute shows the characters in the Windows Latin code page.
        for (ULONG i = 0; i < count; ++i) {
            char byte = '?';
            if (!text || WideCharToMultiByte(1252, 0, text + i, 1, &byte, 1, nullptr, nullptr) != 1) byte = '?';
            codes.bytes()[i] = static_cast<BYTE>(byte);
        }
    } else if (ifi && pdlCjkCharset(ifi->jWinCharSet)) {
        codes.wide = true;
        for (ULONG i = 0; i < count; ++i) codes.words()[i] = static_cast<WORD>(glyphs[i].hg);
    } else {
        for (ULONG i = 0; i < count; ++i) codes.bytes()[i] = static_cast<BYTE>(glyphs[i].hg);
    }
}

// An open string of codes: "(" over the escaping stage, or "<~" over the
// ASCII85 stage. The opening is written only once its stage is in place, so
// a stage that cannot be pushed leaves nothing of the string behind.
class CodeString {
public:
    explicit CodeString(PdlPdev* pdev) : pdev_(pdev) {}
    ~CodeString() { close(); }
    CodeString(const CodeString&) = delete;
    CodeString& operator=(const CodeString&) = delete;

    bool open(bool ascii85) {
        mark_ = pdlPushFilter(pdev_, ascii85 ? kFilterAscii85 : kFilterStringEscape, nullptr);
        if (!pdlPushed(pdev_, mark_)) return false;
        open_ = true;
        ascii85_ = ascii85;
        const char* head = ascii85 ? "<~" : "(";
        return pdlFilterWrite(pdev_, reinterpret_cast<const BYTE*>(head), static_cast<DWORD>(std::strlen(head))) != FALSE;
    }
    // The ASCII85 stage ends its string with "~>" itself.
    bool close() {
        if (!open_) return true;
        open_ = false;
        bool ok = pdlPopFilters(pdev_, mark_) != FALSE;
        if (!ascii85_) ok = pdlWrite(pdev_, ")", 1, kModeGenerator) && ok;
        return ok;
    }

private:
    PdlPdev* pdev_;
    FilterStage* mark_ = nullptr;
    bool open_ = false;
    bool ascii85_ = false;
};

// A run's modes and codes, for the show steps.
struct ShowContext {
    PdlPdev* pdev;
    const TextRunState& run;
    const BYTE* record;  // the device font, or null
    RunCodes& codes;
    LONG outlineWidth;   // watermark outline text
    bool transparent;    // transparent watermark text
};

bool writeCodes(const ShowContext& c, ULONG first, ULONG count) {
    if (c.codes.wide) return pdlEmitDbcsCodes(c.pdev, count, c.codes.words() + first, c.record) != FALSE;
    return pdlEmitByteCodes(c.pdev, count, c.codes.bytes() + first) != FALSE;
}

bool writeString(const ShowContext& c, ULONG first, ULONG count, bool ascii85) {
    CodeString string(c.pdev);
    return string.open(ascii85) && writeCodes(c, first, count) && string.close();
}

// The procedure that shows a string at the current point.
const char* showProcedure(const ShowContext& c, bool oneByOne) {
    const bool bold = c.run.fSimBold != 0;
    if (c.transparent) return bold ? "BTT" : "TT";
    if (!bold) return "_T";
    // Fonts without outlines are emboldened by a second, shifted show.
    return oneByOne && c.run.fDeviceFont ? "BTZ" : "BT";
}

bool showAt(const ShowContext& c, const GLYPHPOS& glyph, bool oneByOne) {
    if (c.outlineWidth) {
        return pdlFormat(c.pdev, oneByOne ? "n %d %d M %d %s\n" : "%d %d M %d %s\n", glyph.ptl.x, glyph.ptl.y,
                         c.outlineWidth, c.run.fSimBold ? "BTO" : "TO") >= 0;
    }
    return pdlFormat(c.pdev, "%d %d M %s\n", glyph.ptl.x, glyph.ptl.y, showProcedure(c, oneByOne)) >= 0;
}

bool showPlain(const ShowContext& c, const GLYPHPOS* glyphs, ULONG first, ULONG count) {
    return writeString(c, first, count, count > 1 && ascii85Output(c.pdev)) && showAt(c, glyphs[first], false);
}

bool showEachGlyph(const ShowContext& c, const GLYPHPOS* glyphs, ULONG first, ULONG count) {
    for (ULONG i = first; i < first + count; ++i) {
        if (!writeString(c, i, 1, false) || !showAt(c, glyphs[i], true)) return false;
    }
    return true;
}

// The advances of a positioned string, from each glyph to the next, then
// zeros for the last: pairs when any glyph leaves the first one's line.
bool writeAdvances(PdlPdev* pdev, const GLYPHPOS* glyphs, ULONG first, ULONG count, bool pairs) {
    LONG group[kAdvanceGroup];
    DWORD used = 0;
    auto put = [&](LONG value) {
        if (used == kAdvanceGroup) {
            if (!pdlWriteIntArray(pdev, group, used) || pdlFormat(pdev, "\n") < 0) return false;
            used = 0;
        }
        group[used++] = value;
        return true;
    };
    for (ULONG i = first + 1; i < first + count; ++i) {
        if (!put(glyphs[i].ptl.x - glyphs[i - 1].ptl.x)) return false;
        if (pairs && !put(glyphs[i].ptl.y - glyphs[i - 1].ptl.y)) return false;
    }
    if (!put(0) || (pairs && !put(0))) return false;
    return pdlWriteIntArray(pdev, group, used) != FALSE;
}

bool showPositioned(const ShowContext& c, const GLYPHPOS* glyphs, ULONG first, ULONG count) {
    bool pairs = false;
    for (ULONG i = first + 1; i < first + count && !pairs; ++i) pairs = glyphs[i].ptl.y != glyphs[i - 1].ptl.y;
    if (!writeString(c, first, count, count > 1 && ascii85Output(c.pdev))) return false;
    if (pdlFormat(c.pdev, "[") < 0 || !writeAdvances(c.pdev, glyphs, first, count, pairs)) return false;
    return pdlFormat(c.pdev, "]%d %d M %s\n", glyphs[first].ptl.x, glyphs[first].ptl.y, pairs ? "Txy" : "Tx") >= 0;
}

}  // namespace

ULONG pdlSplitByCodeWidth(const BYTE* deviceFont, const WORD* codes, ULONG count, BOOL* fullWidth) noexcept {
    *fullWidth = FALSE;
    const IFIMETRICS* ifi = deviceFont ? pdlRecordIfi(deviceFont) : nullptr;
    const bool mixed = ifi && pdlCjkCharset(ifi->jWinCharSet) &&
                       (pdlRecordField(deviceFont, kRecordFlagsField) & (kDeviceFontMixedWidth | kDeviceFontVertical));
    if (!mixed || count == 0) return count;
    const bool wide = codes[0] >= 256;
    ULONG n = 1;
    while (n < count && (codes[n] >= 256) == wide) ++n;
    *fullWidth = wide;
    return n;
}

BOOL pdlShowGlyphRun(PdlPdev* pdev, ULONG count, const GLYPHPOS* glyphs, FONTOBJ* pfo, const TextRunState& run,
                     const WCHAR* text) noexcept {
    if (count == 0 || !run.fDeviceFont) return FALSE;
    if (run.fReencode && !pdlReencodeDeviceFont(pdev, pfo, glyphs, count, run, text)) return FALSE;
    const bool positioned =
        (count >= 2 && !(run.flAccel & SO_FLAG_DEFAULT_PLACEMENT)) || (run.fSubstituted && settings::fSlowFonts(pdev) != 0);
    const BYTE* record = pdlDeviceFont(pdev, run.iFontIndex);
    RunCodes codes;
    if (!codes.reserve(count)) return FALSE;
    deviceCodes(glyphs, count, run, record, text, codes);
    const PdlGraphicsState& gs = *pdev->pGraphicsState;
    const ShowContext c{pdev, run, record, codes, gs.iWatermarkOutlineWidth, gs.fWatermarkTransparent != 0};
    const bool oneByOne = positioned && (c.outlineWidth != 0 || c.transparent || run.fSimBold);
    for (ULONG first = 0; first < count;) {
        BOOL fullWidth = FALSE;
        const ULONG n = codes.wide ? pdlSplitByCodeWidth(record, codes.words() + first, count - first, &fullWidth)
                                   : count - first;
        if (fullWidth) {
            if (pdlFormat(pdev, " %b _SVF\n", run.fSimItalic) < 0) return FALSE;
        } else if (run.fSimItalic && pdlFormat(pdev, " _SIF\n") < 0) {
            return FALSE;
        }
        bool shown;
        if (!positioned) {
            shown = showPlain(c, glyphs, first, n);
        } else if (oneByOne || n == 1) {
            shown = showEachGlyph(c, glyphs, first, n);
        } else {
            shown = showPositioned(c, glyphs, first, n);
        }
        if (!shown) return FALSE;
        if ((fullWidth || run.fSimItalic) && pdlFormat(pdev, " _RF\n") < 0) return FALSE;
        first += n;
    }
    return TRUE;
}

}  // namespace pscore
