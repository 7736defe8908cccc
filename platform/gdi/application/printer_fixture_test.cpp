/*
 * Keeps the state that printer DC tests share: a log of text lines, the answers to document
 * events, the driver's hooks and caps, and the set of refused driver calls. A TestPrinter answers
 * for the spooler and logs each job step, while the exported C functions at the end let a loaded
 * test module write to the same log and read the same settings. The fixtures reset that state,
 * install an opener that yields a TestPrinter, and for page tests open a DC with a page already
 * started, so that a drawing's own log lines can be taken alone.
 */
#include "printer_fixture.h"

#include "dx/text.h"
#include "win/errors.h"
#include "win/gdi.h"

#include <mutex>
#include <set>

namespace dxgdi_test {
namespace {

// Function-local statics are built at first use, so the state is ready whichever static
// initializer or module asks for it first.
std::mutex& lock() {
    static std::mutex m;
    return m;
}
std::vector<std::string>& lines() {
    static std::vector<std::string> v;
    return v;
}
std::map<int, int>& answers() {
    static std::map<int, int> m;
    return m;
}
DEVMODEW*& replacement() {
    static DEVMODEW* dm = nullptr;
    return dm;
}
DWORD g_nextJob = 42;
constexpr FLONG kDefaultHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT;
FLONG g_hooks = kDefaultHooks;
FLONG g_graphicsCaps = kDriverGraphicsCaps;
std::set<ULONG>& refused() {
    static std::set<ULONG> s;
    return s;
}

}  // namespace

void log(const std::string& line) {
    std::lock_guard guard(lock());
    lines().push_back(line);
}

std::vector<std::string> takeLog() {
    std::lock_guard guard(lock());
    // The exchange empties the log under the same lock, so a line logged from another thread falls
    // into this batch or the next and is not lost.
    return std::exchange(lines(), {});
}

void setEventAnswer(int event, int answer) { answers()[event] = answer; }
// Keeps the pointer and not a copy, so the DEVMODEW must stay alive until resetEvents clears it.
void setReplacementDevmode(DEVMODEW* dm) { replacement() = dm; }
void setDriverHooks(FLONG hooks) { g_hooks = hooks; }
void refuseDriverCall(ULONG index) { refused().insert(index); }
void setDriverGraphicsCaps(FLONG caps) { g_graphicsCaps = caps; }

void resetEvents() {
    answers().clear();
    g_hooks = kDefaultHooks;
    g_graphicsCaps = kDriverGraphicsCaps;
    refused().clear();
    replacement() = nullptr;
    g_nextJob = 42;  // every test's first job has the same id
}

bool TestPrinter::driverFiles(dx::gdi::PrinterDriverFiles& files) {
    files.driverPath = kDriverDir + u"DXGDIDRV.DLL";
    files.interfacePath = withInterface_ ? kDriverDir + u"DXGDIUI.DLL" : u"";
    files.portName = u"LPT1:";
    return true;
}

DWORD TestPrinter::startDoc(const DOCINFOW& info) {
    log("Spool StartDoc " + dx::utf16ToUtf8(dx::wideView(info.lpszDocName)));
    return g_nextJob++;
}
bool TestPrinter::startPage() {
    log("Spool StartPage");
    return true;
}
bool TestPrinter::endPage() {
    log("Spool EndPage");
    return true;
}
bool TestPrinter::endDoc() {
    log("Spool EndDoc");
    return true;
}
bool TestPrinter::abortDoc() {
    log("Spool AbortDoc");
    return true;
}

void PrinterDcTest::SetUp() {
    root_.installPackageFiles();
    resetEvents();
    // resetEvents leaves the log alone, so lines left by an earlier test are dropped here.
    takeLog();
    // The lambda reads withInterface when a printer is opened, so a test may still change it after
    // SetUp. It holds this, which is why TearDown takes the opener out again.
    dx::gdi::setPrinterOpener([this](const std::u16string& name) -> std::unique_ptr<dx::gdi::PrinterLink> {
        if (!dx::equalsNoCase(name, kPrinterName)) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return nullptr;
        }
        return std::make_unique<TestPrinter>(withInterface);
    });
}

void PrinterDcTest::TearDown() {
    dx::gdi::setPrinterOpener(nullptr);
    resetEvents();
}

void PageTest::SetUp() {
    PrinterDcTest::SetUp();
    open(hooks_);
}

void PageTest::open(FLONG hooks) {
    if (dc) close();
    // The hooks are set before the DC is created, so a driver that asks for them while it is being
    // enabled sees this page's choice.
    setDriverHooks(hooks);
    dc = CreateDCW(nullptr, kPrinterName.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW doc{sizeof(DOCINFOW), u"Drawing", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    // Drops the lines of opening the DC, the job and the page, so a test starts with an empty log.
    takeLog();
}

void PageTest::close() {
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    dc = nullptr;
}

void PageTest::TearDown() {
    // close sets dc to null, so a test that closed its page itself does not end it twice.
    if (dc) close();
    PrinterDcTest::TearDown();
}

Log PageTest::drawn(const std::function<void()>& draw) {
    takeLog();
    draw();
    return takeLog();
}

DEVMODEW publicDevmode(SHORT orientation) {
    DEVMODEW dm{};
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmFields = 0x1;  // DM_ORIENTATION
    dm.dmOrientation = orientation;
    return dm;
}

}  // namespace dxgdi_test

// What the test modules find in the program.
extern "C" __attribute__((visibility("default"))) void dxgdiTestRecord(const char* line) { dxgdi_test::log(line); }
extern "C" __attribute__((visibility("default"))) FLONG dxgdiTestHooks() { return dxgdi_test::g_hooks; }
extern "C" __attribute__((visibility("default"))) FLONG dxgdiTestGraphicsCaps() { return dxgdi_test::g_graphicsCaps; }
extern "C" __attribute__((visibility("default"))) BOOL dxgdiTestRefuses(ULONG index) {
    return dxgdi_test::refused().count(index) ? TRUE : FALSE;
}

extern "C" __attribute__((visibility("default"))) int dxgdiTestEventAnswer(int event, void* pvOut) {
    using namespace dxgdi_test;
    bool replaces = event == DOCUMENTEVENT_CREATEDCPRE || event == DOCUMENTEVENT_RESETDCPRE;
    // What is copied out is the pointer itself, not the structure: pvOut is the address of a
    // DEVMODEW pointer.
    if (replaces && replacement() && pvOut) std::memcpy(pvOut, &replacement(), sizeof(DEVMODEW*));
    auto it = answers().find(event);
    return it == answers().end() ? DOCUMENTEVENT_SUCCESS : it->second;
}
