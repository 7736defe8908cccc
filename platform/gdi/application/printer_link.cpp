// The opener of printers for printer DCs.
#include "printer_link.h"

#include <mutex>

namespace dx::gdi {
namespace {

std::mutex& openerLock() {
    static std::mutex lock;
    return lock;
}

PrinterOpener& currentOpener() {
    static PrinterOpener opener;
    return opener;
}

}  // namespace

PrinterOpener setPrinterOpener(PrinterOpener opener) {
    std::lock_guard guard(openerLock());
    PrinterOpener before = std::move(currentOpener());
    currentOpener() = std::move(opener);
    return before;
}

std::unique_ptr<PrinterLink> openPrinter(const std::u16string& printerName) {
    PrinterOpener opener;
    {
        std::lock_guard guard(openerLock());
        // The opener is copied under the lock and called after it is released, so an opener may
        // itself call setPrinterOpener without a deadlock. A call already under way finishes with
        // the opener it copied.
        opener = currentOpener();
    }
    return opener ? opener(printerName) : openSpoolerPrinter(printerName);
}

}  // namespace dx::gdi
