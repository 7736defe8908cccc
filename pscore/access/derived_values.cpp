#include "derived_values.h"

#include "buffer/setting_codes.h"

#include <algorithm>

namespace pscore {
namespace {

template <class T>
T fieldValue(const ds::HostObject* host, INT index, T fallback) {
    const T* field = modelField<T>(host, index);
    return field ? *field : fallback;
}

const ds::PaperRow* findPaper(const ds::HostObject* host, DWORD paperId) {
    LONG count = fieldValue<LONG>(host, 39, 0);
    const ds::PaperRow* papers = fieldValue<const ds::PaperRow*>(host, 40, nullptr);
    if (!papers || count <= 0) return nullptr;
    for (LONG i = 0; i < count && papers[i].paperId != static_cast<DWORD>(ds::kListEnd); ++i)
        if (papers[i].paperId == paperId) return &papers[i];
    return &papers[0];
}

PaperRectangle fromBlock(const ds::SizeBlock& b) {
    return {b.paperWidth, b.paperHeight, b.printableWidth, b.printableHeight, b.leftMargin, b.topMargin};
}

// The user paper keeps the record's margins around the size the settings give.
void applyUserSize(const SettingsSource& source, PaperRectangle& r) {
    ds::SettingsView view = settingsView(source);
    LONG width = readStoredSetting(source, 1003);
    LONG height = readStoredSetting(source, 1004);
    if (view.read16(ds::devmodeCode("dmOrientation")) == 2) std::swap(width, height);
    LONG right = r.paperWidth == -1 ? r.leftMargin : r.paperWidth - r.printableWidth - r.leftMargin;
    LONG bottom = r.paperWidth == -1 ? r.topMargin : r.paperHeight - r.printableHeight - r.topMargin;
    r.paperWidth = width;
    r.paperHeight = height;
    r.printableWidth = std::max<LONG>(0, width - r.leftMargin - right);
    r.printableHeight = std::max<LONG>(0, height - r.topMargin - bottom);
}

}  // namespace

bool paperRectangle(const SettingsSource& source, PaperRectangle& out) noexcept {
    ds::SettingsView view = settingsView(source);
    const ds::PaperRow* paper = findPaper(source.host, view.read16(ds::devmodeCode("dmPaperSize")));
    if (!paper) return false;
    const ds::SizeBlock* block = settings::iOrientation(source) ? paper->landscape : paper->portrait;
    if (!block) return false;
    out = fromBlock(*block);
    if (paper->paperId == kUserPaperId) applyUserSize(source, out);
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
        for (; row->value != ds::kListEnd; ++row) {
            if (dsEvalRule(source.host, row->rule, source.settings, source.settings, 0)) {
                maximum = row->value;
                break;
            }
        }
    }
    LONG bin = settingsView(source).read16(ds::devmodeCode("dmDefaultSource"));
    if (const ds::ValuePair* cap = fieldValue<const ds::ValuePair*>(source.host, 24, nullptr)) {
        for (; cap->first != ds::kListEnd; ++cap)
            if (cap->first == bin) return std::min(maximum, cap->second);
    }
    return maximum;
}

LONG pagesPerSheet(const PdlPdev* pdev, LONG externalLayout) noexcept {
    if (externalLayout != 0) return 1;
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
    LONG stored = readStoredSetting(source, 1015);
    if (scales && stored >= 0 && stored < count) return scales[stored];
    return {resolution / 3, resolution / 3};
}

}  // namespace pscore
