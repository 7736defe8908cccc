// Printers of printer DCs through the spooler: the driver files of the
// printer's driver, its port, and its jobs.
#include "printer_link.h"

#include "dx/text.h"
#include "win/errors.h"
#include "win/spooler.h"
#include "win/winddi.h"

#include <vector>

namespace dx::gdi {
namespace {

// A spooler answer in a buffer of the size the spooler asks for.
template <class Query>
bool queryBuffer(std::vector<BYTE>& buffer, Query query) {
    DWORD needed = 0;
    if (query(nullptr, 0, &needed)) return true;
    // Only a too small buffer leads to a second try; for other failures the spooler's last error
    // stays for the caller.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return false;
    buffer.assign(needed, 0);
    return query(buffer.data(), needed, &needed);
}

// Owns the printer handle from construction until the destructor closes it. inJob_ is set while a
// job begun by startDoc has been neither ended nor aborted.
class SpoolerPrinter final : public PrinterLink {
public:
    explicit SpoolerPrinter(HANDLE printer) : printer_(printer) {}
    ~SpoolerPrinter() override {
        // A link dropped in the middle of a job aborts it, and must do so while the handle is
        // still open.
        if (inJob_) AbortPrinter(printer_);
        ClosePrinter(printer_);
    }

    HANDLE handle() override { return printer_; }

    bool driverFiles(PrinterDriverFiles& files) override {
        // The strings in both structures lie inside these buffers, so the buffers must outlive the
        // copies made into files.
        std::vector<BYTE> driver, printer;
        if (!queryBuffer(driver, [&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterDriverW(printer_, nullptr, 2, b, n, need); }) ||
            !queryBuffer(printer, [&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterW(printer_, 2, b, n, need); })) {
            return false;
        }
        const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(driver.data());
        const auto* printerInfo = reinterpret_cast<const PRINTER_INFO_2W*>(printer.data());
        files.driverPath = std::u16string(wideView(info->pDriverPath));
        files.interfacePath = std::u16string(wideView(info->pConfigFile));
        files.portName = std::u16string(wideView(printerInfo->pPortName));
        // Checked after the copies, so files may already be changed when this fails.
        if (files.driverPath.empty()) {
            SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
            return false;
        }
        return true;
    }

    DWORD startDoc(const DOCINFOW& info) override {
        std::u16string name(wideView(info.lpszDocName)), output(wideView(info.lpszOutput)), type(wideView(info.lpszDatatype));
        // The structure takes writable pointers, hence the local copies, which last through the
        // call. An output or data type not given stays null instead of becoming an empty string.
        DOC_INFO_1W doc{name.data(), info.lpszOutput ? output.data() : nullptr, info.lpszDatatype ? type.data() : nullptr};
        DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
        // Job 0 means the start failed, which leaves the destructor nothing to abort.
        inJob_ = job != 0;
        return job;
    }
    bool startPage() override { return StartPagePrinter(printer_) != FALSE; }
    bool endPage() override { return EndPagePrinter(printer_) != FALSE; }
    bool endDoc() override {
        // Cleared before the call, so the destructor does not abort the job even when ending it
        // fails.
        inJob_ = false;
        return EndDocPrinter(printer_) != FALSE;
    }
    bool abortDoc() override {
        inJob_ = false;
        return AbortPrinter(printer_) != FALSE;
    }

private:
    HANDLE printer_;
    bool inJob_ = false;
};

}  // namespace

std::unique_ptr<PrinterLink> openSpoolerPrinter(const std::u16string& printerName) {
    // OpenPrinterW takes a writable name, so it gets a copy.
    std::u16string name = printerName;
    // Access for printing only, with no right to administer the printer.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, &defaults)) return nullptr;
    return std::make_unique<SpoolerPrinter>(printer);
}

}  // namespace dx::gdi

// Passes the bytes and the count pointer straight to WritePrinter and returns its answer.
BOOL EngWritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) noexcept {
    return WritePrinter(hPrinter, pBuf, cbBuf, pcWritten);
}
