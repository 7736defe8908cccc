// The job identity over a tests' HostObject, the real language library and
// an installed printer: the checksum, the spool time in several zones, the
// short printer name, the names a job takes, the client address from a
// stand-in companion program, the StartDoc hand-off over a scripted
// rendering side and the identity kept over ResetDC.
#include "job_identity.h"
#include "status_monitor/status_monitor.h"

#include <dx/clock.h>
#include <dx/handles.h>
#include <dx/messagebox.h>
#include <dx/paths.h>
#include <dx/shell.h>
#include <dx/text.h>
#include <dx/window_system.h>
#include <dxtest/root.h>
#include <settings/job_secrets.h>
#include <settings/model.h>
#include <settings/setting_codes.h>
#include <settingstest/devmode_test_support.h>
#include <win/devmode.h>
#include <win/errors.h>
#include <win/modules.h>
#include <win/registry.h>
#include <win/resources.h>
#include <win/spooler.h>
#include <win/user.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace ps {
namespace {

using Bytes = std::vector<BYTE>;

std::u16string module(const char16_t* name) { return std::u16string(dx::kDriverDirectory) + u"\\" + name; }

// The rendering side as the hand-off sees it.
struct Rendering {
    // All state is static because a SettingsChannel holds plain function pointers with no context
    // argument. It therefore outlives a test, and a test that uses the hand-off calls reset()
    // first.
    static inline Bytes blob;
    static inline int fetches = 0, stores = 0;
    static inline bool failFetch = false;
    // A copy of each blob written, in order, so a test can tell one write from two; `blob` alone
    // shows just the last.
    static inline std::vector<Bytes> stored;
    // An empty blob answers 0, which the hand-off takes as "no settings" and stops before it calls
    // fetch.
    static LONG size(HDC) noexcept { return static_cast<LONG>(blob.size()); }
    static bool fetch(HDC, BYTE* out, LONG n) noexcept {
        // Counted before the refusal below, so a failed fetch counts as an attempt too.
        ++fetches;
        if (failFetch || n != static_cast<LONG>(blob.size())) return false;
        std::memcpy(out, blob.data(), blob.size());
        return true;
    }
    static bool store(HDC, const BYTE* in, LONG n) noexcept {
        ++stores;
        // The written bytes become what the next fetch reads. The hand-off relies on this: the
        // start mark is set on a second fetch and must find the identity that the first store
        // left.
        blob.assign(in, in + n);
        stored.push_back(blob);
        return true;
    }
    static void reset(const Bytes& b) {
        blob = b;
        fetches = stores = 0;
        failFetch = false;
        stored.clear();
    }
};
// Has static storage, since setSettingsChannel keeps the pointer and not a copy.
constexpr SettingsChannel kScripted{Rendering::size, Rendering::fetch, Rendering::store};

// Gives each test a machine root with the package files, the language library, a default set of
// settings, the scripted rendering side and a fixed clock. Tests change `settings` and either fill
// it directly or load it into Rendering for the hand-off.
class JobIdentity : public ::testing::Test {
protected:
    void SetUp() override {
        root.installPackageFiles();
        dx::resetMessageBoxes();
        // Loaded as a data file: its strings and dialogs can be used, but none of its code runs.
        language = LoadLibraryExW(module(u"DORVAXL.DLL").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(language, nullptr);
        host.host().hLangModule = language;
        settings = host.copy();
        previous = setSettingsChannel(&kScripted);
        // A Friday, early enough in the UTC day that a zone west of UTC still has Thursday. The
        // spool time test depends on both.
        dx::setFixedTime(*dx::parseFixedTime("2026-01-02T03:04:05Z"));
    }
    void TearDown() override {
        // Also right when SetUp stopped at its assertion: `previous` is then still null, and null
        // puts the escapes back.
        setSettingsChannel(previous);
        dx::setModalIdleHook(nullptr);
        dx::resetMessageBoxes();
        dx::clearWinExecRecords();
        dx::resetClocksFromEnvironment();
        // Put back here as well as in the test that changes it, because a failed assertion there
        // would leave before its own reset.
        dx::setAnsiCodePage(1252);
        for (HANDLE p : printers) ClosePrinter(p);
        if (language) FreeLibrary(language);
    }

    // Adds a printer of the first model in the table. The handle belongs to the fixture, which
    // closes it in TearDown; callers must not. A failure is recorded and null returned, as a
    // function with a result cannot use ASSERT.
    HANDLE install(const std::u16string& name) {
        HANDLE h = root.addPackagePrinter(ds::kModelTable.rows[0].name, name);
        EXPECT_NE(h, nullptr) << GetLastError();
        if (h) printers.push_back(h);
        return h;
    }
    void use(HANDLE printer, Bytes& b) {
        // The setting has room for 32 bits only, so the handle is stored as its slot number and
        // not as a pointer.
        host.viewOf(b).write32(ds::systemCode("hPrinter"), static_cast<LONG>(dx::handleToSlot(printer)));
    }
    // Made anew on each call, because assigning host.copy() to `settings` can replace the buffer
    // and leave an older view pointing at freed memory.
    ds::SettingsView view() { return host.viewOf(settings); }
    std::string narrow(Bytes& b, DWORD code, DWORD bytes) { return readNarrowSetting(host.viewOf(b), code, bytes); }
    std::string narrow(DWORD code, DWORD bytes) { return narrow(settings, code, bytes); }
    // Reads a string from the language library so that expectations do not depend on its wording;
    // an id that is not there gives an empty text.
    std::u16string string(UINT id) {
        WCHAR buffer[512] = {};
        const int n = LoadStringW(language, id, buffer, 512);
        return std::u16string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    void setServerPort(const char16_t* value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Norva\\KVR\\ServerPort", 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // Written as the key's default value. The size is in bytes and includes the NUL: "80"
        // takes (2 + 1) * 2 = 6.
        const std::u16string v(value);
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                       static_cast<DWORD>((v.size() + 1) * 2));
        RegCloseKey(key);
    }

    // Members are built in declaration order and destroyed in reverse, so the machine root exists
    // before the HostObject and outlives it.
    dxtest::MachineRoot root;
    ds::test::DefaultsHost host{0};
    Bytes settings;
    HMODULE language = nullptr;
    std::vector<HANDLE> printers;
    const SettingsChannel* previous = nullptr;
};

TEST(JobIdentityChecksum, IsCrc16Mcrf4xx) {
    WORD table[256];
    piBuildCrc16Table(table);
    // Entry 1 worked by hand: shift right, and XOR 0x8408 when a 1 falls out. 0x0001 gives 0x8408,
    // 0x4204, 0x2102, 0x1081, 0x8C48, 0x4624, 0x2312 and, after the eighth step, 0x1189.
    EXPECT_EQ(table[1], 0x1189);
    WORD crc = 0;
    const char* check = "123456789";
    EXPECT_EQ(piCrc16(&crc, reinterpret_cast<const BYTE*>(check), 9, table), 0);
    // The published check value of this CRC variant for the nine digits. It would differ with
    // another start value or a final XOR.
    EXPECT_EQ(crc, 0x6F91);
    // Each refusal is provoked alone, so the test does not settle which answer wins when the data
    // is null and the length is below 1.
    EXPECT_EQ(piCrc16(&crc, nullptr, 9, table), -1);
    EXPECT_EQ(piCrc16(&crc, reinterpret_cast<const BYTE*>(check), 0, table), -2);
}

TEST_F(JobIdentity, TheSpoolTimeCarriesTheBiasInForce) {
    struct Row {
        const char* zone;
        // Minutes east of UTC, the opposite sign of the Bias in TIME_ZONE_INFORMATION: 330 here
        // corresponds to a Bias of -330.
        LONG eastOfUtc;
        const char* expected;
    };
    // 03:04:05 plus 330 minutes is 08:34:05 on the same day; minus 300 it is 22:04:05 on the day
    // before, so weekday and date must move too. A bias of zero is written "-0000": the plus sign
    // is for zones east of UTC.
    const Row rows[] = {
        {"UTC+05:30", 330, "@PJL SET SPOOLTIME=\"Fri, 02 Jan 2026 08:34:05 +0530\"\r\n"},
        {"UTC", 0, "@PJL SET SPOOLTIME=\"Fri, 02 Jan 2026 03:04:05 -0000\"\r\n"},
        {"UTC-05:00", -300, "@PJL SET SPOOLTIME=\"Thu, 01 Jan 2026 22:04:05 -0500\"\r\n"},
    };
    for (const Row& r : rows) {
        dx::setTimeZoneOffset(r.eastOfUtc);
        EXPECT_EQ(spoolTimeLine(), r.expected) << r.zone;
    }
    // A zone with daylight saving time: its bias in July includes it.
    TIME_ZONE_INFORMATION eastern{};
    eastern.Bias = 300;
    // With a year of 0 the date is a rule: month 11, weekday 0 (Sunday), first occurrence, at
    // 2:00. The next line means the second Sunday of March.
    eastern.StandardDate = SYSTEMTIME{0, 11, 0, 1, 2, 0, 0, 0};
    eastern.DaylightDate = SYSTEMTIME{0, 3, 0, 2, 2, 0, 0, 0};
    eastern.DaylightBias = -60;
    dx::setTimeZone(eastern);
    EXPECT_EQ(spoolTimeLine(), "@PJL SET SPOOLTIME=\"Thu, 01 Jan 2026 22:04:05 -0500\"\r\n");
    // In July the bias is 300 - 60 = 240 minutes, so 03:04:05 becomes 23:04:05 on Wednesday 1 July
    // with "-0400". Using Bias alone would give 22:04:05 and "-0500".
    dx::setFixedTime(*dx::parseFixedTime("2026-07-02T03:04:05Z"));
    EXPECT_EQ(spoolTimeLine(), "@PJL SET SPOOLTIME=\"Wed, 01 Jul 2026 23:04:05 -0400\"\r\n");
}

TEST_F(JobIdentity, TheShortPrinterNameEndsInItsChecksum) {
    struct Row {
        std::u16string printer;
        std::string namePart;
    };
    const std::u16string forty(40, u'P');
    // One name shorter than the cut, which stays whole, and one longer, which keeps its first 27
    // bytes.
    const Row rows[] = {
        {u"NORVA VX-T710 PS", "NORVA VX-T710 PS"},
        {forty, std::string(27, 'P')},
    };
    for (const Row& r : rows) {
        HANDLE printer = install(r.printer);
        ASSERT_NE(printer, nullptr);
        settings = host.copy();
        use(printer, settings);
        piFillJobIdentity(&host.host(), nullptr, settings.data());
        // The names are plain ASCII, so each unit becomes one byte. The checksum runs over the
        // whole name and not the cut part, which keeps long names with the same first 27 bytes
        // apart.
        const std::string all(r.printer.begin(), r.printer.end());
        WORD table[256], crc = 0;
        piBuildCrc16Table(table);
        piCrc16(&crc, reinterpret_cast<const BYTE*>(all.data()), static_cast<LONG>(all.size()), table);
        char suffix[8];
        // Four digits with leading zeros, so the suffix has a fixed length of five with its
        // backslash.
        std::snprintf(suffix, sizeof suffix, "\\%04X", crc);
        EXPECT_EQ(narrow(ds::devmodeCode("szDriverName"), 68), r.namePart + suffix);
    }
    // `settings` still holds the last row's result: 27 bytes of name, a backslash and four digits
    // make 32.
    EXPECT_EQ(narrow(ds::devmodeCode("szDriverName"), 68).size(), 32u);  // the 40-character name
}

TEST_F(JobIdentity, TheSamplePrintersShortNameIsFixed) {
    HANDLE printer = install(u"NORVA VX-T710 PS");
    use(printer, settings);
    piFillJobIdentity(&host.host(), nullptr, settings.data());
    // A literal, unlike the test above, which computes its expectation with piCrc16 itself and
    // would follow a change in it. The checksum 0x89E also shows the leading zero being kept.
    EXPECT_EQ(narrow(ds::devmodeCode("szDriverName"), 68), "NORVA VX-T710 PS\\089E");
}

// Under code page 932 a double-byte character starting at byte 26 is not
// split: the name part keeps 26 bytes.
TEST_F(JobIdentity, ADoubleByteCharacterAtTheCutIsKeptWhole) {
    ASSERT_TRUE(dx::setAnsiCodePage(932));
    // The first character after the 26 letters takes bytes 26 and 27 in this code page, so a cut
    // at 27 would keep its lead byte alone.
    const std::u16string name = std::u16string(26, u'N') + u"\u65e5\u672c" + u"tail";
    HANDLE printer = install(name);
    use(printer, settings);
    piFillJobIdentity(&host.host(), nullptr, settings.data());
    const std::string shortName = narrow(ds::devmodeCode("szDriverName"), 68);
    EXPECT_EQ(shortName.substr(0, 27), std::string(26, 'N') + "\\");
    // 26 bytes of name plus the five of the suffix.
    EXPECT_EQ(shortName.size(), 31u);
    EXPECT_EQ(cutOfDriverName(std::string(26, 'N') + "\x93\xfa"), 26u);
    // Here the character takes bytes 25 and 26 and ends just before the usual cut, so nothing is
    // split and 27 stands.
    EXPECT_EQ(cutOfDriverName(std::string(25, 'N') + "\x93\xfaXYZ"), 27u);
    // A document name with a double-byte character asks with the dialog.
    std::u16string docName = u"\u65e5\u672c report";
    // DOCINFOW only points at the name, so the string has to stay alive and unchanged while `doc`
    // is in use.
    DOCINFOW doc{sizeof(DOCINFOW), docName.c_str(), nullptr, nullptr, 0};
    EXPECT_EQ(piHasDoubleByteChar(docName.c_str(), static_cast<int>(docName.size())), 1);
    int dialogs = 0;
    dx::setModalIdleHook([&](HWND d) {
        // Control 8613 tells the job control dialog from other modal windows. The hook just counts
        // and leaves the dialog alone.
        if (GetDlgItem(d, 8613) != nullptr) ++dialogs;
        return false;
    });
    dx::scriptMessageBoxAnswers({IDCANCEL});
    piFillJobIdentity(&host.host(), &doc, settings.data());
    EXPECT_EQ(dialogs, 1);
    dx::setAnsiCodePage(1252);
    // Code page 1252 has no lead bytes, so the same name no longer counts as double-byte.
    EXPECT_EQ(piHasDoubleByteChar(docName.c_str(), static_cast<int>(docName.size())), 0);
}

TEST_F(JobIdentity, NamesComeFromTheLoginAndTheDocumentUnlessSaved) {
    std::u16string docName = u"Quarterly\r\n@PJL \"report\"";
    DOCINFOW doc{sizeof(DOCINFOW), docName.c_str(), nullptr, nullptr, 0};
    piFillJobIdentity(&host.host(), &doc, settings.data());
    // The line break and the quotes are gone. In a PJL line a quote would end the string and a
    // line break the command, so the rest of the name would be read as a command of its own.
    EXPECT_EQ(narrow(ds::devmodeCode("szJobName"), 164), "Quarterly@PJL report");
    EXPECT_EQ(narrow(ds::devmodeCode("szUserName"), 164), loginName());
    EXPECT_NE(narrow(ds::devmodeCode("szStartTime"), 112).find("@PJL SET SPOOLTIME="), std::string::npos);
    EXPECT_EQ(view().read32(ds::devmodeCode("iIPAddressEnable")), 0);

    // Always this ID: the saved names stay; empty ones read "unknown".
    writeUseAlwaysThisId(view(), 1);
    // The choice is stored under the user's model key and not in the settings, so it still holds
    // after they are replaced by a fresh copy.
    settings = host.copy();
    writeNarrowSetting(view(), ds::devmodeCode("szUserName"), 164, "kept");
    piFillJobIdentity(&host.host(), &doc, settings.data());
    EXPECT_EQ(narrow(ds::devmodeCode("szUserName"), 164), "kept");
    // Only the user name was saved. The empty job name takes the "unknown" string although a
    // document name is at hand.
    EXPECT_EQ(widen(narrow(ds::devmodeCode("szJobName"), 164)), string(7308));
    // The fresh copy was never given this value by the test; filling the identity brings it in
    // from the user's key.
    EXPECT_EQ(view().read32(ds::devmodeCode("iUseIDAlways")), 1);
    settings = host.copy();
    piFillJobIdentity(&host.host(), &doc, settings.data());
    EXPECT_EQ(widen(narrow(ds::devmodeCode("szUserName"), 164)), string(7307));
}

TEST_F(JobIdentity, AskingTheUserRunsTheDialogThatMustBeAnswered) {
    view().write32(ds::devmodeCode("iQueryConfidential"), 1);
    std::u16string docName = u"Asked";
    DOCINFOW doc{sizeof(DOCINFOW), docName.c_str(), nullptr, nullptr, 0};
    int shown = 0;
    dx::setModalIdleHook([&](HWND d) {
        // The short circuit keeps other windows from being counted. On the first pass `shown` goes
        // from 0 to 1 and the texts are typed; on the second it goes to 2 and the hook stays out
        // of the way.
        if (GetDlgItem(d, 8613) == nullptr || shown++ > 0) return false;
        SetDlgItemTextW(d, 8615, u"Typed job");
        SetDlgItemTextW(d, 8610, u"86420");
        return true;
    });
    piFillJobIdentity(&host.host(), &doc, settings.data());
    EXPECT_EQ(shown, 2);  // acted once, then left alone: Cancel ignored, Enter is OK
    // What the user typed replaces the document name "Asked", so the dialog runs after the names
    // are filled in and its answer is the last word.
    EXPECT_EQ(narrow(ds::devmodeCode("szJobName"), 164), "Typed job");
    EXPECT_EQ(narrow(ds::devmodeCode("szAccountNumber"), 12), "86420");
}

// The companion program's stand-in makes its two windows; the address
// then carries the server's port.
TEST_F(JobIdentity, TheClientAddressComesFromTheCompanionProgram) {
    struct Row {
        const char16_t* port;
        const char16_t* ip;
        const char16_t* pc;
        bool windows;
        std::string address;
    };
    // Only the first row succeeds. The others each spoil one thing: the port is zero, too long or
    // absent, the windows never appear, or one text holds a character outside its allowed set. One
    // bad text drops both, even when the other is good.
    const Row rows[] = {
        {u"80", u"192.168.0.5", u"DESK-01", true, "192.168.0.5:80"},
        {u"0", u"192.168.0.5", u"DESK-01", true, ""},
        {u"123456", u"192.168.0.5", u"DESK-01", true, ""},
        {nullptr, u"192.168.0.5", u"DESK-01", true, ""},
        {u"80", u"192.168.0.5", u"DESK-01", false, ""},
        {u"80", u"192.168.0.5 & del", u"DESK-01", true, ""},
        {u"80", u"192.168.0.5", u"DESK\"01", true, ""},
    };
    static std::vector<HWND> made;
    // Static because the window procedure is a lambda without captures, the only kind that
    // converts to a function pointer; it could not reach an ordinary local.
    static int closes = 0;
    WNDCLASSW c{};
    c.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept -> LRESULT {
        if (m == WM_CLOSE) {
            ++closes;
            // The window must really go away: mode 1 of piWaitHelperWindows waits until neither
            // window exists.
            DestroyWindow(w);
            return 0;
        }
        return DefWindowProcW(w, m, wp, lp);
    };
    c.lpszClassName = u"DORVAXZ.IP";
    RegisterClassW(&c);
    c.lpszClassName = u"DORVAXZ.PC";
    RegisterClassW(&c);
    dx::followMessageClock(true);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.address + " port " + (r.port ? std::string(r.port, r.port + std::char_traits<char16_t>::length(r.port)) : "none"));
        // Removes the port of the row before, which the row without a port would otherwise
        // inherit.
        RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Norva\\KVR");
        if (r.port) setServerPort(r.port);
        closes = 0;
        dx::clearWinExecRecords();
        const std::u16string ip = r.ip, pc = r.pc;
        const bool windows = r.windows;
        dx::setWinExecStandIn(module(u"DORVAXZ.EXE"), [ip, pc, windows](std::u16string_view args) {
            EXPECT_EQ(args, u"/IP /PC");
            // The program starts but shows nothing, so the wait for both windows has to run out.
            if (!windows) return;
            // The texts travel as window captions. The windows are never shown; they are found by
            // class name.
            CreateWindowExW(0, u"DORVAXZ.IP", ip.c_str(), WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
            CreateWindowExW(0, u"DORVAXZ.PC", pc.c_str(), WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        });
        settings = host.copy();
        piFillJobIdentity(&host.host(), nullptr, settings.data());
        EXPECT_EQ(narrow(ds::devmodeCode("szIPAddress"), 52), r.address);
        EXPECT_EQ(view().read32(ds::devmodeCode("iIPAddressEnable")), r.address.empty() ? 0 : 1);
        if (!r.address.empty()) {
            EXPECT_EQ(narrow(ds::devmodeCode("szPCName"), 32), "DESK-01");
            // One WM_CLOSE for each window: the reader closes both after taking their texts.
            EXPECT_EQ(closes, 2);
            const auto runs = dx::winExecRecords();
            ASSERT_EQ(runs.size(), 1u);
            EXPECT_EQ(runs[0].commandLine, u"\"" + module(u"DORVAXZ.EXE") + u"\" /IP /PC");
        }
        // A row refused before the windows were read can leave them open, and the next row would
        // then find old windows under the same classes.
        for (HWND w : {FindWindowW(u"DORVAXZ.IP", nullptr), FindWindowW(u"DORVAXZ.PC", nullptr)}) {
            if (w) DestroyWindow(w);
        }
    }
    // Without a stand-in the program is not there: WinExec answers 2 twice.
    setServerPort(u"80");
    dx::clearWinExecRecords();
    settings = host.copy();
    piFillJobIdentity(&host.host(), nullptr, settings.data());
    EXPECT_EQ(view().read32(ds::devmodeCode("iIPAddressEnable")), 0);
    const auto runs = dx::winExecRecords();
    // The start is tried a second time before the address is given up; 2 is the answer of WinExec
    // for a file not found.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].answer, 2u);
    dx::followMessageClock(false);
}

// --- The hand-off -------------------------------------------------------------

TEST_F(JobIdentity, APlaybackJobIsOnlyMarkedAsStarted) {
    // Finish type 2 makes sendIdentity skip the status checks and the filling, but it still writes
    // the blob back. Marking the start fetches and stores once more, hence two of each below.
    view().write32(ds::systemCode("iJobFinishType"), 2);
    Rendering::reset(settings);
    std::u16string docName = u"Replayed";
    DOCINFOW doc{sizeof(DOCINFOW), docName.c_str(), nullptr, nullptr, 0};
    EXPECT_EQ(piSendJobIdentity(nullptr, nullptr, &host.host(), &doc), 1);
    EXPECT_EQ(Rendering::fetches, 2);
    EXPECT_EQ(Rendering::stores, 2);
    Bytes out = Rendering::blob;
    EXPECT_EQ(narrow(out, ds::devmodeCode("szJobName"), 164), "");
    EXPECT_EQ(host.viewOf(out).read32(ds::devmodeCode("fStartDocPost")), 1);
}

TEST_F(JobIdentity, AnImpossibleBookletCancelsOnceAndIsCleared) {
    view().write32(ds::devmodeCode("PamphletCheck"), 1);
    HANDLE printer = install(u"Office printer");
    Rendering::reset(settings);
    // The box gets no scripted answer, and any answer but 2 from piShowPrinterStatus stops the
    // job.
    EXPECT_EQ(piSendJobIdentity(printer, nullptr, &host.host(), nullptr), -1);
    EXPECT_EQ(dx::shownMessageBoxes().size(), 1u);
    ASSERT_EQ(Rendering::stored.size(), 1u);  // no mark after a cancel
    Bytes out = Rendering::blob;
    // The request is cleared before the answer is looked at, and the blob is stored even on a
    // veto, so the next StartDoc with these settings does not ask again.
    EXPECT_EQ(host.viewOf(out).read32(ds::devmodeCode("PamphletCheck")), 0);
    EXPECT_EQ(host.viewOf(out).read32(ds::devmodeCode("fStartDocPost")), 0);
}

// The status monitor reports the printer as not printable: Cancel in its
// warning vetoes the job; OK prints anyway and starts the monitor for it.
TEST_F(JobIdentity, TheStatusMonitorCanVetoTheJob) {
    auto setDefault = [](HKEY hive, const std::u16string& key, const std::u16string& value) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(hive, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
        RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * 2));
        RegCloseKey(k);
    };
    const std::u16string tree = u"Software\\Norva\\Lumvisor\\3.0\\";
    piForgetMonitorRoot();
    clearRefusedMonitorStarts();
    setDefault(HKEY_LOCAL_MACHINE, tree + u"Application\\LongPathName", u"C:\\Lumvisor\\smon.exe");
    setDefault(HKEY_CURRENT_USER, tree + u"Current", u"1");
    HANDLE printer = install(u"Office printer");
    // Needed before the port is looked up, since piFindMonitorPort gets nothing but the settings.
    use(printer, settings);
    const LONG port = piFindMonitorPort(view());
    ASSERT_GE(port, 0);
    setDefault(piMonitorRoot(), tree + piPortPath(port) + u"\\Status\\IsWriting", u"0");
    setDefault(piMonitorRoot(), tree + piPortPath(port) + u"\\Status\\IsPrintable", u"0");
    std::u16string docName = u"Vetoed";
    DOCINFOW doc{sizeof(DOCINFOW), docName.c_str(), nullptr, nullptr, 0};
    // Cancel has to come first: the list of refused starts is not emptied between the passes, so
    // an OK before it would leave one entry where none is expected.
    for (const INT button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        Rendering::reset(settings);
        dx::resetMessageBoxes();
        dx::scriptMessageBoxAnswers({button});
        // The hand-off goes on when piShowPrinterStatus answers 2. That is its own code for "print
        // anyway" and not IDCANCEL, which has the same value; the button that leads to it is OK.
        EXPECT_EQ(piSendJobIdentity(printer, nullptr, &host.host(), &doc), button == IDOK ? 1 : -1);
        EXPECT_EQ(dx::shownMessageBoxes().size(), 1u);
        Bytes out = Rendering::blob;
        EXPECT_EQ(narrow(out, ds::devmodeCode("szJobName"), 164), button == IDOK ? "Vetoed" : "");
        EXPECT_EQ(refusedMonitorStarts().size(), button == IDOK ? 1u : 0u);
    }
    piForgetMonitorRoot();
}

TEST_F(JobIdentity, AFailedFetchWritesNothingBack) {
    Rendering::reset(settings);
    Rendering::failFetch = true;
    // Both the identity step and the start mark find nothing to work on, and the job still goes
    // on: only a veto answers -1.
    EXPECT_EQ(piSendJobIdentity(nullptr, nullptr, &host.host(), nullptr), 1);
    EXPECT_EQ(Rendering::stores, 0);
    Rendering::reset(Bytes{});
    EXPECT_EQ(piSendJobIdentity(nullptr, nullptr, &host.host(), nullptr), 1);
    // A size of 0 ends the attempt before the fetch function is called.
    EXPECT_EQ(Rendering::fetches, 0);
    // Settings of a wrong size: written back untouched, the job goes on.
    Rendering::reset(Bytes(37, 0xAB));
    EXPECT_EQ(piSendJobIdentity(nullptr, nullptr, &host.host(), nullptr), 1);
    EXPECT_EQ(Rendering::blob, Bytes(37, 0xAB));
}

TEST_F(JobIdentity, TheHandOffFillsTheIdentityAndMarksTheStart) {
    Rendering::reset(settings);
    std::u16string docName = u"Dorvax sample document";
    DOCINFOW doc{sizeof(DOCINFOW), docName.c_str(), nullptr, nullptr, 0};
    EXPECT_EQ(piSendJobIdentity(nullptr, nullptr, &host.host(), &doc), 1);
    // One store for the identity and one for the mark. Both show in the final blob because the
    // second step starts from what the first one wrote.
    EXPECT_EQ(Rendering::stores, 2);
    Bytes out = Rendering::blob;
    EXPECT_EQ(narrow(out, ds::devmodeCode("szJobName"), 164), "Dorvax sample document");
    EXPECT_EQ(host.viewOf(out).read32(ds::devmodeCode("fStartDocPost")), 1);
}

// --- ResetDC ------------------------------------------------------------------

TEST_F(JobIdentity, AResetDcAfterStartDocKeepsTheIdentity) {
    // Runs the same ResetDC on a started and a not yet started job; only the first may keep its
    // identity.
    for (LONG started : {1, 0}) {
        SCOPED_TRACE(started);
        Bytes job = host.copy();
        const ds::SettingsView j = host.viewOf(job);
        j.write32(ds::devmodeCode("fStartDocPost"), started);
        writeNarrowSetting(j, ds::devmodeCode("szUserName"), 164, "alice");
        writeNarrowSetting(j, ds::devmodeCode("szPinNumber"), 12, "73519");
        writeNarrowSetting(j, ds::devmodeCode("szAccountNumber"), 12, "86420");
        writeNarrowSetting(j, ds::devmodeCode("szStartTime"), 112, "@PJL SET SPOOLTIME=\"x\"\r\n");
        Rendering::reset(job);
        // The application's new DEVMODE: its own names, landscape.
        Bytes fresh = host.copy();
        const ds::SettingsView f = host.viewOf(fresh);
        writeNarrowSetting(f, ds::devmodeCode("szUserName"), 164, "bob");
        writeNarrowSetting(f, ds::devmodeCode("szPinNumber"), 12, "11111");
        // ResetDC passes a pointer to the DEVMODE pointer, so the input size given below is that
        // of a pointer and not of the DEVMODE.
        BYTE* in = fresh.data();
        BYTE* out = nullptr;
        HDC dc = reinterpret_cast<HDC>(static_cast<UINT_PTR>(0x1234));
        ASSERT_EQ(piKeepJobIdentityOnResetDC(&host.host(), nullptr, dc, 3, sizeof in, &in, sizeof out, &out), 1);
        ASSERT_NE(out, nullptr);
        // Copied at once, because `out` points into memory owned by the hand-off, which frees it
        // at event 4 for this DC.
        Bytes replaced(out, out + job.size());
        EXPECT_EQ(narrow(replaced, ds::devmodeCode("szUserName"), 164), started ? "alice" : "bob");
        EXPECT_EQ(narrow(replaced, ds::devmodeCode("szPinNumber"), 12), started ? "73519" : "11111");
        // The application's DEVMODE has no account number. Before the start the merge therefore
        // empties the job's; after it the job's own number is copied back over the merged value.
        EXPECT_EQ(narrow(replaced, ds::devmodeCode("szAccountNumber"), 12), started ? "86420" : "");
        // Another DC's RESETDCPOST frees nothing of this one's.
        HDC other = reinterpret_cast<HDC>(static_cast<UINT_PTR>(0x5678));
        EXPECT_EQ(piKeepJobIdentityOnResetDC(&host.host(), nullptr, other, 4, sizeof in, &in, 0, nullptr), 1);
        // Reads through the original pointer to show the block is still there after the other DC's
        // event; the next line then frees it.
        EXPECT_EQ(out[0], replaced[0]);
        EXPECT_EQ(piKeepJobIdentityOnResetDC(&host.host(), nullptr, dc, 4, sizeof in, &in, 0, nullptr), 1);
    }
}

TEST_F(JobIdentity, APublicDevmodeAtResetDcGivesItsOrientation) {
    Rendering::reset(host.copy());
    // A DEVMODEW with its public part alone, built at fixed offsets: version at 64, size at 68,
    // driver extra at 70, fields at 72 and orientation at 76. With no driver extra there are no
    // private settings to merge.
    Bytes application(220, 0);
    const WORD size = 220, extra = 0;
    std::memcpy(application.data() + 68, &size, 2);
    std::memcpy(application.data() + 70, &extra, 2);
    const DWORD fields = 0x1;  // DM_ORIENTATION
    std::memcpy(application.data() + 72, &fields, 4);
    const short landscape = 2;
    std::memcpy(application.data() + 76, &landscape, 2);
    const WORD version = 0x401;
    std::memcpy(application.data() + 64, &version, 2);
    BYTE* in = application.data();
    BYTE* out = nullptr;
    HDC dc = reinterpret_cast<HDC>(static_cast<UINT_PTR>(0x99));
    ASSERT_EQ(piKeepJobIdentityOnResetDC(&host.host(), nullptr, dc, 3, sizeof in, &in, sizeof out, &out), 1);
    short orientation = 0;
    // The block handed out starts with the public part, so the orientation lies at the same offset
    // as in the input.
    std::memcpy(&orientation, out + 76, 2);
    EXPECT_EQ(orientation, 2);
    EXPECT_EQ(piKeepJobIdentityOnResetDC(&host.host(), nullptr, dc, 4, sizeof in, &in, 0, nullptr), 1);
    // Too small to hold a pointer, other events: nothing.
    EXPECT_EQ(piKeepJobIdentityOnResetDC(&host.host(), nullptr, dc, 3, 3, &in, sizeof out, &out), 0);
    EXPECT_EQ(piKeepJobIdentityOnResetDC(&host.host(), nullptr, dc, 7, sizeof in, &in, sizeof out, &out), 0);
    // A page the journal player plays back keeps its own DEVMODE.
    const DWORD marked = 0x00600001;
    std::memcpy(application.data() + 72, &marked, 4);
    std::memcpy(application.data() + offsetof(DEVMODEW, dmDisplayFlags), "ZEL ", 4);
    std::memcpy(application.data() + offsetof(DEVMODEW, dmDisplayFrequency), "DSPL", 4);
    out = nullptr;
    EXPECT_EQ(piKeepJobIdentityOnResetDC(&host.host(), nullptr, dc, 3, sizeof in, &in, sizeof out, &out), 0);
    // The page is recognised before anything is fetched, so the output pointer is not touched.
    EXPECT_EQ(out, nullptr);
    // Takes the two display bits away again. With the marker still in force the next call would
    // answer 0 and never reach the failing fetch.
    std::memcpy(application.data() + 72, &fields, 4);
    // A failed fetch fails the ResetDC.
    Rendering::failFetch = true;
    EXPECT_EQ(piKeepJobIdentityOnResetDC(&host.host(), nullptr, dc, 3, sizeof in, &in, sizeof out, &out), -1);
}

}  // namespace
}  // namespace ps

namespace ps {
namespace {

// The one function that keeps the PIN and account number out of defaults.
TEST(JobSecrets, BothAreClearedAndNothingElse) {
    ds::test::DefaultsHost host{0};
    std::vector<BYTE> settings = host.copy();
    const ds::SettingsView s = host.viewOf(settings);
    writeNarrowSetting(s, ds::devmodeCode("szPinNumber"), 12, "73519");
    writeNarrowSetting(s, ds::devmodeCode("szAccountNumber"), 12, "86420");
    writeNarrowSetting(s, ds::devmodeCode("szUserName"), 164, "alice");
    // The defaults with only the user name changed. Comparing whole blobs proves that the two
    // secrets are back to their default bytes and that no other byte moved.
    std::vector<BYTE> expected = host.copy();
    writeNarrowSetting(host.viewOf(expected), ds::devmodeCode("szUserName"), 164, "alice");
    // A part too short to hold the fields leaves them.
    ds::clearJobSecrets(settings.data(), ds::devmodeField("szPinNumber").offset + 4);
    EXPECT_EQ(readNarrowSetting(s, ds::devmodeCode("szPinNumber"), 12), "73519");
    // The length now reaches up to the printer block, which takes in both fields.
    ds::clearJobSecrets(settings.data(), host.host().iPrinterBlockOffset);
    EXPECT_EQ(settings, expected);
}

}  // namespace
}  // namespace ps
