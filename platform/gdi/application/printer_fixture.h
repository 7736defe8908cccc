// What the GDI tests share: the log the test driver and interface DLL write
// into, the answers the interface DLL gives, and a printer of the tests' own.
#pragma once

#include "printer_link.h"

#include "dxtest/root.h"
#include "win/winddi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dxgdi_test {

using Log = std::vector<std::string>;

std::vector<std::string> takeLog();
void log(const std::string& line);

// The interface DLL's answer per event (default DOCUMENTEVENT_SUCCESS), and
// a DEVMODE it hands back at CREATEDCPRE / RESETDCPRE when set. Resetting
// also numbers the next test's jobs from 42 again.
void setEventAnswer(int event, int answer);
void setReplacementDevmode(DEVMODEW* dm);
void resetEvents();

// The drawing calls the test driver hooks on its surface (from the next
// CreateDC on) and those it answers FALSE to; resetEvents restores the
// default (BitBlt, StretchBlt, TextOut; nothing refused).
void setDriverHooks(FLONG hooks);
void refuseDriverCall(ULONG index);
// The GCAPS_* the test driver reports (from the next CreateDC on);
// resetEvents restores kDriverGraphicsCaps.
inline constexpr FLONG kDriverGraphicsCaps = 0x211f;
void setDriverGraphicsCaps(FLONG caps);

inline const std::u16string kDriverDir = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";
inline const std::u16string kPrinterName = u"NORVA Test Printer";
inline constexpr UINT_PTR kPrinterHandle = 0x1234;

// A printer whose driver is the test driver; its jobs go to the log.
class TestPrinter final : public dx::gdi::PrinterLink {
public:
    explicit TestPrinter(bool withInterface) : withInterface_(withInterface) {}
    HANDLE handle() override { return reinterpret_cast<HANDLE>(kPrinterHandle); }
    bool driverFiles(dx::gdi::PrinterDriverFiles& files) override;
    DWORD startDoc(const DOCINFOW& info) override;
    bool startPage() override;
    bool endPage() override;
    bool endDoc() override;
    bool abortDoc() override;

private:
    bool withInterface_;
};

// A machine root with the package installed and the test printer as the only one.
class PrinterDcTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The printer's interface DLL, present unless a test removes it.
    bool withInterface = true;
    dxtest::MachineRoot root_;
};

// A printer DC inside a page of a document, its driver hooking the
// drawing calls given; drawn() answers the driver's lines for a drawing.
class PageTest : public PrinterDcTest {
protected:
    explicit PageTest(FLONG hooks) : hooks_(hooks) {}
    void SetUp() override;
    void TearDown() override;
    // Closes the DC (if open) and opens another whose surface hooks these calls.
    void open(FLONG hooks);
    void close();
    Log drawn(const std::function<void()>& draw);
    HDC dc = nullptr;

private:
    FLONG hooks_;
};

// A public-only DEVMODE with the orientation set.
DEVMODEW publicDevmode(SHORT orientation);

}  // namespace dxgdi_test
