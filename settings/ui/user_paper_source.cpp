#include "ui/user_paper_source.h"

#include <dx/text.h>
#include "papers/user_papers.h"
#include "settings/bytes.h"
#include "settings/user_paper_record.h"

#include <array>

namespace ds {
namespace {

bool named(const PrinterContext& printer) { return printer.printerName != nullptr && printer.printerName[0] != 0; }

DWORD countPapers(const HostObject& host, const PrinterContext& printer) noexcept {
    return named(printer) ? dsUpmCount(&host, printer.settings, printer.printerName) : 0;
}

BOOL getPaper(const HostObject& host, const PrinterContext& printer, DWORD index, OfferedUserPaper& paper) {
    if (!named(printer)) return FALSE;
    std::array<BYTE, kUserPaperRecordSize> record{};
    if (!dsUpmGetRecord(&host, printer.settings, printer.printerName, index, record.data())) return FALSE;
    WCHAR name[kUserPaperNameUnits] = {};
    if (!dsUpmGetName(&host, printer.settings, printer.printerName, index, name, kUserPaperNameUnits)) name[0] = 0;
    const ModelRecord& model = *host.pModelRecord;
    const DWORD base = loadAt<DWORD>(record.data(), upm_layout::kBasePaper);
    if (model.pPapers == nullptr || base >= static_cast<DWORD>(model.iPaperCount)) return FALSE;
    paper.id = loadAt<DWORD>(record.data(), upm_layout::kPaperId);
    paper.name = std::u16string(dx::wideView(name));
    paper.width = loadAt<LONG>(record.data(), upm_layout::kPortrait);
    paper.height = loadAt<LONG>(record.data(), upm_layout::kPortrait + 4);
    paper.basePaperId = model.pPapers[base].paperId;
    return TRUE;
}

constexpr UserPaperSource kStored{countPapers, getPaper};

}  // namespace

const UserPaperSource& storedUserPapers() noexcept { return kStored; }

}  // namespace ds
