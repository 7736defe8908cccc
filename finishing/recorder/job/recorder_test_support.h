// The recorder under the package's rendering host, with the package's own
// generator: a machine root with the package and its printers installed,
// DEVMODEs of this driver with chosen settings, and PDEVs enabled through
// DrvEnablePDEV.
#pragma once

#include "job/job_state.h"

#include <pscore/pdev_prefix.h>
#include <settings/host_object.h>
#include <settings/setting_codes.h>
#include <win/devmode.h>
#include <win/types.h>
#include <win/winddi.h>

#include <dxtest/root.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace jf_test {

// One setting by its SettingCode.
struct SettingValue {
    DWORD code;
    LONG value;
};

// A PDEV with what the engine got back from DrvEnablePDEV.
struct EnabledPdev {
    pscore::PdlPdevPrefix* pdev = nullptr;
    GDIINFO gdiInfo{};
    DEVINFO devInfo{};
    jf::JfJobState* state() const { return static_cast<jf::JfJobState*>(pdev->pJfJobState); }
    DHPDEV dh() const { return reinterpret_cast<DHPDEV>(pdev); }
};

// A module of the installed package, loaded from the driver directory.
HMODULE loadPackageModule(const char16_t* fileName);

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::u16string printerName(int model) const;
    HANDLE open(int model);
    // The model's host object, kept alive by a PDEV of the printer's defaults.
    ds::HostObject* hostOf(int model);
    // Disables the PDEVs that keep host objects alive.
    void releaseHosts();
    // The model's default DEVMODE (public and private part) with the settings changed.
    std::vector<BYTE> devmode(int model, const std::vector<SettingValue>& settings);
    EnabledPdev enable(int model, std::vector<BYTE>* dm, HDEV hdev = nullptr);
    // A setting of a PDEV's live settings.
    LONG setting(const pscore::PdlPdevPrefix* p, DWORD code) const;

    // The installed DORVAXK.DLL's entries, as GDI finds them.
    DHPDEV enablePdev(DEVMODEW* dm, LPWSTR logAddress, ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize,
                      DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName, HANDLE printer) const;
    // Another entry of the installed DORVAXK.DLL, by its DDI index.
    template <class F>
    F driverEntry(ULONG index) const {
        for (const DRVFN& f : driverEntries_)
            if (f.iFunc == index) return reinterpret_cast<F>(f.pfn);
        return nullptr;
    }
    void disable(const EnabledPdev& e) const { disablePdev_(e.dh()); }
    BOOL reset(const EnabledPdev& from, const EnabledPdev& to) const { return resetPdev_(from.dh(), to.dh()); }

    dxtest::MachineRoot root_;
    std::vector<HANDLE> printers_;
    std::vector<EnabledPdev> keepers_;
    HMODULE driver_ = nullptr;
    std::vector<DRVFN> driverEntries_;
    PFN_DrvEnablePDEV enablePdev_ = nullptr;
    PFN_DrvDisablePDEV disablePdev_ = nullptr;
    PFN_DrvResetPDEV resetPdev_ = nullptr;
};

// The settings of a job that the recorder records: N-up, two pages a sheet.
inline const std::vector<SettingValue> kNupJob = {{ds::devmodeCode("iJFOption"), 0}, {ds::devmodeCode("iMultiImage"), 1}};

}  // namespace jf_test
