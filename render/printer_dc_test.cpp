// Printer DCs through the platform's application GDI: DORVAXK.DLL loaded as
// the printers' graphics driver, over the tests' generator.
#include "render_fixture.h"

#include <dx/text.h>
#include <win/errors.h>
#include <win/gdi.h>

using namespace rk_test;

namespace {

// Adds nothing to RenderTest: here the DCs, not the test, call the driver's entry points.
class PrinterDc : public RenderTest {};

// Goes through one model per record, each with its DC created and deleted before the next, so
// every round starts and ends a driver life.
TEST_F(PrinterDc, ADcOnAPrinterOfEachRecordEnablesThroughTheHost) {
    for (int model : oneModelPerRecord()) {
        const std::u16string name = printerOf(model);
        HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
        ASSERT_NE(dc, nullptr) << dx::utf16ToUtf8(name) << " " << GetLastError();
        std::vector<std::string> log = takeLog();
        EXPECT_EQ(count(log, "EnablePDEV model=" + std::to_string(model) + " dm=null"), 1) << dx::utf16ToUtf8(name);
        EXPECT_EQ(count(log, "CompletePDEV"), 1);
        EXPECT_TRUE(DeleteDC(dc));
        log = takeLog();
        EXPECT_EQ(count(log, "DisablePDEV"), 1);
        // The last PDEV gone, the driver disabled itself: slot 50 ran and the generator went.
        EXPECT_EQ(count(log, "DisableDriver"), 1);
    }
    // Over all rounds, every load of the generator must be matched by an unload, and no semaphore
    // may be left.
    EXPECT_EQ(rkTestGenControl.attachCount, rkTestGenControl.detachCount);
    EXPECT_EQ(rkTestGenControl.liveSemaphores, 0);
}

// Two DCs share one loaded generator; after both are gone a third must load it anew rather than
// use stale tables.
TEST_F(PrinterDc, TheGeneratorIsLoadedAfreshForTheNextDc) {
    const std::u16string name = printerOf(2);
    HDC first = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
    ASSERT_NE(first, nullptr) << GetLastError();
    HDC second = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
    ASSERT_NE(second, nullptr) << GetLastError();
    // Taken after both DCs exist, so a later rise can only come from the new load.
    const int tablesAtStart = rkTestGenControl.getFuncTableCalls;
    takeLog();
    EXPECT_TRUE(DeleteDC(first));
    EXPECT_EQ(count(takeLog(), "DisableDriver"), 0);  // one PDEV is left
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_EQ(count(takeLog(), "DisableDriver"), 1);
    // Counts the loads ended so far; more attaches than that means the generator is loaded again.
    const int detached = rkTestGenControl.detachCount;

    HDC again = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
    ASSERT_NE(again, nullptr) << GetLastError();
    EXPECT_GT(rkTestGenControl.getFuncTableCalls, tablesAtStart);
    EXPECT_GT(rkTestGenControl.attachCount, detached);
    EXPECT_EQ(rkTestGenControl.liveSemaphores, 1);
    EXPECT_TRUE(DeleteDC(again));
}

// One page through the document calls must reach the generator once per step.
TEST_F(PrinterDc, PagesAndEscapesReachTheGenerator) {
    HDC dc = CreateDCW(nullptr, printerOf(0).c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW doc{sizeof(DOCINFOW), u"Routed", u"C:\\OUTPUT\\routed.prn", nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0) << GetLastError();
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    std::vector<std::string> log = takeLog();
    EXPECT_EQ(count(log, "StartDoc current=so"), 1);
    EXPECT_EQ(count(log, "StartPage current=so macro=1"), 1);
    EXPECT_EQ(count(log, "SendPage"), 1);
    char in[4] = {}, out[4] = {};
    // The 7 is the answer of the tests' generator to 4096, passed back unchanged by GDI and the
    // host.
    EXPECT_EQ(ExtEscape(dc, 4096, sizeof in, in, sizeof out, out), 7);
    EXPECT_EQ(count(takeLog(), "Escape 4096"), 1);
    EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
