// The status monitor link on the registry of a fresh machine root, the test
// playing the monitor's side in the registry: port numbers, printability and
// its message, the monitor's start (refused, or recorded by a stand-in), the
// trays' papers and the automatic configuration, the lock file and the item
// events. No test starts a process.
#include "items/model_items.h"
#include "status_monitor.h"
#include "user_settings/user_settings_slots.h"

#include <dx/messagebox.h>
#include <dx/processes.h>
#include <dx/spooler.h>
#include <dx/window_system.h>
#include <dxtest/root.h>
#include <settings/setting_codes.h>
#include <settingstest/devmode_test_support.h>
#include <win/errors.h>
#include <win/files.h>
#include <win/modules.h>
#include <win/registry.h>
#include <win/spooler.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_messages.h>
#include <win/resources.h>
#include <win/user_dialogs.h>
#include <win/user_windows.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <functional>
#include <thread>
#include <string>
#include <vector>

namespace ps {
namespace {

// Loaded as a data file in SetUp, so it serves just as a source of strings and dialog templates.
// The expected texts in the tests are looked up in it by id, which keeps the tests independent of
// the wording of the messages.
constexpr char16_t kLanguagePath[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL";
// Holds no hive: the same tree exists under HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, and a caller
// has to pick one, directly or through piMonitorRoot().
constexpr char16_t kTree[] = u"Software\\Norva\\Lumvisor\\3.0";

// Writes the unnamed default value of a key, creating the key if needed. The monitor's tree keeps
// each datum as the default value of a key of its own, so the last path part is a key, not a value
// name. The byte count includes the terminator: u"1" is stored as 4 bytes. A failed ASSERT_EQ
// leaves this helper only; the calling test goes on.
void setDefault(HKEY hive, const std::u16string& key, const std::u16string& value) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(hive, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
    RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * 2));
    RegCloseKey(k);
}
std::u16string tree(const std::u16string& path) { return std::u16string(kTree) + u"\\" + path; }

// The stand-in monitor: records its start and answers "started".
std::vector<MonitorStart> standInStarts;
// Has the plain function form setMonitorStarter takes, which leaves no room for a context, so the
// starts go to a namespace-level vector that SetUp empties. The 1 it returns comes back to the
// caller of piLaunchMonitorProgram.
LONG standInMonitor(const MonitorStart& start) noexcept {
    standInStarts.push_back(start);
    return 1;
}

// Gives each test a machine root, a loaded language library and a private copy of the default
// settings. The root is declared before the host, so it is constructed first and destroyed last.
// The hive choice, the starter, the update lock and the message box records outlive a test object,
// which is why both SetUp and TearDown reset them.
class StatusMonitor : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before LoadLibraryExW below, which opens the language library from the files
        // installed here.
        root.installPackageFiles();
        // The hive is decided once and then remembered, so a decision left from an earlier test
        // would direct this test's reads and writes to the wrong place.
        piForgetMonitorRoot();
        clearRefusedMonitorStarts();
        standInStarts.clear();
        dx::resetMessageBoxes();
        language = LoadLibraryExW(kLanguagePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(language, nullptr);
        host.host().hLangModule = language;
        settings = host.copy();
        // Taken last, so that the comparison in TearDown covers what the test itself does.
        processesBefore = dx::startedProcessCount();
    }
    // Puts the process-wide state back whatever the test left behind. TheLockIsHeldOncePerProcess,
    // for one, ends with the lock held, and without the unlock here the next test could not take
    // it.
    void TearDown() override {
        setMonitorStarter(nullptr);
        piUnlockMonitorUpdate();
        piForgetMonitorRoot();
        if (language) FreeLibrary(language);
        dx::resetMessageBoxes();
        EXPECT_EQ(dx::startedProcessCount(), processesBefore);  // nothing ever starts
    }

    // A view over the settings vector, not a copy: what is written through one view is read back
    // through the next, and the events under test work on the same bytes through settings.data().
    ds::SettingsView view() { return host.viewOf(settings); }
    void perUser(bool on) {
        if (on) setDefault(HKEY_LOCAL_MACHINE, tree(u"Application\\UsersEnable"), u"1");
        piForgetMonitorRoot();
    }
    // Installed means that LongPathName in the machine hive holds a path. No program file is
    // created for it, and none is needed, because the tests stop at the start point.
    void installMonitor() { setDefault(HKEY_LOCAL_MACHINE, tree(u"Application\\LongPathName"), u"C:\\Lumvisor\\smon.exe"); }
    // Plays the monitor's side by writing into the hive the code under test reads from. The call
    // of piMonitorRoot() also settles that hive until piForgetMonitorRoot(), so UsersEnable has to
    // be set before the first use.
    void monitor(const std::u16string& path, const std::u16string& value) {
        setDefault(piMonitorRoot(), tree(path), value);
    }
    // A printer on a port, its handle in the settings.
    void addPrinter(std::u16string name, std::u16string port = u"C:\\ports\\office.prn") {
        ASSERT_TRUE(dxAddLocalPortW(port.c_str()));
        // The spooler structures take pointers to writable text, hence local strings instead of
        // literals. They have to stay alive until AddPrinterDriverW and AddPrinterW have returned.
        // The driver is named after the first row of the model table.
        std::u16string driverName(ds::kModelTable.rows[0].name), driver(u"DORVAXK.DLL"), config(u"DORVAXU.DLL"), data;
        DRIVER_INFO_3W d{3, driverName.data(), nullptr, driver.data(), data.data(), config.data(),
                         nullptr, nullptr, nullptr, nullptr};
        AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&d));  // once is enough
        std::u16string processor = u"WinPrint", datatype = u"RAW";
        PRINTER_INFO_2W p{};
        p.pPrinterName = name.data();
        p.pDriverName = driverName.data();
        p.pPortName = port.data();
        p.pPrintProcessor = processor.data();
        p.pDatatype = datatype.data();
        HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
        // Lets a test ask for the same name twice: the start test adds "Office" for several cases,
        // and from the second on the handle is one to the printer that already exists, with the
        // port it was first given.
        if (printer == nullptr) OpenPrinterW(name.data(), &printer, nullptr);  // added before
        ASSERT_NE(printer, nullptr);
        // The settings keep a handle as a 32-bit number, so the pointer is narrowed on its way in.
        // This entry is where the code under test gets its printer, and through it the port and
        // the name.
        view().write32(ds::systemCode("hPrinter"), static_cast<LONG>(reinterpret_cast<UINT_PTR>(printer)));
    }
    std::u16string text(UINT id) { return languageString(language, id); }

    dxtest::MachineRoot root;
    ds::test::DefaultsHost host{0};
    // Stays null if the library does not load, and TearDown checks for that before freeing it.
    HMODULE language = nullptr;
    // The working copy that events and views change. The host's own defaults are a separate block,
    // which the test of the defaults button compares against.
    std::vector<BYTE> settings;
    DWORD processesBefore = 0;
};

// --- Port numbers and where the tree lives -----------------------------------

TEST_F(StatusMonitor, PortsAreNumberedFromTheLowestFreeOne) {
    EXPECT_EQ(piFindMonitorPortOf(u"IP_1"), 0);  // empty Ports key: 000
    EXPECT_EQ(piFindMonitorPortOf(u"IP_2"), 1);
    EXPECT_EQ(piFindMonitorPortOf(u"IP_1"), 0);  // known: its number
    std::u16string value;
    // Looking up an unknown port also registers it: the second lookup has created key 001 with the
    // port's name as its default value, where a monitor would find it.
    ASSERT_TRUE(piReadMonitorKey(u"Printers\\Ports", u"001", value, 512));
    EXPECT_EQ(value, u"IP_2");
    // Leaves 002 to 004 free. IP_5 then answers 5, from its key's name and not its place among the
    // three keys, and the next new port fills the gap at 2 instead of following 005.
    monitor(u"Printers\\Ports\\005", u"IP_5");
    EXPECT_EQ(piFindMonitorPortOf(u"IP_5"), 5);
    EXPECT_EQ(piFindMonitorPortOf(u"IP_3"), 2);  // the lowest unused
}

// A single key under Ports whose name is no number spoils the whole lookup. IP_1 had number 0 a
// moment before and now gives -1, and so does a port not yet listed, which therefore gets no key
// either.
TEST_F(StatusMonitor, ANonNumericPortKeyFailsEveryLookup) {
    EXPECT_EQ(piFindMonitorPortOf(u"IP_1"), 0);
    monitor(u"Printers\\Ports\\spare", u"IP_9");
    for (const char16_t* port : {u"IP_1", u"IP_9", u"IP_new"}) EXPECT_EQ(piFindMonitorPortOf(port), -1);
}

TEST_F(StatusMonitor, AllThousandNumbersUsedGivesNone) {
    HKEY ports = nullptr;
    // Opens the parent once with full access, so the thousand keys below can be created relative
    // to it.
    ASSERT_EQ(RegCreateKeyExW(piMonitorRoot(), tree(u"Printers\\Ports").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &ports, nullptr),
              ERROR_SUCCESS);
    // Fills 000 to 999 with the names piPortPath itself forms, cut off after the last backslash,
    // so the keys carry the same zero padding the lookup expects. Key 999 holds the port name
    // P999.
    for (int n = 0; n < 1000; ++n) {
        const std::u16string path = piPortPath(n);
        const std::u16string name = path.substr(path.rfind(u'\\') + 1);
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(ports, name.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
        const std::u16string value = u"P" + name;
        RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * 2));
        RegCloseKey(k);
    }
    RegCloseKey(ports);
    // A listed port is still found when the range is full. It is the new port after it that has no
    // number left and gets -1.
    EXPECT_EQ(piFindMonitorPortOf(u"P999"), 999);
    EXPECT_EQ(piFindMonitorPortOf(u"IP_new"), -1);
}

TEST_F(StatusMonitor, UsersEnablePlacesThePerUserPartButCurrentIsTheUsers) {
    struct Case {
        const char16_t* enable;
        HKEY expected;
    };
    // Just the exact text 1 turns the per-user tree on. A missing value, 2, and 11, which merely
    // begins with 1, all leave it in the machine hive.
    for (const Case& c : {Case{u"1", HKEY_CURRENT_USER}, Case{nullptr, HKEY_LOCAL_MACHINE}, Case{u"2", HKEY_LOCAL_MACHINE},
                          Case{u"11", HKEY_LOCAL_MACHINE}}) {
        SCOPED_TRACE(c.enable ? std::string(c.enable, c.enable + 1) : std::string("missing"));
        // Removes what the previous case wrote, and its later change as well, so that the missing
        // case really finds no value.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, tree(u"Application").c_str());
        if (c.enable) setDefault(HKEY_LOCAL_MACHINE, tree(u"Application\\UsersEnable"), c.enable);
        piForgetMonitorRoot();
        EXPECT_EQ(piMonitorRoot(), c.expected);
        // Decided once: a later change is not seen.
        setDefault(HKEY_LOCAL_MACHINE, tree(u"Application\\UsersEnable"), c.expected == HKEY_CURRENT_USER ? u"0" : u"1");
        EXPECT_EQ(piMonitorRoot(), c.expected);
    }
    // The last case left the root in the machine hive, yet a Current of 1 there counts for
    // nothing: piMonitorRunsForUser reads the flag from the user's hive, wherever the rest of the
    // tree lives.
    setDefault(HKEY_LOCAL_MACHINE, tree(u"Current"), u"1");
    EXPECT_EQ(piMonitorRunsForUser(), 0);
    setDefault(HKEY_CURRENT_USER, tree(u"Current"), u"1");
    EXPECT_EQ(piMonitorRunsForUser(), 1);
}

// A value that cannot be read in full as a number has to count as absent, not as 0 or as a leading
// part of it. For the update request absent is -1, which differs from 0, the cleared request.
TEST_F(StatusMonitor, MalformedValuesAreNoInformation) {
    LONG v = 7;
    const std::u16string key = tree(u"Printers\\Ports\\000\\IsRequired");
    // Among these are a trailing blank, 14 digits that do not fit a LONG, and 25 digits that take
    // 52 bytes with their terminator, more than the 40 bytes the reader has room for.
    for (const std::u16string& bad : {std::u16string(u"abc"), std::u16string(u"1 "), std::u16string(u""),
                                      std::u16string(u"99999999999999"), std::u16string(25, u'1')}) {
        setDefault(piMonitorRoot(), key, bad);
        EXPECT_EQ(piReadMonitorKeyInt(u"Printers\\Ports\\000", u"IsRequired", &v), 0);
        EXPECT_EQ(piGetUpdateRequest(0), -1);
    }
    // Another type, and a string without its terminator filling the buffer.
    HKEY k = nullptr;
    // Writes through the open key because setDefault can produce neither case: it always stores a
    // string and always adds the terminator. Each write replaces the type and the data of the same
    // default value.
    ASSERT_EQ(RegOpenKeyExW(piMonitorRoot(), key.c_str(), 0, KEY_WRITE, &k), ERROR_SUCCESS);
    const DWORD number = 1;
    RegSetValueExW(k, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    EXPECT_EQ(piGetUpdateRequest(0), -1);
    // Twenty characters are exactly 40 bytes, so nothing is left for a terminator and the value is
    // refused. The single character further down is also stored without one, but leaves room for
    // it and reads as 1.
    const std::u16string unterminated(20, u'1');
    RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(unterminated.data()), 40);
    EXPECT_EQ(piGetUpdateRequest(0), -1);
    const std::u16string one = u"1";
    RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(one.data()), 2);  // unterminated but short
    EXPECT_EQ(piGetUpdateRequest(0), 1);
    RegCloseKey(k);
}

// --- Printability ---------------------------------------------------------------

TEST_F(StatusMonitor, PrintabilityAsTheMonitorReportsIt) {
    addPrinter(u"Office");
    const LONG port = piFindMonitorPort(view());
    // The paths below name port 000 outright, so the test cannot go on with another number. The
    // lookup before it is also what registers the printer's port in the tree.
    ASSERT_EQ(port, 0);
    const std::u16string status = u"Printers\\Ports\\000\\Status\\";
    struct Case {
        const char16_t* current;
        const char16_t* writing;      // null: missing
        const char16_t* printable;
        LONG expected;
    };
    // The answer is 1 for printable, -1 for not printable and 0 for no information. The checks
    // narrow down in turn: Current must be 1, IsWriting must be there and be 0, and then
    // IsPrintable decides, with anything but 0 or 1 giving 0 again.
    const Case cases[] = {
        {u"0", u"0", u"1", 0}, {u"1", u"0", u"1", 1},     {u"1", u"0", u"0", -1}, {u"1", u"0", nullptr, 0},
        {u"1", nullptr, u"1", 0}, {u"1", u"1", u"1", 0}, {u"1", u"0", u"x", 0},  // not a number: no information
    };
    // With the clock followed, the second that piCheckPrintable waits shows up on
    // dx::messageClock(), where it can be compared exactly. It has to be switched off again at the
    // end, since it outlives the test.
    dx::followMessageClock(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "expected " << c.expected);
        // A null in the case table means a missing key, so the keys of the previous case have to
        // go first.
        RegDeleteTreeW(piMonitorRoot(), tree(u"Printers\\Ports\\000\\Status").c_str());
        setDefault(HKEY_CURRENT_USER, tree(u"Current"), c.current);
        if (c.writing) monitor(status + u"IsWriting", c.writing);
        if (c.printable) monitor(status + u"IsPrintable", c.printable);
        // A private message is posted to a window of the test's own before the call. It must still
        // be in the queue afterwards: a wait that pumped messages would dispatch it and let the
        // page's events run in the middle of the check.
        const HWND window = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        const DWORD before = dx::messageClock();
        PostMessageW(window, WM_USER + 7, 0, 0);
        EXPECT_EQ(piCheckPrintable(host.host(), settings.data()), c.expected);
        MSG msg;
        EXPECT_TRUE(PeekMessageW(&msg, window, WM_USER + 7, WM_USER + 7, PM_REMOVE));  // still queued
        // Only a rewrite in progress waits, a second.
        EXPECT_EQ(dx::messageClock() - before, c.writing && c.writing[0] == u'1' ? 1000u : 0u);
        DestroyWindow(window);
    }
    dx::followMessageClock(false);
}

// The monitor finishes its rewrite during the second's wait: the status it
// then reports counts. The wait is the host's own second here, the monitor
// a thread that ends the rewrite well within it.
TEST_F(StatusMonitor, ARewriteEndingDuringTheWaitGivesItsAnswer) {
    addPrinter(u"Office");
    ASSERT_EQ(piFindMonitorPort(view()), 0);
    setDefault(HKEY_CURRENT_USER, tree(u"Current"), u"1");
    const std::u16string status = u"Printers\\Ports\\000\\Status\\";
    for (const char16_t* printable : {u"1", u"0"}) {
        monitor(status + u"IsWriting", u"1");
        monitor(status + u"IsPrintable", printable);
        // Fetched on the test's thread, so the other thread does not touch the remembered root
        // while piCheckPrintable may be using it.
        const HKEY hive = piMonitorRoot();
        // The 100 ms delay gives the check time to see IsWriting at 1 and begin its wait; the
        // change to 0 then falls inside the second. The lambda captures by reference, so the
        // thread has to be joined before the loop body ends.
        std::thread rewrite([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            setDefault(hive, tree(status + u"IsWriting"), u"0");
        });
        const auto before = std::chrono::steady_clock::now();
        const LONG answer = piCheckPrintable(host.host(), settings.data());
        rewrite.join();
        EXPECT_EQ(answer, printable[0] == u'1' ? 1 : -1);
        // Shows that the check really waited and did not simply meet a finished rewrite, and that
        // the end of the rewrite does not cut the second short.
        EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1000));
    }
}

// DetectedStatus is a list of numbers separated by blanks, and each becomes a reason text in the
// order given, joined by commas.
TEST_F(StatusMonitor, TheStatusBoxNamesTheReasons) {
    addPrinter(u"Office");
    ASSERT_EQ(piFindMonitorPort(view()), 0);
    struct Case {
        const char16_t* detected;  // null: unreadable
        std::u16string reasons;
    };
    // 11 and 14 give texts 7367 and 7370. A number without a text of its own, such as 99, gives
    // 7366, the same text that stands for a list that cannot be read. Twenty digits need 42 bytes
    // with the terminator and so count as unreadable.
    const Case cases[] = {
        {u"11 14", text(7367) + u", " + text(7370)},
        {u"2", text(7376)},
        {u"30 99", text(7375) + u", " + text(7366)},
        {nullptr, text(7366)},
        {u"12345678901234567890", text(7366)},  // too long for 40 bytes
    };
    for (const Case& c : cases) {
        dx::resetMessageBoxes();
        RegDeleteTreeW(piMonitorRoot(), tree(u"Printers\\Ports\\000\\Status").c_str());
        if (c.detected) monitor(u"Printers\\Ports\\000\\Status\\DetectedStatus", c.detected);
        // The box is modal, so its answer has to be in place before the call that shows it.
        dx::scriptMessageBoxAnswers({IDOK});
        // With 0 as the last argument the box offers OK and Cancel: 2 stands for OK and, further
        // down, 1 for Cancel. With 1 as the last argument it has just an OK button, other texts
        // and no reasons, and the answer is 1.
        EXPECT_EQ(piShowPrinterStatus(host.host(), settings.data(), 0), 2);
        ASSERT_EQ(dx::shownMessageBoxes().size(), 1u);
        const dx::MessageBoxRecord box = dx::shownMessageBoxes()[0];
        EXPECT_EQ(box.text, text(7377) + c.reasons + u"\n\n" + text(7378));
        EXPECT_EQ(box.caption, u"Office");
        EXPECT_EQ(box.type, static_cast<UINT>(MB_ICONWARNING | MB_OKCANCEL));
    }
    dx::scriptMessageBoxAnswers({IDCANCEL});
    EXPECT_EQ(piShowPrinterStatus(host.host(), settings.data(), 0), 1);
    dx::resetMessageBoxes();
    EXPECT_EQ(piShowPrinterStatus(host.host(), settings.data(), 1), 1);
    ASSERT_EQ(dx::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(dx::shownMessageBoxes()[0].text, text(7414) + text(7415));
    EXPECT_EQ(dx::shownMessageBoxes()[0].type, static_cast<UINT>(MB_ICONWARNING | MB_OK));
}

// Without a printer handle in the settings both forms answer 2 and show nothing. For the OK and
// Cancel form that equals the answer to OK, so a caller cannot tell the two apart by the result.
TEST_F(StatusMonitor, WithoutAPrinterTheStatusBoxIsNotShown) {
    EXPECT_EQ(piShowPrinterStatus(host.host(), settings.data(), 0), 2);
    EXPECT_EQ(piShowPrinterStatus(host.host(), settings.data(), 1), 2);
    EXPECT_TRUE(dx::shownMessageBoxes().empty());
}

// --- The monitor's start ----------------------------------------------------------

TEST_F(StatusMonitor, TheStartIsBuiltAsSeparateArgumentsAndRefused) {
    struct Case {
        std::u16string printer;
        LONG mode;
        std::vector<std::u16string> arguments;  // empty: no start
    };
    const std::u16string long127(127, u'p');
    const std::u16string job80(80, u'j');
    // The mode selects what follows the name: 0 gives -M, 1 gives -C, 2 gives -I with the job
    // name, 3 nothing. In names * becomes **, a backslash *| and | becomes ||, so "a*b|c" ends as
    // "a**b||c". The limit counts escaped characters: 127 and an asterisk make 129 and are
    // refused, 128 plain ones pass. A quotation mark or a tab also prevents the start.
    const Case cases[] = {
        {u"Office", 0, {u"-N\\Office\\", u"-M"}},
        {u"Office", 1, {u"-N\\Office\\", u"-C"}},
        {u"Office", 2, {u"-N\\Office\\", u"-I\\Report ***|1\\"}},
        {u"Office", 3, {u"-N\\Office\\"}},
        {u"\\\\srv\\q", 0, {u"-N\\*|*|srv*|q\\", u"-M"}},
        {u"a*b|c", 1, {u"-N\\a**b||c\\", u"-C"}},
        {long127 + u"*", 0, {}},      // 129 characters once escaped
        {long127 + u"x", 0, {u"-N\\" + long127 + u"x\\", u"-M"}},
        {u"Off\"ice", 0, {}},
        {u"Off\tice", 0, {}},
    };
    installMonitor();
    // Set once for all cases, since mode 2 alone puts it into the arguments. There "Report *\1"
    // becomes "Report ***|1": two characters for the asterisk, then two for the backslash.
    writeNarrowText(view(), ds::devmodeCode("szJobName"), 164, u"Report *\\1", 255);
    int printer = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(printer);
        // Backslashes make no name the spooler keeps: a name of the test's own.
        const std::u16string name = c.printer.find(u'\\') == std::u16string::npos ? c.printer : u"plain";
        addPrinter(name, u"C:\\ports\\" + std::u16string(1, static_cast<char16_t>(u'a' + printer)) + u".prn");
        ++printer;
        MonitorStart built;
        // For the name with backslashes the printer added is called "plain", so just the escaping
        // is checked here, against the first expected argument without the -N frame.
        if (name != c.printer) {
            std::u16string escaped;
            EXPECT_EQ(piEscapeMonitorName(c.printer, escaped, kMonitorNameLimit), 1);
            EXPECT_EQ(u"-N\\" + escaped + u"\\", c.arguments[0]);
            continue;
        }
        clearRefusedMonitorStarts();
        // Cleared first, so that the ERROR_ACCESS_DENIED checked below must come from this call.
        SetLastError(0);
        // No starter is set, so the package's own start point is asked. It refuses, but records
        // the complete start, which is how the arguments can be checked without a process.
        EXPECT_EQ(piLaunchMonitorProgram(0, view(), c.mode), 0);
        const std::vector<MonitorStart> refused = refusedMonitorStarts();
        // A name that cannot be passed on fails before the start point is reached, so it leaves no
        // record, unlike a start that was refused.
        if (c.arguments.empty()) {
            EXPECT_TRUE(refused.empty());
            continue;
        }
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0].program, u"C:\\Lumvisor\\smon.exe");
        EXPECT_EQ(refused[0].arguments, c.arguments);
    }
}

// The limit of 80 is applied to the escaped text: of 100 backslashes, each two characters long
// once escaped, the first 40 pairs remain. The closing backslash that frames the argument is not
// counted in it.
TEST_F(StatusMonitor, TheJobNameIsEscapedAndLimitedToEighty) {
    installMonitor();
    addPrinter(u"Office");
    writeNarrowText(view(), ds::devmodeCode("szJobName"), 164, std::u16string(100, u'\\'), 255);
    MonitorStart start;
    ASSERT_TRUE(piBuildMonitorStart(view(), 2, start));
    ASSERT_EQ(start.arguments.size(), 2u);
    std::u16string expected = u"-I\\";
    for (int i = 0; i < 40; ++i) expected += u"*|";
    EXPECT_EQ(start.arguments[1], expected + u"\\");
}

// Without a program path there is nothing to start, so the call fails before the start point and
// the list of refused starts stays empty.
TEST_F(StatusMonitor, WithoutLongPathNameNothingIsRecorded) {
    addPrinter(u"Office");
    EXPECT_EQ(piLaunchMonitorProgram(0, view(), 0), 0);
    EXPECT_TRUE(refusedMonitorStarts().empty());
    EXPECT_EQ(piMonitorInstalled(), 0);
    setDefault(HKEY_LOCAL_MACHINE, tree(u"Application\\LongPathName"), u"");
    EXPECT_EQ(piMonitorInstalled(), 0);
    installMonitor();
    EXPECT_EQ(piMonitorInstalled(), 1);
}

// A starter that is set replaces the package's own start point instead of running beside it: the
// start arrives there once, its answer is returned, and nothing is recorded as refused.
TEST_F(StatusMonitor, AStandInMonitorIsTheStartPoint) {
    installMonitor();
    addPrinter(u"Office");
    setMonitorStarter(&standInMonitor);
    EXPECT_EQ(piLaunchMonitorProgram(0, view(), 1), 1);
    ASSERT_EQ(standInStarts.size(), 1u);
    EXPECT_EQ(standInStarts[0].arguments, (std::vector<std::u16string>{u"-N\\Office\\", u"-C"}));
    EXPECT_TRUE(refusedMonitorStarts().empty());
}

// --- Trays and the automatic configuration ---------------------------------------------

TEST_F(StatusMonitor, PaperCodesMapToTrayPapersAndTheirNames) {
    struct Case {
        LONG code, index;
        UINT id;
    };
    // Checks the table index and the string id apart, because they do not run in step: index 1 has
    // string 7070, but index 3 has 7073. Codes 68 and 69 share index 0. A code outside the table
    // gives 99 and 7066, while -10 has a pair of its own.
    for (const Case& c : {Case{68, 0, 7069}, Case{69, 0, 7069}, Case{70, 1, 7070}, Case{73, 3, 7073}, Case{4, 7, 7077},
                          Case{217, 19, 7092}, Case{206, 22, 7095}, Case{-1, 23, 7096}, Case{-10, 98, 7067},
                          Case{3, 99, 7066}, Case{100000, 99, 7066}}) {
        EXPECT_EQ(trayPaperIndex(c.code), c.index) << c.code;
        EXPECT_EQ(paperSizeString(c.code), c.id) << c.code;
    }
    // Types 0 to 10 map straight to 7137 plus the type, so 10 gives 7147. The special value -10
    // and an unknown type have strings of their own behind that range.
    EXPECT_EQ(paperTypeString(0), 7137u);
    EXPECT_EQ(paperTypeString(10), 7147u);
    EXPECT_EQ(paperTypeString(-10), 7149u);
    EXPECT_EQ(paperTypeString(11), 7148u);
}

TEST_F(StatusMonitor, MemoryAndOptionListsGiveTheUnits) {
    struct Memory {
        LONG kb, choice;
    };
    // The size is in KB and has to match exactly: 64 MB plus 1 KB gives 0, as does 256 MB,
    // although both 192 MB and 288 MB are choices.
    for (const Memory& m : {Memory{64 * 1024, 1}, Memory{96 * 1024, 2}, Memory{128 * 1024, 3}, Memory{160 * 1024, 4},
                            Memory{192 * 1024, 5}, Memory{288 * 1024, 6}, Memory{320 * 1024, 7}, Memory{256 * 1024, 0},
                            Memory{64 * 1024 + 1, 0}, Memory{-64 * 1024, 0}})
        EXPECT_EQ(memoryChoice(m.kb), m.choice) << m.kb;

    struct Options {
        const char16_t* list;
        AutoConfiguration expected;
    };
    // The arguments follow the order of the assignments, and every unit is set, so an expected
    // value does not depend on the defaults of AutoConfiguration.
    const auto units = [](LONG drawer, LONG bypass, LONG duplex, LONG finisher, LONG saddle, LONG punch, LONG copier,
                          LONG scanner) {
        AutoConfiguration c;
        c.drawer = drawer, c.bypass = bypass, c.duplex = duplex, c.finisher = finisher, c.saddle = saddle,
        c.punch = punch, c.copier = copier, c.scanner = scanner;
        return c;
    };
    // One code may set two units, as 5 does with bypass and duplex, and some depend on another: 13
    // gives punch unit 2 beside 11 and nothing on its own. In the last case a negative, an
    // overflowing, an unknown, a non-numeric and a blank entry are skipped one by one, and the 16
    // after them still sets the scanner.
    const Options cases[] = {
        {u"", units(0, 0, 0, 0, 0, 0, 0, 0)},
        {u"2,3", units(2, 0, 0, 0, 0, 0, 0, 0)},      // the later code overrides
        {u"8,2", units(1, 0, 0, 0, 0, 0, 0, 0)},      // in ascending code order
        {u"4", units(0, 0, 1, 0, 0, 0, 0, 0)},
        {u"5", units(0, 1, 1, 0, 0, 0, 0, 0)},
        {u"6,7", units(0, 0, 0, 1, 0, 0, 0, 0)},
        {u"11,13", units(0, 0, 0, 0, 1, 2, 0, 0)},
        {u"13", units(0, 0, 0, 0, 0, 0, 0, 0)},       // no saddle finisher, no punch unit
        {u"11,12,15", units(0, 0, 0, 0, 1, 4, 0, 0)},
        {u"9,16", units(0, 0, 0, 0, 0, 0, 1, 1)},
        {u"0,1,17,20", units(0, 0, 0, 0, 0, 0, 0, 0)},
        {u"-4,99999999999,21,x,,16", units(0, 0, 0, 0, 0, 0, 1, 0)},
    };
    for (const Options& o : cases) {
        SCOPED_TRACE(std::string(o.list, o.list + std::char_traits<char16_t>::length(o.list)));
        const AutoConfiguration c = unitsOfOptionList(o.list);
        EXPECT_EQ(c.drawer, o.expected.drawer);
        EXPECT_EQ(c.bypass, o.expected.bypass);
        EXPECT_EQ(c.duplex, o.expected.duplex);
        EXPECT_EQ(c.finisher, o.expected.finisher);
        EXPECT_EQ(c.saddle, o.expected.saddle);
        EXPECT_EQ(c.punch, o.expected.punch);
        EXPECT_EQ(c.copier, o.expected.copier);
        EXPECT_EQ(c.scanner, o.expected.scanner);
    }
}

// Adds the data a monitor leaves for port 000: the two answers to the MIB query and the state of
// the trays. The paths are fixed to 000, so a test that goes through a printer has to make sure
// that its port got number 0.
class AutoConfigurationOnRegistry : public StatusMonitor {
protected:
    // 0 selects the object that answers with the option list, any other number the memory size.
    // The second is hrMemorySize of the standard host resources MIB, which is counted in KB.
    std::u16string object(int which) {
        return std::u16string(u"Printers\\Ports\\000\\Configuration\\Specified MIB\\MIB OIDs\\") +
               (which == 0 ? u"1.3.6.1.4.1.99117.1.1.1.2.1.14.1" : u"1.3.6.1.2.1.25.2.2.0");
    }
    // The answers go into key 1 below each object's Value key. Both have to be readable, or the
    // automatic configuration is given up as a whole.
    void mib(const char16_t* options, const char16_t* memoryKb) {
        monitor(object(0) + u"\\Value\\1", options);
        monitor(object(1) + u"\\Value\\1", memoryKb);
    }
    // Size, type and amount are stored as text, as numbers that may be negative. The names that
    // occur are Bypass, Tray1 to Tray3 and LCT; a tray left out counts as not reported.
    void tray(const char16_t* name, const char16_t* size, const char16_t* type, const char16_t* amount) {
        const std::u16string t = std::u16string(u"Printers\\Ports\\000\\Status\\Input Tray Info\\") + name;
        monitor(t + u"\\Paper Size", size);
        monitor(t + u"\\Paper Type", type);
        monitor(t + u"\\Paper Amount", amount);
    }
};

TEST_F(AutoConfigurationOnRegistry, TheMibQueryIsPreparedAndAppliedValuesLand) {
    // An answer from an earlier query. Preparing a new one has to remove it, or it could later be
    // taken for the new answer.
    monitor(object(0) + u"\\Value\\1", u"stale");
    ASSERT_EQ(piPrepareMibQuery(0, view()), 1);
    std::u16string v;
    EXPECT_FALSE(piReadMonitorKey(object(0) + u"\\Value", u"1", v, 512));
    // The preparation also leaves List and Second at 0 under both objects, as part of the query
    // the monitor is to carry out.
    for (int o : {0, 1}) {
        EXPECT_TRUE(piReadMonitorKey(object(o), u"List", v, 512));
        EXPECT_EQ(v, u"0");
        EXPECT_TRUE(piReadMonitorKey(object(o), u"Second", v, 512));
        EXPECT_EQ(v, u"0");
    }

    // Code 3 leads to drawer unit 2, 4 to the duplex unit, 14 to punch unit 3 and 16 to the copier
    // unit. 131072 KB are 128 MB, memory choice 3.
    mib(u"3,4,6,11,14,16", u"131072");
    tray(u"Tray1", u"70", u"0", u"95");
    tray(u"Bypass", u"10", u"0", u"0");
    tray(u"LCT", u"12345", u"0", u"50");
    // The finisher starts at 0 and a staple setting is on, so that the change of the finisher can
    // be seen to switch stapling off.
    view().write32(ds::printerCode("iFinisherUnit"), 0);
    view().write32(ds::devmodeCode("iStaple"), 1);
    TrayRecord r;
    ASSERT_EQ(piReadTrayStatus(2, &r, 0), 1);
    EXPECT_EQ(r.amount, 100);  // 90-100 counts as full
    ASSERT_EQ(piApplyAutoConfiguration(0, view()), 1);
    EXPECT_EQ(view().read32(ds::printerCode("iDrawerUnit")), 2);
    EXPECT_EQ(view().read32(ds::printerCode("iDuplexUnit")), 1);
    // Codes 6 and 11 together end as finisher 2 in the settings, with fSaddleUnit set beside it.
    EXPECT_EQ(view().read32(ds::printerCode("iFinisherUnit")), 2);
    EXPECT_EQ(view().read32(ds::printerCode("fSaddleUnit")), 1);
    EXPECT_EQ(view().read32(ds::printerCode("fPunchUnit")), 3);
    EXPECT_EQ(view().read32(ds::printerCode("fCopierUnit")), 1);
    EXPECT_EQ(view().read32(ds::printerCode("iPrinterMemory")), 3);
    EXPECT_EQ(view().read32(ds::devmodeCode("iStaple")), 0);  // the finisher changed
    // The settings hold the index of the paper, not the code reported: 70 is stored as 1. The
    // chosen source is number 2, Tray1, and its size entry holds the index plus one, hence 2. The
    // one Bypass report, code 10, fills both bypass entries with index 8.
    EXPECT_EQ(view().read32(ds::printerCode("iSetStatusTray1")), 1);
    EXPECT_EQ(view().read32(ds::printerCode("iSetStatusPaperSize")), 2);
    EXPECT_EQ(view().read32(ds::printerCode("iSetStatusPaperSource")), 2);
    EXPECT_EQ(view().read32(ds::printerCode("iSetStatusBypass")), 8);
    EXPECT_EQ(view().read32(ds::printerCode("iSetStatusBypassManual")), 8);
    EXPECT_EQ(view().read32(ds::printerCode("iSetStatusTray2")), -2);  // not reported
    EXPECT_EQ(view().read32(ds::printerCode("iSetStatusLCT")), 99);    // a code not in the table
}

TEST_F(AutoConfigurationOnRegistry, AFailedMibValueAppliesNothing) {
    struct Case {
        const char16_t* options;
        const char16_t* memory;
        const char16_t* memoryWhole;  // the object's Value entry
    };
    // The first case has a proper memory value, but a -1 on the Value key above it marks the whole
    // object as failed. The second has a memory size that is no number, the third lacks the option
    // list.
    for (const Case& c : {Case{u"4", u"131072", u"-1"}, Case{u"4", u"lots", nullptr}, Case{nullptr, u"131072", nullptr}}) {
        RegDeleteTreeW(piMonitorRoot(), tree(u"Printers\\Ports\\000").c_str());
        if (c.options) monitor(object(0) + u"\\Value\\1", c.options);
        monitor(object(1) + u"\\Value\\1", c.memory);
        if (c.memoryWhole) monitor(object(1) + u"\\Value", c.memoryWhole);
        // Options with code 4 would turn this to 1. That it stays 0 shows that a failing memory
        // value holds back the units as well, even though the option list could be read.
        view().write32(ds::printerCode("iDuplexUnit"), 0);
        AutoConfiguration a;
        EXPECT_EQ(piReadAutoConfiguration(&a, 0), 0);
        EXPECT_EQ(piApplyAutoConfiguration(0, view()), 0);
        EXPECT_EQ(view().read32(ds::printerCode("iDuplexUnit")), 0);
    }
}

// --- The lock and the item events --------------------------------------------------------

TEST_F(StatusMonitor, TheLockIsHeldOncePerProcess) {
    EXPECT_EQ(piLockMonitorUpdate(), 1);  // not installed: no lock to take
    piUnlockMonitorUpdate();
    // From here on the lock is a real file. A second attempt by the same process fails as long as
    // the first is held; the unlock deletes the file, and after that the lock can be taken again.
    installMonitor();
    std::u16string path;
    ASSERT_EQ(piMonitorLockPath(path), 1);
    EXPECT_NE(path.find(u"norvasmon.tmp"), std::u16string::npos);
    EXPECT_EQ(piLockMonitorUpdate(), 1);
    EXPECT_EQ(piLockMonitorUpdate(), 0);  // already held
    piUnlockMonitorUpdate();
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);  // deleted
    EXPECT_EQ(piLockMonitorUpdate(), 1);
}

TEST_F(StatusMonitor, ButtonsNoteAMissingMonitorAndThePaperPageAnUnwritableRoot) {
    // Returns two things: whether the event was handled, and the result the handler left in the
    // event.
    const auto raise = [&](LONG id, LONG code) {
        uic::ItemEvent e{};
        e.eventId = id;
        e.code = code;
        e.current = settings.data();
        const LONG answer = piModelItemEvent(ItemCall{nullptr, &e, &host.host(), settings.data()});
        return std::pair<LONG, LONG>{answer, e.result};
    };
    // The two buttons that start an update. When one is created without an installed monitor, the
    // event sets fSmonCheck to 1 and leaves -1 as its result.
    for (LONG id : {2417, 5023}) {
        view().write32(ds::systemCode("fSmonCheck"), 0);
        EXPECT_EQ(raise(id, uic::IE_CREATED), (std::pair<LONG, LONG>{1, -1}));
        EXPECT_EQ(view().read32(ds::systemCode("fSmonCheck")), 1);
    }
    installMonitor();
    // The loop above left the flag at 1, so it is reset to show that with an installed monitor it
    // is not set again.
    view().write32(ds::systemCode("fSmonCheck"), 0);
    EXPECT_EQ(raise(2417, uic::IE_CREATED).first, 1);
    EXPECT_EQ(view().read32(ds::systemCode("fSmonCheck")), 0);

    view().write32(ds::systemCode("bCheckSMON"), 0);
    EXPECT_EQ(raise(2000, uic::IE_CREATED).first, 1);
    // Whether the root can be written depends on the account running the test, so the expectation
    // asks the same function: 0 if it is writable, 10000 if not.
    EXPECT_EQ(view().read32(ds::systemCode("bCheckSMON")), piSettingsRootWritable() ? 0 : 10000);
}

// --- The subclassed lists -------------------------------------------------------------

class TrayLists : public AutoConfigurationOnRegistry {
protected:
    void SetUp() override {
        AutoConfigurationOnRegistry::SetUp();
        // The parent of the controls a test creates. Events carry it as their page, and through it
        // the handlers find further controls by their ids.
        page = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    }
    // Destroys the page, and its child controls with it, before the base class frees the language
    // library and drops the remembered root.
    void TearDown() override {
        if (page) DestroyWindow(page);
        AutoConfigurationOnRegistry::TearDown();
    }
    // The id travels in the menu parameter, as CreateWindowExW wants it for a child window. The
    // handlers rely on these ids, so the numbers in the tests are not arbitrary.
    HWND control(const char16_t* cls, LONG id, DWORD style = 0) {
        return CreateWindowExW(0, cls, u"", WS_CHILD | style, 0, 0, 300, 200, page,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    }
    // The event names the hook control, while the list that gets subclassed is its neighbour, with
    // the id one above the hook's: 2416 for hook 2415, 2502 for 2501.
    LONG raise(LONG id, HWND hook, LONG code = uic::IE_CREATED) {
        uic::ItemEvent e{};
        e.eventId = id;
        e.control = hook;
        e.controlId = GetDlgCtrlID(hook);
        e.code = code;
        e.current = settings.data();
        return piModelItemEvent(ItemCall{page, &e, &host.host(), settings.data()});
    }
    // Reads back what the list stores, which for a hooked list is the extended text and not the
    // string the test sent.
    std::u16string listText(HWND list, LONG i) {
        WCHAR t[256] = {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t));
        return t;
    }
    std::u16string comboText(HWND box, LONG i) {
        WCHAR t[256] = {};
        SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t));
        return t;
    }
    HWND page = nullptr;
};

TEST_F(TrayLists, TheTrayStatusListShowsEachTraysPaper) {
    addPrinter(u"Office");
    ASSERT_EQ(piFindMonitorPort(view()), 0);
    tray(u"Bypass", u"10", u"1", u"40");
    tray(u"Tray1", u"70", u"0", u"100");
    tray(u"Tray2", u"80", u"8", u"0");
    tray(u"Tray3", u"3", u"42", u"-1");
    tray(u"LCT", u"68", u"3", u"-10");
    const HWND hook = control(u"BUTTON", 2415);
    const HWND list = control(u"LISTBOX", 2416, LBS_USETABSTOPS);
    // Has to come before the insertions: the hook works by changing each string as it is inserted,
    // so entries already in the list would stay as they are.
    EXPECT_EQ(raise(2415, hook), 1);
    struct Case {
        UINT source;
        std::u16string tail;
    };
    const std::u16string t = u"\t";
    // Each tail is paper, type and amount, separated by tabs. Tray1 with 70, 0 and 100 gives texts
    // 7070 and 7137 and then the number followed by text 7153. An amount of -10 gives 7152, an
    // unknown one 7151, and the bypass shows 7154 for its 40 instead of a number.
    const Case cases[] = {
        {7127, t + text(7067) + t + text(7149) + t + text(7152)},         // automatic: no tray
        {7128, t + text(7078) + t + text(7138) + t + text(7154)},         // bypass with paper: not empty
        {7130, t + text(7070) + t + text(7137) + t + u"100" + text(7153)},
        {7131, t + text(7075) + t + text(7145) + t + u"0" + text(7153)},
        {7132, t + text(7066) + t + text(7148) + t + text(7151)},         // unknown codes
        {7133, t + text(7066) + t + text(7148) + t + text(7151)},         // not reported: -2
        {7134, t + text(7069) + t + text(7140) + t + text(7152)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::u16string name = text(c.source);
        const LRESULT at = SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        ASSERT_GE(at, 0);
        EXPECT_EQ(listText(list, static_cast<LONG>(at)), name + c.tail);
    }
    // A text that is not the name of a paper source passes through the hook unchanged.
    const std::u16string other = u"Other";
    SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(other.c_str()));
    EXPECT_EQ(listText(list, 0), u"Other");
    EXPECT_EQ(view().read32(ds::systemCode("lpfnDetailPaperSource")), 0);
    EXPECT_EQ(raise(2415, hook, uic::IE_DESTROY), 1);
    SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text(7130).c_str()));
    EXPECT_EQ(listText(list, 0), text(7130));  // unhooked
}

TEST_F(TrayLists, TheSourceCombosShowTheReportedPapers) {
    // The combo boxes take the papers from these settings, not from the registry as the status
    // list does, so no tray reports are written here. The values are table indexes: -2 is a tray
    // not reported, 99 an unknown paper.
    view().write32(ds::printerCode("iSetStatusBypass"), 8);
    view().write32(ds::printerCode("iSetStatusBypassManual"), -2);
    view().write32(ds::printerCode("iSetStatusTray1"), 1);
    view().write32(ds::printerCode("iSetStatusTray2"), 21);
    view().write32(ds::printerCode("iSetStatusTray3"), 23);
    view().write32(ds::printerCode("iSetStatusTray4"), 99);
    view().write32(ds::printerCode("iSetStatusLCT"), 0);
    struct Hook {
        LONG event, mode;
    };
    // Two hooks share one behaviour: 2501 on the Paper page stores mode 0 and 5110 in the tray
    // dialog mode 1. In mode 0 the handle of the combo box is also checked in hPaperSource, the
    // entry through which that list is emptied later.
    for (const Hook& h : {Hook{2501, 0}, Hook{5110, 1}}) {
        SCOPED_TRACE(h.event);
        const HWND hook = control(u"BUTTON", h.event);
        const HWND box = control(u"COMBOBOX", h.event + 1, CBS_DROPDOWNLIST);
        EXPECT_EQ(raise(h.event, hook), 1);
        EXPECT_EQ(view().read32(ds::devmodeCode("iProcFlag")), h.mode);
        if (h.mode == 0) {
            EXPECT_EQ(view().read32(ds::systemCode("hPaperSource")),
                      static_cast<LONG>(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(box))));
        }
        struct Case {
            UINT source;
            std::u16string expected;
        };
        // A known paper follows the source name in brackets; with -2 or 99 the name stands alone.
        // Index 0 is a real paper, so LCT shows 7069. Indexes 21 and 23 appear here as texts 7097
        // and 7098, while paperSizeString gives 7096 for the code that has index 23.
        const Case cases[] = {
            {7127, text(7127)},
            {7128, text(7128) + u" (" + text(7078) + u")"},
            {7129, text(7129)},
            {7130, text(7130) + u" (" + text(7070) + u")"},
            {7131, text(7131) + u" (" + text(7097) + u")"},
            {7132, text(7132) + u" (" + text(7098) + u")"},
            {7133, text(7133)},
            {7134, text(7134) + u" (" + text(7069) + u")"},
        };
        for (const Case& c : cases) {
            const std::u16string name = text(c.source);
            const LRESULT at = SendMessageW(box, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
            ASSERT_GE(at, 0);
            EXPECT_EQ(comboText(box, static_cast<LONG>(at)), c.expected);
        }
        DestroyWindow(hook);
        DestroyWindow(box);
    }
}

TEST_F(TrayLists, TheTrayDialogsItemsMoveTheChosenTraysPaper) {
    const HWND sources = control(u"COMBOBOX", 7504, CBS_DROPDOWNLIST);
    const HWND sourceHook = control(u"BUTTON", 7505);
    const HWND papers = control(u"COMBOBOX", 7507, CBS_DROPDOWNLIST);
    // The source is the number in the item data, not the position in the list: the second entry is
    // source 2, Tray1, and the third is source 6, LCT.
    for (LONG data : {0, 2, 6}) {
        const LRESULT at = SendMessageW(sources, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"s"));
        SendMessageW(sources, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
    }
    for (LONG data : {0, 1, 6}) {
        const LRESULT at = SendMessageW(papers, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"p"));
        SendMessageW(papers, CB_SETITEMDATA, static_cast<WPARAM>(at), data | 0x50000);  // only 16 bits count
    }
    // Tray1 holds paper index 4, which is shown as 5 when it is chosen. The -2 of LCT becomes 0,
    // so 0 in the dialog means that no paper is known.
    view().write32(ds::printerCode("iSetStatusTray1"), 4);
    view().write32(ds::printerCode("iSetStatusLCT"), -2);
    const auto raiseOn = [&](LONG id, HWND hook, LONG code, LONG value) {
        uic::ItemEvent e{};
        e.eventId = id;
        e.control = hook;
        e.controlId = GetDlgCtrlID(hook);
        e.code = code;
        e.value = value;
        e.current = settings.data();
        return piModelItemEvent(ItemCall{page, &e, &host.host(), settings.data()});
    };
    // 5111: the source chosen, its tray's paper + 1; a tray not reported 0.
    SendMessageW(sources, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(raiseOn(5111, sourceHook, uic::IE_QUERYLOAD, 0), 1);
    EXPECT_EQ(view().read32(ds::printerCode("iSetStatusPaperSource")), 2);
    EXPECT_EQ(view().read32(ds::printerCode("iSetStatusPaperSize")), 5);
    SendMessageW(sources, CB_SETCURSEL, 2, 0);
    raiseOn(5111, sourceHook, uic::IE_QUERYLOAD, 0);
    EXPECT_EQ(view().read32(ds::printerCode("iSetStatusPaperSize")), 0);
    // 5105: the paper chosen lands in the chosen source's tray.
    SendMessageW(sources, CB_SETCURSEL, 1, 0);
    raiseOn(5111, sourceHook, uic::IE_QUERYLOAD, 0);
    // The third paper has item data 0x50006, of which 6 remains. It is stored as the dialog's
    // size, and one less, 5, as the index of Tray1.
    SendMessageW(papers, CB_SETCURSEL, 2, 0);
    // Value 1 is CBN_SELCHANGE, sent while the user is still moving through the list. The handler
    // acts on 9, CBN_SELENDOK, and on 8, CBN_CLOSEUP.
    EXPECT_EQ(raiseOn(5105, papers, uic::IE_VALUECHANGED, 1), 0);  // not a selection end
    EXPECT_EQ(raiseOn(5105, papers, uic::IE_VALUECHANGED, 9), 1);
    EXPECT_EQ(view().read32(ds::printerCode("iSetStatusPaperSize")), 6);
    EXPECT_EQ(view().read32(ds::printerCode("iSetStatusTray1")), 5);
    // The way back for no paper: item data 0 is stored as -2, the mark of a tray not reported, and
    // not as 0 minus 1.
    SendMessageW(papers, CB_SETCURSEL, 0, 0);
    raiseOn(5105, papers, uic::IE_VALUECHANGED, 8);
    EXPECT_EQ(view().read32(ds::printerCode("iSetStatusTray1")), -2);
    // 5107: OK empties the Paper page's source list for refilling.
    const HWND paperSource = control(u"COMBOBOX", 2502, CBS_DROPDOWNLIST);
    SendMessageW(paperSource, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"old"));
    // Stands in for the hook of the Paper page, which stores this handle when the page is created.
    // The handler for OK knows the list through this entry alone, as the dialog is another window.
    view().write32(ds::systemCode("hPaperSource"), static_cast<LONG>(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(paperSource))));
    const HWND ok = control(u"BUTTON", 1);
    EXPECT_EQ(raiseOn(5107, ok, uic::IE_DESTROY, 0), 1);
    EXPECT_EQ(SendMessageW(paperSource, CB_GETCOUNT, 0, 0), 0);
}

std::filesystem::path pictureDir();
std::u16string dialogTextOf(HWND d, int id) {
    WCHAR t[256] = {};
    GetDlgItemTextW(d, id, t, 256);
    return t;
}

// --- Dialog 8700 and the two buttons ---------------------------------------------------

// The stand-in monitor on the message clock: started, it answers after
// `answerAfter` milliseconds of the clock by writing the model it found, its
// verdict and the port's data, and clearing the request.
struct StandIn {
    // Static, since the starter is a plain function pointer without a context. The values
    // therefore outlast a test, and UpdateDialog::SetUp sets them back.
    static inline bool started = false;
    static inline DWORD startedAt = 0;
    static inline DWORD answerAfter = 1500;
    static inline const char16_t* updating = u"0";  // null: it never answers
    static inline const char16_t* model = u"NORVA VX-T710";
    static inline std::vector<MonitorStart> starts;
    // Just notes the start and the time. The answer cannot be written here, because the dialog is
    // not waiting yet; the idle hook set by drive() writes it once the time is up.
    static LONG start(const MonitorStart& s) noexcept {
        starts.push_back(s);
        started = true;
        startedAt = dx::messageClock();
        return 1;
    }
};

class UpdateDialog : public TrayLists {
protected:
    void SetUp() override {
        TrayLists::SetUp();
        installMonitor();
        addPrinter(u"Office");
        ASSERT_EQ(piFindMonitorPort(view()), 0);
        StandIn::started = false;
        StandIn::answerAfter = 1500;
        StandIn::updating = u"0";
        StandIn::model = u"NORVA VX-T710";
        StandIn::starts.clear();
        setMonitorStarter(&StandIn::start);
        dx::followMessageClock(true);
    }
    // The idle hook holds a pointer to this fixture, so it has to be removed before the object
    // goes away.
    void TearDown() override {
        dx::setModalIdleHook(nullptr);
        dx::followMessageClock(false);
        TrayLists::TearDown();
    }
    // The monitor's answer, written into the tree as the monitor writes it.
    void answer() {
        monitor(u"Printers\\Ports\\000\\Printer Model Name", StandIn::model);
        monitor(u"Printers\\Ports\\000\\IsRequired\\IsUpdating", StandIn::updating);
        mib(u"3,4,6,11,14", u"131072");
        tray(u"Tray1", u"70", u"0", u"95");
        // Written last: the dialog takes a request of 0 as the sign that the answer is complete
        // and then reads the model, the verdict and the data, which must all be there by then.
        monitor(u"Printers\\Ports\\000\\IsRequired", u"0");
    }
    // Each idle of the dialog: a look (picture, cancel), then the clock
    // moves on by a poll and the stand-in answers when its time is up.
    void drive(std::function<bool(HWND)> look = nullptr) {
        // Has to be called before the dialog is run, as the modal call does not return until it
        // ends. The hook keeps its own copy of look, because drive() has long returned when the
        // hook is called.
        dialog = nullptr;
        dx::setModalIdleHook([this, look](HWND d) {
            if (GetDlgItem(d, 8701) == nullptr) return false;  // a message box: its OK
            // The first idle of a dialog records what can be seen just while it waits: the
            // standing request and the waiting text.
            if (!dialog) {
                dialog = d;
                requiredWhileWaiting = piGetUpdateRequest(0);
                waitText = dialogText(d, 8701);
            }
            // A look that returns true has dealt with this idle, and the clock stands still for
            // it. One that returns false merely observes, and the idle goes on as usual.
            if (look && look(d)) return true;
            dx::advanceMessageClock(kUpdatePollMilliseconds);
            // The last condition makes the monitor answer a request once: after answer() the
            // request is 0, and further idles leave the tree alone.
            if (StandIn::started && StandIn::updating && dx::messageClock() - StandIn::startedAt >= StandIn::answerAfter &&
                piGetUpdateRequest(0) != 0)
                answer();
            return true;
        });
    }
    static std::u16string dialogText(HWND d, int id) {
        WCHAR t[256] = {};
        GetDlgItemTextW(d, id, t, 256);
        return t;
    }
    // Sends the event of a button click. It returns the result the handler left in the event, -1
    // after an update that worked and 0 after one that did not, and keeps the handler's own answer
    // in clickAnswer.
    LONG click(LONG id, HWND button) {
        uic::ItemEvent e{};
        e.eventId = id;
        e.control = button;
        e.controlId = GetDlgCtrlID(button);
        e.code = uic::IE_VALUECHANGED;
        e.value = 0;
        e.current = settings.data();
        clickAnswer = piModelItemEvent(ItemCall{page, &e, &host.host(), settings.data()});
        return static_cast<LONG>(e.result);
    }
    // Calls runMonitorUpdate itself instead of going through the button's event, so a test sees
    // the outcome of the dialog before it is turned into message boxes and refilled lists.
    INT_PTR runDialog(LONG id) {
        uic::ItemEvent e{};
        e.eventId = id;
        e.code = uic::IE_VALUECHANGED;
        const ItemCall call{page, &e, &host.host(), settings.data()};
        return runMonitorUpdate(call);
    }
    std::vector<std::u16string> boxTexts() {
        std::vector<std::u16string> texts;
        for (const dx::MessageBoxRecord& b : dx::shownMessageBoxes()) texts.push_back(b.text);
        return texts;
    }
    HWND dialog = nullptr;
    // Starts at a value no test expects, so a dialog that had no idle cannot pass for one that saw
    // the request standing.
    LONG requiredWhileWaiting = -5;
    std::u16string waitText;
    LONG clickAnswer = 0;
};

TEST_F(UpdateDialog, TheMonitorsAnswerEndsTheDialog) {
    struct Case {
        LONG event;
        const char16_t* updating;
        const char16_t* model;
        INT_PTR result;
        std::vector<std::u16string> arguments;
    };
    // Button 2417 starts the monitor with -C, 5023 with -M. A verdict of 0 gives 1, -3 is passed
    // on as -3, and -1 gives 0. The model has a say too: an unknown one turns even a good verdict
    // into 0, and a trailing blank is enough to make it unknown.
    const Case cases[] = {
        {2417, u"0", u"NORVA VX-T710", 1, {u"-N\\Office\\", u"-C"}},
        {5023, u"0", u"NORVA VX-K590", 1, {u"-N\\Office\\", u"-M"}},
        {5023, u"-3", u"NORVA VX-T710", -3, {u"-N\\Office\\", u"-M"}},
        {2417, u"-3", u"NORVA VX-T710", -3, {u"-N\\Office\\", u"-C"}},
        {2417, u"0", u"NORVA VX-9999", 0, {u"-N\\Office\\", u"-C"}},   // a model not among the 32
        {2417, u"-3", u"NORVA VX-T710 ", 0, {u"-N\\Office\\", u"-C"}},  // compared exactly
        {2417, u"-1", u"NORVA VX-T710", 0, {u"-N\\Office\\", u"-C"}},   // the update failed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.event << " " << std::string(c.updating, c.updating + 2));
        // Removes the request of the previous case together with the verdict, which is kept in a
        // key below it.
        RegDeleteTreeW(piMonitorRoot(), tree(u"Printers\\Ports\\000\\IsRequired").c_str());
        // Set so that the update can be seen to clear it: a configuration just read is no longer a
        // changed one.
        monitor(u"Printers\\Ports\\000\\Status\\IsConfigurationChanged", u"1");
        StandIn::started = false;
        StandIn::starts.clear();
        StandIn::updating = c.updating;
        StandIn::model = c.model;
        drive();
        const DWORD before = dx::messageClock();
        EXPECT_EQ(runDialog(c.event), c.result);
        EXPECT_NE(dialog, nullptr);
        EXPECT_EQ(requiredWhileWaiting, 1) << "the request stood while the dialog waited";
        EXPECT_EQ(waitText, text(7364));
        ASSERT_EQ(StandIn::starts.size(), 1u);
        EXPECT_EQ(StandIn::starts[0].arguments, c.arguments);
        EXPECT_EQ(piGetUpdateRequest(0), 0);
        LONG changed = 9;
        EXPECT_TRUE(piReadMonitorKeyInt(u"Printers\\Ports\\000\\Status", u"IsConfigurationChanged", &changed));
        EXPECT_EQ(changed, 0);
        // Polled every 500 ms: the answer written 1500 ms after the start
        // is seen by that tick's poll.
        EXPECT_EQ(dx::messageClock() - before, 1500u);
    }
}

TEST_F(UpdateDialog, NoAnswerInTwentySecondsGivesUp) {
    StandIn::updating = nullptr;
    drive();
    const DWORD before = dx::messageClock();
    EXPECT_EQ(runDialog(2417), 0);
    EXPECT_EQ(dx::messageClock() - before, kUpdateWaitMilliseconds);
    EXPECT_EQ(piGetUpdateRequest(0), 0) << "the request is withdrawn";
    // An unreadable request is waited for as well.
    drive([this](HWND) {
        // Rewritten at every idle, so the dialog meets an unreadable request at each poll. That
        // reads as -1 and not 0, so it does not count as an answer, and the wait lasts the full
        // time.
        monitor(u"Printers\\Ports\\000\\IsRequired", u"x");
        return false;
    });
    const DWORD again = dx::messageClock();
    EXPECT_EQ(runDialog(2417), 0);
    EXPECT_EQ(dx::messageClock() - again, kUpdateWaitMilliseconds);
    EXPECT_EQ(piGetUpdateRequest(0), 0);
}

TEST_F(UpdateDialog, CancelWithdrawsTheRequest) {
    StandIn::updating = nullptr;
    int idles = 0;
    drive([&](HWND d) {
        // Cancels after two polls without an answer. The outcome is kUpdateCancelled and not the 0
        // of a failed update, so a caller can tell the two apart, and the request is withdrawn as
        // well.
        if (++idles == 3) {
            PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
            return true;
        }
        return false;
    });
    EXPECT_EQ(runDialog(5023), kUpdateCancelled);
    EXPECT_EQ(piGetUpdateRequest(0), 0);
}

TEST_F(UpdateDialog, WithoutAStartOrAPortTheDialogEndsAtOnce) {
    // A refused start ends the update before the dialog opens, so the idle hook is not called and
    // dialog stays null. The request, set for a monitor that will not come, has to be taken back.
    setMonitorStarter(nullptr);  // the package's own start point: refused
    drive();
    EXPECT_EQ(runDialog(2417), 0);
    EXPECT_EQ(dialog, nullptr) << "no wait";
    EXPECT_EQ(piGetUpdateRequest(0), 0);
    EXPECT_EQ(refusedMonitorStarts().size(), 1u);
    // Without a printer there is no port to ask about, and the update ends before the starter is
    // called, although one is set again.
    view().write32(ds::systemCode("hPrinter"), 0);
    setMonitorStarter(&StandIn::start);
    EXPECT_EQ(runDialog(2417), 0);
    EXPECT_TRUE(StandIn::starts.empty());
}

TEST_F(UpdateDialog, PictureOfTheWaitDialog) {
    // Well above the default, but below the limit of the wait, so that the update still ends with
    // 1.
    StandIn::answerAfter = 5000;
    bool saved = false;
    drive([&](HWND d) {
        if (saved) return false;
        saved = true;
        EXPECT_TRUE(dx::saveWindowPng(d, (pictureDir() / "update-dialog.png").string()));
        WCHAR caption[64] = {};
        GetWindowTextW(d, caption, 64);
        EXPECT_EQ(std::u16string(caption), text(7363));
        EXPECT_EQ(dialogText(d, IDCANCEL), text(7365));
        // The text stands right of the icon drawn at (8, 8).
        RECT r{};
        GetWindowRect(GetDlgItem(d, 8701), &r);
        // GetWindowRect gives screen coordinates. The rectangle is mapped as two points into the
        // dialog's client area, where the icon's position is measured.
        MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_GE(r.left, 8 + GetSystemMetrics(SM_CXICON));
        return false;
    });
    EXPECT_EQ(runDialog(2417), 1);
    EXPECT_TRUE(saved);
}

TEST_F(UpdateDialog, GetTrayStatusRefillsTheListOrSaysItFailed) {
    const HWND list = control(u"LISTBOX", 2416);
    const HWND button = control(u"BUTTON", 2417);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"old"));
    drive();
    // After a good update the handler empties the list and leaves -1 as the result, so that the
    // list is filled anew with the fresh reports. After a failed one, further down, the list keeps
    // its entry and a box with text 7408 says so.
    EXPECT_EQ(click(2417, button), -1);
    EXPECT_EQ(clickAnswer, 1);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0) << "emptied for refilling";
    EXPECT_TRUE(dx::shownMessageBoxes().empty());

    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"old"));
    StandIn::updating = nullptr;  // no answer
    dx::resetMessageBoxes();
    EXPECT_EQ(click(2417, button), 0);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(boxTexts(), std::vector<std::u16string>{text(7408)});
    EXPECT_EQ(dx::shownMessageBoxes()[0].caption, text(7379));
}

TEST_F(UpdateDialog, AutomaticConfigurationAppliesTheUnits) {
    const HWND button = control(u"BUTTON", 5023);
    const HWND paperSource = control(u"COMBOBOX", 2502, CBS_DROPDOWNLIST);
    SendMessageW(paperSource, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"old"));
    view().write32(ds::systemCode("hPaperSource"), static_cast<LONG>(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(paperSource))));
    struct Case {
        const char16_t* updating;
        LONG result;
        std::vector<std::u16string> boxes;
    };
    // A verdict of 0 applies the units in silence, -3 applies them as well but shows text 7421,
    // and -1 applies nothing and shows 7408.
    for (const Case& c : {Case{u"0", -1, {}}, Case{u"-3", -1, {text(7421)}}, Case{u"-1", 0, {text(7408)}}}) {
        SCOPED_TRACE(std::string(c.updating, c.updating + 2));
        // Clears all that the previous case left for the port, which includes the port's name. The
        // next line puts the name back, so the printer's port keeps number 0.
        RegDeleteTreeW(piMonitorRoot(), tree(u"Printers\\Ports\\000").c_str());
        monitor(u"Printers\\Ports\\000", u"C:\\ports\\office.prn");
        SendMessageW(paperSource, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"old"));
        // Both start at 0, so the values expected after a good update, 1 from code 4 and 2 from
        // code 3, have to come from this case.
        view().write32(ds::printerCode("iDuplexUnit"), 0);
        view().write32(ds::printerCode("iDrawerUnit"), 0);
        StandIn::started = false;
        StandIn::updating = c.updating;
        dx::resetMessageBoxes();
        drive();
        EXPECT_EQ(click(5023, button), c.result);
        EXPECT_EQ(boxTexts(), c.boxes);
        const bool applied = c.result == -1;
        EXPECT_EQ(view().read32(ds::printerCode("iDuplexUnit")), applied ? 1 : 0);
        EXPECT_EQ(view().read32(ds::printerCode("iDrawerUnit")), applied ? 2 : 0);
        EXPECT_EQ(view().read32(ds::printerCode("iSetStatusTray1")), applied ? 1 : view().read32(ds::printerCode("iSetStatusTray1")));
        if (applied) {
            EXPECT_EQ(SendMessageW(paperSource, CB_GETCOUNT, 0, 0), 0);
        }
        std::u16string v;
        // Checked for the failed update too: the query is set up before the monitor is started,
        // whatever its verdict is.
        EXPECT_TRUE(piReadMonitorKey(object(0), u"List", v, 512)) << "the query was prepared";
    }
}

TEST_F(UpdateDialog, ANameTooLongIsRefusedWithMessage7419) {
    // The 100 asterisks are 200 characters once escaped, too many for the monitor's name argument.
    // The click is refused before a start or a dialog, with a message of its own instead of the
    // general 7408.
    addPrinter(std::u16string(100, u'*'), u"C:\\ports\\long.prn");
    const HWND button = control(u"BUTTON", 2417);
    drive();
    EXPECT_EQ(click(2417, button), 0);
    EXPECT_EQ(clickAnswer, 1);
    EXPECT_EQ(boxTexts(), std::vector<std::u16string>{text(7419)});
    EXPECT_TRUE(StandIn::starts.empty());
    EXPECT_EQ(dialog, nullptr);
}

TEST_F(UpdateDialog, WithoutTheMonitorOrALockNoDialogRuns) {
    const HWND button = control(u"BUTTON", 2417);
    drive();
    // The lock is held by this very process, which is enough to stop the click, as a second
    // attempt fails within one process too.
    ASSERT_EQ(piLockMonitorUpdate(), 1);  // an update already running
    EXPECT_EQ(click(2417, button), 0);
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(boxTexts(), std::vector<std::u16string>{text(7408)});
    piUnlockMonitorUpdate();
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, tree(u"Application").c_str());
    dx::resetMessageBoxes();
    EXPECT_EQ(click(2417, button), 0);
    EXPECT_EQ(dialog, nullptr);
    EXPECT_TRUE(StandIn::starts.empty());
}

// Another process's update holds the lock file: no dialog, and the user
// hears that nothing was updated.
TEST_F(UpdateDialog, TheLockHeldByAnotherProcessStopsTheUpdate) {
    const HWND button = control(u"BUTTON", 2417);
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    // A real second process is needed: within one process the second attempt fails anyway, which
    // would not show that the lock file keeps others out. One pipe tells the parent that the lock
    // is held, the other tells the child that it may end.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const char held = piLockMonitorUpdate() ? 1 : 0;
        char done = 0;
        // The child keeps the lock by blocking in read until the parent has finished its checks.
        // It leaves through _exit, so that neither the test framework nor the fixture's clean-up
        // runs a second time in the copy.
        const bool ok = write(toParent[1], &held, 1) == 1 && read(toChild[0], &done, 1) == 1;
        _exit(ok ? 0 : 1);
    }
    char held = 0;
    // Blocks until the child has tried to take the lock, so the click below cannot come too early.
    ASSERT_EQ(read(toParent[0], &held, 1), 1);
    EXPECT_EQ(held, 1);
    drive();
    EXPECT_EQ(click(2417, button), 0);
    EXPECT_EQ(dialog, nullptr);
    EXPECT_TRUE(StandIn::starts.empty());
    EXPECT_EQ(boxTexts(), std::vector<std::u16string>{text(7408)});
    const char done = 1;
    EXPECT_EQ(write(toChild[1], &done, 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
}

TEST_F(UpdateDialog, TheTrayDialogsSourceChoiceAndDefaults) {
    const HWND sources = control(u"COMBOBOX", 7504, CBS_DROPDOWNLIST);
    const HWND defaults = control(u"BUTTON", 7508);
    for (LONG data : {0, 2, 6, 9}) {
        const LRESULT at = SendMessageW(sources, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"s"));
        SendMessageW(sources, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
    }
    view().write32(ds::printerCode("iSetStatusTray1"), 4);
    view().write32(ds::printerCode("iSetStatusLCT"), -2);
    const auto raiseOn = [&](LONG id, HWND w, LONG value) {
        uic::ItemEvent e{};
        e.eventId = id;
        e.control = w;
        e.controlId = GetDlgCtrlID(w);
        e.code = uic::IE_VALUECHANGED;
        e.value = value;
        const LONG handled = piPaperItemEvent(ItemCall{page, &e, &host.host(), settings.data()});
        return std::pair<LONG, LONG>{handled, static_cast<LONG>(e.result)};
    };
    struct Case {
        int selection;
        LONG source, size;
    };
    // The size is the tray's index plus one: 4 in Tray1 gives 5, the -2 of LCT gives 0. Source 0
    // reads the bypass entry, set to -2 just before, and source 9 gives 1.
    for (const Case& c : {Case{1, 2, 5}, Case{2, 6, 0}, Case{3, 9, 1}, Case{0, 0, 0}}) {
        SendMessageW(sources, CB_SETCURSEL, static_cast<WPARAM>(c.selection), 0);
        if (c.selection == 0) view().write32(ds::printerCode("iSetStatusBypass"), -2);
        EXPECT_EQ(raiseOn(5103, sources, CBN_SELCHANGE), (std::pair<LONG, LONG>{1, -1}));
        EXPECT_EQ(view().read32(ds::printerCode("iSetStatusPaperSource")), c.source);
        EXPECT_EQ(view().read32(ds::printerCode("iSetStatusPaperSize")), c.size);
    }
    // Opening the list is no choice, so the event is left unhandled.
    EXPECT_EQ(raiseOn(5103, sources, CBN_DROPDOWN).first, 0);

    // A view of the host's defaults, the values the defaults button has to bring back. The loop
    // after it makes sure that 17 differs from them; otherwise restoring could not be told from
    // doing nothing.
    const ds::SettingsView model = ds::hostView(host.host(), host.host().pDefaults);
    for (const DWORD code : {ds::printerCode("iSetStatusTray1"), ds::printerCode("iSetStatusLCT")}) {
        view().write32(code, 17);
        EXPECT_NE(model.read32(code), 17);
    }
    view().write32(ds::printerCode("iSetStatusPaperSource"), 5);
    // Brings back the nine tray entries and empties the source list, whose texts name the papers
    // and would otherwise show the old ones.
    EXPECT_EQ(raiseOn(5106, defaults, 0), (std::pair<LONG, LONG>{1, -1}));
    EXPECT_EQ(SendMessageW(sources, CB_GETCOUNT, 0, 0), 0) << "the source list four ids lower is refilled";
    for (const DWORD code : {ds::printerCode("iSetStatusPaperSource"), ds::printerCode("iSetStatusPaperSize"),
                             ds::printerCode("iSetStatusBypass"), ds::printerCode("iSetStatusBypassManual"),
                             ds::printerCode("iSetStatusTray1"), ds::printerCode("iSetStatusTray2"),
                             ds::printerCode("iSetStatusTray3"), ds::printerCode("iSetStatusTray4"),
                             ds::printerCode("iSetStatusLCT")}) {
        EXPECT_EQ(view().read32(code), model.read32(code)) << code;
    }
}

// With DORVAX_BIN_DIR set to /b/bin the pictures go to /b/test-output/status_monitor, otherwise
// below the system's temporary directory. Existing directories are kept, and a picture of the same
// name can be written again.
std::filesystem::path pictureDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    std::filesystem::path dir =
        (bin ? std::filesystem::path(bin).parent_path() / "test-output" : std::filesystem::temp_directory_path() / "test-output") /
        "status_monitor";
    std::filesystem::create_directories(dir);
    return dir;
}

// A picture of the two lists as the user sees them: a fixture window with a
// tray status list and a paper-source combo box, hooked as the pages hook them.
TEST_F(TrayLists, PictureOfTheTrayLists) {
    addPrinter(u"Office");
    ASSERT_EQ(piFindMonitorPort(view()), 0);
    tray(u"Bypass", u"10", u"0", u"40");
    tray(u"Tray1", u"70", u"0", u"95");
    tray(u"Tray2", u"80", u"4", u"50");
    // The status list reads the reports from the registry, the combo box the indexes from the
    // settings. Both are set to the same papers here, so that the two lists agree in the picture.
    view().write32(ds::printerCode("iSetStatusBypass"), 8);
    view().write32(ds::printerCode("iSetStatusTray1"), 1);
    view().write32(ds::printerCode("iSetStatusTray2"), 5);
    // A dialog-class window: its caption is not drawn inside it.
    DestroyWindow(page);
    // Takes the place of the page made in SetUp, so control() and raise() work on it and TearDown
    // destroys it.
    page = CreateWindowExW(0, u"#32770", text(7347).c_str(), WS_POPUP | WS_CAPTION, 0, 0, 720, 260, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_NE(page, nullptr);
    const HWND listHook = control(u"BUTTON", 2415);
    const HWND list = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_USETABSTOPS, 10, 10,
                                      690, 120, page, reinterpret_cast<HMENU>(2416), nullptr, nullptr);
    const HWND comboHook = control(u"BUTTON", 2501);
    const HWND box = CreateWindowExW(0, u"COMBOBOX", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 10, 140,
                                     260, 160, page, reinterpret_cast<HMENU>(2502), nullptr, nullptr);
    EXPECT_EQ(raise(2415, listHook), 1);
    EXPECT_EQ(raise(2501, comboHook), 1);
    for (UINT source : {7127u, 7128u, 7130u, 7131u, 7132u}) {
        const std::u16string name = text(source);
        SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        SendMessageW(box, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
    }
    SendMessageW(box, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(comboText(box, 2), text(7130) + u" (" + text(7070) + u")");
    // The amount was reported as 95 and appears as 100, since 90 and above count as full.
    EXPECT_EQ(listText(list, 2), text(7130) + u"\t" + text(7070) + u"\t" + text(7137) + u"\t100" + text(7153));
    ShowWindow(page, SW_SHOW);
    EXPECT_TRUE(dx::saveWindowPng(page, (pictureDir() / "tray-lists.png").string()));
}

// A picture of dialog 7500 from the language library's template, its texts
// filled as the core fills a template's "#id" texts, its source combo box
// hooked as item 5110 hooks it and filled with the trays' reports.
LRESULT CALLBACK hiddenSpinner(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }
// Replaces a text such as "#7350" by the string with that id and leaves other texts alone. It
// serves both as a direct call and as an enumeration callback, so the library travels in the
// LPARAM, and it returns TRUE to keep the enumeration going.
BOOL CALLBACK fillTemplateText(HWND w, LPARAM language) {
    WCHAR t[64] = {};
    GetWindowTextW(w, t, 64);
    if (t[0] == u'#') {
        const std::u16string text = languageString(reinterpret_cast<HMODULE>(language), static_cast<UINT>(std::atoi(
                                                          std::string(t + 1, t + std::char_traits<char16_t>::length(t)).c_str())));
        SetWindowTextW(w, text.c_str());
    }
    return TRUE;
}
// TRUE for WM_INITDIALOG lets the dialog manager set the focus; FALSE for other messages leaves
// them to its default handling.
INT_PTR CALLBACK trayDialogProc(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG ? TRUE : FALSE; }

TEST_F(TrayLists, PictureOfTheTrayStatusDialog) {
    // The class must exist before the dialog is created, since creation fails on a template that
    // names an unknown window class. CS_GLOBALCLASS makes it available to a template that comes
    // from another module.
    WNDCLASSW c{};
    c.style = CS_GLOBALCLASS;
    c.lpfnWndProc = &hiddenSpinner;
    c.lpszClassName = u"DORVAXC_4_0_1_13_SPINNER";
    RegisterClassW(&c);  // the core's spinners: hidden in this template
    view().write32(ds::printerCode("iSetStatusBypass"), 8);
    view().write32(ds::printerCode("iSetStatusTray1"), 1);
    view().write32(ds::printerCode("iSetStatusTray2"), 5);
    view().write32(ds::printerCode("iSetStatusTray3"), -2);
    const HWND dialog = CreateDialogParamW(language, MAKEINTRESOURCEW(7500), nullptr, &trayDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    // The dialog's own caption is filled by a separate call, because EnumChildWindows visits the
    // child windows and not the dialog itself.
    fillTemplateText(dialog, reinterpret_cast<LPARAM>(language));
    EnumChildWindows(dialog, &fillTemplateText, reinterpret_cast<LPARAM>(language));
    const HWND hook = GetDlgItem(dialog, 7503);
    uic::ItemEvent e{};
    // Here the event id and the control id differ: event 5110 comes from control 7503, and the
    // combo box hooked is 7504, next to the control and not to the event number.
    e.eventId = 5110;
    e.control = hook;
    e.controlId = 7503;
    e.code = uic::IE_CREATED;
    ASSERT_EQ(piModelItemEvent(ItemCall{dialog, &e, &host.host(), settings.data()}), 1);
    const HWND sources = GetDlgItem(dialog, 7504);
    for (UINT source : {7127u, 7128u, 7130u, 7131u, 7132u}) {
        const std::u16string name = text(source);
        SendMessageW(sources, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
    }
    SendMessageW(sources, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(comboText(sources, 2), text(7130) + u" (" + text(7070) + u")");
    EXPECT_EQ(comboText(sources, 4), text(7132)) << "a tray not reported shows no paper";
    const HWND papers = GetDlgItem(dialog, 7507);
    for (UINT paper : {7069u, 7070u, 7075u, 7078u})
        SendMessageW(papers, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text(paper).c_str()));
    SendMessageW(papers, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(dialogTextOf(dialog, 7508), text(7350));
    ShowWindow(dialog, SW_SHOW);
    EXPECT_TRUE(dx::saveWindowPng(dialog, (pictureDir() / "tray-dialog.png").string()));
    // Unhooks the combo box while its window still exists, as the page does when the item goes
    // away.
    e.code = uic::IE_DESTROY;
    piModelItemEvent(ItemCall{dialog, &e, &host.host(), settings.data()});
    DestroyWindow(dialog);
}

}  // namespace
}  // namespace ps
