// The imposition's geometry queries through GDI on an installed printer of
// the package: an information context measures as a printer DC of the same
// DEVMODE does.
#include "imposition/gdi_info_context.h"
#include "imposition/placement.h"

#include <dorvax/package_printers.h>
#include <dxtest/root.h>
#include <win/devmode.h>
#include <win/errors.h>
#include <win/gdi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace player;

// Checks that two ways of measuring a device agree: the geometry GeometryCache gets through a
// GdiInfoContext, and the capabilities read from a printer DC made with the same DEVMODE bytes.
// The fixture installs the printers before each test, builds the DEVMODEs and takes the direct
// reading. A second test covers a device name that no printer has.
class InstalledPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        root_.installPackageFiles();
        bool changed = false;
        std::string error;
        // A fatal failure here keeps gtest from running the test body, so no test measures a
        // printer that was not installed.
        ASSERT_TRUE(dorvax::installPrinters(changed, error)) << error;
    }

    // An application's DEVMODE for the printer with this paper and orientation.
    journal::Bytes devmode(SHORT paper, SHORT orientation) {
        DEVMODEW dm{};
        // No terminator is copied; the zeroed structure supplies it. The name must stay below the
        // 32 characters of dmDeviceName.
        std::memcpy(dm.dmDeviceName, name_.c_str(), name_.size() * sizeof(char16_t));
        dm.dmSpecVersion = 0x0401;
        dm.dmSize = sizeof dm;
        dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
        dm.dmPaperSize = paper;
        dm.dmOrientation = orientation;
        journal::Bytes bytes(sizeof dm);
        std::memcpy(bytes.data(), &dm, sizeof dm);
        return bytes;
    }

    DeviceGeometry ofPrinterDc(const journal::Bytes& bytes) {
        // Words of 8 bytes give the structure the alignment the cast needs: 220 bytes take 28
        // words.
        std::vector<std::uint64_t> storage((bytes.size() + 7) / 8);
        std::memcpy(storage.data(), bytes.data(), bytes.size());
        HDC dc = CreateDCW(nullptr, name_.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(storage.data()));
        EXPECT_NE(dc, nullptr) << GetLastError();
        DeviceGeometry g{GetDeviceCaps(dc, LOGPIXELSX),     GetDeviceCaps(dc, LOGPIXELSY),
                         GetDeviceCaps(dc, HORZRES),        GetDeviceCaps(dc, VERTRES),
                         GetDeviceCaps(dc, PHYSICALWIDTH),  GetDeviceCaps(dc, PHYSICALHEIGHT),
                         GetDeviceCaps(dc, PHYSICALOFFSETX), GetDeviceCaps(dc, PHYSICALOFFSETY)};
        // GDI reports only the left and top offsets, so the other two margins are what remains of
        // the sheet.
        g.marginRight = g.physicalWidth - g.printableWidth - g.marginLeft;
        g.marginBottom = g.physicalHeight - g.printableHeight - g.marginTop;
        DeleteDC(dc);
        return g;
    }

    dxtest::MachineRoot root_;
    std::u16string name_ = u"NORVA VX-T710 PS";
};

TEST_F(InstalledPrinter, AnInformationContextMeasuresAsAPrinterDc) {
    GdiInfoContext host(systemGdi(), name_, nullptr);
    GeometryCache cache;
    std::vector<DeviceGeometry> seen;
    // This order fixes the indices used below: A4 portrait, A4 landscape, A3 portrait, A3
    // landscape.
    for (SHORT paper : {SHORT{9}, SHORT{8}})
        for (SHORT orientation : {SHORT{1}, SHORT{2}}) {
            SCOPED_TRACE("paper " + std::to_string(paper) + ", orientation " + std::to_string(orientation));
            const journal::Bytes dm = devmode(paper, orientation);
            DeviceGeometry g;
            ASSERT_TRUE(cache.query(host, dm, kGeometrySide, g));
            EXPECT_TRUE(host.hasInfoContext());
            EXPECT_EQ(g, ofPrinterDc(dm));
            EXPECT_GT(g.printableWidth, 0);
            seen.push_back(g);
        }
    EXPECT_EQ(seen[1].physicalWidth, seen[0].physicalHeight) << "landscape A4";
    EXPECT_GT(seen[2].physicalHeight, seen[0].physicalHeight) << "A3 beyond A4";
    EXPECT_EQ(cache.size(), 4u);
    DeviceGeometry again;
    // The DEVMODE is built afresh, so the cache has to match it by content, not by address.
    ASSERT_TRUE(cache.query(host, devmode(9, 1), kGeometrySide, again));
    EXPECT_EQ(cache.size(), 4u) << "answered from the cache";
}

TEST_F(InstalledPrinter, AnUnknownDeviceMakesNoContext) {
    GdiInfoContext host(systemGdi(), u"No such printer", nullptr);
    GeometryCache cache;
    DeviceGeometry g;
    // The DEVMODE still names the installed printer; only the host's device name is unknown.
    EXPECT_FALSE(cache.query(host, devmode(9, 1), kGeometrySide, g));
    EXPECT_FALSE(host.hasInfoContext());
}

}  // namespace
