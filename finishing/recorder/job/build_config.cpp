/*
 * Turns the job's settings into a finishing configuration and decides whether the job is recorded.
 * The layout mode is settled first, because the booklet, border, page change and handling choices
 * depend on the corrected mode and not on the raw setting. Recording then needs a reason, either
 * layout work or character substitution, and after that the generator's check and the printer
 * query can each still turn it down. The choices share one configuration, which later steps read
 * back, so their order matters.
 */
#include "job/build_config.h"

#include "job/finishing_settings.h"

#include <pscore/pdl_func_table.h>
#include <settings/bytes.h>
#include <win/devmode.h>

#include <cstddef>

namespace jf {
namespace {

using journal::JobFinishingConfig;
namespace cfg = journal::cfg;
using namespace journal;

constexpr LONG kQueryFilePort = 22;
constexpr WORD kBorderWidthDefault = 2;

// The live DEVMODE's public fields, at the head of the settings buffer.
SHORT devmodeShort(const BYTE* settings, std::size_t offset) { return ds::loadAt<SHORT>(settings, static_cast<DWORD>(offset)); }

bool scaledLayout(WORD mode) { return (mode >= kLayoutFitToPage && mode <= kLayoutPoster) || mode == 8 || mode == 9; }

// The low byte of the code is the style and the high byte the kind. In n-up, 0x0401 passes but
// 0x0402 does not, since kind 4 goes with style 1 alone; fit to paper takes style 2 only, as in
// 0x1002.
bool validBorder(WORD mode, WORD code) {
    const WORD style = code & 0xFF, kind = code >> 8;
    if (style == 0) return false;
    if (mode == kLayoutFitToPaper) return style == 2 && (kind == 0x01 || kind == 0x02 || kind == 0x10 || kind == 0x20);
    if (mode == kLayoutNup || mode == 8) return (style <= 3 && (kind == 1 || kind == 2)) || (kind == 4 && style == 1);
    return false;
}

// Call this on a filled configuration only: a zeroed one has print order 0, which differs from 1
// and so counts as work.
bool needsLayoutWork(const JobFinishingConfig& c) {
    return c.hasFlag(kFlagCollate) || c.hasFlag(kFlagManualDuplex) || c.hasFlag(kFlagNup) ||
           c.word(cfg::kLayoutMode) != kLayoutNone || c.word(cfg::kBooklet) != 0 || c.word(cfg::kPrintOrder) != 1;
}

// Steps 2 to 4: the layout mode with what it brings along.
WORD chooseLayout(const FinishingSettings& s, JobFinishingConfig& c) {
    WORD mode = s.layoutMode();
    c.setFlag(kFlagNup, false);
    c.setWord(cfg::kZoom, 100);
    c.setWord(cfg::kNupOrder, s.nupOrder());
    // A zoom of 100 changes nothing, so zoom and poster both fall back to no layout at that value.
    if (mode == kLayoutZoom || mode == kLayoutPoster) {
        c.setWord(cfg::kZoom, s.zoom());
        if (c.word(cfg::kZoom) == 100) mode = kLayoutNone;
    } else if (mode == kLayoutFitToPaper) {
        // Without a target paper, fit to paper is dropped, while mode 8 keeps its n-up part.
        if (!s.fitPaperPresent()) mode = kLayoutNone;
    } else if (mode == 8 && !s.fitPaperPresent()) {
        mode = kLayoutNup;
    }
    if (mode == kLayoutNup || mode == 8) {
        c.setWord(cfg::kGridFirst, 1);
        c.setWord(cfg::kGridSecond, 1);
        const std::array<WORD, 2> grid = s.nupGrid();
        // Order 4 or a grid starting with 0 leaves the grid at 1 by 1, yet the job still counts as
        // n-up.
        if (c.word(cfg::kNupOrder) != 4 && grid[0] != 0) {
            c.setWord(cfg::kGridFirst, grid[0]);
            c.setWord(cfg::kGridSecond, grid[1]);
        }
        c.setFlag(kFlagNup, true);
    }
    if (mode < kLayoutNone || mode > kLayoutLast) mode = kLayoutNone;
    c.setWord(cfg::kLayoutMode, mode);
    c.setFlag(kFlagScaledLayout, scaledLayout(mode));
    if (mode == kLayoutPoster) c.setWord(cfg::kPosterOverlap, s.posterOverlap());
    return mode;
}

// Works on the corrected mode: a zoom job at 100 arrives here as no layout and may still be a
// booklet. With modes other than none and 4 the booklet is switched off.
void chooseBooklet(const FinishingSettings& s, WORD mode, JobFinishingConfig& c) {
    WORD booklet = s.booklet();
    if (booklet == 1 && (mode == kLayoutNone || mode == 4)) {
        c.setFlag(kFlagFillSignatures, false);
        c.setWord(cfg::kBookletGutter, 0);
        c.setWord(cfg::kBookletCreep, 0);
        c.setWord(cfg::kBookletSignature, 0);
    } else {
        booklet = 0;
    }
    c.setWord(cfg::kBooklet, booklet);
}

void chooseBorder(const FinishingSettings& s, WORD mode, JobFinishingConfig& c) {
    ds::BorderEntryHead head{};
    const WORD* extra = nullptr;
    if (!s.borderEntry(mode, head, extra)) {
        c.setFlag(kFlagBorders, false);
        c.setWord(cfg::kBorderCode, 0);
        return;
    }
    c.put(cfg::kBorderEntry, head);
    if (extra != nullptr) {
        for (DWORD i = 0; i < 4; ++i) c.setWord(cfg::kBorderExtra + 2 * i, extra[i]);
        c.setFlag(kFlagBorderExtra, true);
    }
    // A code that fails the check leaves the copied entry in the configuration, but without the
    // borders flag.
    if (validBorder(mode, head.borderCode)) {
        const WORD width = c.word(cfg::kBorderWidth);
        // Widths 1 to 6 are kept; 0 or 7, for example, becomes 2.
        c.setWord(cfg::kBorderWidth, width >= 1 && width <= 6 ? width : kBorderWidthDefault);
        c.setFlag(kFlagBorders, true);
    }
}

// Steps 9 to 12: what the DEVMODE and the conditions add.
void chooseHandling(const FinishingSettings& s, WORD mode, JobFinishingConfig& c) {
    BYTE* dm = s.settings();
    // This must precede the duplex test below, which reads the same field: a poster job therefore
    // never gets manual duplex.
    if (mode == kLayoutPoster) ds::storeAt<SHORT>(dm, offsetof(DEVMODEW, dmDuplex), DMDUP_SIMPLEX);
    c.setFlag(kFlagDuplexTextId, false);
    c.setFlag(kFlagDuplexTextFollows, false);
    if (!s.duplexUnit() && devmodeShort(dm, offsetof(DEVMODEW, dmDuplex)) != DMDUP_SIMPLEX) {
        c.setFlag(kFlagManualDuplex, true);
        if (s.faceUp()) c.setFlag(kFlagFaceUp, true);
    }
    if (!s.printerCollates() && devmodeShort(dm, offsetof(DEVMODEW, dmCollate)) == 1 &&
        devmodeShort(dm, offsetof(DEVMODEW, dmCopies)) > 1)
        c.setFlag(kFlagCollate, true);
    // Reads the booklet word and the n-up flag, so both must be settled before this point.
    if ((c.word(cfg::kBooklet) != 0 || c.hasFlag(kFlagNup)) && s.rightToLeft()) c.setFlag(kFlagRightToLeft, true);
}

void fillConfig(const FinishingSettings& s, JobFinishingConfig& c) {
    const WORD mode = chooseLayout(s, c);
    chooseBooklet(s, mode, c);
    chooseBorder(s, mode, c);
    if (c.hasFlag(kFlagBorders) && s.scaleBorders()) c.setFlag(kFlagScaleBorders, true);
    c.setWord(cfg::kReserved49, 0);
    c.setWord(cfg::kAlignment, s.alignment());
    c.setWord(cfg::kPageChange, validPageChange(s.pageChange(), c.word(cfg::kBooklet) != 0, mode));
    c.setWord(cfg::kSizeUnits, s.sizeUnits());
    c.setWord(cfg::kPrintOrder, s.printOrder());
    const WORD variant = s.nupVariant();
    // Variant 2 is valid with n-up only and becomes 1 without it.
    c.setWord(cfg::kNupVariant, variant == 2 && !c.hasFlag(kFlagNup) ? 1 : variant);
    chooseHandling(s, mode, c);
    s.rotationRule(c);
}

// Step 15: the generator may take the layout work back.
bool generatorAgrees(ds::HostObject* host, BYTE* settings, JobFinishingConfig& c, bool substitution) {
    // No check function counts as consent, as does a nonzero answer. On 0, a font download request
    // ends recording; otherwise the job is still recorded if layout work or substitution remains.
    // The work is tested afresh because the check was handed the configuration's own bytes.
    auto check = pscore::slotAs<pscore::PdlCheckFinishingConfigFn>(host->pPdlFuncTable, pscore::kSlotCheckFinishingConfig);
    if (check == nullptr) return true;
    INT fontDownload = 0;
    if (check(host, settings, c.data(), &fontDownload) != 0) return true;
    return fontDownload == 0 && (needsLayoutWork(c) || substitution);
}

// Only an answered query with a nonzero value refuses; an unanswered one lets recording go on.
bool printerTakesJournal(ds::HostObject* host, BYTE* settings) {
    TypedQueryBlock block{sizeof(TypedQueryBlock), kQueryFilePort, 0};
    return !(renderQuery(host, nullptr, settings, kQueryFilePort, &block) == 1 && block.value != 0);
}

}  // namespace

LONG renderQuery(ds::HostObject* host, void* pdev, BYTE* settings, LONG kind, void* block) noexcept {
    auto query = host ? reinterpret_cast<RenderQueryFn>(host->pfnRenderQuery) : nullptr;
    return query ? query(host, pdev, settings, 0, kind, block) : 0;
}

// Bits 0 to 4 are the style, bit 5 an option and the high byte the kind; bits 6 and 7 are dropped.
// With a booklet and no layout, 0x0822 becomes 0x0801; without a booklet it becomes 0x0122, since
// kind 8 needs one.
WORD validPageChange(WORD code, bool booklet, WORD layoutMode) {
    WORD style = code & 0x1F;
    WORD option = code & 0x20;
    WORD kind = code >> 8;
    if ((style == 2 || style == 5 || style == 6) && booklet) style = 1;
    else if (style != 1 && style != 2 && style != 5 && style != 6) style = 1;
    if (booklet) option = 0;
    const bool kindKept = kind == 1 || kind == 2 || (kind == 4 && !booklet) || (kind == 8 && booklet && layoutMode == kLayoutNone);
    if (!kindKept) kind = 1;
    return static_cast<WORD>(kind << 8 | option | style);
}

}  // namespace jf

extern "C" LONG jfBuildConfig(ds::HostObject* host, BYTE* settings, journal::JobFinishingConfig* config,
                              DWORD* embeddingOverride) noexcept {
    // Cleared before the argument checks, so each return of 0 leaves the override at 0. The
    // configuration may be filled by then, and a poster's DEVMODE already simplex, even if
    // recording is refused later.
    if (config != nullptr) *config = {};
    if (embeddingOverride != nullptr) *embeddingOverride = 0;
    const ds::FinishingModelTable* table = jf::finishingModel(host);
    if (table == nullptr || settings == nullptr || config == nullptr) return 0;
    const jf::FinishingSettings s(*host, *table, settings);
    jf::fillConfig(s, *config);
    const bool substitution = s.charSubstitution();
    if (!jf::needsLayoutWork(*config) && !substitution) return 0;
    if (!jf::generatorAgrees(host, settings, *config, substitution)) return 0;
    if (!jf::printerTakesJournal(host, settings)) return 0;
    if (embeddingOverride != nullptr) *embeddingOverride = s.embeddingOverride();
    if (s.extraFlag()) config->setFlag(journal::kFlagExtra, true);
    return 1;
}
