// Glyphs sent incrementally: sections that reopen a font already in the
// printer, one a sub-font, and their ends.
#include <optional>
#include <vector>

#include "download/download_parts.h"
#include "download/type1_encoding.h"
#include "filters/filter_stage.h"
#include "fonts/font_bits.h"
#include "output/ps_formatter.h"
#include "pdevtemplates/pdev_templates.h"

namespace pscore {
namespace {

constexpr DWORD kZeroLines = 8;

// The glyph indices of a run in order, or every glyph of the font in a
// font-download document, in the font state's scratch buffer (600 bytes at
// least, else 4 a glyph and 200). Their count; nothing when the buffer
// cannot hold them.
std::optional<DWORD> runGlyphs(PdlPdev* pdev, const DownloadRun& run, STROBJ* str) {
    const DownloadedFontEntry& entry = *run.font.entry;
    const DWORD expected = run.fontDocument ? entry.cGlyphs : str ? str->cGlyphs : 0;
    const ULONGLONG bytes = 4ull * expected + 200;
    if (bytes > 0xFFFFFFFFull || !pdlGrowScratch(pdev, bytes < 600 ? 600 : static_cast<DWORD>(bytes))) return std::nullopt;
    auto* glyphs = reinterpret_cast<DWORD*>(pdev->pFontState->pScratch);
    const DWORD room = pdev->pFontState->cbScratch / sizeof(DWORD);
    DWORD n = 0;
    if (run.fontDocument) {
        for (; n < entry.cGlyphs && n < room; ++n) glyphs[n] = n;
        return n;
    }
    if (!str) return n;
    STROBJ_vEnumStart(str);
    BOOL more;
    do {
        ULONG count = 0;
        GLYPHPOS* positions = nullptr;
        // Handles are all it needs: no glyph data are made for them.
        more = STROBJ_bEnumPositionsOnly(str, &count, &positions);
        for (ULONG i = 0; positions && i < count && n < room; ++i) {
            if (positions[i].hg < entry.cGlyphs) glyphs[n++] = static_cast<DWORD>(positions[i].hg);
        }
    } while (more);
    return n;
}

// The start of an incremental section of a font the printer has.
bool openSection(DownloadRun& run, const char* name) {
    PdlPdev* pdev = run.font.pdev;
    if (!pdlBeginFontBracket(pdev, name)) return false;
    switch (run.kind) {
        case kKindType1: return pdlOpenType1Section(pdev, name) != FALSE;
        case kKindType3: return pdlFormat(pdev, "/%s $origff begin\n", name) >= 0;
        default: return true;
    }
}

bool endType1(PdlPdev* pdev, bool define) {
    if (!pdlWriteEexecFormat(pdev, "\nend end\n") ||
        (define && !pdlWriteEexecFormat(pdev, "put put dup /FontName get exch definefont pop\n")) ||
        !pdlWriteEexecFormat(pdev, "mark currentfile closefile\n")) {
        return false;
    }
    // A failed line is kept and refuses the rest: the last one answers for all.
    for (DWORD i = 0; i < kZeroLines; ++i) {
        pdlFormat(pdev, "\n0000000000000000000000000000000000000000000000000000000000000000");
    }
    if (pdlFormat(pdev, "\ncleartomark\n") < 0) return false;
    if (!pdev->pFontState->fEexecAscii85) return true;
    return pdlPopFilters(pdev, pdev->pFilterTop ? pdev->pFilterTop->next : nullptr) && pdlFormat(pdev, "\n") >= 0;
}

// Glyphs added to a Type 42 font become visible: the font is defined again,
// and a sub-font again in its composite.
bool redefineType42(DownloadRun& run, const char* name) {
    PdlPdev* pdev = run.font.pdev;
    const DownloadedFontEntry& entry = *run.font.entry;
    if (pdlFormat(pdev, " /%s %s RedefineFont\n", name, name) < 0) return false;
    if (!pdlIsBigFont(entry) || !entry.fComposite) return true;
    const DWORD subfont = (entry.iNextCode ? entry.iNextCode - 1u : 0u) / kSubfontGlyphs;
    pdlFormat(pdev, "/%s $origff begin FDepVector %d /%s $origff put end\n", entry.szName, static_cast<LONG>(subfont), name);
    return pdlFormat(pdev, "/%s %s 1 index undefinefont 10 dict copy definefont pop\n", entry.szName, entry.szName) >= 0;
}

}  // namespace

DWORD pdlCountNewSubfonts(PdlPdev* pdev, DownloadedFontEntry& entry, STROBJ* str) noexcept {
    try {
        DownloadRun run{{pdev, nullptr, nullptr, nullptr, &entry}, kKindType1, false};
        const std::optional<DWORD> n = runGlyphs(pdev, run, str);
        if (!n) return 0;
        const DWORD* glyphs = reinterpret_cast<const DWORD*>(pdev->pFontState->pScratch);
        std::vector<bool> seen(entry.cGlyphs);
        DWORD fresh = 0;
        for (DWORD i = 0; i < *n; ++i) {
            const DWORD g = glyphs[i];
            if (pdlBitsTest(entry.pDone, g) || seen[g]) continue;
            seen[g] = true;
            ++fresh;
        }
        if (fresh == 0) return 0;
        const DWORD last = (entry.iNextCode + fresh - 1) / kSubfontGlyphs;
        return last >= entry.iNextSubfont ? last - entry.iNextSubfont + 1 : 0;
    } catch (...) {
        return 0;
    }
}

BOOL pdlAddGlyphs(DownloadRun& run, STROBJ* str, bool headerOpen, bool& sectionOpen, bool& opened) noexcept {
    DownloadedFontEntry& entry = *run.font.entry;
    const bool big = pdlIsBigFont(entry);
    const FontGlyphWriter writer = pdlWritersOf(run.kind).glyph;
    sectionOpen = headerOpen;
    opened = false;
    const std::optional<DWORD> n = runGlyphs(run.font.pdev, run, str);
    if (!n) return FALSE;
    const DWORD* glyphs = reinterpret_cast<const DWORD*>(run.font.pdev->pFontState->pScratch);
    try {
        for (DWORD i = 0; i < *n; ++i) {
            const DWORD g = glyphs[i];
            if (pdlBitsTest(entry.pDone, g)) continue;
            if (!sectionOpen) {
                char name[kFontNameSize];
                pdlSectionName(entry, entry.iNextCode, name);
                if (!openSection(run, name)) return FALSE;
                sectionOpen = opened = true;
            }
            const WORD before = entry.iNextCode;
            if (!writer(run.font, static_cast<HGLYPH>(g), g, FALSE)) return FALSE;
            if (big && entry.iNextCode != before && entry.iNextCode % kSubfontGlyphs == 0) {
                char name[kFontNameSize];
                pdlSectionName(entry, entry.iNextCode - 1u, name);
                if (!pdlEndFontSection(run, name, false)) return FALSE;
                sectionOpen = false;
            }
        }
    } catch (...) {
        return FALSE;
    }
    return TRUE;
}

BOOL pdlEndFontSection(DownloadRun& run, const char* name, bool define) noexcept {
    PdlPdev* pdev = run.font.pdev;
    bool ended = true;
    switch (run.kind) {
        case kKindType1: ended = endType1(pdev, define); break;
        case kKindType3:
            ended = pdlFormat(pdev, "end\n") >= 0 && (!define || pdlFormat(pdev, "/%s exch definefont pop\n", name) >= 0);
            break;
        case kKindType42: ended = define || redefineType42(run, name); break;
        default: break;
    }
    return ended && pdlEndFontBracket(pdev);
}

}  // namespace pscore
