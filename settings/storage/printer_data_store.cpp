// The platform's printer-data store: the spooler's printer calls, with the
// chunks of one area grouped as one registry transaction.
#include "settings/printer_data_store.h"

#include <dx/function_table.h>
#include <dx/registry.h>
#include <win/errors.h>
#include <win/spooler.h>

#include <atomic>
#include <cstring>
#include <string>

namespace ds {
namespace {

// Null stands for the platform store, so nothing has to be set at start-up. The pointer is held
// without ownership: a store set here must outlive the calls that use it.
std::atomic<const PrinterDataStore*> chosenStore{nullptr};

// GetPrinterDataW takes the value name as a writable pointer, so the constant name is copied
// first. That copy may throw, which would end the process in a noexcept function, so it is turned
// into an error code.
DWORD spoolerGet(HANDLE printer, LPCWSTR name, DWORD* type, BYTE* data, DWORD size, DWORD* needed) noexcept {
    try {
        std::u16string valueName(name);
        return GetPrinterDataW(printer, valueName.data(), type, data, size, needed);
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

DWORD spoolerSet(HANDLE printer, LPCWSTR name, DWORD type, const BYTE* data, DWORD size) noexcept {
    try {
        std::u16string valueName(name);
        return SetPrinterDataW(printer, valueName.data(), type, const_cast<BYTE*>(data), size);
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

DWORD groupBegin() noexcept { return static_cast<DWORD>(dxRegBeginGroup()); }
DWORD groupCommit() noexcept { return static_cast<DWORD>(dxRegCommitGroup()); }
DWORD groupAbort() noexcept { return static_cast<DWORD>(dxRegAbortGroup()); }

// Returns null on failure. The braces leave the datatype and DEVMODE null, so the access asked for
// is the one default passed on.
HANDLE spoolerOpen(LPCWSTR name, DWORD access) noexcept {
    try {
        std::u16string printerName(name);
        PRINTER_DEFAULTSW defaults{};
        defaults.DesiredAccess = access;
        HANDLE printer = nullptr;
        return OpenPrinterW(printerName.data(), &printer, &defaults) ? printer : nullptr;
    } catch (...) {
        return nullptr;
    }
}

void spoolerClose(HANDLE printer) noexcept { ClosePrinter(printer); }

// PRINTER_INFO_2 of the printer: its block and its header.
bool printerInfo2(HANDLE printer, std::vector<BYTE>& info, PRINTER_INFO_2W& header) {
    DWORD needed = 0;
    // Without a buffer the call is expected to fail and report the size it needs; success here
    // means there is nothing to read. A size below the structure's would let the copy of the
    // header run past the block.
    if (GetPrinterW(printer, 2, nullptr, 0, &needed) || needed < sizeof(PRINTER_INFO_2W)) return false;
    info.resize(needed);
    if (!GetPrinterW(printer, 2, info.data(), needed, &needed)) return false;
    // The strings and the DEVMODE that header points to lie inside info, so header may be used
    // only while info lives and keeps its storage.
    std::memcpy(&header, info.data(), sizeof header);
    return true;
}

BOOL spoolerDriverName(HANDLE printer, std::u16string& name) noexcept {
    try {
        std::vector<BYTE> info;
        PRINTER_INFO_2W header;
        if (!printerInfo2(printer, info, header) || header.pDriverName == nullptr) return FALSE;
        // The assignment copies the characters, since the block they lie in is gone when this
        // function returns.
        name = header.pDriverName;
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

BOOL spoolerPrinterName(HANDLE printer, std::u16string& name) noexcept {
    try {
        std::vector<BYTE> info;
        PRINTER_INFO_2W header;
        if (!printerInfo2(printer, info, header) || header.pPrinterName == nullptr) return FALSE;
        name = header.pPrinterName;
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

BOOL spoolerDevmode(HANDLE printer, std::vector<BYTE>& devmode) noexcept {
    try {
        std::vector<BYTE> info;
        PRINTER_INFO_2W header;
        if (!printerInfo2(printer, info, header)) return FALSE;
        const BYTE* dm = reinterpret_cast<const BYTE*>(header.pDevMode);
        if (dm == nullptr || dm < info.data() || dm > info.data() + info.size()) return FALSE;
        // A DEVMODE that claims more bytes than it has is the printer's,
        // though damaged: it is handed on empty, for the checks to refuse.
        devmode.clear();
        const std::size_t held = static_cast<std::size_t>(info.data() + info.size() - dm);
        // The two sizes are words at offsets 68 and 70, so 72 bytes must be there before they are
        // read. A pointer to the very end of the block gives held = 0 and ends here too.
        if (held < 72) return TRUE;
        WORD size = 0, extra = 0;
        std::memcpy(&size, dm + 68, sizeof size);
        std::memcpy(&extra, dm + 70, sizeof extra);
        // Added as size_t, so two large words cannot wrap: sizes of 220 and 400 give 620, which
        // must fit in held.
        const std::size_t total = std::size_t(size) + extra;
        if (total <= held) devmode.assign(dm, dm + total);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

constexpr PrinterDataStore kSpoolerStore = {spoolerGet,  spoolerSet,   groupBegin,     groupCommit,      groupAbort,
                                            spoolerOpen, spoolerClose, spoolerDevmode, spoolerDriverName,
                                            spoolerPrinterName};

}  // namespace

const PrinterDataStore* platformPrinterDataStore() noexcept { return &kSpoolerStore; }

// The pointer is loaded once, so the test and the returned value agree even if another thread sets
// a store in between.
const PrinterDataStore* printerDataStore() noexcept {
    const PrinterDataStore* chosen = chosenStore.load();
    return chosen ? chosen : platformPrinterDataStore();
}

void setPrinterDataStore(const PrinterDataStore* store) noexcept {
    if (store) {
        const PrinterDataStore& s = *store;
        // The entries are checked before the store is published, so readers do not meet a table
        // that has yet to be checked.
        dx::requireEntries("printer-data store", s, s.getData, s.setData, s.beginGroup, s.commitGroup, s.abortGroup,
                           s.openPrinter, s.closePrinter, s.printerDevmode, s.driverName, s.printerName);
    }
    chosenStore.store(store);
}

}  // namespace ds
