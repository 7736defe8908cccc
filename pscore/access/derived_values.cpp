/*
 * Works out paper geometry, copy limits, sheet layout, memory and pattern scales by joining a
 * settings copy with the model's tables. Numbered model fields are read through fieldValue, which
 * turns a missing field into a fallback, so sparse model data still gives an answer.
 * paperRectangle takes the longest path: a model paper by id, then the host's driver query, then
 * the first model row, with fEdge2Edge applied last. Nothing is cached here, so a changed setting
 * shows in the next call.
 */
#include "access/derived_values.h"

#include <settings/driver_query_blocks.h>
#include <settings/setting_codes.h>
#include <win/devmode.h>

#include <algorithm>

namespace pscore {
namespace {

// T must be the exact type of the member at index: modelField casts the raw address to it
// unchecked.
template <class T>
T fieldValue(const ds::HostObject* host, INT index, T fallback) {
    const T* field = modelField<T>(host, index);
    return field ? *field : fallback;
}

struct ModelPapers {
    const ds::PaperRow* rows;
    LONG count;
};

// Rows and count are either both set or both empty, so a nonzero count alone tells paperRectangle
// that rows can be indexed.
ModelPapers modelPapers(const ds::HostObject* host) {
    LONG count = fieldValue<LONG>(host, 39, 0);
    const ds::PaperRow* papers = fieldValue<const ds::PaperRow*>(host, 40, nullptr);
    return papers && count > 0 ? ModelPapers{papers, count} : ModelPapers{nullptr, 0};
}

const ds::PaperRow* findPaper(const ModelPapers& papers, DWORD paperId) {
    // The walk ends at the count or at a kListEnd id, whichever comes first.
    for (LONG i = 0; i < papers.count && papers.rows[i].paperId != static_cast<DWORD>(ds::kListEnd); ++i)
        if (papers.rows[i].paperId == paperId) return &papers.rows[i];
    return nullptr;
}

// The host's driver query; 0 without one. The generator asks it with no PDEV.
LONG askHost(const SettingsSource& source, LONG kind, void* block) {
    auto* host = const_cast<ds::HostObject*>(source.host);
    return host && host->pfnDriverQuery ? host->pfnDriverQuery(host, nullptr, source.settings, kind, block, 0) : 0;
}

// A user-defined paper of the printer: its size block for the orientation.
bool hostUserPaper(const SettingsSource& source, PaperRectangle& out) {
    ds::SizeBlock block{};
    ds::UserPaperBlockQuery query{source.settings, &block};
    // Only an answer of 1 fills out; after any other answer it is untouched and the caller falls
    // back to the model's first paper.
    if (askHost(source, ds::kQueryUserPaperBlock, &query) != 1) return false;
    out = block;
    return true;
}

// The host may replace the custom paper's rectangle.
void offerCustomPaper(const SettingsSource& source, PaperRectangle& r) {
    // The host works on a copy, so a query it does not answer with 1 leaves r as it was.
    ds::SizeBlock block = r;
    ds::CustomPaperQuery query{&block, settingsView(source).read16(ds::devmodeCode("dmOrientation"))};
    if (askHost(source, ds::kQueryCustomPaperRect, &query) == 1) r = block;
}

// The user paper keeps the record's margins around the size the settings give.
void applyUserSize(const SettingsSource& source, PaperRectangle& r) {
    ds::SettingsView view = settingsView(source);
    LONG width = readStoredSetting(source, 1003);
    LONG height = readStoredSetting(source, 1004);
    // The two stored lengths are swapped for landscape, so the margins below apply to the turned
    // sheet.
    if (view.read16(ds::devmodeCode("dmOrientation")) == 2) std::swap(width, height);
    // The far margins must be taken before the size is overwritten. A record 1000 wide with 900
    // printable and 40 on the left has 60 on the right; a stored width of 800 then leaves 700
    // printable. A paperWidth of -1 gives no size to subtract from, so both far margins copy the
    // near ones.
    LONG right = r.paperWidth == -1 ? r.leftMargin : r.paperWidth - r.printableWidth - r.leftMargin;
    LONG bottom = r.paperWidth == -1 ? r.topMargin : r.paperHeight - r.printableHeight - r.topMargin;
    r.paperWidth = width;
    r.paperHeight = height;
    // Margins that add up to more than the paper give 0 rather than a negative extent.
    r.printableWidth = std::max<LONG>(0, width - r.leftMargin - right);
    r.printableHeight = std::max<LONG>(0, height - r.topMargin - bottom);
}

// Steps 3 and 4: the model row's rectangle for the orientation, the custom
// paper sized from the settings and offered to the host.
bool modelPaperRectangle(const SettingsSource& source, const ds::PaperRow& paper, PaperRectangle& out) {
    const ds::SizeBlock* block = settings::iOrientation(source) ? paper.landscape : paper.portrait;
    if (!block) return false;
    out = *block;
    // The size must be applied first, because the host is offered the finished rectangle and has
    // the last word on it.
    if (paper.paperId == DMPAPER_USER) {
        applyUserSize(source, out);
        offerCustomPaper(source, out);
    }
    return true;
}

}  // namespace

bool paperRectangle(const SettingsSource& source, PaperRectangle& out) noexcept {
    const ModelPapers papers = modelPapers(source.host);
    const ds::PaperRow* paper = findPaper(papers, settingsView(source).read16(ds::devmodeCode("dmPaperSize")));
    // When the host answers, out is already filled and paper stays null, which skips the model
    // step below.
    if (!paper && !hostUserPaper(source, out)) {
        if (papers.count == 0) return false;
        paper = &papers.rows[0];
    }
    if (paper && !modelPaperRectangle(source, *paper, out)) return false;
    if (settings::fEdge2Edge(source)) {
        out.printableWidth = out.paperWidth;
        out.printableHeight = out.paperHeight;
        out.leftMargin = out.topMargin = 0;
    }
    return true;
}

LONG copyLimit(const SettingsSource& source) noexcept {
    LONG maximum = 1;
    if (const ds::RuleRow* row = fieldValue<const ds::RuleRow*>(source.host, 35, nullptr)) {
        // Row order is priority: the walk stops at the first rule that holds, even if a later row
        // allows more copies.
        for (; row->value != ds::kListEnd; ++row) {
            if (dsEvalRule(source.host, row->rule, source.settings, source.settings, 0)) {
                maximum = row->value;
                break;
            }
        }
    }
    LONG bin = settingsView(source).read16(ds::devmodeCode("dmDefaultSource"));
    if (const ds::ValuePair* cap = fieldValue<const ds::ValuePair*>(source.host, 24, nullptr)) {
        // A limit of 999 with a tray cap of 99 gives 99; a tray without a row leaves the limit
        // alone.
        for (; cap->first != ds::kListEnd; ++cap)
            if (cap->first == bin) return std::min(maximum, cap->second);
    }
    return maximum;
}

LONG pagesPerSheet(const PdlPdev* pdev, LONG externalLayout) noexcept {
    if (externalLayout != 0) return 1;
    // With the shared record's map a stored 3 arrives here as 6 pages.
    LONG pages = settings::iMultiImage(pdev);
    return pages == -1 ? 1 : pages;
}

NupGrid nupGridOf(const SettingsSource& source, LONG pages) noexcept {
    return nupGrid(psModelRecord(source.host).pNupColumns, pages);
}

LONG printerMemory(const SettingsSource& source) noexcept {
    const ds::PsModelRecord& record = psModelRecord(source.host);
    LONG stored = readStoredSetting(source, 2003);
    if (record.pPrinterMemory && stored >= 0 && static_cast<DWORD>(stored) < record.iPrinterMemoryCount)
        return record.pPrinterMemory[stored];
    return stored;
}

ds::ResolutionScale resolutionScale(const SettingsSource& source, LONG resolution) noexcept {
    const ds::ResolutionScale* scales = fieldValue<const ds::ResolutionScale*>(source.host, 47, nullptr);
    LONG count = fieldValue<LONG>(source.host, 45, 0);
    // The raw value is needed as a row index: the shared record's remap reads every iResolution as
    // 600.
    LONG stored = readStoredSetting(source, 1015);
    if (scales && stored >= 0 && stored < count) return scales[stored];
    // Integer division: a resolution of 600 gives 200 for both scales.
    return {resolution / 3, resolution / 3};
}

}  // namespace pscore
