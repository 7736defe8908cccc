// Small integers a printer keeps as decimal text in its printer data, read
// and written through the spooler with the printer opened by name, so the
// printer's own rights apply and a connection reaches its server.
#include "host/slot_support.h"
#include "settings/printer_data_store.h"
#include "settings/services_slots.h"
#include <win/errors.h>
#include <win/registry.h>

#include <array>
#include <cstring>
#include <string>

namespace ds {
namespace {

constexpr DWORD kTextBytes = 16;

// Decimal digits left to right, a leading '-' taken as the sign, other
// characters skipped; the text ends at a NUL, a blank or its end.
LONG parseDecimal(const std::array<BYTE, kTextBytes>& bytes, DWORD size) {
    LONG value = 0;
    bool negative = false, first = true;
    for (DWORD i = 0; i + 2 <= size; i += 2) {
        char16_t c = 0;
        std::memcpy(&c, bytes.data() + i, 2);
        if (c == 0 || c == u' ') break;
        if (first && c == u'-') negative = true;
        if (c >= u'0' && c <= u'9') value = value * 10 + (c - u'0');
        first = false;
    }
    return negative ? -value : value;
}

class OpenedPrinter {
public:
    OpenedPrinter(const PrinterDataStore* store, LPCWSTR name, DWORD access)
        : store_(store), handle_(store && name ? store->openPrinter(name, access) : nullptr) {}
    ~OpenedPrinter() {
        if (handle_ != nullptr) store_->closePrinter(handle_);
    }
    OpenedPrinter(const OpenedPrinter&) = delete;
    OpenedPrinter& operator=(const OpenedPrinter&) = delete;
    HANDLE handle() const { return handle_; }

private:
    const PrinterDataStore* store_;
    HANDLE handle_;
};

}  // namespace
}  // namespace ds

extern "C" LONG piGetPrinterDataInt(LPCWSTR printerName, LPCWSTR valueName, LONG fallback) noexcept {
    const ds::PrinterDataStore* store = ds::printerDataStore();
    if (valueName == nullptr) return fallback;
    ds::OpenedPrinter printer(store, printerName, ds::kPrinterAccessUse);
    if (printer.handle() == nullptr) return fallback;
    std::array<BYTE, ds::kTextBytes> text{};
    DWORD type = 0, needed = 0;
    if (store->getData(printer.handle(), valueName, &type, text.data(), ds::kTextBytes, &needed) != ERROR_SUCCESS ||
        needed > ds::kTextBytes)
        return fallback;
    return ds::parseDecimal(text, needed);
}

extern "C" LONG piSetPrinterDataInt(LPCWSTR printerName, LPCWSTR valueName, LONG value) noexcept {
    const ds::PrinterDataStore* store = ds::printerDataStore();
    if (valueName == nullptr) return 0;
    try {
        ds::OpenedPrinter printer(store, printerName, ds::kPrinterAllAccess);
        if (printer.handle() == nullptr) return 0;
        const std::string digits = std::to_string(value);
        const std::u16string text(digits.begin(), digits.end());
        const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
        return store->setData(printer.handle(), valueName, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes) ==
                       ERROR_SUCCESS
                   ? 1
                   : 0;
    } catch (...) {
        return 0;
    }
}
