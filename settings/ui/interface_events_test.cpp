// The interface events' steps in process, on a root with the package's
// files and the tests' child program in the driver directory: the start of
// the package's programs, companion servers, the output hooks' value and
// the journal's file.
#include "settings/dependent_files.h"
#include "settings/driver_module.h"
#include "settingstest/test_host.h"
#include "ui/interface_events.h"
#include "ui/journal_events.h"
#include "ui/package_programs.h"

#include <dx/paths.h>
#include <dx/processes.h>
#include <dx/text.h>
#include <dxtest/child.h>
#include <dxtest/root.h>
#include <win/modules.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ds {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kDriverDir[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";

TEST(QuotedArgument, QuotesWhatItCanCarry) {
    struct Case {
        std::u16string given;
        std::optional<std::u16string> quoted;
    } cases[] = {
        {u"plain", u"\"plain\""},
        {u"two words", u"\"two words\""},
        {u"", u"\"\""},
        {u"C:\\dir\\", u"\"C:\\dir\\\\\""},
        {u"a\\b", u"\"a\\b\""},
        {u"say \"hi\"", std::nullopt},
        {u"line\nbreak", std::nullopt},
        {u"tab\there", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(quotedArgument(c.given), c.quoted) << dx::utf16ToUtf8(c.given);
}

// A model record whose DependentFileTable tests may change, and printers of
// the package.
class PackageRoot : public ::testing::Test {
protected:
    void SetUp() override {
        root.installPackageFiles();
        ASSERT_TRUE(fs::exists(root.driverDirectory() / "dxchild.exe"));
        module = LoadLibraryW((std::u16string(kDriverDir) + u"DORVAXU.DLL").c_str());
        ASSERT_NE(module, nullptr);
        dsSetDriverModule(module);
        std::copy(std::begin(kDependentFiles), std::end(kDependentFiles), files.begin());
        record = *kModelTable.rows[kModel].record;
        record.pDependentFiles = files.data();
        record.iDependentFileCount = kDependentFileCount;
    }
    void TearDown() override {
        dsSetDriverModule(nullptr);
        if (module) FreeLibrary(module);
    }
    void name(UINT entry, const char16_t* file) { files[entry].fileName = file; }
    // What the child program was started with, and forgets it.
    std::string childLine() {
        const fs::path written = root.path() / "c/windows/temp/dxchild.txt";
        std::ifstream in(written, std::ios::binary);
        std::string line;
        std::getline(in, line);
        in.close();
        fs::remove(written);
        return line;
    }
    HANDLE addPrinter(INT model) { return root.addPackagePrinter(kModelTable.rows[model].name, kModelTable.rows[model].name); }
    bool addDriver(INT model) {
        std::u16string name(kModelTable.rows[model].name), driver(u"DORVAXK.DLL"), config(u"DORVAXU.DLL"), data;
        DRIVER_INFO_3W d{3, name.data(), nullptr, driver.data(), data.data(), config.data(), nullptr, nullptr, nullptr, nullptr};
        return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&d));
    }

    static constexpr INT kModel = 5;
    dxtest::MachineRoot root;
    HMODULE module = nullptr;
    std::array<DependentFileEntry, kDependentFileCount> files{};
    ModelRecord record{};
};

TEST_F(PackageRoot, OnlyThePackagesProgramStartsWithItsSwitchQuoted) {
    name(19, u"DXSRV.DLL");
    name(21, u"DXCHILD.EXE");
    name(22, u"DXSRV2.DLL");
    test::TestHost host(kModel, {}, 0x501, &record);
    const std::string program = "\"" + dx::utf16ToUtf8(kDriverDir) + "DXCHILD.EXE\"";
    const DWORD started = dx::startedProcessCount();
    dsRegisterServers(3, &host.host(), TRUE);
    // RUNDLL32 is no program of the package: its three lines start nothing.
    EXPECT_EQ(dx::startedProcessCount(), started + 1);
    EXPECT_EQ(childLine(), program + " \"/regserver\"");

    dsRegisterServers(3, &host.host(), FALSE);
    EXPECT_EQ(childLine(), program + " \"/unregserver\"");
    // Another family driver of the version still uses the servers.
    ASSERT_TRUE(addDriver(kModel + 1));
    dsRegisterServers(3, &host.host(), FALSE);
    EXPECT_EQ(childLine(), "");
    dsRegisterServers(2, &host.host(), FALSE);
    EXPECT_EQ(childLine(), "") << "no driver directory of version 2 holds the package";
    EXPECT_EQ(dx::startedProcessCount(), started + 2);
}

TEST_F(PackageRoot, ProgramsOutsideThePackageNeverStart) {
    name(21, u"DXCHILD.EXE");
    test::TestHost host(kModel, {}, 0x501, &record);
    EXPECT_TRUE(isPackageProgram(host.host(), kDriverDir, u"DXCHILD.EXE"));
    EXPECT_TRUE(isPackageProgram(host.host(), u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3", u"dxchild.exe"));
    struct Case {
        std::u16string directory, file;
    } refused[] = {
        {kDriverDir, u"DORVAXU.DLL"},                       // named, but no program
        {kDriverDir, u"NOTINTABLE.EXE"},                    // not the package's
        {u"C:\\WINDOWS\\system32\\", u"DXCHILD.EXE"},       // another directory
        {kDriverDir, u"..\\3\\DXCHILD.EXE"},                // not a bare name
        {std::u16string(kDriverDir) + u"..\\", u"DXCHILD.EXE"},
    };
    const DWORD started = dx::startedProcessCount();
    for (const Case& c : refused) {
        SCOPED_TRACE(dx::utf16ToUtf8(c.directory + c.file));
        EXPECT_FALSE(isPackageProgram(host.host(), c.directory, c.file));
        EXPECT_FALSE(startPackageProgram(host.host(), c.directory, c.file, {}, ProgramStart{}));
    }
    // An argument no quoting carries starts nothing either.
    EXPECT_FALSE(startPackageProgram(host.host(), kDriverDir, u"DXCHILD.EXE", {u"a\"b"}, ProgramStart{}));
    EXPECT_EQ(dx::startedProcessCount(), started);
}

// The output hooks' printer data value follows DependentFileTable entry 14:
// named, it holds the file name with its terminator; empty, it is deleted.
TEST_F(PackageRoot, OutputHooksValueFollowsTheTable) {
    HANDLE printer = addPrinter(kModel);
    ASSERT_NE(printer, nullptr);
    const std::u16string printerName(kModelTable.rows[kModel].name);
    std::u16string value = u"SPLUserModePrinterDriver";
    auto read = [&]() -> std::optional<std::u16string> {
        WCHAR text[64] = {};
        DWORD type = 0, needed = 0;
        if (GetPrinterDataW(printer, value.data(), &type, reinterpret_cast<LPBYTE>(text), sizeof text, &needed) != ERROR_SUCCESS)
            return std::nullopt;
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(needed, (dx::wideView(text).size() + 1) * 2);
        return std::u16string(dx::wideView(text));
    };
    name(14, u"OTHERHK.DLL");
    test::TestHost named(kModel, {}, 0x501, &record);
    EXPECT_TRUE(dsSetSplDriverName(printerName.c_str(), &named.host()));
    EXPECT_EQ(read(), u"OTHERHK.DLL");
    name(14, u"");
    test::TestHost empty(kModel, {}, 0x501, &record);
    EXPECT_TRUE(dsSetSplDriverName(printerName.c_str(), &empty.host()));
    EXPECT_EQ(read(), std::nullopt);
    EXPECT_FALSE(dsSetSplDriverName(u"No such printer", &empty.host()));
    ClosePrinter(printer);
}

// The recorder writes the journal itself when the printer is paused, or
// when the printer's server has no file port to spool the journal through.
TEST_F(PackageRoot, JournalFileModeFollowsPauseAndFilePort) {
    HANDLE printer = addPrinter(kModel);
    ASSERT_NE(printer, nullptr);
    EXPECT_TRUE(dsIsFilePort(nullptr));
    EXPECT_EQ(dsJournalToFile(printer), 0u);
    ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PAUSE));
    EXPECT_EQ(dsJournalToFile(printer), 1u) << "paused, though the server has a file port";
    ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_RESUME));
    EXPECT_EQ(dsJournalToFile(printer), 0u);
    EXPECT_EQ(dsJournalToFile(nullptr), 0u) << "a printer that cannot be read";
    ClosePrinter(printer);
}

TEST_F(PackageRoot, JournalTempNamesAreNewEmptyFiles) {
    std::array<WCHAR, MAX_PATH> first{}, second{};
    ASSERT_TRUE(dsJournalTempName(first.data()));
    ASSERT_TRUE(dsJournalTempName(second.data()));
    const std::u16string a(dx::wideView(first.data())), b(dx::wideView(second.data()));
    EXPECT_NE(a, b);
    for (const std::u16string& path : {a, b}) {
        SCOPED_TRACE(dx::utf16ToUtf8(path));
        EXPECT_TRUE(dx::equalsNoCase(path.substr(0, 19), u"C:\\WINDOWS\\TEMP\\TQK"));
        const auto host = dx::hostPath(path);
        ASSERT_TRUE(host);
        EXPECT_TRUE(fs::is_regular_file(*host));
        EXPECT_EQ(fs::file_size(*host), 0u);
    }
    EXPECT_FALSE(dsJournalTempName(nullptr));
}

// A job killed while it records leaves its journal; the next journal job
// removes it, never the journal of a job still running.
TEST_F(PackageRoot, TheNextJournalJobRemovesAKilledJobsJournal) {
    std::array<WCHAR, MAX_PATH> living{}, next{};
    ASSERT_TRUE(dsJournalTempName(living.data()));
    std::u16string killed;
    const pid_t job = dxtest::startChild([&] {
        std::array<WCHAR, MAX_PATH> path{};
        if (!dsJournalTempName(path.data())) return 1;
        killed = dx::wideView(path.data());
        const auto host = dx::hostPath(killed);
        std::ofstream(*host, std::ios::binary) << std::string(4096, 'j');
        // Ends as a killed job does: nothing of the job's end runs.
        std::raise(SIGKILL);
        return 0;
    });
    ASSERT_EQ(dxtest::childExitCode(job), 128 + SIGKILL);
    const auto temp = dx::hostPath(u"C:\\WINDOWS\\TEMP");
    ASSERT_TRUE(temp);
    auto journals = [&] {
        std::size_t n = 0;
        for (const auto& entry : fs::directory_iterator(*temp)) {
            const std::string name = entry.path().filename().string();
            n += name.rfind("tqk", 0) == 0 && name.find(':') == std::string::npos;
        }
        return n;
    };
    ASSERT_EQ(journals(), 2u) << "the living job's and the killed job's";
    ASSERT_TRUE(dsJournalTempName(next.data()));
    EXPECT_EQ(journals(), 2u) << "the living job's and the next job's";
    EXPECT_TRUE(fs::exists(*dx::hostPath(dx::wideView(living.data()))));
    EXPECT_TRUE(fs::exists(*dx::hostPath(dx::wideView(next.data()))));
}

}  // namespace
}  // namespace ds
