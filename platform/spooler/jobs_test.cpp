// Raw jobs: their bytes reach the output file whole at EndDocPrinter, an
// aborted job leaves none, and a job needs a place to write to.
#include "spooler_fixture.h"

#include "win/modules.h"
#include "win/lmserver.h"

#include "dxtest/child.h"
#include "win/errors.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <cstring>
#include <sys/resource.h>

namespace spooltest {
namespace {

namespace fs = std::filesystem;

// Runs raw print jobs through the spooler's C API and checks what reaches the output folder, with
// further tests for port listing, the server information answer and the spoolss token calls.
// Set-up makes one printer on a file port and one on "FILE:", and opens a handle to the first that
// the helpers and job tests share. A job goes from startDoc through write to EndDocPrinter or
// AbortPrinter, and contents then reads the result back from the host folder behind drive C. A
// handle holds one job at a time, so a test has to finish or drop a job before starting the next
// on it.
class Jobs : public SpoolerTest {
protected:
    void SetUp() override {
        SpoolerTest::SetUp();
        // A fatal assertion inside a helper returns from that helper alone; the macro makes it end
        // the set-up as well.
        ASSERT_NO_FATAL_FAILURE(addPortPrinter());
        // The handle is closed at once because the printer outlives it: AJobNeedsAPlaceToWrite
        // opens it again by name.
        ClosePrinter(addPrinter(u"To File", kDriver, u"FILE:"));
        printer = openPrinter(kPrinter, PRINTER_ACCESS_USE);
        ASSERT_NE(printer, nullptr);
    }
    void TearDown() override {
        // Closing the handle also drops a job that a failed assertion left open on it.
        ClosePrinter(printer);
        SpoolerTest::TearDown();
    }

    // A null output sends the job to the printer's port, and a null datatype leaves the choice to
    // the handle's or the printer's default.
    DWORD startDoc(HANDLE handle, const char16_t* output, const char16_t* datatype = u"RAW") {
        // DOC_INFO_1W takes pointers to writable text, so these copies supply it and must live
        // until StartDocPrinterW returns.
        std::u16string name = u"Report", file = output ? output : u"", type = datatype ? datatype : u"";
        DOC_INFO_1W doc{name.data(), output ? file.data() : nullptr, datatype ? type.data() : nullptr};
        return StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&doc));
    }

    bool write(const std::string& bytes) {
        DWORD written = 0;
        // WritePrinter zeroes the count first and sets it only on success, so both conditions
        // together mean the whole buffer was taken. The cast is needed for the parameter type; the
        // bytes are just read.
        return WritePrinter(printer, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written) &&
               written == bytes.size();
    }

    // A missing file reads as an empty string, so comparing with non-empty text also proves that
    // the file exists.
    std::string contents(const char* relative) {
        std::ifstream in(root.path() / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    HANDLE printer = nullptr;
};

TEST_F(Jobs, ARawJobAppearsWholeAtItsEnd) {
    DWORD id = startDoc(printer, nullptr);
    ASSERT_NE(id, 0u) << GetLastError();
    ASSERT_TRUE(StartPagePrinter(printer));
    ASSERT_TRUE(write("%!PS-Adobe-3.0\n"));
    // The first write has gone to the spool file; the port's file must not appear before
    // EndDocPrinter.
    EXPECT_FALSE(fs::exists(root.path() / "c/out/port.prn"));
    ASSERT_TRUE(write("showpage\n"));
    ASSERT_TRUE(EndPagePrinter(printer));
    ASSERT_TRUE(EndDocPrinter(printer));
    EXPECT_EQ(contents("c/out/port.prn"), "%!PS-Adobe-3.0\nshowpage\n");

    // An output name given with the document wins over the port for that job alone, so port.prn
    // must still hold the first job afterwards.
    DWORD next = startDoc(printer, u"C:\\OUT\\named.ps");
    EXPECT_GT(next, id);
    ASSERT_TRUE(write("second"));
    ASSERT_TRUE(EndDocPrinter(printer));
    EXPECT_EQ(contents("c/out/named.ps"), "second");
    EXPECT_EQ(contents("c/out/port.prn"), "%!PS-Adobe-3.0\nshowpage\n");
}

TEST_F(Jobs, AnAbortedJobLeavesNoOutput) {
    ASSERT_NE(startDoc(printer, u"C:\\OUT\\aborted.ps"), 0u);
    ASSERT_TRUE(write("half a job"));
    ASSERT_TRUE(AbortPrinter(printer));
    EXPECT_FALSE(fs::exists(root.path() / "c/out/aborted.ps"));
    // AbortPrinter already removed the job from the handle, so there is no document left to end.
    EXPECT_FALSE(EndDocPrinter(printer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
    // A job still open when its handle closes is abandoned too.
    ASSERT_NE(startDoc(printer, u"C:\\OUT\\closed.ps"), 0u);
    ASSERT_TRUE(write("never ended"));
    ClosePrinter(printer);
    // TearDown closes this member, so it needs a live handle again.
    printer = openPrinter(kPrinter, PRINTER_ACCESS_USE);
    EXPECT_FALSE(fs::exists(root.path() / "c/out/closed.ps"));
    // An empty folder also rules out leftovers under other names, which the two checks by name
    // would miss.
    EXPECT_EQ(std::distance(fs::directory_iterator(root.path() / "c/out"), fs::directory_iterator()), 0);
}

// A spool file that cannot grow (a full disk, here a file size limit) fails
// the write and the job's end with the error that happened.
TEST_F(Jobs, AFullDiskUnderTheSpoolFileSaysTheDiskIsFull) {
    // The size limit and the ignored signal apply to a whole process, so they are set in a child.
    // Its exit code names the step that went wrong, and 0 means all of them held.
    const int code = dxtest::runInChild([&] {
        if (startDoc(printer, u"C:\\OUT\\full.ps") == 0) return 1;
        // By default SIGXFSZ kills the process; ignored, it lets the write fail with an error
        // instead.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is 1 MiB and a block 256 KiB, so four blocks fit exactly and the fifth write
        // fails, well within the eight tries.
        const rlimit limit{1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string block(256 * 1024, 'j');
        bool failed = false;
        for (int i = 0; i < 8 && !failed; ++i) failed = !write(block);
        if (!failed) return 2;
        if (GetLastError() != ERROR_DISK_FULL) return 3;
        // The job is marked failed by now, so this write is refused without touching the file and
        // reports the stored error again.
        if (write("more")) return 4;
        if (GetLastError() != ERROR_DISK_FULL) return 5;
        if (EndDocPrinter(printer)) return 6;
        return GetLastError() == ERROR_DISK_FULL ? 0 : 7;
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(fs::exists(root.path() / "c/out/full.ps"));
}

TEST_F(Jobs, AJobNeedsAPlaceToWrite) {
    HANDLE toFile = openPrinter(u"To File", PRINTER_ACCESS_USE);
    struct Case {
        HANDLE handle;
        const char16_t* output;
        const char16_t* datatype;
        DWORD error;
    };
    const Case cases[] = {
        {toFile, nullptr, u"RAW", ERROR_CANCELLED},               // "FILE:" with nobody to ask for a name
        {printer, u"C:\\NOWHERE\\x.ps", u"RAW", ERROR_PATH_NOT_FOUND},
        {printer, u"C:\\..\\..\\etc\\x.ps", u"RAW", ERROR_PATH_NOT_FOUND},  // outside the machine root
        {printer, nullptr, u"NT EMF 1.008", ERROR_INVALID_DATATYPE},
    };
    // A refused start must leave no job on the handle, or the next case using it would get
    // ERROR_INVALID_PRINTER_STATE. The last case has a usable port, so its datatype alone is at
    // fault.
    for (const auto& c : cases) {
        EXPECT_EQ(startDoc(c.handle, c.output, c.datatype), 0u);
        EXPECT_EQ(GetLastError(), c.error);
    }
    ASSERT_NE(startDoc(toFile, u"C:\\OUT\\asked.ps"), 0u);
    // Nothing was written, yet a job without bytes still produces its output file.
    EXPECT_TRUE(EndDocPrinter(toFile));
    EXPECT_TRUE(fs::exists(root.path() / "c/out/asked.ps"));
    EXPECT_FALSE(StartPagePrinter(toFile));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
    ClosePrinter(toFile);
}

// A job's output folder swapped for a link out of the drives after the job
// started (its name was checked then) gets no job: the end fails, the file
// the link leads to stays as it was and nothing is added beside it.
TEST_F(Jobs, AnOutputFolderThatBecameALinkGetsNoJob) {
    fs::create_directories(root.path() / "c/out/sub");
    const fs::path outside = root.linkOutOfTheDrives("c/out/elsewhere");
    std::ofstream(outside / "job.prn") << "kept";
    ASSERT_NE(startDoc(printer, u"C:\\OUT\\SUB\\job.prn"), 0u) << GetLastError();
    ASSERT_TRUE(write("the job"));
    // The folder that was checked moves aside and a link takes its name, so the job's stored path
    // now leads outside the drives.
    fs::rename(root.path() / "c/out/sub", root.path() / "c/out/checked");
    fs::create_directory_symlink(outside, root.path() / "c/out/sub");
    // Cleared so that the error checked below can only come from EndDocPrinter.
    SetLastError(0);
    EXPECT_FALSE(EndDocPrinter(printer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(contents("elsewhere/job.prn"), "kept");
    // One entry means just the kept file: a temporary file left beside it would make two.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_empty(root.path() / "c/out/checked"));
}

TEST_F(Jobs, PortsAreListedAtBothLevels) {
    DWORD needed = 0, count = 0;
    // The call without a buffer fails but reports the size that the next one needs.
    EXPECT_FALSE(EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &count));
    ASSERT_EQ(count, 2u);
    PORT_INFO_2W ports[2];
    std::memcpy(ports, buffer.data(), sizeof(ports));
    // Compared as a set, since the order of the ports is not part of the check.
    std::set<std::u16string> names{dx::wideView(ports[0].pPortName).data(), dx::wideView(ports[1].pPortName).data()};
    EXPECT_EQ(names, (std::set<std::u16string>{u"FILE:", u"C:\\OUT\\port.prn"}));
    EXPECT_EQ(std::u16string(ports[0].pMonitorName), u"Local Port");
    EXPECT_EQ(ports[0].fPortType, PORT_TYPE_WRITE);
    // The buffer sized for level 2 is large enough here, as level 1 entries carry less.
    ASSERT_TRUE(EnumPortsW(nullptr, 1, buffer.data(), needed, &needed, &count));
    EXPECT_EQ(count, 2u);
    EXPECT_FALSE(dxAddLocalPortW(u"LPT1:"));
    EXPECT_FALSE(dxAddLocalPortW(u"relative\\path"));
}

TEST_F(Jobs, TheServerAnswerIsThisMachinesOrTheOneSet) {
    LPBYTE buffer = nullptr;
    ASSERT_EQ(NetServerGetInfo(nullptr, 101, &buffer), NERR_Success);
    SERVER_INFO_101 info;
    std::memcpy(&info, buffer, sizeof(info));
    EXPECT_EQ(info.sv101_platform_id, PLATFORM_ID_NT);
    EXPECT_EQ(info.sv101_version_major, 5u);
    EXPECT_TRUE(info.sv101_type & SV_TYPE_WORKSTATION);
    EXPECT_EQ(NetApiBufferFree(buffer), NERR_Success);

    std::u16string name = u"PRINTSRV", comment = u"server";
    SERVER_INFO_101 set{PLATFORM_ID_NT, name.data(), 5, 0, SV_TYPE_SERVER | SV_TYPE_DOMAIN_CTRL, comment.data()};
    dxSetNetServerInfo(NERR_Success, &set);
    ASSERT_EQ(NetServerGetInfo(nullptr, 101, &buffer), NERR_Success);
    std::memcpy(&info, buffer, sizeof(info));
    // The name points into the returned buffer, so it has to be read before the buffer is freed.
    EXPECT_EQ(std::u16string(info.sv101_name), u"PRINTSRV");
    EXPECT_EQ(info.sv101_type, SV_TYPE_SERVER | SV_TYPE_DOMAIN_CTRL);
    NetApiBufferFree(buffer);
    dxSetNetServerInfo(ERROR_BAD_NETPATH, nullptr);
    EXPECT_EQ(NetServerGetInfo(nullptr, 101, &buffer), static_cast<DWORD>(ERROR_BAD_NETPATH));
    // The failure set above is still in force, so this shows that the level is checked before the
    // set answer is used.
    EXPECT_EQ(NetServerGetInfo(nullptr, 100, &buffer), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    // Removes the set failure, which later calls would otherwise still receive.
    dxSetNetServerInfo(NERR_Success, nullptr);
}

TEST_F(Jobs, SpoolssKeepsRevertAndImpersonationBalanced) {
    HMODULE spoolss = LoadLibraryW(u"spoolss.dll");
    ASSERT_NE(spoolss, nullptr) << GetLastError();
    auto revert = reinterpret_cast<HANDLE (*)() noexcept>(GetProcAddress(spoolss, "RevertToPrinterSelf"));
    auto impersonate = reinterpret_cast<BOOL (*)(HANDLE) noexcept>(GetProcAddress(spoolss, "ImpersonatePrinterClient"));
    auto depth = reinterpret_cast<LONG (*)() noexcept>(GetProcAddress(spoolss, "dxPrinterSelfDepth"));
    auto reverts = reinterpret_cast<LONG (*)() noexcept>(GetProcAddress(spoolss, "dxPrinterSelfReverts"));
    ASSERT_TRUE(revert && impersonate && depth && reverts);
    // The count of reverts keeps growing, so the test compares it with its starting value; the
    // depth falls again as tokens are given back.
    const LONG before = reverts();
    HANDLE outer = revert();
    HANDLE inner = revert();
    ASSERT_TRUE(outer && inner);
    EXPECT_EQ(depth(), 2);
    EXPECT_EQ(reverts() - before, 2);
    // Tokens go back in reverse order, the inner one first, bringing the depth from 2 to 0.
    EXPECT_TRUE(impersonate(inner));
    EXPECT_FALSE(impersonate(inner));  // a token is given back once
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(impersonate(outer));
    EXPECT_EQ(depth(), 0);
    FreeLibrary(spoolss);
}

}  // namespace
}  // namespace spooltest
