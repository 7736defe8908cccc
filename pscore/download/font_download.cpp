// The download dispatcher: the kind of font, a new entry or the one the
// printer has, the header, the sub-fonts of big fonts and their composite,
// and the glyphs.
#include <cstring>
#include <string>

#include "access/ps_model_data.h"
#include "access/settings_by_id.h"
#include "download/download_parts.h"
#include "download/font_names.h"
#include "download/type1_encoding.h"
#include "download/type42_font.h"
#include "fonts/font_names.h"
#include "fonts/font_bits.h"
#include "output/output_core.h"
#include "procsets/procset_resource.h"
#include "output/ps_formatter.h"
#include "pdevtemplates/pdev_templates.h"

namespace pscore {
namespace {

constexpr LONG kFormatType42 = 2;
constexpr DWORD kType42Switch = 1u << 3;
constexpr DWORD kType42Growth = 7;
constexpr WORD kType0FormatResource = 11;

// A family named in the model's Type 42 exclusion list, exactly.
bool excludedFromType42(const ds::PsModelRecord& record, const IFIMETRICS& ifi) {
    char16_t family[kFontNameSize];
    pdlIfiWideName(&ifi, ifi.dpwszFamilyName, family);
    for (const char16_t* name = record.pSymbolFonts; name && *name; name += std::char_traits<char16_t>::length(name) + 1) {
        if (std::char_traits<char16_t>::compare(name, family, std::char_traits<char16_t>::length(name) + 1) == 0) return true;
    }
    return false;
}

const FontKindWriters kType1Writers{pdlWriteType1Header, pdlWriteType1Glyph};
const FontKindWriters kType3Writers{pdlWriteType3Header, pdlWriteType3Glyph};
const FontKindWriters kType42Writers{pdlWriteType42Font, pdlWriteType42Glyph};

ULONG fileSizeOf(FONTOBJ* fo) {
    ULONG size = 0;
    FONTOBJ_pvTrueTypeFontFile(fo, &size);
    return size;
}

// The font file's size, seven times for the Type 42 format setting.
DWORD estimateOf(PdlPdev* pdev, FONTOBJ* fo) {
    const ULONG size = fileSizeOf(fo);
    const bool type42 = settings::iDownloadFontFmt(pdev) == kFormatType42;
    const ULONGLONG estimate = static_cast<ULONGLONG>(size) * (type42 ? kType42Growth : 1);
    return estimate > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(estimate);
}

// A font chosen as Type 42 whose file cannot be sent as one goes as Type 1,
// nothing of it written yet; a new entry's estimate loses what Type 42
// would have added.
void startType42(DownloadRun& run, DWORD* estimate) {
    if (run.kind != kKindType42 || pdlStartType42(run.font)) return;
    run.kind = kKindType1;
    if (!estimate) return;
    PdlFontState& fonts = *run.font.pdev->pFontState;
    const ULONGLONG growth = ULONGLONG{fileSizeOf(run.font.fo)} * (kType42Growth - 1);
    if (fonts.cbFontVmUsed > growth) {
        fonts.cbFontVmUsed -= static_cast<DWORD>(growth);
        *estimate = *estimate > growth ? *estimate - static_cast<DWORD>(growth) : 0;
    }
}

// Header of a font or sub-font in its DSC bracket.
bool openFont(DownloadRun& run, const char* name, DWORD subfont) {
    const DownloadedFontEntry& entry = *run.font.entry;
    return pdlBeginFontBracket(run.font.pdev, name) &&
           pdlWritersOf(run.kind).header(run.font, nullptr, entry.cGlyphs, name, subfont);
}

// The sub-fonts from the next one not yet made up to the one of the run's
// last new code, each a header with definefont. made receives their numbers.
bool makeSubfonts(DownloadRun& run, DWORD needed, std::vector<DWORD>& made) {
    DownloadedFontEntry& entry = *run.font.entry;
    const WORD saved = entry.iNextCode;
    for (DWORD n = 0; n < needed; ++n) {
        const DWORD subfont = entry.iNextSubfont;
        entry.iNextCode = static_cast<WORD>(subfont * kSubfontGlyphs);
        char name[kFontNameSize];
        pdlSectionName(entry, entry.iNextCode, name);
        if (!openFont(run, name, subfont)) return false;
        entry.iNextSubfont = subfont + 1;
        made.push_back(subfont);
        if (!pdlEndFontSection(run, name, true)) return false;
    }
    entry.iNextCode = saved;
    run.wroteSomething = run.wroteSomething || needed > 0;
    return true;
}

// The composite's bracket: the Type 0 font when it is new, the sub-fonts
// made in this call put into its FDepVector, and the composite redefined.
bool updateComposite(DownloadRun& run, bool newFont, const std::vector<DWORD>& made) {
    DownloadedFontEntry& entry = *run.font.entry;
    PdlPdev* pdev = run.font.pdev;
    if (!pdlBeginFontBracket(pdev, entry.szName)) return false;
    if (newFont) {
        if (!pdlWriteCompositeFont(run)) return false;
        entry.fComposite = TRUE;
    }
    // A failed write is kept and refuses the rest: the bracket's end answers for all.
    for (DWORD subfont : made) {
        char name[kFontNameSize];
        pdlSectionName(entry, subfont * kSubfontGlyphs, name);
        pdlFormat(pdev, "/%s $origff begin FDepVector %d /%s $origff put end\n", entry.szName, static_cast<LONG>(subfont),
                  name);
    }
    if (!made.empty()) {
        pdlFormat(pdev, "/%s %s 1 index undefinefont 10 dict copy definefont pop\n", entry.szName, entry.szName);
    }
    return pdlEndFontBracket(pdev) != FALSE;
}

// The page shows text in the font: it names the font, and a composite's
// sub-fonts, among its resources.
void notePageUse(PdlPdev* pdev, const DownloadedFontEntry& entry) {
    pdlNotePageFont(pdev, entry.szName);
    if (!pdlIsBigFont(entry)) return;
    for (DWORD subfont = 0; subfont < entry.iNextSubfont; ++subfont) {
        char name[kFontNameSize];
        pdlSectionName(entry, subfont * kSubfontGlyphs, name);
        pdlNotePageFont(pdev, name);
    }
}

// A font of the table for text: found, or made with its header.
BOOL downloadText(DownloadRun& run, STROBJ* str, BOOL outline) {
    PdlPdev* pdev = run.font.pdev;
    FONTOBJ* fo = run.font.fo;
    DownloadedFontEntry* entry = pdlFindDownloadedFont(pdev, fo, outline);
    const bool newFont = entry == nullptr;
    DWORD estimate = newFont ? estimateOf(pdev, fo) : 0;
    if (newFont) {
        entry = pdlReserveFontVm(pdev, fo, estimate);
        if (!entry) return FALSE;
        run.font.entry = entry;
        if (!pdlFillTextEntry(*entry, fo, outline, pdlTrueTypeEmSize(pdev, fo))) {
            pdlDropNewestFont(pdev, estimate);
            return FALSE;
        }
        pdlMakeFontName(pdev, fo, run.font.xo, run.font.ifi, entry->szName, FALSE);
        startType42(run, &estimate);
    } else {
        run.font.entry = entry;
        run.kind = entry->iKind == kKindType3 || entry->iKind == kKindType42 ? entry->iKind : kKindType1;
    }
    const bool big = pdlIsBigFont(*entry);
    if (newFont && !big) {
        if (!openFont(run, entry->szName, 0)) {
            pdlDropNewestFont(pdev, estimate);
            return FALSE;
        }
        run.wroteSomething = true;
    }
    std::vector<DWORD> made;
    try {
        if (big) {
            DWORD needed = newFont && run.fontDocument ? entry->cGlyphs / kSubfontGlyphs + 1 : pdlCountNewSubfonts(pdev, *entry, str);
            // A new composite names sub-font 0 in every FDepVector slot, so
            // sub-font 0 is made before it even for a string that adds no
            // glyph (an opaque box drawn with no text): the composite would
            // otherwise be defined over whatever font the printer substitutes
            // for the missing name, and the font's kind left unrecorded.
            if (newFont && needed == 0) needed = 1;
            if (!makeSubfonts(run, needed, made)) return FALSE;
        }
        bool sectionOpen = false, opened = false;
        if (!pdlAddGlyphs(run, str, newFont && !big, sectionOpen, opened)) return FALSE;
        run.wroteSomething = run.wroteSomething || opened;
        if ((newFont && !big) || sectionOpen) {
            char name[kFontNameSize];
            pdlSectionName(*entry, entry->iNextCode ? entry->iNextCode - 1u : 0u, name);
            if (!pdlEndFontSection(run, name, newFont && !big)) return FALSE;
        }
        if (big && (newFont || !made.empty()) && !updateComposite(run, newFont, made)) return FALSE;
    } catch (...) {
        return FALSE;
    }
    notePageUse(pdev, *entry);
    return TRUE;
}

// A face by its plain name, all 256 codes at once, as an outline font; the
// entry lives for this call only.
BOOL downloadFace(DownloadRun& run, const HGLYPH* glyphs) {
    PdlPdev* pdev = run.font.pdev;
    FONTOBJ* fo = run.font.fo;
    DownloadedFontEntry entry{};
    entry.iUniq = fo->iUniq;
    entry.iTTUniq = static_cast<DWORD>(fo->iTTUniq);
    entry.flKind = fo->flFontType & kFontSimulations;
    entry.iEmSize = pdlTrueTypeEmSize(pdev, fo);
    entry.fNamedGlyphs = TRUE;
    entry.pDone = pdlBitsCreate(kFaceDownloadGlyphs);
    if (!entry.pDone) return FALSE;
    run.font.entry = &entry;
    pdlMakeFontName(pdev, fo, run.font.xo, run.font.ifi, entry.szName, TRUE);
    startType42(run, nullptr);
    const bool ok = pdlBeginFontBracket(pdev, entry.szName) &&
                    pdlWritersOf(run.kind).header(run.font, glyphs, kFaceDownloadGlyphs, entry.szName, 0) &&
                    pdlEndFontSection(run, entry.szName, true);
    run.wroteSomething = true;
    pdlFreeEntryParts(entry);
    return ok ? TRUE : FALSE;
}

}  // namespace

BOOL pdlWantsType42(PdlPdev* pdev, const IFIMETRICS* ifi, BOOL outline) noexcept {
    if (!pdev || !ifi || !outline) return FALSE;
    const ds::PsModelRecord& record = psModelRecord(pdev->prefix.pHostObject);
    LONG format = settings::iDownloadFontFmt(pdev);
    if (format == kFormatType42 && excludedFromType42(record, *ifi)) format = 0;
    return (record.dwSwitches & kType42Switch) != 0 && format != 0;
}

const FontKindWriters& pdlWritersOf(DWORD kind) noexcept {
    return kind == kKindType3 ? kType3Writers : kind == kKindType42 ? kType42Writers : kType1Writers;
}

void pdlSectionName(const DownloadedFontEntry& entry, DWORD code, char (&out)[kFontNameSize]) noexcept {
    std::memcpy(out, entry.szName, kFontNameSize);
    out[kFontNameSize - 1] = 0;
    if (pdlIsBigFont(entry)) pdlAppendSubfontSuffix(out, static_cast<WORD>(code / kSubfontGlyphs * kSubfontGlyphs));
}

BOOL pdlWriteCompositeFont(DownloadRun& run) noexcept {
    const DownloadedFontEntry& entry = *run.font.entry;
    PdlPdev* pdev = run.font.pdev;
    const ds::HostObject* host = pdev->prefix.pHostObject;
    const ProcsetModules modules{host ? static_cast<HANDLE>(host->hAuxModule) : nullptr,
                                 host ? static_cast<HANDLE>(host->hLangModule) : nullptr, static_cast<HANDLE>(pdev->hModule)};
    std::optional<std::string_view> format = findProcset(modules, kType0FormatResource, false);
    if (!format) return FALSE;
    char first[kFontNameSize];
    pdlSectionName(entry, 0, first);
    const ProcsetValue values[] = {{0, entry.szName},
                                   {static_cast<LONG>(entry.cGlyphs / kSubfontGlyphs + 1), nullptr},
                                   {0, entry.szName},
                                   {0, first}};
    std::optional<std::string> text = formatProcset(*format, values);
    return text && pdlWrite(pdev, text->data(), static_cast<DWORD>(text->size()), kModeGenerator);
}

BOOL pdlDownloadFont(PdlPdev* pdev, FONTOBJ* fo, const HGLYPH* glyphs, STROBJ* str, BOOL outline, BOOL* written) noexcept {
    if (written) *written = FALSE;
    if (!pdev || !pdev->pFontState || !fo || (!glyphs && !str) || !(fo->flFontType & FO_TYPE_TRUETYPE)) return FALSE;
    IFIMETRICS* ifi = FONTOBJ_pifi(fo);
    XFORMOBJ* xo = FONTOBJ_pxoGetXform(fo);
    if (!ifi || !xo || ifi->fwdUnitsPerEm <= 0) return FALSE;
    // A face download is an outline font.
    const BOOL outlines = glyphs || outline;
    const DWORD kind = !outlines ? kKindType3 : pdlWantsType42(pdev, ifi, TRUE) ? kKindType42 : kKindType1;
    DownloadRun run{{pdev, fo, xo, ifi, nullptr}, kind, settings::fDownloadingFont(pdev) != 0};
    const LONG tokens = pdev->fBinaryTokens;
    pdev->fBinaryTokens = 0;
    const BOOL ok = glyphs ? downloadFace(run, glyphs) : downloadText(run, str, outline);
    pdev->fBinaryTokens = tokens;
    pdlCharstringFree(pdev);
    if (written) *written = run.wroteSomething ? TRUE : FALSE;
    return ok;
}

}  // namespace pscore
