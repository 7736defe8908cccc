#include "overlay_store.h"

#include <settings/macro_info.h>
#include <win/errors.h>
#include <win/memory.h>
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

// The name the property sheets stored for the next job to create, read as
// they and the rendering host read it; empty when none.
std::u16string pendingOverlay(const std::u16string& printer) {
    if (printer.empty()) return {};
    LPWSTR stored = piGetMacroCreateName(printer.c_str());
    if (stored == nullptr) return {};
    std::u16string name(stored);
    GlobalFree(stored);
    return name;
}

}  // namespace

KnownFiles* overlayStore(HANDLE printer) noexcept {
    try {
        auto known = std::make_unique<KnownFiles>();
        const std::vector<BYTE> list = overlayList(printer);
        // A job reads and creates overlays only below the printer's overlay
        // directory: the list and the pending name are data any user of the
        // printer can change.
        for (const auto& path : overlayPaths(list.data(), static_cast<DWORD>(list.size())))
            if (ds::checkedOverlayPath(printer, path)) known->add(path);
        const std::u16string pending = pendingOverlay(printerName(printer));
        if (!pending.empty() && ds::checkedOverlayPath(printer, pending)) known->addCreatable(pending);
        return known.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace outhooks
