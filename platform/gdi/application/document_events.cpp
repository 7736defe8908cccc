// The printer interface DLL's view of a DC: its DrvDocumentEvent.
#include "printer_dc.h"

namespace dx::gdi {

int sendDocumentEvent(PrinterDc& dc, int event, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) {
    if (!dc.documentEvent) return DOCUMENTEVENT_UNSUPPORTED;
    HANDLE printer = dc.printer ? dc.printer->handle() : nullptr;
    return dc.documentEvent(printer, dc.self, event, cbIn, pvIn, cbOut, pvOut);
}

}  // namespace dx::gdi
