// A PdlPdev of the tests' own for job and page control: a model's host
// object, live and second settings copies after the record, the real output
// core and spool stream over the output tests' printer and hooks, and job
// events that write their number so that the order shows in the output.
#pragma once

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "access/settings_by_id.h"
#include "jobctl/job_control.h"
#include "jobctl/job_services.h"
#include "jobctl/page_counters.h"
#include "output/output_core.h"
#include "output/output_test_support.h"
#include <settingstest/test_host.h>

namespace pscore::testing {

// The service callbacks are plain functions with no fixture argument, so they reach the running
// test through current(), which JobPdev sets and clears. The callbacks read it without a null
// check, so they may run only while a JobPdev exists.
struct JobEvents {
    std::vector<DWORD> events;
    bool failEvents = false;
    bool hooksModuleNamed = true;
    static JobEvents*& current() {
        static JobEvents* events = nullptr;
        return events;
    }
};

// The number is recorded before failEvents is looked at, so a failing event still appears in
// events but writes no text. Event 32770 prints as [32770].
inline BOOL testRunEvent(PdlPdev* pdev, DWORD event) noexcept {
    JobEvents::current()->events.push_back(event);
    if (JobEvents::current()->failEvents) return FALSE;
    std::string text = "[" + std::to_string(event) + "]";
    return pdlWriteString(pdev, text.c_str(), kModeGenerator);
}
// With 1 here pagePrograms takes each page as the start of a sheet: it runs event 2 before event
// 32772 and raises iPageCount.
inline LONG testSheetStarts(PdlPdev*) noexcept { return 1; }
inline BOOL testBindHooks(PdlPdev* pdev, DWORD jobId) noexcept {
    return pdlBindSpoolerDll(pdev, jobId, u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\",
                             JobEvents::current()->hooksModuleNamed ? u"DORVAXS.DLL" : u"");
}
inline PageMetrics testMetrics{0, 0, 595 * 256, 842 * 256, 612 * 256, 792 * 256};
inline const PageMetrics* testPageMetrics(PdlPdev*) noexcept { return &testMetrics; }
// One page fills a sheet: advanceSheetPosition steps the position from 0 to 1, finds it has
// reached 1, sets it back to 0 and counts a completed sheet.
inline LONG testOnePagePerSheet(PdlPdev*) noexcept { return 1; }
// Must answer TRUE, because epsSetup combines this answer with its own and FALSE would fail the
// document setup.
inline BOOL testNoInjections(PdlPdev*, DWORD) noexcept { return TRUE; }
// The tests keep no drawing or font state.
inline void testNoState(PdlPdev*) noexcept {}
inline BOOL testNoFontsToFlush(PdlPdev*) noexcept { return TRUE; }
// The tests' sheets change no device setting: nothing to return to.
inline BOOL testNoDeviceToReturnTo(PdlPdev*) noexcept { return TRUE; }

// The initialisers go by position, so their order must follow the fields of JobControlServices.
// Several entries share one signature, and the compiler would not notice two of them swapped.
inline JobControlServices testJobServices() {
    return JobControlServices{testRunEvent,  testSheetStarts, testOnePagePerSheet, testNoState,
                              testPageMetrics, testBindHooks,  testNoInjections,    testNoState,
                              testNoState,   testNoState,     testNoFontsToFlush,  testNoState,
                              testNoState,   testNoDeviceToReturnTo};
}

// Only one may live at a time: the constructor points the static current() pointers at this
// object's members and the destructor sets them to null.
class JobPdev {
public:
    explicit JobPdev(bool recordMode = true, INT model = 0) : host_(model) {
        jfHeapInit();
        Wire::current() = &wire;
        JobEvents::current() = &jobEvents;
        pdlSetSpoolerServices({testWritePrinter, testLoadLibrary, testGetProcAddress, testFreeLibrary});
        pdlSetJobControlServices(testJobServices());

        DWORD size = host_.host().iSettingsSize;
        // One block holds the record, then the live settings, then the second copy. With settings
        // of 1000 bytes the second copy starts 1000 bytes after the live one. The block must not
        // be resized later, since pdev and pDevmode point into it.
        storage_.resize(sizeof(PdlPdev) + 2 * size + alignof(PdlPdev));
        pdev = new (storage_.data()) PdlPdev{};
        BYTE* live = storage_.data() + sizeof(PdlPdev);
        std::memcpy(live, host_.defaults(), size);
        pdev->prefix.dwMagic = kPdlPdevMagic;
        pdev->prefix.pHostObject = &host_.host();
        pdev->prefix.pDevmode = live;
        pdev->prefix.iSettingsSize = size;
        pdev->prefix.hPdevPrinter = reinterpret_cast<HANDLE>(0x77);
        pdev->hooks.fRequested = 1;
        pdev->fBracketingOn = 1;
        pdev->templateModeFlags[0] = 1;
        pdev->templateModeFlags[2] = 1;
        // Filled with a pattern unlike the live defaults, so that a test can see whether
        // copyLiveToSecond has run.
        std::memset(live + size, 0xFF, size);
        rule_ = {recordMode ? 1 : 0, -10};
        SpoolModelInputs inputs{rule_.data(), &layout_, u"DORVAXS.DLL"};
        pdlSpoolInit(pdev, inputs);
        pdlPushFilter(pdev, kFilterDeviceSink, nullptr);
        pdlBindPageBegin(pdev);
        // Writes into the live settings, so the host object and pDevmode have to be set by now.
        pdlResetPageCounters(pdev);
        surface.dhpdev = reinterpret_cast<DHPDEV>(pdev);
    }
    // Filters and spool go while the wire and the heap are still there; the heap goes last.
    ~JobPdev() {
        pdlPopAllFilters(pdev);
        pdlSpoolFree(pdev);
        Wire::current() = nullptr;
        JobEvents::current() = nullptr;
        jfHeapTerm();
    }
    // A copy would keep pointers into the storage of the object it was copied from.
    JobPdev(const JobPdev&) = delete;
    JobPdev& operator=(const JobPdev&) = delete;

    void store(INT id, LONG value) { writeSetting(liveSettings(pdev), id, value); }
    LONG stored(INT id) { return readStoredSetting(liveSettings(pdev), id); }
    BYTE* live() { return pdev->prefix.pDevmode; }
    BYTE* second() { return pdev->prefix.pDevmode + pdev->prefix.iSettingsSize; }

    // The job bytes on either route, record headers removed.
    std::string printed() {
        // Direct printer buffers come first, then those of the hooks, whatever order they were
        // written in. A chain that does not parse replaces the whole result with a marker, so a
        // comparison fails visibly.
        std::string out;
        for (const Bytes& b : wire.printerBuffers) out += textOf(b);
        for (const Bytes& b : wire.hookBuffers) {
            std::vector<Record> records;
            if (!parseRecords(b, records)) return "<broken record chain>";
            for (const Record& r : records)
                if (r.header.type == kSpoolData) out += textOf(r.payload);
        }
        return out;
    }

    Wire wire;
    JobEvents jobEvents;
    PdlPdev* pdev = nullptr;
    SURFOBJ surface{};

private:
    ds::test::TestHost host_;
    std::vector<BYTE> storage_;
    RuleLayout layout_{0x40, 0x80, 0x100, nullptr, 0};
    std::vector<LONG> rule_;
};

}  // namespace pscore::testing
