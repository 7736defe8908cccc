// Glyphs sent incrementally: sections that reopen a font already in the
// printer, one a sub-font, and their ends.
#include <vector>

#include "download/download_parts.h"
#include "download/type1_encoding.h"
#include "filters/filter_stage.h"
#include "fonts/font_bits.h"
#include "output/ps_formatter.h"
#include "templates/pdev_templates.h"

namespace pscore {
namespace {

constexpr DWORD kZeroLines = 8;

// The glyph indices of a run in order, or every glyph of the font in a
// font-download document.
std::vector<DWORD> runGlyphs(const DownloadRun& run, STROBJ* str) {
    const DownloadedFontEntry& entry = *run.font.entry;
    std::vector<DWORD> glyphs;
    if (run.fontDocument) {
        for (DWORD i = 0; i < entry.cGlyphs; ++i) glyphs.push_back(i);
        return glyphs;
    }
    if (!str) return glyphs;
    STROBJ_vEnumStart(str);
    BOOL more;
    do {
        ULONG count = 0;
        GLYPHPOS* positions = nullptr;
        more = STROBJ_bEnum(str, &count, &positions);
        for (ULONG i = 0; positions && i < count; ++i) {
            if (positions[i].hg < entry.cGlyphs) glyphs.push_back(static_cast<DWORD>(positions[i].hg));
        }
    } while (more);
    return glyphs;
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
    for (DWORD i = 0; i < kZeroLines; ++i) {
        if (pdlFormat(pdev, "\n0000000000000000000000000000000000000000000000000000000000000000") < 0) return false;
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
    return pdlFormat(pdev, "/%s $origff begin FDepVector %d /%s $origff put end\n", entry.szName, static_cast<LONG>(subfont), name) >= 0 &&
           pdlFormat(pdev, "/%s %s 1 index undefinefont 10 dict copy definefont pop\n", entry.szName, entry.szName) >= 0;
}

}  // namespace

DWORD pdlCountNewSubfonts(PdlPdev*, DownloadedFontEntry& entry, STROBJ* str) noexcept {
    try {
        DownloadRun run{{nullptr, nullptr, nullptr, nullptr, &entry}, kKindType1, false};
        std::vector<bool> seen(entry.cGlyphs);
        DWORD fresh = 0;
        for (DWORD g : runGlyphs(run, str)) {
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
    try {
        for (DWORD g : runGlyphs(run, str)) {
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
