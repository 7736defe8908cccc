// Jobs: StartDocPrinterW to EndDocPrinter. A raw job's bytes go to its
// output file (the document's output name, else the printer's port when it
// is a path) through a new file that replaces it only at EndDocPrinter, so
// the output is never seen half written, and an aborted job leaves none.
#include "dx/paths.h"
#include "dx/registry.h"
#include "dx/spooler.h"
#include "dx/text.h"
#include "printer_handle.h"
#include "printer_store.h"
#include "registry_key.h"

#include <cstring>

using namespace dx::spooler;

namespace {

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Job ids are unique on the machine: the last one is kept with the spooler's settings.
DWORD nextJobId() {
    dx::RegistryTransaction group;
    RegistryKey key;
    if (group.status() != ERROR_SUCCESS || key.create(dx::kPrintKey) != ERROR_SUCCESS) return 0;
    DWORD id = key.readDword(u"LastJobId").value_or(0) + 1;
    if (id == 0) id = 1;
    if (key.writeDword(u"LastJobId", id) != ERROR_SUCCESS || group.commit() != ERROR_SUCCESS) return 0;
    return id;
}

// Where a job's bytes go; nothing, with the last error set, when there is no such place.
std::optional<std::u16string> outputOf(const PrinterRecord& printer, const DOC_INFO_1W& doc) {
    if (doc.pOutputFile && *doc.pOutputFile) return std::u16string(dx::wideView(doc.pOutputFile));
    // "FILE:" asks the user for a name; with nobody to ask, the job is cancelled.
    if (dx::equalsNoCase(printer.portName, u"FILE:")) return SetLastError(ERROR_CANCELLED), std::nullopt;
    if (printer.portName.size() > 2 && printer.portName[1] == u':' && printer.portName.back() != u':') return printer.portName;
    // Device ports (LPT1:, COM1:) have no device on this machine.
    return SetLastError(ERROR_NOT_SUPPORTED), std::nullopt;
}

DWORD startDoc(HANDLE hPrinter, DWORD level, LPBYTE docInfo) {
    auto printer = printerForCall(hPrinter, PRINTER_ACCESS_USE);
    if (!printer) return 0;
    if (level != 1) return SetLastError(ERROR_INVALID_LEVEL), 0;
    if (!docInfo) return SetLastError(ERROR_INVALID_PARAMETER), 0;
    DOC_INFO_1W doc;
    std::memcpy(&doc, docInfo, sizeof(doc));
    if (doc.pDatatype && *doc.pDatatype && !dx::equalsNoCase(dx::wideView(doc.pDatatype), u"RAW"))
        return SetLastError(ERROR_INVALID_DATATYPE), 0;
    auto record = readPrinter(printer->name);
    if (!record) return SetLastError(ERROR_PRINTER_DELETED), 0;
    std::lock_guard lock(printer->mutex);
    if (printer->job) return SetLastError(ERROR_INVALID_PRINTER_STATE), 0;
    auto output = outputOf(*record, doc);
    if (!output) return 0;
    // The output stays inside the machine root.
    auto host = dx::hostPath(*output);
    if (!host) return SetLastError(ERROR_PATH_NOT_FOUND), 0;
    auto job = std::make_unique<Job>();
    job->outputPath = *output;
    if (!job->output.begin(*host)) return 0;
    job->id = nextJobId();
    if (!job->id) return SetLastError(ERROR_CAN_NOT_COMPLETE), 0;
    DWORD id = job->id;
    printer->job = std::move(job);
    return id;
}

// The printer and its open job for a call inside a document.
template <class Body>
BOOL withJob(HANDLE hPrinter, Body body) {
    try {
        auto printer = printerForCall(hPrinter, PRINTER_ACCESS_USE);
        if (!printer) return FALSE;
        std::lock_guard lock(printer->mutex);
        if (!printer->job) return fail(ERROR_SPL_NO_STARTDOC);
        return body(*printer);
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

}  // namespace

DX_API DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) noexcept {
    try {
        return startDoc(hPrinter, Level, pDocInfo);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

DX_API BOOL StartPagePrinter(HANDLE hPrinter) noexcept {
    return withJob(hPrinter, [](PrinterObject& printer) {
        printer.job->pageOpen = true;
        return TRUE;
    });
}

DX_API BOOL EndPagePrinter(HANDLE hPrinter) noexcept {
    return withJob(hPrinter, [](PrinterObject& printer) {
        printer.job->pageOpen = false;
        return TRUE;
    });
}

DX_API BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) noexcept {
    if (pcWritten) *pcWritten = 0;
    return withJob(hPrinter, [&](PrinterObject& printer) {
        if (!pBuf && cbBuf) return fail(ERROR_INVALID_PARAMETER);
        Job& job = *printer.job;
        if (job.failed) return fail(ERROR_WRITE_FAULT);
        if (cbBuf && !job.output.write(pBuf, cbBuf)) {
            // The job cannot be completed any more: EndDocPrinter reports it.
            job.failed = true;
            return FALSE;
        }
        if (pcWritten) *pcWritten = cbBuf;
        return TRUE;
    });
}

DX_API BOOL EndDocPrinter(HANDLE hPrinter) noexcept {
    return withJob(hPrinter, [](PrinterObject& printer) {
        std::unique_ptr<Job> job = std::move(printer.job);
        if (job->failed) return fail(ERROR_WRITE_FAULT);
        return job->output.commit() ? TRUE : FALSE;
    });
}

DX_API BOOL AbortPrinter(HANDLE hPrinter) noexcept {
    return withJob(hPrinter, [](PrinterObject& printer) {
        printer.job->output.abandon();
        printer.job.reset();
        return TRUE;
    });
}
