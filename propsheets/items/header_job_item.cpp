// Item 17, the header job: a one-page job named "Header" whose page carries
// the generator's page-device query text (its escape armed before the page
// and written on it). The DC is made for the sheet's full printer name, so
// a long name can never print on another printer; the job stops at the
// first call that fails, aborting a document it started.
#include "item_handlers.h"

#include "propsheets/sheet_session.h"

#include <pscore/private_escapes.h>
#include <settings/setting_codes.h>
#include <settings/ui_func_table.h>
#include <win/gdi.h>

#include <string>

namespace ps {
namespace {

std::u16string sheetPrinterName(const ItemCall& call) {
    const auto* session = static_cast<const SheetSession*>(dsUiGetPageObject(call.page, call.host));
    std::u16string name;
    if (session != nullptr && session->iTag == kSheetSessionTag) {
        for (int i = 0; i < kSheetNameChars && session->szPrinterName[i] != 0; ++i)
            name.push_back(session->szPrinterName[i]);
        if (name.size() < kSheetNameChars) return name;
        return {};
    }
    return ds::hostView(*call.host, call.settings).wideText(ds::devmodeCode("dmDeviceName"));
}

bool printHeader(HDC dc) {
    DOCINFOW doc{};
    doc.cbSize = 20;
    doc.lpszDocName = u"Header";
    if (StartDocW(dc, &doc) <= 0) return false;
    const bool printed = ExtEscape(dc, pscore::PDLESC_PAGEDEVICEQUERY, 0, nullptr, 0, nullptr) > 0 &&
                         StartPage(dc) > 0 &&
                         ExtEscape(dc, pscore::PDLESC_PAGEDEVICEQUERY, 0, nullptr, 0, nullptr) > 0 &&
                         EndPage(dc) > 0;
    if (!printed) {
        AbortDoc(dc);
        return false;
    }
    return EndDoc(dc) > 0;
}

}  // namespace

LONG piSendHeaderJob(const ItemCall& call) noexcept {
    if (call.event == nullptr || call.host == nullptr) return 0;
    if (call.event->code != uic::IE_VALUECHANGED) return 1;
    try {
        const std::u16string name = sheetPrinterName(call);
        if (!name.empty()) {
            if (const HDC dc = CreateDCW(u"WINPRINT", name.c_str(), nullptr, nullptr)) {
                printHeader(dc);
                DeleteDC(dc);
                call.event->result = 1;
            }
        }
    } catch (...) {
    }
    return 1;
}

}  // namespace ps
