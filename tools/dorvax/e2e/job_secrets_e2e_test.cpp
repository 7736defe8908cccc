// The job's PIN and account number on an installed package: an application
// hands them in its DEVMODE and the user types them again at StartDoc. After
// a printing-defaults sheet's OK and a job printed with debug text on, the
// two are in the job's PJL header and nowhere that lasts: not in the
// registry, not in an INI file, not in the debug text. The StartDoc prompt
// left alone ends, and the job prints.
#include "job_checks.h"
#include "printer_devmode.h"
#include "secret_scan.h"

#include <dx/atomic_file.h>
#include <dx/paths.h>
#include <dx/text.h>
#include <dx/window_system.h>
#include <dxtest/root.h>
#include <settings/field_layout.h>
#include <win/gdi.h>
#include <win/prsht.h>
#include <win/spooler.h>
#include <win/user.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";
constexpr char kPin[] = "73519";
constexpr char kAccount[] = "86420";
constexpr char16_t kPinWide[] = u"73519";
constexpr char16_t kAccountWide[] = u"86420";
constexpr auto kJobWait = std::chrono::seconds(60);

std::string dorvaxProgram() { return (dxtest::binaryBuildDirectory() / "dorvax").string(); }

// Both the 8-bit and the UTF-16 spelling of the text.
bool holds(const std::string& bytes, const char* text) {
    if (bytes.find(text) != std::string::npos) return true;
    std::string wide;
    for (const char* c = text; *c; ++c) wide += std::string{*c, '\0'};
    return bytes.find(wide) != std::string::npos;
}

std::string utf16Bytes(const void* blob, int size) {
    return blob ? std::string(static_cast<const char*>(blob), static_cast<std::size_t>(size)) : std::string();
}

// The registry values (named by their key's path) that hold `text`, as the
// database holds them. The spooler drops a job's record once it is printed,
// so after the job not even a job record may hold it.
std::vector<std::string> registryHolders(const fs::path& database, const char* text) {
    std::vector<std::string> holders;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {"(registry.db cannot be opened)"};
    }
    constexpr const char* kQuery = R"sql(
WITH RECURSIVE path(id, name) AS (
  SELECT id, CAST(spelling AS BLOB) FROM registry_key WHERE parent IS NULL
  UNION ALL
  SELECT k.id, path.name || CAST(x'5c00' AS BLOB) || k.spelling FROM registry_key k JOIN path ON k.parent = path.id)
SELECT path.name, v.spelling, v.data FROM registry_value v JOIN path ON v.key = path.id;)sql";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, kQuery, -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const std::string key = utf16Bytes(sqlite3_column_blob(statement, 0), sqlite3_column_bytes(statement, 0));
            const std::string value = utf16Bytes(sqlite3_column_blob(statement, 1), sqlite3_column_bytes(statement, 1));
            const std::string data = utf16Bytes(sqlite3_column_blob(statement, 2), sqlite3_column_bytes(statement, 2));
            if (!holds(data, text) && !holds(value, text)) continue;
            std::string name;
            for (std::size_t i = 0; i < key.size(); i += 2) name += key[i];
            name += " : ";
            for (std::size_t i = 0; i < value.size(); i += 2) name += value[i];
            holders.push_back(name);
        }
    } else {
        holders.push_back(std::string("(query failed: ") + sqlite3_errmsg(db) + ")");
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return holders;
}

// The INI files under the root that hold `text`.
std::vector<std::string> iniHolders(const fs::path& root, const char* text) {
    std::vector<std::string> holders;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string ext = it->path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".ini" && it->is_regular_file() && holds(readFile(it->path()), text))
            holders.push_back(it->path().string());
    }
    return holders;
}

// Standard error of this process while `body` runs, debug text on.
template <typename Body>
std::string debugTextOf(Body body) {
    std::fflush(stderr);
    char pattern[] = "/tmp/dorvax-stderr-XXXXXX";
    const int file = mkstemp(pattern);
    const int saved = dup(2);
    dup2(file, 2);
    setenv("DORVAX_DEBUG", "1", 1);
    body();
    unsetenv("DORVAX_DEBUG");
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    const std::string text = readFile(pattern);
    std::remove(pattern);
    return text;
}

void press(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class JobSecrets : public ::testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        const std::string said = runCommand(dorvaxProgram() + " install --root '" + root.path().string() + "'", status);
        ASSERT_EQ(status, 0) << said;
        fs::create_directories(root.path() / "c/output");
        devmode = ownDevmode();
        ASSERT_GE(devmode.size(), ds::devmodeField("szAccountNumber").offset + 12);
        const LONG query = 1;
        std::memcpy(devmode.data() + ds::devmodeField("iQueryConfidential").offset, &query, sizeof query);
        std::memcpy(devmode.data() + ds::devmodeField("szPinNumber").offset, kPin, sizeof kPin);
        std::memcpy(devmode.data() + ds::devmodeField("szAccountNumber").offset, kAccount, sizeof kAccount);
    }
    // The printer's own DEVMODE, as an application gets it.
    static std::vector<BYTE> ownDevmode() {
        std::u16string name = kPrinter;
        HANDLE printer = nullptr;
        if (!OpenPrinterW(name.data(), &printer, nullptr)) return {};
        const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
        std::vector<BYTE> out(static_cast<std::size_t>(std::max<LONG>(size, 0)), 0);
        if (out.empty() || DocumentPropertiesW(nullptr, printer, name.data(), asDevmode(out), nullptr, DM_OUT_BUFFER) < 0)
            out.clear();
        ClosePrinter(printer);
        return out;
    }
    void TearDown() override { dx::setModalIdleHook(nullptr); }

    // The printing-defaults sheet over the application's DEVMODE, changed
    // and confirmed with OK; its answer, the sheet's output in `out`.
    LONG defaultsSheet(std::vector<BYTE>& out) {
        std::u16string name = kPrinter;
        HANDLE printer = nullptr;
        if (!OpenPrinterW(name.data(), &printer, nullptr)) return -2;
        const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
        out.assign(static_cast<std::size_t>(std::max<LONG>(size, 0)), 0);
        dx::setModalIdleHook([](HWND sheet) {
            auto page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            if (page == nullptr) return false;
            SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
            return true;
        });
        const LONG answer = DocumentPropertiesW(nullptr, printer, name.data(), asDevmode(out), asDevmode(devmode),
                                                DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER | DM_USER_DEFAULT);
        dx::setModalIdleHook(nullptr);
        ClosePrinter(printer);
        return answer;
    }

    // One page printed into the folder's file; `typed` the job control
    // dialog's answer at StartDoc (left alone when false).
    bool print(const std::u16string& file, bool typed, std::string& why, const std::u16string& folder = u"C:\\OUTPUT") {
        if (typed) {
            dx::setModalIdleHook([this](HWND modal) {
                if (GetDlgItem(modal, 8607) == nullptr || answeredTheDialog) return false;
                press(modal, 8603);  // hold after print: the PIN counts
                SetDlgItemTextW(modal, 8610, kAccountWide);
                SetDlgItemTextW(modal, 8607, kPinWide);
                press(modal, IDOK);
                answeredTheDialog = true;
                return true;
            });
        }
        HDC dc = CreateDCW(nullptr, kPrinter, nullptr, asDevmode(devmode));
        if (dc == nullptr) return why = "CreateDC: " + std::to_string(GetLastError()), false;
        const std::u16string output = folder + u"\\" + file;
        DOCINFOW doc{sizeof(DOCINFOW), u"Secrets canary", output.c_str(), nullptr, 0};
        bool ok = StartDocW(dc, &doc) > 0;
        ok = ok && StartPage(dc) > 0 && SelectObject(dc, GetStockObject(BLACK_BRUSH)) != nullptr &&
             PatBlt(dc, 100, 100, 200, 200, PATCOPY) && EndPage(dc) > 0;
        if (!ok) why = "printing: " + std::to_string(GetLastError());
        ok = ok ? EndDoc(dc) > 0 : (AbortDoc(dc), false);
        DeleteDC(dc);
        dx::setModalIdleHook(nullptr);
        return ok;
    }

    std::string jobOf(const std::u16string& file) {
        const fs::path path = dx::hostPath(u"C:\\OUTPUT\\" + file).value_or("");
        EXPECT_TRUE(waitUntil([&] { return fs::exists(path) && fs::file_size(path) > 0; }, kJobWait)) << "no job";
        return readFile(path);
    }

    dxtest::MachineRoot root;
    std::vector<BYTE> devmode;
    bool answeredTheDialog = false;
};

TEST_F(JobSecrets, ThePinAndAccountReachThePjlAndNothingThatLasts) {
    std::vector<BYTE> defaults;
    EXPECT_EQ(defaultsSheet(defaults), IDOK);
    const std::string sheetOut(defaults.begin(), defaults.end());
    EXPECT_FALSE(holds(sheetOut, kPin));
    EXPECT_FALSE(holds(sheetOut, kAccount));

    std::string why, job;
    const std::string debug = debugTextOf([&] {
        ASSERT_TRUE(print(u"canary.prn", true, why)) << why;
        job = jobOf(u"canary.prn");
    });
    EXPECT_TRUE(answeredTheDialog) << "the job control dialog came at StartDoc";
    EXPECT_FALSE(debug.empty()) << "debug text was on";
    const std::vector<std::string> pjl = pjlHeaderLines(job);
    std::string header;
    for (const std::string& line : pjl) header += line;
    EXPECT_TRUE(holds(header, kPin)) << header;
    EXPECT_TRUE(holds(header, kAccount)) << header;

    const fs::path registry = root.path() / "registry.db";
    EXPECT_FALSE(registryHolders(registry, "VX-T710").empty()) << "the search reads the registry's values";
    for (const char* secret : {kPin, kAccount}) {
        SCOPED_TRACE(secret);
        EXPECT_FALSE(holds(debug, secret)) << debug;
        EXPECT_EQ(registryHolders(registry, secret), std::vector<std::string>{});
        EXPECT_EQ(iniHolders(root.path(), secret), std::vector<std::string>{});
    }
}

// The files in TEMP, each with its permission bits, whenever an atomic file
// flushes (the job's file while it is written among them).
std::vector<std::pair<std::string, fs::perms>> seenInTemp;

// Permission bits as ls reads them, "0600".
std::string octal(fs::perms permissions) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(permissions & fs::perms::all));
    return text;
}
fs::path tempFolder;

int flushLookingAtTemp(int fd) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(tempFolder, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) seenInTemp.emplace_back(it->path().filename().string(), it->status(ec).permissions());
    return ::fsync(fd);
}

// A confidential job printed into TEMP as `dorvax print` prints it: every
// file in TEMP while the job is written (its new file among them, which
// holds the PIN and account) and the job file it leaves are the owner's
// alone.
TEST_F(JobSecrets, EveryFileInTempWhileAConfidentialJobRunsIsTheOwnersAlone) {
    const std::u16string file = u"dorvax-print-" + dx::utf8ToUtf16(std::to_string(::getpid())) + u".prn";
    tempFolder = root.path() / "c/windows/temp";
    seenInTemp.clear();
    const dx::FlushCall flush = dx::setAtomicFileFlush(flushLookingAtTemp);
    std::string why;
    const bool printed = print(file, true, why, std::u16string(dx::kTempDirectory));
    dx::setAtomicFileFlush(flush);
    ASSERT_TRUE(printed) << why;
    const fs::path job = dx::hostPath(std::u16string(dx::kTempDirectory) + u"\\" + file).value_or("");
    EXPECT_TRUE(holds(readFile(job), kPin));
    const std::string newJob = dx::utf16ToUtf8(file) + ":new-";
    EXPECT_TRUE(std::any_of(seenInTemp.begin(), seenInTemp.end(), [&](const auto& seen) { return seen.first.starts_with(newJob); }))
        << "the job's new file was seen while written";
    for (const auto& [name, permissions] : seenInTemp) EXPECT_EQ(octal(permissions), "0600") << name;
    EXPECT_EQ(octal(fs::status(job).permissions()), "0600");
}

// Every road that stores settings, each taking an account number and PIN
// that the user typed or an application's DEVMODE carries: none of them
// leaves either in a file of the root, the registry store included.
TEST_F(JobSecrets, NoRoadThatStoresSettingsKeepsThem) {
    const std::string program = dorvaxProgram() + " --root '" + root.path().string() + "' ";
    auto tool = [&](const std::string& arguments) {
        int status = 0;
        const std::string said = runCommand(program + arguments + " 2>&1", status);
        return status == 0 ? std::string() : arguments + ": " + said;
    };
    const std::string typed = std::string("click 1026 click 8604 type 8607 ") + kPin + " type 8610 " + kAccount + " click 1";
    auto documentProperties = [&](DWORD userDefault) {
        std::u16string name = kPrinter;
        PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE printer = nullptr;
        if (!OpenPrinterW(name.data(), &printer, &rights)) return std::string("OpenPrinter");
        std::vector<BYTE> out(devmode.size() * 2, 0);
        const LONG answer = DocumentPropertiesW(nullptr, printer, name.data(), asDevmode(out), asDevmode(devmode),
                                                DM_IN_BUFFER | DM_OUT_BUFFER | userDefault);
        // An application keeps what it was answered as the printer's default.
        PRINTER_INFO_8W info{asDevmode(out)};
        const bool stored = answer == IDOK && SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&info), 0);
        ClosePrinter(printer);
        return stored ? std::string() : "DocumentProperties " + std::to_string(answer);
    };
    auto setPrinter = [&](DWORD level) {
        std::u16string name = kPrinter;
        PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE printer = nullptr;
        if (!OpenPrinterW(name.data(), &printer, &rights)) return std::string("OpenPrinter");
        DWORD needed = 0;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(std::max<DWORD>(needed, sizeof(PRINTER_INFO_2W)));
        bool done = GetPrinterW(printer, 2, info.data(), needed, &needed);
        if (level == 2) {
            auto* level2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
            level2->pDevMode = asDevmode(devmode);
            level2->pSecurityDescriptor = nullptr;
            done = done && SetPrinterW(printer, 2, info.data(), 0);
        } else {
            PRINTER_INFO_9W one{asDevmode(devmode)};
            done = done && SetPrinterW(printer, level, reinterpret_cast<LPBYTE>(&one), 0);
        }
        const DWORD error = GetLastError();
        ClosePrinter(printer);
        return done ? std::string() : "SetPrinter level " + std::to_string(level) + ": " + std::to_string(error);
    };
    struct Road {
        const char* name;
        std::function<std::string()> take;
    } roads[] = {
        {"the printing preferences' OK", [&] { return tool("sheet --do " + typed + " --ok"); }},
        {"the printer properties' Apply", [&] { return tool("sheet --properties --do page Configuración check 5015 --apply"); }},
        {"a user settings set", [&] { return tool("sheet --do " + typed + " click 1015 type 1502 Mio click 1 --ok"); }},
        {"DocumentProperties with DM_USER_DEFAULT", [&] { return documentProperties(DM_USER_DEFAULT); }},
        {"DocumentProperties without DM_USER_DEFAULT", [&] { return documentProperties(0); }},
        {"SetPrinter level 2", [&] { return setPrinter(2); }},
        {"SetPrinter level 8", [&] { return setPrinter(8); }},
        {"SetPrinter level 9", [&] { return setPrinter(9); }},
        {"the journal road", [&] {
             return tool("print --output '" + (root.path() / "c/output/road.prn").string() +
                         "' --set iJFOption=1 --set iMultiImage=2 " +
                         "--job-control retention=confidential,pin=" + kPin + ",account=" + kAccount);
         }},
    };
    ASSERT_EQ(tool("sheet --properties --do page Configuración check 5016 --ok"), "");
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        EXPECT_EQ(road.take(), "");
        for (const char* secret : {kPin, kAccount})
            EXPECT_EQ(filesHolding(root.path(), secret, {root.path() / "c/output/road.prn"}), std::vector<std::string>{})
                << secret;
    }
    EXPECT_TRUE(holdsText(readFile(root.path() / "c/output/road.prn"), kPin)) << "the journal road's job carries it";
}

// The StartDoc prompt left alone ends, and the job prints.
TEST_F(JobSecrets, APromptLeftAloneEnds) {
    std::string why;
    ASSERT_TRUE(print(u"alone.prn", false, why)) << why;
    const std::vector<std::string> pjl = pjlHeaderLines(jobOf(u"alone.prn"));
    EXPECT_FALSE(pjl.empty());
}

}  // namespace
}  // namespace dorvax::e2e
