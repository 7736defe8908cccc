#include "overlay_store.h"

#include <win/errors.h>
#include <win/registry.h>
#include <win/spooler.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace outhooks {

namespace {

// Larger overlay lists than this are not read: the list is outside input.
constexpr DWORD kMaxOverlayList = 1 << 20;
constexpr size_t kMaxPrinterName = 255;

std::vector<BYTE> overlayList(HANDLE printer) {
    DWORD type = 0, needed = 0;
    const DWORD asked = GetPrinterDataExW(printer, u"MacroInfo", u"MacroData", &type, nullptr, 0, &needed);
    if ((asked != ERROR_MORE_DATA && asked != ERROR_SUCCESS) || needed == 0 || needed > kMaxOverlayList) return {};
    std::vector<BYTE> data(needed);
    if (GetPrinterDataExW(printer, u"MacroInfo", u"MacroData", &type, data.data(), needed, &needed) != ERROR_SUCCESS)
        return {};
    data.resize(needed);
    return data;
}

std::u16string printerName(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterW(printer, 4, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_4W)) return {};
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 4, buffer.data(), needed, &needed)) return {};
    PRINTER_INFO_4W info;
    std::memcpy(&info, buffer.data(), sizeof info);
    return info.pPrinterName ? std::u16string(info.pPrinterName) : std::u16string();
}

// UTF-16 characters without a terminator, in the machine's registry.
std::u16string pendingOverlay(const std::u16string& printer) {
    if (printer.empty() || printer.size() > kMaxPrinterName) return {};
    std::u16string key = u"System\\CurrentControlSet\\Control\\Print\\Printers\\";
    for (char16_t c : printer) key.push_back(c == u'\\' ? u',' : c);
    key += u"\\MacroInfo";
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS) return {};
    DWORD type = 0, size = 0;
    std::u16string name;
    if (RegQueryValueExW(h, u"MacroCreateName", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size >= 2 &&
        size <= 2 * 32768) {
        std::vector<BYTE> data(size);
        if (RegQueryValueExW(h, u"MacroCreateName", nullptr, &type, data.data(), &size) == ERROR_SUCCESS)
            for (DWORD i = 0; i + 1 < size; i += 2) {
                const auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
                if (c == 0) break;
                name.push_back(c);
            }
    }
    RegCloseKey(h);
    return name;
}

}  // namespace

KnownFiles* overlayStore(HANDLE printer) noexcept {
    try {
        auto known = std::make_unique<KnownFiles>();
        const std::vector<BYTE> list = overlayList(printer);
        for (const auto& path : overlayPaths(list.data(), static_cast<DWORD>(list.size()))) known->add(path);
        const std::u16string pending = pendingOverlay(printerName(printer));
        if (!pending.empty()) known->add(pending);
        return known.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace outhooks
