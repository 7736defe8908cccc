// The spooler plug-in interface through copies of the output hooks whose
// string 1000 names one of the tests' own plug-ins: loading, the table of
// spooler functions, the document handle and a binding shared by threads.
#include "plugin.h"
#include "test_stream.h"

#include <dxtest/root.h>
#include <win/errors.h>
#include <win/modules.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace outhooks;
using namespace outhooks::testing;

namespace {

// One report from a plug-in. The count stays 0 for every entry except SPLWritePrinter, so adding
// it up over a list of calls gives the bytes written.
struct PluginCall {
    HMODULE plugin;
    std::string entry;
    HANDLE handle;
    DWORD count;  // bytes of an SPLWritePrinter call
};

// Guards both the call list and the table, since hooks running on several threads may report at
// once.
std::mutex g_callsLock;
std::vector<PluginCall> g_calls;
SpoolerPluginTable g_table{};  // the last table an SPLStartDoc was handed

// Hands out a copy, so a test can walk the list without holding the lock while plug-ins go on
// reporting.
std::vector<PluginCall> calls() {
    std::lock_guard lock(g_callsLock);
    return g_calls;
}

void clearCalls() {
    std::lock_guard lock(g_callsLock);
    g_calls.clear();
}

std::vector<std::string> entriesOf(const std::vector<PluginCall>& list) {
    std::vector<std::string> names;
    for (const PluginCall& c : list) names.push_back(c.entry);
    return names;
}

}  // namespace

// The plug-ins report here (found by name at run time).
extern "C" __attribute__((visibility("default"))) void outhooksPluginCall(HMODULE plugin, const char* entry,
                                                                          HANDLE handle, const void* detail) noexcept {
    std::lock_guard lock(g_callsLock);
    PluginCall call{plugin, entry, handle, 0};
    // What detail points at depends on the entry: a whole table for SPLStartDoc, a DWORD byte
    // count for SPLWritePrinter. It is left unread for any other entry. The contents are copied,
    // so nothing here relies on the pointer after the call.
    if (call.entry == "SPLStartDoc") std::memcpy(&g_table, detail, sizeof g_table);
    if (call.entry == "SPLWritePrinter") std::memcpy(&call.count, detail, sizeof call.count);
    g_calls.push_back(call);
}

namespace {

using StartDoc = HANDLE (*)(HANDLE, DWORD) noexcept;
using Write = BOOL (*)(HANDLE, LPVOID, DWORD, LPDWORD) noexcept;
using SessionCall = BOOL (*)(HANDLE) noexcept;
using Close = void (*)(HANDLE) noexcept;

// The directory is 43 characters long; a 12-character file name such as DXOHEDGE.DLL brings a
// module's path to the 55 that the length test counts on.
constexpr char16_t kDriverDir[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";

// The long plug-in names of DXOHEDGE.DLL and DXOHLONG.DLL: with the 55
// characters of those modules' paths they make 258 and 259.
std::u16string longName(size_t length) { return u"PLUGIN" + std::u16string(length - 10, u'X') + u".DLL"; }

// One copy of the output hooks, loaded as the generator loads DORVAXS.DLL.
struct Hooks {
    explicit Hooks(const char16_t* file) : module(LoadLibraryW((kDriverDir + std::u16string(file)).c_str())) {}
    ~Hooks() {
        if (module) FreeLibrary(module);
    }
    Hooks(const Hooks&) = delete;
    Hooks& operator=(const Hooks&) = delete;
    template <class F>
    F entry(const char* name) const {
        // The cast can't check anything: F must match the export's real signature, and the name
        // must be one the module exports, or the call through the result is undefined.
        return reinterpret_cast<F>(GetProcAddress(module, name));
    }
    HANDLE startDoc(HANDLE printer, DWORD job) const { return entry<StartDoc>("DrvSplStartDoc")(printer, job); }
    // Works on a copy because the export takes a non-const buffer. The answer is true only when
    // the call succeeded and the reported count equals the whole stream, so a short write counts
    // as a failure.
    BOOL write(HANDLE session, const Bytes& bytes) const {
        DWORD written = 0;
        Bytes copy = bytes;
        return entry<Write>("DrvSplWritePrinter")(session, copy.data(), static_cast<DWORD>(copy.size()), &written) &&
               written == bytes.size();
    }
    BOOL call(const char* name, HANDLE session) const { return entry<SessionCall>(name)(session); }
    void close(HANDLE session) const { entry<Close>("DrvSplClose")(session); }

    HMODULE module;
};

// Gives each test its own machine root with one printer installed and open. Which copy of the
// hooks runs is chosen in the test through Hooks, not by the printer's driver files.
class Plugin : public ::testing::Test {
protected:
    void SetUp() override {
        root.installPackageFiles();
        // The call list is global and outlives a fixture, so reports left by an earlier test must
        // go before this one counts its own.
        clearCalls();
        fs::create_directories(root.path() / "c/out");
        HANDLE added = root.addPrinter(u"NORVA Test PS", {u"DORVAXS.DLL", u"DORVAXS.DLL", u"DORVAXS.DLL"}, printerName);
        ASSERT_NE(added, nullptr) << GetLastError();
        ClosePrinter(added);
        printer = openPrinter();
        ASSERT_NE(printer, nullptr);
    }
    void TearDown() override {
        if (printer) ClosePrinter(printer);
    }

    HANDLE openPrinter() {
        HANDLE h = nullptr;
        PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
        return OpenPrinterW(printerName.data(), &h, &use) ? h : nullptr;
    }
    // Starts the spooler's own document on the fixture's printer and answers its job number, 0 on
    // failure. The strings are local copies because DOC_INFO_1W takes non-const pointers.
    DWORD startJob(const char16_t* output) {
        std::u16string doc(u"doc"), file(output), raw(u"RAW");
        DOC_INFO_1W di{doc.data(), file.data(), raw.data()};
        return StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&di));
    }
    // A file that doesn't exist reads as an empty string, so comparing with a non-empty expected
    // text also proves that the file was made.
    std::string output(const char* relative) {
        std::ifstream in(root.path() / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A one-page document through the hooks; the job's output file holds
    // what reached the spooler.
    struct Results {
        BOOL startPage, endPage, endDoc;
    };
    // The hooks' session lies inside a spooler document: the job is started first and ended only
    // after the session is closed. The page and end results are returned rather than checked,
    // because they differ with the plug-in in use; the write must succeed in every case.
    Results printOnePage(const Hooks& hooks, const Bytes& stream) {
        const DWORD job = startJob(u"C:\\out\\job.prn");
        EXPECT_NE(job, 0u);
        HANDLE session = hooks.startDoc(printer, job);
        EXPECT_NE(session, nullptr);
        Results r{};
        r.startPage = hooks.call("DrvSplStartPage", session);
        EXPECT_TRUE(hooks.write(session, stream));
        r.endPage = hooks.call("DrvSplEndPage", session);
        r.endDoc = hooks.call("DrvSplEndDoc", session);
        hooks.close(session);
        EXPECT_TRUE(EndDocPrinter(printer));
        return r;
    }

    dxtest::MachineRoot root;
    std::u16string printerName = u"NORVA Test";
    HANDLE printer = nullptr;
};

// The first 5 bytes go straight out, the 10 of "[captured]" are held back as stream 1, and the
// replay puts them before the last 10, giving 25 bytes in all. The replay uses header() because
// its argument is a stream number, not a payload length.
const Bytes kJob = data("%!PS\n") + record(pscore::kSpoolCaptureBegin) + data("[captured]") + record(pscore::kSpoolCaptureEnd) +
                   header(pscore::kSpoolStreamReplay, 1) + data("\nshowpage\n");
constexpr char kJobOutput[] = "%!PS\n[captured]\nshowpage\n";

TEST_F(Plugin, ThePlaceholderNameLoadsNoPluginAndTheJobGoesToWritePrinter) {
    Hooks hooks(u"DORVAXS.DLL");
    ASSERT_NE(hooks.module, nullptr);
    const Results r = printOnePage(hooks, kJob);
    EXPECT_TRUE(r.startPage);
    EXPECT_TRUE(r.endPage);
    EXPECT_TRUE(r.endDoc);
    EXPECT_EQ(output("c/out/job.prn"), kJobOutput);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(GetModuleHandleW(u"DXSPLPLG.DLL"), nullptr);
}

TEST_F(Plugin, TheTableHoldsTheSpoolersOwnFunctionsInOrder) {
    Hooks hooks(u"DXOHPLUG.DLL");
    ASSERT_NE(hooks.module, nullptr);
    // Opening a session is enough to have the table handed over. Nothing is printed, so 7 need not
    // come from startJob.
    HANDLE session = hooks.startDoc(printer, 7);
    ASSERT_NE(session, nullptr);
    hooks.close(session);

    EXPECT_EQ(g_table.size, sizeof(SpoolerPluginTable));
    const void* const expected[] = {
        reinterpret_cast<void*>(&AbortPrinter),       reinterpret_cast<void*>(&AddFormW),
        reinterpret_cast<void*>(&AddJobW),            reinterpret_cast<void*>(&ClosePrinter),
        reinterpret_cast<void*>(&DeleteFormW),        reinterpret_cast<void*>(&DeletePrinter),
        reinterpret_cast<void*>(&DeletePrinterDataW), reinterpret_cast<void*>(&EndDocPrinter),
        reinterpret_cast<void*>(&EndPagePrinter),     reinterpret_cast<void*>(&EnumFormsW),
        reinterpret_cast<void*>(&EnumJobsW),          reinterpret_cast<void*>(&EnumPrinterDataW),
        reinterpret_cast<void*>(&GetFormW),           reinterpret_cast<void*>(&GetJobW),
        reinterpret_cast<void*>(&GetPrinterW),        reinterpret_cast<void*>(&GetPrinterDataW),
        reinterpret_cast<void*>(&GetPrinterDriverW),  reinterpret_cast<void*>(&ReadPrinter),
        reinterpret_cast<void*>(&ResetPrinterW),      reinterpret_cast<void*>(&ScheduleJob),
        reinterpret_cast<void*>(&SetFormW),           reinterpret_cast<void*>(&SetJobW),
        reinterpret_cast<void*>(&SetPrinterDataW),    reinterpret_cast<void*>(&StartDocPrinterW),
        reinterpret_cast<void*>(&StartPagePrinter),   reinterpret_cast<void*>(&WaitForPrinterChange),
        reinterpret_cast<void*>(&WritePrinter),
    };
    static_assert(std::size(expected) == 27);
    void* entries[27];
    // Reads the table as 27 pointers in a row starting at abortPrinter, so the check covers the
    // layout as well as the values: two swapped members fail at their own index. A new function
    // has to be added to the expected list and to both counts.
    std::memcpy(entries, reinterpret_cast<const BYTE*>(&g_table) + offsetof(SpoolerPluginTable, abortPrinter),
                sizeof entries);
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(entries[i], nullptr);
        EXPECT_EQ(entries[i], expected[i]);
    }
}

TEST_F(Plugin, ThePluginsHandleReachesEveryLaterCallOfTheDocument) {
    Hooks hooks(u"DXOHPLUG.DLL");
    ASSERT_NE(hooks.module, nullptr);
    const Results r = printOnePage(hooks, kJob);
    EXPECT_TRUE(r.startPage);
    EXPECT_FALSE(r.endPage);  // the plug-in's own answer
    EXPECT_TRUE(r.endDoc);
    // The plug-in wrote the job through the table's WritePrinter.
    EXPECT_EQ(output("c/out/job.prn"), kJobOutput);

    const std::vector<PluginCall> list = calls();
    // Attach, start of document, start of page, end of page and end of document make 5; the writes
    // come on top.
    ASSERT_GE(list.size(), 5u);
    EXPECT_EQ(list[0].entry, "attach");
    EXPECT_EQ(list[1].entry, "SPLStartDoc");
    EXPECT_EQ(list[1].handle, printer);
    // The first call after SPLStartDoc shows the handle the plug-in answered. It must differ from
    // the printer's, or the loop below could not tell which of the two is being passed on.
    const HANDLE own = list[2].handle;
    EXPECT_NE(own, printer);
    std::string written;
    DWORD bytes = 0;
    for (size_t i = 2; i < list.size(); ++i) {
        SCOPED_TRACE(list[i].entry);
        EXPECT_EQ(list[i].handle, own);
        EXPECT_NE(list[i].entry, "SPLGetPrinter");  // looked up, never called
        // Writes are left out of the sequence, so the test doesn't depend on how many calls the
        // data is split into. Only their total is compared, 25 bytes for kJob.
        if (list[i].entry != "SPLWritePrinter") written += list[i].entry + " ";
        bytes += list[i].count;
    }
    EXPECT_EQ(written, "SPLStartPage SPLEndPage SPLEndDoc ");
    EXPECT_EQ(bytes, std::strlen(kJobOutput));
}

TEST_F(Plugin, AnAbortReachesThePluginWithItsHandle) {
    Hooks hooks(u"DXOHPLUG.DLL");
    ASSERT_NE(startJob(u"C:\\out\\aborted.prn"), 0u);
    HANDLE session = hooks.startDoc(printer, 3);
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(hooks.write(session, data("half a job")));
    EXPECT_TRUE(hooks.call("DrvSplAbort", session));  // the plug-in aborts through the table
    hooks.close(session);
    EXPECT_FALSE(fs::exists(root.path() / "c/out/aborted.prn"));
    const std::vector<PluginCall> list = calls();
    ASSERT_FALSE(list.empty());
    // The list is read after the session was closed, so this also shows that closing adds no
    // report after the abort.
    EXPECT_EQ(list.back().entry, "SPLAbortDoc");
    EXPECT_NE(list.back().handle, printer);
    // The call before the abort is the write of "half a job"; both must carry the same handle.
    EXPECT_EQ(list.back().handle, list[list.size() - 2].handle);
}

TEST_F(Plugin, EntriesThePluginLacksAreNotCalled) {
    Hooks hooks(u"DXOHMIN.DLL");
    ASSERT_NE(hooks.module, nullptr);
    const Results r = printOnePage(hooks, kJob);
    EXPECT_TRUE(r.startPage);
    EXPECT_TRUE(r.endPage);
    EXPECT_TRUE(r.endDoc);
    // Writes went to WritePrinter on the handle SPLStartDoc answered.
    EXPECT_EQ(output("c/out/job.prn"), kJobOutput);
    // The exact list shows that the writes did not pass through the plug-in. The page and end
    // calls above still answer TRUE, with no plug-in entry to decide them.
    EXPECT_EQ(entriesOf(calls()), (std::vector<std::string>{"attach", "SPLStartDoc"}));
}

TEST_F(Plugin, APluginPathOf259CharactersIsNotLoaded) {
    const struct {
        const char16_t* hooks;
        size_t nameLength;
        bool loaded;
    } cases[] = {{u"DXOHEDGE.DLL", 203, true}, {u"DXOHLONG.DLL", 204, false}};
    // The limit applies to the sum of the module's path and the plug-in's name: 55 + 203 = 258
    // loads, 55 + 204 = 259 does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nameLength);
        // Also drops what the previous case reported, including anything sent while its hooks were
        // unloaded at the end of the loop body.
        clearCalls();
        // The plug-in is there under the long name; only the length decides.
        const std::u16string name = longName(c.nameLength);
        // Narrowing character by character works because longName yields only ASCII. The copy gets
        // a lower-case name, like the dxsplplg.dll it is made from, while the hooks ask for the
        // upper-case one.
        std::string file(name.begin(), name.end());
        for (char& ch : file) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        fs::copy_file(root.driverDirectory() / "dxsplplg.dll", root.driverDirectory() / file,
                      fs::copy_options::overwrite_existing);
        Hooks hooks(c.hooks);
        ASSERT_NE(hooks.module, nullptr);
        WCHAR own[MAX_PATH];
        // Ties the constant 55 to the real path, so a changed driver directory fails here instead
        // of quietly moving both cases off the limit.
        ASSERT_EQ(GetModuleFileNameW(hooks.module, own, MAX_PATH) + name.size(), 55 + c.nameLength);
        EXPECT_EQ(55 + c.nameLength, c.loaded ? 258u : 259u);

        const Results r = printOnePage(hooks, kJob);
        EXPECT_TRUE(r.startPage);
        // The end of page tells who answered: this plug-in returns FALSE, the hooks alone TRUE.
        // The job's output is the same either way.
        EXPECT_EQ(r.endPage, c.loaded ? FALSE : TRUE);
        EXPECT_EQ(output("c/out/job.prn"), kJobOutput);
        EXPECT_EQ(GetModuleHandleW(name.c_str()) != nullptr, c.loaded);
        const std::vector<std::string> entries = entriesOf(calls());
        EXPECT_EQ(!entries.empty() && entries.front() == "attach", c.loaded);
    }
}

TEST_F(Plugin, ConcurrentDocumentsBindOnceAndTakeOneLibraryReference) {
    constexpr int kThreads = 8;
    std::vector<HANDLE> printers;
    for (int i = 0; i < kThreads; ++i) {
        // Every thread gets a printer handle of its own, opened up front so that the threads do
        // nothing but race for the first startDoc.
        printers.push_back(openPrinter());
        ASSERT_NE(printers.back(), nullptr);
    }
    {
        // The inner block sets when the hooks are unloaded: its end runs the destructor, and the
        // checks after it see the result.
        Hooks hooks(u"DXOHPLUG.DLL");
        ASSERT_NE(hooks.module, nullptr);
        std::barrier start(kThreads);
        std::vector<std::thread> threads;
        std::vector<HANDLE> sessions(kThreads, nullptr);
        for (int i = 0; i < kThreads; ++i) {
            // The index is captured by value because the loop goes on changing it. Each thread
            // writes only its own element of a vector already at full size, so the results need no
            // lock.
            threads.emplace_back([&, i] {
                // Holds all 8 threads until the last has arrived, so that their first calls, which
                // bind the plug-in, overlap as closely as possible.
                start.arrive_and_wait();
                sessions[i] = hooks.startDoc(printers[i], static_cast<DWORD>(i + 1));
            });
        }
        for (std::thread& t : threads) t.join();
        for (HANDLE s : sessions) {
            EXPECT_NE(s, nullptr);
            hooks.close(s);
        }
        const std::vector<std::string> entries = entriesOf(calls());
        EXPECT_EQ(std::count(entries.begin(), entries.end(), "attach"), 1);
        EXPECT_EQ(std::count(entries.begin(), entries.end(), "SPLStartDoc"), kThreads);
        EXPECT_NE(GetModuleHandleW(u"DXSPLPLG.DLL"), nullptr);
    }
    // Unloading the hooks frees their one reference, and the plug-in goes.
    EXPECT_EQ(GetModuleHandleW(u"DXSPLPLG.DLL"), nullptr);
    // The list is fetched again because the detach is reported only during the unload, after the
    // earlier copy was taken.
    const std::vector<std::string> entries = entriesOf(calls());
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "detach"), 1);
    for (HANDLE p : printers) ClosePrinter(p);
}

}  // namespace
