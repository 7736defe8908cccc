// The form overlays: the overlay list's format as a table of good and
// damaged values, StartDoc on an installed printer of the package (the
// rendering half answering the settings escapes) with scripted answers to
// its questions, and the overlay page of the real template 4000 driven
// step by step with scripted file dialogs and message boxes.
#include "overlay_store.h"

#include "items/model_items.h"
#include "propsheets/item_commands.h"
#include "propsheets/sheet_session.h"

#include <dx/common_dialogs.h>
#include <dx/messagebox.h>
#include <dx/paths.h>
#include <dx/spooler.h>
#include <dx/text.h>
#include <dx/window_system.h>
#include <dxtest/root.h>
#include <pscore/private_escapes.h>
#include <settings/host_object.h>
#include <settings/macro_info.h>
#include <settings/macro_list.h>
#include <settings/setting_access.h>
#include <settings/setting_codes.h>
#include <settings/sheet_commands.h>
#include <settings/ui_func_table.h>
#include <settingstest/devmode_test_support.h>
#include <win/errors.h>
#include <win/files.h>
#include <win/gdi_drawing.h>
#include <win/gdi_text.h>
#include <win/memory.h>
#include <win/modules.h>
#include <win/registry.h>
#include <win/spooler.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace ps {
namespace {

namespace fs = std::filesystem;
using uic::ItemEvent;

constexpr char16_t kLanguagePath[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL";

// Scripted answer of a file dialog that was closed with a chosen name. The name is handed over as
// it stands, which lets the page tests offer paths a real dialog might refuse.
dx::CommonDialogAnswer fileAnswer(const std::u16string& name) {
    dx::CommonDialogAnswer a;
    a.fileName = name;
    return a;
}

dx::CommonDialogAnswer cancelAnswer() {
    dx::CommonDialogAnswer a;
    a.cancel = true;
    return a;
}

fs::path pictureDir() {
    // With the variable set, the pictures go beside the binary directory: /b/bin gives
    // /b/test-output/overlay. Without it they go below the system's temporary directory.
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    fs::path dir = (bin ? fs::path(bin).parent_path() / "test-output" : fs::temp_directory_path() / "test-output") /
                   "overlay";
    fs::create_directories(dir);
    return dir;
}

// --- The list's format ---------------------------------------------------------

std::vector<BYTE> listOf(std::initializer_list<std::pair<DWORD, std::u16string>> records) {
    ds::MacroList list;
    // An add that fails is reported but does not stop the loop, so the list returned may then be
    // shorter than the records asked for.
    for (const auto& [id, path] : records) EXPECT_TRUE(list.add(path, u"t", id, 0));
    return list.bytes();
}

std::vector<std::u16string> pathsOf(const std::vector<BYTE>& bytes) {
    // A copy of exactly the value's bytes: the sanitizer sees any read past it.
    std::vector<BYTE> exact(bytes);
    std::vector<std::u16string> paths;
    for (const auto& r : ds::macroRecords(exact.data(), static_cast<DWORD>(exact.size()))) paths.push_back(r.path);
    return paths;
}

// Ids 1, 2 and 4 are taken, so 3 is the next one although a higher id exists. An empty list starts
// at 1, which leaves 0 free to mean that no overlay is chosen.
TEST(OverlayList, TheNextIdFillsTheFirstGap) {
    const ds::MacroList list(listOf({{1, u"C:\\a.eps"}, {2, u"C:\\b.eps"}, {4, u"C:\\d.eps"}}));
    EXPECT_EQ(list.newId(), 3u);
    EXPECT_EQ(ds::MacroList().newId(), 1u);
}

// Pins the stored byte layout, since other code reads the same printer data. Adding a path that is
// already listed replaces its record and puts it at the end, so the order tells which overlay was
// added last.
TEST(OverlayList, RecordsAreLaidOutAsStoredAndReAddingMovesAPathLast) {
    ds::MacroList list;
    ASSERT_TRUE(list.add(u"C:\\a.eps", u"A", 1, 0));
    // size 20 + 2*(8+1) + 2*(1+1) = 42, then 20 zero bytes.
    ASSERT_EQ(list.size(), 42u + 20u);
    const auto words = [&](std::size_t at) {
        DWORD v;
        std::memcpy(&v, list.bytes().data() + at, 4);
        return v;
    };
    EXPECT_EQ(words(0), 42u);
    // The path begins right behind the 20-byte head. It takes 9 characters with its NUL, 18 bytes,
    // so the title begins at 20 + 18 = 38.
    EXPECT_EQ(words(12), 20u);
    EXPECT_EQ(words(16), 38u);
    ASSERT_TRUE(list.add(u"C:\\b.eps", u"", 2, 1));
    ASSERT_TRUE(list.add(u"C:\\a.eps", u"A", 1, 0));
    EXPECT_EQ(pathsOf(list.bytes()), (std::vector<std::u16string>{u"C:\\b.eps", u"C:\\a.eps"}));
    ds::MacroRecordView r;
    ASSERT_TRUE(list.find(u"C:\\a.eps", r));
    EXPECT_EQ(r.id, 1u);
    EXPECT_FALSE(list.find(u"c:\\A.EPS", r));  // paths compare exactly
}

// Three records of 42 bytes and the 20 zero bytes make 146. Removing two leaves 42 live bytes but
// the same length. The added record needs 20 + 18 + 2 = 40 bytes, so 42 + 40 + 20 = 102 still
// fits.
TEST(OverlayList, RemovalsKeepTheLengthAndTheWalkStopsAtTheZeroHead) {
    ds::MacroList list(listOf({{1, u"C:\\a.eps"}, {2, u"C:\\b.eps"}, {3, u"C:\\c.eps"}}));
    const DWORD length = list.size();
    ASSERT_TRUE(list.remove(u"C:\\b.eps"));
    ASSERT_TRUE(list.remove(u"C:\\a.eps"));
    // A second removal of the same path finds no record and reports that, which also shows that
    // the first one left no stale copy behind the live records.
    EXPECT_FALSE(list.remove(u"C:\\a.eps"));
    EXPECT_EQ(list.size(), length);
    EXPECT_EQ(pathsOf(list.bytes()), (std::vector<std::u16string>{u"C:\\c.eps"}));
    ASSERT_TRUE(list.add(u"C:\\e.eps", u"", 5, 0));  // room behind: no growth
    EXPECT_EQ(list.size(), length);
    EXPECT_EQ(pathsOf(list.bytes()), (std::vector<std::u16string>{u"C:\\c.eps", u"C:\\e.eps"}));
}

TEST(OverlayList, ADamagedRecordEndsTheList) {
    const std::vector<BYTE> good = listOf({{1, u"C:\\a.eps"}, {2, u"C:\\b.eps"}});
    // Offset of the second record: a 20-byte head, 9 path characters and 2 title characters, NULs
    // included, so 20 + 18 + 4 = 42. The patches below count from here.
    const std::size_t second = 20 + 2 * 9 + 2 * 2;
    // Returns a copy of the good list with one 32-bit field overwritten, so the damage of one case
    // does not leak into the next.
    auto patched = [&](std::size_t at, DWORD v) {
        std::vector<BYTE> b = good;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    std::vector<BYTE> noNul = good;
    // The cut is at 42 + 20 + 18 + 2 = 82 bytes, which leaves the second title its letter but not
    // its NUL.
    noNul.resize(second + 20 + 2 * 9 + 2);  // the second record's title cut off
    // The second record now claims 82 - 42 = 40 bytes and so fits the data exactly. With its last
    // character overwritten as well, the missing NUL is the one thing left for the walk to object
    // to.
    std::vector<BYTE> unended = patched(second, static_cast<DWORD>(noNul.size() - second));
    unended.resize(noNul.size());
    std::memset(unended.data() + unended.size() - 2, 'x', 2);
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        std::size_t records;
    };
    // Damage in the second record leaves the first readable, so 1 is expected. Damage in the first
    // hides the good record behind it, so 0 is expected: the walk does not try to find its footing
    // again.
    const Case cases[] = {
        {"good", good, 2},
        {"size 0x7fffffff", patched(second, 0x7fffffff), 1},
        {"size below 24", patched(second, 23), 1},
        {"size 0", patched(0, 0), 0},
        {"path offset past the record", patched(second + 12, 400), 1},
        {"title offset past the record", patched(16, 42), 0},
        {"odd path offset", patched(12, 21), 0},
        {"no NUL in the record", unended, 1},
        {"twenty bytes only", std::vector<BYTE>(good.begin(), good.begin() + 20), 0},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pathsOf(c.bytes).size(), c.records);
    }
    // Removing the record before a damaged one (too long for the bytes left)
    // must not make it fit: the tail behind the live run is cleared.
    ds::MacroList shifted(patched(second, static_cast<DWORD>(good.size() - second + 1)));
    ASSERT_EQ(shifted.records().size(), 1u);
    ASSERT_TRUE(shifted.remove(u"C:\\a.eps"));
    EXPECT_TRUE(shifted.records().empty());
    EXPECT_EQ(shifted.size(), good.size());
    // Adding behind a damaged tail replaces it.
    ds::MacroList damaged(patched(second, 0x7fffffff));
    // The add has to go by the readable records, not by the byte length. Placed behind the damaged
    // record, the new one could not be reached by a walk that ends there.
    ASSERT_TRUE(damaged.add(u"C:\\n.eps", u"", 9, 0));
    EXPECT_EQ(pathsOf(damaged.bytes()), (std::vector<std::u16string>{u"C:\\a.eps", u"C:\\n.eps"}));
}

TEST(OverlayList, TheCreationNameRoundTripsAndALongPrinterNameFails) {
    dxtest::MachineRoot root;
    // The count is in bytes and takes in the NUL: the path has 17 characters, so 18 * 2 = 36.
    ASSERT_TRUE(piWriteMacroCreateName(u"Office", u"C:\\PAGEOVER\\x.eps", 2 * 18));
    LPWSTR name = piGetMacroCreateName(u"Office");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(name), u"C:\\PAGEOVER\\x.eps");
    GlobalFree(name);
    // An odd byte count still ends inside the block read.
    ASSERT_TRUE(piWriteMacroCreateName(u"Office", u"C:\\x", 7));
    name = piGetMacroCreateName(u"Office");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(name).substr(0, 3), u"C:\\");
    GlobalFree(name);
    EXPECT_TRUE(piDeleteMacroCreateName(u"Office"));
    EXPECT_EQ(piGetMacroCreateName(u"Office"), nullptr);
    // A printer name of 256 characters must fail both when writing and when reading. If the name
    // were cut instead, two long names could end up sharing one pending creation.
    const std::u16string longName(256, u'p');
    EXPECT_FALSE(piWriteMacroCreateName(longName.c_str(), u"C:\\x", 8));
    EXPECT_EQ(piGetMacroCreateName(longName.c_str()), nullptr);
}

// --- An installed printer ------------------------------------------------------------

class Overlays : public ::testing::Test {
protected:
    // The machine root and the package files come first, because the language library and the
    // printer are both found through them. The dialog scripts are cleared as well, so answers left
    // over from an earlier test cannot be used here.
    void SetUp() override {
        root.installPackageFiles();
        dx::resetMessageBoxes();
        dx::resetCommonDialogs();
        // Loaded as data, the library gives its strings and dialog templates without running any
        // of its code.
        language = LoadLibraryExW(kLanguagePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(language, nullptr);
        host.host().hLangModule = language;
        settings = host.copy();
        name = std::u16string(ds::kModelTable.rows[0].name);
        printer = root.addPackagePrinter(name, name);
        ASSERT_NE(printer, nullptr);
        // The printer is named in the settings too. A fresh host.copy() loses this, so the page
        // tests that take one write the name again before they open the page.
        view().writeWide(ds::devmodeCode("dmDeviceName"), name);
        CreateDirectoryW(u"C:\\PAGEOVER", nullptr);
    }
    void TearDown() override {
        // The DC goes before the printer it was made for. Each handle is tested first, since a
        // failed assertion in SetUp leaves the later ones null and TearDown runs all the same.
        if (dc) DeleteDC(dc);
        if (printer) ClosePrinter(printer);
        if (language) FreeLibrary(language);
        dx::resetMessageBoxes();
        dx::resetCommonDialogs();
    }
    // A view into the settings vector, not a copy. It is made anew for each use because tests
    // replace the vector, which would leave a kept view pointing at freed memory.
    ds::SettingsView view() { return host.viewOf(settings); }
    // Turns a Windows path into the host's own. The result is used unchecked, so the path must be
    // one that can be mapped.
    std::string hostPath(const std::u16string& path) { return *dx::hostPath(path); }
    bool exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    void makeFile(const std::u16string& path, const std::string& bytes = "%!PS\n") {
        // Binary mode keeps a line end at one byte, which the tests that compare measured file
        // sizes depend on.
        std::ofstream(hostPath(path), std::ios::binary) << bytes;
    }
    std::u16string createName() {
        // A missing name and a stored empty one both come back as empty text here. A test that
        // must tell them apart calls piGetMacroCreateName itself.
        LPWSTR n = piGetMacroCreateName(name.c_str());
        std::u16string s = n ? std::u16string(n) : std::u16string();
        if (n) GlobalFree(n);
        return s;
    }
    ds::MacroList storedList() {
        ds::MacroList list;
        // The result is not checked: a failed read leaves the list empty, which the comparisons of
        // the tests then show.
        piReadMacroList(printer, list);
        return list;
    }
    std::vector<std::u16string> storedPaths() {
        std::vector<std::u16string> paths;
        for (const auto& r : storedList().records()) paths.push_back(r.path);
        return paths;
    }
    void storeList(std::initializer_list<std::pair<DWORD, std::u16string>> records) {
        ASSERT_TRUE(piWriteMacroList(printer, ds::MacroList(listOf(records))));
    }
    std::u16string text(UINT id) { return languageString(language, id, 255); }

    dxtest::MachineRoot root;
    ds::test::DefaultsHost host{0};
    HMODULE language = nullptr;
    std::vector<BYTE> settings;
    std::u16string name;
    HANDLE printer = nullptr;
    HDC dc = nullptr;
};

// --- StartDoc -------------------------------------------------------------------------

class StartDoc : public Overlays {
protected:
    // A printer DC whose rendering-side settings carry `mode`, `finish` and
    // the overlay fields.
    void openDc(LONG mode, LONG finish, const std::u16string& macro = u"", LONG id = 0, LONG query = 0) {
        // A fresh DC for each job. Its settings are fetched, changed and sent back, so the code
        // under test meets them where it looks, in the rendering half.
        dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        std::optional<std::vector<BYTE>> blob = fetchJobSettings(dc);
        ASSERT_TRUE(blob);
        ds::SettingsView s = blobView(*blob);
        s.write32(ds::devmodeCode("iMacroMode"), mode);
        s.write32(ds::systemCode("iJobFinishType"), finish);
        s.writeWide(ds::devmodeCode("szMacro"), macro);
        s.write32(ds::devmodeCode("iMacroID"), id);
        // Destination 0 is the case in which StartDoc asks the download question and measures the
        // file. With another value both would be skipped.
        s.write32(ds::devmodeCode("iMacroDest"), 0);
        s.write32(ds::devmodeCode("fMacroQuery"), query);
        ASSERT_GT(ExtEscape(dc, pscore::PDLESC_SETSETTINGS, static_cast<int>(blob->size()),
                            reinterpret_cast<LPCSTR>(blob->data()), 0, nullptr),
                  0);
    }
    // The view points into the caller's blob, which must outlive it. The layout is read from the
    // blob itself and used unchecked, so the blob has to be a whole settings buffer.
    ds::SettingsView blobView(std::vector<BYTE>& blob) {
        return ds::SettingsView(blob.data(), *ds::selfDescribedLayout(blob.data(), blob.size()));
    }
    struct Job {
        LONG mode, id, size;
        std::u16string macro;
    };
    Job job() {
        // Fetched again from the rendering half, so a change that StartDoc made to its own copy
        // but did not send back shows up as missing.
        std::optional<std::vector<BYTE>> blob = fetchJobSettings(dc);
        EXPECT_TRUE(blob);
        if (!blob) return {};
        ds::SettingsView s = blobView(*blob);
        return {s.read32(ds::devmodeCode("iMacroMode")), s.read32(ds::devmodeCode("iMacroID")),
                s.read32(ds::devmodeCode("iMacroFileSize")), s.wideText(ds::devmodeCode("szMacro"))};
    }
    // Calls the entry point directly instead of StartDocW, so its answer can be compared: 1 lets
    // the document go on, -1 gives it up.
    int startDoc() { return piMacroStartDoc(&host.host(), dc, printer, name.c_str()); }
};

// Yes turns the pending name into the job's capture with mode 1. No prints normally with mode 0,
// or with 255 when the job is journalled, so that playback knows of the refusal. Cancel also ends
// the job. This model forgets the name after a refusal, so the next job is not asked again.
TEST_F(StartDoc, APendingCreationIsAskedForAndDeclinedAsTheModelSays) {
    const std::u16string pending = u"C:\\PAGEOVER\\new.eps";
    struct Case {
        const char* name;
        LONG finish;
        std::vector<INT> replies;
        int answer;
        LONG mode;
        std::u16string macro;
        bool nameKept;
        std::size_t boxes;
    };
    const Case cases[] = {
        {"Yes", 0, {IDYES}, 1, 1, pending, true, 1},
        {"No", 0, {IDNO}, 1, 0, u"", false, 1},
        {"No, journalling", 1, {IDNO}, 1, 255, u"", false, 1},
        {"Cancel", 0, {IDCANCEL}, -1, 0, u"", false, 1},
        {"playback asks nothing", 2, {}, 1, 1, pending, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dx::resetMessageBoxes();
        // Written again for each case, because a refusal in the case before has deleted it. The
        // byte count leaves out the NUL: 19 characters give 38.
        ASSERT_TRUE(piWriteMacroCreateName(name.c_str(), pending.c_str(), static_cast<DWORD>(pending.size() * 2)));
        openDc(0, c.finish);
        dx::scriptMessageBoxAnswers(c.replies);
        EXPECT_EQ(startDoc(), c.answer);
        const Job j = job();
        EXPECT_EQ(j.mode, c.mode);
        EXPECT_EQ(j.macro, c.macro);
        // Compares two truths: the stored name must still be the pending one exactly in the cases
        // that expect it to be kept.
        EXPECT_EQ(createName() == pending, c.nameKept);
        const auto boxes = dx::shownMessageBoxes();
        ASSERT_EQ(boxes.size(), c.boxes);
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].text, pending);
            EXPECT_EQ(boxes[0].caption, text(6546));
            // The low four bits of the type hold the button set. Three buttons are expected
            // because this model offers Cancel; a model without that flag would get Yes and No.
            EXPECT_EQ(boxes[0].type & 0xf, UINT{MB_YESNOCANCEL});
            EXPECT_NE(boxes[0].type & MB_TASKMODAL, 0u);
        }
        // The DC is closed here and the member cleared, so that TearDown does not delete it a
        // second time. After a failed assertion this is skipped and TearDown does it.
        DeleteDC(dc);
        dc = nullptr;
    }
}

// With the query flag set and no creation pending, the user is asked about the chosen overlay. Yes
// leaves name and id alone and has the file measured. No empties the name and sets the id to 0,
// but the document itself still goes on with answer 1.
TEST_F(StartDoc, TheDownloadQuestionDropsTheOverlayUnlessYes) {
    const std::u16string overlay = u"C:\\PAGEOVER\\letterhead.eps";
    makeFile(overlay, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n");
    // The record is needed for the size expected below: a file that the store does not know is not
    // measured.
    storeList({{7, overlay}});
    for (INT reply : {IDYES, IDNO}) {
        SCOPED_TRACE(reply);
        dx::resetMessageBoxes();
        openDc(0, 0, overlay, 7, 1);
        dx::scriptMessageBoxAnswers({reply});
        EXPECT_EQ(startDoc(), 1);
        const Job j = job();
        ASSERT_EQ(dx::shownMessageBoxes().size(), 1u);
        EXPECT_EQ(dx::shownMessageBoxes()[0].caption, text(372));
        if (reply == IDYES) {
            EXPECT_EQ(j.macro, overlay);
            EXPECT_EQ(j.id, 7);
            // The two lines written above have 24 and 25 bytes with their line ends, together 49.
            EXPECT_EQ(j.size, 49);  // measured: the store knows it
        } else {
            EXPECT_EQ(j.macro, u"");
            EXPECT_EQ(j.id, 0);
        }
        DeleteDC(dc);
        dc = nullptr;
    }
}

// No "Downloading" job is being started on this thread, so 2, 3 and 4 fall back to 0. So does 77,
// which is no operation at all, and 255, which has a meaning only in a job that is played back.
TEST_F(StartDoc, OnlyTheDriversOwnJobsKeepTheOperationsThatChangeThePrinter) {
    for (LONG mode : {2, 3, 4, 255, 77}) {
        SCOPED_TRACE(mode);
        openDc(mode, 0);
        EXPECT_EQ(startDoc(), 1);
        EXPECT_EQ(job().mode, 0);
        DeleteDC(dc);
        dc = nullptr;
    }
    // Finish type 2 makes 255 acceptable. It is neither 0 nor 1, so StartDoc skips both questions
    // and hands the mode on unchanged.
    openDc(255, 2);  // a declined creation played back
    EXPECT_EQ(startDoc(), 1);
    EXPECT_EQ(job().mode, 255);
    EXPECT_TRUE(dx::shownMessageBoxes().empty());
}

// Only a file of the list below the overlay directory is measured for the
// job (and so sent with it): a listed file elsewhere is never read.
TEST_F(StartDoc, OnlyAListedFileOfTheOverlayDirectoryIsMeasured) {
    CreateDirectoryW(u"C:\\OUTPUT", nullptr);
    makeFile(u"C:\\PAGEOVER\\letterhead.eps", "%!PS-Adobe-3.0 EPSF-3.0\n");
    // 11 bytes long, so a size of 11 in the job would give away that the file was measured.
    makeFile(u"C:\\OUTPUT\\secret.txt", "the secret\n");
    // A stored directory does not widen the reach when it is a drive root or leads out through
    // "..": the listed file in C:\OUTPUT stays at 0. In the last case such a directory does not
    // narrow it either, and the file in C:\PAGEOVER is still measured.
    const struct {
        std::u16string macro;
        bool listed;
        std::u16string dir;  // the stored "MacroDefaultDir"; empty: none
        LONG size;
    } cases[] = {
        {u"C:\\PAGEOVER\\letterhead.eps", true, u"", 24},
        {u"C:\\WINDOWS\\win.ini", false, u"", 0},
        {u"C:\\OUTPUT\\secret.txt", true, u"", 0},
        {u"C:\\OUTPUT\\secret.txt", true, u"C:\\", 0},
        {u"C:\\OUTPUT\\secret.txt", true, u"C:\\PAGEOVER\\..\\OUTPUT", 0},
        {u"C:\\PAGEOVER\\letterhead.eps", true, u"C:\\PAGEOVER\\..", 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dx::utf16ToUtf8(c.macro) + " in '" + dx::utf16ToUtf8(c.dir) + "'");
        // Takes away the directory of the case before, so that an empty dir really means that none
        // is stored.
        DeletePrinterDataExW(printer, u"MacroInfo", u"MacroDefaultDir");
        if (!c.dir.empty()) {
            ASSERT_TRUE(piWriteMacroDefaultDir(printer, c.dir));
        }
        if (c.listed) {
            storeList({{7, c.macro}});
        } else {
            // The list is not left empty here. It names another file, so the 0 shows that the
            // wanted path itself has to be listed.
            storeList({{7, u"C:\\PAGEOVER\\letterhead.eps"}});
        }
        openDc(0, 0, c.macro, 7);
        EXPECT_EQ(startDoc(), 1);
        EXPECT_EQ(job().size, c.size);
        DeleteDC(dc);
        dc = nullptr;
    }
    // The event dispatch: 1, before a DC is created, is answered with 1 and does nothing else. An
    // event that the overlays do not handle gives 0.
    openDc(0, 0);
    EXPECT_EQ(piMacroDocumentEvent(dc, 1, &host.host(), printer, name.c_str(), 0, nullptr), 1);
    EXPECT_EQ(piMacroDocumentEvent(dc, 9, &host.host(), printer, name.c_str(), 0, nullptr), 0);
}

// A real document on the installed printer: the package's own StartDoc asks
// the creation question and, answered Yes, the job is captured into the file.
TEST_F(StartDoc, AJobAnsweredYesIsCapturedIntoThePendingFile) {
    const std::u16string pending = u"C:\\PAGEOVER\\letterhead.eps";
    ASSERT_TRUE(piWriteMacroCreateName(name.c_str(), pending.c_str(), static_cast<DWORD>(pending.size() * 2)));
    CreateDirectoryW(u"C:\\OUTPUT", nullptr);
    dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // One answer is scripted for one expected question. The count of boxes further down shows that
    // the real StartDocW asked no second time.
    dx::scriptMessageBoxAnswers({IDYES});
    DOCINFOW doc{sizeof(DOCINFOW), u"Heading", u"C:\\OUTPUT\\capture.prn", nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0) << GetLastError();
    ASSERT_GT(StartPage(dc), 0);
    Rectangle(dc, 300, 300, 2400, 700);
    TextOutW(dc, 400, 400, u"Letterhead", 10);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    const auto boxes = dx::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, pending);
    EXPECT_TRUE(exists(pending));
    std::ifstream in(hostPath(pending), std::ios::binary);
    const std::string captured((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(captured.find("%!PS"), std::string::npos) << captured.substr(0, 200);
    // The header alone would satisfy the search above. The size makes sure that the page content
    // reached the file too.
    EXPECT_GT(captured.size(), 1000u);
}

// "MacroCreateName" is shared registry data: a job captures only into a new
// file below the printer's overlay directory, and is not even asked about
// another name.
TEST_F(StartDoc, APendingNameOutsideTheOverlayDirectoryIsNoCreation) {
    // Makes a link inside the overlay directory that leads out of the emulated drives. A path
    // through it looks right as text and must still be refused.
    root.linkOutOfTheDrives("c/pageover/lnk");
    const struct {
        std::u16string pending;
        bool asked;
    } cases[] = {
        {u"C:\\PAGEOVER\\new.eps", true},
        {u"C:\\PAGEOVER\\..\\WINDOWS\\nuevo.ini", false},
        {u"C:\\WINDOWS\\nuevo.ini", false},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\nuevo.dll", false},
        {u"C:\\PAGEOVER\\lnk\\new.eps", false},
        {u"C:\\PAGEOVER\\CON", false},
        {u"CON", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dx::utf16ToUtf8(c.pending));
        dx::resetMessageBoxes();
        ASSERT_TRUE(piWriteMacroCreateName(name.c_str(), c.pending.c_str(), static_cast<DWORD>(c.pending.size() * 2)));
        openDc(0, 0);
        // Yes is scripted for the refused names as well. Were a box shown for one of them, the job
        // would turn into a capture and the mode check would fail.
        dx::scriptMessageBoxAnswers({IDYES});
        EXPECT_EQ(startDoc(), 1);
        const Job j = job();
        EXPECT_EQ(j.mode, c.asked ? 1 : 0);
        EXPECT_EQ(j.macro, c.asked ? c.pending : u"");
        EXPECT_EQ(dx::shownMessageBoxes().size(), c.asked ? 1u : 0u);
        DeleteDC(dc);
        dc = nullptr;
    }
}

// --- The page ---------------------------------------------------------------------------

INT_PTR CALLBACK pageProc(HWND, UINT message, WPARAM, LPARAM) noexcept { return message == WM_INITDIALOG; }

// The template's "#id" texts as the UI control core resolves them.
void resolveTexts(HWND window, HMODULE language) {
    WCHAR t[64] = {};
    // A template text such as "#356" stands for the string with that id: the part behind the # is
    // read as a number and the window gets the string. Other texts stay as they are.
    GetWindowTextW(window, t, 64);
    if (t[0] == u'#') SetWindowTextW(window, languageString(language, static_cast<UINT>(std::atoi(
                                                 std::string(t + 1, t + dx::wideLength(t)).c_str())), 255).c_str());
}

BOOL CALLBACK resolveChild(HWND child, LPARAM language) noexcept {
    resolveTexts(child, reinterpret_cast<HMODULE>(language));
    // TRUE keeps EnumChildWindows going; FALSE would leave the remaining controls with their raw
    // "#id" texts.
    return TRUE;
}

class OverlayPage : public Overlays {
protected:
    void SetUp() override {
        // The base has to run first, since the page's template comes out of the language library
        // it loads. The page is then made as a child of a plain window standing in the sheet's
        // place.
        Overlays::SetUp();
        sheet = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 560, 420, nullptr, nullptr, nullptr,
                                nullptr);
        page = CreateDialogParamW(language, MAKEINTRESOURCEW(4000), sheet, pageProc, 0);
        ASSERT_NE(page, nullptr);
        resolveTexts(page, language);
        EnumChildWindows(page, resolveChild, reinterpret_cast<LPARAM>(language));
        ShowWindow(page, SW_SHOW);
    }
    void TearDown() override {
        // Destroying the sheet takes the page and its controls along. It has to happen before the
        // base frees the library.
        if (sheet) DestroyWindow(sheet);
        Overlays::TearDown();
    }
    HWND control(int id) { return GetDlgItem(page, id); }
    // Sends one event to the page's handler as the control core would. It fails the test when the
    // event is not claimed, returns the handler's answer and, if asked, passes on the result the
    // handler left in the event.
    LONG raise(LONG id, LONG code, LONG value, HWND window, LONG_PTR* result = nullptr) {
        ItemEvent e{};
        e.eventId = id;
        e.control = window;
        e.controlId = window ? GetDlgCtrlID(window) : 0;
        e.code = code;
        e.value = value;
        // Taken at each call, because tests replace the settings vector between two sheets and an
        // older pointer would then be invalid.
        e.current = settings.data();
        BOOL handled = FALSE;
        const LONG answer = piMacroItemEvent(page, &e, &host.host(), settings.data(), &handled);
        EXPECT_TRUE(handled);
        if (result) *result = e.result;
        return answer;
    }
    // The page as the core opens it: created, the statics and the list loaded.
    void open() {
        // The page's own event comes first and the list last. Nothing else here starts the page,
        // so a test that raises other events has to call open() before them.
        ASSERT_EQ(raise(362, uic::IE_CREATED, 0, page), 1);
        raise(357, uic::IE_CREATED, 0, control(4007));
        raise(358, uic::IE_CREATED, 0, control(4008));
        raise(356, uic::IE_CREATED, 0, control(4006));
        raise(353, uic::IE_QUERYLOAD, 0, control(4004));
        raise(354, uic::IE_QUERYLOAD, 0, control(4011));
        LONG_PTR result = 0;
        // For the list, the load query answers 0 but leaves 1 in the event's result. The records
        // are filled in by the load event that follows.
        EXPECT_EQ(raise(355, uic::IE_QUERYLOAD, 0, control(4003), &result), 0);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(raise(355, uic::IE_LOADVALUE, 0, control(4003)), 1);
    }
    // Sends the page its destroy event without destroying the window, so a test can open the same
    // page again for a second sheet.
    void close() { EXPECT_EQ(raise(362, uic::IE_DESTROY, 0, page), 1); }
    std::vector<std::u16string> lines() {
        std::vector<std::u16string> out;
        const HWND list = control(4003);
        const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            // LB_GETTEXT is not told the buffer's size. 600 characters leave room for the names
            // and paths these tests use.
            WCHAR t[600] = {};
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t));
            out.emplace_back(t);
        }
        return out;
    }
    std::u16string windowText(HWND w) {
        WCHAR t[600] = {};
        GetWindowTextW(w, t, 600);
        return t;
    }
    void select(LONG line) {
        // Setting the selection by message does not make the list box notify its parent, so the
        // change event has to be raised by hand.
        SendMessageW(control(4003), LB_SETCURSEL, static_cast<WPARAM>(line), 0);
        raise(355, uic::IE_VALUECHANGED, LBN_SELCHANGE, control(4003));
    }
    std::u16string macro() { return view().wideText(ds::devmodeCode("szMacro")); }
    LONG value(DWORD code) { return view().read32(code); }

    HWND sheet = nullptr, page = nullptr;
};

TEST_F(OverlayPage, LinesShowNamesWithoutExtensionAndTheSelectionSetsTheSettings) {
    storeList({{1, u"C:\\PAGEOVER\\letterhead.eps"}, {4, u"invoice"}, {2, u"D:/forms/memo.v2.eps"}});
    view().writeWide(ds::devmodeCode("szMacro"), u"invoice");
    open();
    EXPECT_EQ(lines(), (std::vector<std::u16string>{text(351), u"letterhead\tC:\\PAGEOVER\\letterhead.eps",
                                                     u"invoice\tinvoice", u"memo.v2\tD:/forms/memo.v2.eps"}));
    EXPECT_EQ(SendMessageW(control(4003), LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(value(ds::devmodeCode("iMacroID")), 4);
    EXPECT_EQ(value(ds::systemCode("iMNumOfOverlays")), 3);
    EXPECT_EQ(value(ds::systemCode("fEnableMacroQuery")), 1);
    EXPECT_EQ(windowText(control(4004)), u"invoice");
    EXPECT_EQ(windowText(control(4011)), text(357));
    EXPECT_EQ(windowText(control(4007)), text(356));
    select(0);  // "No overlay"
    EXPECT_EQ(macro(), u"");
    EXPECT_EQ(value(ds::devmodeCode("iMacroID")), 0);
    EXPECT_EQ(value(ds::devmodeCode("iMacroDest")), 0);
    EXPECT_EQ(value(ds::systemCode("fEnableMacroQuery")), 0);
    EXPECT_EQ(windowText(control(4004)), u"");
    select(3);
    EXPECT_EQ(macro(), u"D:/forms/memo.v2.eps");
    EXPECT_EQ(value(ds::devmodeCode("iMacroID")), 2);
    close();
}

// Follows one printer through a whole sheet and into the next. Each step builds on the list, the
// selection and the pending name left by the one before, so steps cannot be reordered or taken out
// alone.
TEST_F(OverlayPage, LoadingCreatingAndDeletingOverlays) {
    const std::u16string letterhead = u"C:\\PAGEOVER\\letterhead.eps", memo = u"C:\\PAGEOVER\\memo.eps";
    makeFile(letterhead);
    makeFile(memo);
    storeList({{1, memo}, {2, u"C:\\PAGEOVER\\old.eps"}, {4, u"C:\\PAGEOVER\\x.eps"}});
    open();
    // Load: a new file gets the first free id and goes last.
    dx::scriptCommonDialogAnswers({fileAnswer(letterhead)});
    EXPECT_EQ(raise(356, uic::IE_VALUECHANGED, 0, control(4006)), 1);
    EXPECT_EQ(storedPaths().back(), letterhead);
    EXPECT_EQ(value(ds::devmodeCode("iMacroID")), 3);
    EXPECT_EQ(macro(), letterhead);
    EXPECT_EQ(SendMessageW(control(4003), LB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(windowText(control(4004)), letterhead);
    // Loading a listed file keeps its id and moves it last.
    dx::scriptCommonDialogAnswers({fileAnswer(memo)});
    raise(356, uic::IE_VALUECHANGED, 0, control(4006));
    EXPECT_EQ(storedPaths().back(), memo);
    EXPECT_EQ(value(ds::devmodeCode("iMacroID")), 1);
    // A cancelled load changes nothing.
    dx::scriptCommonDialogAnswers({cancelAnswer()});
    raise(356, uic::IE_VALUECHANGED, 0, control(4006));
    EXPECT_EQ(macro(), memo);
    EXPECT_TRUE(dx::shownMessageBoxes().empty());

    // Create: the save dialog gives the pending path.
    const std::u16string created = u"C:\\PAGEOVER\\form.eps";
    dx::scriptCommonDialogAnswers({fileAnswer(created)});
    EXPECT_EQ(raise(357, uic::IE_VALUECHANGED, 0, control(4007)), 1);
    // Choosing the file sets the mode and the texts of the page at once. The name goes to the
    // registry with the apply event further down.
    EXPECT_EQ(value(ds::devmodeCode("iMacroMode")), 1);
    EXPECT_EQ(windowText(control(4011)), text(359) + u"\n" + created);
    EXPECT_EQ(windowText(control(4007)), text(358));
    EXPECT_TRUE(dx::saveWindowPng(sheet, (pictureDir() / "overlay-page-pending.png").string()));
    raise(357, uic::IE_APPLY, 0, control(4007));
    EXPECT_EQ(createName(), created);

    // Delete the selected local overlay: Yes deletes file and record.
    dx::scriptMessageBoxAnswers({IDYES});
    EXPECT_EQ(raise(358, uic::IE_VALUECHANGED, 0, control(4008)), 1);
    const auto boxes = dx::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, memo);
    EXPECT_EQ(boxes[0].caption, text(363));
    EXPECT_EQ(boxes[0].type & 0xf, UINT{MB_YESNO});
    EXPECT_FALSE(exists(memo));
    EXPECT_EQ(storedPaths(), (std::vector<std::u16string>{u"C:\\PAGEOVER\\old.eps", u"C:\\PAGEOVER\\x.eps",
                                                           letterhead}));
    EXPECT_EQ(value(ds::systemCode("iMNumOfOverlays")), 3);
    EXPECT_EQ(lines().size(), 4u);
    // The selection moves to the line before the deleted one, and the
    // settings follow it.
    EXPECT_EQ(SendMessageW(control(4003), LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(macro(), letterhead);
    // No keeps both file and record.
    select(3);
    dx::scriptMessageBoxAnswers({IDNO});
    // After No the handler must leave both halves alone: the file on disk and its record in the
    // stored list.
    raise(358, uic::IE_VALUECHANGED, 0, control(4008));
    EXPECT_TRUE(exists(letterhead));
    EXPECT_EQ(storedPaths().size(), 3u);
    close();
    EXPECT_EQ(createName(), created);  // destruction stores the pending creation again

    // The next sheet: the captured file exists, so it joins the list.
    makeFile(created);
    // New settings, as a newly opened sheet would get them. What carries over is the stored list
    // and the pending name, whose file now exists as if a job had been captured.
    settings = host.copy();
    view().writeWide(ds::devmodeCode("dmDeviceName"), name);
    open();
    EXPECT_EQ(storedPaths().back(), created);
    // The name is used up once its file has joined the list. If it stayed, the next sheet would
    // take the finished file for pending again.
    EXPECT_EQ(createName(), u"");
    EXPECT_EQ(value(ds::devmodeCode("iMacroMode")), 0);
    close();
}

// Replacing an existing overlay happens in two stages: the question is asked when the file is
// chosen, and the old file and its record are gone after Apply. The new name is then pending.
TEST_F(OverlayPage, ACancelledCreationIsStoredAsNoneAndAnOverwrittenFileGoesAtApply) {
    const std::u16string existing = u"C:\\PAGEOVER\\again.eps";
    makeFile(existing);
    storeList({{1, existing}});
    open();
    dx::scriptMessageBoxAnswers({IDYES});  // the overwrite question
    dx::scriptCommonDialogAnswers({fileAnswer(existing)});
    raise(357, uic::IE_VALUECHANGED, 0, control(4007));
    raise(357, uic::IE_APPLY, 0, control(4007));
    EXPECT_FALSE(exists(existing));
    EXPECT_TRUE(storedPaths().empty());
    EXPECT_EQ(createName(), existing);
    // Pressing create again cancels; Apply stores an empty name.
    raise(357, uic::IE_VALUECHANGED, 0, control(4007));
    // With a creation pending the same button takes it back, so the mode is 0 again. The registry
    // still holds the name until the apply event stores the empty one.
    EXPECT_EQ(value(ds::devmodeCode("iMacroMode")), 0);
    raise(357, uic::IE_APPLY, 0, control(4007));
    EXPECT_EQ(createName(), u"");
    close();
}

TEST_F(OverlayPage, ACapturedFileJoinsTheListAndIsNeverDeleted) {
    // Another user's pending name points outside the overlay files: its file
    // exists, so it is taken into the list and never deleted.
    makeFile(u"C:\\WINDOWS\\keep.ini");
    // The path has 19 characters and is written without its NUL, as 38 bytes.
    ASSERT_TRUE(piWriteMacroCreateName(name.c_str(), u"C:\\WINDOWS\\keep.ini", 2 * 19));
    open();
    close();
    EXPECT_TRUE(exists(u"C:\\WINDOWS\\keep.ini"));
}

// The shipped defaults name the overlay folder as the overlay, a path no
// list holds: the page shows no overlay for it and leaves the setting as it
// came, until the user chooses a line.
TEST_F(OverlayPage, OpeningLeavesAPathItsListDoesNotHold) {
    storeList({{1, u"C:\\PAGEOVER\\letterhead.eps"}});
    view().writeWide(ds::devmodeCode("szMacro"), u"C:\\PAGEOVER");
    view().write32(ds::devmodeCode("iMacroID"), 7);
    // Just the DEVMODE block is compared. Opening the page does write system values such as the
    // overlay count, so a comparison of the whole buffer would fail without a fault.
    const ds::BlockExtent part = ds::blockExtent(ds::hostBufferLayout(host.host()), ds::SettingsBlock::Devmode);
    const std::vector<BYTE> before(settings.begin() + part.start, settings.begin() + part.end);
    open();
    EXPECT_EQ(SendMessageW(control(4003), LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(windowText(control(4004)), u"");
    EXPECT_EQ(value(ds::systemCode("fEnableMacroQuery")), 0);
    close();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), settings.begin() + part.start)) << "the DEVMODE part as it came";
    open();
    select(1);
    select(0);
    EXPECT_EQ(macro(), u"");
    EXPECT_EQ(value(ds::devmodeCode("iMacroID")), 0);
    close();
}

// Closing the page stores the settings' directory and the pending name only
// where the store gives something else: a page opened and closed without a
// change leaves the printer data and the registry as they were.
TEST_F(OverlayPage, ClosingStoresOnlyWhatTheStoreDoesNotAlreadyGive) {
    // The directory that the defaults give. It is read before the cases run, since it is both
    // stored by one of them and expected by another.
    const std::u16string own = view().wideText(ds::printerCode("szDefaultDir"));
    const std::u16string pending = u"C:\\PAGEOVER\\new.eps";
    struct Case {
        const char* what;
        std::optional<std::u16string> dir;   // stored "MacroDefaultDir"
        std::optional<std::u16string> name;  // stored "MacroCreateName"
        std::optional<std::u16string> dirAfter, nameAfter;
    };
    // No value and an empty value are different here: a name stored as empty must stay stored and
    // must not appear where none was. In the last case the foreign directory gives way to that of
    // the settings.
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"the settings' directory, no name pending", own, u"", own, u""},
        {"a creation pending", std::nullopt, pending, std::nullopt, pending},
        {"another directory", u"D:\\FORMS\\", std::nullopt, own, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both stores are emptied first, so that a case without a value really starts from none
        // and not from what the case before left.
        DeletePrinterDataExW(printer, u"MacroInfo", u"MacroDefaultDir");
        piDeleteMacroCreateName(name.c_str());
        if (c.dir) {
            ASSERT_TRUE(piWriteMacroDefaultDir(printer, *c.dir));
        }
        if (c.name) {
            ASSERT_TRUE(piWriteMacroCreateName(name.c_str(), c.name->c_str(), static_cast<DWORD>(c.name->size() * 2)));
        }
        settings = host.copy();
        view().writeWide(ds::devmodeCode("dmDeviceName"), name);
        open();
        close();
        EXPECT_EQ(piReadMacroDefaultDir(printer), c.dirAfter);
        LPWSTR stored = piGetMacroCreateName(name.c_str());
        EXPECT_EQ(stored ? std::optional<std::u16string>(stored) : std::nullopt, c.nameAfter);
        if (stored) GlobalFree(stored);
    }
}

// A chosen overlay and a pending creation are shown side by side: the list has its two records and
// the line for none, while the status text names the file still to be captured.
TEST_F(OverlayPage, TwoOverlaysAndAPendingCreationMakeThePicture) {
    storeList({{1, u"C:\\PAGEOVER\\letterhead.eps"}, {2, u"C:\\PAGEOVER\\invoice.eps"}});
    const std::u16string pending = u"C:\\PAGEOVER\\new.eps";
    ASSERT_TRUE(piWriteMacroCreateName(name.c_str(), pending.c_str(), static_cast<DWORD>(pending.size() * 2)));
    view().writeWide(ds::devmodeCode("szMacro"), u"C:\\PAGEOVER\\invoice.eps");
    open();
    EXPECT_EQ(lines().size(), 3u);
    EXPECT_EQ(windowText(control(4011)), text(359) + u"\n" + pending);
    EXPECT_TRUE(dx::saveWindowPng(sheet, (pictureDir() / "overlay-page.png").string()));
    close();
}

// The tests' UI control core answers the page object (entry 19): a sheet
// session opened without the right to change the printer.
SheetSession* readOnlySession = nullptr;
// The core's callback gets a window and no context pointer, so the session reaches it through the
// variable above. It is null outside the read-only test.
void* sessionOfPage(HWND) noexcept { return readOnlySession; }

// The sheet is opened, asked to load and to apply, and closed, each of which would write to the
// printer if it could be changed. List, pending name and file must all be as before.
TEST_F(OverlayPage, AReadOnlySheetStoresNothing) {
    const std::u16string memo = u"C:\\PAGEOVER\\memo.eps", pending = u"C:\\PAGEOVER\\new.eps";
    makeFile(memo);
    storeList({{1, u"C:\\PAGEOVER\\letterhead.eps"}});
    ASSERT_TRUE(piWriteMacroCreateName(name.c_str(), pending.c_str(), static_cast<DWORD>(pending.size() * 2)));
    SheetSession session{};
    session.iTag = kSheetSessionTag;
    session.fReadOnly = 1;
    // Copies the name without its NUL. The session was zero-initialised, so the text still ends
    // properly.
    std::copy(name.begin(), name.end(), session.szPrinterName);
    readOnlySession = &session;
    ds::UIFuncTable core{};
    core.slots[19] = reinterpret_cast<void*>(sessionOfPage);
    host.host().pUIFuncTable = &core;
    const std::vector<std::u16string> before = storedPaths();
    open();
    EXPECT_FALSE(IsWindowEnabled(control(4006)));
    // The button is disabled, but the event is raised all the same: the handler itself has to
    // refuse and must not rely on the control's state.
    dx::scriptCommonDialogAnswers({fileAnswer(memo)});
    raise(356, uic::IE_VALUECHANGED, 0, control(4006));
    raise(357, uic::IE_APPLY, 0, control(4007));
    close();
    EXPECT_EQ(storedPaths(), before);
    EXPECT_EQ(createName(), pending);
    EXPECT_TRUE(exists(memo));
    // The table and the session are locals of this test, so the pointers to them are cleared
    // before they go out of scope and TearDown uses the host.
    host.host().pUIFuncTable = nullptr;
    readOnlySession = nullptr;
}

TEST_F(OverlayPage, ALongStatusIsCutToItsBuffer) {
    // The directory with its backslash has 12 characters, so the name fills the path up to exactly
    // 259.
    const std::u16string longPath = u"C:\\PAGEOVER\\" + std::u16string(259 - 12, u'a');
    ASSERT_TRUE(piWriteMacroCreateName(name.c_str(), longPath.c_str(), static_cast<DWORD>(longPath.size() * 2)));
    open();
    // The status puts a string of the language library and a line break in front of the path.
    // Whatever that adds, the text shown must end within 499 characters.
    EXPECT_LE(windowText(control(4011)).size(), 499u);
    close();
}

// An overlay file's title: its quoted description behind the ESC "%0BCOM"
// head for the two printer classes that read titles, none for the others;
// without the head, or without a quote behind it, the file's own name.
TEST(OverlayTitles, TheHeadsDescriptionForPrinterClassesOneAndTwo) {
    dxtest::MachineRoot root;
    std::filesystem::create_directories(root.path() / "c" / "pageover");
    // The first two files carry the head and an opening quote, with and without a closing one. The
    // other two show that the head alone or a plain file leads back to the file name.
    const struct {
        const char* file;
        std::string bytes;
        std::u16string title;
    } files[] = {
        {"titled.eps", "\x1b%0BCOM\"Invoice form\" rest", u"\"Invoice form\""},
        {"open.eps", "\x1b%0BCOM\"Letterhead", u"\"Letterhea\""},
        {"plain.eps", "%!PS-Adobe-3.0 EPSF-3.0\n", u"plain.eps"},
        {"unquoted.eps", "\x1b%0BCOMInvoice", u"unquoted.eps"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        std::ofstream(root.path() / "c" / "pageover" / f.file, std::ios::binary) << f.bytes;
        const std::u16string path = u"C:\\PAGEOVER\\" + dx::utf8ToUtf16(f.file);
        // The fallback text keeps a file that could not be opened apart from one with an empty
        // title, so a failed open shows clearly in the message.
        EXPECT_EQ(piMacroFileTitle(path).value_or(u"(none)"), f.title);
        for (INT printerClass : {0, 1, 2, 3, 4}) {
            SCOPED_TRACE(printerClass);
            EXPECT_EQ(piMacroTitleForClass(path, printerClass),
                      printerClass == 1 || printerClass == 2 ? f.title : std::u16string());
        }
    }
    EXPECT_FALSE(piMacroFileTitle(u"C:\\PAGEOVER\\missing.eps").has_value());
}

// Without overlay support the handler must leave the events to others. The record is copied first,
// so the change does not touch the model table that other tests use.
TEST(OverlayItems, AModelWithoutOverlaySupportClaimsNothing) {
    ds::test::DefaultsHost host{0};
    ds::ModelRecord record = *host.host().pModelRecord;
    record.pMacroSupport = nullptr;
    host.host().pModelRecord = &record;
    std::vector<BYTE> settings = host.copy();
    for (LONG id : {362, 353, 354, 355, 356, 357, 358, 359, 360}) {
        ItemEvent e{};
        e.eventId = id;
        e.code = uic::IE_CREATED;
        // Starts as TRUE, so that FALSE afterwards proves that the handler wrote it and did not
        // just leave it.
        BOOL handled = TRUE;
        EXPECT_EQ(piMacroItemEvent(nullptr, &e, &host.host(), settings.data(), &handled), 0);
        EXPECT_FALSE(handled);
    }
    // Even the start-of-document event gives 0: the support is checked before the event is looked
    // at, so the null DC and printer are not used.
    EXPECT_EQ(piMacroDocumentEvent(nullptr, 5, &host.host(), nullptr, u"x", 0, nullptr), 0);
}

}  // namespace
// The list is printer data any user may have written: "Borrar" deletes a
// file only below the overlay directory (a stored "MacroDefaultDir" only
// when it is a directory of its own), reached through no link, only while
// the stored list still names it, and only after the user said Yes to that
// file.
TEST_F(OverlayPage, DeletingRemovesOnlyAConfirmedFileOfTheOverlayDirectory) {
    // The file is made behind the link, outside the emulated drives, and can be reached as
    // C:\PAGEOVER\lnk\x.eps.
    std::ofstream(root.linkOutOfTheDrives("c/pageover/lnk") / "x.eps") << "%!PS\n";
    CreateDirectoryW(u"C:\\FORMS", nullptr);
    CreateDirectoryW(u"C:\\OUTPUT", nullptr);
    const std::u16string driverFile = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXU.DLL";
    const std::u16string kept[] = {u"C:\\WINDOWS\\KestoP.INI", u"C:\\FORMS\\memo.eps", u"C:\\OUTPUT\\port.prn",
                                   driverFile};
    // Files that are already there keep their content; the others are made, so that the final
    // check has something to find for each of them.
    for (const auto& file : kept)
        if (!exists(file)) makeFile(file);
    makeFile(u"C:\\PAGEOVER\\CON");  // a host file no Windows name reaches
    // The pairs show what decides. A file in C:\FORMS stays while no directory is stored and goes
    // once C:\FORMS is the stored one. A drive root, a Windows directory or a path with ".." gives
    // no such right, even when the file lies in it.
    const struct {
        std::u16string path;
        std::vector<INT> replies;  // empty: the box is left unanswered
        bool deleted;
        std::u16string dir = {};   // the stored "MacroDefaultDir"; empty: none
        bool stored = true;        // the stored list still names it when "Borrar" is pressed
    } cases[] = {
        {u"C:\\PAGEOVER\\memo.eps", {IDYES}, true},
        {u"C:\\PAGEOVER\\..\\WINDOWS\\KestoP.INI", {IDYES}, false},
        {u"C:\\FORMS\\memo.eps", {IDYES}, false},
        {driverFile, {IDYES}, false},
        {u"C:\\PAGEOVER\\lnk\\x.eps", {IDYES}, false},
        {u"C:\\PAGEOVER\\CON", {IDYES}, false},
        {u"C:\\PAGEOVER\\memo.eps", {}, false},
        {u"C:\\FORMS\\form.eps", {IDYES}, true, u"C:\\FORMS"},
        {driverFile, {IDYES}, false, u"C:\\PAGEOVER\\.."},
        {u"C:\\OUTPUT\\port.prn", {IDYES}, false, u"C:\\"},
        {u"C:\\WINDOWS\\KestoP.INI", {IDYES}, false, u"C:\\WINDOWS"},
        {driverFile, {IDYES}, false, u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3"},
        {u"C:\\PAGEOVER\\memo.eps", {IDYES}, false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dx::utf16ToUtf8(c.path) + (c.replies.empty() ? " unanswered" : "") + " in '" +
                     dx::utf16ToUtf8(c.dir) + "'" + (c.stored ? "" : ", no longer stored"));
        // Both are made again each time, because a case before may have deleted them, and a file
        // that was missing from the start would count as deleted.
        makeFile(u"C:\\PAGEOVER\\memo.eps");
        makeFile(u"C:\\FORMS\\form.eps");
        DeletePrinterDataExW(printer, u"MacroInfo", u"MacroDefaultDir");
        if (!c.dir.empty()) {
            ASSERT_TRUE(piWriteMacroDefaultDir(printer, c.dir));
        }
        storeList({{1, c.path}});
        settings = host.copy();
        view().writeWide(ds::devmodeCode("dmDeviceName"), name);
        open();
        select(1);
        // The page has loaded its list by now and still shows the line. Changing the stored list
        // behind its back shows that the record is looked up again when the button is pressed.
        if (!c.stored) storeList({{2, u"C:\\PAGEOVER\\other.eps"}});
        dx::resetMessageBoxes();
        dx::scriptMessageBoxAnswers(c.replies);
        raise(358, uic::IE_VALUECHANGED, 0, control(4008));
        // One box is expected in the refused cases too: the user is asked first, so Yes alone does
        // not delete the file.
        ASSERT_EQ(dx::shownMessageBoxes().size(), 1u) << "the user is asked about that file";
        const bool gone = !std::filesystem::exists(hostPath(c.path));
        EXPECT_EQ(gone, c.deleted);
        close();
    }
    // Looked up by its host path, since the Windows path goes through the link. It proves that the
    // target survived, not just the link.
    EXPECT_TRUE(std::filesystem::exists(root.path() / "elsewhere/x.eps"));
    for (const auto& file : kept) EXPECT_TRUE(exists(file)) << dx::utf16ToUtf8(file);
}

// A new overlay is a file below the overlay directory the sheet stores
// (the settings' own only when it is a directory of its own): any other
// name from the save dialog is refused in the system's words, and nothing
// is pending.
TEST_F(OverlayPage, CreatingTakesOnlyANameOfTheOverlayDirectory) {
    root.linkOutOfTheDrives("c/pageover/lnk");
    CreateDirectoryW(u"C:\\FORMS", nullptr);
    // The last three cases turn on the settings' directory: neither a drive root nor the Windows
    // directory is accepted as one. With the ".." path the default C:\PAGEOVER stays in force, so
    // a name there is still taken.
    const struct {
        std::u16string path;
        bool pending;
        std::u16string settingsDir = {};  // the settings' overlay directory; empty: as the defaults give it
    } cases[] = {
        {u"C:\\PAGEOVER\\form.eps", true},
        {u"C:\\PAGEOVER\\..\\WINDOWS\\nuevo.ini", false},
        {u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\form.eps", false},
        {u"C:\\PAGEOVER\\lnk\\form.eps", false},
        {u"C:\\PAGEOVER\\CON", false},
        {u"C:\\FORMS\\form.eps", true, u"C:\\FORMS"},
        {u"C:\\WINDOWS\\nuevo.ini", false, u"C:\\"},
        {u"C:\\WINDOWS\\nuevo.ini", false, u"C:\\WINDOWS"},
        {u"C:\\PAGEOVER\\form.eps", true, u"C:\\PAGEOVER\\..\\WINDOWS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dx::utf16ToUtf8(c.path) + " in '" + dx::utf16ToUtf8(c.settingsDir) + "'");
        // Stores an empty name, so that a creation accepted in the case before is not pending when
        // the page opens.
        ASSERT_TRUE(piWriteMacroCreateName(name.c_str(), u"", 0));
        settings = host.copy();
        view().writeWide(ds::devmodeCode("dmDeviceName"), name);
        if (!c.settingsDir.empty()) view().writeWide(ds::printerCode("szDefaultDir"), c.settingsDir);
        open();
        dx::resetMessageBoxes();
        dx::scriptCommonDialogAnswers({fileAnswer(c.path)});
        raise(357, uic::IE_VALUECHANGED, 0, control(4007));
        EXPECT_EQ(value(ds::devmodeCode("iMacroMode")), c.pending ? 1 : 0);
        if (!c.pending) {
            const auto boxes = dx::shownMessageBoxes();
            ASSERT_FALSE(boxes.empty()) << "the refusal is told";
            // The last box is the one looked at, and just its icon bits: the wording comes from
            // the system and is not compared.
            EXPECT_EQ(boxes.back().type & MB_ICONMASK, UINT{MB_ICONERROR});
        }
        // Apply is raised after a refusal as well. It must store an empty name, so that the
        // refused path does not reach the registry by this way either.
        raise(357, uic::IE_APPLY, 0, control(4007));
        EXPECT_EQ(createName(), c.pending ? c.path : u"");
        close();
    }
}

}  // namespace ps
