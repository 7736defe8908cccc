// `dorvax sheet`: the preferences and properties pages of an installed
// printer saved as pictures, the sheet cancelled, the machine unchanged.
#include <dx/registry.h>
#include <dx/spooler.h>
#include <dx/text.h>
#include <dxtest/child.h>
#include <dxtest/root.h>
#include <settings/setting_codes.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <regex>

namespace {

namespace fs = std::filesystem;

std::string run(const std::string& arguments, int& status) {
    std::string command = (dxtest::binaryBuildDirectory() / "dorvax").string() + " " + arguments + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return status = -1, output;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) output.append(buffer, n);
    int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Every value under the printers' key, one line each.
void dumpKey(HKEY key, std::ostringstream& out) {
    for (DWORD i = 0;; ++i) {
        WCHAR name[16384];
        DWORD nameLength = 16384, type = 0, size = 0;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        std::vector<BYTE> data(size);
        nameLength = 16384;
        RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &size);
        out << dx::utf16ToUtf8(std::u16string(name, nameLength)) << ' ' << type << ' ' << std::string(data.begin(), data.end()) << '\n';
    }
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
        out << '[' << dx::utf16ToUtf8(std::u16string(name, length)) << "]\n";
        dumpKey(child, out);
        RegCloseKey(child);
    }
}

std::string printersDump() {
    HKEY key = nullptr;
    std::ostringstream out;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        dumpKey(key, out);
        RegCloseKey(key);
    }
    return out.str();
}

// Width and height from a PNG's header; 0 when it is not one.
std::pair<unsigned, unsigned> pngSize(const std::string& png) {
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.compare(12, 4, "IHDR") != 0) return {0, 0};
    auto word = [&](std::size_t at) {
        return unsigned(BYTE(png[at])) << 24 | unsigned(BYTE(png[at + 1])) << 16 | unsigned(BYTE(png[at + 2])) << 8 |
               unsigned(BYTE(png[at + 3]));
    };
    return {word(16), word(20)};
}

class DorvaxSheet : public ::testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        const std::string out = run("install --root " + root.path().string(), status);
        ASSERT_EQ(status, 0) << out;
        prefix = (root.path() / "pictures").string();
    }
    void installTestCore() {
        fs::copy_file(dxtest::packageBuildDirectory() / "DXUICORE.DLL", root.driverDirectory() / "dorvaxc.dll",
                      fs::copy_options::overwrite_existing);
    }
    // The default printer's stored DEVMODE, as `sheet --ok` left it.
    std::vector<BYTE> storedDevmode() {
        std::u16string name = u"NORVA VX-T710 PS";
        HANDLE printer = nullptr;
        if (!OpenPrinterW(name.data(), &printer, nullptr)) return {};
        DWORD needed = 0;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        std::vector<BYTE> devmode;
        if (GetPrinterW(printer, 2, info.data(), needed, &needed)) {
            const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
            if (dm) {
                const auto* bytes = reinterpret_cast<const BYTE*>(dm);
                devmode.assign(bytes, bytes + dm->dmSize + dm->dmDriverExtra);
            }
        }
        ClosePrinter(printer);
        return devmode;
    }
    dxtest::MachineRoot root;
    std::string prefix;
};

// The package's core writes every page: five of the printing preferences
// (the fifth the watermark module's),
// one of the printer properties; the pictures are kept for looking at.
TEST_F(DorvaxSheet, ThePackagesCoreWritesEveryPage) {
    const fs::path kept = dxtest::binaryBuildDirectory().parent_path() / "test-output";
    fs::create_directories(kept);
    for (const auto& [kind, pages] : {std::pair<std::string, int>{"", 5}, {" --properties", 1}}) {
        SCOPED_TRACE(kind);
        int status = 0;
        const std::string out = run("--root " + root.path().string() + " sheet --output " + prefix + kind, status);
        ASSERT_EQ(status, 0) << out;
        for (int page = 1; page <= pages; ++page) {
            const std::string file = prefix + "-page-" + std::to_string(page) + ".png";
            EXPECT_NE(out.find("wrote " + file), std::string::npos) << out;
            EXPECT_GT(pngSize(bytesOf(file)).first, 100u);
            fs::copy_file(file, kept / ("dorvax-sheet" + std::string(kind.empty() ? "-preferences" : "-properties") +
                                        "-page-" + std::to_string(page) + ".png"),
                          fs::copy_options::overwrite_existing);
            fs::remove(file);
        }
        EXPECT_FALSE(fs::exists(prefix + "-page-" + std::to_string(pages + 1) + ".png"));
    }
}

// As on a system without the extended version query the pages show the
// core's own look: every page is written, and the first differs from the
// plain run's.
TEST_F(DorvaxSheet, TheLegacyLookWritesEveryPageInTheCoresOwnLook) {
    const fs::path kept = dxtest::binaryBuildDirectory().parent_path() / "test-output";
    fs::create_directories(kept);
    int status = 0;
    std::string out = run("--root " + root.path().string() + " sheet --output " + prefix + "-plain", status);
    ASSERT_EQ(status, 0) << out;
    out = run("--root " + root.path().string() + " sheet --legacy-look --output " + prefix, status);
    ASSERT_EQ(status, 0) << out;
    for (int page = 1; page <= 5; ++page) {
        const std::string file = prefix + "-page-" + std::to_string(page) + ".png";
        EXPECT_NE(out.find("wrote " + file), std::string::npos) << out;
        fs::copy_file(file, kept / ("dorvax-sheet-legacy-page-" + std::to_string(page) + ".png"),
                      fs::copy_options::overwrite_existing);
    }
    EXPECT_NE(bytesOf(prefix + "-page-1.png"), bytesOf(prefix + "-plain-page-1.png"));
}

TEST_F(DorvaxSheet, SavesEachPageAndChangesNothing) {
    if (!fs::exists(dxtest::packageBuildDirectory() / "DXUICORE.DLL")) GTEST_SKIP() << "no UI control core for the tests";
    installTestCore();
    // The spooler keeps the driver's default DEVMODE the first time it is
    // asked for it, and the first sheet that may write the printer's data
    // lists the watermark file among its data files: both are taken before
    // the comparison.
    int status = 0;
    run("--root " + root.path().string() + " sheet --output " + prefix, status);
    run("--root " + root.path().string() + " sheet --properties --output " + prefix, status);
    const std::string before = printersDump();
    for (const char* kind : {"", " --properties"}) {
        SCOPED_TRACE(kind);
        const std::string out = run("--root " + root.path().string() + " sheet --output " + prefix + kind, status);
        ASSERT_EQ(status, 0) << out;
        EXPECT_NE(out.find("wrote " + prefix + "-page-2.png"), std::string::npos) << out;
        const std::string first = bytesOf(prefix + "-page-1.png"), second = bytesOf(prefix + "-page-2.png");
        const auto size = pngSize(first);
        EXPECT_GT(size.first, 100u);
        EXPECT_GT(size.second, 100u);
        EXPECT_EQ(pngSize(second), size) << "one sheet, one frame";
        EXPECT_NE(first, second) << "each picture shows its own page";
        EXPECT_FALSE(fs::exists(prefix + "-page-3.png"));
        // The same sheet gives the same pictures.
        run("--root " + root.path().string() + " sheet --output " + prefix + kind, status);
        EXPECT_EQ(bytesOf(prefix + "-page-1.png"), first);
        fs::remove(prefix + "-page-1.png");
        fs::remove(prefix + "-page-2.png");
    }
    EXPECT_EQ(printersDump(), before) << "cancelled: printer data and settings as they were";
}

// One printer of each of the seven model descriptions, every page and the
// dialogs its buttons open saved, and an index that shows each picture
// with its printer and page name.
TEST_F(DorvaxSheet, AllSavesEachModelDescriptionAndAnIndex) {
    const fs::path folder = root.path() / "sheets";
    int status = 0;
    const std::string out = run("--root " + root.path().string() + " sheet --all --output " + folder.string(), status);
    ASSERT_EQ(status, 0) << out;
    std::ifstream in(folder / "index.html");
    const std::string index((std::istreambuf_iterator<char>(in)), {});
    const std::regex printer("<h2>([^<]+)</h2>"), picture("<img src=\"([^\"]+)\" alt=\"([^\"]+)\">");
    std::set<std::string> printers;
    for (std::sregex_iterator m(index.begin(), index.end(), printer), end; m != end; ++m) printers.insert((*m)[1]);
    EXPECT_EQ(printers.size(), 7u) << index;
    size_t pages = 0, dialogs = 0;
    const std::regex pageFile(".*-page-[0-9]+\\.png");
    for (std::sregex_iterator m(index.begin(), index.end(), picture), end; m != end; ++m) {
        const std::string file = (*m)[1];
        EXPECT_GT(pngSize(bytesOf(folder / file)).first, 100u) << file;
        EXPECT_NE(out.find("wrote " + (folder / file).string()), std::string::npos) << file;
        EXPECT_NE(std::string((*m)[2]).find(": "), std::string::npos) << "printer and page name";
        ++(std::regex_match(file, pageFile) ? pages : dialogs);
    }
    EXPECT_EQ(pages, 7u * 5u);
    // Each printer's pages have buttons that open dialogs, pictured under them.
    EXPECT_GE(dialogs, 7u) << index;
    EXPECT_NE(out.find("wrote " + (folder / "index.html").string()), std::string::npos) << out;
}

// The copies of the printer's stored default DEVMODE; 0 when none is stored.
short storedCopies() {
    std::u16string name = u"NORVA VX-T710 PS";
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return 0;
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed ? needed : 1);
    short copies = 0;
    if (GetPrinterW(printer, 2, info.data(), needed, &needed)) {
        const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
        if (dm) copies = dm->dmCopies;
    }
    ClosePrinter(printer);
    return copies;
}

// With five copies stored, the user clicks into the field, empties it with
// End and Backspace and types the number they want, by keys: what they
// typed is what OK stores, whether they leave the field first or not.
TEST_F(DorvaxSheet, CopiesTypedIntoAnEmptiedFieldAreStoredAsTyped) {
    const struct {
        std::string keys;
        short stored;
    } cases[] = {
        {"key 2", 2}, {"key 1 key 2", 12}, {"key 7 key Tab", 7}, {"key Tab", 1}, {"key 0 key Tab", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        int status = 0;
        std::string out = run("--root " + root.path().string() + " sheet --do type 1003 5 --ok", status);
        ASSERT_EQ(status, 0) << out;
        ASSERT_EQ(storedCopies(), 5);
        out = run("--root " + root.path().string() + " sheet --do click 1003 key End key Backspace " + c.keys + " --ok",
                  status);
        ASSERT_EQ(status, 0) << out;
        EXPECT_EQ(storedCopies(), c.stored);
    }
}

// Tab goes from the paper size list to the custom size button, and Enter
// presses it: its dialog opens, and Escape closes it, leaving the sheet to
// OK. Enter on a field of the page presses the default button, OK.
TEST_F(DorvaxSheet, EnterPressesTheFocusedButtonElseTheDefaultOne) {
    int status = 0;
    std::string out =
        run("--root " + root.path().string() + " sheet --do page Papel key Tab key Tab key Enter key Escape --ok", status);
    EXPECT_EQ(status, 0) << out;
    out = run("--root " + root.path().string() + " sheet --do click 1003 key Enter key Escape --ok", status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("the sheet closed before the step \"key Escape\""), std::string::npos) << out;
}

// A step that closes the sheet says so: by OK (Enter) it stores the
// settings as --ok does, unless --cancel was asked for; by Cancel (Escape)
// it stores nothing.
TEST_F(DorvaxSheet, AStepThatClosesTheSheetSaysWhatItDid) {
    const struct {
        std::string arguments, said;
        bool stored;
    } cases[] = {
        {"--do page Papel click 2013 key Escape", "the step \"key Escape\" closed the sheet by Cancel; nothing was stored\n",
         false},
        {"--do page Papel click 2013 key Enter --cancel",
         "the step \"key Enter\" closed the sheet by OK; --cancel: nothing was stored\n", false},
        {"--do page Papel click 2013 key Enter",
         "the step \"key Enter\" closed the sheet by OK\nstored the settings as the printer's default\n", true},
    };
    for (const auto& c : cases) {
        const std::string before = printersDump();
        int status = 0;
        const std::string out = run("--root " + root.path().string() + " sheet " + c.arguments, status);
        EXPECT_EQ(status, 0) << c.arguments << ": " << out;
        EXPECT_EQ(out, c.said) << c.arguments;
        EXPECT_EQ(printersDump() != before, c.stored) << c.arguments;
    }
}

// A zone of the printer picture chosen by a click: tray 2 of the drawer the
// printer has, as its list would choose it.
TEST_F(DorvaxSheet, AZoneOfThePrinterPictureChoosesItsTray) {
    int status = 0;
    const std::string out = run("--root " + root.path().string() + " sheet --do page Papel zone 1031 11:4 --ok", status);
    ASSERT_EQ(status, 0) << out;
    const std::vector<BYTE> dm = storedDevmode();
    const std::size_t at = ds::codeOffset(ds::devmodeCode("iPaperSource"));
    ASSERT_GE(dm.size(), at + sizeof(LONG));
    LONG source = 0;
    std::memcpy(&source, dm.data() + at, sizeof source);
    EXPECT_EQ(source, 4);
}

// Injected input chooses the copies on the main page and landscape on the
// paper page; a dialog a button opens takes its own steps; OK stores the
// preferences as the printer's default, with a picture after each step.
TEST_F(DorvaxSheet, StepsUseTheSheetAndOkStoresTheSettings) {
    int status = 0;
    const std::string out =
        run("--root " + root.path().string() + " sheet --output " + prefix +
                " --do page Papel click 2013 click 2007 key Escape page Principal type 1003 3"
                " --do page 'Marcas de agua' choose 19013 Ninguna --ok",
            status);
    ASSERT_EQ(status, 0) << out;
    for (int step = 1; step <= 8; ++step)
        EXPECT_GT(pngSize(bytesOf(prefix + "-step-" + std::to_string(step) + ".png")).first, 100u) << step;
    EXPECT_NE(out.find("stored the settings as the printer's default"), std::string::npos) << out;
    const std::vector<BYTE> stored = storedDevmode();
    ASSERT_GE(stored.size(), sizeof(DEVMODEW));
    DEVMODEW dm{};
    std::memcpy(&dm, stored.data(), sizeof dm);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm.dmCopies, 3);
}

// A step that cannot be done is one line naming what is missing or
// unusable, and the sheet is cancelled: nothing is stored.
// A printer the store cannot open for want of disk space is no unknown
// printer: the sheet says what the system says. The store's log holds much a
// process wrote and did not index; the next process has to write to index
// it, and a file size limit stops that write as a full disk would.
TEST_F(DorvaxSheet, ADiskTooFullToOpenThePrinterIsSaidSo) {
    ASSERT_EQ(dxtest::runInChild([] {
                  HKEY key = nullptr;
                  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Probe", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                      &key, nullptr) != ERROR_SUCCESS)
                      return 1;
                  std::vector<BYTE> big(16384, 0x5a);
                  for (int i = 0; i < 26; ++i)
                      if (RegSetValueExW(key, (u"Big" + std::u16string(1, char16_t(u'A' + i))).c_str(), 0, REG_BINARY,
                                         big.data(), static_cast<DWORD>(big.size())) != ERROR_SUCCESS)
                          return 2;
                  return 0;
              }),
              0);
    const std::string command = "ulimit -f 32; " + (dxtest::binaryBuildDirectory() / "dorvax").string() +
                                " --root " + root.path().string() + " sheet --properties --do key Tab --ok 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) out.append(buffer, n);
    const int raw = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << out;
    EXPECT_EQ(out.find("is not a printer of this root"), std::string::npos) << out;
    EXPECT_NE(out.find("cannot open \"NORVA VX-T710 PS\""), std::string::npos) << out;
    EXPECT_NE(out.find("disk"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "one line: " << out;
}

TEST_F(DorvaxSheet, AStepThatCannotBeDoneStoresNothing) {
    int status = 0;
    run("--root " + root.path().string() + " sheet --output " + prefix, status);
    run("--root " + root.path().string() + " sheet --properties --output " + prefix, status);
    const std::string before = printersDump();
    const struct {
        std::string arguments, error;
    } cases[] = {
        {"--do page Nowhere --ok", "no page \"Nowhere\" in the sheet"},
        {"--do type 1003 5 click 9999 --ok", "no control 9999 on page \"Principal\""},
        {"--do choose 1018 nothing --ok", "no entry \"nothing\" in control 1018 on page \"Principal\""},
        {"--do check 1015 --ok", "control 1015 on page \"Principal\" is not a check box or radio button"},
        {"--do type 1002 x --ok", "control 1002 on page \"Principal\" is not a text field"},
        {"--do page Papel click 2007 page Principal --ok", "no page \"Principal\": the open window is the dialog"},
        {"--do page Papel click 2007 --ok", "cannot press OK: the dialog \""},
        {"--do click 2007 --ok", "no control 2007 on page \"Principal\""},
        {"--do click 1011 --ok", "control 1011 on page \"Principal\" is hidden"},
        {"--do page Papel choose 2030 x --ok", "control 2030 on page \"Papel\" is hidden"},
        {"--do page 'marcas de agua' click 19014 --ok", "control 19014 on page \"Marcas de agua\" is disabled"},
        {"--do page 'Marcas de agua' choose 19013 Nothing --ok", "no entry \"Nothing\" in control 19013"},
        {"--properties --do click 12321 --ok", "control 12321 on page \"Configuraci"},
        {"--do key Tab --apply", "the sheet has no Apply button"},
        {"--properties --do key Tab --apply", "the sheet's Apply button is disabled: nothing changed"},
        {"--do key Escape click 1003 --ok", "the sheet closed before the step \"click 1003\""},
        // The printer picture: a zone it lacks, a zone it takes no click on
        // (no mailbox unit), a control that is no picture, a point outside.
        {"--do page Papel zone 1031 11:9 --ok", "no zone 11:9 in control 1031 on page \"Papel\""},
        {"--do page Papel zone 1031 12:7 --ok", "zone 12:7 of control 1031 on page \"Papel\" is disabled"},
        {"--do page Papel zone 2005 11:3 --ok", "control 2005 on page \"Papel\" is not a picture"},
        {"--do page Papel point 1031 999,5 --ok", "the point 999,5 lies outside control 1031 on page \"Papel\""},
    };
    for (const auto& c : cases) {
        const std::string out = run("--root " + root.path().string() + " sheet " + c.arguments, status);
        EXPECT_EQ(status, 1) << c.arguments;
        EXPECT_NE(out.find(c.error), std::string::npos) << c.arguments << ": " << out;
        EXPECT_NE(out.find("; nothing was stored\n"), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "one line: " << out;
    }
    EXPECT_EQ(printersDump(), before);
}

// Apply on the printer properties stores the printer data as OK would.
TEST_F(DorvaxSheet, ApplyOnThePrinterPropertiesStoresThePrinterData) {
    int status = 0;
    run("--root " + root.path().string() + " sheet --output " + prefix, status);
    const std::string before = printersDump();
    const std::string out = run("--root " + root.path().string() + " sheet --properties --do click 5007 --apply", status);
    EXPECT_EQ(status, 0) << out;
    const std::string applied = printersDump();
    EXPECT_NE(applied, before) << "the unit was stored";
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 0) << out;
}

// The paper chosen for a tray in the tray configuration is stored for that
// tray: opened again, the tray list names it beside the tray, and the paper
// list follows the tray chosen.
TEST_F(DorvaxSheet, TheTrayConfigurationKeepsThePaperOfEachTray) {
    int status = 0;
    const std::string sheet = "--root " + root.path().string() + " sheet --properties --do click 5020 ";
    std::string out = run(sheet + "choose 7504 'Bandeja 2' choose 7507 A4 key Enter --ok", status);
    ASSERT_EQ(status, 0) << out;
    const std::string stored = printersDump();
    out = run(sheet + "choose 7504 'Bandeja 1' choose 7507 'No ajustado' choose 7504 'Bandeja 2 (A4)' choose 7507 A4 "
                      "key Escape --cancel",
              status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(printersDump(), stored) << "the cancelled look stored nothing";
}

// The Paper page's source list names each tray with the paper the tray
// configuration set for it, as the tray configuration's own list does.
TEST_F(DorvaxSheet, ThePaperPagesSourcesNameTheirTraysPapers) {
    int status = 0;
    const std::string root_ = "--root " + root.path().string();
    const std::string choose = root_ + " sheet --do page Papel choose 2017 'Bandeja 2 (A4)' --ok";
    std::string out = run(choose, status);
    EXPECT_NE(status, 0) << "no paper set for the tray yet: " << out;
    out = run(root_ + " sheet --properties --do click 5020 choose 7504 'Bandeja 2' choose 7507 A4 key Enter --ok", status);
    ASSERT_EQ(status, 0) << out;
    out = run(choose, status);
    EXPECT_EQ(status, 0) << out;
}

TEST_F(DorvaxSheet, BadStepArgumentsAreRefusedBeforeTheSheetOpens) {
    const struct {
        std::string arguments, error;
    } cases[] = {
        {"--do", "--do needs a step"},
        {"--do jump 3", "--do needs a step"},
        {"--do click", "the step click needs a value"},
        {"--do choose 1018", "the step choose needs two values"},
        {"--do click abc", "\"abc\" is not a control id"},
        {"--do key Hyper", "unknown key \"Hyper\""},
        {"--do click 1015 page", "the step page needs a value"},
        {"--ok", "--ok, --apply and --cancel end the steps of --do"},
        {"--do click 1015 --ok --cancel", "only one of --ok, --apply and --cancel"},
        {"--all --do click 1015", "--do drives one printer's sheet: it does not go with --all"},
        {"--do zone 1031", "the step zone needs two values"},
        {"--do zone 1031 11", "\"11\" is not a zone (LIST:VALUE)"},
        {"--do zone 1031 11:x", "\"11:x\" is not a zone (LIST:VALUE)"},
        {"--do point 1031 4:5", "\"4:5\" is not a point (X,Y)"},
    };
    for (const auto& c : cases) {
        int status = 0;
        const std::string out = run("--root " + root.path().string() + " sheet " + c.arguments, status);
        EXPECT_EQ(status, 1) << c.arguments;
        EXPECT_NE(out.find(c.error), std::string::npos) << c.arguments << ": " << out;
    }
}

}  // namespace
