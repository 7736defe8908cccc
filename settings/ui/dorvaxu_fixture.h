// A test root with the package's files, the UI control core among them,
// DORVAXU.DLL loaded from the driver directory as the spooler and
// applications load it, and printers of the models installed on demand.
#pragma once

#include "ui/entry_checks.h"

#include <dx/spooler.h>
#include <dxtest/root.h>
#include <win/modules.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace ds::test {

namespace fs = std::filesystem;

inline constexpr char16_t kModulePath[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXU.DLL";

inline std::vector<BYTE> printerInfo(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed)) << GetLastError();
    return buffer;
}

// The printer's DEVMODE as the spooler keeps it.
inline std::vector<BYTE> printerDevmode(HANDLE printer) {
    const std::vector<BYTE> info = printerInfo(printer);
    if (info.size() < sizeof(PRINTER_INFO_2W)) return {};
    PRINTER_INFO_2W p;
    std::memcpy(&p, info.data(), sizeof p);
    if (p.pDevMode == nullptr) return {};
    const BYTE* dm = reinterpret_cast<const BYTE*>(p.pDevMode);
    return std::vector<BYTE>(dm, dm + p.pDevMode->dmSize + p.pDevMode->dmDriverExtra);
}

class Dorvaxu : public ::testing::Test {
protected:
    void SetUp() override {
        root.installPackageFiles();
        ASSERT_TRUE(fs::exists(root.driverDirectory() / "dorvaxc.dll"));
        ASSERT_TRUE(dxAddLocalPortW(u"FILE:"));
        load();
    }
    void TearDown() override {
        for (HANDLE h : printers) ClosePrinter(h);
        if (module) FreeLibrary(module);
    }
    void load() {
        module = LoadLibraryW(kModulePath);
        ASSERT_NE(module, nullptr);
        entries = {entry<ConvertFn>("DrvConvertDevMode"), entry<CapabilitiesFn>("DrvDeviceCapabilities"),
                   entry<QueryFn>("DevQueryPrintEx")};
        ASSERT_TRUE(entries.convert && entries.capabilitiesEntry && entries.query);
    }
    // Unloads and loads the module again: what it read once per process is read afresh.
    void reload() {
        FreeLibrary(module);
        module = nullptr;
        load();
    }
    template <class F>
    F entry(const char* name) {
        return reinterpret_cast<F>(GetProcAddress(module, name));
    }
    // The model's driver and a printer of it, named after the model.
    HANDLE install(INT model) {
        HANDLE printer = root.addPackagePrinter(kModelTable.rows[model].name, kModelTable.rows[model].name);
        EXPECT_NE(printer, nullptr) << GetLastError();
        if (printer) printers.push_back(printer);
        return printer;
    }

    dxtest::MachineRoot root;
    HMODULE module = nullptr;
    Entries entries{};
    std::vector<HANDLE> printers;
};

}  // namespace ds::test
