/*
 * Answers questions about the current settings and the model's papers, one small function to a
 * slot, and enters those functions in the services table. Plain settings are read by id through
 * value(); margins and sizes go through withPaper, which finds the current paper and the geometry
 * for its orientation first. Model limits and counts come straight from the model record. Nothing
 * is cached between calls, so each answer reflects the settings block passed in.
 */
#include "host/slot_support.h"
#include "papers/driver_query.h"
#include "settings/services_slots.h"
#include "settings/setting_codes.h"
#include <win/devmode.h>

namespace ds {
namespace {


// The current paper's row (a model paper, or a user paper described into the
// scratch) and the geometry block its orientation uses.
struct CurrentPaper {
    // Row may point into this member, so a copy of the struct would still refer to the first
    // object's scratch. Pass it by reference and do not keep row or block beyond its life.
    PaperRecordScratch scratch;
    const PaperRow* row = nullptr;
    const SizeBlock* block = nullptr;
    // Reads row without a test, so it may be called only after findCurrentPaper has succeeded.
    bool custom() const { return row->paperId == DMPAPER_USER; }
};

// Succeeds only when both the row and the block for the present orientation exist. A paper with a
// portrait block but a null landscape one is found in portrait and not in landscape.
bool findCurrentPaper(const HostObject& host, BYTE* settings, CurrentPaper& p) {
    p.row = dsGetPaperRecord(&host, settings, &p.scratch);
    if (p.row == nullptr) return false;
    p.block = portrait(host, settings) ? p.row->portrait : p.row->landscape;
    return p.block != nullptr;
}

// The functions below dereference pModelRecord without a further test, so this check has to come
// first.
bool usable(const HostObject* host) { return host != nullptr && host->pModelRecord != nullptr; }

// Runs f on the current paper, or answers none when the host is unusable, no row is found, or the
// row has no block for the orientation. Inside f both row and block are therefore non-null, and
// the paper lives only until f returns.
template <class F>
LONG withPaper(const HostObject* host, BYTE* settings, LONG none, F&& f) {
    if (!usable(host)) return none;
    CurrentPaper p;
    return findCurrentPaper(*host, settings, p) ? f(static_cast<const CurrentPaper&>(p)) : none;
}

// The answer is 0 without a usable host, which a caller cannot tell from a setting whose value is
// 0.
LONG value(const HostObject* host, BYTE* settings, INT id) { return usable(host) ? settingById(*host, settings, id) : 0; }

template <class T>
void* entry(T fn) {
    return reinterpret_cast<void*>(fn);
}

}  // namespace

// Sets the listed slots only and leaves the rest of the table alone. The functions listed are
// spread over several source files; a new slot needs both its function and a row here.
void installQuerySlots(DriverServicesTable& t) {
    const struct {
        ServicesSlot slot;
        void* fn;
    } rows[] = {
        {ServicesSlot::piQueryFeature, entry(::piQueryFeature)},
        {ServicesSlot::piQueryFeatureOption, entry(::piQueryFeatureOption)},
        {ServicesSlot::piReloadPrinterSettings, entry(::piReloadPrinterSettings)},
        {ServicesSlot::piCanReloadPrinterSettings, entry(::piCanReloadPrinterSettings)},
        {ServicesSlot::piGetModuleCount, entry(::piGetModuleCount)},
        {ServicesSlot::piGetModuleListIndex, entry(::piGetModuleListIndex)},
        {ServicesSlot::piGetModuleStringId, entry(::piGetModuleStringId)},
        {ServicesSlot::piGetModuleFileName, entry(::piGetModuleFileName)},
        {ServicesSlot::piIsListedModuleKind, entry(::piIsListedModuleKind)},
        {ServicesSlot::piIsPortrait, entry(::piIsPortrait)},
        {ServicesSlot::piGetMirror, entry(::piGetMirror)},
        {ServicesSlot::piGetNegative, entry(::piGetNegative)},
        {ServicesSlot::piGetEdgeToEdge, entry(::piGetEdgeToEdge)},
        {ServicesSlot::piGetPaperUnitsWord, entry(::piGetPaperUnitsWord)},
        {ServicesSlot::piGetPaperUnits, entry(::piGetPaperUnits)},
        {ServicesSlot::piIsPaperAvailable, entry(::piIsPaperAvailable)},
        {ServicesSlot::piIsOrientationAvailable, entry(::piIsOrientationAvailable)},
        {ServicesSlot::piGetNupBorders, entry(::piGetNupBorders)},
        {ServicesSlot::piGetMinPaperWidth, entry(::piGetMinPaperWidth)},
        {ServicesSlot::piGetMinPaperHeight, entry(::piGetMinPaperHeight)},
        {ServicesSlot::piGetMaxPaperWidth, entry(::piGetMaxPaperWidth)},
        {ServicesSlot::piGetMaxPaperHeight, entry(::piGetMaxPaperHeight)},
        {ServicesSlot::piGetScale, entry(::piGetScale)},
        {ServicesSlot::piGetRotation, entry(::piGetRotation)},
        {ServicesSlot::piGetPaperResolution, entry(::piGetPaperResolution)},
        {ServicesSlot::piGetNup, entry(::piGetNup)},
        {ServicesSlot::piQueryFeature27, entry(::piQueryFeature27)},
        {ServicesSlot::piQueryFeature28, entry(::piQueryFeature28)},
        {ServicesSlot::piGetTopMargin, entry(::piGetTopMargin)},
        {ServicesSlot::piGetLeftMargin, entry(::piGetLeftMargin)},
        {ServicesSlot::piGetBottomMargin, entry(::piGetBottomMargin)},
        {ServicesSlot::piGetRightMargin, entry(::piGetRightMargin)},
        {ServicesSlot::piGetPaperWidth, entry(::piGetPaperWidth)},
        {ServicesSlot::piGetPaperHeight, entry(::piGetPaperHeight)},
        {ServicesSlot::piGetPaperUnitKind, entry(::piGetPaperUnitKind)},
        {ServicesSlot::piGetPaperCount, entry(::piGetPaperCount)},
        {ServicesSlot::piGetOrientationCount, entry(::piGetOrientationCount)},
        {ServicesSlot::piGetPaperSizeCode, entry(::piGetPaperSizeCode)},
        {ServicesSlot::piGetOrientationCode, entry(::piGetOrientationCode)},
        {ServicesSlot::piGetPrinterDataInt, entry(::piGetPrinterDataInt)},
        {ServicesSlot::piSetPrinterDataInt, entry(::piSetPrinterDataInt)},
    };
    for (const auto& r : rows) t.slots[static_cast<int>(r.slot)] = r.fn;
}

}  // namespace ds

using ds::HostObject;

// Answers 0 and leaves the LONG behind the last pointer unwritten, so a caller must not read a
// result from it.
extern "C" LONG piQueryFeature(const HostObject*, BYTE*, LONG, LONG*) noexcept { return 0; }

// The feature query (kind 40) is answered by no part of the settings core.
extern "C" LONG piQueryFeatureOption(const HostObject*, BYTE*, LONG, LONG fallback) noexcept { return fallback; }

// Hands the call to the hook stored in the host. Without a hook it does nothing and reports
// nothing; piCanReloadPrinterSettings tells beforehand whether there is one.
extern "C" void piReloadPrinterSettings(const HostObject* host, BYTE* settings, const LONG* codes) noexcept {
    if (host != nullptr && host->pfnReloadFromPrinter != nullptr)
        reinterpret_cast<ds::ReloadFromPrinterFn>(host->pfnReloadFromPrinter)(host, settings, codes);
}

extern "C" LONG piCanReloadPrinterSettings(const HostObject* host) noexcept {
    return host != nullptr && host->pfnReloadFromPrinter != nullptr ? 1 : 0;
}

// An unusable host also answers 0, so 0 alone does not prove a landscape page.
extern "C" LONG piIsPortrait(const HostObject* host, BYTE* settings) noexcept {
    return ds::usable(host) && ds::portrait(*host, settings) ? 1 : 0;
}
// This getter and the seven after it differ only in the setting id they read.
extern "C" LONG piGetMirror(const HostObject* h, BYTE* s) noexcept { return ds::value(h, s, 1019); }
extern "C" LONG piGetNegative(const HostObject* h, BYTE* s) noexcept { return ds::value(h, s, 1020); }
extern "C" LONG piGetEdgeToEdge(const HostObject* h, BYTE* s) noexcept { return ds::value(h, s, 1016); }
extern "C" LONG piGetPaperUnits(const HostObject* h, BYTE* s) noexcept { return ds::value(h, s, 3010); }
extern "C" LONG piGetNupBorders(const HostObject* h, BYTE* s) noexcept { return ds::value(h, s, 1027); }
extern "C" LONG piGetScale(const HostObject* h, BYTE* s) noexcept { return ds::value(h, s, 1017); }
extern "C" LONG piGetRotation(const HostObject* h, BYTE* s) noexcept { return ds::value(h, s, 1021); }
extern "C" LONG piGetNup(const HostObject* h, BYTE* s) noexcept { return ds::value(h, s, 1023); }

// Reports the envelope flag of the current paper's row, 1 or 0. The units setting is read by
// piGetPaperUnits instead.
extern "C" LONG piGetPaperUnitsWord(const HostObject* host, BYTE* settings) noexcept {
    return ds::withPaper(host, settings, 0, [](const ds::CurrentPaper& p) { return (p.row->flags & ds::kPaperEnvelope) ? 1 : 0; });
}

// The paper is a position in the model's rows, not a DMPAPER number: with 20 rows, 0 to 19 are
// looked up and 20 answers 0. For a valid position the row's own availability is tested against
// the settings.
extern "C" LONG piIsPaperAvailable(const HostObject* host, BYTE* settings, LONG paper) noexcept {
    if (!ds::usable(host)) return 0;
    std::span<const ds::PaperRow> rows = ds::modelPapers(*host->pModelRecord);
    if (paper < 0 || static_cast<std::size_t>(paper) >= rows.size()) return 0;
    return ds::holds(*host, rows[static_cast<std::size_t>(paper)].availability, settings);
}

extern "C" LONG piIsOrientationAvailable(const HostObject* host, BYTE*, LONG orientation) noexcept {
    if (!ds::usable(host)) return 0;
    return orientation < static_cast<LONG>(ds::pairList(host->pModelRecord->pOrientationValues).size()) ? 1 : 0;
}

// The four limits come from the model record alone; neither the settings nor the current paper
// changes them.
extern "C" LONG piGetMinPaperWidth(const HostObject* h, BYTE*) noexcept { return ds::usable(h) ? h->pModelRecord->smallestPaper.width : 0; }
extern "C" LONG piGetMinPaperHeight(const HostObject* h, BYTE*) noexcept { return ds::usable(h) ? h->pModelRecord->smallestPaper.height : 0; }
extern "C" LONG piGetMaxPaperWidth(const HostObject* h, BYTE*) noexcept { return ds::usable(h) ? h->pModelRecord->largestPaper.width : 0; }
extern "C" LONG piGetMaxPaperHeight(const HostObject* h, BYTE*) noexcept { return ds::usable(h) ? h->pModelRecord->largestPaper.height : 0; }
extern "C" LONG piGetPaperResolution(const HostObject* h, BYTE*) noexcept { return ds::usable(h) ? h->pModelRecord->iUnitsPerInch : 0; }
// A fixed -1, whatever the host or settings, unlike the 0 most getters here give when they have no
// answer.
extern "C" LONG piQueryFeature27(const HostObject*, BYTE*) noexcept { return -1; }
extern "C" LONG piQueryFeature28(const HostObject*, BYTE*) noexcept { return -1; }

extern "C" LONG piGetTopMargin(const HostObject* host, BYTE* settings) noexcept {
    return ds::withPaper(host, settings, 0, [](const ds::CurrentPaper& p) { return p.block->topMargin; });
}
extern "C" LONG piGetLeftMargin(const HostObject* host, BYTE* settings) noexcept {
    return ds::withPaper(host, settings, 0, [](const ds::CurrentPaper& p) { return p.block->leftMargin; });
}
// The block stores no bottom margin, so it is what remains below the printable area: a height of
// 6600 with 6400 printable and a top margin of 120 leaves 80.
extern "C" LONG piGetBottomMargin(const HostObject* host, BYTE* settings) noexcept {
    return ds::withPaper(host, settings, 0, [](const ds::CurrentPaper& p) {
        const ds::SizeBlock& b = *p.block;
        // A custom paper's height comes from the settings, not from this block, so the subtraction
        // would not fit it; the top margin is used for the bottom as well.
        return p.custom() ? b.topMargin : b.paperHeight - b.printableHeight - b.topMargin;
    });
}
// The same sum across the page: a width of 5100 with 4900 printable and a left margin of 150
// leaves 50. A custom paper repeats its left margin.
extern "C" LONG piGetRightMargin(const HostObject* host, BYTE* settings) noexcept {
    return ds::withPaper(host, settings, 0, [](const ds::CurrentPaper& p) {
        const ds::SizeBlock& b = *p.block;
        return p.custom() ? b.leftMargin : b.paperWidth - b.printableWidth - b.leftMargin;
    });
}
// The custom size row takes its size from the settings, turned with the page.
extern "C" LONG piGetPaperWidth(const HostObject* host, BYTE* settings) noexcept {
    return ds::withPaper(host, settings, 0, [&](const ds::CurrentPaper& p) {
        // The lambda's return type is deduced, so both returns must have the same type.
        if (!p.custom()) return p.block->paperWidth;
        // With 2100 in setting 1003 and 2970 in 1004, a portrait page is 2100 wide and a landscape
        // one 2970. The number is handed out as stored; piGetPaperUnitKind tells its unit.
        return ds::settingById(*host, settings, ds::portrait(*host, settings) ? 1003 : 1004);
    });
}
extern "C" LONG piGetPaperHeight(const HostObject* host, BYTE* settings) noexcept {
    return ds::withPaper(host, settings, 0, [&](const ds::CurrentPaper& p) {
        if (!p.custom()) return p.block->paperHeight;
        // The ids are swapped against piGetPaperWidth, so the two functions must be changed
        // together; otherwise a turned page would report the same side twice.
        return ds::settingById(*host, settings, ds::portrait(*host, settings) ? 1004 : 1003);
    });
}
// Answers 2 for inches and 1 otherwise, and 1 also when no current paper is found, so the result
// is never 0.
extern "C" LONG piGetPaperUnitKind(const HostObject* host, BYTE* settings) noexcept {
    return ds::withPaper(host, settings, 1, [&](const ds::CurrentPaper& p) {
        // A custom paper follows the units setting, since its size is held in the settings too;
        // the inch flag of its row is not consulted.
        if (p.custom()) return ds::settingById(*host, settings, 3010) != 0 ? 2 : 1;
        return (p.row->flags & ds::kPaperInch) ? 2 : 1;
    });
}

extern "C" LONG piGetPaperCount(const HostObject* h, BYTE*) noexcept { return ds::usable(h) ? h->pModelRecord->iPaperCount : 0; }
extern "C" LONG piGetOrientationCount(const HostObject* h, BYTE*) noexcept {
    // The size of the same list that piIsOrientationAvailable compares against, so the two agree
    // on the upper bound.
    return ds::usable(h) ? static_cast<LONG>(ds::pairList(h->pModelRecord->pOrientationValues).size()) : 0;
}
// The code functions from here on ignore their arguments and so work with a null host. They answer
// the code of a setting, not its value.
extern "C" DWORD piGetPaperSizeCode(const HostObject*) noexcept { return dsGetSettingCode(1002); }
extern "C" DWORD piGetOrientationCode(const HostObject*) noexcept { return dsGetSettingCode(1001); }
// Id 3113 is the setting piReloadFromPrinter reads its printer handle from.
extern "C" DWORD piGetPrinterHandleCode(const HostObject*) noexcept { return dsGetSettingCode(3113); }
// Gives the same code as piGetPaperSizeCode but takes the settings first and the host second, so
// the two cannot stand in for each other in a slot.
extern "C" DWORD piPaperSizeCode(BYTE*, const HostObject*) noexcept { return dsGetSettingCode(1002); }
