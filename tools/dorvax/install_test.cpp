// `dorvax install` into a fresh root, twice: the same registry and files, and
// twenty drivers and printers as the package describes them.
#include <dx/paths.h>
#include <dx/registry.h>
#include <dx/spooler.h>
#include <dx/text.h>
#include <dxtest/command.h>
#include <dxtest/root.h>
#include <dorvax/package_printers.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <win/registry.h>
#include <win/spooler.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string run(const std::string& arguments, int& status) { return dxtest::runProgram("dorvax", arguments, status); }

// Every key and value under a key, one line each, in the registry's order.
void dumpKey(HKEY key, const std::string& path, std::ostringstream& out) {
    for (DWORD i = 0;; ++i) {
        // A registry value name has at most 16383 characters, so this holds the longest one with
        // its terminator.
        WCHAR name[16384];
        DWORD nameLength = 16384, type = 0, size = 0;
        // With no data buffer this call reports the name, the type and the data's size; the second
        // call, with a buffer of that size, fetches the bytes.
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        std::vector<BYTE> data(size);
        // The first call replaced the capacity with the name's own length, which leaves no room
        // for the terminator, so the capacity is set again.
        nameLength = 16384;
        RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &size);
        out << path << " | " << dx::utf16ToUtf8(std::u16string(name, nameLength)) << " | " << type << " |";
        for (BYTE b : data) out << ' ' << static_cast<int>(b);
        out << '\n';
    }
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
        dumpKey(child, path + "\\" + dx::utf16ToUtf8(std::u16string(name, length)), out);
        RegCloseKey(child);
    }
}

std::string registryDump() {
    std::ostringstream out;
    dumpKey(HKEY_LOCAL_MACHINE, "HKLM", out);
    return out.str();
}

// Every file of the root but the registry's own database, with its bytes.
std::string fileDump(const fs::path& root) {
    std::string database = fs::path(dx::registryDatabasePath()).filename().string();
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string name = entry.path().filename().string();
        // The name is matched at its start, so files that add something to the database's name are
        // left out too.
        if (!entry.is_regular_file() || name.rfind(database, 0) == 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // std::hash gives equal results for equal bytes within one run of a program, which is
        // enough here because both dumps are made and compared in the same process.
        lines.push_back(fs::relative(entry.path(), root).string() + " " + std::to_string(std::hash<std::string>{}(bytes)));
    }
    // A directory iterator promises no order, so without the sort two dumps of equal files could
    // differ.
    std::sort(lines.begin(), lines.end());
    std::string dump;
    for (const auto& line : lines) dump += line + "\n";
    return dump;
}

// Compares the full registry dump, change counters included, so the second install must leave even
// those as they were. An install that wrote the same values again and counted the change would
// fail here.
TEST(DorvaxInstall, InstallingTwiceGivesTheSameMachine) {
    dxtest::MachineRoot root;
    int status = 0;
    std::string first = run("install --root " + root.path().string(), status);
    ASSERT_EQ(status, 0) << first;
    std::string registryAfterFirst = registryDump(), filesAfterFirst = fileDump(root.path());
    std::string second = run("install --root " + root.path().string(), status);
    ASSERT_EQ(status, 0) << second;
    EXPECT_NE(second.find("up to date"), std::string::npos) << second;
    EXPECT_EQ(registryDump(), registryAfterFirst);
    EXPECT_EQ(fileDump(root.path()), filesAfterFirst);

    std::string listing = run("printers --root " + root.path().string(), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 20);
    EXPECT_NE(listing.find("NORVA VX-T710 PS  driver: NORVA VX-T710 PS  port: C:\\OUTPUT\\NORVA VX-T710 PS.prn"),
              std::string::npos)
        << listing;
}

// The registry without the spooler's change counters, which count the
// changes made, not what they left.
std::string registryState() {
    std::istringstream in(registryDump());
    std::string state;
    // The pattern is the end of the path and the value name as dumpKey joins them with " | ". If
    // that layout changes, this filter stops matching and the counters come back into the
    // comparison.
    for (std::string line; std::getline(in, line);)
        if (line.find("\\Print\\Queues | Changes |") == std::string::npos) state += line + "\n";
    return state;
}

// What a kill while a printer is added leaves: the printer's record,
// marked as still initialising, without the printer data its driver writes.
void leaveHalfAdded(const std::u16string& printer) {
    // The printer must already be installed, since its key is opened and not created. A failed
    // ASSERT returns from this helper only; the calling test goes on.
    const std::u16string path = std::u16string(dx::kPrintersKey) + u"\\" + printer;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    DWORD status = PRINTER_STATUS_INITIALIZING;
    ASSERT_EQ(RegSetValueExW(key, u"Status", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&status), sizeof status),
              ERROR_SUCCESS);
    RegDeleteValueW(key, u"Default DevMode");
    const std::u16string data(dx::kPrinterDriverDataKey);
    ASSERT_EQ(RegDeleteTreeW(key, data.c_str()), ERROR_SUCCESS);
    RegCloseKey(key);
}

// An install killed between two printers, rerun, ends with the registry of
// a clean install: the printer left half added is added again.
TEST(DorvaxInstall, AnInstallKilledWhileAddingAPrinterIsMendedByTheNextOne) {
    dxtest::MachineRoot root;
    int status = 0;
    std::string said = run("install --root " + root.path().string(), status);
    ASSERT_EQ(status, 0) << said;
    const std::string clean = registryState();
    for (const char16_t* printer : {u"NORVA VX-K710 PS", u"NORVA VX-T710 PS"}) leaveHalfAdded(printer);
    // Proves that the damage shows in the registry; otherwise the last comparison would pass even
    // if the second install mended nothing.
    ASSERT_NE(registryState(), clean);
    said = run("install --root " + root.path().string(), status);
    ASSERT_EQ(status, 0) << said;
    EXPECT_EQ(registryState(), clean);
}

// Installs killed at a few moments, each rerun: the registry of a clean install.
TEST(DorvaxInstall, AKilledInstallRerunEqualsACleanOne) {
    // Each install here gets a root of its own, so the comparison holds only if the registry keeps
    // nothing that varies with the root's path or the time of the install.
    std::string clean;
    {
        dxtest::MachineRoot root;
        int status = 0;
        // The comma operator runs the install first, drops its output and yields the status it
        // set.
        ASSERT_EQ((run("install --root " + root.path().string(), status), status), 0);
        clean = registryState();
    }
    // The delays spread the kill over the course of the install. If the install has already
    // finished by then, the kill changes nothing and the rerun meets a complete package.
    for (int milliseconds : {30, 120, 400, 900}) {
        SCOPED_TRACE(std::to_string(milliseconds) + " ms");
        dxtest::MachineRoot root;
        const std::string program = (dxtest::binaryBuildDirectory() / "dorvax").string();
        const pid_t child = fork();
        if (child == 0) {
            std::freopen("/dev/null", "w", stdout);
            execl(program.c_str(), program.c_str(), "install", "--root", root.path().c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit ends the child at once; going on would run the
            // rest of the test a second time and destroy the parent's root from the child.
            _exit(127);
        }
        // A failed fork gives -1, and kill with -1 would signal every process this user may
        // signal, so the test must stop here first.
        ASSERT_GT(child, 0);
        // The longest wait, 900 ms, is 900000 microseconds and stays under the one million that
        // POSIX sets as usleep's limit.
        usleep(static_cast<useconds_t>(milliseconds) * 1000);
        kill(child, SIGKILL);
        // Waits until the killed process is really gone, so that its open files and locks are
        // released before the rerun.
        waitpid(child, nullptr, 0);
        int status = 0;
        const std::string said = run("install --root " + root.path().string(), status);
        ASSERT_EQ(status, 0) << said;
        EXPECT_EQ(registryState(), clean);
    }
}

// Checks the package's tables against what the spooler reports after a real install: the table's
// files minus the missing ones must be each driver's dependent files, in the same order.
TEST(DorvaxInstall, EachModelHasItsDriverWithThePackagesFiles) {
    dxtest::MachineRoot root;
    int status = 0;
    const std::string output = run("install --root " + root.path().string(), status);
    ASSERT_EQ(status, 0) << output;
    auto printers = dorvax::packagePrinters();
    ASSERT_EQ(printers.size(), 20u);
    EXPECT_EQ(printers[2].name, u"NORVA VX-T710 PS");
    const std::vector<std::u16string> dependents = {u"DORVAXL.DLL", u"DORVAXX.DLL", u"DORVAXC.DLL",  u"DORVAXP.DLL",
                                                    u"DORVAX.HLP",  u"DORVAXJ.DLL", u"DORVAXQ.EXE",  u"DORVAXS.DLL",
                                                    u"DORVAXWK.DLL", u"DORVAXWU.DLL"};
    EXPECT_EQ(dorvax::packageDependentFiles(), dependents);
    // A driver names the files the package ships, in the table's order; the
    // install says which of the table's files the package lacks, one a line.
    const std::vector<std::u16string> missing = dorvax::missingPackageFiles();
    // Filtering the full list keeps its order, which the comparison by index further down relies
    // on.
    std::vector<std::u16string> shipped;
    for (const auto& file : dependents)
        if (std::find(missing.begin(), missing.end(), file) == missing.end()) shipped.push_back(file);
    // These four must ship; otherwise a package that reported every file as missing could satisfy
    // the checks below.
    for (const char16_t* file : {u"DORVAXL.DLL", u"DORVAXC.DLL", u"DORVAXP.DLL", u"DORVAXS.DLL"})
        EXPECT_NE(std::find(shipped.begin(), shipped.end(), file), shipped.end()) << dx::utf16ToUtf8(file);
    for (const auto& file : missing) {
        EXPECT_NE(std::find(dependents.begin(), dependents.end(), file), dependents.end()) << dx::utf16ToUtf8(file);
        const auto host = dx::hostPath(std::u16string(dx::kDriverDirectory) + u"\\" + file);
        ASSERT_TRUE(host.has_value());
        EXPECT_FALSE(fs::exists(*host)) << *host;
        EXPECT_NE(output.find("not in the package yet: " + dx::utf16ToUtf8(file) + "\n"), std::string::npos) << output;
    }
    const bool helpShipped = std::find(missing.begin(), missing.end(), u"DORVAX.HLP") == missing.end();
    for (const auto& setup : printers) {
        std::u16string name = setup.name;
        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr)) << dx::utf16ToUtf8(name);
        DWORD needed = 0;
        // With no buffer this call only reports the size needed, so its result is not tested.
        GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed));
        DRIVER_INFO_3W info;
        // The structure's string pointers lead into buffer, so buffer must outlive each use of
        // info.
        std::memcpy(&info, buffer.data(), sizeof(info));
        std::u16string dir = std::u16string(dx::kDriverDirectory) + u"\\";
        EXPECT_EQ(std::u16string(info.pName), name);
        EXPECT_EQ(std::u16string(info.pDriverPath), dir + u"DORVAXK.DLL");
        EXPECT_EQ(std::u16string(info.pConfigFile), dir + u"DORVAXU.DLL");
        EXPECT_EQ(std::u16string(info.pHelpFile ? info.pHelpFile : u""), helpShipped ? dir + u"DORVAX.HLP" : u"");
        std::vector<std::u16string> files;
        // Each name ends with a null and an empty name ends the list: for "AB" and "CD" the
        // pointer goes from offset 0 to 3 to 6 and stops there.
        for (const WCHAR* p = info.pDependentFiles; *p; p += dx::wideLength(p) + 1) files.emplace_back(p);
        ASSERT_EQ(files.size(), shipped.size());
        for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(files[i], dir + shipped[i]);
        ClosePrinter(printer);
    }
}

TEST(DorvaxInstall, ErrorsAreOneLineWithAFailingStatus) {
    int status = 0;
    std::string output = run("install --root", status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    // A file that cannot be put in place says why: here its new copy's name
    // is taken by a folder.
    dxtest::MachineRoot root;
    const fs::path driver = root.path() / "c/windows/system32/spool/drivers/w32x86/3";
    // The folder holds another one, so neither unlink nor the removal of an empty directory can
    // clear it out of the way.
    fs::create_directories(driver / "dorvaxl.dll.new" / "inside");
    output = run("install --root " + root.path().string(), status);
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("cannot install "), std::string::npos) << output;
    EXPECT_NE(output.find("DORVAXL.DLL into " + driver.string() + ": "), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    output = run("frobnicate", status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(output.rfind("dorvax: ", 0), 0u) << output;
}

}  // namespace
