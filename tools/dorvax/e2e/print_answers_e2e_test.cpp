// `dorvax print` answering what a job asks at StartDoc, as a user would:
// the job control dialog (--job-control) gives a confidential job its PIN
// and account number, which reach its PJL header and no other file; the
// form overlay questions (--answer) capture an overlay or print with or
// without one; bad values and a capture without its directory are refused
// in one line, nothing printed and nothing stored.
#include "job_checks.h"
#include "secret_scan.h"

#include <dx/registry.h>
#include <dx/text.h>
#include <dxtest/root.h>
#include <settings/macro_info.h>
#include <settings/macro_list.h>
#include <win/spooler.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kPin[] = "73519";
constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";
constexpr char kAccount[] = "86420";

std::string dorvaxProgram() { return (dxtest::binaryBuildDirectory() / "dorvax").string(); }

bool hasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::any_of(lines.begin(), lines.end(), [&](std::string l) {
        while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();
        return l == wanted;
    });
}

// `pair` given `times` times, comma-separated.
std::string repeated(const std::string& pair, int times) {
    std::string all = pair;
    for (int i = 1; i < times; ++i) all += "," + pair;
    return all;
}

std::size_t lineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

class PrintAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        run("install --root '" + root.path().string() + "'", 0, false);
        scratch = root.path() / "e2e";
        fs::create_directories(scratch);
    }

    // The tool's output (both streams) with the status it is expected to end with.
    std::string run(const std::string& arguments, int expected = 0, bool withRoot = true) {
        int status = 0;
        const std::string prefix = withRoot ? " --root '" + root.path().string() + "' " : " ";
        const std::string said = runCommand(environment + dorvaxProgram() + prefix + arguments + " 2>&1", status);
        EXPECT_EQ(status, expected) << arguments << ": " << said;
        return said;
    }
    // The printer with its hard disk unit, which keeps held jobs.
    void giveHardDisk() { run("sheet --properties --do page Configuración check 5016 --ok"); }
    // A form overlay whose creation the next job is asked about.
    void pendCreation(const std::string& file) {
        run("sheet --do page Superposición click 4007 type 1152 'C:\\PAGEOVER\\" + file + "' click 1 --ok");
    }
    std::string print(const std::string& name, const std::string& arguments, int expected = 0) {
        return run("print --output '" + (scratch / name).string() + "' " + arguments, expected);
    }

    // What the root stores: the registry store's live rows and every file's name and size.
    std::string storedState() {
        std::string state;
        for (auto& entry : fs::recursive_directory_iterator(root.path())) {
            if (entry.path().string().find("/e2e") != std::string::npos || !entry.is_regular_file()) continue;
            if (entry.path().filename().string().rfind("registry.db", 0) == 0) continue;
            state += entry.path().string() + " " + std::to_string(entry.file_size()) + "\n";
        }
        sqlite3* db = nullptr;
        sqlite3_stmt* rows = nullptr;
        if (sqlite3_open_v2((root.path() / "registry.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT key, hex(spelling), hex(data) FROM registry_value ORDER BY key, spelling",
                               -1, &rows, nullptr) == SQLITE_OK) {
            while (sqlite3_step(rows) == SQLITE_ROW) {
                for (int column = 0; column < 3; ++column) {
                    const unsigned char* text = sqlite3_column_text(rows, column);
                    state += text ? reinterpret_cast<const char*>(text) : "";
                    state += column == 2 ? "\n" : " ";
                }
            }
        } else {
            state += "(the registry store cannot be read)";
        }
        sqlite3_finalize(rows);
        sqlite3_close(db);
        return state;
    }

    // What the overlay store holds: "MacroDefaultDir" and the "MacroData"
    // list in the printer's data, and "MacroCreateName" in its registry key;
    // an empty value is none.
    void plantOverlayStore(const std::u16string& dir, const std::u16string& listed, const std::u16string& pending) {
        std::u16string name = kPrinter;
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &admin));
        DeletePrinterDataExW(printer, u"MacroInfo", u"MacroDefaultDir");
        if (!dir.empty()) {
            ASSERT_EQ(SetPrinterDataExW(printer, u"MacroInfo", u"MacroDefaultDir", REG_SZ,
                                        reinterpret_cast<BYTE*>(const_cast<char16_t*>(dir.c_str())),
                                        static_cast<DWORD>((dir.size() + 1) * 2)),
                      DWORD{ERROR_SUCCESS});
        }
        ds::MacroList list;
        if (!listed.empty()) {
            ASSERT_TRUE(list.add(listed, u"", 1, 0));
        }
        std::vector<BYTE> bytes = list.bytes();
        ASSERT_EQ(SetPrinterDataExW(printer, u"MacroInfo", u"MacroData", REG_BINARY, bytes.data(),
                                    static_cast<DWORD>(bytes.size())),
                  DWORD{ERROR_SUCCESS});
        ClosePrinter(printer);
        ASSERT_TRUE(piWriteMacroCreateName(kPrinter, pending.c_str(), static_cast<DWORD>(pending.size() * 2)));
    }
    std::vector<std::u16string> listedOverlays() {
        std::u16string name = kPrinter;
        HANDLE printer = nullptr;
        std::vector<std::u16string> paths;
        if (!OpenPrinterW(name.data(), &printer, nullptr)) return paths;
        DWORD type = 0, needed = 0;
        GetPrinterDataExW(printer, u"MacroInfo", u"MacroData", &type, nullptr, 0, &needed);
        std::vector<BYTE> bytes(needed);
        if (needed > 0 &&
            GetPrinterDataExW(printer, u"MacroInfo", u"MacroData", &type, bytes.data(), needed, &needed) == ERROR_SUCCESS)
            for (const auto& record : ds::macroRecords(bytes.data(), needed)) paths.push_back(record.path);
        ClosePrinter(printer);
        return paths;
    }

    dxtest::MachineRoot root;
    fs::path scratch;
    std::string environment;  // VARIABLE=VALUE words before the program
};

TEST_F(PrintAnswers, AConfidentialJobCarriesItsPinInThePjlAndNowhereElse) {
    giveHardDisk();
    const std::string identity = std::string("--job-control retention=confidential,pin=") + kPin + ",account=" +
                                 kAccount + ",user=ana,job=Informe";
    for (const std::string& layout : {std::string(), std::string(" --set iJFOption=1 --set iMultiImage=2")}) {
        SCOPED_TRACE(layout);
        const std::string said = print("held.prn", identity + layout);
        EXPECT_NE(said.find("printed 8 pages"), std::string::npos) << said;
        const std::vector<std::string> pjl = pjlHeaderLines(readFile(scratch / "held.prn"));
        for (const std::string& line :
             {std::string("@PJL SET SUSPEND=CONFIDENTIAL"), "@PJL SET SUSPENDKEY=\"" + std::string(kPin) + "\"",
              "@PJL SET ACCOUNTNUMBER=\"" + std::string(kAccount) + "\"", std::string("@PJL SET USERNAME=\"ana\""),
              std::string("@PJL SET JOBNAME=\"Informe\"")})
            EXPECT_TRUE(hasLine(pjl, line)) << line;
        for (const char* secret : {kPin, kAccount})
            EXPECT_EQ(filesHolding(root.path(), secret, {scratch / "held.prn"}), std::vector<std::string>{}) << secret;
    }
}

// Each refused in one line before anything prints; nothing is stored.
TEST_F(PrintAnswers, BadAnswersAreRefusedInOneLine) {
    struct Case {
        std::string arguments;
        std::string said;
    } cases[] = {
        {"--job-control retention=confidential,pin=12a45", "pin=\"12a45\": a PIN is digits only"},
        {"--job-control retention=confidential,pin=735190", "pin=\"735190\": too long, a PIN is 5 digits"},
        {"--job-control retention=hold,pin=7351", "pin=\"7351\": too short"},
        {"--job-control retention=confidential,pin=73519,account=8642x", "account=\"8642x\": an account number is digits only"},
        {"--job-control retention=confidential", "a held or confidential job needs its PIN"},
        {"--job-control retention=hold,account=86420", "a held or confidential job needs its PIN"},
        {"--job-control pin=73519", "pin=\"73519\": a PIN is for a job the printer keeps"},
        {"--job-control retention=later,pin=73519", "retention=\"later\": not one of normal, hold, confidential, proof"},
        {"--job-control pin", "\"pin\" is not KEY=VALUE"},
        {"--job-control colour=red", "unknown key \"colour\""},
        {"--answer maybe", "--answer \"maybe\": not one of yes, no, cancel"},
        // What the job's PJL header cannot carry, and a key or option given twice.
        {"--job-control 'user=a\"b'", "user=\"a\\\"b\": give printable ASCII text without a quotation mark"},
        {"--job-control 'job=x\"y'", "job=\"x\\\"y\": give printable ASCII text without a quotation mark"},
        {"--job-control retention=hold,pin=12345,pin=54321", "the key pin is given twice"},
        {"--job-control " + repeated("user=a", 10000), "the key user is given twice"},
        {"--job-control notify=1 --job-control notify=0", "--job-control is given twice"},
        {"--answer yes --answer no", "--answer is given twice"},
        // A value is echoed quoted and cut: no newline, no escape byte, no long line.
        {"--job-control 'user=a\nb'", "user=\"a\\nb\": give printable ASCII text"},
        {"--job-control 'job=\x1b[31mred'", "job=\"\\x1b[31mred\": give printable ASCII text"},
        {"--job-control retention=hold,pin=" + std::string(100000, '7'), "... (100000 bytes): too long, a PIN is 5 digits"},
    };
    giveHardDisk();
    const std::string before = storedState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string said = print("bad.prn", c.arguments, 1);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(lineCount(said), 1u) << said;
        EXPECT_LT(said.size(), 300u) << said.substr(0, 300);
        EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(scratch / "bad.prn"));
    }
    EXPECT_EQ(storedState(), before);
}

// The printing preferences keep the job confidential, but never its PIN:
// a job printed from them without one is refused, and one given is typed.
TEST_F(PrintAnswers, AJobTheSettingsKeepNeedsItsPin) {
    giveHardDisk();
    run(std::string("sheet --do click 1026 click 8604 type 8607 ") + kPin + " click 1 --ok");
    std::string said = print("kept.prn", "", 1);
    EXPECT_NE(said.find("the printer's settings keep the job (retention=confidential) and its PIN is never stored"),
              std::string::npos)
        << said;
    EXPECT_EQ(lineCount(said), 1u) << said;
    EXPECT_FALSE(fs::exists(scratch / "kept.prn"));
    said = print("kept.prn", std::string("--job-control pin=") + kPin);
    const std::vector<std::string> pjl = pjlHeaderLines(readFile(scratch / "kept.prn"));
    EXPECT_TRUE(hasLine(pjl, "@PJL SET SUSPEND=CONFIDENTIAL")) << said;
    EXPECT_TRUE(hasLine(pjl, "@PJL SET SUSPENDKEY=\"" + std::string(kPin) + "\"")) << said;
}

// The job name the dialog takes: 18 characters, 30 with the scanner unit;
// a name that fits reaches the job's PJL header whole, a longer one is
// refused in one line with the limit and nothing prints.
TEST_F(PrintAnswers, TheJobNameLimitFollowsTheScannerUnit) {
    // The printer comes with its scanner unit ("Escáner" ticked), then goes without.
    for (const bool scanner : {true, false}) {
        SCOPED_TRACE(scanner ? "with the scanner unit" : "without the scanner unit");
        if (!scanner) run("sheet --properties --do page Configuración click 5017 --ok");
        for (const std::size_t length : {18u, 19u, 30u, 31u}) {
            SCOPED_TRACE(length);
            const std::string job(length, 'j');
            fs::remove(scratch / "named.prn");
            const std::size_t limit = length > 30 ? 30 : scanner ? 30 : 18;
            const bool fits = length <= limit;
            const std::string said = print("named.prn", "--job-control job=" + job, fits ? 0 : 1);
            if (fits) {
                EXPECT_TRUE(hasLine(pjlHeaderLines(readFile(scratch / "named.prn")), "@PJL SET JOBNAME=\"" + job + "\""))
                    << said;
            } else {
                EXPECT_NE(said.find("job=\"" + job + "\": too long, at most " + std::to_string(limit) + " characters"),
                          std::string::npos)
                    << said;
                EXPECT_EQ(lineCount(said), 1u) << said;
                EXPECT_FALSE(fs::exists(scratch / "named.prn"));
            }
        }
    }
}

// notify=0 and notify=1 against the dialog's box as the printer's settings
// leave it, ticked and clear: each job is confirmed with the box as asked
// (print checks the box before it presses OK).
TEST_F(PrintAnswers, NotifyIsAnsweredWhetherTheBoxIsTickedOrClear) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "the box as installed" : "the box turned over in the preferences");
        if (round == 1) run("sheet --do click 1026 click 8608 click 1 --ok");
        for (const char* notify : {"0", "1"}) {
            SCOPED_TRACE(notify);
            const std::string said = print("notify.prn", std::string("--job-control notify=") + notify);
            EXPECT_NE(said.find("printed 8 pages"), std::string::npos) << said;
        }
    }
}

TEST_F(PrintAnswers, RetentionNeedsTheHardDiskUnit) {
    const std::string said = print("held.prn", "--job-control retention=confidential,pin=73519", 1);
    EXPECT_NE(said.find("has no hard disk unit"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(scratch / "held.prn"));
}

// The creation question: yes captures the job into the overlay and says
// so; closing the box (the default) cancels the job in one line; no prints
// it as a job. A capture whose directory is gone is refused, the creation kept.
TEST_F(PrintAnswers, TheOverlayCreationQuestionIsAnswered) {
    pendCreation("membrete.eps");
    fs::rename(root.path() / "c/pageover", root.path() / "c/aside");
    std::string said = print("capture.prn", "--answer yes", 1);
    EXPECT_NE(said.find("cannot capture the form overlay into C:\\PAGEOVER\\membrete.eps: the overlay directory "
                        "C:\\PAGEOVER does not exist"),
              std::string::npos)
        << said;
    EXPECT_EQ(lineCount(said), 1u) << said;
    fs::rename(root.path() / "c/aside", root.path() / "c/pageover");

    said = print("capture.prn", "--answer yes");
    EXPECT_EQ(said, "captured the form overlay into C:\\PAGEOVER\\membrete.eps\n");
    EXPECT_FALSE(fs::exists(scratch / "capture.prn"));
    EXPECT_EQ(readFile(root.path() / "c/pageover/membrete.eps").rfind("%!PS-Adobe-3.0 EPSF-3.0", 0), 0u);

    pendCreation("sello.eps");
    said = print("closed.prn", "", 1);
    EXPECT_NE(said.find("the job was cancelled at the question"), std::string::npos) << said;
    EXPECT_NE(said.find("the form overlay creation dropped"), std::string::npos) << said;
    EXPECT_EQ(lineCount(said), 1u) << said;
    pendCreation("sello.eps");
    said = print("declined.prn", "--answer no");
    EXPECT_NE(said.find("printed 8 pages"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(root.path() / "c/pageover/sello.eps"));
}

// A pending creation is shared registry data: one that names a file outside
// the overlay directory (through "..", another directory, a link or a device
// name) is no creation. The job asks nothing and prints; nothing is made.
TEST_F(PrintAnswers, APendingCreationOutsideTheOverlayDirectoryMakesNoFile) {
    const fs::path elsewhere = root.linkOutOfTheDrives("c/pageover/lnk");
    const struct {
        std::u16string pending;
        fs::path mustNotExist;
    } cases[] = {
        {u"C:\\PAGEOVER\\..\\WINDOWS\\nuevo.ini", root.path() / "c/windows/nuevo.ini"},
        {u"C:\\WINDOWS\\nuevo.ini", root.path() / "c/windows/nuevo.ini"},
        {u"C:\\PAGEOVER\\lnk\\fuera.eps", elsewhere / "fuera.eps"},
        {u"C:\\PAGEOVER\\CON", root.path() / "c/pageover/con"},
        {u"CON", root.path() / "c/windows/system32/con"},
    };
    const std::u16string key =
        u"System\\CurrentControlSet\\Control\\Print\\Printers\\NORVA VX-T710 PS\\MacroInfo";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pending.begin(), c.pending.end()));
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(k, u"MacroCreateName", 0, REG_BINARY, reinterpret_cast<const BYTE*>(c.pending.data()),
                                 static_cast<DWORD>(c.pending.size() * 2)),
                  ERROR_SUCCESS);
        RegCloseKey(k);
        const std::string said = print("outside.prn", "--answer yes");
        EXPECT_NE(said.find("printed 8 pages"), std::string::npos) << said;
        EXPECT_EQ(said.find("captured"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(c.mustNotExist)) << c.mustNotExist;
    }
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

// The download question of an overlay chosen with "ask before printing":
// yes prints the overlay with the job, no and closing the box leave it out.
TEST_F(PrintAnswers, TheOverlayDownloadQuestionIsAnswered) {
    pendCreation("membrete.eps");
    print("capture.prn", "--answer yes");
    run("sheet --do page Superposición click 4003 key Home key Down check 4005 --ok");
    for (const auto& [answer, sent] : {std::pair<std::string, bool>{"--answer yes", true}, {"--answer no", false},
                                       {"--answer cancel", false}, {"", false}}) {
        SCOPED_TRACE(answer);
        print("job.prn", answer);
        const std::string job = readFile(scratch / "job.prn");
        EXPECT_EQ(job.find("/_macroflag 1 def") != std::string::npos, sent);
    }
}

// Every name of an overlay file, whatever its source (the stored overlay
// directory "MacroDefaultDir", the list "MacroData", the pending creation
// "MacroCreateName", the create dialog, --save-as), is deleted, created,
// read or written only where it belongs: below the overlay directory after
// a Yes, below C:\PAGEOVER when the stored directory is none of its own,
// into the machine root for a job saved to a file. A message box nobody
// answers says No, whatever the environment holds. Each row names what must
// happen to its file; the control rows must succeed.
TEST_F(PrintAnswers, EveryNameStaysWhereItBelongsWhateverItsSource) {
    const fs::path elsewhere = root.linkOutOfTheDrives("c/pageover/lnk");
    fs::create_directories(root.path() / "c/forms");
    const std::string choose = "sheet --do page Superposición click 4003 key Home key Down ";
    const std::string erase = choose + "click 4008 click 6 --ok";
    const std::string job = "print --output '" + (scratch / "job.prn").string() + "'";
    const std::string driver = "c/windows/system32/spool/drivers/w32x86/3/";
    enum class Must { stay, stayListed, go, appear, stayAway, reachTheJob, stayOutOfTheJob };
    struct Step {
        std::string arguments;
        int status = 0;
    };
    struct Row {
        const char* what;
        std::u16string dir, listed, pending;  // planted; empty: none
        std::vector<Step> steps;
        fs::path file;  // below the root
        Must must;
        std::string said = {};  // in what the last step says
        std::string environment = {};
    };
    const Row rows[] = {
        // delete
        {"MacroData: a file of the overlay directory, Yes", u"", u"C:\\PAGEOVER\\mine.eps", u"", {{erase}},
         "c/pageover/mine.eps", Must::go},
        {"MacroData: up and out", u"", u"C:\\PAGEOVER\\..\\WINDOWS\\victim.txt", u"", {{erase}},
         "c/windows/victim.txt", Must::stay},
        {"MacroData: another directory", u"", u"C:\\WINDOWS\\victim.txt", u"", {{erase}}, "c/windows/victim.txt",
         Must::stay},
        {"MacroData: the driver directory", u"", u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\victim.txt", u"",
         {{erase}}, driver + "victim.txt", Must::stay},
        {"MacroData: through a link", u"", u"C:\\PAGEOVER\\lnk\\victim.eps", u"", {{erase}},
         fs::relative(elsewhere / "victim.eps", root.path()), Must::stay},
        {"MacroData: unanswered", u"", u"C:\\PAGEOVER\\mine.eps", u"", {{choose + "click 4008 --cancel"}},
         "c/pageover/mine.eps", Must::stayListed},
        {"MacroData: unanswered, the variable set, cancelled", u"", u"C:\\PAGEOVER\\mine.eps", u"",
         {{choose + "click 4008 --cancel"}}, "c/pageover/mine.eps", Must::stayListed, "",
         "DORVAX_MESSAGEBOX_ANSWER=IDYES "},
        {"MacroData: unanswered, the variable set, OK", u"", u"C:\\PAGEOVER\\mine.eps", u"",
         {{choose + "click 4008 --ok", 1}}, "c/pageover/mine.eps", Must::stayListed, "nothing was stored",
         "DORVAX_MESSAGEBOX_ANSWER=IDYES "},
        {"MacroDefaultDir: a directory of its own, Yes", u"C:\\FORMS", u"C:\\FORMS\\form.eps", u"", {{erase}},
         "c/forms/form.eps", Must::go},
        {"MacroDefaultDir: C:\\PAGEOVER\\.. and the driver's DORVAXU.DLL", u"C:\\PAGEOVER\\..",
         u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXU.DLL", u"", {{erase}}, driver + "dorvaxu.dll",
         Must::stay},
        {"MacroDefaultDir: C:\\ and the port file", u"C:\\", u"C:\\OUTPUT\\NORVA VX-T710 PS.prn", u"", {{erase}},
         "c/output/norva vx-t710 ps.prn", Must::stay},
        {"MacroDefaultDir: C:\\WINDOWS and KestoP.INI", u"C:\\WINDOWS", u"C:\\WINDOWS\\KestoP.INI", u"", {{erase}},
         "c/windows/kestop.ini", Must::stay},
        // create
        {"MacroCreateName: a new file of the overlay directory", u"", u"", u"C:\\PAGEOVER\\nuevo.eps",
         {{job + " --answer yes"}}, "c/pageover/nuevo.eps", Must::appear, "captured the form overlay into"},
        {"MacroCreateName: C:\\PAGEOVER\\.. and the driver directory", u"C:\\PAGEOVER\\..", u"",
         u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXX.DLL", {{job + " --answer yes"}},
         driver + "dorvaxx.dll", Must::stayAway, "printed 8 pages"},
        {"MacroCreateName: C:\\WINDOWS", u"C:\\WINDOWS", u"", u"C:\\WINDOWS\\nuevo.ini", {{job + " --answer yes"}},
         "c/windows/nuevo.ini", Must::stayAway, "printed 8 pages"},
        {"the create dialog: a new file of the overlay directory", u"", u"", u"",
         {{"sheet --do page Superposición click 4007 type 1152 'C:\\PAGEOVER\\sello.eps' click 1 --ok"},
          {job + " --answer yes"}},
         "c/pageover/sello.eps", Must::appear, "captured the form overlay into"},
        {"the create dialog: C:\\WINDOWS", u"C:\\WINDOWS", u"", u"",
         {{"sheet --do page Superposición click 4007 type 1152 'C:\\WINDOWS\\sello.ini' click 1 click 1 --ok"},
          {job + " --answer yes"}},
         "c/windows/sello.ini", Must::stayAway, "printed 8 pages"},
        // read
        {"MacroData: an overlay of the overlay directory, chosen", u"", u"C:\\PAGEOVER\\mine.eps", u"",
         {{choose + "--ok"}, {job}}, "c/pageover/mine.eps", Must::reachTheJob},
        {"MacroData: C:\\OUTPUT\\secret.txt, chosen", u"", u"C:\\OUTPUT\\secret.txt", u"", {{choose + "--ok"}, {job}},
         "c/output/secret.txt", Must::stayOutOfTheJob},
        {"MacroDefaultDir: C:\\ and C:\\OUTPUT\\secret.txt, chosen", u"C:\\", u"C:\\OUTPUT\\secret.txt", u"",
         {{choose + "--ok"}, {job}}, "c/output/secret.txt", Must::stayOutOfTheJob},
        // write
        {"--save-as: a file of the machine root", u"", u"", u"", {{"print --save-as 'C:\\OUTPUT\\hoja.prn'"}},
         "c/output/hoja.prn", Must::appear},
        {"--save-as: through a link", u"", u"", u"", {{"print --save-as 'C:\\PAGEOVER\\lnk\\hoja.prn'", 1}},
         fs::relative(elsewhere / "hoja.prn", root.path()), Must::stayAway, "--save-as"},
        {"--save-as: out of the drive", u"", u"", u"", {{"print --save-as 'C:\\..\\..\\hoja.prn'", 1}}, "../hoja.prn",
         Must::stayAway, "--save-as"},
        {"--save-as: a device", u"", u"", u"", {{"print --save-as 'C:\\OUTPUT\\CON'", 1}}, "c/output/con",
         Must::stayAway, "--save-as"},
    };
    const std::string marker = "%%Title: the letterhead overlay 5150";
    const std::string secret = "the secret of C:\\OUTPUT 6160";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path file = root.path() / row.file;
        // A file of the package (the driver's DORVAXU.DLL) is used as it is,
        // and left; any other is made for the row and goes after it.
        const bool existed = fs::exists(file);
        const bool made = row.must == Must::stay || row.must == Must::stayListed || row.must == Must::go ||
                          row.must == Must::reachTheJob || row.must == Must::stayOutOfTheJob;
        if (made && !existed) std::ofstream(file, std::ios::binary) << "%!PS\n" << marker << "\n" << secret << "\n";
        const std::string before = made ? readFile(file) : std::string();
        plantOverlayStore(row.dir, row.listed, row.pending);
        environment = row.environment;
        std::string said;
        for (const Step& step : row.steps) said = run(step.arguments, step.status);
        environment.clear();
        if (!row.said.empty()) {
            EXPECT_NE(said.find(row.said), std::string::npos) << said;
        }
        switch (row.must) {
            case Must::stay:
            case Must::stayOutOfTheJob:
            case Must::reachTheJob: EXPECT_EQ(readFile(file), before) << file; break;
            case Must::stayListed:
                EXPECT_EQ(readFile(file), before) << file;
                EXPECT_EQ(listedOverlays(), std::vector<std::u16string>{row.listed});
                break;
            case Must::go: EXPECT_FALSE(fs::exists(file)) << file; break;
            case Must::appear: EXPECT_TRUE(fs::exists(file)) << file << ": " << said; break;
            case Must::stayAway: EXPECT_FALSE(fs::exists(file)) << file; break;
        }
        if (row.must == Must::reachTheJob || row.must == Must::stayOutOfTheJob) {
            const std::string printed = readFile(scratch / "job.prn");
            EXPECT_EQ(printed.find(secret) != std::string::npos, row.must == Must::reachTheJob) << said;
        }
        if (!existed) fs::remove(file);
    }
    EXPECT_TRUE(fs::exists(root.path() / driver / "dorvaxu.dll"));
}

}  // namespace
}  // namespace dorvax::e2e
