/*
 * Answers C-callable questions about a printer model from the record its HostObject points to.
 * Some answers are plain record fields, while those for copies, duplex and bin names also depend
 * on the caller's settings, which are wrapped in a view for the rule and capability code. Without
 * a host or a record, a query gives a fixed neutral answer, such as 0, null, FALSE, 1 copy or -1
 * for bin names.
 */
#include "settings/model_queries.h"

#include "devmode/value_lists.h"
#include "settings/capabilities.h"
#include "settings/setting_codes.h"
#include <win/devmode.h>
#include <win/spooler.h>

namespace {

bool usable(const ds::HostObject* host) { return host != nullptr && host->pModelRecord != nullptr; }

// The member pointer selects which extent to read. out must have room for two LONGs, width then
// height, and is left untouched when the answer is FALSE.
BOOL writeExtent(const ds::HostObject* host, LONG* out, ds::Extent ds::ModelRecord::*field) {
    if (!usable(host) || out == nullptr) return FALSE;
    const ds::Extent& e = host->pModelRecord->*field;
    out[0] = e.width;
    out[1] = e.height;
    return TRUE;
}

}  // namespace

extern "C" LONG dsCountPapers(const ds::HostObject* host, BYTE*) noexcept {
    return usable(host) ? host->pModelRecord->iPaperCount : 0;
}

extern "C" LONG dsCountOrientations(const ds::HostObject* host, BYTE*) noexcept {
    if (!usable(host)) return 0;
    LONG n = 0;
    // The end marker is not counted, and a null list counts as 0.
    for (const ds::ValuePair* p = host->pModelRecord->pOrientationValues; p && p->first != ds::kListEnd; ++p) ++n;
    return n;
}

extern "C" LONG dsGetPaperRecordSize(const ds::HostObject* host) noexcept {
    return usable(host) ? host->pModelRecord->iPaperRowSize : 0;
}

extern "C" const ds::PaperRow* dsGetPaperTable(const ds::HostObject* host, LONG* count) noexcept {
    if (count != nullptr) *count = usable(host) ? host->pModelRecord->iPaperCount : 0;
    return usable(host) ? host->pModelRecord->pPapers : nullptr;
}

extern "C" LONG dsGetMaxCopies(const ds::HostObject* host, BYTE* settings) noexcept {
    if (!usable(host)) return 1;
    const ds::SettingsView view = ds::hostView(*host, settings);
    // Rows are tried in table order and the first whose rule holds decides, so reordering the list
    // can change the answer.
    for (const ds::RuleRow* row = host->pModelRecord->pCopiesList; row && row->value != ds::kListEnd; ++row)
        if (ds::ruleHolds(*host, row->rule, view, ds::kPrivateToPublic)) return row->value;
    return 1;
}

extern "C" BOOL dsGetMinExtent(const ds::HostObject* host, BYTE*, LONG* out) noexcept {
    return writeExtent(host, out, &ds::ModelRecord::smallestPaper);
}

extern "C" BOOL dsGetMaxExtent(const ds::HostObject* host, BYTE*, LONG* out) noexcept {
    return writeExtent(host, out, &ds::ModelRecord::largestPaper);
}

extern "C" LONG dsGetResolutionUnit(const ds::HostObject* host) noexcept {
    return usable(host) ? host->pModelRecord->iUnitsPerInch : 0;
}

extern "C" LONG dsIsDuplexAvailable(const ds::HostObject* host, BYTE* settings) noexcept {
    if (!usable(host) || settings == nullptr) return 0;
    const ds::SettingsView view = ds::hostView(*host, settings);
    // The settings' own flag comes first: with DM_DUPLEX cleared the answer is 0, even on a model
    // that offers duplex.
    if ((static_cast<DWORD>(view.read32(ds::devmodeCode("dmFields"))) & DM_DUPLEX) == 0) return 0;
    return ds::duplexOffered(*host, view) ? 1 : 0;
}

extern "C" LONG dsGetBinNames(const ds::HostObject* host, WCHAR* names, BYTE* settings) noexcept {
    if (!usable(host) || settings == nullptr) return -1;
    // An exception leaving a noexcept function would end the process, so it becomes -1 here.
    try {
        return ds::deviceCapabilities(*host, ds::hostView(*host, settings), DC_BINNAMES, reinterpret_cast<BYTE*>(names));
    } catch (...) {
        return -1;
    }
}
