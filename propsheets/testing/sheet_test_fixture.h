// A machine root with the package installed and the tests' UI control core in
// the core's place, a printer of one model, and DORVAXU loaded as the
// spooler loads it: what the property-sheet tests share.
#pragma once

#include <dxtest/root.h>
#include <settings/bytes.h>
#include <settings/field_layout.h>
#include <settings/model.h>
#include <win/compstui.h>
#include <win/modules.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace ps::test {

inline constexpr char16_t kDorvaxuPath[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXU.DLL";

using Bytes = std::vector<BYTE>;

class SheetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path core = dxtest::packageBuildDirectory() / "DXUICORE.DLL";
        if (!std::filesystem::exists(core)) GTEST_SKIP() << "no UI control core for the tests";
        root.installPackageFiles();
        std::filesystem::copy_file(core, root.driverDirectory() / "dorvaxc.dll",
                                   std::filesystem::copy_options::overwrite_existing);
        openPackage();
    }
    // What a test of the package as installed, its own core in place, does in
    // its SetUp instead.
    void setUpInstalled() {
        root.installPackageFiles();
        openPackage();
    }
    // DORVAXU loaded, its sheet entry points, and a printer of the first model.
    void openPackage() {
        module = LoadLibraryW(kDorvaxuPath);
        ASSERT_NE(module, nullptr);
        documentSheets = reinterpret_cast<PFNPROPSHEETUI>(GetProcAddress(module, "DrvDocumentPropertySheets"));
        deviceSheets = reinterpret_cast<PFNPROPSHEETUI>(GetProcAddress(module, "DrvDevicePropertySheets"));
        convert = reinterpret_cast<PFN_DrvConvertDevMode>(GetProcAddress(module, "DrvConvertDevMode"));
        ASSERT_TRUE(documentSheets && deviceSheets && convert);
        printer = install(0, name);
        ASSERT_NE(printer, nullptr);
    }
    void TearDown() override {
        if (printer) ClosePrinter(printer);
        if (module) FreeLibrary(module);
    }

    // A driver of the model and a printer of it named `printerName`.
    HANDLE install(INT model, const std::u16string& printerName) {
        HANDLE h = root.addPackagePrinter(ds::kModelTable.rows[model].name, printerName);
        EXPECT_NE(h, nullptr) << GetLastError();
        return h;
    }

    // DrvConvertDevMode CDM_CONVERT of an input (null: none): the DEVMODE
    // the driver makes of it.
    Bytes converted(const void* input) {
        LONG size = devmodeSize();
        Bytes out(static_cast<std::size_t>(size), 0);
        EXPECT_TRUE(convert(name.data(), static_cast<DEVMODEW*>(const_cast<void*>(input)),
                            reinterpret_cast<DEVMODEW*>(out.data()), &size, CDM_CONVERT));
        return out;
    }

    LONG devmodeSize() { return DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0); }

    // DocumentPropertiesW into a fresh output.
    Bytes documentProperties(const void* input, DWORD mode, LONG* answer = nullptr) {
        Bytes out(static_cast<std::size_t>(devmodeSize()) + 16, 0xcc);
        const LONG a = DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                           static_cast<DEVMODEW*>(const_cast<void*>(input)), mode);
        if (answer) *answer = a;
        return out;
    }

    // The printer data value's bytes (empty when there is none).
    Bytes printerData(const char16_t* value) {
        DWORD type = 0, needed = 0;
        std::u16string v = value;
        GetPrinterDataW(printer, v.data(), &type, nullptr, 0, &needed);
        Bytes data(needed);
        if (needed && GetPrinterDataW(printer, v.data(), &type, data.data(), needed, &needed) != ERROR_SUCCESS) return {};
        return data;
    }

    dxtest::MachineRoot root;
    HMODULE module = nullptr;
    PFNPROPSHEETUI documentSheets = nullptr;
    PFNPROPSHEETUI deviceSheets = nullptr;
    PFN_DrvConvertDevMode convert = nullptr;
    std::u16string name = u"Office printer";
    HANDLE printer = nullptr;
};

inline DEVMODEW& publicOf(Bytes& dm) { return *reinterpret_cast<DEVMODEW*>(dm.data()); }

}  // namespace ps::test
