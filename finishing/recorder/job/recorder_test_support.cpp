#include "job/recorder_test_support.h"

#include <dorvax/package_printers.h>
#include <dx/paths.h>
#include <dx/text.h>
#include <settings/bytes.h>
#include <settings/model.h>
#include <settings/setting_codes.h>
#include <win/modules.h>
#include <win/spooler.h>

#include <filesystem>
#include <string_view>

namespace jf_test {

namespace fs = std::filesystem;

HMODULE loadPackageModule(const char16_t* fileName) {
    const std::u16string path = std::u16string(dx::kDriverDirectory) + u"\\" + fileName;
    return LoadLibraryW(path.c_str());
}

void RecorderTest::SetUp() {
    root_.installPackageFiles();
    fs::create_directories(root_.path() / "c/output");
    bool changed = false;
    std::string error;
    ASSERT_TRUE(dorvax::installPrinters(changed, error)) << error;
    driver_ = loadPackageModule(u"DORVAXK.DLL");
    ASSERT_NE(driver_, nullptr);
    auto enableDriver = reinterpret_cast<PFN_DrvEnableDriver>(GetProcAddress(driver_, "DrvEnableDriver"));
    ASSERT_NE(enableDriver, nullptr);
    DRVENABLEDATA data{};
    ASSERT_TRUE(enableDriver(DX_ENGINE_VERSION, sizeof data, &data));
    driverEntries_.assign(data.pdrvfn, data.pdrvfn + data.c);
    for (ULONG i = 0; i < data.c; ++i) {
        const DRVFN& f = data.pdrvfn[i];
        if (f.iFunc == INDEX_DrvEnablePDEV) enablePdev_ = reinterpret_cast<PFN_DrvEnablePDEV>(f.pfn);
        if (f.iFunc == INDEX_DrvDisablePDEV) disablePdev_ = reinterpret_cast<PFN_DrvDisablePDEV>(f.pfn);
        if (f.iFunc == INDEX_DrvResetPDEV) resetPdev_ = reinterpret_cast<PFN_DrvResetPDEV>(f.pfn);
    }
    ASSERT_NE(enablePdev_, nullptr);
    ASSERT_NE(disablePdev_, nullptr);
    ASSERT_NE(resetPdev_, nullptr);
}

void RecorderTest::releaseHosts() {
    for (const EnabledPdev& e : keepers_) disable(e);
    keepers_.clear();
}

void RecorderTest::TearDown() {
    releaseHosts();
    for (HANDLE p : printers_) ClosePrinter(p);
    if (driver_ != nullptr) {
        // The last PDEV disabled the driver; once more is harmless.
        if (auto disableDriver = reinterpret_cast<PFN_DrvDisableDriver>(GetProcAddress(driver_, "DrvDisableDriver")))
            disableDriver();
        FreeLibrary(driver_);
    }
}

DHPDEV RecorderTest::enablePdev(DEVMODEW* dm, LPWSTR logAddress, ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize,
                                DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName, HANDLE printer) const {
    return enablePdev_(dm, logAddress, 0, nullptr, gdiInfoSize, gdiInfo, devInfoSize, devInfo, hdev, deviceName, printer);
}

std::u16string RecorderTest::printerName(int model) const {
    return std::u16string(dx::wideView(ds::kModelTable.rows[model].name));
}

HANDLE RecorderTest::open(int model) {
    std::u16string name = printerName(model);
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    printers_.push_back(printer);
    return printer;
}

ds::HostObject* RecorderTest::hostOf(int model) {
    for (const EnabledPdev& e : keepers_)
        if (e.pdev->pHostObject->iModelIndex == model) return e.pdev->pHostObject;
    EnabledPdev keeper = enable(model, nullptr);
    if (keeper.pdev == nullptr) return nullptr;
    keepers_.push_back(keeper);
    return keeper.pdev->pHostObject;
}

std::vector<BYTE> RecorderTest::devmode(int model, const std::vector<SettingValue>& settings) {
    ds::HostObject* host = hostOf(model);
    if (host == nullptr) {
        ADD_FAILURE() << "no host object for model " << model;
        return {};
    }
    const BYTE* defaults = host->pDefaults;
    const DWORD size = DWORD{ds::loadAt<WORD>(defaults, offsetof(DEVMODEW, dmSize))} +
                       ds::loadAt<WORD>(defaults, offsetof(DEVMODEW, dmDriverExtra));
    std::vector<BYTE> dm(defaults, defaults + host->iSettingsSize);
    const ds::SettingsView view = ds::hostView(*host, dm.data());
    for (const SettingValue& s : settings) view.write32(s.code, s.value);
    dm.resize(size);
    return dm;
}

EnabledPdev RecorderTest::enable(int model, std::vector<BYTE>* dm, HDEV hdev) {
    EnabledPdev e;
    std::u16string name = printerName(model), port = u"FILE:";
    DHPDEV d = enablePdev(dm ? reinterpret_cast<DEVMODEW*>(dm->data()) : nullptr, port.data(), sizeof e.gdiInfo,
                          reinterpret_cast<ULONG*>(&e.gdiInfo), sizeof e.devInfo, &e.devInfo, hdev, name.data(),
                          open(model));
    e.pdev = reinterpret_cast<pscore::PdlPdevPrefix*>(d);
    return e;
}

LONG RecorderTest::setting(const pscore::PdlPdevPrefix* p, DWORD code) const {
    return ds::hostView(*p->pHostObject, p->pDevmode).read32(code);
}

}  // namespace jf_test
