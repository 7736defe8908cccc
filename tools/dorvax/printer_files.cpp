/*
 * Asks the spooler for a printer's level 3 driver record and lists its driver, configuration and
 * dependent files, or nothing when a call fails.
 */
#include "printer_files.h"

#include <dx/text.h>
#include <win/spooler.h>

#include <cstring>

namespace dorvax {

std::vector<std::u16string> driverFilesOf(const std::u16string& printer) {
    const auto text = [](const WCHAR* value) { return value ? std::u16string(dx::wideView(value)) : std::u16string(); };
    std::vector<std::u16string> files;
    std::u16string name = printer;
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, nullptr)) return files;
    DWORD needed = 0;
    // With no buffer this call only reports the bytes needed.
    GetPrinterDriverW(handle, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed && GetPrinterDriverW(handle, nullptr, 3, buffer.data(), needed, &needed)) {
        DRIVER_INFO_3W info;
        std::memcpy(&info, buffer.data(), sizeof info);
        files = {text(info.pDriverPath), text(info.pConfigFile)};
        // The names stand end to end, closed by an empty one: "a\0b\0\0" yields a, then b.
        for (const WCHAR* p = info.pDependentFiles; p && *p; p += dx::wideLength(p) + 1) files.push_back(text(p));
    }
    ClosePrinter(handle);
    return files;
}

}  // namespace dorvax
