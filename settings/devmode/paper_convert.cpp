/*
 * Converts the paper choice between the public DEVMODE fields and the driver's private iPaper
 * fields. Model papers and user papers are read through one running index, so the searches by
 * name, id and size work on a single list. convertPaper picks the direction: toPublic and
 * toPrivate first settle on a paper, falling back when none is found, then write its fields and
 * last fit the tray to it. Public sizes are tenths of a millimetre and private sizes are model
 * units, so sizes are converted whenever they cross between the two. Custom sizes taken by these
 * two routes are clamped to the model's limits.
 */
#include "devmode/paper_convert.h"

#include "devmode/value_lists.h"
#include <dx/text.h>
#include "settings/model_services.h"
#include "settings/setting_codes.h"
#include <win/devmode.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace ds {
namespace {

constexpr DWORD kFields = devmodeCode("dmFields");
constexpr DWORD kPaperSize = devmodeCode("dmPaperSize");
constexpr DWORD kPaperWidth = devmodeCode("dmPaperWidth");
constexpr DWORD kPaperLength = devmodeCode("dmPaperLength");
constexpr DWORD kFormName = devmodeCode("dmFormName");
constexpr DWORD kPaperIndex = devmodeCode("iPaperSize");
constexpr DWORD kPrivateWidth = devmodeCode("iPaperWidth");
constexpr DWORD kPrivateHeight = devmodeCode("iPaperHeight");
// Compared with the larger of the two side differences; exactly 20 still counts as the same paper,
// 21 makes it a custom one.
constexpr LONG kCloseEnough = 20;  // 2 mm
// Written to the tray when the list is absent or empty, or when no row in it takes the paper.
constexpr WORD kNoTray = 0x4000;

// One paper as the conversion sees it: sizes portrait, in model units.
struct Paper {
    // Place in the joined list. For a user paper the source's own number is this less the model
    // paper count.
    LONG index;
    DWORD id;
    // Both sizes are -1 when a model row has no portrait block.
    LONG width;
    LONG height;
    DWORD compatId;  // the model paper id the tray list knows it by
    bool user;
    // Null for user papers, which available() accepts without evaluating a rule.
    const RuleProgram* rule;
};

LONG modelPaperCount(const ModelRecord& r) { return static_cast<LONG>(modelPapers(r).size()); }

// Answers nothing for a negative index or one past the user papers, so callers can pass an
// unchecked index or the -1 of paperIndexOfId. With 20 model papers, index 20 asks the user paper
// source for its paper 0.
std::optional<Paper> paperAt(const HostObject& host, LONG index) {
    const ModelRecord& r = *host.pModelRecord;
    if (index < 0) return std::nullopt;
    if (index < modelPaperCount(r)) {
        const PaperRow& row = r.pPapers[index];
        const SizeBlock* s = row.portrait;
        return Paper{index, row.paperId, s ? s->paperWidth : -1, s ? s->paperHeight : -1, row.paperId, false,
                     row.availability};
    }
    OfferedUserPaper u;
    if (!userPaper(host, static_cast<DWORD>(index - modelPaperCount(r)), u)) return std::nullopt;
    return Paper{index, u.id, u.width, u.height, u.basePaperId, true, nullptr};
}

LONG paperCount(const HostObject& host) {
    return modelPaperCount(*host.pModelRecord) + static_cast<LONG>(userPaperCount(host));
}

// Paper carries no name, so a user paper is fetched again by its index. The answer is empty if the
// source no longer gives that paper.
std::u16string paperName(const HostObject& host, const Paper& p) {
    if (!p.user) return loadModelString(host, host.pModelRecord->pPapers[p.index].nameStringId, CCHFORMNAME);
    OfferedUserPaper u;
    return userPaper(host, static_cast<DWORD>(p.index - modelPaperCount(*host.pModelRecord)), u) ? u.name : u"";
}

// The row with id DMPAPER_USER stands for a custom size. A model may have none, and then findPaper
// has to accept the nearest fixed paper however far off it is.
std::optional<LONG> customIndex(const HostObject& host) {
    const LONG n = modelPaperCount(*host.pModelRecord);
    for (LONG i = 0; i < n; ++i)
        if (host.pModelRecord->pPapers[i].paperId == DMPAPER_USER) return i;
    return std::nullopt;
}

std::optional<LONG> byName(const HostObject& host, const std::u16string& name) {
    // An empty name would otherwise match the first paper whose own name came back empty.
    if (name.empty()) return std::nullopt;
    for (LONG i = 0; i < paperCount(host); ++i)
        if (auto p = paperAt(host, i); p && dx::compareNoCase(paperName(host, *p), name) == 0) return i;
    return std::nullopt;
}

std::optional<LONG> byId(const HostObject& host, DWORD id) {
    const LONG i = paperIndexOfId(host, id);
    return i >= 0 ? std::optional<LONG>(i) : std::nullopt;
}

struct SizeMatch {
    LONG index;
    LONG widthDiff;
    LONG lengthDiff;
};

// The closest paper by size; `strict` wants both differences smaller than the
// best's to replace it, otherwise the larger difference decides.
std::optional<SizeMatch> bySize(const HostObject& host, LONG width, LONG length, bool strict) {
    std::optional<SizeMatch> best;
    for (LONG i = 0; i < paperCount(host); ++i) {
        const auto p = paperAt(host, i);
        // The custom paper has no fixed size to compare; findPaper chooses it itself when nothing
        // else is near enough.
        if (!p || p->id == DMPAPER_USER) continue;
        const SizeMatch m{i, std::abs(width - toTenthMm(p->width)), std::abs(length - toTenthMm(p->height))};
        const bool better = !best || (strict ? m.widthDiff < best->widthDiff && m.lengthDiff < best->lengthDiff
                                             : std::max(m.widthDiff, m.lengthDiff) <
                                                   std::max(best->widthDiff, best->lengthDiff));
        if (better) best = m;
    }
    return best;
}

struct Found {
    LONG index;
    bool custom;         // the custom paper with the input's sizes
    // True when the input flags both public sizes. When false, toPublic takes the source's private
    // sizes instead.
    bool sizesFromInput;
};

// Tries name and id in the order asked, each only if its dmFields bit is set and nothing matched
// before, and turns to the sizes last. idFirst also selects the strict comparison in bySize.
std::optional<Found> findPaper(const HostObject& host, const SettingsView& src, bool idFirst) {
    const DWORD flags = static_cast<DWORD>(src.read32(kFields));
    std::optional<LONG> index;
    auto tryName = [&] { if (!index && (flags & DM_FORMNAME)) index = byName(host, src.wideText(kFormName)); };
    auto tryId = [&] { if (!index && (flags & DM_PAPERSIZE)) index = byId(host, src.read16(kPaperSize)); };
    if (idFirst) { tryId(); tryName(); } else { tryName(); tryId(); }
    const std::optional<LONG> custom = customIndex(host);
    // One size alone is not enough to look for a paper, so both bits must be set.
    const bool sized = (flags & (DM_PAPERWIDTH | DM_PAPERLENGTH)) == (DM_PAPERWIDTH | DM_PAPERLENGTH);
    if (!index && sized) {
        const auto m = bySize(host, src.read16(kPaperWidth), src.read16(kPaperLength), idFirst);
        if (!m) return custom ? std::optional<Found>(Found{*custom, true, true}) : std::nullopt;
        const LONG diff = std::max(m->widthDiff, m->lengthDiff);
        // For 2300 x 2970 against a 2100 x 2970 paper the difference is 200, well over 20, so the
        // custom paper is used with the input's sizes.
        if (custom && diff > kCloseEnough) return Found{*custom, true, true};
        index = m->index;
    }
    if (!index) return std::nullopt;
    // The custom paper can also be reached by name or id, in which case the sizes may not have
    // been given.
    if (custom && *index == *custom) return Found{*custom, true, sized};
    return Found{*index, false, false};
}

// std::clamp is undefined when its low bound exceeds its high one, so the two limits are put in
// order first.
LONG clampSize(LONG v, LONG low, LONG high) { return std::clamp(v, std::min(low, high), std::max(low, high)); }

struct CustomSize {
    LONG width;
    LONG height;
};
CustomSize clampCustom(const ModelRecord& r, LONG width, LONG height) {
    return {clampSize(width, r.smallestPaper.width, r.largestPaper.width),
            clampSize(height, r.smallestPaper.height, r.largestPaper.height)};
}

// Sets the public paper fields of `b` for paper `index`; a custom paper takes `custom`.
void setPublicPaper(const HostObject& host, const SettingsView& b, const Paper& p, CustomSize custom) {
    const bool isCustom = p.id == DMPAPER_USER;
    b.write16(kPaperSize, static_cast<WORD>(p.id));
    std::u16string name = paperName(host, p);
    if (name.empty() && p.user) name = u"Unknown";
    b.writeWide(kFormName, name);
    // Fixed papers write their own sizes too, but only a custom paper adds the width and length
    // bits. Bits already set in dmFields are kept.
    const CustomSize size = isCustom ? custom : CustomSize{p.width, p.height};
    b.write16(kPaperWidth, static_cast<WORD>(toTenthMm(size.width)));
    b.write16(kPaperLength, static_cast<WORD>(toTenthMm(size.height)));
    DWORD flags = static_cast<DWORD>(b.read32(kFields)) | DM_PAPERSIZE | DM_FORMNAME;
    if (isCustom) flags |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    b.write32(kFields, static_cast<LONG>(flags));
}

CustomSize privateCustom(const HostObject& host, const SettingsView& b) {
    return clampCustom(*host.pModelRecord, b.read32(kPrivateWidth), b.read32(kPrivateHeight));
}

bool available(const HostObject& host, const SettingsView& b, const Paper& p, LONG caller) {
    // User papers have no rule; a model paper's rule is evaluated against the settings in b.
    return p.user || ruleHolds(host, p.rule, b, caller);
}

// Keeps a tray that takes the paper, else the first one that does.
void fitTray(const HostObject& host, const Paper& paper, WORD* tray) {
    // The list is a run of rows: a bin, the paper ids it takes, then kCompatRowEnd, with kListEnd
    // after the last. If bins 2 and 3 take the paper and bin 1 does not, tray 3 stays 3 and tray 1
    // becomes 2.
    const LONG* list = host.pModelRecord->pTrayPaperCompat;
    if (tray == nullptr) return;
    if (list == nullptr || list[0] == kListEnd) {
        *tray = kNoTray;
        return;
    }
    std::optional<WORD> first;
    // Bounds the walk over a list that has no kListEnd within 4096 words.
    constexpr int kMaxWords = 4096;
    for (int i = 0; i < kMaxWords && list[i] != kListEnd;) {
        const LONG bin = list[i++];
        bool accepts = false;
        for (; i < kMaxWords && list[i] != kCompatRowEnd && list[i] != kListEnd; ++i)
            accepts = accepts || list[i] == kAnyPaper || static_cast<DWORD>(list[i]) == paper.compatId;
        // Steps over the row end so that the next word read is a bin. A kListEnd is left in place
        // to stop the outer loop.
        if (i < kMaxWords && list[i] == kCompatRowEnd) ++i;
        if (!accepts) continue;
        if (bin == *tray) return;
        if (!first) first = static_cast<WORD>(bin);
    }
    *tray = first.value_or(kNoTray);
}

LONG toPublic(const HostObject& host, const SettingsView& dest, const SettingsView& src, LONG direction,
              WORD* tray, LONG fallback, BOOL* usedFallback) {
    // Must be read before setPublicPaper overwrites dmPaperSize; it is -1 if the destination's id
    // is unknown.
    const LONG previous = paperIndexOfId(host, dest.read16(kPaperSize));
    std::optional<Paper> paper;
    CustomSize custom{};
    if (direction == kPaperToPublic) {
        paper = paperAt(host, src.read32(kPaperIndex));
        custom = privateCustom(host, src);
    } else if (const auto found = findPaper(host, src, true)) {
        paper = paperAt(host, found->index);
        custom = found->sizesFromInput
                     ? clampCustom(*host.pModelRecord, toModelUnits(src.read16(kPaperWidth)),
                                   toModelUnits(src.read16(kPaperLength)))
                     : privateCustom(host, src);
    }
    if (!paper) {
        *usedFallback = 1;
        // The caller's fallback comes first, then the destination's earlier paper. If neither
        // exists the destination and the tray stay as they were.
        paper = paperAt(host, fallback);
        if (!paper) paper = paperAt(host, previous);
        if (!paper) return dest.read16(kPaperSize);
        custom = privateCustom(host, dest);
    }
    // A paper whose rule fails gives way to the previous one only if that one is available;
    // otherwise the chosen paper stands.
    if (!available(host, dest, *paper, kForeignDevmode)) {
        if (const auto prev = paperAt(host, previous); prev && available(host, dest, *prev, kForeignDevmode)) {
            paper = prev;
            custom = privateCustom(host, dest);
            *usedFallback = 1;
        }
    }
    setPublicPaper(host, dest, *paper, custom);
    // Runs last because the steps above may have replaced the paper.
    fitTray(host, *paper, tray);
    return dest.read16(kPaperSize);
}

// Searches by name before id and compares sizes by the larger difference, unlike the foreign
// direction of toPublic.
LONG toPrivate(const HostObject& host, const SettingsView& dest, const SettingsView& src, WORD* tray,
               LONG fallback, BOOL* usedFallback) {
    const auto found = findPaper(host, src, false);
    std::optional<Paper> paper = found ? paperAt(host, found->index) : std::nullopt;
    if (!paper) {
        *usedFallback = 1;
        paper = paperAt(host, fallback);
        if (!paper) return dest.read32(kPaperIndex);
    }
    dest.write32(kPaperIndex, paper->index);
    // A custom paper reached only as the fallback takes neither branch, so the destination keeps
    // its private sizes.
    if (found && found->custom) {
        const CustomSize c = clampCustom(*host.pModelRecord, toModelUnits(src.read16(kPaperWidth)),
                                         toModelUnits(src.read16(kPaperLength)));
        dest.write32(kPrivateWidth, c.width);
        dest.write32(kPrivateHeight, c.height);
    } else if (paper->id != DMPAPER_USER) {
        dest.write32(kPrivateWidth, paper->width);
        dest.write32(kPrivateHeight, paper->height);
    }
    fitTray(host, *paper, tray);
    return paper->index;
}

}  // namespace

// The first match wins, so a model paper hides a user paper with the same id.
LONG paperIndexOfId(const HostObject& host, DWORD paperId) {
    for (LONG i = 0; i < paperCount(host); ++i)
        if (auto p = paperAt(host, i); p && p->id == paperId) return i;
    return -1;
}

LONG convertPaper(const HostObject& host, const SettingsView& dest, const SettingsView& src, LONG direction,
                  WORD* tray, LONG fallback, BOOL* usedFallback) {
    BOOL ignored = 0;
    // A local stands in for a null pointer, so the helpers can write the flag without checking.
    BOOL* used = usedFallback ? usedFallback : &ignored;
    *used = 0;
    switch (direction) {
    case kPaperToPublic:
    case kPaperFromForeign: return toPublic(host, dest, src, direction, tray, fallback, used);
    case kPaperToPrivate: return toPrivate(host, dest, src, tray, fallback, used);
    case kPaperCopyPrivate:
        // The three values are copied unchanged; the tray is fitted only if the copied index names
        // a paper.
        for (DWORD code : {kPaperIndex, kPrivateWidth, kPrivateHeight}) dest.write32(code, src.read32(code));
        if (const auto p = paperAt(host, dest.read32(kPaperIndex))) fitTray(host, *p, tray);
        return dest.read32(kPaperIndex);
    default: return -1;
    }
}

}  // namespace ds

// Answers -1 for a null host, model record or buffer, the same value an unknown direction gives.
// The tray and usedFallback pointers may be null.
extern "C" LONG dsConvertPaper(const ds::HostObject* host, BYTE* destination, BYTE* source, LONG direction,
                               WORD* destinationSource, LONG fallbackPaper, BOOL* usedFallback) noexcept {
    if (host == nullptr || host->pModelRecord == nullptr || destination == nullptr || source == nullptr) return -1;
    return ds::convertPaper(*host, ds::hostView(*host, destination), ds::hostView(*host, source), direction,
                            destinationSource, fallbackPaper, usedFallback);
}
