// Documents and pages on a printer DC: the interface DLL's events, the
// spooler's job and the driver's document calls, in GDI's order.
#include "printer_dc.h"

#include "dx/text.h"
#include "win/errors.h"

using namespace dx::gdi;

namespace dx::gdi {

// Drives a print job through the states None, Document and Page, held in the DC's job field. Each
// public call passes through onDocumentDc, which finds the DC, locks it and runs one step. A step
// checks the state, asks the interface DLL by an event, then calls the spooler and the driver;
// starting goes to the spooler first, ending and aborting to the driver first. An abort leads back
// to None from either open state.
void abortDocument(PrinterDc& dc) {
    sendDocumentEvent(dc, DOCUMENTEVENT_ABORTDOC, 0, nullptr, 0, nullptr);
    if (dc.pdev.so) dc.function<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(dc.pdev.so, ED_ABORTDOC);
    if (dc.printer) dc.printer->abortDoc();
    dc.job = JobState::None;
    dc.jobId = 0;
}

}  // namespace dx::gdi

namespace {

// The DC of a document call: a printer DC with a surface, or null with the
// last error.
std::shared_ptr<PrinterDc> documentDc(HDC hdc) {
    auto dc = printerDcGet(hdc);
    // The steps pass pdev.so to the driver unchecked, so a DC without a surface must stop here.
    if (dc && (dc->informationOnly || !dc->pdev.so)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return dc;
}

// Only an explicit failure stops a step; DOCUMENTEVENT_UNSUPPORTED, the answer when the DLL has no
// event entry, lets it go on.
bool failed(int answer) { return answer == DOCUMENTEVENT_FAILURE; }

// The application's abort procedure decides whether the job goes on.
bool keepsPrinting(PrinterDc& dc) { return !dc.abortProc || dc.abortProc(dc.self, 0); }

int startPage(PrinterDc& dc) {
    if (dc.job != JobState::Document) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    if (failed(sendDocumentEvent(dc, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr))) return SP_ERROR;
    if (!dc.printer->startPage()) return SP_ERROR;
    if (!dc.function<PFN_DrvStartPage>(INDEX_DrvStartPage)(dc.pdev.so)) return SP_ERROR;
    // Set last, so a refusal by any of the three leaves the job in Document and EndPage is still
    // rejected.
    dc.job = JobState::Page;
    return 1;
}

int endPage(PrinterDc& dc) {
    if (dc.job != JobState::Page) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    if (failed(sendDocumentEvent(dc, DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr))) return SP_ERROR;
    BOOL sent = dc.function<PFN_DrvSendPage>(INDEX_DrvSendPage)(dc.pdev.so);
    // The page counts as closed even if the driver or spooler fails, and the spooler's endPage
    // runs whatever the driver answered.
    dc.job = JobState::Document;
    if (!dc.printer->endPage() || !sent) return SP_ERROR;
    if (!keepsPrinting(dc)) {
        abortDocument(dc);
        // Set after the abort, whose calls may change the last error.
        SetLastError(ERROR_PRINT_CANCELLED);
        return SP_APPABORT;
    }
    return 1;
}

int endDoc(PrinterDc& dc) {
    if (dc.job == JobState::None) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // An open page is ended first; SP_ERROR and SP_APPABORT are both negative, so either one stops
    // here.
    if (dc.job == JobState::Page && endPage(dc) <= 0) return SP_ERROR;
    if (dc.job == JobState::None) return SP_ERROR;  // the abort procedure ended it
    if (failed(sendDocumentEvent(dc, DOCUMENTEVENT_ENDDOCPRE, 0, nullptr, 0, nullptr))) return SP_ERROR;
    BOOL ended = dc.function<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(dc.pdev.so, 0);
    // The driver's own error is what happened: the spooler's end of a job
    // the driver already failed would only say it could not be written.
    DWORD error = ended ? 0 : GetLastError();
    bool closed = dc.printer->endDoc();
    if (!closed && !error) error = GetLastError();
    // A failure that left no error code still reports one.
    if (!(ended && closed) && !error) error = ERROR_WRITE_FAULT;
    dc.job = JobState::None;
    dc.jobId = 0;
    sendDocumentEvent(dc, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr, 0, nullptr);
    // Restored last because the ENDDOCPOST event may overwrite it.
    SetLastError(error);
    return ended && closed ? 1 : SP_ERROR;
}

int startDoc(PrinterDc& dc, const DOCINFOW* info) {
    if (!info || dc.job != JobState::None) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // Works on a copy, so filling in the DC's output leaves the caller's structure alone.
    DOCINFOW doc = *info;
    if (!doc.lpszOutput && !dc.output.empty()) doc.lpszOutput = dc.output.c_str();
    DOCINFOW* given = &doc;
    // The event's input is the address of a pointer to the DOCINFOW, so its size is that of a
    // pointer.
    if (failed(sendDocumentEvent(dc, DOCUMENTEVENT_STARTDOCPRE, sizeof(given), &given, 0, nullptr))) return SP_ERROR;
    DWORD jobId = dc.printer->startDoc(doc);
    if (jobId == 0) return SP_ERROR;
    std::u16string name(dx::wideView(doc.lpszDocName));
    if (!dc.function<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(dc.pdev.so, name.data(), jobId)) {
        DWORD error = GetLastError();
        // The driver refused the document and job is still None, so only the spooler's job is
        // cancelled.
        dc.printer->abortDoc();
        SetLastError(error);
        return SP_ERROR;
    }
    dc.job = JobState::Document;
    dc.jobId = jobId;
    LONG posted = static_cast<LONG>(jobId);
    if (failed(sendDocumentEvent(dc, DOCUMENTEVENT_STARTDOCPOST, sizeof(posted), &posted, 0, nullptr))) {
        DWORD error = GetLastError();
        // Driver and spooler both hold the document by now, so the full abort is needed.
        abortDocument(dc);
        SetLastError(error ? error : ERROR_PRINT_CANCELLED);
        return SP_ERROR;
    }
    return static_cast<int>(jobId);
}

// Runs one document call under the DC's lock.
template <class F>
int onDocumentDc(HDC hdc, F call) noexcept {
    auto dc = documentDc(hdc);
    if (!dc) return SP_ERROR;
    std::lock_guard guard(dc->lock);
    try {
        // An exception leaving this noexcept function would end the process, so it becomes
        // SP_ERROR.
        return call(*dc);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return SP_ERROR;
    }
}

}  // namespace

int StartDocW(HDC hdc, const DOCINFOW* lpdi) noexcept {
    return onDocumentDc(hdc, [&](PrinterDc& dc) { return startDoc(dc, lpdi); });
}

int StartPage(HDC hdc) noexcept { return onDocumentDc(hdc, startPage); }
int EndPage(HDC hdc) noexcept { return onDocumentDc(hdc, endPage); }
int EndDoc(HDC hdc) noexcept { return onDocumentDc(hdc, endDoc); }

int AbortDoc(HDC hdc) noexcept {
    return onDocumentDc(hdc, [](PrinterDc& dc) {
        if (dc.job == JobState::None) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return SP_ERROR;
        }
        abortDocument(dc);
        return 1;
    });
}

int SetAbortProc(HDC hdc, ABORTPROC lpAbortProc) noexcept {
    return onDocumentDc(hdc, [&](PrinterDc& dc) {
        // Accepted in any job state; a null procedure means printing goes on, and endPage is where
        // it is asked.
        dc.abortProc = lpAbortProc;
        return 1;
    });
}
