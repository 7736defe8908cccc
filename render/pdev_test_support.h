// In-process PDEVs of the library's own code on an installed printer.
#pragma once

#include "ddi_hooks.h"
#include <pscore/pdev_prefix.h>
#include "render_fixture.h"

#include <win/spooler.h>

namespace rk_test {

// Starts each test with the driver enabled and an empty log, and enables PDEVs through the same
// entry point the engine calls.
class PdevTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        DRVENABLEDATA data{};
        ASSERT_TRUE(DrvEnableDriver(DX_ENGINE_VERSION, sizeof data, &data));
        // Empties what enabling logged, so tests count only their own calls.
        takeLog();
    }
    void TearDown() override {
        // Closed before the base teardown; PDEVs are not tracked, so a test must disable its own.
        for (HANDLE p : printers_) ClosePrinter(p);
        RenderTest::TearDown();
    }
    HANDLE open(int model) {
        std::u16string name = printerOf(model);
        HANDLE printer = nullptr;
        EXPECT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
        printers_.push_back(printer);
        return printer;
    }
    // Null when the driver refuses. The printer handle stays open until TearDown, outliving the
    // PDEV.
    pscore::PdlPdevPrefix* enable(int model, DEVMODEW* dm = nullptr) {
        GDIINFO gi{};
        DEVINFO di{};
        std::u16string name = printerOf(model), log = u"FILE:";
        DHPDEV d = DrvEnablePDEV(dm, log.data(), 0, nullptr, sizeof gi, reinterpret_cast<ULONG*>(&gi), sizeof di, &di,
                                 nullptr, name.data(), open(model));
        return reinterpret_cast<pscore::PdlPdevPrefix*>(d);
    }
    static DHPDEV dh(pscore::PdlPdevPrefix* p) { return reinterpret_cast<DHPDEV>(p); }
    // The handle may be stale or null on purpose; nothing here reads through it.
    static SURFOBJ surfaceOf(const void* pdev) {
        SURFOBJ so{};
        so.dhpdev = reinterpret_cast<DHPDEV>(const_cast<void*>(pdev));
        so.iType = STYPE_DEVICE;
        return so;
    }
    std::vector<HANDLE> printers_;
};

}  // namespace rk_test
